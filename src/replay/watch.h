// Watching a recorded game on the game screen, as it was played: the rules run again from the
// recording, the screen draws and the sounds play as in the game, with a banner on top.
#pragma once

#include <cstdint>
#include <string>

#include "replay/format.h"

namespace replay {

// Speeds of a replay: 1x, 2x, 4x, 8x (the right key goes up, the left key down).
constexpr int kWatchSpeeds[4] = {1, 2, 4, 8};

// Plays `recording` with the banner "Wiederholung: " + name (Windows-1252). Escape or Enter
// ends it, P pauses, right and left change the speed. After the last frame the picture stays
// a moment. 0 when it ended or was left, 1 when the program is being closed. The caller's
// screen is not restored: its redraw and a transition bring it back.
int16_t WatchRecording(const Recording& recording, const std::string& name);

// The banner text for a name and a speed index.
std::string WatchBannerText(const std::string& name, int speedIndex);

}  // namespace replay
