// The SDL window: video started with the desktop's name for us, the window sized for the
// screen, full screen and back, pointer and screensaver.
#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/dirty.h"
#include "platform/glprobe.h"
#include "platform/present.h"
#include "platform/sdlwindow.h"
#include "platform/textcode.h"

namespace platform {

namespace {

constexpr int kPictureWidth = 640, kPictureHeight = 480;
constexpr char kDesktopName[] = "vantrel-marivolant";  // the desktop entry's and icon's name

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// The window lives in an object that is never destroyed. When the X connection dies, Xlib
// calls exit() from inside a present; destroying the window from a static destructor then
// waited forever on the dead connection. Every normal way out releases it explicitly.
auto* const windowHandle = new std::unique_ptr<SDL_Window, WindowDeleter>;

bool videoStarted = false;                                          // SDL video and events are up
std::unique_ptr<SDL_Window, WindowDeleter>& window = *windowHandle;  // the game window
bool softwareRenderer = false;  // the GL driver renders in software: SDL's own renderer instead
int windowedWidth = kPictureWidth, windowedHeight = kPictureHeight;  // size of the window mode
SDL_Rect frame{0, 0, 0, 0};     // the window manager's frame: left and top, both sides' sums
SDL_Rect fittedFrame{0, 0, 0, 0};  // the frame the window mode's size allowed for
std::string startFailure;       // why SDL's video did not start

std::string Utf8Text(const char* cp1252) { return Utf8FromCp1252(cp1252 ? cp1252 : ""); }

// The name docks and task switchers match against the desktop entry (StartupWMClass, the
// Wayland app id). SDL reads it from the environment when its video starts; a value the
// player set stays.
void SetDesktopIdentity() {
    setenv("SDL_VIDEO_X11_WMCLASS", kDesktopName, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopName, 0);
}

bool FullScreen() {
    return window && (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// What the window manager put around the window, once it has told (full screen has none).
void LearnFrame() {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!window || FullScreen() ||
        SDL_GetWindowBordersSize(window.get(), &top, &left, &bottom, &right) != 0)
        return;
    frame = SDL_Rect{left, top, left + right, top + bottom};
}

// The window mode's size for the usable area of the window's display (the screen less panels
// and docks) and the frame known so far; with `place` the window takes it, centred there.
void FitWindowToScreen(bool place) {
    const int display = window ? std::max(SDL_GetWindowDisplayIndex(window.get()), 0) : 0;
    SDL_Rect usable{0, 0, 0, 0};
    const bool known = SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0;
    const int scale = known ? WindowedScale(usable.w, usable.h, frame.w, frame.h) : 1;
    windowedWidth = kPictureWidth * scale;
    windowedHeight = kPictureHeight * scale;
    fittedFrame = frame;
    if (!place || !window) return;
    SDL_SetWindowSize(window.get(), windowedWidth, windowedHeight);
    if (!known) return;
    // SDL places the picture, not the frame; the frame's left and top come before it.
    const int x = usable.x + frame.x + std::max(0, (usable.w - frame.w - windowedWidth) / 2);
    const int y = usable.y + frame.y + std::max(0, (usable.h - frame.h - windowedHeight) / 2);
    SDL_SetWindowPosition(window.get(), x, y);
}

}  // namespace

SDL_Window* GameWindow() { return window.get(); }

void WindowFrameMayHaveChanged() {
    if (!window || FullScreen() || (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_MAXIMIZED)) return;
    // A size the player chose (or the window manager) stays theirs.
    int w = 0, h = 0;
    SDL_GetWindowSize(window.get(), &w, &h);
    if (w != windowedWidth || h != windowedHeight) return;
    LearnFrame();
    if (frame.x != fittedFrame.x || frame.y != fittedFrame.y || frame.w != fittedFrame.w ||
        frame.h != fittedFrame.h)
        FitWindowToScreen(true);
}

bool SoftwareRendering() { return softwareRenderer; }

bool InitVideo() {
    if (videoStarted) return true;
    SetDesktopIdentity();
    SDL_SetHint(SDL_HINT_APP_NAME, "Vantrel Marivolant");
    // The menus let the screensaver run; a game keeps it away (InhibitScreensaver).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    softwareRenderer = ProbeRendersInSoftware();
    if (softwareRenderer) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        startFailure = SDL_GetError();
        return false;
    }
    // Without any display SDL falls back to its invisible offscreen driver: a game nobody can
    // see or steer. Only a caller who asked for that driver by name gets it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && std::strcmp(driver, "offscreen") == 0 &&
        !(asked && std::strstr(asked, "offscreen"))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        startFailure = "no display";
        return false;
    }
    videoStarted = true;
    StartEvents();
    return true;
}

void ShutdownVideo() {
    if (!videoStarted) return;
    DestroyGameWindow();
    StopEvents();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted = false;
    // The last one out also closes what SDL keeps besides (its desktop bus connection).
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

std::string VideoError() { return videoStarted ? SDL_GetError() : startFailure; }

void SetWindowIcon(const uint32_t* argb, int size) {
    if (!window || !argb || size <= 0) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(argb), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window.get(), icon);
    SDL_FreeSurface(icon);
}

bool CreateGameWindow(const char* title, bool windowed) {
    if (!videoStarted) return false;
    if (window) return true;
    // The frame is known only once the window manager has framed the window: the first size
    // allows for none, and the window is fitted again when the frame is learnt.
    frame = SDL_Rect{0, 0, 0, 0};
    FitWindowToScreen(false);
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window.reset(SDL_CreateWindow(Utf8Text(title).c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, windowedWidth, windowedHeight, flags));
    if (!window) return false;
    SDL_SetWindowMinimumSize(window.get(), kPictureWidth / 2, kPictureHeight / 2);
    WindowFrameMayHaveChanged();
    // Always on: only name entry acts on characters.
    SDL_StartTextInput();
    return true;
}

void DestroyGameWindow() {
    if (!window) return;
    ClosePresenter();
    SDL_HideWindow(window.get());
    window.reset();
}

bool HasGameWindow() { return window != nullptr; }

void SetWindowTitle(const char* title) {
    if (window) SDL_SetWindowTitle(window.get(), Utf8Text(title).c_str());
}

void ToggleFullscreen() {
    if (!window) return;
    const bool full = (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (full) {
        SDL_SetWindowFullscreen(window.get(), 0);
        LearnFrame();
        FitWindowToScreen(true);
    } else {
        SDL_SetWindowFullscreen(window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    RepaintWindow();
}

void ShowSystemPointer(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void InhibitScreensaver(bool inhibit) {
    if (!videoStarted) return;
    if (inhibit) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

}  // namespace platform
