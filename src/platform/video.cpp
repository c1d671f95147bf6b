// The SDL window: the 640 x 480 picture scaled with letterboxing, events translated for the
// window procedure, the clocks, message boxes, the browser and the folders.
#include "platform/video.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <signal.h>
#include <dirent.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "platform/eventqueue.h"
#include "platform/gamepad.h"
#include "platform/keymap.h"
#include "platform/signals.h"
#include "platform/textcode.h"

namespace platform {

namespace {

constexpr int kPictureWidth = 640, kPictureHeight = 480;
constexpr char kDesktopName[] = "vantrel-marivolant";  // the desktop entry's and icon's name
constexpr uint64_t kFrameMicros = 16667;  // 60 Hz where the display gives no pacing

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

// The SDL handles live in an object that is never destroyed. When the X connection dies, Xlib
// calls exit() from inside a present; destroying the window from a static destructor then
// waited forever on the dead connection. Every normal way out releases them explicitly.
struct VideoHandles {
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture;
};
VideoHandles* const handles = new VideoHandles;

bool videoStarted = false;                                           // SDL video and events are up
std::unique_ptr<SDL_Window, WindowDeleter>& window = handles->window;  // the game window
std::unique_ptr<SDL_Renderer, RendererDeleter>& renderer = handles->renderer;  // draws into it
std::unique_ptr<SDL_Texture, TextureDeleter>& texture = handles->texture;  // the picture, 32-bit
bool softwareRenderer = false;  // the GL driver renders in software: SDL's own renderer instead
bool useWindowSurface = false;  // we scale into the window's framebuffer ourselves, no renderer
bool vsyncPaces = false;        // presents were measured to wait for the display refresh
bool vsyncSuspended = false;    // vsync is off for progressive reveals
int quickPresents = 0;          // presents in a row that came back too soon for a refresh
uint64_t lastPresentMicros = 0; // when the last paced present went out
bool haveFrame = false;         // the shadow holds a whole picture that can be shown again
bool repaintAll = true;         // the next present redraws the whole window (and its border)
bool wholeMultiplesOnly = false;  // INTEGER: never a scale between whole multiples
std::vector<uint32_t> shadow;   // the picture last presented, converted to XRGB8888
Layout layout;                  // where the picture sits on the output
int layoutWidth = -1, layoutHeight = -1;  // the output size the layout was made for
bool layoutWholeOnly = false;   // wholeMultiplesOnly when the layout was made
AxisSampling sampleX, sampleY;  // output pixels to picture pixels, per axis
std::vector<SDL_Rect> outputRects;  // scratch: the output rectangles of one present
int windowedWidth = kPictureWidth, windowedHeight = kPictureHeight;  // size of the window mode
EventQueue pending;             // translated events not yet taken
std::string startFailure;       // why SDL's video did not start

// ---- Window and presentation helpers ----

std::string Utf8Text(const char* cp1252) { return Utf8FromCp1252(cp1252 ? cp1252 : ""); }

int32_t LayoutKeycode(int scancode) {
    return SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
}

bool DriverHasNoGl() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "offscreen") == 0;
}

// True when OpenGL would be Mesa's software rasteriser (or is missing): SDL's software
// renderer on the plain framebuffer then costs a fraction of the memory and CPU.
bool GlRendersInSoftware() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return true;
    if (DriverHasNoGl()) return true;
    if (SDL_GL_LoadLibrary(nullptr) != 0) return true;
    bool software = true;
    SDL_Window* probe =
        SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (probe) {
        if (SDL_GL_CreateContext(probe)) {  // the child ends with it
            using GetString = const unsigned char* (*)(unsigned);
            auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
            if (name) {
                const char* text = reinterpret_cast<const char*>(name);
                software = std::strstr(text, "llvmpipe") || std::strstr(text, "softpipe") ||
                           std::strstr(text, "Software") || std::strstr(text, "SWR") ||
                           std::strstr(text, "swrast");
            }
        }
    }
    return software;
}

// Asks GlRendersInSoftware in a child process: a software GL, once loaded, keeps its threads
// and some 90 MB for the life of the display connection, even after its context is gone.
// Runs before SDL's video starts and before any thread exists, so the child shares no
// display connection or lock with us.
bool ProbeRendersInSoftware() {
    // Without a render device GL can only be a software one: no need to start it to find out
    // (the probe costs a few hundred milliseconds of start-up).
    bool renderDevice = false;
    if (DIR* dri = opendir("/dev/dri")) {
        while (const dirent* e = readdir(dri))
            if (std::strncmp(e->d_name, "render", 6) == 0 || std::strncmp(e->d_name, "card", 4) == 0)
                renderDevice = true;
        closedir(dri);
    }
    if (!renderDevice) return true;
    int fds[2];
    if (pipe(fds) != 0) return true;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return true;
    }
    if (pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        const char answer = GlRendersInSoftware() ? 's' : 'h';
        ssize_t written = write(fds[1], &answer, 1);
        _exit(written == 1 ? 0 : 1);
    }
    close(fds[1]);
    char answer = 's';
    pollfd waiting{fds[0], POLLIN, 0};
    if (poll(&waiting, 1, 3000) == 1) {
        if (read(fds[0], &answer, 1) != 1) answer = 's';
    } else {
        kill(pid, SIGKILL);  // a driver that hangs: take the safe path
    }
    close(fds[0]);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return answer != 'h';
}

// Makes the layout and sampling tables for an output size; true when they changed (the
// whole output must then be painted again).
bool FitOutput(int width, int height) {
    if (width == layoutWidth && height == layoutHeight && layoutWholeOnly == wholeMultiplesOnly)
        return false;
    layoutWidth = width;
    layoutHeight = height;
    layoutWholeOnly = wholeMultiplesOnly;
    layout = ComputeLayout(width, height, wholeMultiplesOnly);
    sampleX.Build(kPictureWidth, layout.w);
    sampleY.Build(kPictureHeight, layout.h);
    return true;
}

// Converts the changed rectangles of the RGB565 picture into the shadow (all of it when the
// shadow holds no picture yet).
void ConvertChanges(const uint16_t* pixels, int pitch, const Rect* changed, int count) {
    shadow.resize(static_cast<size_t>(kPictureWidth) * kPictureHeight);
    const Rect whole{0, 0, kPictureWidth, kPictureHeight};
    if (!haveFrame) {
        changed = &whole;
        count = 1;
    }
    for (int i = 0; i < count; ++i) {
        const Rect r{SDL_max(changed[i].left, 0), SDL_max(changed[i].top, 0),
                     SDL_min(changed[i].right, kPictureWidth), SDL_min(changed[i].bottom, kPictureHeight)};
        if (r.left >= r.right) continue;
        for (int y = r.top; y < r.bottom; ++y)
            ConvertRgb565Row(pixels + static_cast<size_t>(y) * pitch + r.left,
                             shadow.data() + static_cast<size_t>(y) * kPictureWidth + r.left,
                             r.right - r.left);
    }
    haveFrame = true;
}

// The output rectangle (relative to the picture's place) that picture rectangle r reaches.
bool OutputArea(const Rect& r, int& x0, int& x1, int& y0, int& y1) {
    const int left = SDL_max(r.left, 0), right = SDL_min(r.right, kPictureWidth);
    const int top = SDL_max(r.top, 0), bottom = SDL_min(r.bottom, kPictureHeight);
    x0 = layout.w;
    x1 = -1;
    y0 = layout.h;
    y1 = -1;
    for (int x = left; x < right; ++x) {
        x0 = SDL_min(x0, sampleX.lowest[static_cast<size_t>(x)]);
        x1 = SDL_max(x1, sampleX.highest[static_cast<size_t>(x)]);
    }
    for (int y = top; y < bottom; ++y) {
        y0 = SDL_min(y0, sampleY.lowest[static_cast<size_t>(y)]);
        y1 = SDL_max(y1, sampleY.highest[static_cast<size_t>(y)]);
    }
    ++x1;
    ++y1;
    return x0 < x1 && y0 < y1;
}

// The window's framebuffer when it is 32-bit XRGB, the layout we scale into; else null.
SDL_Surface* WindowFramebuffer() {
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window.get()) : nullptr;
    if (!surface || surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0xFF0000u ||
        surface->format->Gmask != 0xFF00u || surface->format->Bmask != 0xFFu)
        return nullptr;
    return surface;
}

// Scales the changed parts of the shadow into the window's framebuffer and sends only those.
void PaintFramebuffer(const Rect* changed, int count) {
    SDL_Surface* surface = WindowFramebuffer();
    if (!surface) return;
    if (FitOutput(surface->w, surface->h)) repaintAll = true;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const int pitch = surface->pitch / 4;
    uint32_t* origin = static_cast<uint32_t*>(surface->pixels) +
                       static_cast<size_t>(layout.y) * static_cast<size_t>(pitch) + layout.x;
    if (repaintAll) {
        SDL_FillRect(surface, nullptr, 0);
        ScaleArea(shadow.data(), sampleX, sampleY, 0, layout.w, 0, layout.h, origin, pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(window.get());
        repaintAll = false;
        return;
    }
    outputRects.clear();
    for (int i = 0; i < count; ++i) {
        int x0, x1, y0, y1;
        if (!OutputArea(changed[i], x0, x1, y0, y1)) continue;
        ScaleArea(shadow.data(), sampleX, sampleY, x0, x1, y0, y1, origin, pitch);
        outputRects.push_back(SDL_Rect{layout.x + x0, layout.y + y0, x1 - x0, y1 - y0});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!outputRects.empty())
        SDL_UpdateWindowSurfaceRects(window.get(), outputRects.data(),
                                     static_cast<int>(outputRects.size()));
}

// Updates the changed parts of the texture from the shadow and lets the renderer scale it.
void PaintTexture(const Rect* changed, int count) {
    if (!renderer || !texture) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer.get(), &w, &h);
    if (FitOutput(w, h)) repaintAll = true;
    SDL_SetTextureScaleMode(texture.get(), layout.whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    if (repaintAll) {
        SDL_UpdateTexture(texture.get(), nullptr, shadow.data(), kPictureWidth * 4);
        repaintAll = false;
    } else {
        for (int i = 0; i < count; ++i) {
            const Rect& r = changed[i];
            if (r.left >= r.right || r.top >= r.bottom) continue;
            const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
            SDL_UpdateTexture(texture.get(), &area,
                              shadow.data() + static_cast<size_t>(r.top) * kPictureWidth + r.left,
                              kPictureWidth * 4);
        }
    }
    const SDL_Rect target{layout.x, layout.y, layout.w, layout.h};
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    SDL_RenderCopy(renderer.get(), texture.get(), nullptr, &target);
    SDL_RenderPresent(renderer.get());
}

void Paint(const Rect* changed, int count) {
    if (useWindowSurface)
        PaintFramebuffer(changed, count);
    else
        PaintTexture(changed, count);
}

// Shows the last picture again, whole (after an expose, a resize, a mode switch or a reset).
void ShowTextureAgain() {
    repaintAll = true;
    if (haveFrame) Paint(nullptr, 0);
}

bool CreateTexture() {
    texture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight));
    if (!texture) return false;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
    repaintAll = true;
    return true;
}

// Presents a few black frames and times them: a vsync flag the renderer reports is not proof
// that presents wait for the display.
void MeasureVsync() {
    constexpr int kProbes = 7;
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    int slow = 0;
    uint64_t previous = 0;
    for (int i = 0; i < kProbes; ++i) {
        SDL_RenderClear(renderer.get());
        SDL_RenderPresent(renderer.get());
        const uint64_t now = Microseconds();
        if (i > 0 && now - previous >= 5000) ++slow;
        previous = now;
    }
    vsyncPaces = slow >= (kProbes - 1) * 2 / 3;
    quickPresents = 0;
}

void SetVsync(bool on) {
    if (!renderer || !vsyncPaces || vsyncSuspended == !on) return;
    SDL_RenderSetVSync(renderer.get(), on ? 1 : 0);
    vsyncSuspended = !on;
}

bool PresenterOpen() { return useWindowSurface || renderer; }

// ---- Event translation ----

// Window pixels to picture pixels, through the layout the picture is shown with.
void ToPicture(int wx, int wy, int& x, int& y) {
    x = 0;
    y = 0;
    if (!window) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window.get(), &w, &h);
    OutputToPicture(ComputeLayout(w, h, wholeMultiplesOnly), wx, wy, x, y);
}

void PushPad(EventKind kind, int button) { pending.Push(kind, button); }

void TranslateKey(const SDL_KeyboardEvent& k, bool down) {
    const SDL_Keycode sym = k.keysym.sym;
    // Alt+Enter and F11 switch the display mode here; the game never sees them.
    if (sym == SDLK_F11) {
        if (down && !k.repeat) ToggleFullscreen();
        return;
    }
    if (down && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT)) {
        if (!k.repeat) ToggleFullscreen();
        return;
    }
    const uint8_t vk = VirtualKeyFor(sym, k.keysym.scancode, (k.keysym.mod & KMOD_NUM) != 0);
    if (vk == 0) return;
    // A held key's repeats arrive as new presses, as the game expects.
    pending.Push(down ? EventKind::KeyDown : EventKind::KeyUp, vk);
}

void TranslateWindowEvent(const SDL_WindowEvent& w) {
    // Events of a window that is gone (its hiding at shut-down) carry no meaning.
    if (!window || w.windowID != SDL_GetWindowID(window.get())) return;
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            ShowTextureAgain();
            pending.Push(EventKind::FocusGained);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST: pending.Push(EventKind::FocusLost); break;
        case SDL_WINDOWEVENT_MINIMIZED: pending.Push(EventKind::Minimised); break;
        case SDL_WINDOWEVENT_RESTORED: pending.Push(EventKind::Restored); break;
        case SDL_WINDOWEVENT_CLOSE: pending.Push(EventKind::Close); break;
        // Whatever may have left the window without our picture gets all of it again.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
            ShowTextureAgain();
            break;
        default: break;
    }
}

void Translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN: TranslateKey(e.key, true); break;
        case SDL_KEYUP: TranslateKey(e.key, false); break;
        case SDL_TEXTINPUT:
            for (const char c : Cp1252FromUtf8(e.text.text)) {
                pending.Push(EventKind::Char, static_cast<uint8_t>(c));
            }
            break;
        case SDL_MOUSEMOTION: {
            int x = 0, y = 0;
            ToPicture(e.motion.x, e.motion.y, x, y);
            pending.Push(EventKind::MouseMove, 0, x, y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN: {
            int x = 0, y = 0;
            ToPicture(e.button.x, e.button.y, x, y);
            if (e.button.button == SDL_BUTTON_LEFT) pending.Push(EventKind::LeftButtonDown, 0, x, y);
            if (e.button.button == SDL_BUTTON_RIGHT) pending.Push(EventKind::RightButtonDown, 0, x, y);
            break;
        }
        case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
        case SDL_QUIT: pending.Push(EventKind::Close); break;
        case SDL_RENDER_DEVICE_RESET:
            if (renderer) CreateTexture();
            ShowTextureAgain();
            pending.Push(EventKind::DisplayReset);
            break;
        case SDL_RENDER_TARGETS_RESET:
            ShowTextureAgain();
            pending.Push(EventKind::DisplayReset);
            break;
        case SDL_KEYMAPCHANGED: BuildLayoutKeys(LayoutKeycode); break;
        default: TranslateGamepadEvent(e, PushPad); break;
    }
}

}  // namespace

// ---- Window and presentation ----

void SetDesktopIdentity();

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
    BuildLayoutKeys(LayoutKeycode);
    // Without controller support the game is still played with the keyboard.
    StartGamepads();
    return true;
}

void ShutdownVideo() {
    if (!videoStarted) return;
    DestroyGameWindow();
    StopGamepads();
    pending.Clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted = false;
    // The last one out also closes what SDL keeps besides (its desktop bus connection).
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

std::string VideoError() { return videoStarted ? SDL_GetError() : startFailure; }

// The name docks and task switchers match against the desktop entry (StartupWMClass, the
// Wayland app id). SDL reads it from the environment when its video starts; a value the
// player set stays.
void SetDesktopIdentity() {
    setenv("SDL_VIDEO_X11_WMCLASS", kDesktopName, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopName, 0);
}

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
    SDL_Rect usable{0, 0, 0, 0};
    const int scale =
        SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 1280 && usable.h >= 960 ? 2 : 1;
    windowedWidth = kPictureWidth * scale;
    windowedHeight = kPictureHeight * scale;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window.reset(SDL_CreateWindow(Utf8Text(title).c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, windowedWidth, windowedHeight, flags));
    if (!window) return false;
    SDL_SetWindowMinimumSize(window.get(), kPictureWidth / 2, kPictureHeight / 2);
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
        SDL_SetWindowSize(window.get(), windowedWidth, windowedHeight);
    } else {
        SDL_SetWindowFullscreen(window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    ShowTextureAgain();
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

bool OpenPresenter() {
    if (!window) return false;
    if (PresenterOpen()) return true;
    haveFrame = false;
    repaintAll = true;
    layoutWidth = layoutHeight = -1;
    shadow.assign(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
    lastPresentMicros = Microseconds();
    vsyncSuspended = false;
    // A software renderer would only convert and copy what we can scale ourselves straight
    // into the window's framebuffer, sending just the changed rectangles.
    if (softwareRenderer && WindowFramebuffer()) {
        useWindowSurface = true;
        vsyncPaces = false;
        return true;
    }
    Uint32 flags = SDL_RENDERER_PRESENTVSYNC;
    if (!softwareRenderer) flags |= SDL_RENDERER_ACCELERATED;
    renderer.reset(SDL_CreateRenderer(window.get(), -1, flags));
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, 0));
    if (!renderer) return false;
    if (!CreateTexture()) {
        renderer.reset();
        return false;
    }
    MeasureVsync();
    lastPresentMicros = Microseconds();
    return true;
}

void ClosePresenter() {
    texture.reset();
    renderer.reset();
    useWindowSurface = false;
    haveFrame = false;
    shadow.clear();
    vsyncPaces = false;
    vsyncSuspended = false;
}

void PresentChanges(const uint16_t* pixels, int pitch, const Rect* changed, int count,
                    bool paced) {
    if (!PresenterOpen() || !pixels || pitch < kPictureWidth) return;
    if (count < 0 || (count > 0 && !changed)) count = 0;
    const bool nothing = count == 0 && haveFrame && !repaintAll;
    if (!paced) {
        SetVsync(false);
    } else {
        SetVsync(true);
        // Without vsync, or when nothing is presented, the 60 Hz cadence is kept by waiting here.
        if (!vsyncPaces || nothing) KeepCadence(lastPresentMicros, kFrameMicros);
    }
    if (nothing) return;
    ConvertChanges(pixels, pitch, changed, count);
    Paint(changed, count);
    if (paced && vsyncPaces) {
        const uint64_t now = Microseconds();
        // A display that stopped pacing (hidden, changed) is paced by us from then on.
        quickPresents = now - lastPresentMicros < 3000 ? quickPresents + 1 : 0;
        if (quickPresents >= 5) vsyncPaces = false;
        lastPresentMicros = now;
    }
}

void PresentPicture(const uint16_t* pixels, int pitch) {
    const Rect whole{0, 0, kPictureWidth, kPictureHeight};
    PresentChanges(pixels, pitch, &whole, 1, true);
}

void PresentPictureNow(const uint16_t* pixels, int pitch) {
    const Rect whole{0, 0, kPictureWidth, kPictureHeight};
    PresentChanges(pixels, pitch, &whole, 1, false);
}

void SetWholeMultipleScaling(bool on) {
    if (wholeMultiplesOnly == on) return;
    wholeMultiplesOnly = on;
    ShowTextureAgain();
}

void RepaintWindow() { ShowTextureAgain(); }

bool ReadShownPicture(std::vector<uint32_t>& picture) {
    picture.clear();
    if (!haveFrame) return false;
    if (!useWindowSurface) {
        picture = shadow;
        return true;
    }
    SDL_Surface* surface = WindowFramebuffer();
    if (!surface || surface->w != layoutWidth || surface->h != layoutHeight || !layout.whole)
        return false;
    const int pitch = surface->pitch / 4;
    const auto* base = static_cast<const uint32_t*>(surface->pixels);
    picture.resize(static_cast<size_t>(kPictureWidth) * kPictureHeight);
    const int n = layout.prescale;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            picture[static_cast<size_t>(y) * kPictureWidth + x] =
                base[static_cast<size_t>(layout.y + y * n) * pitch + layout.x + x * n] & 0xFFFFFFu;
    return true;
}

bool ReadWindowPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
    pixels.clear();
    width = height = 0;
    SDL_Surface* surface = useWindowSurface ? WindowFramebuffer() : nullptr;
    if (!surface) return false;
    width = surface->w;
    height = surface->h;
    const int pitch = surface->pitch / 4;
    const auto* base = static_cast<const uint32_t*>(surface->pixels);
    pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = base[static_cast<size_t>(y) * pitch + x] & 0xFFFFFFu;
    return true;
}

Layout ShownLayout() { return layout; }

// ---- Events ----

bool PollEvent(Event& event) {
    if (TakeQuitSignal()) pending.Push(EventKind::Close);
    if (pending.Take(event)) return true;
    if (!videoStarted) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Translate(e);
        if (pending.Take(event)) return true;
    }
    return false;
}

bool WaitEvent(Event& event) {
    constexpr int kSignalLookMs = 50;  // a signal wakes no SDL wait: look for one this often
    for (;;) {
        if (TakeQuitSignal()) pending.Push(EventKind::Close);
        if (pending.Take(event)) return true;
        if (!videoStarted || SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, kSignalLookMs)) Translate(e);
    }
}

void EnableTextInput(bool enable) {
    if (!videoStarted) return;
    if (enable) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

// ---- Clock ----

uint32_t Milliseconds() { return SDL_GetTicks(); }

uint64_t Microseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

void SleepMs(uint32_t ms) { SDL_Delay(ms); }

// An absolute sleep on the monotonic clock, to the deadline itself: spinning the last 0.3 ms
// tripled the game loop's CPU for about the same share of frames inside 13-14 ms.
void WaitUntil(uint64_t deadlineMicros) {
    // The kernel may otherwise add up to 50 us to every wake-up to batch timers.
    static const bool tightTimers = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    static_cast<void>(tightTimers);
    if (Microseconds() >= deadlineMicros) return;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadlineMicros / 1000000u);
    ts.tv_nsec = static_cast<long>((deadlineMicros % 1000000u) * 1000u);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void YieldThread() { sched_yield(); }

// ---- Desktop services ----

namespace {

// Launchers of the help and the web address that were still running; reaped later.
std::vector<pid_t> pendingOpeners;

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (folder.empty()) folder = ".";
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Starts a helper program with its standard streams on /dev/null; its id, or -1.
pid_t Spawn(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd) {
        const int mode = fd == 0 ? O_RDONLY : O_WRONLY;
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", mode, 0);
    }
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Waits for a helper; true when it ended with status 0.
bool EndedWell(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ReapOpeners() {
    std::vector<pid_t> running;
    for (pid_t pid : pendingOpeners) {
        if (waitpid(pid, nullptr, WNOHANG) == 0) running.push_back(pid);
    }
    pendingOpeners.swap(running);
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

void ShowMessageBox(const char* title, const char* text) {
    // The program's texts are Windows-1252 and may break lines with a carriage return.
    std::string body = Utf8Text(text);
    for (char& c : body) {
        if (c == '\r') c = '\n';
    }
    const std::string caption = Utf8Text(title);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), body.c_str());
    std::fflush(stderr);
    // With no display at all the text on standard error is all there is (SDL would try its
    // helpers and have them complain there too).
    if (!HasDisplay()) return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), body.c_str(),
                                 window.get()) == 0)
        return;
    // SDL's X11 box needs the core X fonts; a desktop without them still has its own dialogs.
    const std::vector<std::vector<std::string>> helpers = {
        {"zenity", "--error", "--title=" + caption, "--text=" + body, "--no-markup"},
        {"xmessage", "-center", "-title", caption, body},
    };
    for (const auto& helper : helpers) {
        if (!OnPath(helper[0].c_str())) continue;
        const pid_t pid = Spawn(helper);
        if (pid > 0 && EndedWell(pid)) return;
    }
}

bool OpenUrl(const std::string& url) {
    // SDL's opener reports success even when nothing could be opened, so xdg-open is run here
    // and its answer waited for a moment: it hands the document over and ends.
    ReapOpeners();
    if (!OnPath("xdg-open")) return false;
    const pid_t pid = Spawn({"xdg-open", url});
    if (pid < 0) return false;
    for (int waited = 0; waited < 3000; waited += 20) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0) return true;
        SDL_Delay(20);
    }
    pendingOpeners.push_back(pid);  // still busy (a browser in the foreground): taken as opened
    return true;
}

std::string PlaceForPlayer(const std::string& path) { return path; }

std::string ExecutablePath() {
    char buffer[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string UserDataFolder() {
    char* path = SDL_GetPrefPath("", "vantrel-marivolant");
    if (!path) return {};
    std::string folder = path;
    SDL_free(path);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace platform
