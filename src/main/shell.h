// Process-wide values of the application shell: folders, switches, the main form with its
// seven pictures, and message processing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "platform/video.h"

namespace shell {

constexpr char kProductName[] = "Vantrel Marivolant";
// The version shown in the caption and on the information page.
constexpr char kVersionText[] = VM_VERSION_TEXT;
// The web address opened by a click on the title screen's banner.
constexpr char kWebAddress[] = "https://vantrel-marivolant.example/";
constexpr char kHelpFileName[] = "marivo.html";

extern std::string ProgramFolder;        // folder of the program file, ending with "/"
extern std::string WindowsFolder;        // the second settings folder, ending with "/"
extern uint8_t DebugMode;                // "DODEBUG": the menus quit without asking
extern uint8_t SoftwarePointer;          // "NOMOUSE": the menus draw their own pointer
extern uint8_t WindowedMode;             // "WINDOW": start in a window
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

// Folder of a program path: cut to 255 characters, up to and including the last "/".
std::string FolderOfPath(const std::string& path);
// The second settings folder from the system's answer: the program folder when it is empty
// or longer than 255 characters, else the answer ending with "/".
std::string SecondFolder(const std::string& systemFolder, const std::string& programFolder);
// Finds ProgramFolder (the executable's folder) and WindowsFolder (the per-user folder).
void FindFolders();
// Evaluates the command-line parameters (whole words, any case).
void ParseCommandLine(int argc, const char* const* argv);

// Lets the window procedure handle every pending message.
void ProcessMessages();
// Handles one message, waiting for one if none is pending.
void ProcessOneMessage();
// Hands one platform event to the window procedure as its window message.
void HandleEvent(const platform::Event& event);

}  // namespace shell
