// The shell's process-wide values (folders, switches, the hidden form), the message loop that
// hands platform events to the window layer, and opening the help.
#include "core/shell.h"

#include "core/input.h"
#include "platform/video.h"

namespace shell {

std::string ProgramFolder;
std::string WindowsFolder;
uint8_t DebugMode = 0;
uint8_t SoftwarePointer = 0;
uint8_t WindowedMode = 0;
uint8_t IntegerScaling = 0;
std::string CommandLineArgument;
Tmaingame maingame;

void (*EventHook)(const platform::Event& event) = nullptr;
bool (*OpenAddress)(const std::string& url) = platform::OpenUrl;

namespace {

constexpr size_t kFolderCapacity = 255;  // the folders are short strings of 255 characters
bool screensaverHeld = false;            // a game keeps the screensaver away

std::string UpperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The screensaver may run in the menus but not during a game.
void FollowGameForScreensaver() {
    const bool wanted = InGame != 0;
    if (wanted == screensaverHeld) return;
    platform::InhibitScreensaver(wanted);
    screensaverHeld = wanted;
}

void PassOn(const platform::Event& event) {
    if (EventHook) EventHook(event);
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
        if (CommandLineArgument == "INTEGER") IntegerScaling = 1;
    }
}

void ProcessMessages() {
    platform::Event event;
    while (platform::PollEvent(event)) PassOn(event);
    FollowGameForScreensaver();
}

void ProcessOneMessage() {
    platform::Event event;
    if (platform::WaitEvent(event)) PassOn(event);
}

std::string FileUrl(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' ||
                           c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

void DestroyGameWindow() {
    if (!platform::HasGameWindow()) return;
    platform::DestroyGameWindow();
    ProcessMessages();
}

void ShowHelpContents() {
    const std::string help =
        maingame.helpFile.empty() ? ProgramFolder + kHelpFileName : maingame.helpFile;
    OpenAddress(FileUrl(help));
    ProcessMessages();
}

}  // namespace shell
