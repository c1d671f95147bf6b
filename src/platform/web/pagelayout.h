// Where the 640 x 480 picture sits on the page, and the pointer's way back into the picture.
// No browser needed: the web platform and the native tests both use it.
#pragma once

namespace platform::web {

constexpr int kPictureWidth = 640, kPictureHeight = 480;

// A box on the page in CSS pixels.
struct PageBox {
    double left = 0, top = 0, width = 0, height = 0;
};

// Where the picture goes in a viewport of viewWidth x viewHeight CSS pixels: the desktop's rule
// (ComputeLayout) applied to the viewport's device pixels (devicePixelRatio), so the box and
// its corner lie on whole device pixels. Never empty, even in an empty viewport.
// With `fillScreen` (a phone's small screen) the largest 4:3 box, also where the rule would
// take a whole multiple that leaves a border.
PageBox FitPicture(double viewWidth, double viewHeight, double devicePixelRatio, bool fillScreen = false);

// A point given relative to the box's top-left corner (CSS pixels) as the picture pixel under
// it, clamped to the picture as the desktop clamps a pointer outside it.
void PagePointToPicture(double x, double y, const PageBox& box, int& pictureX, int& pictureY);

}  // namespace platform::web
