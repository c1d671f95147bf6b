// Input and window events translated for the window procedure: Windows virtual-key codes,
// picture coordinates for the pointer, merged controller buttons.
#pragma once

#include <cstdint>

namespace platform {

enum class EventKind {
    None,
    KeyDown,       // key: Windows virtual-key code
    KeyUp,         // key: Windows virtual-key code
    Char,          // key: one Windows-1252 character
    MouseMove,     // x, y in 640 x 480 picture coordinates
    LeftButtonDown,
    RightButtonDown,
    FocusGained,
    FocusLost,
    Minimised,
    Restored,
    Close,         // the window's close button or the desktop asks us to quit
    DisplayReset,  // the render device lost its contents
    PadButtonDown, // key: PadButton; the first of all controllers to press it
    PadButtonUp,   // key: PadButton; the last of all controllers let go of it
    OpenFailed,    // an opener started by OpenUrl failed (TakeFailedUrl names the address)
};

// The controller buttons the game knows; the left stick counts as the four directions.
enum PadButton : int { PadUp, PadDown, PadLeft, PadRight, PadA, PadB, PadStart, PadBack };
constexpr int kPadButtonCount = 8;

struct Event {
    EventKind kind = EventKind::None;
    int key = 0;
    int x = 0;
    int y = 0;
};

// Takes the next pending event; false when none is pending.
bool PollEvent(Event& event);
// Waits for the next event (sleeps); false on error.
bool WaitEvent(Event& event);
// Sleeps until an event is pending (true) or Microseconds() reaches the deadline (false).
bool WaitForEventUntil(uint64_t deadlineMicros);
// False where events can only be polled (SDL with a controller open looks every millisecond),
// so a long wait would cost more than frames at 60 Hz.
bool EventWaitSleeps();
// Starts or stops text input (character events).
void EnableTextInput(bool enable);

}  // namespace platform
