// Hazards: launch, movement, leaving the screen, the touch test, animation frames.
#include "rules_fixture.h"

namespace rulestest {
namespace {

using namespace game;

class HazardTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        StartAt(2);  // 10 x 6 cells of 64 x 70, field origin (0, 2)
        CalmField();
        RestAt(1, 4);
    }
};

TEST_F(HazardTest, LaunchesOnlyIntoTheFieldFromTheEmittersCentre) {
    struct Case {
        int c, r;
        bool allowed[4];  // up, right, down, left
    };
    const Case cases[] = {
        {3, 0, {false, true, true, true}},
        {lastColumn, 2, {true, false, true, true}},
        {lastColumn, 0, {false, false, true, true}},
        {5, 3, {true, true, true, true}},
        {1, lastRow - 1, {true, true, true, true}},  // one cell inside each border
        {lastColumn - 1, 1, {true, true, true, true}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.c << "," << t.r);
        CalmField();
        PutEmitter(0, t.c, t.r);
        bool seen[4] = {};
        for (int n = 0; n < 200; ++n) {
            hazards[0].direction = -1;
            hazards[0].frame = 2;
            cells[t.c][t.r].occupant = 1;
            UpdateGame();
            const Hazard& h = hazards[0];
            ASSERT_GE(h.direction, 0);
            ASSERT_TRUE(t.allowed[h.direction]) << "direction " << h.direction;
            seen[h.direction] = true;
            EXPECT_EQ(h.frame, 0);
            // Screen coordinates: the field origin is included.
            EXPECT_EQ(h.x, t.c * 64 + 32);
            EXPECT_EQ(h.y, t.r * 70 + 35 + 2);
            // The occupant looks after a sideways hazard and keeps its look for the others.
            const int16_t look = h.direction == 1 ? 2 : 1;
            EXPECT_EQ(cells[t.c][t.r].occupant, look);
        }
        for (int d = 0; d < 4; ++d) EXPECT_EQ(seen[d], t.allowed[d]) << "direction " << d;
    }
}

TEST_F(HazardTest, EveryEmitterLaunchesAtOnceAndOnlyWhileTheWorldMoves) {
    PutEmitter(0, 3, 1);
    PutEmitter(1, 6, 3);
    phase = Ready;
    UpdateGame();
    EXPECT_EQ(hazards[0].direction, -1);
    EXPECT_EQ(hazards[1].direction, -1);
    phase = Playing;
    UpdateGame();
    EXPECT_NE(hazards[0].direction, -1);
    EXPECT_NE(hazards[1].direction, -1);
    for (int k = 2; k < kHazardSlots; ++k) EXPECT_EQ(hazards[k].direction, -1);
}

TEST_F(HazardTest, HazardsLeaveTheScreenBeyondTheirBorder) {
    struct Case {
        int16_t direction, x, y;
        int framesToLeave;
    };
    hazardSpeed = 1;
    const Case cases[] = {
        {0, 300, -39, 2},  // leaves below y -40
        {1, 649, 300, 2},  // beyond x 650
        {2, 300, 489, 2},  // beyond y 490
        {3, -39, 300, 2},  // below x -40
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.direction);
        hazards[5] = {t.direction, t.x, t.y, 0, 0};
        int frames = 0;
        while (hazards[5].direction != -1 && frames < 10) {
            UpdateGame();
            ++frames;
        }
        EXPECT_EQ(frames, t.framesToLeave);
    }
}

TEST_F(HazardTest, TheTouchTestIsStrictAndComparesAnchorAndCentreAsTheyAre) {
    // The figure's anchor in field coordinates; hazards compared without the field origin.
    const int fx = figureX, fy = figureY;
    struct Case {
        int dy;
        bool touches;
    };
    for (const Case t : {Case{20, true}, Case{-20, true}, Case{21, false}, Case{-21, false}}) {
        SCOPED_TRACE(t.dy);
        RestAt(1, 4);
        sounds.clear();
        hazardSpeed = 1;
        hazards[0] = {1, static_cast<int16_t>(fx - 30), static_cast<int16_t>(fy + t.dy), 0, 0};
        for (int i = 0; i < 60 && phase == Playing; ++i) UpdateGame();
        EXPECT_EQ(phase == Dying, t.touches);
        if (t.touches) {
            EXPECT_EQ(hazards[0].x, fx - 20);  // the first pixel inside the square
            EXPECT_EQ(sounds, std::vector<int16_t>{13});
        }
    }
}

TEST_F(HazardTest, ATouchStopsTheStepAndDyingHazardsMoveOnUntested) {
    hazardSpeed = 3;
    hazards[0] = {1, static_cast<int16_t>(figureX - 22), figureY, 0, 0};
    UpdateGame();
    EXPECT_EQ(phase, Dying);
    EXPECT_EQ(hazards[0].x, figureX - 20);  // the third pixel of the step was not moved
    sounds.clear();
    for (int i = 0; i < 5; ++i) UpdateGame();
    EXPECT_EQ(hazards[0].x, figureX - 20 + 15);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(HazardTest, TheFigureStepsIntoAStandingHazardPixelByPixel) {
    hazards[0] = {0, static_cast<int16_t>(figureX + 30), figureY, 0, 0};
    hazardSpeed = 0;
    StepFigureX(20);
    EXPECT_EQ(phase, Dying);
    EXPECT_EQ(figureX, hazards[0].x - 20);
}

TEST_F(HazardTest, AFigureOnAnOccupantsCellIsTouchedByItsNextHazardAtOnce) {
    PutEmitter(0, 3, 3);
    speedBoostTimer = 800;
    // A boosted move from two cells away lands on the occupant.
    RestAt(1, 3);
    shell::HeldKeys = shell::HeldRight;
    hazards[0] = {0, 200, -20, 0, 0};  // the emitter's hazard leaves the screen after the hop
    UpdateGame();
    EXPECT_EQ(playerColumn, 3);
    FinishHop();
    EXPECT_EQ(phase, Playing);
    // The old hazard leaves, the next one starts on the figure's cell and touches it with its
    // first pixel step.
    int frames = 0;
    while (phase == Playing && frames < 40) {
        UpdateGame();
        ++frames;
    }
    EXPECT_EQ(phase, Dying);
    EXPECT_TRUE(Played(13));
    const Hazard& h = hazards[0];
    EXPECT_EQ(std::abs(h.x - 3 * 64 - 32) + std::abs(h.y - 3 * 70 - 35 - 2), 1);
}

TEST_F(HazardTest, AHazardCanStillEndAFinishedLevel) {
    phase = LevelDone;
    phaseTimer = 0;
    playerColumn = static_cast<int16_t>(lastColumn + 1);
    jumpStep = 0;
    figureX = static_cast<int16_t>((lastColumn + 1) * 64 + 32);
    figureY = 35;
    hazards[0] = {1, static_cast<int16_t>(figureX - 21), 37, 0, 0};
    hazardSpeed = 1;
    score = 500;
    const int16_t lv = level;
    UpdateGame();
    EXPECT_EQ(phase, Dying);
    EXPECT_EQ(level, lv);
    EXPECT_EQ(score, 500);
}

TEST_F(HazardTest, AnimationFramesAdvanceEverySixthCall) {
    hazards[0] = {1, 100, 100, 3, 0};
    std::vector<int16_t> frames;
    for (int i = 0; i < 13; ++i) {
        AnimateHazardFrame(0);
        frames.push_back(hazards[0].frame);
    }
    const std::vector<int16_t> expected = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2};
    EXPECT_EQ(frames, expected);
}

}  // namespace
}  // namespace rulestest
