// Bonus items: their effects, where they may appear, how long they stay, the extra-life rule.
#include <iterator>

#include "game/items.h"
#include "rules_fixture.h"

namespace rulestest {
namespace {

using namespace game;

class ItemTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        StartAt(0);
        CalmField();
        RestAt(2, 2);
        energy = 50;
    }
    // An item of `kind` under the resting figure, with a marker beside it in the same cell: the
    // marker is taken in the same frame only when the item's effect does not end the frame.
    static void ItemUnderFigure(int16_t kind) {
        items[0] = {playerColumn, playerRow, kind, 30000};
        cells[playerColumn][playerRow].marker = 1;
        markerCount = 1;
    }
    static bool MarkerTaken() { return cells[2][2].marker == 0; }
};

TEST_F(ItemTest, EachKindHasItsEffectSoundAndFrameEnd) {
    struct Case {
        int16_t kind;
        int32_t points;
        int16_t lives, sound;
        bool endsFrame;
    };
    const Case cases[] = {
        {Points100, 100, 3, 10, false},   {Points500, 500, 3, 10, false},
        {BackToStart, 0, 3, 30, true},    {Teleport, 0, 3, 30, true},
        {MoveGoal, 0, 3, 29, true},       {EnergyRefill, 0, 3, 33, false},
        {SpeedBoost, 0, 3, 31, true},     {ExtraLife, 0, 4, 10, false},
        {Deadly, 0, 3, 32, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.kind);
        CalmField();
        RestAt(2, 2);
        score = 0;
        lives = 3;
        energy = 50;
        speedBoostTimer = 0;
        goalColumn = lastColumn;
        goalRow = 0;
        ItemUnderFigure(t.kind);
        sounds.clear();
        UpdateGame();
        EXPECT_EQ(items[0].column, -1);
        EXPECT_GE(items[0].timer, 50);
        EXPECT_LT(items[0].timer, 350);
        EXPECT_EQ(score, t.points);
        EXPECT_EQ(lives, t.lives);
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds[0], t.sound);
        EXPECT_EQ(MarkerTaken(), !t.endsFrame);
        EXPECT_EQ(phase, t.kind == Deadly ? Dying : Playing);
        switch (t.kind) {
            case BackToStart:
                EXPECT_EQ(playerColumn, 0);
                EXPECT_EQ(playerRow, lastRow);
                EXPECT_EQ(figureX, cellWidth / 2);
                EXPECT_EQ(figureY, lastRow * cellHeight + cellHeight / 2);
                break;
            case Teleport:
                EXPECT_FALSE(IsGoalCell(playerColumn, playerRow) || IsStartCell(playerColumn, playerRow));
                EXPECT_EQ(figureX, playerColumn * cellWidth + cellWidth / 2);
                EXPECT_EQ(figureY, playerRow * cellHeight + cellHeight / 2);
                break;
            case MoveGoal:
                EXPECT_FALSE(goalColumn == lastColumn && goalRow == 0);
                EXPECT_FALSE(goalColumn == 2 && goalRow == 2);
                EXPECT_EQ(drawnStage[goalColumn][goalRow], 14);
                EXPECT_EQ(cells[lastColumn][0].growing, 0);  // the old goal starts shrinking
                EXPECT_EQ(cells[lastColumn][0].timer, 0);
                break;
            case EnergyRefill:
                EXPECT_EQ(energy, kFullEnergy);  // the marker's 20 cannot raise it further
                break;
            case SpeedBoost:
                EXPECT_EQ(speedBoostTimer, 800);
                break;
            case Deadly:
                EXPECT_EQ(phaseTimer, 1);
                break;
            default:
                break;
        }
    }
}

TEST_F(ItemTest, ExtraLifeGivesALifeUpToFiveAndTwoThousandAtFive) {
    struct Case {
        int16_t before, after;
        int32_t points;
    };
    for (const Case t : {Case{3, 4, 0}, Case{4, 5, 0}, Case{5, 5, 2000}}) {
        SCOPED_TRACE(t.before);
        score = 0;
        lives = t.before;
        ItemUnderFigure(ExtraLife);
        UpdateGame();
        EXPECT_EQ(lives, t.after);
        EXPECT_EQ(score, t.points);
    }
}

TEST_F(ItemTest, TeleportAndMoveGoalWithNowhereToGoDoNothingAndGoOn) {
    // Every pad but the start, the goal and the figure's own is under water.
    for (int c = 0; c <= lastColumn; ++c)
        for (int r = 0; r <= lastRow; ++r)
            if (!IsStartCell(c, r) && !IsGoalCell(c, r) && !(c == 2 && r == 2))
                cells[c][r] = {kSunkStage, 1, 500, 0, 0, 0};
    cells[2][2].stage = 3;  // too small to become the goal
    for (int16_t kind : {Teleport, MoveGoal}) {
        SCOPED_TRACE(kind);
        RestAt(2, 2);
        ItemUnderFigure(kind);
        sounds.clear();
        UpdateGame();
        EXPECT_EQ(playerColumn, 2);
        EXPECT_EQ(playerRow, 2);
        EXPECT_EQ(goalColumn, lastColumn);
        EXPECT_EQ(goalRow, 0);
        EXPECT_TRUE(MarkerTaken());
        EXPECT_EQ(sounds, std::vector<int16_t>{33});
    }
}

// Each refused cell carries one reason; the allowed ones lie just inside the limits. Teleport
// takes any pad that will carry the figure (its own cell too); a goal moves only to a
// full-grown pad that is neither the figure's nor the start's.
TEST_F(ItemTest, TeleportAndMoveGoalLandOnlyWhereTheyMay) {
    struct Spot {
        int c, r;
        Cell cell;
        bool teleport, goal;  // allowed as a destination
    };
    const int16_t full = fullStage;
    const Spot spots[] = {
        {0, lastRow, {full, 0, 500, 0, 0, 0}, false, false},         // start
        {lastColumn, 0, {full, 0, 500, 0, 0, 0}, false, false},      // the goal itself
        {2, 2, {full, 0, 500, 0, 0, 0}, true, false},                // the figure's cell
        {4, 0, {full, 0, 500, 0, 0, 1}, false, false},               // an occupant
        {6, 0, {15, 1, 500, 0, 0, 0}, false, false},                 // growing, still under
        {1, 1, {int16_t(full + 2), 0, 500, 0, 0, 0}, false, false},  // shrinking, two steps down
        {3, 3, {14, 1, 500, 0, 0, 0}, true, false},                  // growing, smallest pad
        {4, 3, {int16_t(full + 1), 0, 500, 0, 0, 0}, true, false},   // shrinking, one step down
        {5, 3, {full, 0, 500, 3, 0, 0}, true, true},                 // full-grown, a marker on it
        {6, 3, {full, 0, 500, 0, 0, 0}, true, true},                 // full-grown
    };
    for (int16_t kind : {Teleport, MoveGoal}) {
        SCOPED_TRACE(kind);
        bool reached[std::size(spots)] = {};
        for (uint32_t seed = 1; seed <= 80; ++seed) {
            for (int c = 0; c <= lastColumn; ++c)
                for (int r = 0; r <= lastRow; ++r) cells[c][r] = {kSunkStage, 1, 500, 0, 0, 0};
            for (const Spot& p : spots) cells[p.c][p.r] = p.cell;
            goalColumn = lastColumn;
            goalRow = 0;
            RestAt(2, 2);
            items[0] = {2, 2, kind, 30000};
            game::SeedRules(seed);
            UpdateGame();
            const int c = kind == Teleport ? playerColumn : goalColumn;
            const int r = kind == Teleport ? playerRow : goalRow;
            bool allowed = false;
            for (size_t i = 0; i < std::size(spots); ++i) {
                if (spots[i].c != c || spots[i].r != r) continue;
                allowed = kind == Teleport ? spots[i].teleport : spots[i].goal;
                reached[i] = true;
            }
            ASSERT_TRUE(allowed) << "landed on " << c << "," << r << " (seed " << seed << ")";
        }
        for (size_t i = 0; i < std::size(spots); ++i) {
            const bool allowed = kind == Teleport ? spots[i].teleport : spots[i].goal;
            EXPECT_EQ(reached[i], allowed) << spots[i].c << "," << spots[i].r;
        }
    }
}

TEST_F(ItemTest, SurpriseTurnsIntoAnotherKindUnderTheExtraLifeRule) {
    std::vector<int16_t> firstSounds;
    int extraLives = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        game::SeedRules(seed);
        CalmField();
        RestAt(2, 2);
        goalColumn = lastColumn;
        goalRow = 0;
        lives = 3;
        phase = Playing;
        const uint8_t spacing = static_cast<uint8_t>(seed % 2 == 0 ? 0 : 5);
        extraLifeSpacing = spacing;
        ItemUnderFigure(Surprise);
        sounds.clear();
        UpdateGame();
        ASSERT_FALSE(sounds.empty());
        firstSounds.push_back(sounds[0]);
        if (lives == 4) {
            ++extraLives;
            EXPECT_EQ(seed % 2, 1u) << "an extra life before five other kinds";
            EXPECT_EQ(extraLifeSpacing, 0);
        } else {
            // Exactly one kind was drawn: a surprise never turns into another surprise.
            EXPECT_EQ(extraLifeSpacing, spacing + 1);
        }
    }
    EXPECT_GT(extraLives, 0);
    // The sounds of all of kinds 0..8 turn up.
    for (int16_t s : {10, 29, 30, 31, 32, 33})
        EXPECT_NE(std::find(firstSounds.begin(), firstSounds.end(), s), firstSounds.end()) << s;
}

TEST_F(ItemTest, ExtraLifeNeedsFiveOtherKindsBetweenAndTheCountWraps) {
    extraLifeSpacing = 0;
    int sinceLast = 0, extraLives = 0;
    bool sawSurprise = false;
    for (int n = 0; n < 5000; ++n) {
        const int16_t k = DrawItemKind(10);
        ASSERT_TRUE(k >= 0 && k <= 9);
        sawSurprise |= k == Surprise;
        if (k == ExtraLife) {
            ASSERT_GE(sinceLast, 5);
            ++extraLives;
            sinceLast = 0;
        } else {
            ++sinceLast;
        }
    }
    EXPECT_TRUE(sawSurprise);
    EXPECT_GT(extraLives, 250);

    extraLifeSpacing = 255;
    game::SeedRules(3);
    int16_t k = ExtraLife;
    while (k == ExtraLife) {
        extraLifeSpacing = 255;
        k = DrawItemKind(10);
    }
    EXPECT_EQ(extraLifeSpacing, 0);
}

TEST_F(ItemTest, ItemsAppearOnlyOnAllowedCells) {
    // Each refused cell carries one reason; two cells are allowed, each just inside a limit.
    for (int c = 0; c <= lastColumn; ++c)
        for (int r = 0; r <= lastRow; ++r) cells[c][r] = {kSunkStage, 1, 500, 0, 0, 0};
    cells[0][lastRow].stage = fullStage;                 // start
    cells[lastColumn][0].stage = fullStage;              // goal
    cells[2][2].stage = fullStage;                       // the figure's cell
    cells[3][0] = {fullStage, 0, 500, 2, 0, 0};          // a marker
    cells[4][0] = {fullStage, 0, 500, 0, 0, 1};          // an occupant
    cells[5][0] = {fullStage, 0, 500, 0, 0, 0};          // another item (slot 1)
    cells[6][0] = {15, 1, 500, 0, 0, 0};                 // growing, still below the surface
    cells[1][1] = {static_cast<int16_t>(fullStage + 2), 0, 500, 0, 0, 0};  // shrinking, two steps down
    cells[3][3] = {14, 1, 500, 0, 0, 0};                 // allowed: growing at the smallest size
    cells[4][3] = {static_cast<int16_t>(fullStage + 1), 0, 500, 0, 0, 0};  // allowed: one step down
    items[1] = {5, 0, Points100, 30000};
    bool landed[2] = {};
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        game::SeedRules(seed);
        items[0] = {-1, 0, 0, 0};
        UpdateGame();
        ASSERT_TRUE((items[0].column == 3 || items[0].column == 4) && items[0].row == 3)
            << items[0].column << "," << items[0].row;
        landed[items[0].column - 3] = true;
        EXPECT_GE(items[0].timer, 200);
        EXPECT_LT(items[0].timer, 500);
    }
    EXPECT_TRUE(landed[0] && landed[1]);

    // An empty slot waits until its timer has run out, then tries in the next frame.
    cells[3][3].stage = 14;
    items[0] = {-1, 0, 0, 1};
    UpdateGame();
    EXPECT_EQ(items[0].column, -1);
    EXPECT_EQ(items[0].timer, 0);
    UpdateGame();
    EXPECT_GE(items[0].column, 3);

    // With no allowed cell the slot stays empty and tries again later.
    cells[3][3].stage = 15;
    cells[4][3].stage = static_cast<int16_t>(fullStage + 2);
    items[0] = {-1, 0, 0, 0};
    UpdateGame();
    EXPECT_EQ(items[0].column, -1);
    EXPECT_GE(items[0].timer, 200);
    EXPECT_LT(items[0].timer, 500);
}

TEST_F(ItemTest, FilledSlotsEmptyOnTheGoalOnASunkPadOrWhenTheirTimeIsUp) {
    struct Case {
        const char* what;
        int c, r;
        int16_t stage, timer;
        bool emptied;
    };
    const Case cases[] = {
        {"counting down", 3, 1, 4, 5, false},
        {"last frame", 3, 1, 4, 1, false},
        {"time is up", 3, 1, 4, 0, true},
        {"smallest pad", 3, 1, 14, 5, false},
        {"pad sinking", 3, 1, 15, 5, true},
        {"on the goal", lastColumn, 0, 0, 5, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        CalmField();
        RestAt(2, 2);
        cells[t.c][t.r].stage = t.stage;
        items[0] = {static_cast<int16_t>(t.c), static_cast<int16_t>(t.r), Points500, t.timer};
        UpdateGame();
        if (t.emptied) {
            EXPECT_EQ(items[0].column, -1);
            EXPECT_GE(items[0].timer, 50);
            EXPECT_LT(items[0].timer, 350);
        } else {
            EXPECT_EQ(items[0].column, t.c);
            EXPECT_EQ(items[0].timer, t.timer - 1);
        }
    }
}

TEST_F(ItemTest, NothingChangesBeforePlayStartsOrAfterTheGameEnds) {
    for (int16_t p : {Ready, GameOver}) {
        SCOPED_TRACE(p);
        CalmField();
        phase = p;
        items[0] = {3, 1, Points100, 7};
        items[1] = {-1, 0, 0, 0};
        energyTick = 0;
        energy = 40;
        for (int i = 0; i < 20; ++i) UpdateGame();
        EXPECT_EQ(items[0].timer, 7);
        EXPECT_EQ(items[1].column, -1);
        EXPECT_EQ(energy, 40);
    }
}

}  // namespace
}  // namespace rulestest
