// Files the player hands to the program from outside its window: on the web page, a file
// chosen with the page's button or dropped on the picture. The desktop takes files only on
// its command line and has none.
#pragma once

#include <string>

namespace platform {

// True when a handed file waits to be taken.
bool HandedFileWaiting();
// Takes the next handed file: its path in the program's files and the name the player knows
// it by (UTF-8). False when none waits.
bool TakeHandedFile(std::string& path, std::string& name);

}  // namespace platform
