// The window, the presentation of the 640 x 480 picture, input events, the clock and the
// desktop services (message box, web browser, folders).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dirty.h"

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
// Gives the game window a square icon of ARGB pixels (rows top down).
void SetWindowIcon(const uint32_t* argb, int size);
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
// The present step every backend provides: shows the 640 x 480 RGB565 picture (pitch in
// pixels) of which only the `count` rectangles differ from the picture shown last. Only those
// are converted and sent; with none nothing is sent at all. `paced` waits for the display
// refresh, or keeps 60 Hz where there is none; otherwise it shows at once (game frames,
// progressive reveals). After a resize, expose or reset the backend shows everything itself.
void PresentChanges(const uint16_t* pixels, int pitch, const Rect* changed, int count, bool paced);
// The whole picture, paced / at once.
void PresentPicture(const uint16_t* pixels, int pitch);
void PresentPictureNow(const uint16_t* pixels, int pitch);
// True: only whole multiples of the picture (the INTEGER switch); false: the picture fills
// the largest 4:3 area where whole multiples would leave a wide border.
void SetWholeMultipleScaling(bool on);

// Test seams: what the window shows. The shown picture read back as 640 x 480 XRGB8888 (one
// pixel of each block; false where the scale is not a whole multiple); the window's whole
// framebuffer (false without one); the layout in use; a full repaint as an expose gives.
bool ReadShownPicture(std::vector<uint32_t>& picture);
bool ReadWindowPixels(std::vector<uint32_t>& pixels, int& width, int& height);
Layout ShownLayout();
void RepaintWindow();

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
// Waits until Microseconds() >= deadline, asleep.
void WaitUntil(uint64_t deadlineMicros);
// Waits until `interval` after `last` and moves `last` there. When that moment has passed, a
// new cadence starts from now instead of rushing to catch up, and the answer is false.
inline bool KeepCadence(uint64_t& last, uint64_t interval) {
    const uint64_t deadline = last + interval;
    const uint64_t now = Microseconds();
    if (now >= deadline) {
        last = now;
        return false;
    }
    WaitUntil(deadline);
    last = deadline;
    return true;
}
// Gives the rest of the time slice to others.
void YieldThread();

// ---- Desktop services ----

// Shows a message box with one OK button and writes the text to standard error.
void ShowMessageBox(const char* title, const char* text);
// Opens a web address or local document in the system's browser; false when nothing opened.
bool OpenUrl(const std::string& url);
// Where the player finds one of the program's files, to be named in a note: its path on the
// desktop, its address beside the page in the browser.
std::string PlaceForPlayer(const std::string& path);
// Full path of the running program.
std::string ExecutablePath();
// The per-user data folder of the game, with a trailing "/"; empty when none.
std::string UserDataFolder();

}  // namespace platform
