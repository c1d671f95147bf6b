// One game session: the frame loop between the drawing pass and the rules.
#pragma once

#include <cstdint>

namespace game {

constexpr uint32_t kFrameMicros = 13000;  // at least 13 ms per frame

// Runs one game; 0 when the player left it, 1 when the program is being closed.
int16_t RunGameSession();

}  // namespace game
