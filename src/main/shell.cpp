// The shell's process-wide values (folders, switches, the hidden form, the input state) and
// the message processing that feeds platform events to the window procedure.
#include "main/shell.h"

#include "main/input.h"
#include "main/settings.h"
#include "main/window.h"
#include "platform/surface.h"
#include "platform/video.h"

namespace shell {

uint8_t PendingCommand = 0;
uint8_t LastCommand = 0;
uint16_t HeldKeys = 0;
uint8_t Paused = 0;
int16_t InGame = 0;
uint8_t AppActive = 0;
uint8_t StartupComplete = 0;
int16_t MouseX = 0, MouseY = 0;
int16_t PointerOnItem = 0;
bool NameEntryActive = false;
uint8_t EntryRow = 0;
uint8_t* KeyBeingBound = nullptr;
uint8_t KeyBeforeBinding = 0;
uint8_t BindingCancelled = 0;
uint16_t HeldKeysUnread = 0;
uint16_t HeldKeysLetGo = 0;

std::string ProgramFolder;
std::string WindowsFolder;
uint8_t DebugMode = 0;
uint8_t SoftwarePointer = 0;
uint8_t WindowedMode = 0;
std::string CommandLineArgument;
Tmaingame maingame;

namespace {

constexpr size_t kFolderCapacity = 255;  // the folders are short strings of 255 characters
bool screensaverHeld = false;            // a game keeps the screensaver away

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

std::string UpperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

uint32_t PackPosition(int x, int y) {
    return (static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16);
}

// The screensaver may run in the menus but not during a game.
void FollowGameForScreensaver() {
    const bool wanted = InGame != 0;
    if (wanted == screensaverHeld) return;
    platform::InhibitScreensaver(wanted);
    screensaverHeld = wanted;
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

platform::Picture* PictureHolder(int index) {
    platform::Picture* holders[] = {&maingame.title,  &maingame.title1, &maingame.water,
                                    &maingame.frogs,  &maingame.fonts,  &maingame.status,
                                    &maingame.gfx};
    if (index < 0 || index >= 7) return nullptr;
    return holders[index];
}

// The whole path counts: cut to 255 characters, a game installed below a longer path found
// neither of its packs.
std::string FolderOfPath(const std::string& path) {
    std::string folder = path;
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos) folder.resize(slash + 1);
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string SecondFolder(const std::string& systemFolder, const std::string& programFolder) {
    if (systemFolder.empty() || systemFolder.size() > kFolderCapacity) return programFolder;
    if (systemFolder.back() == '/') return systemFolder;
    return systemFolder + '/';
}

void FindFolders() {
    const std::string exe = platform::ExecutablePath();
    ProgramFolder = exe.empty() ? std::string("./") : FolderOfPath(exe);
    WindowsFolder = SecondFolder(platform::UserDataFolder(), ProgramFolder);
}

void ParseCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        // The whole parameter counts: "/nomouse" or "NOMOUSE=1" are neither switch.
        CommandLineArgument = UpperCase(argv[i]);
        if (CommandLineArgument == "DODEBUG") DebugMode = 1;
        if (CommandLineArgument == "NOMOUSE") SoftwarePointer = 1;
        if (CommandLineArgument == "WINDOW") WindowedMode = 1;
    }
}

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
        case EventKind::None: break;
    }
}

void ProcessMessages() {
    platform::Event event;
    while (platform::PollEvent(event)) HandleEvent(event);
    FollowGameForScreensaver();
}

void ProcessOneMessage() {
    platform::Event event;
    if (platform::WaitEvent(event)) HandleEvent(event);
}

}  // namespace shell
