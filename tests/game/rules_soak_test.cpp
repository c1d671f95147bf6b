// Long seeded runs under the autoplayer, with the world's invariants checked after every frame.
#include <string>

#include "rules_fixture.h"
#include "support/autoplayer.h"
#include "support/invariants.h"

namespace rulestest {
namespace {

using namespace game;

struct RunResult {
    int frames = 0;
    int highestLevel = 0;
    bool gameOver = false;
    int failures = 0;  // invariant failures seen (the run stops reporting after a few)
};

class SoakTest : public RulesTest {
protected:
    // One seeded game from NewGame, checking the invariants after every frame.
    static RunResult PlayGame(uint32_t seed, int frameLimit) {
        // Seeded before NewGame and SetUpLevel, so that a random draw made while the level is
        // built also follows from the seed and a failing run can be repeated.
        game::SeedRules(seed);
        NewGame();
        retryLevel = false;
        SetUpLevel();
        RunResult result;
        testsupport::WorldChecker checker;
        checker.Start();
        // Index of the first entry in sounds not checked yet. The loop below reads on from here,
        // so a frame may add no sound or several and none is missed.
        size_t soundsChecked = 0;
        auto fail = [&](const std::string& what, int frame) {
            // Counts each failure but reports only the first five: a sixth still raises the count
            // to 6, which the caller's check for 0 sees.
            if (++result.failures <= 5)
                ADD_FAILURE() << "seed " << seed << " frame " << frame << ": " << what;
        };
        result.frames = testsupport::RunFrames(frameLimit, [&](int frame) {
            const std::string broken = checker.Check();
            if (!broken.empty()) fail(broken, frame);
            result.highestLevel = std::max<int>(result.highestLevel, level);
            for (; soundsChecked < sounds.size(); ++soundsChecked)
                if (!testsupport::ValidSoundNumber(sounds[soundsChecked]))
                    fail("sound number out of range", frame);
            if (phase == GameOver) result.gameOver = true;
            return true;
        });
        return result;
    }
};

TEST_F(SoakTest, AutoplayedGamesKeepTheWorldsInvariants) {
    constexpr int kSeeds = 12;
    int clearedFirstTwo = 0, gameOvers = 0, totalFrames = 0;
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
        const RunResult r = PlayGame(seed * 7919u, 60000);
        EXPECT_EQ(r.failures, 0) << "seed " << seed;
        if (r.highestLevel >= 2) ++clearedFirstTwo;
        if (r.gameOver) ++gameOvers;
        totalFrames += r.frames;
        std::printf("seed %u: %d frames, highest level index %d%s\n", seed, r.frames,
                    r.highestLevel, r.gameOver ? ", game over" : "");
    }
    std::printf("%d of %d runs cleared levels 0 and 1, %d reached game over, %d frames\n",
                clearedFirstTwo, kSeeds, gameOvers, totalFrames);
    // Worked out left to right: 12 * 3 is 36, and 36 / 4 asks for 9 runs. With 3 / 4 first,
    // integer division would give 0 and the check would always pass.
    EXPECT_GE(clearedFirstTwo, kSeeds * 3 / 4);
}

}  // namespace
}  // namespace rulestest
