// The shell's process-wide values (folders, switches, the hidden form), the message loop that
// hands platform events to the window layer, and opening the help.
#include "core/shell.h"

#include <filesystem>
#include <system_error>

#include "core/input.h"
#include "platform/desktop.h"
#include "platform/events.h"
#include "platform/textcode.h"
#include "platform/window.h"

namespace shell {

std::string ProgramFolder;
std::string WindowsFolder;
std::string DataFolder;
uint8_t DebugMode = 0;
uint8_t SoftwarePointer = 0;
uint8_t WindowedMode = 0;
uint8_t IntegerScaling = 0;
std::string CommandLineArgument;
Tmaingame maingame;

void (*EventHook)(const platform::Event& event) = nullptr;
bool (*OpenAddress)(const std::string& url) = platform::OpenUrl;
void (*ShowNote)(const char* title, const char* text) = platform::ShowMessageBoxUtf8;
std::string (*PlaceForPlayer)(const std::string& path) = platform::PlaceForPlayer;

namespace {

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

// The whole path counts: cut to 255 characters as it once was, a game installed below a longer
// path found neither of its packs.
std::string FolderOfPath(const std::string& path) {
    std::string folder = path;
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos) folder.resize(slash + 1);
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The whole answer counts, however long: a fall-back to the program folder for one of more
// than 255 characters left a game in a read-only folder nowhere to keep its settings.
std::string SecondFolder(const std::string& systemFolder, const std::string& programFolder) {
    if (systemFolder.empty()) return programFolder;
    if (systemFolder.back() == '/') return systemFolder;
    return systemFolder + '/';
}

namespace {

bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The folder with its "..", "." and links resolved, ending with "/"; as given when that fails.
std::string ResolvedFolder(const std::string& folder) {
    std::error_code error;
    std::string resolved = std::filesystem::canonical(folder, error).string();
    if (error || resolved.empty()) return folder;
    if (resolved.back() != '/') resolved += '/';
    return resolved;
}

}  // namespace

FolderChoice ChooseFolders(const std::string& executableFolder, const std::string& userFolder) {
    FolderChoice choice;
    const std::string installedData = executableFolder + VM_DATA_FROM_PROGRAM;
    if (!IsFile(executableFolder + "marivo.gfx") && IsFile(installedData + "marivo.gfx")) {
        choice.installed = true;
        choice.data = ResolvedFolder(installedData);
        // Without a user folder the settings go nowhere: "/dev/null/" is no folder, so every
        // read and write fails and the defaults are used, as with an unwritable file.
        choice.program = userFolder.empty() ? std::string("/dev/null/") : userFolder;
        choice.second = choice.program;
        return choice;
    }
    choice.program = executableFolder;
    choice.data = executableFolder;
    choice.second = SecondFolder(userFolder, executableFolder);
    return choice;
}

void FindFolders() {
    const std::string exe = platform::ExecutablePath();
    const std::string folder = exe.empty() ? std::string("./") : FolderOfPath(exe);
    const FolderChoice choice = ChooseFolders(folder, platform::UserDataFolder());
    ProgramFolder = choice.program;
    WindowsFolder = choice.second;
    DataFolder = choice.data;
}

CommandLineAction CheckCommandLine(int argc, const char* const* argv, std::string& offending) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i] || argv[i][0] != '-') continue;  // bare words are the switches' business
        const std::string option = argv[i];
        if (option == "--help") return CommandLineAction::Help;
        if (option == "--version") return CommandLineAction::Version;
        if (option == "--verify" || option == "--replay") {
            if (i + 1 >= argc || !argv[i + 1] || argv[i + 1][0] == '\0') {
                offending = option;
                return CommandLineAction::MissingFile;
            }
            offending = argv[i + 1];
            return option == "--verify" ? CommandLineAction::Verify : CommandLineAction::Replay;
        }
        if (option == "--submit") {
            if (i + 1 >= argc || !argv[i + 1] || argv[i + 1][0] == '\0') {
                offending = option;
                return CommandLineAction::MissingFile;
            }
            offending = argv[i + 1];
            return CommandLineAction::Submit;
        }
        offending = option;
        return CommandLineAction::Unknown;
    }
    return CommandLineAction::Play;
}

std::string UsageText() {
    return "Aufruf: marivo [WINDOW] [NOMOUSE] [DODEBUG] [INTEGER]\n"
           "       marivo --replay DATEI [WINDOW] [INTEGER]\n"
           "       marivo --verify DATEI\n"
           "       marivo --submit ADRESSE [DATEI]\n"
           "       marivo --help | --version\n"
           "\n"
           "Vantrel Marivolant: ein Frosch h\u00fcpft \u00fcber die sinkenden Seerosenbl\u00e4tter "
           "eines Teichs.\n"
           "\n"
           "Schalter (ganze W\u00f6rter, gro\u00df oder klein geschrieben):\n"
           "  WINDOW    im Fenster starten statt im Vollbild\n"
           "  NOMOUSE   den Mauszeiger des Systems verbergen; die Men\u00fcs zeichnen "
           "einen eigenen\n"
           "  DODEBUG   das Hauptmen\u00fc ohne R\u00fcckfrage beenden\n"
           "  INTEGER   das Bild nur in ganzen Vielfachen vergr\u00f6\u00dfern\n"
           "  --help    diese Hilfe zeigen\n"
           "  --version die Version zeigen\n"
           "  --replay DATEI  eine Aufzeichnung im Fenster abspielen und danach enden\n"
           "  --verify DATEI  eine Aufzeichnung ohne Fenster und Ton pr\u00fcfen; gibt eine "
           "Zeile aus\n"
           "                  (\"score S level L frames F verified\", Status 0; "
           "\"... mismatch at\n"
           "                  frame N\", Status 1; besch\u00e4digte Datei: Status 2)\n"
           "  --submit ADRESSE [DATEI]  die Aufzeichnung der besten Highscore-Zeile (oder\n"
           "                  DATEI) an die Weltrangliste unter ADRESSE (http://...) senden\n"
           "                  und ihre Antwort zeigen (Status 0: eingetragen); sonst sendet\n"
           "                  das Spiel nie etwas\n"
           "Jedes andere Argument, das mit \"-\" beginnt, wird abgelehnt (Status 2).\n"
           "\n"
           "Tasten:\n"
           "  Pfeiltasten         Men\u00fcpunkt w\u00e4hlen, Wert \u00e4ndern; "
           "im Spiel den Frosch bewegen (belegbar)\n"
           "  Eingabe, Leertaste  ausw\u00e4hlen\n"
           "  Escape              zur\u00fcck; im Spiel das Spiel verlassen\n"
           "  P                   Pause\n"
           "  F1                  Hilfe\n"
           "  Alt+Eingabe, F11    Vollbild / Fenster\n"
           "  Gamepad             Steuerkreuz oder linker Stick, A, B, Start, Back\n"
           "\n"
           "Einstellungen und Highscores (marivo.ini):\n"
           "  installiert: nur in $XDG_DATA_HOME/vantrel-marivolant/\n"
           "               (sonst ~/.local/share/vantrel-marivolant/)\n"
           "  ausgepackt:  im Programmordner, wenn er beschreibbar ist,\n"
           "               sonst im Datenordner oben\n"
           "\n"
           "Aufzeichnungen (im Datenordner oben): letztes-spiel.vmrec (das letzte Spiel),\n"
           "  highscore-1.vmrec bis highscore-5.vmrec (die Zeilen der Highscores)\n";
}

void ParseCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        // The file after --replay is a name, never a switch.
        if (std::string(argv[i]) == "--replay" || std::string(argv[i]) == "--verify") {
            ++i;
            continue;
        }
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

namespace {

std::string HelpFile() {
    return maingame.helpFile.empty() ? DataFolder + kHelpFileName : maingame.helpFile;
}

// Without a browser the player at least learns where the document is: the program's words
// converted for the desktop, the place as the platform names it (a path as the file system
// spells it, or its address beside the page).
void NoteHelpNotOpened() {
    const std::string where =
        platform::MessageText("Ich kann die Hilfe nicht im Browser \xF6" "ffnen.\rSie liegt hier:\r") +
        PlaceForPlayer(HelpFile());
    ShowNote("Hilfe", where.c_str());
}

}  // namespace

void ShowHelpContents() {
    if (!OpenAddress(FileUrl(HelpFile()))) NoteHelpNotOpened();
    ProcessMessages();
}

void AddressNotOpened(const std::string& url) {
    if (url == FileUrl(HelpFile())) NoteHelpNotOpened();
}

}  // namespace shell
