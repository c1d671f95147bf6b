// What the desktop offers around the game: a message box, the system's browser, the program's
// own path and the per-user data folder.
#pragma once

#include <string>

namespace platform {

// Shows a message box with one OK button and writes the text to standard error; title and
// text are the program's Windows-1252, lines broken by "\r".
void ShowMessageBox(const char* title, const char* text);
// The same for a title and text in UTF-8, lines broken by "\n": words of the program already
// converted, a path of the file system among them as it is.
void ShowMessageBoxUtf8(const char* title, const char* text);
// Starts the system's opener for a web address or local document and returns at once; false
// when none could be started. An opener that fails later gives an OpenFailed event.
bool OpenUrl(const std::string& url);
// Where the player finds one of the program's files, to be named in a note: its path on the
// desktop, its address beside the page in the browser.
std::string PlaceForPlayer(const std::string& path);
// The address of the oldest opener that failed and was not taken yet; false when none.
bool TakeFailedUrl(std::string& url);
// Full path of the running program.
std::string ExecutablePath();
// The per-user data folder of the game, with a trailing "/"; empty when none.
std::string UserDataFolder();

}  // namespace platform
