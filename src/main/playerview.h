// The player's task as the page around the game needs it (the web's touch controls).
#pragma once

#include "platform/playerview.h"

namespace shell {

// Fills `view` from the input state, the game's phase and the highscore entry.
void DescribePlayerView(platform::PlayerView& view);

}  // namespace shell
