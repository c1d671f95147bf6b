// Between the desktop's window, presenter, event translation and message box: the SDL window
// itself and the few steps one of them takes for another. Only the desktop backend uses it.
#pragma once

struct SDL_Window;

namespace platform {

// The game window, or null.
SDL_Window* GameWindow();
// True where GL would render in software: SDL's software renderer (or our own scaling into
// the window's framebuffer) is used instead.
bool SoftwareRendering();

// The window was shown, exposed, moved or resized: where the window manager's frame turns out
// other than the window mode's size allowed for, the window is fitted to the screen again
// (not while maximised or at a size of the player's).
void WindowFrameMayHaveChanged();

// Window pixels to picture pixels, through the layout the picture is shown with.
void WindowToPicture(int wx, int wy, int& x, int& y);
// Makes the streaming texture again after the render device lost it; nothing without one.
void RemakeTexture();

// Starts and ends the event translation with SDL's video (keyboard layout, controllers).
void StartEvents();
void StopEvents();

}  // namespace platform
