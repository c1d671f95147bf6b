// The window layer's share of message processing: platform events become the window
// procedure's messages, controller buttons become keys.
#include "core/shell.h"

#include "core/input.h"
#include "core/settings.h"
#include "main/window.h"
#include "platform/desktop.h"
#include "platform/events.h"
#include "platform/surface.h"

#include <string>

namespace shell {

namespace {

// The key each controller button stands for; directions are looked up when pressed.
constexpr int kGameDirection = -1;
struct PadKey {
    platform::PadButton button;
    uint16_t menuKey;  // the key in the menus: the cursor keys steer them whatever is bound
    int gameKey;       // the key in a game, or kGameDirection for the bound direction key
};
constexpr PadKey kPadKeys[] = {
    {platform::PadUp, 38, kGameDirection},   {platform::PadDown, 40, kGameDirection},
    {platform::PadLeft, 37, kGameDirection}, {platform::PadRight, 39, kGameDirection},
    {platform::PadA, 13, 13},                {platform::PadB, 27, 27},
    {platform::PadStart, 80, 80},            {platform::PadBack, 112, 112},
};

constexpr int kNoKey = -1;
// The key each held controller button pressed, so that its release lets go of that very key
// even when a game began or ended in between.
int padKeyDown[platform::kPadButtonCount] = {kNoKey, kNoKey, kNoKey, kNoKey,
                                             kNoKey, kNoKey, kNoKey, kNoKey};

uint32_t PackPosition(int x, int y) {
    return (static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16);
}

uint16_t BoundDirectionKey(platform::PadButton button) {
    const SettingsData& s = SettingsRecord;
    switch (button) {
        case platform::PadUp: return s.KeyUp;
        case platform::PadDown: return s.KeyDown;
        case platform::PadLeft: return s.KeyLeft;
        default: return s.KeyRight;
    }
}

const PadKey* PadKeyFor(int button) {
    for (const PadKey& k : kPadKeys) {
        if (k.button == button) return &k;
    }
    return nullptr;
}

void PadButtonDown(int button) {
    const PadKey* pad = PadKeyFor(button);
    // The key binding page takes keyboard keys only.
    if (!pad || KeyBeingBound) return;
    uint16_t key = pad->menuKey;
    if (InGame != 0) {
        key = pad->gameKey == kGameDirection ? BoundDirectionKey(pad->button)
                                             : static_cast<uint16_t>(pad->gameKey);
    }
    int& down = padKeyDown[button];
    if (down != kNoKey && down != key) HandleKeyUp(static_cast<uint16_t>(down));
    down = key;
    HandleKeyDown(key);
}

void PadButtonUp(int button) {
    if (!PadKeyFor(button)) return;
    int& down = padKeyDown[button];
    if (down == kNoKey) return;
    const auto key = static_cast<uint16_t>(down);
    down = kNoKey;
    HandleKeyUp(key);
}

}  // namespace

void HandleEvent(const platform::Event& event) {
    using platform::EventKind;
    switch (event.kind) {
        case EventKind::KeyDown:
            GameWindowProc(WM_KEYDOWN, static_cast<uint32_t>(event.key), 0);
            break;
        case EventKind::KeyUp:
            GameWindowProc(WM_KEYUP, static_cast<uint32_t>(event.key), 0);
            break;
        case EventKind::Char:
            GameWindowProc(WM_CHAR, static_cast<uint32_t>(event.key), 0);
            break;
        case EventKind::MouseMove:
            GameWindowProc(WM_MOUSEMOVE, 0, PackPosition(event.x, event.y));
            break;
        case EventKind::LeftButtonDown:
            GameWindowProc(WM_LBUTTONDOWN, 0, PackPosition(event.x, event.y));
            break;
        case EventKind::RightButtonDown:
            GameWindowProc(WM_RBUTTONDOWN, 0, PackPosition(event.x, event.y));
            break;
        // In the background the picture is taken away as an exclusive display would do, so
        // the return restores and redraws for real.
        case EventKind::FocusLost:
            platform::MarkAllSurfacesLost();
            GameWindowProc(WM_ACTIVATEAPP, 0, 0);
            break;
        case EventKind::Minimised:
            platform::MarkAllSurfacesLost();
            GameWindowProc(WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case EventKind::FocusGained: GameWindowProc(WM_ACTIVATEAPP, 1, 0); break;
        case EventKind::Restored: GameWindowProc(WM_SIZE, SIZE_RESTORED, 0); break;
        case EventKind::Close: GameWindowProc(WM_CLOSE, 0, 0); break;
        // The next DisplayUsable restores and redraws.
        case EventKind::DisplayReset: platform::MarkAllSurfacesLost(); break;
        // A controller button stands for a key and takes that key's way.
        case EventKind::PadButtonDown: PadButtonDown(event.key); break;
        case EventKind::PadButtonUp: PadButtonUp(event.key); break;
        case EventKind::OpenFailed: {
            std::string url;
            while (platform::TakeFailedUrl(url)) AddressNotOpened(url);
            break;
        }
        case EventKind::None: break;
    }
}

}  // namespace shell
