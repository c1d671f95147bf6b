// Long seeded runs under the autoplayer, with the world's invariants checked after every frame.
#include <string>

#include "rules_fixture.h"
#include "support/autoplayer.h"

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
        shell::SeedRandom(seed);
        NewGame();
        retryLevel = false;
        SetUpLevel();
        RunResult result;
        int32_t lastScore = score;
        int16_t lastLevel = level;
        int16_t lastGoalColumn = goalColumn, lastGoalRow = goalRow;
        size_t soundsChecked = 0;
        auto fail = [&](const std::string& what, int frame) {
            if (++result.failures <= 5)
                ADD_FAILURE() << "seed " << seed << " frame " << frame << ": " << what;
        };
        result.frames = testsupport::RunFrames(frameLimit, [&](int frame) {
            if (score < lastScore) fail("score fell", frame);
            if (level < lastLevel) fail("level fell", frame);
            lastScore = score;
            lastLevel = level;
            result.highestLevel = std::max<int>(result.highestLevel, level);

            if (lives < 0 || lives > 5) fail("lives out of range", frame);
            if (energy < 0 || energy > kFullEnergy) fail("energy out of range", frame);
            if (phase != Playing && phase != LevelDone && phase != Dying && phase != GameOver &&
                phase != Ready)
                fail("unknown phase", frame);
            if (jumpStep < 0 || jumpStep > 23) fail("jumpStep out of range", frame);
            if (emitterCount < 0 || emitterCount > 5) fail("emitterCount out of range", frame);

            const GeometryBand& band = GeometryForLevel(level);
            if (lastColumn != band.columns - 1 || lastRow != band.rows - 1)
                fail("geometry differs from the level's band", frame);
            int markers = 0;
            for (int c = 0; c <= lastColumn; ++c) {
                for (int r = 0; r <= lastRow; ++r) {
                    const Cell& cell = cells[c][r];
                    if (cell.stage < 0 || cell.stage > 21) fail("stage out of 0..21", frame);
                    if (cell.marker < 0 || cell.marker > 6) fail("marker look out of range", frame);
                    if (cell.marker != 0) ++markers;
                }
            }
            if (markers != markerCount) fail("markerCount differs from the markers lying", frame);
            if (markerCount > markerLimit) fail("more markers than the limit", frame);
            if (cells[0][lastRow].stage != fullStage) fail("start pad not full-grown", frame);

            if (goalColumn < 0 || goalColumn > lastColumn || goalRow < 0 || goalRow > lastRow)
                fail("goal off the grid", frame);
            const bool goalMoved = goalColumn != lastGoalColumn || goalRow != lastGoalRow;
            lastGoalColumn = goalColumn;
            lastGoalRow = goalRow;
            for (const Item& it : items) {
                if (it.column < 0) continue;
                if (it.column > lastColumn || it.row < 0 || it.row > lastRow)
                    fail("item off the grid", frame);
                if (it.kind < 0 || it.kind > 9) fail("item kind out of range", frame);
                // The goal can move onto an item; the slot is emptied in the next frame.
                if (IsGoalCell(it.column, it.row) && !goalMoved) fail("item on the goal", frame);
            }
            for (int k = 0; k < kHazardSlots; ++k) {
                const Hazard& h = hazards[k];
                if (h.direction < -1 || h.direction > 3) fail("hazard direction", frame);
                if (h.frame < 0 || h.frame > 3) fail("hazard frame", frame);
                if (h.direction != -1 && k >= emitterCount) fail("hazard without emitter", frame);
            }

            // Only the exit hops take the figure one column past the field (where it may die).
            const bool offField = phase == LevelDone || phase == Dying || phase == GameOver;
            const int maxColumn = offField ? lastColumn + 1 : lastColumn;
            if (playerColumn < 0 || playerColumn > maxColumn || playerRow < 0 || playerRow > lastRow)
                fail("figure's cell off the grid", frame);
            for (; soundsChecked < sounds.size(); ++soundsChecked)
                if (sounds[soundsChecked] < 0 || sounds[soundsChecked] > 33)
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
    EXPECT_GE(clearedFirstTwo, kSeeds * 3 / 4);
}

}  // namespace
}  // namespace rulestest
