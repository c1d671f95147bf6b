// Process-wide values of the application shell: folders, switches, the main form with its
// seven pictures, and message processing.
// They live below the window layer, which fills in EventHook at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/picture.h"

namespace shell {

constexpr char kProductName[] = "Vantrel Marivolant";
// The version shown in the caption and on the information page.
constexpr char kVersionText[] = VM_VERSION_TEXT;
// The whole version, as the package carries it; both come from the build's one version.
constexpr char kFullVersion[] = VM_FULL_VERSION;
// The web address opened by a click on the title screen's banner.
constexpr char kWebAddress[] = "https://vantrel-marivolant.example/";
constexpr char kHelpFileName[] = "marivo.html";

// Folder of the program's own files, ending with "/": the executable's folder for a portable
// copy; for an installed game the player's data folder, so its settings are the player's own.
extern std::string ProgramFolder;
extern std::string WindowsFolder;        // the second settings folder, ending with "/"
extern std::string DataFolder;           // the packs and the help, ending with "/"
extern uint8_t DebugMode;                // "DODEBUG": the menus quit without asking
extern uint8_t SoftwarePointer;          // "NOMOUSE": the menus draw their own pointer
extern uint8_t WindowedMode;             // "WINDOW": start in a window
extern uint8_t IntegerScaling;           // "INTEGER": whole-multiple scaling only
extern std::string CommandLineArgument;  // the parameter being examined, upper-cased

// The hidden main form: holder of the seven pictures and of the caption.
struct Tmaingame {
    platform::Picture title, title1, water, frogs, fonts, status, gfx;
    std::string caption;
    std::string helpFile;
    bool created = false;
};
extern Tmaingame maingame;
// The picture holder for pack entry 0..6, in loading order.
platform::Picture* PictureHolder(int index);

// Folder of a program path, however long: up to and including the last "/".
std::string FolderOfPath(const std::string& path);
// The second settings folder from the system's answer, however long, ending with "/"; the
// program folder when there is no answer.
std::string SecondFolder(const std::string& systemFolder, const std::string& programFolder);
// The three folders for a program in `executableFolder`, with `userFolder` the per-user data
// folder ("" when there is none). Packs beside the executable make a portable copy: its own
// folder first for the settings, the user folder second. Packs in the installed data folder
// (share/games/vantrel-marivolant beside lib/games) make an installed game, whose settings
// live only in the user folder. Without packs in either place it counts as portable.
struct FolderChoice {
    std::string program, second, data;
    bool installed = false;
};
FolderChoice ChooseFolders(const std::string& executableFolder, const std::string& userFolder);
// Sets ProgramFolder, WindowsFolder and DataFolder for the running program.
void FindFolders();

// What the command line asks for before anything starts: options begin with "-".
// --verify FILE and --replay FILE take the parameter after them as a file's name; --submit
// takes a board's address and, optionally, a file.
enum class CommandLineAction { Play, Help, Version, Unknown, Verify, Replay, MissingFile, Submit };
// Looks at the parameters; `offending` receives the first unknown option, the file of
// --verify or --replay, the address of --submit, or the option that lacks its file or address.
CommandLineAction CheckCommandLine(int argc, const char* const* argv, std::string& offending);
// The text of --help (UTF-8).
std::string UsageText();
// Evaluates the command-line switches (whole words, any case).
void ParseCommandLine(int argc, const char* const* argv);

// Where ProcessMessages hands each platform event: the window layer's HandleEvent, set at
// start-up; while it is null the events are taken and dropped.
extern void (*EventHook)(const platform::Event& event);

// Lets the window procedure handle every pending message.
void ProcessMessages();
// Handles one message, waiting for one if none is pending.
void ProcessOneMessage();

// Hides and destroys the game window; safe without one.
void DestroyGameWindow();
// Opens the help document and processes pending messages; without a browser a note says
// where the document lies.
void ShowHelpContents();
// An opener that failed after it was started: the help document gets the same note.
void AddressNotOpened(const std::string& url);

// Test seam: opens the web address and the help document (the desktop's opener).
extern bool (*OpenAddress)(const std::string& url);
// Test seam: shows a note to the player (a message box, and standard error); the text is
// UTF-8, lines broken by "\n".
extern void (*ShowNote)(const char* title, const char* text);
// Test seam: how a note names where a file of the program is (the platform's answer).
extern std::string (*PlaceForPlayer)(const std::string& path);
// A local file as a file:// URL, special characters escaped.
std::string FileUrl(const std::string& path);

}  // namespace shell
