// What makes two recordings the same game: how it began as far as the rules care and the
// world as the rules left it after its opening, not the file's bytes. A recording can be
// changed where the rules never look (an input value of a frame they did not read, the
// screen's seed, the highscore shown, a paused frame more or less), or cut short or played on
// from someone else's game, without becoming another game; such a copy must not count twice.
#pragma once

#include <string>

#include "replay/format.h"
#include "replay/verify.h"

namespace board {

// SHA-256 (32 bytes) over the rules' seed, the start level and goal sound, and the opening
// digest and frame count of the verification `v` of that recording.
std::string GameIdentity(const replay::Recording& recording, const replay::Verification& v);

}  // namespace board
