// The SDL window: the 640 x 480 picture scaled with letterboxing, events translated for the
// window procedure, the clocks, message boxes, the browser and the folders.
#include "platform/video.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <dirent.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/gamepad.h"
#include "platform/keymap.h"
#include "platform/signals.h"
#include "platform/textcode.h"

namespace platform {

namespace {

constexpr int kPictureWidth = 640, kPictureHeight = 480;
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
bool vsyncPaces = false;        // presents were measured to wait for the display refresh
bool vsyncSuspended = false;    // vsync is off for progressive reveals
int quickPresents = 0;          // presents in a row that came back too soon for a refresh
uint64_t lastPresentMicros = 0; // when the last paced present went out
bool haveFrame = false;         // the texture holds a picture that can be shown again
std::vector<uint16_t> shownPicture;  // the picture last uploaded, to skip unchanged frames
int windowedWidth = kPictureWidth, windowedHeight = kPictureHeight;  // size of the window mode
std::deque<Event> pending;      // translated events not yet taken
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

// Integer scaling where the output holds at least one whole picture, else the best fit.
void UpdateScaling() {
    if (!renderer) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer.get(), &w, &h);
    SDL_RenderSetIntegerScale(renderer.get(),
                              w >= kPictureWidth && h >= kPictureHeight ? SDL_TRUE : SDL_FALSE);
}

// Shows the texture again (after an expose, a resize or a mode switch).
void ShowTextureAgain() {
    if (!renderer || !texture || !haveFrame) return;
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    SDL_RenderCopy(renderer.get(), texture.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer.get());
}

bool CreateTexture() {
    texture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight));
    if (!texture) return false;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
    haveFrame = false;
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

// True when the picture is the one the window already shows: a menu at rest shows the same
// picture 60 times a second, and converting and presenting it again was most of its CPU.
bool AlreadyShown(const uint16_t* pixels, int pitch) {
    if (!haveFrame || !pixels || pitch < kPictureWidth ||
        shownPicture.size() != static_cast<size_t>(kPictureWidth) * kPictureHeight) {
        return false;
    }
    for (int row = 0; row < kPictureHeight; ++row) {
        if (std::memcmp(shownPicture.data() + static_cast<size_t>(row) * kPictureWidth,
                        pixels + static_cast<size_t>(row) * pitch,
                        kPictureWidth * sizeof(uint16_t)) != 0) {
            return false;
        }
    }
    return true;
}

// Converts the RGB565 picture to the 32-bit texture and presents it.
void Upload(const uint16_t* pixels, int pitch) {
    if (!renderer || !texture || !pixels || pitch < kPictureWidth) return;
    shownPicture.resize(static_cast<size_t>(kPictureWidth) * kPictureHeight);
    for (int row = 0; row < kPictureHeight; ++row) {
        std::memcpy(shownPicture.data() + static_cast<size_t>(row) * kPictureWidth,
                    pixels + static_cast<size_t>(row) * pitch, kPictureWidth * sizeof(uint16_t));
    }
    void* target = nullptr;
    int targetPitch = 0;
    if (SDL_LockTexture(texture.get(), nullptr, &target, &targetPitch) != 0) return;
    SDL_ConvertPixels(kPictureWidth, kPictureHeight, SDL_PIXELFORMAT_RGB565, pixels, pitch * 2,
                      SDL_PIXELFORMAT_ARGB8888, target, targetPitch);
    SDL_UnlockTexture(texture.get());
    haveFrame = true;
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    SDL_RenderCopy(renderer.get(), texture.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer.get());
}

// ---- Event translation ----

int Clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// Window pixels to picture pixels; once the presenter exists SDL has done it already.
void ToPicture(int wx, int wy, int& x, int& y) {
    if (renderer || !window) {
        x = wx;
        y = wy;
    } else {
        int w = 0, h = 0;
        SDL_GetWindowSize(window.get(), &w, &h);
        const double scale = w > 0 && h > 0 ? SDL_min(static_cast<double>(w) / kPictureWidth,
                                                      static_cast<double>(h) / kPictureHeight)
                                            : 1.0;
        x = static_cast<int>((wx - (w - kPictureWidth * scale) / 2) / scale);
        y = static_cast<int>((wy - (h - kPictureHeight * scale) / 2) / scale);
    }
    x = Clamp(x, 0, kPictureWidth - 1);
    y = Clamp(y, 0, kPictureHeight - 1);
}

void Push(EventKind kind, int key = 0, int x = 0, int y = 0) {
    Event e;
    e.kind = kind;
    e.key = key;
    e.x = x;
    e.y = y;
    pending.push_back(e);
}

void PushPad(EventKind kind, int button) { Push(kind, button); }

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
    Push(down ? EventKind::KeyDown : EventKind::KeyUp, vk);
}

void TranslateWindowEvent(const SDL_WindowEvent& w) {
    // Events of a window that is gone (its hiding at shut-down) carry no meaning.
    if (!window || w.windowID != SDL_GetWindowID(window.get())) return;
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: Push(EventKind::FocusGained); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Push(EventKind::FocusLost); break;
        case SDL_WINDOWEVENT_MINIMIZED: Push(EventKind::Minimised); break;
        case SDL_WINDOWEVENT_RESTORED: Push(EventKind::Restored); break;
        case SDL_WINDOWEVENT_CLOSE: Push(EventKind::Close); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdateScaling();
            ShowTextureAgain();
            break;
        case SDL_WINDOWEVENT_EXPOSED: ShowTextureAgain(); break;
        default: break;
    }
}

void Translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN: TranslateKey(e.key, true); break;
        case SDL_KEYUP: TranslateKey(e.key, false); break;
        case SDL_TEXTINPUT:
            for (const char c : Cp1252FromUtf8(e.text.text)) {
                Push(EventKind::Char, static_cast<uint8_t>(c));
            }
            break;
        case SDL_MOUSEMOTION: {
            int x = 0, y = 0;
            ToPicture(e.motion.x, e.motion.y, x, y);
            Push(EventKind::MouseMove, 0, x, y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN: {
            int x = 0, y = 0;
            ToPicture(e.button.x, e.button.y, x, y);
            if (e.button.button == SDL_BUTTON_LEFT) Push(EventKind::LeftButtonDown, 0, x, y);
            if (e.button.button == SDL_BUTTON_RIGHT) Push(EventKind::RightButtonDown, 0, x, y);
            break;
        }
        case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
        case SDL_QUIT: Push(EventKind::Close); break;
        case SDL_RENDER_DEVICE_RESET:
            if (renderer) CreateTexture();
            Push(EventKind::DisplayReset);
            break;
        case SDL_RENDER_TARGETS_RESET: Push(EventKind::DisplayReset); break;
        case SDL_KEYMAPCHANGED: BuildLayoutKeys(LayoutKeycode); break;
        default: TranslateGamepadEvent(e, PushPad); break;
    }
}

bool TakePending(Event& event) {
    if (pending.empty()) return false;
    event = pending.front();
    pending.pop_front();
    return true;
}

}  // namespace

// ---- Window and presentation ----

bool InitVideo() {
    if (videoStarted) return true;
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
    pending.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted = false;
    // The last one out also closes what SDL keeps besides (its desktop bus connection).
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

std::string VideoError() { return videoStarted ? SDL_GetError() : startFailure; }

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
    UpdateScaling();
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
    if (renderer) return true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    Uint32 flags = SDL_RENDERER_PRESENTVSYNC;
    if (!softwareRenderer) flags |= SDL_RENDERER_ACCELERATED;
    renderer.reset(SDL_CreateRenderer(window.get(), -1, flags));
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, 0));
    if (!renderer) return false;
    SDL_RenderSetLogicalSize(renderer.get(), kPictureWidth, kPictureHeight);
    UpdateScaling();
    if (!CreateTexture()) {
        renderer.reset();
        return false;
    }
    vsyncSuspended = false;
    MeasureVsync();
    lastPresentMicros = Microseconds();
    return true;
}

void ClosePresenter() {
    texture.reset();
    renderer.reset();
    haveFrame = false;
    shownPicture.clear();
    vsyncPaces = false;
    vsyncSuspended = false;
}

void PresentPicture(const uint16_t* pixels, int pitch) {
    if (!renderer) return;
    SetVsync(true);
    const bool unchanged = AlreadyShown(pixels, pitch);
    // Without vsync, or when nothing is presented, the 60 Hz cadence is kept by waiting here.
    if (!vsyncPaces || unchanged) {
        const uint64_t deadline = lastPresentMicros + kFrameMicros;
        const uint64_t now = Microseconds();
        if (now < deadline) {
            WaitUntil(deadline);
            lastPresentMicros = deadline;
        } else {
            lastPresentMicros = now;  // late: start a new cadence instead of rushing
        }
        if (!unchanged) Upload(pixels, pitch);
        return;
    }
    Upload(pixels, pitch);
    const uint64_t now = Microseconds();
    // A display that stopped pacing (hidden, changed) is paced by us from then on.
    quickPresents = now - lastPresentMicros < 3000 ? quickPresents + 1 : 0;
    if (quickPresents >= 5) vsyncPaces = false;
    lastPresentMicros = now;
}

void PresentPictureNow(const uint16_t* pixels, int pitch) {
    if (!renderer) return;
    SetVsync(false);
    if (!AlreadyShown(pixels, pitch)) Upload(pixels, pitch);
}

// ---- Events ----

bool PollEvent(Event& event) {
    if (TakeQuitSignal()) Push(EventKind::Close);
    if (TakePending(event)) return true;
    if (!videoStarted) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Translate(e);
        if (TakePending(event)) return true;
    }
    return false;
}

bool WaitEvent(Event& event) {
    constexpr int kSignalLookMs = 50;  // a signal wakes no SDL wait: look for one this often
    for (;;) {
        if (TakeQuitSignal()) Push(EventKind::Close);
        if (TakePending(event)) return true;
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

// Sleeping alone overshoots and spinning alone burns a core: sleep to about 0.3 ms before
// the deadline, spin the rest.
void WaitUntil(uint64_t deadlineMicros) {
    constexpr uint64_t kSpinMicros = 300;
    uint64_t now = Microseconds();
    if (now + kSpinMicros < deadlineMicros) {
        const uint64_t wake = deadlineMicros - kSpinMicros;
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(wake / 1000000u);
        ts.tv_nsec = static_cast<long>((wake % 1000000u) * 1000u);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
    }
    while (Microseconds() < deadlineMicros) {
    }
}

void YieldThread() { sched_yield(); }

// ---- Desktop services ----

void ShowMessageBox(const char* title, const char* text) {
    // The program's texts are Windows-1252 and may break lines with a carriage return.
    std::string body = Utf8Text(text);
    for (char& c : body) {
        if (c == '\r') c = '\n';
    }
    const std::string caption = Utf8Text(title);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), body.c_str());
    std::fflush(stderr);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), body.c_str(), window.get());
}

bool OpenUrl(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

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
