// Moves and hops: keys, the delay from energy, the boost, landing, hop points, energy.
#include "rules_fixture.h"

namespace rulestest {
namespace {

using namespace game;
using shell::HeldDown;
using shell::HeldLeft;
using shell::HeldRight;
using shell::HeldUp;

class MoveTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        StartAt(0);
        CalmField();
        energy = kFullEnergy;
        RestAt(2, 2);
    }
    static int CentreX(int c) { return c * cellWidth + cellWidth / 2; }
    static int CentreY(int r) { return r * cellHeight + cellHeight / 2; }
};

TEST_F(MoveTest, DelayGrowsAsEnergyFalls) {
    struct Case {
        int16_t energy, delay;
    };
    for (const Case t : {Case{77, 1}, Case{73, 1}, Case{69, 2}, Case{40, 9}, Case{0, 19}}) {
        SCOPED_TRACE(t.energy);
        RestAt(2, 2);
        energy = t.energy;
        shell::HeldKeys = HeldRight;
        sounds.clear();
        UpdateGame();
        EXPECT_EQ(moveDelayLength, t.delay);
        EXPECT_EQ(shell::HeldKeys, 0);
        int waited = 0;
        while (playerColumn == 2 && waited < 40) {
            EXPECT_EQ(pendingMove, 0);
            EXPECT_EQ(jumpStep, 0);
            UpdateGame();
            ++waited;
        }
        // The move starts in the key's frame at full energy, 18 frames later at none.
        EXPECT_EQ(waited, t.delay - 1);
        EXPECT_EQ(playerColumn, 3);
        EXPECT_EQ(jumpStep, 1);
        EXPECT_EQ(pendingMove, -1);
        EXPECT_EQ(sounds, std::vector<int16_t>{12});
    }
}

TEST_F(MoveTest, AKeyHeldThroughAHopActsWhenItEndsAndAReleasedOneIsForgotten) {
    shell::HeldKeys = HeldRight;
    UpdateGame();
    for (int i = 0; i < 5; ++i) UpdateGame();
    shell::HeldKeys = HeldUp;  // pressed during the hop
    FinishHop();
    EXPECT_EQ(shell::HeldKeys, HeldUp);
    EXPECT_EQ(playerRow, 2);
    UpdateGame();
    EXPECT_EQ(playerRow, 1);
    EXPECT_EQ(jumpDirection, 0);

    for (int i = 0; i < 5; ++i) UpdateGame();
    shell::HeldKeys = HeldLeft;
    UpdateGame();
    shell::HeldKeys = 0;  // released before the hop ended
    FinishHop();
    UpdateGame();
    EXPECT_EQ(playerColumn, 3);
    EXPECT_EQ(playerRow, 1);
    EXPECT_EQ(jumpStep, 0);
    EXPECT_EQ(pendingMove, -1);
}

TEST_F(MoveTest, OppositeKeysCancelAndTheFirstDirectionWithRoomWins) {
    struct Case {
        int c, r;
        uint16_t keys;
        int toC, toR;  // the cell after the frame; unchanged when no move applies
    };
    const int lc = lastColumn, lr = lastRow;
    const Case cases[] = {
        {2, 2, HeldRight | HeldLeft, 2, 2},
        {2, 2, HeldUp | HeldDown, 2, 2},
        {2, 2, HeldUp | HeldDown | HeldLeft | HeldRight, 2, 2},
        {2, 2, HeldRight | HeldLeft | HeldUp, 2, 1},
        {2, 2, HeldUp | HeldDown | HeldLeft, 1, 2},
        {2, 2, HeldLeft | HeldUp, 1, 2},
        {2, 2, HeldDown | HeldRight, 3, 2},
        {lc, 2, HeldRight | HeldUp, lc, 1},
        {0, 0, HeldLeft | HeldUp | HeldDown, 0, 0},
        {0, lr, HeldLeft | HeldDown, 0, lr},
        {0, lr, HeldLeft | HeldUp, 0, lr - 1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << "from " << t.c << "," << t.r << " keys " << t.keys);
        RestAt(t.c, t.r);
        shell::HeldKeys = t.keys;
        UpdateGame();
        EXPECT_EQ(playerColumn, t.toC);
        EXPECT_EQ(playerRow, t.toR);
        const bool moved = t.toC != t.c || t.toR != t.r;
        // Keys that give no move stay held for a later frame.
        EXPECT_EQ(shell::HeldKeys, moved ? 0 : t.keys);
    }
}

TEST_F(MoveTest, AMoveTowardsAnOccupantIsDroppedSilently) {
    cells[3][2].occupant = 2;
    energy = 60;  // a delay of 4: the move is dropped when its delay has passed
    shell::HeldKeys = HeldRight;
    for (int i = 0; i < 6; ++i) UpdateGame();
    EXPECT_EQ(playerColumn, 2);
    EXPECT_EQ(jumpStep, 0);
    EXPECT_EQ(pendingMove, -1);
    EXPECT_EQ(moveDelay, 0);
    EXPECT_EQ(shell::HeldKeys, 0);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(MoveTest, BoostedMovesCoverTwoCellsUnlessAtTheEdge) {
    struct Case {
        const char* what;
        int fromC, occupantC;  // occupant column on row 2, -1 none
        int16_t boost;
        int toC, doubled;
    };
    const Case cases[] = {
        {"two cells", 2, -1, 800, 4, 1},
        {"next to the edge", lastColumn - 1, -1, 800, lastColumn, 0},
        {"over a free cell onto an occupant", 2, 4, 800, 4, 1},
        {"into an occupant", 2, 3, 800, 2, 0},
        {"boost running out in this frame", 2, -1, 1, 3, 0},
        {"boost's last frame", 2, -1, 2, 4, 1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        CalmField();
        if (t.occupantC >= 0) cells[t.occupantC][2].occupant = 1;
        RestAt(t.fromC, 2);
        speedBoostTimer = t.boost;
        shell::HeldKeys = HeldRight;
        UpdateGame();
        EXPECT_EQ(playerColumn, t.toC);
        EXPECT_EQ(doubleStep, t.doubled);
        if (t.toC == t.fromC) continue;
        // The anchor follows in the usual 13 frames, whatever the distance.
        EXPECT_EQ(FinishHop(), 13);
        EXPECT_EQ(figureX, CentreX(t.toC));
        EXPECT_EQ(figureY, CentreY(2));
    }
}

TEST_F(MoveTest, HopsEndOnTheCellCentreAndPayFiveOnASoundPad) {
    shell::HeldKeys = HeldDown;
    UpdateGame();
    EXPECT_EQ(FinishHop(), 13);
    EXPECT_EQ(figureY, CentreY(3));
    EXPECT_EQ(score, 5);

    // The top-right cell pays nothing, also when the goal lies elsewhere.
    goalColumn = 0;
    goalRow = 0;
    RestAt(lastColumn - 1, 0);
    shell::HeldKeys = HeldRight;
    UpdateGame();
    FinishHop();
    EXPECT_EQ(score, 5);

    // Levels 2-5 hop 69 pixels upwards on 70-pixel cells; the anchor is never re-aligned.
    StartAt(2);
    CalmField();
    RestAt(3, 3);
    shell::HeldKeys = HeldUp;
    UpdateGame();
    FinishHop();
    EXPECT_EQ(figureY, CentreY(2) + 1);
}

TEST_F(MoveTest, TheEntryHopLandsOnTheStartCellsCentre) {
    for (int lv : {0, 2, 6}) {
        SCOPED_TRACE(lv);
        StartAt(lv);
        CalmField();
        shell::HeldKeys = HeldUp;
        UpdateGame();  // leaves Ready
        EXPECT_EQ(phase, Playing);
        EXPECT_EQ(FinishHop(), 13);
        EXPECT_EQ(figureX, CentreX(0));
        EXPECT_EQ(figureY, CentreY(lastRow));
        EXPECT_EQ(score, 5);
    }
}

TEST_F(MoveTest, LandingPaysAndStandingHoldsUpToTheSmallestPadAndTheFirstSinkingFrameKills) {
    // Stage 14 is the smallest pad that still carries the figure, and the stage at which a
    // pad comes back up; 15 is the first frame of sinking.
    struct Case {
        int16_t stage, growing;
        bool carries;
    };
    const Case cases[] = {
        {fullStage, 0, true}, {13, 0, true}, {14, 0, true}, {14, 1, true},
        {15, 0, false},       {17, 0, false}, {20, 0, false}, {21, 1, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << t.stage << " growing " << t.growing);
        CalmField();
        cells[3][2] = {t.stage, t.growing, 5000, 0, 0, 0};
        RestAt(2, 2);
        score = 0;
        shell::HeldKeys = HeldRight;
        UpdateGame();
        FinishHop();
        EXPECT_EQ(phase, Playing);
        EXPECT_EQ(playerColumn, 3);
        EXPECT_EQ(score, t.carries ? 5 : 0) << "points for the landing";
        sounds.clear();
        for (int i = 0; i < 5 && phase == Playing; ++i) UpdateGame();
        if (t.carries) {
            EXPECT_EQ(phase, Playing) << "the figure should stand on this pad";
            EXPECT_TRUE(sounds.empty());
        } else {
            // It dies in the first frame after the hop.
            EXPECT_EQ(phase, Dying);
            EXPECT_EQ(phaseTimer, 1);
            EXPECT_EQ(sounds, std::vector<int16_t>{11});
        }
    }
}

TEST_F(MoveTest, AnItemIsTakenOnlyOnceTheFigureRests) {
    items[0] = {3, 2, Points100, 30000};
    shell::HeldKeys = HeldRight;
    UpdateGame();
    while (jumpStep != 0) {
        EXPECT_EQ(items[0].column, 3) << "taken during the hop";
        UpdateGame();
    }
    EXPECT_EQ(score, 5);
    EXPECT_EQ(items[0].column, 3);
    UpdateGame();
    EXPECT_EQ(items[0].column, -1);
    EXPECT_EQ(score, 105);
}

TEST_F(MoveTest, EnergyDrainsOnceAPeriodAndMarkersRefillIt) {
    energyTick = energyPeriod;
    energy = 2;
    int frames = 0;
    while (energy == 2) {
        UpdateGame();
        ++frames;
    }
    EXPECT_EQ(frames, energyPeriod + 1);
    for (int i = 0; i < 3 * (energyPeriod + 1); ++i) UpdateGame();
    EXPECT_EQ(energy, 0);

    // A marker gives 20, up to full: a case on each side of the cap and one well below it.
    struct Refill {
        int16_t before, after;
    };
    for (const Refill t : {Refill{0, 20}, Refill{30, 50}, Refill{56, 76}, Refill{57, 77},
                           Refill{58, 77}, Refill{70, 77}}) {
        SCOPED_TRACE(t.before);
        cells[2][2].marker = 5;
        cells[2][2].redraw = 0;
        markerCount = 1;
        energy = t.before;
        energyTick = 3;
        sounds.clear();
        UpdateGame();
        EXPECT_EQ(energy, t.after);
        EXPECT_EQ(energyTick, energyPeriod);
        EXPECT_EQ(cells[2][2].marker, 0);
        EXPECT_EQ(cells[2][2].redraw, 1);
        EXPECT_EQ(markerCount, 0);
        EXPECT_EQ(sounds, std::vector<int16_t>{33});
    }
}

}  // namespace
}  // namespace rulestest
