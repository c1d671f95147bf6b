// Helper programs of the desktop (the browser opener, dialog tools) started beside the game.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// True when `program` is an executable file in one of the folders of PATH.
bool OnPath(const char* program);
// Starts a helper program with its standard streams on /dev/null; its id, or -1.
pid_t Spawn(const std::vector<std::string>& words);
// Waits for a helper; true when it ended with status 0.
bool EndedWell(pid_t pid);

}  // namespace platform
