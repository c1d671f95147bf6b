// Tells the page around the game what it may offer the player (the browser build); the
// desktop has no page and does nothing.
#pragma once

#include <string>

namespace platform {

// A name entry ended: highscore row `row` (0 the best) now holds `name` (UTF-8), its game
// recorded in the file `recording`.
void AnnounceHighscoreEntry(int row, const std::string& name, const std::string& recording);

}  // namespace platform
