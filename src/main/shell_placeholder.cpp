// Placeholder until the shell lands: lets the other modules link.
#include "main/input.h"
#include "main/shell.h"
#include "main/window.h"
namespace shell {
// Defines the shell's shared input and window state and gives its functions bodies that do nothing
// or return an empty result, so neither events nor the command line change a value here.
uint8_t PendingCommand = 0, LastCommand = 0;
uint16_t HeldKeys = 0;
uint8_t Paused = 0;
int16_t InGame = 0;
uint8_t AppActive = 0, StartupComplete = 0;
int16_t MouseX = 0, MouseY = 0, PointerOnItem = 0;
bool NameEntryActive = false;
uint8_t EntryRow = 0;
// Null means no key capture is running; DescribePlayerView tests this before the name entry and
// InGame.
uint8_t* KeyBeingBound = nullptr;
uint8_t KeyBeforeBinding = 0, BindingCancelled = 0;
std::string ProgramFolder, WindowsFolder, CommandLineArgument;
uint8_t DebugMode = 0, SoftwarePointer = 0, WindowedMode = 0;
Tmaingame maingame;
uint32_t DeactivationWaitMs = 1000;
platform::Picture* PictureHolder(int) { return nullptr; }
std::string FolderOfPath(const std::string&) { return {}; }
void ParseCommandLine(int, const char* const*) {}
void ProcessMessages() {}
void ProcessOneMessage() {}
void CreateGameWindow(int16_t, int16_t) {}
void DestroyGameWindow() {}
// Drops the message and both parameters and answers 0, so whatever HandleEvent passes on ends
// here.
int32_t GameWindowProc(uint32_t, uint32_t, uint32_t) { return 0; }
void AppActivated() {}
void AppDeactivated() {}
void HandleKeyDown(uint16_t) {}
void HandleKeyUp(uint16_t) {}
void HandleCharInput(uint8_t) {}
void ShowHelpContents() {}
void FormCreate() {}
void FormClose() {}
void applicationexception(const std::exception&) {}
}  // namespace shell
