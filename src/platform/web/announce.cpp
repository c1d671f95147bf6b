// The page's side of a highscore entry: data/web/board.js offers to send the row's game to the
// board that served the page (and does nothing on any other host).
#include "platform/announce.h"

#include <emscripten.h>

namespace platform {

namespace {

EM_JS(void, vm_highscore_entered, (int row, const char* name, const char* recording), {
    if (Module.onHighscoreEntered) Module.onHighscoreEntered(row, UTF8ToString(name), UTF8ToString(recording));
});

}  // namespace

void AnnounceHighscoreEntry(int row, const std::string& name, const std::string& recording) {
    vm_highscore_entered(row, name.c_str(), recording.c_str());
}

}  // namespace platform
