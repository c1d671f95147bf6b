// The page's scaling of the picture: the desktop's layout rule on the viewport's device pixels.
#include "platform/web/pagelayout.h"

#include <algorithm>
#include <cmath>

#include "platform/dirty.h"

namespace platform::web {

PageBox FitPicture(double viewWidth, double viewHeight, double devicePixelRatio, bool fillScreen) {
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The viewport in whole device pixels, bounded far beyond any screen so it stays an int.
    const auto devicePixels = [ratio](double css) {
        const double pixels = std::isfinite(css) ? std::floor(css * ratio) : 0.0;
        return static_cast<int>(std::clamp(pixels, 1.0, 1048576.0));
    };
    const int width = devicePixels(viewWidth), height = devicePixels(viewHeight);
    Layout layout = ComputeLayout(width, height, false);
    if (fillScreen && layout.whole) {
        // The largest 4:3 area, which the rule takes wherever no whole multiple comes near it.
        layout.w = std::max(1, std::min(width, height * 4 / 3));
        layout.h = std::max(1, std::min(height, layout.w * 3 / 4));
        layout.x = (width - layout.w) / 2;
        layout.y = (height - layout.h) / 2;
    }
    PageBox box;
    box.left = layout.x / ratio;
    box.top = layout.y / ratio;
    box.width = layout.w / ratio;
    box.height = layout.h / ratio;
    return box;
}

void PagePointToPicture(double x, double y, const PageBox& box, int& pictureX, int& pictureY) {
    const double px = box.width > 0 && std::isfinite(x) ? x * kPictureWidth / box.width : 0.0;
    const double py = box.height > 0 && std::isfinite(y) ? y * kPictureHeight / box.height : 0.0;
    pictureX = static_cast<int>(std::clamp(std::floor(px), 0.0, kPictureWidth - 1.0));
    pictureY = static_cast<int>(std::clamp(std::floor(py), 0.0, kPictureHeight - 1.0));
}

}  // namespace platform::web
