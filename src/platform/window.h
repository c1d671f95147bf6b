// The game window: SDL's video started and ended, the window made, titled, switched between
// full screen and a window, and the desktop's pointer and screensaver around it.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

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

}  // namespace platform
