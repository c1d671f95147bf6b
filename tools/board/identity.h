// What makes two recordings the same game: how it began as far as the rules care and the
// world's digests along the way, not the file's bytes. A recording can be changed where the
// rules never look (an input value of a frame they did not read, the screen's seed, the
// highscore shown) without becoming another game; such a copy must not count twice.
#pragma once

#include <string>

#include "replay/format.h"

namespace board {

// SHA-256 (32 bytes) over the rules' seed, the start level and goal sound, the frame count,
// every 64-frame digest and the closing score, level and digest.
std::string GameIdentity(const replay::Recording& recording);

}  // namespace board
