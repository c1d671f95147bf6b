// The pads' life cycle: timing bands, held cells, energy markers coming and going.
#include <climits>

#include "rules_fixture.h"

namespace rulestest {
namespace {

using namespace game;

struct Range {
    int lo = INT_MAX, hi = INT_MIN;
    void Add(int v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

using PadTest = RulesTest;

// Frames between two stage changes, gathered over every free cell of a field for a few cycles.
TEST_F(PadTest, LifeCycleKeepsTheLevelsTimingBands) {
    struct Band {
        int level, shrinkLo, shrinkHi, sunkLo, sunkHi, holdLo, holdHi;
    };
    // The waits of each band as drawn (base .. base + range - 1); a change comes one frame later.
    // Each band at its first and its last level.
    constexpr Band kBands[] = {
        {0, 8, 32, 120, 239, 70, 189},  {4, 8, 32, 120, 239, 70, 189},
        {5, 6, 28, 135, 269, 65, 174},  {9, 6, 28, 135, 269, 65, 174},
        {10, 4, 23, 150, 299, 60, 159}, {14, 4, 23, 150, 299, 60, 159},
        {15, 2, 17, 170, 339, 55, 144},
    };
    for (const Band& b : kBands) {
        SCOPED_TRACE(b.level);
        StartAt(b.level);
        phase = Playing;
        Range shrink, sinkFrame, sunk, grow, hold;
        int lastChange[kMaxColumns][kMaxRows];
        int16_t lastStage[kMaxColumns][kMaxRows];
        bool seen[kMaxColumns][kMaxRows] = {};
        for (int c = 0; c <= lastColumn; ++c)
            for (int r = 0; r <= lastRow; ++r) lastStage[c][r] = cells[c][r].stage;
        for (int frame = 1; frame <= 4000; ++frame) {
            for (int16_t r = 0; r <= lastRow; ++r) {
                for (int16_t c = 0; c <= lastColumn; ++c) {
                    AnimatePad(c, r);
                    const int16_t now = cells[c][r].stage, before = lastStage[c][r];
                    if (now == before) continue;
                    // The first change of each cell follows the set-up's random timer; skip it.
                    if (seen[c][r]) {
                        const int gap = frame - lastChange[c][r];
                        if (now == before + 1 && before == fullStage) hold.Add(gap - 1);
                        else if (now == before + 1 && before < 15) shrink.Add(gap - 1);
                        else if (now == before + 1 || now == kSunkStage) sinkFrame.Add(gap - 1);
                        else if (before == kSunkStage) sunk.Add(gap - 1);
                        else if (now == before - 1) grow.Add(gap - 1);
                        else ADD_FAILURE() << "stage jumped from " << before << " to " << now;
                    }
                    seen[c][r] = true;
                    lastChange[c][r] = frame;
                    lastStage[c][r] = now;
                    ASSERT_TRUE(now >= fullStage && now <= kSunkStage) << now;
                }
            }
        }
        EXPECT_EQ(shrink.lo, b.shrinkLo);
        EXPECT_EQ(shrink.hi, b.shrinkHi);
        EXPECT_EQ(sinkFrame.lo, kSinkFrameWait);
        EXPECT_EQ(sinkFrame.hi, kSinkFrameWait);
        EXPECT_GE(sunk.lo, b.sunkLo);
        EXPECT_LE(sunk.hi, b.sunkHi);
        EXPECT_GE(hold.lo, b.holdLo);
        EXPECT_LE(hold.hi, b.holdHi);
        EXPECT_EQ(grow.lo, 1);
        EXPECT_EQ(grow.hi, 4);
        EXPECT_EQ(cells[0][lastRow].stage, fullStage);
    }
}

TEST_F(PadTest, ASinkingPadShowsEachOfItsSixFramesForEightFramesThenGoesUnder) {
    StartAt(0);
    CalmField();
    phase = Playing;
    cells[2][2] = {14, 0, 0, 0, 0, 0};
    std::vector<int16_t> stages;
    int frames = 0;
    while (cells[2][2].stage != kSunkStage && frames < 100) {
        AnimatePad(2, 2);
        ++frames;
        if (cells[2][2].timer == kSinkFrameWait) stages.push_back(cells[2][2].stage);
    }
    EXPECT_EQ(stages, (std::vector<int16_t>{15, 16, 17, 18, 19, 20}));
    // The first step at once (the timer had run out), then six times a wait of 8 and a step.
    EXPECT_EQ(frames, 1 + 6 * (kSinkFrameWait + 1));
    EXPECT_EQ(cells[2][2].growing, 1);
}

TEST_F(PadTest, StartNeverChangesAndHeldCellsGrowBackOneStageAFrame) {
    StartAt(2);
    CalmField();
    phase = Playing;
    cells[0][lastRow] = {9, 0, 0, 0, 0, 0};         // start: left alone whatever it holds
    cells[goalColumn][goalRow] = {10, 0, 3, 0, 0, 0};  // goal
    cells[4][2] = {21, 1, 50, 0, 0, 2};               // an occupant's cell
    cells[5][2] = {8, 0, 0, 0, 0, 0};                 // an ordinary shrinking pad
    for (int frame = 1; frame <= 30; ++frame) {
        for (int16_t r = 0; r <= lastRow; ++r)
            for (int16_t c = 0; c <= lastColumn; ++c) AnimatePad(c, r);
        if (frame == 5) {
            EXPECT_EQ(cells[goalColumn][goalRow].stage, 5);
            EXPECT_EQ(cells[4][2].stage, 16);
        }
    }
    EXPECT_EQ(cells[0][lastRow].stage, 9);
    EXPECT_EQ(cells[0][lastRow].timer, 0);
    EXPECT_EQ(cells[goalColumn][goalRow].stage, fullStage);
    EXPECT_EQ(cells[goalColumn][goalRow].timer, 3);  // held cells keep timer and direction
    EXPECT_EQ(cells[4][2].stage, fullStage);
    EXPECT_EQ(cells[4][2].growing, 1);
    EXPECT_EQ(cells[4][2].timer, 50);
    EXPECT_GT(cells[5][2].stage, 8);
}

TEST_F(PadTest, AfterTheGoalTheFiguresRowIsHeldFromItsColumnOn) {
    StartAt(0);
    CalmField();
    phase = LevelDone;
    playerColumn = 3;
    playerRow = 2;
    for (int c = 0; c <= lastColumn; ++c) cells[c][2] = {12, 0, 0, 0, 0, 0};
    cells[3][1] = {12, 0, 0, 0, 0, 0};
    for (int16_t c = 0; c <= lastColumn; ++c) AnimatePad(c, 2);
    AnimatePad(3, 1);
    EXPECT_EQ(cells[2][2].stage, 13);  // left of the figure: shrinks on
    EXPECT_EQ(cells[3][2].stage, 11);  // the figure's cell and right of it: held
    EXPECT_EQ(cells[lastColumn][2].stage, 11);
    EXPECT_EQ(cells[3][1].stage, 13);  // another row: shrinks on

    // Once the figure has hopped off the field, nothing is held any more (and nothing breaks).
    playerColumn = static_cast<int16_t>(lastColumn + 1);
    AnimatePad(lastColumn, 2);
    EXPECT_EQ(cells[lastColumn][2].stage, 12);
}

TEST_F(PadTest, MarkersSinkWithTheirPadAndComeUpOnlyBelowTheLimit) {
    StartAt(0);
    CalmField();
    phase = Playing;
    // The smallest pad still carries its marker; the first sinking frame takes it.
    cells[2][2] = {13, 0, 0, 4, 0, 0};
    markerCount = 1;
    AnimatePad(2, 2);
    EXPECT_EQ(cells[2][2].stage, 14);
    EXPECT_EQ(cells[2][2].marker, 4);
    EXPECT_EQ(markerCount, 1);
    cells[2][2].timer = 0;
    AnimatePad(2, 2);
    EXPECT_EQ(cells[2][2].stage, 15);
    EXPECT_EQ(cells[2][2].marker, 0);
    EXPECT_EQ(markerCount, 0);
    EXPECT_EQ(cells[2][2].timer, kSinkFrameWait);

    // An odd count never goes below zero.
    cells[3][2] = {14, 0, 0, 2, 0, 0};
    AnimatePad(3, 2);
    EXPECT_EQ(markerCount, 0);

    // Re-emerging pads: about one in five gets a marker while the count is below the limit.
    int given = 0;
    bool looks[7] = {};
    for (int n = 0; n < 1000; ++n) {
        markerCount = 0;
        cells[2][2] = {kSunkStage, 1, 0, 0, 0, 0};
        AnimatePad(2, 2);
        ASSERT_EQ(cells[2][2].stage, 14);
        if (cells[2][2].marker != 0) {
            ++given;
            ASSERT_EQ(markerCount, 1);
            looks[cells[2][2].marker] = true;
        }
    }
    EXPECT_GT(given, 140);
    EXPECT_LT(given, 260);
    for (int m = 1; m <= 6; ++m) EXPECT_TRUE(looks[m]) << m;

    markerCount = markerLimit;
    for (int n = 0; n < 200; ++n) {
        cells[2][2] = {kSunkStage, 1, 0, 0, 0, 0};
        AnimatePad(2, 2);
        ASSERT_EQ(cells[2][2].marker, 0);
    }
}

}  // namespace
}  // namespace rulestest
