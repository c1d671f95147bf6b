// Recordings of bot games for the board's load script: games of about two minutes (8 000 to
// 9 231 frames of 13 ms), each a different game, packed into one file as a 4-byte length
// (little-endian) and the recording's bytes, one after the other.
//   board_games FILE FIRST_SEED COUNT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/botgame.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: board_games FILE FIRST_SEED COUNT\n");
        return 2;
    }
    const uint32_t first = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const int count = std::atoi(argv[3]);
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) return 1;
    int made = 0;
    for (uint32_t seed = first; made < count; ++seed) {
        testsupport::BotGame how;
        how.seed = seed;
        how.maxFrames = 9231;
        const game::GameRecord record = testsupport::PlayBotGame(how);
        if (record.frames.size() < 8000) continue;  // the bot lost too early: not a typical game
        const std::vector<uint8_t> bytes = testsupport::Bytes(record);
        const uint32_t n = static_cast<uint32_t>(bytes.size());
        const unsigned char length[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                         static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
        std::fwrite(length, 1, 4, out);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        ++made;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
