// The page's own controls for touch screens, and its layout: touches on the picture as the
// pointer, the page's buttons as keys and controller buttons, the phone keyboard's text as
// typed characters; what the player is asked for goes back to the page, which shows the
// controls and hints that fit (data/web/touch.js).
#include <emscripten.h>

#include <cmath>
#include <string>

#include "platform/playerview.h"
#include "platform/textcode.h"
#include "platform/events.h"
#include "platform/web/domkeys.h"
#include "platform/web/padmerge.h"
#include "platform/web/pageplan.h"
#include "platform/web/webpage.h"

namespace platform {

namespace {

void (*describe)(PlayerView&) = nullptr;  // the program's description of the player's task
PlayerView told;                          // what the page was last told
bool toldOnce = false;                    // the page has been told anything at all

// The page's metrics and the plan's boxes into the page (data/web/touch.js places them).
EM_JS(double, vm_view_width, (), { return window.innerWidth || 640; });
EM_JS(double, vm_view_height, (), { return window.innerHeight || 480; });
EM_JS(double, vm_pixel_ratio, (), { return window.devicePixelRatio || 1; });
EM_JS(int, vm_touch_screen, (), { return Module.vmTouchScreen ? 1 : 0; });

EM_JS(void, vm_place_page, (const double* plan, int count), {
    var values = Array.from(HEAPF64.subarray(plan >> 3, (plan >> 3) + count));
    ["screen", "view"].forEach(function(id) {
        var canvas = document.getElementById(id);
        if (!canvas) return;
        canvas.style.left = values[0] + "px";
        canvas.style.top = values[1] + "px";
        canvas.style.width = values[2] + "px";
        canvas.style.height = values[3] + "px";
    });
    if (Module.vmPlacePage) Module.vmPlacePage(values);
});

EM_JS(void, vm_tell_player_view, (int task, int row, int audible, const char* name), {
    if (Module.vmPlayerView) Module.vmPlayerView(task, row, audible !== 0, UTF8ToString(name));
});

void PushPadChange(EventKind kind, int button) { web::PushEvent(kind, button); }

// One Unicode character as UTF-8.
std::string Utf8(uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

}  // namespace

void SetPlayerViewSource(void (*source)(PlayerView& view)) {
    describe = source;
    toldOnce = false;
}

namespace web {

PageBox PlacePage() {
    const double ratio = vm_pixel_ratio();
    const PagePlan plan = PlanPage(vm_view_width(), vm_view_height(), ratio, vm_touch_screen() != 0);
    const PageBox* boxes[] = {&plan.picture, &plan.fullscreen, &plan.pad, &plan.actions, &plan.hint};
    double values[22];
    int n = 0;
    for (const PageBox* b : boxes) {
        values[n++] = b->left;
        values[n++] = b->top;
        values[n++] = b->width;
        values[n++] = b->height;
    }
    values[n++] = static_cast<double>(plan.place);
    values[n++] = plan.turnHint ? 1 : 0;
    vm_place_page(values, n);
    const auto devicePixels = [ratio](double css) {
        const double v = std::round(css * (std::isfinite(ratio) && ratio > 0 ? ratio : 1.0));
        return std::isfinite(v) && v > 0 && v < 1e6 ? static_cast<int>(v) : 0;
    };
    SizeView(devicePixels(plan.picture.width), devicePixels(plan.picture.height));
    return plan.picture;
}

void TellPlayerViewAgain() { toldOnce = false; }

void ReportPlayerView() {
    if (!describe) return;
    PlayerView now;
    describe(now);
    if (toldOnce && now == told) return;
    told = now;
    toldOnce = true;
    vm_tell_player_view(static_cast<int>(now.task), now.entryRow, now.effectsAudible ? 1 : 0,
                        now.name.c_str());
}

}  // namespace web

}  // namespace platform

using platform::EventKind;

// A finger on the picture, at CSS pixels from its top-left corner: `lifted` 0 while it rests
// or moves (the pointer follows), 1 when it leaves the glass (a press there, in the same
// instant as the pointer's arrival: the window layer selects the entry under such a press).
extern "C" EMSCRIPTEN_KEEPALIVE void vm_web_touch_point(int lifted, double x, double y) {
    int px = 0, py = 0;
    platform::web::PagePointToPicture(x, y, platform::web::PictureBox(), px, py);
    platform::web::PushEvent(EventKind::MouseMove, 0, px, py);
    if (lifted) platform::web::PushEvent(EventKind::LeftButtonDown, 0, px, py);
}

// The page's direction buttons and swipes: `state` 1 pressed, 0 let go, 2 repeated while held.
extern "C" EMSCRIPTEN_KEEPALIVE void vm_web_touch_button(int button, int state) {
    if (state == 2) {
        platform::web::RepeatTouchButton(button, platform::PushPadChange);
    } else {
        platform::web::SetTouchButton(button, state != 0, platform::PushPadChange);
    }
}

// The page's buttons that stand for fixed keys (back, pause, done): the virtual-key code.
extern "C" EMSCRIPTEN_KEEPALIVE void vm_web_page_key(int vk, int down) {
    if (vk <= 0 || vk > 254) return;
    platform::web::PushEvent(down ? EventKind::KeyDown : EventKind::KeyUp, vk);
    platform::web::TellPlayerViewAgain();
}

// A character from the text field (the phone's keyboard): typed as a key types it. While a
// key is being bound the character's key is pressed instead, as a keyboard would press it.
extern "C" EMSCRIPTEN_KEEPALIVE void vm_web_text_typed(uint32_t character, int asKey) {
    const std::string utf8 = platform::Utf8(character);
    if (asKey) {
        const uint8_t vk = platform::web::VirtualKeyForDom("", utf8, false);
        if (vk == 0) return;
        platform::web::PushEvent(EventKind::KeyDown, vk);
        platform::web::PushEvent(EventKind::KeyUp, vk);
        return;
    }
    const std::string cp1252 = platform::Cp1252FromUtf8(utf8);
    if (cp1252.size() == 1) platform::web::PushEvent(EventKind::Char, static_cast<uint8_t>(cp1252[0]));
    // Taken or refused, the page hears the name again and puts its field right.
    platform::web::TellPlayerViewAgain();
}

// The page changed its mind about the device (a first touch) and lays itself out anew.
extern "C" EMSCRIPTEN_KEEPALIVE void vm_web_place_page() { platform::web::PlaceAgain(); }
