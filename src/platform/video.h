// The window, the presentation of the 640 x 480 picture, input events, the clock and the
// desktop services (message box, web browser, folders).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// ---- Window and presentation ----

// Starts SDL's video and events; false when no video driver works.
bool InitVideo();
// Ends SDL's video; safe to call twice.
void ShutdownVideo();
// Why the last video call failed, for a line on standard error.
std::string VideoError();
// Creates the game window (640 x 480 picture, full screen unless `windowed`); false on failure.
bool CreateGameWindow(const char* title, bool windowed);
// Hides and destroys the window; safe without a window.
void DestroyGameWindow();
bool HasGameWindow();
void SetWindowTitle(const char* title);
// Switches between full screen and a window (Alt+Enter, F11).
void ToggleFullscreen();
// Hides or shows the system mouse pointer over the window.
void ShowSystemPointer(bool show);
// Keeps the screensaver away (true while a game runs) or allows it.
void InhibitScreensaver(bool inhibit);

// Creates the renderer and the streaming texture; false on failure.
bool OpenPresenter();
void ClosePresenter();
// Shows a 640 x 480 RGB565 picture (pitch in pixels); paced to the display refresh, or to
// 60 Hz where the renderer gives no vsync.
void PresentPicture(const uint16_t* pixels, int pitch);
// Shows the picture at once without waiting for the next refresh (progressive reveals).
void PresentPictureNow(const uint16_t* pixels, int pitch);

// ---- Events ----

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
// Starts or stops text input (character events).
void EnableTextInput(bool enable);

// ---- Clock ----

// Milliseconds since start-up.
uint32_t Milliseconds();
// A precise clock in microseconds.
uint64_t Microseconds();
// Sleeps about `ms` milliseconds.
void SleepMs(uint32_t ms);
// Waits until Microseconds() >= deadline: sleeps to shortly before it, spins the rest.
void WaitUntil(uint64_t deadlineMicros);
// Gives the rest of the time slice to others.
void YieldThread();

// ---- Desktop services ----

// Shows a message box with one OK button and writes the text to standard error.
void ShowMessageBox(const char* title, const char* text);
// Opens a web address or local document in the system's browser; false when nothing opened.
bool OpenUrl(const std::string& url);
// Full path of the running program.
std::string ExecutablePath();
// The per-user data folder of the game, with a trailing "/"; empty when none.
std::string UserDataFolder();

}  // namespace platform
