// A game played by the autoplayer and recorded as the session records it, with a stand-in for
// the sound device (for the recording tests, the recorded games' maker and the benchmarks).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/record.h"
#include "replay/format.h"

namespace testsupport {

// How a bot game is played and recorded.
struct BotGame {
    uint32_t seed = 1;
    int maxFrames = 20000;
    int32_t highscore = 0;
    int16_t startLevel = 0;
    int pauseEvery = 0;    // every so many frames, a stretch of pause (0: never)
    int focusLossAt = -1;  // a stretch of frames without a drawing pass from here
    // The keys of a frame in which the rules run (the autoplayer when empty), and a test after
    // each frame that ends the recording early (the player leaving the game) when true.
    std::function<uint16_t()> keys;
    std::function<bool(int frame)> stopAfter;
};

// Told of every effect the rules ask for while a bot game is played (empty: nobody).
extern std::function<void(int16_t)> effectWatcher;

// Plays `how` with the autoplayer, in the session's order of a frame, and returns its record.
// Each requested effect "plays" for 25 frames, so the rules wait on sounds as in a game.
game::GameRecord PlayBotGame(const BotGame& how);

// The file bytes of a record made by this program's version.
std::vector<uint8_t> Bytes(const game::GameRecord& record);

}  // namespace testsupport
