// The web page as the game's window: the 640 x 480 picture in a canvas scaled by the page,
// keyboard, pointer, focus and gamepad events from the browser, the clock, and messages,
// links and folders. The game's loops are nested and wait; every wait here sleeps through
// Asyncify, which hands the browser its turn and resumes the loop where it was.
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/events.h"
#include "platform/present.h"
#include "platform/window.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/eventqueue.h"
#include "platform/surface.h"
#include "platform/textcode.h"
#include "platform/web/domkeys.h"
#include "platform/web/padmerge.h"
#include "platform/web/pagelayout.h"
#include "platform/web/webpage.h"

namespace platform {

namespace {

constexpr uint64_t kFrameMicros = 16667;  // the menus' 60 Hz cadence
// A loop that polls without waiting still gives the browser its turn this often.
constexpr uint64_t kLongestBusyMicros = 100000;
constexpr const char* kCanvas = "#screen";

bool videoStarted = false;       // the page's events are connected
bool windowOpen = false;         // the game window (the canvas) is in use
bool presenterOpen = false;      // pictures go to the canvas
bool pageVisible = true;         // the tab is shown
bool pageFocused = true;         // the page has the keyboard focus
bool reportedActive = true;      // what the program was last told (focus gained or lost)
double startMs = 0;              // the clock's zero
uint64_t lastYieldMicros = 0;    // when the browser last had its turn
uint64_t lastPresentMicros = 0;  // when the last paced picture went out
uint32_t lastPadMs = 0;          // when the gamepads were last read
web::PageBox pictureBox;         // where the picture sits on the page
EventQueue pending;              // translated events not yet taken

std::vector<uint16_t> shownPicture;  // the picture the canvas shows
std::vector<uint32_t> canvasPixels;  // the same as RGBA bytes, the canvas's format
std::vector<uint32_t> toRgba;        // RGB565 to RGBA bytes, by colour
bool haveFrame = false;              // the canvas shows a picture of ours
uint32_t framesShownAtOnce = 0;      // pictures shown without pacing (the game's frames)

uint64_t timerLateMicros = 1000;  // how late the browser's timers came back, on average
int64_t returnOffsetMicros = 0;   // taken off WaitUntil's sleeps for its returns to be on time

void Sleep(uint32_t ms) {
    const uint64_t asleep = Microseconds();
    emscripten_sleep(ms);
    lastYieldMicros = Microseconds();
    if (ms > 0) {
        const uint64_t slept = lastYieldMicros - asleep;
        const uint64_t late = slept > ms * 1000u ? slept - ms * 1000u : 0;
        // A long stall (a tab in the background) says nothing about the timers.
        if (late < 8000) timerLateMicros = (timerLateMicros * 7 + late) / 8;
    }
    // The audio worklet is fed whenever the page wakes, however long the program waits.
    web::KeepAudioInTime();
}

// ---- The page ----

EM_JS(void, vm_put_rect, (const uint32_t* rgba, int x, int y, int w, int h), {
    var canvas = document.getElementById("screen");
    if (!canvas) return;
    if (!Module.vmContext) Module.vmContext = canvas.getContext("2d", {alpha: false});
    // A view of our memory; made again when the memory grew (the old view is then empty).
    if (!Module.vmImage || Module.vmImage.data.buffer !== HEAPU8.buffer ||
        Module.vmImagePtr !== rgba) {
        Module.vmImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4), 640, 480);
        Module.vmImagePtr = rgba;
    }
    Module.vmContext.putImageData(Module.vmImage, 0, 0, x, y, w, h);
    if (!Module.vmFirstFrameMs) {
        Module.vmFirstFrameMs = performance.now();
        if (Module.onFirstFrame) Module.onFirstFrame();
    }
});

EM_JS(void, vm_set_title, (const char* title), { document.title = UTF8ToString(title); });

EM_JS(void, vm_toggle_fullscreen, (), {
    var stage = document.getElementById("stage") || document.documentElement;
    if (document.fullscreenElement) document.exitFullscreen().catch(function() {});
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function() {});
});

EM_JS(void, vm_show_pointer, (int show), {
    var canvas = document.getElementById("screen");
    if (canvas) canvas.style.cursor = show ? "" : "none";
});

EM_JS(void, vm_show_message, (const char* title, const char* text), {
    var caption = UTF8ToString(title), body = UTF8ToString(text);
    console.error(caption + ": " + body);
    if (Module.showMessage) Module.showMessage(caption, body);
});

EM_JS(int, vm_message_open, (), { return Module.messageOpen ? 1 : 0; });

EM_JS(int, vm_open_url, (const char* address), {
    var url = UTF8ToString(address);
    var opened = window.open(url, "_blank");
    if (!opened) return 0;
    try { opened.opener = null; } catch (e) {}
    return 1;
});

EM_JS(void, vm_program_ended, (), { if (Module.onProgramEnd) Module.onProgramEnd(); });

// The browser's keyboard layout, where it tells it (a map from key places to characters with
// a letter on most letter places); elsewhere the layout is learned from the keys pressed.
EM_JS(void, vm_ask_layout, (), {
    if (!navigator.keyboard || typeof navigator.keyboard.getLayoutMap !== "function") return;
    navigator.keyboard.getLayoutMap().then(function(map) {
        var letters = 0;
        map.forEach(function(character, code) {
            var lower = character.toLowerCase();
            if (code.length === 4 && code.slice(0, 3) === "Key" && lower.length === 1 &&
                lower >= "a" && lower <= "z") ++letters;
        });
        if (letters < 20) return;
        Module.vmLayoutMap = map;
        _vm_web_layout_reported();
    }).catch(function() {});
});

EM_JS(uint32_t, vm_layout_character, (const char* code), {
    var map = Module.vmLayoutMap;
    var character = map ? map.get(UTF8ToString(code)) : undefined;
    if (typeof character !== "string") return 0;
    var c = character.codePointAt(0);
    return character.length === String.fromCodePoint(c).length ? c : 0;
});

// The page hidden or left: the settings are kept at once, the rest follows the focus events.
EM_JS(void, vm_watch_page_leave, (), {
    window.addEventListener("pagehide", function() { _vm_web_page_left(); });
});

constexpr Rect kWholePicture = {0, 0, web::kPictureWidth, web::kPictureHeight};

// The page laid out anew; a scaled view of the picture is drawn again at its new size.
void PlaceCanvas() {
    pictureBox = web::PlacePage();
    if (haveFrame) web::UpdateView(canvasPixels.data(), kWholePicture);
}

// A controller was used: the page's touch controls step aside until the next touch.
EM_JS(void, vm_other_input, (), { if (Module.vmOtherInput) Module.vmOtherInput(); });

// ---- Presentation ----

// The canvas takes R, G, B, A bytes: the desktop's XRGB with red and blue swapped, opaque.
void BuildColourTable() {
    if (!toRgba.empty()) return;
    toRgba.resize(65536);
    for (uint32_t c = 0; c < 65536; ++c) {
        const uint32_t xrgb = XrgbFromRgb565(c);
        toRgba[c] = 0xFF000000u | (xrgb & 0xFFu) << 16 | (xrgb & 0xFF00u) | (xrgb >> 16 & 0xFFu);
    }
}

// Converts the rectangles of the picture and draws them into the canvas.
void PresentRects(const Rect* rects, int count, const uint16_t* pixels, int pitch) {
    for (int i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        if (r.left < 0 || r.top < 0 || r.right > web::kPictureWidth ||
            r.bottom > web::kPictureHeight || r.right <= r.left || r.bottom <= r.top) {
            continue;
        }
        for (int y = r.top; y < r.bottom; ++y) {
            const uint16_t* from = pixels + static_cast<size_t>(y) * pitch;
            uint16_t* shown = shownPicture.data() + static_cast<size_t>(y) * web::kPictureWidth;
            uint32_t* to = canvasPixels.data() + static_cast<size_t>(y) * web::kPictureWidth;
            for (int x = r.left; x < r.right; ++x) {
                shown[x] = from[x];
                to[x] = toRgba[from[x]];
            }
        }
        vm_put_rect(canvasPixels.data(), r.left, r.top, r.right - r.left, r.bottom - r.top);
        web::UpdateView(canvasPixels.data(), r);
    }
    haveFrame = true;
}

// ---- Events ----

void ReportActivity() {
    const bool active = pageVisible && pageFocused;
    if (active == reportedActive) return;
    reportedActive = active;
    pending.Push(active ? EventKind::FocusGained : EventKind::FocusLost);
}

bool IsNumpadDigitKey(std::string_view key) {
    return key.size() == 1 && ((key[0] >= '0' && key[0] <= '9') || key[0] == '.' || key[0] == ',');
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (!windowOpen) return EM_FALSE;
    const std::string_view code = e->code;
    const std::string_view key = e->key;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    // Alt+Enter and F11 switch to full screen and back here; the game never sees them.
    if (code == "F11" || (e->altKey && (code == "Enter" || code == "NumpadEnter"))) {
        if (down && !e->repeat) vm_toggle_fullscreen();
        return EM_TRUE;
    }
    const bool numLock = code.substr(0, 6) == "Numpad" && IsNumpadDigitKey(key);
    if (down) web::LearnDomKey(code, key, e->shiftKey, e->ctrlKey, e->altKey, e->metaKey);
    const uint8_t vk = web::KeyCodeForEvent(code, key, numLock, down);
    // A held key's repeats arrive as new presses, as the game expects.
    if (vk != 0) pending.Push(down ? EventKind::KeyDown : EventKind::KeyUp, vk);
    if (down) {
        if (const uint8_t c = web::TypedCharacter(key, e->ctrlKey, e->altKey, e->metaKey))
            pending.Push(EventKind::Char, c);
    }
    return web::KeepFromPage(vk, e->ctrlKey, e->metaKey) ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (!windowOpen) return EM_FALSE;
    int x = 0, y = 0;
    web::PagePointToPicture(static_cast<double>(e->targetX), static_cast<double>(e->targetY),
                            pictureBox, x, y);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        pending.Push(EventKind::MouseMove, 0, x, y);
        return EM_FALSE;
    }
    if (e->button == 0) pending.Push(EventKind::LeftButtonDown, 0, x, y);
    if (e->button == 2) pending.Push(EventKind::RightButtonDown, 0, x, y);
    return EM_TRUE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
    pageFocused = type == EMSCRIPTEN_EVENT_FOCUS;
    ReportActivity();
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    pageVisible = !e->hidden;
    if (e->hidden) web::KeepSettings(true);
    ReportActivity();
    return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    PlaceCanvas();
    return EM_FALSE;
}

EM_BOOL OnFullscreen(int, const EmscriptenFullscreenChangeEvent*, void*) {
    PlaceCanvas();
    return EM_FALSE;
}

void PushPad(EventKind kind, int button) {
    pending.Push(kind, button);
    vm_other_input();
}

void ReadGamepads() {
    const uint32_t now = Milliseconds();
    if (now - lastPadMs < 8) return;
    lastPadMs = now;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    web::PadReading readings[web::kMaxPads];
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < web::kMaxPads && i < count; ++i) {
        EmscriptenGamepadEvent state;
        if (emscripten_get_gamepad_status(i, &state) != EMSCRIPTEN_RESULT_SUCCESS) continue;
        web::PadReading& r = readings[i];
        r.connected = state.connected;
        r.standard = std::strcmp(state.mapping, "standard") == 0;
        r.buttonCount = state.numButtons < 17 ? state.numButtons : 17;
        for (int b = 0; b < r.buttonCount; ++b)
            r.buttons[b] = state.digitalButton[b] || state.analogButton[b] > 0.5;
        r.axisCount = state.numAxes < 2 ? state.numAxes : 2;
        for (int a = 0; a < r.axisCount; ++a) r.axes[a] = state.axis[a];
    }
    web::UpdatePads(readings, web::kMaxPads, PushPad);
}

}  // namespace

namespace web {

void Pump() {
    ReadGamepads();
    KeepAudioInTime();
    KeepSettings(false);
}

void PushEvent(EventKind kind, int key, int x, int y) { pending.Push(kind, key, x, y); }

PageBox PictureBox() { return pictureBox; }

void PlaceAgain() {
    if (windowOpen) PlaceCanvas();
}

void RedrawView() {
    if (haveFrame) UpdateView(canvasPixels.data(), kWholePicture);
}

}  // namespace web

// ---- Window and presentation ----

bool InitVideo() {
    if (videoStarted) return true;
    startMs = emscripten_get_now();
    lastYieldMicros = 0;
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, EM_FALSE, OnKey);
    emscripten_set_keyup_callback(window, nullptr, EM_FALSE, OnKey);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
    emscripten_set_focus_callback(window, nullptr, EM_FALSE, OnFocus);
    emscripten_set_blur_callback(window, nullptr, EM_FALSE, OnFocus);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_resize_callback(window, nullptr, EM_FALSE, OnResize);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE,
                                             OnFullscreen);
    vm_watch_page_leave();
    web::ForgetDomLayout();
    vm_ask_layout();
    pageVisible = true;
    pageFocused = true;
    reportedActive = true;
    web::ForgetPads();
    videoStarted = true;
    return true;
}

void ShutdownVideo() {
    if (!videoStarted) return;
    DestroyGameWindow();
    emscripten_html5_remove_all_event_listeners();
    pending.Clear();
    web::ForgetPads();
    videoStarted = false;
    // The program's way out: what it saved goes to the database, the page says goodbye.
    web::StoreSettingsFolder();
    vm_program_ended();
}

std::string VideoError() { return videoStarted ? std::string() : std::string("keine Seite"); }

bool CreateGameWindow(const char* title, bool windowed) {
    static_cast<void>(windowed);  // the page is the window; full screen on request
    if (!videoStarted) return false;
    if (windowOpen) return true;
    windowOpen = true;
    SetWindowTitle(title);
    PlaceCanvas();
    return true;
}

void DestroyGameWindow() {
    if (!windowOpen) return;
    ClosePresenter();
    windowOpen = false;
}

bool HasGameWindow() { return windowOpen; }

void SetWindowTitle(const char* title) {
    if (windowOpen) vm_set_title(Utf8FromCp1252(title ? title : "").c_str());
}

void ToggleFullscreen() {
    if (windowOpen) vm_toggle_fullscreen();
}

void ShowSystemPointer(bool show) { vm_show_pointer(show ? 1 : 0); }

// A page cannot hold the screensaver away without asking for more than a game should.
void InhibitScreensaver(bool) {}

bool OpenPresenter() {
    if (!windowOpen) return false;
    if (presenterOpen) return true;
    BuildColourTable();
    shownPicture.assign(static_cast<size_t>(web::kPictureWidth) * web::kPictureHeight, 0);
    canvasPixels.assign(shownPicture.size(), 0xFF000000u);
    haveFrame = false;
    presenterOpen = true;
    lastPresentMicros = Microseconds();
    return true;
}

void ClosePresenter() {
    presenterOpen = false;
    haveFrame = false;
}

// The menus advance once per displayed frame: 60 a second, the browser painting between.
void PaceToRefresh() {
    // Late, the browser still gets its turn to paint.
    if (!KeepCadence(lastPresentMicros, kFrameMicros)) Sleep(0);
}

// The page keeps its 60 Hz frames: the browser's turn to paint comes with each.
int RestFrames(int) { return 0; }

void PresentChanges(const uint16_t* pixels, int pitch, const Rect* changed, int count,
                    bool paced) {
    if (!presenterOpen || !pixels || pitch < web::kPictureWidth) return;
    const Rect whole = {0, 0, web::kPictureWidth, web::kPictureHeight};
    if (!haveFrame) {
        PresentRects(&whole, 1, pixels, pitch);
    } else if (count > 0 && changed) {
        PresentRects(changed, count, pixels, pitch);
    }
    if (paced) {
        PaceToRefresh();
    } else {
        ++framesShownAtOnce;
        if (Microseconds() - lastYieldMicros > kLongestBusyMicros) Sleep(0);
    }
}

// The page already scales by whole device pixels in 4 x 3 steps.
void SetWholeMultipleScaling(bool) {}

bool ReadShownPicture(std::vector<uint32_t>& picture) {
    picture.clear();
    if (!haveFrame) return false;
    picture.resize(shownPicture.size());
    ConvertRgb565Row(shownPicture.data(), picture.data(), static_cast<int>(shownPicture.size()));
    return true;
}

bool ReadWindowPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
    pixels.clear();
    width = height = 0;
    return false;
}

Layout ShownLayout() { return Layout{0, 0, web::kPictureWidth, web::kPictureHeight, 1, true}; }

void RepaintWindow() {
    if (!haveFrame) return;
    vm_put_rect(canvasPixels.data(), 0, 0, web::kPictureWidth, web::kPictureHeight);
    web::UpdateView(canvasPixels.data(), kWholePicture);
}

// ---- Events ----

bool PollEvent(Event& event) {
    if (pending.Take(event)) return true;
    if (!videoStarted) return false;
    // A loop that only polls would hold the page still: it gets the browser's turn now and then.
    if (Microseconds() - lastYieldMicros > kLongestBusyMicros) Sleep(0);
    web::Pump();
    if (pending.Take(event)) return true;
    // The caller has taken everything that waited: the page hears what that made of the
    // player's task.
    web::ReportPlayerView();
    return false;
}

bool WaitEvent(Event& event) {
    for (;;) {
        if (pending.Take(event)) return true;
        if (!videoStarted) return false;
        web::Pump();
        if (pending.Take(event)) return true;
        web::ReportPlayerView();
        Sleep(10);
    }
}

// Characters always arrive with their keys; only name entry acts on them.
void EnableTextInput(bool) {}

// ---- Clock ----

uint32_t Milliseconds() { return static_cast<uint32_t>(emscripten_get_now() - startMs); }

uint64_t Microseconds() {
    return static_cast<uint64_t>((emscripten_get_now() - startMs) * 1000.0);
}

void SleepMs(uint32_t ms) { Sleep(ms); }

// The browser's timers come back late, by about a millisecond, and take whole milliseconds:
// each sleep asks for that much less, a wake-up about that near the deadline counts as on
// time, and what the returns were late or early on average is taken off the next sleeps, so
// the game's 13 ms frames stay 13 ms on average. Spinning up to the deadline instead would
// keep the page's main thread busy a tenth of the time.
void WaitUntil(uint64_t deadlineMicros) {
    constexpr uint64_t kOnTimeMicros = 500;
    constexpr int64_t kMostOffsetMicros = 2000;
    bool slept = false;
    for (;;) {
        const uint64_t now = Microseconds();
        if (now + kOnTimeMicros >= deadlineMicros) break;
        const int64_t ask = static_cast<int64_t>(deadlineMicros - now) -
                            static_cast<int64_t>(timerLateMicros) - returnOffsetMicros;
        // A zero timeout is held to 4 ms after a few in a row: nearer than that is on time.
        if (ask < 500) break;
        Sleep(static_cast<uint32_t>((ask + 500) / 1000));
        slept = true;
    }
    if (!slept) return;  // called late, or nearly on time: says nothing about the sleeps
    const int64_t late = static_cast<int64_t>(Microseconds()) - static_cast<int64_t>(deadlineMicros);
    if (late > -4000 && late < 4000) {
        returnOffsetMicros += late / 8;
        if (returnOffsetMicros > kMostOffsetMicros) returnOffsetMicros = kMostOffsetMicros;
        if (returnOffsetMicros < -kMostOffsetMicros) returnOffsetMicros = -kMostOffsetMicros;
    }
}

void YieldThread() { Sleep(0); }

// ---- Desktop services ----

void ShowMessageBox(const char* title, const char* text) {
    ShowMessageBoxUtf8(MessageText(title).c_str(), MessageText(text).c_str());
}

void ShowMessageBoxUtf8(const char* title, const char* text) {
    const std::string caption = title ? title : "", body = text ? text : "";
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), body.c_str());
    vm_show_message(caption.c_str(), body.c_str());
    // As a desktop message box does, the program waits until the player has read it.
    while (vm_message_open()) Sleep(50);
}

// The help document lies beside the page: a link into the program folder becomes a link
// relative to the page.
bool OpenUrl(const std::string& url) {
    std::string address = url;
    if (address.rfind("file://", 0) == 0) {
        const size_t slash = address.rfind('/');
        address = address.substr(slash + 1);
    }
    return vm_open_url(address.c_str()) != 0;
}

EM_JS(char*, vm_address_beside_page, (const char* name), {
    var address = new URL(UTF8ToString(name), location.href).href;
    var size = lengthBytesUTF8(address) + 1;
    var text = _malloc(size);
    stringToUTF8(address, text, size);
    return text;
});

// The program's folder exists only inside the page: the player finds its files beside the page.
std::string PlaceForPlayer(const std::string& path) {
    const size_t slash = path.rfind('/');
    char* address = vm_address_beside_page(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    std::string place = address ? address : "";
    std::free(address);
    return place;
}

// The page's answer comes at once: nothing fails later.
bool TakeFailedUrl(std::string&) { return false; }

// The page writes the packs into this folder before the program starts.
std::string ExecutablePath() { return "/marivo/marivo"; }

std::string UserDataFolder() {
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        web::LoadSettingsFolder();
    }
    return "/settings/";
}

}  // namespace platform

// The layout the browser reported has arrived (vm_ask_layout).
extern "C" EMSCRIPTEN_KEEPALIVE void vm_web_layout_reported() {
    platform::web::BuildDomLayout([](std::string_view code) {
        return platform::vm_layout_character(std::string(code).c_str());
    });
}

// For measuring the game's frame rate from the page.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t vm_web_frames_shown() {
    return platform::framesShownAtOnce;
}
