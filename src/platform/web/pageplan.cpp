// The page's plan: the picture first, then what fits around it.
#include "platform/web/pageplan.h"

#include <algorithm>
#include <cmath>

namespace platform::web {

namespace {

constexpr double kGap = 8;                  // between controls and from the viewport's edge
constexpr double kLargestCell = 64;         // a direction button when there is room
constexpr double kActionWidth = 112;        // pause and back
constexpr double kButtonWidth = 112;        // the full-screen button
constexpr double kNarrowButton = 64;        // ... squeezed into a narrow margin
constexpr double kButtonHeight = 32;        // ... with a mouse
constexpr double kHintHeight = 44;          // two short lines of the hint

double Sane(double v) { return std::isfinite(v) ? std::max(0.0, v) : 0.0; }
double Right(const PageBox& b) { return b.left + b.width; }
double Bottom(const PageBox& b) { return b.top + b.height; }

// The largest direction button that fits `room` three times, never below a thumb.
double Cell(double room) { return std::clamp(std::floor((room - 2 * kGap) / 3), kThumb, kLargestCell); }

PageBox Box(double left, double top, double width, double height) {
    return PageBox{left, top, std::max(0.0, width), std::max(0.0, height)};
}

// The touch controls over the picture's lower corners.
void ControlsOver(PagePlan& plan, double cell) {
    const PageBox& p = plan.picture;
    const double actionsHeight = 2 * cell + kGap;
    plan.pad = Box(p.left + kGap, Bottom(p) - kGap - 3 * cell, 3 * cell, 3 * cell);
    plan.actions = Box(Right(p) - kGap - kActionWidth, Bottom(p) - kGap - actionsHeight,
                       kActionWidth, actionsHeight);
    plan.place = ControlsPlace::Over;
}

// No margin takes the button and the hint: a strip along the bottom of the viewport does. The
// picture moves up out of it where the margins together leave room, and is made smaller only
// where they do not.
void StripBelow(PagePlan& plan, double w, double h, double ratio, bool touch, double buttonHeight) {
    const double strip = buttonHeight + kGap;  // the picture may touch the button, not cover it
    const double above = std::max(0.0, h - strip);
    if (plan.picture.height <= above) {
        const double r = std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
        plan.picture.top = std::floor((above - plan.picture.height) / 2 * r) / r;
    } else {
        plan.picture = FitPicture(w, above, ratio, touch);
    }
    plan.fullscreen = Box(w - kGap - kButtonWidth, h - kGap - buttonHeight, kButtonWidth, buttonHeight);
    plan.hint = Box(kGap, h - kGap - buttonHeight, w - kButtonWidth - 3 * kGap, buttonHeight);
}

}  // namespace

bool Overlap(const PageBox& a, const PageBox& b) {
    return a.left < Right(b) && b.left < Right(a) && a.top < Bottom(b) && b.top < Bottom(a) &&
           a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0;
}

PagePlan PlanPage(double viewWidth, double viewHeight, double devicePixelRatio, bool touch) {
    const double w = Sane(viewWidth), h = Sane(viewHeight);
    PagePlan plan;
    // A phone's screen is small: the picture takes all of it, also where a whole multiple
    // would leave a border; a window keeps the desktop's rule.
    plan.picture = FitPicture(w, h, devicePixelRatio, touch);

    if (!touch) {
        // The button rests in the bottom-right corner, outside the picture: narrower in a narrow
        // margin beside it, in a strip below it where neither margin takes it.
        plan.fullscreen = Box(w - kGap - kButtonWidth, h - kGap - kButtonHeight, kButtonWidth, kButtonHeight);
        const double right = w - Right(plan.picture);
        if (Overlap(plan.picture, plan.fullscreen) && right >= kNarrowButton + 2 * kGap) {
            const double width = std::min(kButtonWidth, right - 2 * kGap);
            plan.fullscreen = Box(w - kGap - width, h - kGap - kButtonHeight, width, kButtonHeight);
        }
        if (Overlap(plan.picture, plan.fullscreen)) StripBelow(plan, w, h, devicePixelRatio, false, kButtonHeight);
        return plan;
    }

    const double buttonHeight = kThumb;
    if (w > h) {
        // Landscape: the direction buttons in the left margin, pause and back in the right one,
        // the button above them and the hint above the direction buttons.
        const double side = plan.picture.left;
        const double right = w - Right(plan.picture);
        const double cell = std::min(Cell(side), std::floor((h - 3 * kGap - kHintHeight) / 3));
        if (side >= 3 * kThumb + 2 * kGap && right >= kActionWidth + 2 * kGap && cell >= kThumb) {
            const double actionsHeight = 2 * cell + kGap;
            const double column = Right(plan.picture);
            plan.pad = Box((side - 3 * cell) / 2, h - kGap - 3 * cell, 3 * cell, 3 * cell);
            plan.actions = Box(column + (right - kActionWidth) / 2, h - kGap - actionsHeight,
                               kActionWidth, actionsHeight);
            const double buttonWidth = std::min(kButtonWidth, right - 2 * kGap);
            plan.fullscreen = Box(column + (right - buttonWidth) / 2, kGap, buttonWidth, buttonHeight);
            plan.hint = Box(kGap, kGap, side - 2 * kGap, plan.pad.top - 2 * kGap);
            plan.place = ControlsPlace::Beside;
            return plan;
        }
        if (right >= kNarrowButton + 2 * kGap) {
            const double buttonWidth = std::min(kButtonWidth, right - 2 * kGap);
            plan.fullscreen = Box(Right(plan.picture) + (right - buttonWidth) / 2, kGap, buttonWidth, buttonHeight);
            plan.hint = Box(kGap, kGap, side - 2 * kGap, 2 * kHintHeight);
        } else {
            StripBelow(plan, w, h, devicePixelRatio, true, buttonHeight);
        }
        ControlsOver(plan, kThumb);  // over the picture: no larger than a thumb needs
        return plan;
    }

    // Portrait: the picture at the top, the hint and the button under it, the controls at the
    // bottom where a thumb reaches them.
    plan.turnHint = true;
    plan.picture.top = 0;
    const double below = h - plan.picture.height;
    if (below >= kHintHeight + 3 * kThumb + 4 * kGap) {
        const double cell = std::min(Cell(w / 2), std::floor((below - kHintHeight - 4 * kGap) / 3));
        const double actionsHeight = 2 * cell + kGap;
        const double under = Bottom(plan.picture) + kGap;
        plan.pad = Box(kGap, h - kGap - 3 * cell, 3 * cell, 3 * cell);
        plan.actions = Box(w - kGap - kActionWidth, h - kGap - actionsHeight, kActionWidth, actionsHeight);
        plan.fullscreen = Box(w - kGap - kButtonWidth, under, kButtonWidth, buttonHeight);
        plan.hint = Box(kGap, under, w - kButtonWidth - 3 * kGap,
                        std::min(plan.pad.top, plan.actions.top) - kGap - under);
        plan.place = ControlsPlace::Below;
        return plan;
    }
    StripBelow(plan, w, h, devicePixelRatio, true, buttonHeight);
    plan.picture.top = 0;
    ControlsOver(plan, kThumb);  // over the picture: no larger than a thumb needs
    return plan;
}

}  // namespace platform::web
