// SDL's events translated for the window procedure: keys as Windows virtual-key codes (Alt+Enter
// and F11 kept here), text as Windows-1252, the pointer in picture pixels, window changes, and
// a quit signal as a close.
#include "platform/events.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/clock.h"
#include "platform/eventqueue.h"
#include "platform/gamepad.h"
#include "platform/keymap.h"
#include "platform/present.h"
#include "platform/sdlwindow.h"
#include "platform/signals.h"
#include "platform/spawn.h"
#include "platform/textcode.h"
#include "platform/window.h"

namespace platform {

namespace {

// A signal wakes no SDL wait; the waker below ends the wait, and this look is the net where
// it could not start (and the look for a running opener's end).
constexpr int kSignalLookMs = 50;
constexpr int kSignalLookWithWakerMs = 1000;
bool eventsStarted = false;  // SDL's events are up with the video
EventQueue pending;          // translated events not yet taken
int wakePipe[2] = {-1, -1};  // the signal handler writes to [1]; the waker reads [0]
SDL_Thread* waker = nullptr; // turns each byte into an SDL event, which ends any wait
Uint32 wakeEvent = 0;        // the event it pushes (translates to nothing)

int Waker(void*) {
    char bytes[16];
    for (;;) {
        const ssize_t n = read(wakePipe[0], bytes, sizeof bytes);
        if (n == 0) return 0;  // the write end closed: the events stop
        if (n < 0 && errno != EINTR) return 0;
        if (n > 0) {
            SDL_Event e{};
            e.type = wakeEvent;
            SDL_PushEvent(&e);
        }
    }
}

void StartWaker() {
    wakeEvent = SDL_RegisterEvents(1);
    if (wakeEvent == static_cast<Uint32>(-1) || pipe2(wakePipe, O_CLOEXEC) != 0) return;
    fcntl(wakePipe[1], F_SETFL, O_NONBLOCK);  // a full pipe never blocks the handler
    // The thread must not take the signals itself: its read would only restart.
    sigset_t quit, old;
    sigemptyset(&quit);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&quit, sig);
    pthread_sigmask(SIG_BLOCK, &quit, &old);
    waker = SDL_CreateThread(Waker, "VMSignalWaker", nullptr);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (waker) {
        SetQuitSignalWakeFd(wakePipe[1]);
        return;
    }
    close(wakePipe[0]);
    close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}

void StopWaker() {
    if (!waker) return;
    SetQuitSignalWakeFd(-1);
    close(wakePipe[1]);
    SDL_WaitThread(waker, nullptr);
    close(wakePipe[0]);
    wakePipe[0] = wakePipe[1] = -1;
    waker = nullptr;
}

int32_t LayoutKeycode(int scancode) {
    return SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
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
    SDL_Window* window = GameWindow();
    if (!window || w.windowID != SDL_GetWindowID(window)) return;
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            RepaintWindow();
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
            WindowFrameMayHaveChanged();
            RepaintWindow();
            break;
        case SDL_WINDOWEVENT_MOVED: WindowFrameMayHaveChanged(); break;
        default: break;
    }
}

void Translate(const SDL_Event& e) {
    if (wakeEvent != 0 && e.type == wakeEvent) return;  // only ends a wait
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
            WindowToPicture(e.motion.x, e.motion.y, x, y);
            pending.Push(EventKind::MouseMove, 0, x, y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN: {
            int x = 0, y = 0;
            WindowToPicture(e.button.x, e.button.y, x, y);
            if (e.button.button == SDL_BUTTON_LEFT) pending.Push(EventKind::LeftButtonDown, 0, x, y);
            if (e.button.button == SDL_BUTTON_RIGHT) pending.Push(EventKind::RightButtonDown, 0, x, y);
            break;
        }
        case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
        case SDL_QUIT: pending.Push(EventKind::Close); break;
        case SDL_RENDER_DEVICE_RESET:
            RemakeTexture();
            RepaintWindow();
            pending.Push(EventKind::DisplayReset);
            break;
        case SDL_RENDER_TARGETS_RESET:
            RepaintWindow();
            pending.Push(EventKind::DisplayReset);
            break;
        case SDL_KEYMAPCHANGED: BuildLayoutKeys(LayoutKeycode); break;
        default: TranslateGamepadEvent(e, PushPad); break;
    }
}

}  // namespace

void StartEvents() {
    eventsStarted = true;
    BuildLayoutKeys(LayoutKeycode);
    StartWaker();
    // Without controller support the game is still played with the keyboard.
    StartGamepads();
}

void StopEvents() {
    if (!eventsStarted) return;
    StopGamepads();
    StopWaker();
    pending.Clear();
    eventsStarted = false;
}

bool PollEvent(Event& event) {
    if (TakeQuitSignal()) pending.Push(EventKind::Close);
    if (CollectOpeners()) pending.Push(EventKind::OpenFailed);
    if (pending.Take(event)) return true;
    if (!eventsStarted) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Translate(e);
        if (pending.Take(event)) return true;
    }
    return false;
}

bool WaitEvent(Event& event) {
    for (;;) {
        if (TakeQuitSignal()) pending.Push(EventKind::Close);
        if (CollectOpeners()) pending.Push(EventKind::OpenFailed);
        if (pending.Take(event)) return true;
        if (!eventsStarted || SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, waker ? kSignalLookWithWakerMs : kSignalLookMs)) Translate(e);
    }
}

bool WaitForEventUntil(uint64_t deadlineMicros) {
    for (;;) {
        if (TakeQuitSignal()) pending.Push(EventKind::Close);
        if (CollectOpeners()) pending.Push(EventKind::OpenFailed);
        if (!pending.Empty()) return true;
        const uint64_t now = Microseconds();
        if (now >= deadlineMicros) return false;
        // Rounded up: waking before the deadline would only mean a second wait.
        const uint64_t left = (deadlineMicros - now + 999) / 1000;
        // An opener's end wakes nothing either.
        const int look = waker && !OpenersRunning() ? kSignalLookWithWakerMs : kSignalLookMs;
        const int ms = left < static_cast<uint64_t>(look) ? static_cast<int>(left) : look;
        if (!eventsStarted || SDL_WasInit(SDL_INIT_EVENTS) == 0) {
            SleepMs(static_cast<uint32_t>(ms));
            continue;
        }
        SDL_Event e;
        // Anything SDL reports ends the wait, also what translates to nothing: the caller
        // looks again and rests anew.
        if (SDL_WaitEventTimeout(&e, ms)) {
            Translate(e);
            return true;
        }
    }
}

bool EventWaitSleeps() { return !eventsStarted || SDL_NumJoysticks() <= 0; }

void EnableTextInput(bool enable) {
    if (!eventsStarted) return;
    if (enable) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

}  // namespace platform
