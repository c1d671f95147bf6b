// Where everything goes on the page: the picture as large as the viewport allows, the
// full-screen button never over it, and on a touch screen the page's own controls beside the
// picture (landscape) or below it (portrait) where there is room, over its corners where not.
// No browser needed: the web platform and the native tests both use it.
#pragma once

#include "platform/web/pagelayout.h"

namespace platform::web {

// The smallest side of anything a thumb presses, in CSS pixels.
constexpr double kThumb = 48;

enum class ControlsPlace {
    None,    // no touch controls (a keyboard and mouse page)
    Beside,  // in the margins left and right of the picture
    Below,   // under the picture
    Over,    // translucent over the picture's lower corners
};

struct PagePlan {
    PageBox picture;     // the picture, on whole device pixels
    PageBox fullscreen;  // the full-screen button
    PageBox pad;         // the four direction buttons: a 3 x 3 grid with empty corners
    PageBox actions;     // pause and back, one above the other
    PageBox hint;        // the page's hint line (what a tap does, the name's field)
    ControlsPlace place = ControlsPlace::None;
    bool turnHint = false;  // portrait on a touch screen: turning the phone gives a larger picture
};

// The plan for a viewport of viewWidth x viewHeight CSS pixels at devicePixelRatio; `touch`
// when the device has a touch screen. Nonsense sizes give a plan of one picture step.
PagePlan PlanPage(double viewWidth, double viewHeight, double devicePixelRatio, bool touch);

// Whether two boxes share any area (touching edges do not).
bool Overlap(const PageBox& a, const PageBox& b);

}  // namespace platform::web
