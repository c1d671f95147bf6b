// Frame boxes and screen transitions.
#include "routs/effects.h"

#include <gtest/gtest.h>

#include <set>

#include "core/rand.h"
#include "routs_fixture.h"

namespace {

using namespace routs;
using routs_test::At;
using routs_test::Fill;
using routs_test::SamePixels;
using routs_test::SheetValue;

constexpr uint16_t kBackground = 0xFFFF;

int Position(const RevealPoint& p) { return p.y * 16 + p.x; }

TEST(RevealOrder, EveryVariantIsAPermutationOfTheCell) {
    shell::SeedRandom(7);
    for (int variant : {0, 1, 2, 3, 4, 5, 7, 255}) {
        const RevealOrder order = BuildRevealOrder(static_cast<uint8_t>(variant));
        std::set<int> seen;
        for (const RevealPoint& p : order) {
            ASSERT_LT(p.x, 16);
            ASSERT_LT(p.y, 16);
            seen.insert(Position(p));
        }
        EXPECT_EQ(seen.size(), 256u) << variant;
    }
    EXPECT_EQ(Position(BuildRevealOrder(7)[17]), Position(BuildRevealOrder(4)[17]));
}

// The set of positions revealed by the first `steps` steps, as a predicate on (x, y).
template <typename Pred>
void ExpectFirstSteps(uint8_t variant, int steps, Pred revealed) {
    const RevealOrder order = BuildRevealOrder(variant);
    std::set<int> first;
    for (int k = 0; k < steps; ++k) first.insert(Position(order[k]));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(first.count(y * 16 + x) == 1, revealed(x, y))
                << "variant " << int(variant) << " after " << steps << " at " << x << "," << y;
}

TEST(RevealOrder, PartialRevealsFollowThePattern) {
    ExpectFirstSteps(0, 60, [](int x, int y) { return x == 0 || y == 0 || x == 15 || y == 15; });
    ExpectFirstSteps(2, 32, [](int x, int) { return x == 0 || x == 15; });
    ExpectFirstSteps(2, 64, [](int x, int) { return x <= 1 || x >= 14; });
    ExpectFirstSteps(3, 32, [](int, int y) { return y == 0 || y == 15; });
    ExpectFirstSteps(4, 16, [](int x, int) { return x == 0; });
    ExpectFirstSteps(7, 16, [](int x, int) { return x == 0; });
    const RevealOrder spiral = BuildRevealOrder(0);
    EXPECT_EQ(Position(spiral[1]), 1);
    EXPECT_EQ(Position(spiral[252]), 7 * 16 + 7);
    EXPECT_EQ(Position(spiral[255]), 8 * 16 + 7);
    const RevealOrder sweep = BuildRevealOrder(2);
    EXPECT_EQ(Position(sweep[1]), 15 * 16 + 15);  // right column from the bottom
    EXPECT_EQ(Position(sweep[3]), 14 * 16 + 15);
}

TEST(RevealOrder, RandomVariantDiffersFromRunToRun) {
    shell::SeedRandom(12345);
    const RevealOrder a = BuildRevealOrder(1);
    const RevealOrder b = BuildRevealOrder(1);
    int same = 0, sameAsColumns = 0;
    const RevealOrder columns = BuildRevealOrder(4);
    for (int k = 0; k < 256; ++k) {
        same += Position(a[k]) == Position(b[k]);
        sameAsColumns += Position(a[k]) == Position(columns[k]);
    }
    EXPECT_LT(same, 32);
    EXPECT_LT(sameAsColumns, 32);
}

class TransitionTest : public routs_test::HeadlessDisplay {
protected:
    void SetUp() override {
        HeadlessDisplay::SetUp();
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) At(BackBuffer, x, y) = static_cast<uint16_t>(1 + x + y * 7);
        Fill(PrimarySurface, 0);
    }
};

int TransitionRedraws = 0;
void CountRedraw(uint8_t) { ++TransitionRedraws; }

TEST_F(TransitionTest, EveryVariantRevealsTheWholeBackBuffer) {
    for (uint8_t variant : {0, 1, 2, 3, 4, 9}) {
        Fill(PrimarySurface, 0);
        RedrawHandler = CountRedraw;
        shell::LastCommand = 6;
        shell::PendingCommand = 3;
        ScreenTransition(variant);
        EXPECT_TRUE(SamePixels(PrimarySurface, BackBuffer)) << int(variant);
        EXPECT_EQ(RedrawHandler, &CountRedraw);
        EXPECT_EQ(shell::LastCommand, 0);
        EXPECT_EQ(shell::PendingCommand, 3);
    }
}

// Stops a transition after a number of steps: the display stops being usable.
int StopAfter = 0;
void StopAtStep(int step) {
    if (step == StopAfter) DisplayReady = 0;
}

// The positions of cell (c, r) that differ between primary and the untouched (zero) state.
std::set<int> RevealedInCell(int c, int r) {
    std::set<int> revealed;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (At(PrimarySurface, 16 * c + x, 16 * r + y) != 0) revealed.insert(y * 16 + x);
    return revealed;
}

// A partly done transition has revealed the same positions in all 1200 cells, and exactly
// those of the order's first steps.
TEST_F(TransitionTest, PartialRevealIsTheSameInEveryCell) {
    struct Case {
        uint8_t variant;
        int steps;
    } cases[] = {{0, 60}, {1, 100}, {2, 32}, {2, 64}, {3, 200}, {4, 16}};
    TransitionProgress = StopAtStep;
    for (const Case& c : cases) {
        Fill(PrimarySurface, 0);
        DisplayReady = 1;
        StopAfter = c.steps;
        shell::SeedRandom(99);
        const RevealOrder order = BuildRevealOrder(c.variant);
        shell::SeedRandom(99);
        ScreenTransition(c.variant);
        std::set<int> expected;
        for (int k = 0; k < c.steps; ++k) expected.insert(Position(order[k]));
        for (int r = 0; r < 30; ++r)
            for (int col = 0; col < 40; ++col)
                ASSERT_EQ(RevealedInCell(col, r), expected)
                    << "variant " << int(c.variant) << " cell " << col << "," << r;
        // Revealed pixels are the back buffer's.
        EXPECT_EQ(At(PrimarySurface, 16 * 39 + order[0].x, 16 * 29 + order[0].y),
                  At(BackBuffer, 16 * 39 + order[0].x, 16 * 29 + order[0].y));
    }
    TransitionProgress = nullptr;
    DisplayReady = 1;
}

TEST_F(TransitionTest, LostSurfacesDuringTheRevealAreRestoredWithoutRedraw) {
    TransitionRedraws = 0;
    RedrawHandler = CountRedraw;
    platform::MarkAllSurfacesLost();
    ScreenTransition(4);
    EXPECT_EQ(TransitionRedraws, 0);  // NoRedraw stood in the slot during the restore
    EXPECT_FALSE(PrimarySurface->lost);
    EXPECT_EQ(RedrawHandler, &CountRedraw);
}

TEST_F(TransitionTest, InactiveDisplayEndsTheTransitionAtOnce) {
    shell::AppActive = 0;
    ScreenTransition(0);
    EXPECT_EQ(At(PrimarySurface, 0, 0), 0);
}

void DrawForTransition(uint8_t full) {
    EXPECT_EQ(full, 1);
    EXPECT_EQ(SuppressFlip, 1);
    Fill(BackBuffer, 0x0777);
    PresentFrame();  // suppressed: the reveal shows the picture
}

TEST_F(TransitionTest, RedrawWithTransitionDrawsWithoutFlipThenReveals) {
    RedrawHandler = DrawForTransition;
    RedrawWithTransition();
    EXPECT_EQ(SuppressFlip, 0);
    EXPECT_EQ(At(PrimarySurface, 320, 240), 0x0777);
    EXPECT_TRUE(SamePixels(PrimarySurface, BackBuffer));
}

class FrameBoxTest : public routs_test::HeadlessDisplay {
protected:
    void SetUp() override {
        HeadlessDisplay::SetUp();
        Fill(BackBuffer, kBackground);
    }
    // The GfxSheet pixel drawn at (x, y), as sheet coordinates; (-1, -1) if untouched.
    std::pair<int, int> SourceAt(int x, int y) {
        const uint16_t v = At(BackBuffer, x, y);
        if (v == kBackground) return {-1, -1};
        return {(v - 1) % 560, (v - 1) / 560};
    }
};

TEST_F(FrameBoxTest, Width16HasNoEdgePiecesWidth40HasTwo) {
    const int s = 48;
    DrawFrameBox(BackBuffer, 1, 100, 50, 16, 16);
    EXPECT_EQ(SourceAt(100, 50), std::make_pair(s, 0));
    EXPECT_EQ(SourceAt(108, 50), std::make_pair(s + 8, 0));
    EXPECT_EQ(SourceAt(100, 58), std::make_pair(s, 8));
    EXPECT_EQ(SourceAt(115, 65), std::make_pair(s + 15, 15));
    EXPECT_EQ(SourceAt(116, 50), std::make_pair(-1, -1));

    Fill(BackBuffer, kBackground);
    DrawFrameBox(BackBuffer, 1, 10, 200, 40, 30);
    // Top edge: a 16-wide piece at offset 8, an 8-wide piece at offset 24, then the corner.
    EXPECT_EQ(SourceAt(18, 200), std::make_pair(s + 16, 0));
    EXPECT_EQ(SourceAt(33, 200), std::make_pair(s + 31, 0));
    EXPECT_EQ(SourceAt(34, 200), std::make_pair(s + 16, 0));
    EXPECT_EQ(SourceAt(41, 207), std::make_pair(s + 23, 7));
    EXPECT_EQ(SourceAt(42, 200), std::make_pair(s + 8, 0));
    EXPECT_EQ(SourceAt(34, 222), std::make_pair(s + 16, 8));  // bottom edge
    // Left and right edges of a box 30 high: one piece at offset 8, cut to 14 rows.
    EXPECT_EQ(SourceAt(10, 208), std::make_pair(s + 32, 0));
    EXPECT_EQ(SourceAt(10, 221), std::make_pair(s + 32, 13));
    EXPECT_EQ(SourceAt(10, 222), std::make_pair(s, 8));  // the bottom-left corner
    EXPECT_EQ(SourceAt(49, 215), std::make_pair(s + 47, 7));
    EXPECT_EQ(SourceAt(49, 229), std::make_pair(s + 15, 15));
    // The inside stays as it was.
    for (int y = 208; y < 222; ++y)
        for (int x = 18; x < 42; ++x) ASSERT_EQ(At(BackBuffer, x, y), kBackground);
}

TEST_F(FrameBoxTest, BoxesReachingPastTheScreenAreCut) {
    DrawFrameBox(BackBuffer, 1, 630, 470, 40, 40);  // would be refused, and fatal, uncut
    EXPECT_EQ(SourceAt(630, 470), std::make_pair(48, 0));
    EXPECT_EQ(SourceAt(639, 477), std::make_pair(48 + 16 + 1, 7));  // top edge, cut to 2
    EXPECT_EQ(SourceAt(630, 479), std::make_pair(48 + 32, 1));      // left edge, cut to 2
    EXPECT_EQ(SourceAt(639, 479), std::make_pair(-1, -1));          // corners lie beyond
    // Pieces that start beyond the screen are not drawn at all: nothing threw.
    BlitGfxTile(BackBuffer, 640, 0, 8, 8, 0, 0);
    BlitGfxTile(BackBuffer, 0, 480, 8, 8, 0, 0);
    EXPECT_EQ(SourceAt(0, 0), std::make_pair(-1, -1));
}

}  // namespace
