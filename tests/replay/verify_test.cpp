// Checking recordings: a played game verifies, a changed one does not, at the right frame.
#include "replay/verify.h"

#include <gtest/gtest.h>

#include "replay/format.h"
#include "support/botgame.h"

namespace {

using replay::Verdict;
using replay::VerifyRecording;
using testsupport::BotGame;
using testsupport::Bytes;
using testsupport::PlayBotGame;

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
        // The verification reports levels counted from 1, the record counts them from 0.
        EXPECT_EQ(v.level, record.level + 1);
        EXPECT_EQ(v.frames, record.frames.size());
        EXPECT_EQ(v.gameVersion, "1.0.0");
    }
}

// One bot game to Game Over, decoded so that a test can change it and write it again.
const replay::Recording& GameOverRecording() {
    // The game is played once, on the first call, and shared by the tests after that. It is const,
    // so a test has to copy it before changing anything.
    static const replay::Recording r = [] {
        BotGame how;
        how.seed = 11;
        how.maxFrames = 200000;
        replay::Recording rec;
        rec.gameVersion = "1.0.0";
        rec.game = PlayBotGame(how);
        return rec;
    }();
    return r;
}

// Encoding afresh gives the changed recording a matching CRC. The change thus gets past the reader
// and has to be found by playing the game again.
replay::Verification VerifyChanged(const replay::Recording& r) {
    const std::vector<uint8_t> bytes = replay::EncodeRecording(r);
    return VerifyRecording(bytes.data(), bytes.size(), 1u << 24);
}

TEST(Verify, ARecordingChangedAnywhereFailsAtTheFirstDigestAfterTheChange) {
    const replay::Recording& original = GameOverRecording();
    const uint32_t frames = static_cast<uint32_t>(original.game.frames.size());
    // The cases below need digests[9], which is taken after frame 640, so a very short game would
    // not do.
    ASSERT_GT(frames, 1000u);
    ASSERT_EQ(VerifyChanged(original).verdict, Verdict::Verified);

    struct Case {
        const char* what;
        void (*change)(replay::Recording&);
        uint32_t frame;  // where the mismatch is reported (0: at the end)
    };
    // Changed starting values show at the first digest, after frame 64. Digest index 9 belongs to
    // frame (9 + 1) * 64 = 640. The closing figures are compared only once all frames have run, so
    // those cases carry 0 and expect the frame count instead.
    const Case cases[] = {
        {"another rules seed", [](replay::Recording& r) { r.game.rulesSeed ^= 1; }, 64},
        {"the tenth digest", [](replay::Recording& r) { r.game.digests[9] ^= 0x100; }, 640},
        {"another goal sound before the game",
         [](replay::Recording& r) { r.game.lastGoalSound ^= 1; }, 64},
        {"the closing score", [](replay::Recording& r) { r.game.score += 5; }, 0},
        {"the closing level", [](replay::Recording& r) { r.game.level += 1; }, 0},
        {"the final digest", [](replay::Recording& r) { r.game.finalDigest ^= 1; }, 0},
        {"the first level", [](replay::Recording& r) { r.game.startLevel = 1; }, 64},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one change from adding to the next.
        replay::Recording r = original;
        c.change(r);
        const replay::Verification v = VerifyChanged(r);
        EXPECT_EQ(v.verdict, Verdict::Mismatch) << c.what;
        EXPECT_EQ(v.mismatchFrame, c.frame ? c.frame : frames) << c.what;
        EXPECT_NE(v.message.find("weicht ab Bild"), std::string::npos) << c.what;
    }
}

TEST(Verify, KeysPressedInAnotherFrameAreCaughtWhereTheyChangeTheGame) {
    const replay::Recording& original = GameOverRecording();
    // The first frame in which the rules ran with a key held: the game leaves Ready there.
    size_t first = 0;
    while (first < original.game.frames.size() &&
           (original.game.frames[first] & game::kFrameKeys) == 0)
        ++first;
    ASSERT_LT(first, original.game.frames.size());
    replay::Recording late = original;
    // Only the key bits are cleared; the frame's other flags stay. The cast is needed because ~
    // works on an int.
    late.game.frames[first] &= static_cast<uint8_t>(~game::kFrameKeys);
    const replay::Verification v = VerifyChanged(late);
    EXPECT_EQ(v.verdict, Verdict::Mismatch);
    // The first digest that covers the frame at this index. Index 63 is the 64th frame and gives
    // (0 + 1) * 64 = 64; index 64 gives (1 + 1) * 64 = 128.
    const uint32_t next = (static_cast<uint32_t>(first) / 64 + 1) * 64;
    EXPECT_EQ(v.mismatchFrame, next);
}

TEST(Verify, FramesAfterTheGameEndedDoNotVerify) {
    replay::Recording r = GameOverRecording();
    // Taken before the frames are added, because the mismatch is expected where the game really
    // ended.
    const uint32_t end = static_cast<uint32_t>(r.game.frames.size());
    r.game.frames.insert(r.game.frames.end(), 100, r.game.frames.back());
    // The format holds one digest for every full 64 frames and stores no count of its own, so the
    // list must grow along with the frames. From 1000 to 1100 frames it would go from 15 to 17.
    // The copied values need not be right, as the check already stops at the old end.
    while (r.game.digests.size() < r.game.frames.size() / 64)
        r.game.digests.push_back(r.game.digests.back());
    const replay::Verification v = VerifyChanged(r);
    EXPECT_EQ(v.verdict, Verdict::Mismatch);
    EXPECT_EQ(v.mismatchFrame, end);
}

TEST(Verify, TheLineOfEachVerdict) {
    // Filled in by hand, so the wording is tested without playing a game.
    replay::Verification v;
    v.verdict = Verdict::Verified;
    v.score = 1234;
    v.level = 3;
    v.frames = 4567;
    EXPECT_EQ(replay::VerdictLine(v), "score 1234 level 3 frames 4567 verified");
    v.verdict = Verdict::Mismatch;
    v.mismatchFrame = 128;
    EXPECT_EQ(replay::VerdictLine(v), "score 1234 level 3 frames 4567 mismatch at frame 128");
    // Three bytes that do not begin like a recording: there are no figures to print, and the line
    // is the message alone.
    const uint8_t junk[] = {1, 2, 3};
    const replay::Verification d = VerifyRecording(junk, sizeof junk, 100);
    EXPECT_EQ(d.verdict, Verdict::Damaged);
    EXPECT_EQ(replay::VerdictLine(d), d.message);
}

}  // namespace
