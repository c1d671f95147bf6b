// What the desktop offers around the game: a message box, the system's browser, the program's
// own path and the per-user data folder.
#pragma once

#include <string>

namespace platform {

// Shows a message box with one OK button and writes the text to standard error.
void ShowMessageBox(const char* title, const char* text);
// Opens a web address or local document in the system's browser; false when nothing opened.
bool OpenUrl(const std::string& url);
// Full path of the running program.
std::string ExecutablePath();
// The per-user data folder of the game, with a trailing "/"; empty when none.
std::string UserDataFolder();

}  // namespace platform
