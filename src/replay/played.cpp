// The game just played as a recording.
#include "replay/played.h"

#include "core/shell.h"
#include "game/session.h"

namespace replay {

Recording PlayedRecording() {
    Recording r;
    r.gameVersion = shell::kFullVersion;
    r.game = game::playedGame;
    return r;
}

std::vector<uint8_t> PlayedRecordingBytes() {
    return EncodeRecording(PlayedRecording());
}

}  // namespace replay
