// The game window's procedure: keys, characters, the pointer and activation become the shared
// input state; going to the background and back; help; the last-resort error handler.
#include "main/window.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/input.h"
#include "core/settings.h"
#include "core/shell.h"
#include "game/world.h"
#include "menues/controller.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/present.h"
#include "platform/window.h"
#include "routs/display.h"
#include "routs/picpack.h"
#include "soundfx/sound.h"
#include "soundfx/soundpack.h"
#include "soundfx/volume.h"

#ifdef VM_WINDOW_ICON
namespace {
// The window icon (kWindowIconSize, kWindowIconPixels), drawn by the picture generator.
#include "window_icon.inc"
}  // namespace
#endif

namespace shell {

uint32_t DeactivationWaitMs = 1000;

namespace {

// Virtual-key codes the routing looks at.
constexpr uint16_t VkBack = 8, VkTab = 9, VkReturn = 13, VkPause = 19, VkCapital = 20,
                   VkEscape = 27, VkSpace = 32, VkLeft = 37, VkUp = 38, VkRight = 39,
                   VkDown = 40, VkP = 80, VkF1 = 112, VkScroll = 145, VkNone = 255;

constexpr size_t kNameCapacity = 20;

// The banner on the title screen that opens the web address (inclusive bounds).
constexpr int kWebLeft = 210, kWebRight = 456, kWebTop = 424, kWebBottom = 456;

// Sounds of the window layer: a name changed, a key refused.
constexpr int16_t kSoundType = 1, kSoundRefused = 2;

ShortString<20>* EditedName() {
    if (EntryRow >= 10) return nullptr;
    return &SettingsRecord.HighscoreName[EntryRow];
}

bool SlotsHold(uint16_t key) {
    const SettingsData& s = SettingsRecord;
    return key == s.KeyLeft || key == s.KeyRight || key == s.KeyUp || key == s.KeyDown ||
           key == s.KeyExtra;
}

// The HeldKeys bits of the direction keys bound to `key` (several when slots share it).
uint16_t DirectionBits(uint16_t key) {
    const SettingsData& s = SettingsRecord;
    uint16_t bits = 0;
    if (key == s.KeyLeft) bits |= HeldLeft;
    if (key == s.KeyRight) bits |= HeldRight;
    if (key == s.KeyUp) bits |= HeldUp;
    if (key == s.KeyDown) bits |= HeldDown;
    return bits;
}

// Keys that never steer in a game, on the way down and up.
bool IgnoredInGame(uint16_t key) {
    return key == VkPause || key == VkCapital || key == VkScroll || key == VkNone;
}

bool AcceptedInName(uint8_t c) {
    return (c >= 32 && c <= 34) || c == 40 || c == 41 || (c >= 44 && c <= 59) ||
           (c >= 63 && c <= 93) || (c >= 97 && c <= 122) || c == 196 || c == 214 ||
           c == 220 || c == 228 || c == 246 || c == 252;
}

void BindKey(uint16_t key) {
    if (key == VkF1 || key == VkP) return;  // these two can never be bound
    if (key == VkEscape) {
        BindingCancelled = 1;
        *KeyBeingBound = KeyBeforeBinding;
        return;
    }
    if (SlotsHold(key)) {
        soundfx::PlayEffect(kSoundRefused, false);
        return;
    }
    // A slot is one byte: a code beyond it would bind some other key.
    if (key > 255) return;
    *KeyBeingBound = static_cast<uint8_t>(key);
}

void GameKeyDown(uint16_t key) {
    switch (key) {
        case VkP: Paused = static_cast<uint8_t>(1 - Paused); return;
        case VkF1: PostCommand(CmdHelp); return;
        case VkEscape: PostCommand(CmdBack); return;
        case VkReturn:
            // A replay ends with Enter at any time, a game only after Game Over.
            if (game::phase == game::GameOver || WatchingReplay) PostCommand(CmdBack);
            return;
        default: break;
    }
    if (IgnoredInGame(key)) return;
    uint16_t bits = DirectionBits(key);
    // A replay's speed follows the cursor keys too, whatever the directions are bound to.
    if (WatchingReplay && key == VkLeft) bits |= HeldLeft;
    if (WatchingReplay && key == VkRight) bits |= HeldRight;
    HeldKeys |= bits;
    HeldKeysUnread |= bits;
    // Pressed again after a release the frame has not seen yet: held now, not let go.
    HeldKeysLetGo = static_cast<uint16_t>(HeldKeysLetGo & ~bits);
}

void MenuKeyDown(uint16_t key) {
    switch (key) {
        case VkTab: PostCommand(CmdTab); break;
        case VkReturn: PostCommand(CmdSelect); break;
        case VkEscape: PostCommand(CmdBack); break;
        case VkSpace:
            if (!NameEntryActive) PostCommand(CmdSpace);
            break;
        case VkLeft: PostCommand(CmdLeft); break;
        case VkUp: PostCommand(CmdUp); break;
        case VkRight: PostCommand(CmdRight); break;
        case VkDown: PostCommand(CmdDown); break;
        case VkF1: PostCommand(CmdHelp); break;
        default: break;
    }
}

int32_t LeftButtonDown() {
    if (KeyBeingBound) return 0;
    const bool inWebArea =
        MouseX >= kWebLeft && MouseX <= kWebRight && MouseY >= kWebTop && MouseY <= kWebBottom;
    if (InGame == 0 && inWebArea) {
        OpenAddress(kWebAddress);
        ProcessOneMessage();
        return -1;
    }
    if (InGame == 0 && PendingCommand != 0 && PendingCommand != CmdQuit &&
        menues::PressHitsEntry()) {
        // A move and a press in the same instant (a tap, a pen, some remote desktops): the
        // press selects the entry under it rather than wait behind the move's command.
        PostCommand(CmdSelect);
    } else if (InGame == 0 && PendingCommand == 0 && PointerOnItem == 1) {
        PostCommand(CmdSelect);
    } else if (PendingCommand == 0) {
        PostCommand(CmdClick);
    }
    return 0;
}

void SetTitles() {
    // The application title and the window title are one on this desktop.
    platform::SetWindowTitle(kProductName);
}

}  // namespace

void HandleKeyDown(uint16_t key) {
    if (NameEntryActive && key == VkBack) {
        ShortString<20>* name = EditedName();
        if (!name) return;
        std::string text = name->Get();
        if (text.empty()) return;
        soundfx::PlayEffect(kSoundType, false);
        text.pop_back();
        name->Set(text);
        PostCommand(CmdNameEdited);
        return;
    }
    if (KeyBeingBound) {
        BindKey(key);
        return;
    }
    if (InGame != 0) {
        GameKeyDown(key);
        return;
    }
    MenuKeyDown(key);
}

void HandleKeyUp(uint16_t key) {
    if (KeyBeingBound || InGame == 0) return;
    if (key == VkEscape || IgnoredInGame(key)) return;
    // A tap shorter than a frame would be set and cleared before the frame looks: its bits
    // stay until the next game frame has read them.
    const uint16_t bits = DirectionBits(key);
    HeldKeysLetGo |= static_cast<uint16_t>(bits & HeldKeysUnread);
    HeldKeys &= static_cast<uint16_t>(~(bits & ~HeldKeysUnread));
}

void HandleCharInput(uint8_t character) {
    if (!NameEntryActive || !AcceptedInName(character)) return;
    ShortString<20>* name = EditedName();
    if (!name) return;
    std::string text = name->Get();
    if (text.size() >= kNameCapacity) return;  // full: silently refused
    text += static_cast<char>(character);
    soundfx::PlayEffect(kSoundType, false);
    name->Set(text);
    PostCommand(CmdNameEdited);
}

int32_t GameWindowProc(uint32_t message, uint32_t wParam, uint32_t lParam) {
    switch (message) {
        case WM_DESTROY:
        case WM_CLOSE:
            // The window stays; the loops see the command and end the program in order.
            PendingCommand = CmdQuit;
            return 0;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) AppDeactivated();
            if (wParam == SIZE_RESTORED) AppActivated();
            return 0;
        case WM_ACTIVATEAPP:
            if (wParam != 0) {
                AppActivated();
            } else {
                AppDeactivated();
            }
            return 0;
        case WM_KEYDOWN: HandleKeyDown(static_cast<uint16_t>(wParam)); return 0;
        case WM_KEYUP: HandleKeyUp(static_cast<uint16_t>(wParam)); return 0;
        case WM_CHAR: HandleCharInput(static_cast<uint8_t>(wParam)); return 0;
        case WM_MOUSEMOVE:
            MouseX = static_cast<int16_t>(lParam & 0xFFFFu);
            MouseY = static_cast<int16_t>(lParam >> 16);
            if (!KeyBeingBound && InGame == 0 &&
                (PendingCommand == 0 || PendingCommand == CmdPointerMoved)) {
                PostCommand(CmdPointerMoved);
            }
            return 0;
        case WM_LBUTTONDOWN: return LeftButtonDown();
        default: return 0;
    }
}

void AppActivated() {
    if (StartupComplete != 1 || AppActive == 1) return;
    SetTitles();
    soundfx::ReclaimMasterVolume();
    if (routs::DisplayReady) {
        soundfx::InitSoundDevice();
        if (InGame != 0) soundfx::StartSeaLoop();
    }
    HeldKeys = 0;  // keys let go in the background are forgotten
    HeldKeysUnread = 0;
    HeldKeysLetGo = 0;
    AppActive = 1;
    routs::DisplayUsable();
}

void AppDeactivated() {
    Paused = 1;  // a game stays paused after the return until P is pressed
    SetTitles();
    AppActive = 0;
    soundfx::ReleaseSoundDevice();
    soundfx::YieldMasterVolume();  // the background plays nothing: the player's level is back
    platform::SleepMs(DeactivationWaitMs);
}

void CreateGameWindow(int16_t width, int16_t height) {
    // The window takes the picture's size; the two values are kept for the record only.
    static_cast<void>(width);
    static_cast<void>(height);
    platform::SetWholeMultipleScaling(IntegerScaling != 0);
    if (!platform::CreateGameWindow(kProductName, WindowedMode != 0)) {
        std::fprintf(stderr, "%s: kein Fenster (%s)\n", kProductName,
                     platform::VideoError().c_str());
        return;
    }
#ifdef VM_WINDOW_ICON
    platform::SetWindowIcon(kWindowIconPixels, kWindowIconSize);
#endif
}

void FormCreate() {
    maingame.helpFile = DataFolder + kHelpFileName;
    maingame.created = true;
    // The error handler is the program's top-level catch, which calls applicationexception.
}

void FormClose() { PendingCommand = CmdQuit; }

void applicationexception(const std::exception& error) {
    AppActive = 0;
    routs::DisplayReady = 0;
    routs::ShutdownDisplay();
    DestroyGameWindow();
    ProcessMessages();
    if (routs::PicturePackState > 0) routs::ClosePicturePack();
    soundfx::WaitForSilence();
    soundfx::ReleaseSoundDevice();
    soundfx::CloseSoundPack();
    platform::ShowMessageBox(kProductName, error.what());
}

}  // namespace shell
