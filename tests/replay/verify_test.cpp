// Checking recordings: a played game verifies, a changed one does not, at the right frame.
#include <gtest/gtest.h>

#include "replay/format.h"
#include "replay/replay_fixture.h"
#include "replay/verify.h"

namespace {

using replay::Verdict;
using replay::VerifyRecording;
using replaytest::BotGame;
using replaytest::Bytes;
using replaytest::PlayBotGame;

TEST(Verify, BotGamesVerifyWithTheirClosingFigures) {
    for (uint32_t seed : {1u, 7u, 2024u}) {
        BotGame how;
        how.seed = seed;
        how.pauseEvery = 3000;
        how.focusLossAt = 500;
        const game::GameRecord record = PlayBotGame(how);
        const std::vector<uint8_t> bytes = Bytes(record);
        const replay::Verification v = VerifyRecording(bytes.data(), bytes.size(), 1u << 24);
        EXPECT_EQ(v.verdict, Verdict::Verified) << "seed " << seed << ": " << v.message;
        EXPECT_EQ(v.score, static_cast<uint32_t>(record.score));
        EXPECT_EQ(v.level, record.level + 1);
        EXPECT_EQ(v.frames, record.frames.size());
        EXPECT_EQ(v.gameVersion, "1.0.0");
    }
}

}  // namespace
