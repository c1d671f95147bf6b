// The pads' buttons and the left stick (with hysteresis) merged into one set of held buttons.
#include "platform/web/padmerge.h"

#include "platform/padbuttons.h"

namespace platform::web {

namespace {

struct PadMapping {
    int index;  // button of the standard mapping
    PadButton button;
};
constexpr PadMapping kButtonTable[] = {
    {12, PadUp}, {13, PadDown}, {14, PadLeft}, {15, PadRight},
    {0, PadA},   {1, PadB},     {9, PadStart}, {8, PadBack},
};

// The stick presses a direction beyond half its travel and lets go below 30 %, so a stick
// resting near the threshold does not chatter (the desktop's thresholds).
constexpr double kStickPress = 0.5, kStickRelease = 0.3;

struct Pad {
    int stickX = 0;  // -1 left, 0 centre, +1 right
    int stickY = 0;  // -1 up, 0 centre, +1 down
};

Pad pads[kMaxPads];                    // stick state of each slot
bool padsHeld[kPadButtonCount] = {};   // buttons the pads held at their last reading
bool touchHeld[kPadButtonCount] = {};  // buttons a finger holds on the page
bool delivered[kPadButtonCount] = {};  // buttons the program has been told are down

void Deliver(PadSink sink) {
    bool now[kPadButtonCount] = {};
    for (int b = 0; b < kPadButtonCount; ++b) now[b] = padsHeld[b] || touchHeld[b];
    DeliverPadChanges(now, delivered, sink);
}

}  // namespace

void UpdatePads(const PadReading* readings, int count, PadSink sink) {
    bool (&now)[kPadButtonCount] = padsHeld;
    for (bool& held : now) held = false;
    for (int slot = 0; slot < kMaxPads; ++slot) {
        Pad& pad = pads[slot];
        const PadReading* r = readings && slot < count ? &readings[slot] : nullptr;
        if (!r || !r->connected) {
            pad = Pad{};
            continue;
        }
        const double x = r->axisCount > 0 ? r->axes[0] : 0.0;
        const double y = r->axisCount > 1 ? r->axes[1] : 0.0;
        pad.stickX = StickDirection(pad.stickX, x, kStickPress, kStickRelease);
        pad.stickY = StickDirection(pad.stickY, y, kStickPress, kStickRelease);
        now[PadLeft] = now[PadLeft] || pad.stickX < 0;
        now[PadRight] = now[PadRight] || pad.stickX > 0;
        now[PadUp] = now[PadUp] || pad.stickY < 0;
        now[PadDown] = now[PadDown] || pad.stickY > 0;
        // Without the standard mapping the button numbers mean nothing known: stick only.
        if (!r->standard) continue;
        for (const PadMapping& m : kButtonTable) {
            if (m.index < r->buttonCount && r->buttons[m.index]) now[m.button] = true;
        }
    }
    Deliver(sink);
}

void SetTouchButton(int button, bool down, PadSink sink) {
    if (button < 0 || button >= kPadButtonCount) return;
    touchHeld[button] = down;
    Deliver(sink);
}

void RepeatTouchButton(int button, PadSink sink) {
    if (button < 0 || button >= kPadButtonCount || !touchHeld[button] || !delivered[button]) return;
    if (sink) sink(EventKind::PadButtonDown, button);
}

void ForgetPads() {
    for (Pad& pad : pads) pad = Pad{};
    for (int b = 0; b < kPadButtonCount; ++b) padsHeld[b] = touchHeld[b] = delivered[b] = false;
}

}  // namespace platform::web
