// The picture on the page at a scale that is no whole multiple: drawn here into a canvas of
// the picture box's device pixels, as the desktop scales (each picture pixel a solid block,
// only the device pixel where two meet blends them), so no picture pixel comes out a device
// pixel wider than its neighbours. At a whole multiple the page enlarges the plain picture
// itself, block for block, and this view stays away.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/dirty.h"
#include "platform/web/pagelayout.h"
#include "platform/web/webpage.h"

namespace platform::web {

namespace {

int viewWidth = 0, viewHeight = 0;  // the view's device pixels; 0: no view
int plannedWidth = 0, plannedHeight = 0;    // the size the page's plan last asked for
int measuredWidth = 0, measuredHeight = 0;  // what the page measured for that plan (0: nothing)
AxisSampling across, down;          // picture columns and rows onto the view's
std::vector<uint32_t> viewPixels;   // the view's RGBA bytes

// The view canvas lies under the picture's canvas, which turns see-through and keeps taking
// the pointer; the page asks for the real device size of the box (touch.js).
EM_JS(void, vm_view_size, (int width, int height), {
    var screen = document.getElementById("screen");
    var view = document.getElementById("view");
    if (!screen) return;
    if (!view && width > 0) {
        view = document.createElement("canvas");
        view.id = "view";
        view.setAttribute("aria-hidden", "true");
        screen.parentNode.insertBefore(view, screen);
        if (Module.vmWatchView) Module.vmWatchView(view);
    }
    if (!view) return;
    view.hidden = width <= 0;
    view.width = Math.max(width, 1);
    view.height = Math.max(height, 1);
    ["left", "top", "width", "height"].forEach(function(side) { view.style[side] = screen.style[side]; });
    screen.style.opacity = width > 0 ? "0" : "";
    Module.vmViewContext = null;
    Module.vmViewImage = null;
});

EM_JS(void, vm_view_put, (const uint32_t* rgba, int width, int height, int x, int y, int w, int h), {
    var view = document.getElementById("view");
    if (!view) return;
    if (!Module.vmViewContext) Module.vmViewContext = view.getContext("2d", {alpha: false});
    if (!Module.vmViewImage || Module.vmViewImage.data.buffer !== HEAPU8.buffer ||
        Module.vmViewImagePtr !== rgba || Module.vmViewImage.width !== width) {
        Module.vmViewImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
        Module.vmViewImagePtr = rgba;
    }
    Module.vmViewContext.putImageData(Module.vmViewImage, 0, 0, x, y, w, h);
});

// The view at a size: none at a whole multiple or a size beyond any screen.
bool UseViewSize(int width, int height) {
    const bool whole = width > 0 && height > 0 && width % kPictureWidth == 0 &&
                       height % kPictureHeight == 0 && width / kPictureWidth == height / kPictureHeight;
    // Beyond 4096 x 3072 (48 MB of view) the browser enlarges the picture itself: a device
    // pixel more or less is a small part of a picture pixel's block at such a scale.
    const bool usable = width > 0 && height > 0 && width <= 4096 && height <= 3072;
    if (whole || !usable) {
        if (viewWidth == 0) return false;
        viewWidth = viewHeight = 0;
        viewPixels = std::vector<uint32_t>();
        vm_view_size(0, 0);
        return false;
    }
    if (width == viewWidth && height == viewHeight) return true;
    viewWidth = width;
    viewHeight = height;
    across.Build(kPictureWidth, width);
    down.Build(kPictureHeight, height);
    viewPixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    vm_view_size(width, height);
    return true;
}

}  // namespace

bool SizeView(int width, int height) {
    if (width != plannedWidth || height != plannedHeight) {
        plannedWidth = width;
        plannedHeight = height;
        measuredWidth = measuredHeight = 0;
    } else if (measuredWidth > 0) {
        width = measuredWidth;
        height = measuredHeight;
    }
    return UseViewSize(width, height);
}

void ResizeView(int width, int height) {
    // Only a rounding of the plan's size is believed (see touch.js).
    if (viewWidth == 0 || std::abs(width - plannedWidth) > 2 || std::abs(height - plannedHeight) > 2) return;
    measuredWidth = width;
    measuredHeight = height;
    if (width == viewWidth && height == viewHeight) return;
    if (UseViewSize(width, height)) RedrawView();
}

void UpdateView(const uint32_t* picture, const Rect& r) {
    if (viewWidth == 0 || !picture || r.left < 0 || r.top < 0 || r.right > kPictureWidth ||
        r.bottom > kPictureHeight || r.right <= r.left || r.bottom <= r.top) {
        return;
    }
    const int x0 = across.lowest[static_cast<size_t>(r.left)];
    const int x1 = across.highest[static_cast<size_t>(r.right - 1)] + 1;
    const int y0 = down.lowest[static_cast<size_t>(r.top)];
    const int y1 = down.highest[static_cast<size_t>(r.bottom - 1)] + 1;
    if (x1 <= x0 || y1 <= y0) return;
    ScaleArea(picture, across, down, x0, x1, y0, y1, viewPixels.data(), viewWidth);
    // A blend leaves the alpha byte out; the canvas takes opaque pixels.
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = viewPixels.data() + static_cast<size_t>(y) * viewWidth;
        for (int x = x0; x < x1; ++x) row[x] |= 0xFF000000u;
    }
    vm_view_put(viewPixels.data(), viewWidth, viewHeight, x0, y0, x1 - x0, y1 - y0);
}

}  // namespace platform::web

// The page measured the picture box's device pixels (they may differ from the plan's by a
// rounding): the view takes that size.
extern "C" EMSCRIPTEN_KEEPALIVE void vm_web_view_device_size(int width, int height) {
    platform::web::ResizeView(width, height);
}
