// NewGame and SetUpLevel: the level progression, the fresh field and the emitter placement.
#include <cstdlib>

#include "rules_fixture.h"

namespace rulestest {
namespace {

using namespace game;

// The tests set up levels through NewGame, SetUpLevel or the fixture's StartAt and then read the
// game's globals directly. The first compares the level parameters and start position with a table
// written by hand, the next two check what a new game resets and what a repeated level keeps, and
// the last checks random fields and emitter placement over many seeds. Leftover values are planted
// before a reset, so a field that is not reset shows up. Random choices are seeded through
// SeedRules where a test loops over seeds, so a failure can be repeated.
struct LevelCase {
    int level;
    int columns, rows, cellW, cellH, originX, originY, full;
    int speed, period, emitters, markers;
    int entryX;  // the figure's anchor before the entry hop
};

// One row per level index, written out from the level tables by hand.
constexpr LevelCase kLevelCases[] = {
    {0, 8, 5, 80, 84, 0, 2, 0, 1, 60, 0, 2, -40},
    {1, 8, 5, 80, 84, 0, 2, 0, 1, 57, 0, 2, -40},
    {2, 10, 6, 64, 70, 0, 2, 2, 1, 54, 1, 2, -32},
    {3, 10, 6, 64, 70, 0, 2, 2, 1, 51, 1, 2, -32},
    {4, 10, 6, 64, 70, 0, 2, 2, 2, 48, 2, 2, -32},
    {5, 10, 6, 64, 70, 0, 2, 2, 2, 45, 2, 2, -32},
    {6, 12, 8, 53, 53, 3, 0, 5, 1, 42, 3, 1, -27},
    {7, 12, 8, 53, 53, 3, 0, 5, 1, 40, 3, 1, -27},
    {8, 12, 8, 53, 53, 3, 0, 5, 2, 39, 4, 1, -27},
    {9, 12, 8, 53, 53, 3, 0, 5, 2, 38, 4, 1, -27},
    {10, 12, 8, 53, 53, 3, 0, 5, 3, 35, 5, 1, -27},
    {11, 12, 8, 53, 53, 3, 0, 5, 3, 35, 5, 1, -27},
    {57, 12, 8, 53, 53, 3, 0, 5, 3, 35, 5, 1, -27},
};

using SetUpTest = RulesTest;

// The table covers both sides of each change of field size, at levels 2 and 6. Levels 10, 11 and
// 57 expect the same values, so the progression has to level off instead of running past its last
// row.
TEST_F(SetUpTest, EachLevelTakesItsBandAndTableRow) {
    for (const LevelCase& t : kLevelCases) {
        SCOPED_TRACE(t.level);
        StartAt(t.level);
        EXPECT_EQ(lastColumn, t.columns - 1);
        EXPECT_EQ(lastRow, t.rows - 1);
        EXPECT_EQ(cellWidth, t.cellW);
        EXPECT_EQ(cellHeight, t.cellH);
        EXPECT_EQ(fieldOriginX, t.originX);
        EXPECT_EQ(fieldOriginY, t.originY);
        EXPECT_EQ(fullStage, t.full);
        EXPECT_EQ(hazardSpeed, t.speed);
        EXPECT_EQ(energyPeriod, t.period);
        // The countdown starts with a whole period, so the first unit of energy is not lost early.
        EXPECT_EQ(energyTick, t.period);
        EXPECT_EQ(emitterCount, t.emitters);
        EXPECT_EQ(markerLimit, t.markers);
        // The figure waits one cell left of column 0, with the field origin left out: for 53 pixel
        // cells that is 26 - 53 = -27, for 80 pixel cells 40 - 80 = -40. The player's cell is
        // already column 0, the one the entry hop lands on.
        EXPECT_EQ(figureX, t.entryX);
        // The middle of the bottom row, again without the origin: level 0 gives 4 * 84 + 42 = 378,
        // level 6 gives 7 * 53 + 26 = 397.
        EXPECT_EQ(figureY, (t.rows - 1) * t.cellH + t.cellH / 2);
        EXPECT_EQ(playerColumn, 0);
        EXPECT_EQ(playerRow, t.rows - 1);
        EXPECT_EQ(goalColumn, t.columns - 1);
        EXPECT_EQ(goalRow, 0);
        EXPECT_EQ(phase, Ready);
        EXPECT_EQ(jumpDirection, 1);
        // A step of 1 rather than 0 means the entry hop is already set up while the phase is still
        // Ready.
        EXPECT_EQ(jumpStep, 1);
        EXPECT_EQ(pendingMove, -1);
        EXPECT_EQ(moveDelay, 0);
        EXPECT_EQ(speedBoostTimer, 0);
        EXPECT_EQ(doubleStep, 0);
        EXPECT_EQ(energy, kFullEnergy);
    }
}

TEST_F(SetUpTest, NewGameResetsTheGameAndTheScreenState) {
    // The highscore on show must come from the first settings record, so a value is put there that
    // no other field holds.
    shell::SettingsRecord.HighscoreScore[0] = 4711;
    score = 999;
    level = 7;
    lives = 1;
    livesLostThisLevel = 3;
    hazards[4].direction = 2;
    shell::HeldKeys = shell::HeldLeft;
    figureSave = {10, 10, 66, 100};
    hazardSave[3] = {5, 5, 24, 29};
    scoreShown = 120;
    bannerBlink = 33;

    NewGame();

    EXPECT_EQ(score, 0);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(energy, kFullEnergy);
    EXPECT_EQ(highscoreShown, 4711);
    EXPECT_EQ(livesLostThisLevel, 0);
    EXPECT_EQ(shell::HeldKeys, 0);
    for (const Hazard& h : hazards) {
        EXPECT_EQ(h.direction, -1);
        // The timers are drawn at random, so only their ranges can be checked: 0 to 2 here and 50
        // to 349 for the items.
        EXPECT_GE(h.frameTimer, 0);
        EXPECT_LE(h.frameTimer, 2);
    }
    for (const Item& it : items) {
        EXPECT_GE(it.timer, 50);
        EXPECT_LT(it.timer, 350);
    }
    // An x of -1 marks a save record as empty. A record left over from the last game would put old
    // background back onto the new screen.
    EXPECT_EQ(figureSave.x, -1);
    EXPECT_EQ(hazardSave[3].x, -1);
    // -1 stands for an unknown value, so the score field is drawn again even if the number itself
    // has not changed.
    EXPECT_EQ(scoreShown, -1);
    EXPECT_EQ(bannerBlink, 0);
    // The settings record is shared with other tests, so the planted score is taken out again.
    shell::SettingsRecord.HighscoreScore[0] = 0;
}

TEST_F(SetUpTest, ARepeatedLevelKeepsScoreAndLivesAndPicksARetrySound) {
    StartAt(4);
    score = 1234;
    lives = 2;
    livesLostThisLevel = 1;
    highscoreShown = 5000;
    bool seen[3] = {};
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        game::SeedRules(seed);
        sounds.clear();
        // Set again before every call, so the loop does not depend on whether SetUpLevel leaves
        // the flag as it was.
        retryLevel = true;
        SetUpLevel();
        ASSERT_EQ(sounds.size(), 1u);
        const int16_t s = sounds[0];
        ASSERT_TRUE(s == 5 || s == 26 || s == 27) << s;
        // Sound 5 goes to slot 0, 26 to slot 1 and 27 to slot 2. All three must turn up within the
        // 60 seeds, so a choice stuck on one sound fails.
        seen[s == 5 ? 0 : s - 25] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    EXPECT_EQ(score, 1234);
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(livesLostThisLevel, 1);
    EXPECT_EQ(highscoreShown, 5000);

    for (uint32_t seed = 1; seed <= 20; ++seed) {
        game::SeedRules(seed);
        sounds.clear();
        retryLevel = false;
        SetUpLevel();
        // Comparing the whole list also demands that exactly one sound was played; without a retry
        // it has to be 5 for every seed.
        EXPECT_EQ(sounds, std::vector<int16_t>{5});
    }
}

// Over many seeds and levels: the fresh field and the occupants' placement rules.
TEST_F(SetUpTest, FreshFieldsAndEmitterPlacementHoldTheirRules) {
    bool sawStage15 = false, sawLookLeft = false, sawLookRight = false;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        for (int lv : {0, 2, 4, 6, 8, 10, 20}) {
            // The levels stay below 31, so each pair of seed and level gets its own number: seed 1
            // with level 20 gives 51, seed 2 with level 0 gives 62.
            game::SeedRules(seed * 31 + static_cast<uint32_t>(lv));
            NewGame();
            // Leftovers of a previous level must not survive the set-up.
            cells[1][1].marker = 3;
            markerCount = 2;
            items[1].column = 2;
            // The level is set after NewGame, which puts it back to 0. SetUpLevel then has to
            // clear the planted leftovers by itself.
            level = static_cast<int16_t>(lv);
            SetUpLevel();
            SCOPED_TRACE(testing::Message() << "seed " << seed << " level " << lv);

            ASSERT_EQ(emitterCount, LevelParameters(lv).emitterCount);
            EXPECT_EQ(markerCount, 0);
            for (const Item& it : items) EXPECT_EQ(it.column, -1);
            for (const Hazard& h : hazards) EXPECT_EQ(h.direction, -1);
            // Slots beyond the level's count must be marked unused, or an emitter of an earlier,
            // fuller level would live on.
            for (int k = emitterCount; k < kMaxEmitters; ++k) {
                EXPECT_EQ(emitters[k].column, -1);
                EXPECT_EQ(emitters[k].row, -1);
            }
            int occupants = 0;
            for (int c = 0; c <= lastColumn; ++c) {
                for (int r = 0; r <= lastRow; ++r) {
                    const Cell& cell = cells[c][r];
                    ASSERT_GE(cell.stage, fullStage);
                    ASSERT_LE(cell.stage, 15);
                    sawStage15 |= cell.stage == 15;
                    EXPECT_EQ(cell.marker, 0);
                    // No stage is negative, so -1 can never match a cell and every pad counts as
                    // not yet drawn.
                    EXPECT_EQ(drawnStage[c][r], -1);
                    if (cell.occupant != 0) ++occupants;
                }
            }
            // Equal counts mean that no two emitters share a cell and that no cell is occupied
            // without an emitter in the list.
            EXPECT_EQ(occupants, emitterCount);
            EXPECT_EQ(cells[0][lastRow].stage, fullStage);
            EXPECT_EQ(cells[lastColumn][0].stage, fullStage);

            for (int k = 0; k < emitterCount; ++k) {
                const int c = emitters[k].column, r = emitters[k].row;
                // Column 0 and the bottom row are barred altogether, which keeps emitters off the
                // player's start cell in their corner.
                ASSERT_TRUE(c > 0 && c <= lastColumn && r >= 0 && r < lastRow) << c << "," << r;
                EXPECT_FALSE(IsGoalCell(c, r));
                EXPECT_EQ(cells[c][r].stage, fullStage);
                ASSERT_TRUE(cells[c][r].occupant == 1 || cells[c][r].occupant == 2);
                sawLookLeft |= cells[c][r].occupant == 1;
                sawLookRight |= cells[c][r].occupant == 2;
                // Looking only at earlier emitters compares each pair once. As a shared column or
                // row is already ruled out, the last check is about diagonal neighbours: (3, 1)
                // and (4, 2) fail, (3, 1) and (5, 2) pass.
                for (int j = 0; j < k; ++j) {
                    const int dc = std::abs(emitters[j].column - c), dr = std::abs(emitters[j].row - r);
                    EXPECT_NE(dc, 0) << "two occupants in one column";
                    EXPECT_NE(dr, 0) << "two occupants in one row";
                    EXPECT_FALSE(dc <= 1 && dr <= 1) << "occupants side by side";
                }
            }
        }
    }
    // The range checks above would also pass if every pad started at the same stage or every
    // occupant looked the same way, so the extremes must have been seen.
    EXPECT_TRUE(sawStage15);
    EXPECT_TRUE(sawLookLeft && sawLookRight);
}

}  // namespace
}  // namespace rulestest
