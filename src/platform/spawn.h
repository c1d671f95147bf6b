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

// Collects the openers of OpenUrl that have ended (the event pump calls it); true when one of
// them failed since the last call.
bool CollectOpeners();
// True while an opener of OpenUrl has not been collected: waits look for its end often.
bool OpenersRunning();

}  // namespace platform
