// The game just played as a recording: what the session kept, with this program's version.
#pragma once

#include <cstdint>
#include <vector>

#include "replay/format.h"

namespace replay {

// The recording of the last game the session played (game::playedGame).
Recording PlayedRecording();
// Its file bytes.
std::vector<uint8_t> PlayedRecordingBytes();

}  // namespace replay
