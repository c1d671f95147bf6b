// The page's scaling of the picture: largest 4:3 size, whole device pixels, centred.
#include "platform/web/pagelayout.h"

#include <algorithm>
#include <cmath>

namespace platform::web {

PageBox FitPicture(double viewWidth, double viewHeight, double devicePixelRatio) {
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const double w = std::isfinite(viewWidth) ? std::max(0.0, viewWidth) : 0.0;
    const double h = std::isfinite(viewHeight) ? std::max(0.0, viewHeight) : 0.0;
    // Steps of 4 x 3 device pixels keep the 4:3 shape exact.
    const double steps = std::floor(std::min(w * ratio / 4.0, h * ratio / 3.0));
    const double s = std::max(1.0, steps);
    PageBox box;
    box.width = s * 4.0 / ratio;
    box.height = s * 3.0 / ratio;
    // The corner on a whole device pixel as well.
    box.left = std::max(0.0, std::floor((w - box.width) / 2.0 * ratio) / ratio);
    box.top = std::max(0.0, std::floor((h - box.height) / 2.0 * ratio) / ratio);
    return box;
}

void PagePointToPicture(double x, double y, const PageBox& box, int& pictureX, int& pictureY) {
    const double px = box.width > 0 && std::isfinite(x) ? x * kPictureWidth / box.width : 0.0;
    const double py = box.height > 0 && std::isfinite(y) ? y * kPictureHeight / box.height : 0.0;
    pictureX = static_cast<int>(std::clamp(std::floor(px), 0.0, kPictureWidth - 1.0));
    pictureY = static_cast<int>(std::clamp(std::floor(py), 0.0, kPictureHeight - 1.0));
}

}  // namespace platform::web
