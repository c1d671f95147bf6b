// Gamepads of the page (the Gamepad API's standard mapping) as the desktop's controller
// buttons: D-pad, left stick, A, B, Start and Back, merged over every pad so the program sees
// one clean press and release per button. No browser needed: the native tests use it too.
#pragma once

#include "platform/events.h"

namespace platform::web {

// Pads the page tracks at once.
constexpr int kMaxPads = 4;

// One pad as the Gamepad API reads it at a moment (standard mapping: buttons 0 A, 1 B,
// 8 Back, 9 Start, 12..15 D-pad up, down, left, right; axes 0 and 1 the left stick, -1..1
// with positive right and down).
struct PadReading {
    bool connected = false;
    bool standard = false;  // the browser maps it to the standard layout
    int buttonCount = 0;
    bool buttons[17] = {};
    int axisCount = 0;
    double axes[2] = {};
};

// Receives one merged change: PadButtonDown or PadButtonUp with a PadButton.
using PadSink = void (*)(EventKind kind, int button);

// Takes a reading of every pad slot (up to kMaxPads) and reports what changed over all of
// them, releases first. A pad that is gone lets go of what it held.
void UpdatePads(const PadReading* pads, int count, PadSink sink);
// The page's own direction buttons (a touch screen's) count as one more pad: `down` while a
// finger is on one. Reports what changed over all pads; an out-of-range button does nothing.
void SetTouchButton(int button, bool down, PadSink sink);
// A touch button held on is pressed again, as a held key repeats (nothing when not held).
void RepeatTouchButton(int button, PadSink sink);
// Forgets every pad, the touch buttons and every held button without reporting releases.
void ForgetPads();

}  // namespace platform::web
