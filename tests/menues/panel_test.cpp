// The panel on the title screen: slide paths, clipping at the screen edges, and the
// save-under that keeps every composed frame equal to a full redraw.
#include "menues/panel.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/input.h"
#include "core/settings.h"
#include "menues/pages.h"
#include "menues_fixture.h"
#include "platform/surface.h"
#include "routs/display.h"

namespace {

using menues::PanelPath;
using menues_test::At;
using menues_test::kKey;

std::vector<menues::PathPoint> PathPoints() {
    std::vector<menues::PathPoint> v;
    // An x of -1 ends the path, so no real point may have that x. The bound covers a path that
    // fills the whole array.
    for (int i = 0; i < menues::kPathPoints && PanelPath[i].x != -1; ++i) v.push_back(PanelPath[i]);
    return v;
}

// Sets the resting place to the centre of the screen, for 200 x 126 at 320 - 100 = 220 and 240 -
// 63 = 177. It neither draws the page nor moves PanelX and PanelY; tests that compose a frame do
// that themselves.
void SetPage(int16_t page, int16_t w, int16_t h) {
    menues::CurrentPage = page;
    menues::PanelWidth = w;
    menues::PanelHeight = h;
    menues::PanelTargetX = static_cast<int16_t>(320 - w / 2);
    menues::PanelTargetY = static_cast<int16_t>(240 - h / 2);
}

class PanelPaths : public ::testing::Test {
  protected:
    // Path building needs only settings and menu state, so no display is set up. There is no
    // TearDown either: a test that changes a hook has to put it back itself.
    void SetUp() override { menues_test::ResetMenuState(); }
};

TEST_F(PanelPaths, MainMenuSlidesOutDownwardsAccelerating) {
    SetPage(menues::PageMain, 200, 126);
    // A leftover index from an earlier slide; building a path has to rewind it, or the new slide
    // would start in the middle.
    menues::PathIndex = 17;
    menues::BuildPanelPath(false, false);
    EXPECT_EQ(menues::PathIndex, 0);
    const auto p = PathPoints();
    // Each step is one pixel longer than the last until it reaches 8: 177 + 1 = 178, 178 + 2 =
    // 180, and so on to 205 + 8 = 213, then 8 every time.
    const int16_t first[10] = {177, 178, 180, 183, 187, 192, 198, 205, 213, 221};
    ASSERT_GT(p.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i].y, first[i]) << i;
    for (size_t i = 9; i < p.size(); ++i) EXPECT_EQ(p[i].y - p[i - 1].y, 8) << i;
    for (const auto& q : p) EXPECT_EQ(q.x, 220);
    // The limit is 480 plus one full step of 8. The path stops at the last point below it, here
    // 485, where the panel is already wholly under the screen's edge.
    EXPECT_LT(p.back().y, 488);
    EXPECT_GE(p.back().y + 8, 488);
    EXPECT_EQ(PanelPath[p.size()].x, -1);
}

TEST_F(PanelPaths, SlidingInWalksTheSamePathBackwards) {
    SetPage(menues::PageMain, 200, 126);
    menues::BuildPanelPath(false, false);
    const auto out = PathPoints();
    // Only the direction flag differs. Walked backwards, the acceleration becomes braking: the
    // last steps are 3, 2 and 1 pixels, ending on the resting place.
    menues::BuildPanelPath(false, true);
    const auto in = PathPoints();
    ASSERT_EQ(in.size(), out.size());
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(in[i].x, out[out.size() - 1 - i].x);
        EXPECT_EQ(in[i].y, out[out.size() - 1 - i].y);
    }
    EXPECT_EQ(in.back().y, 177);
}

TEST_F(PanelPaths, StepSizesFollowTheMotionSetting) {
    // Motions 0, 1 and 2 have their own top speeds, larger sideways than downwards. Values such as
    // 7 and 200 fall back to those of motion 0. Motion 3 switches sliding off and has its own
    // test.
    const struct {
        uint8_t motion;
        bool horizontal;
        int largest;
    } rows[] = {{0, true, 30},  {1, true, 40},  {2, true, 50}, {0, false, 8},
                {1, false, 12}, {2, false, 18}, {7, false, 8}, {200, true, 30}};
    for (const auto& r : rows) {
        shell::SettingsRecord.MenuMovement = r.motion;
        SetPage(menues::PageQuit, 200, 60);
        menues::PanelTargetX = menues::PanelTargetY = 0;  // long enough to reach full speed
        menues::PanelY = 210;
        menues::BuildPanelPath(r.horizontal, false);
        const auto p = PathPoints();
        ASSERT_GE(p.size(), 3u);
        int largest = 0;
        for (size_t i = 1; i < p.size(); ++i) {
            const int step = r.horizontal ? p[i].x - p[i - 1].x : p[i].y - p[i - 1].y;
            // Step i is i pixels long, capped at the top speed: motion 1 downwards goes 1, 2, 3 up
            // to 12 and then stays at 12.
            EXPECT_EQ(step, std::min<int>(static_cast<int>(i), r.largest));
            largest = std::max(largest, step);
            // The other coordinate must not change. A sideways path keeps the PanelY set above; a
            // vertical one stays at x 220 even though PanelTargetX is 0 here.
            EXPECT_EQ(r.horizontal ? p[i].y : p[i].x, r.horizontal ? 210 : 220);
        }
        // Sliding sideways the panel leaves the screen before it reaches full speed.
        if (!r.horizontal) {
            EXPECT_EQ(largest, r.largest) << int(r.motion);
        }
        const int edge = (r.horizontal ? 640 : 480) + r.largest;
        const int last = r.horizontal ? p.back().x : p.back().y;
        EXPECT_LT(last, edge);
        // p.size() is the number of the step that would come next. If that step did not reach the
        // limit, the path would have ended too early.
        EXPECT_GE(last + std::min<int>(static_cast<int>(p.size()), r.largest), edge);
    }
}

TEST_F(PanelPaths, MotionOffShowsTheRestingPlaceOnce) {
    shell::SettingsRecord.MenuMovement = 3;
    SetPage(menues::PageInfo, 360, 198);
    // Both directions give the same single point, so with motion off even sliding out leaves the
    // panel at its resting place.
    for (bool in : {true, false}) {
        menues::BuildPanelPath(false, in);
        EXPECT_EQ(PanelPath[0].x, 140);
        EXPECT_EQ(PanelPath[0].y, 141);
        EXPECT_EQ(PanelPath[1].x, -1);
        EXPECT_EQ(PanelPath[1].y, -1);
    }
}

TEST_F(PanelPaths, SlideStopsWhileTheProgramIsInTheBackground) {
    SetPage(menues::PageMain, 200, 126);
    menues::BuildPanelPath(false, true);
    const size_t n = PathPoints().size();
    int pumps = 0;
    // A lambda without captures can still use a static, and through this pointer it reaches the
    // local count. The pointer is set anew on each run because a static is initialised only once.
    static int* counter;
    counter = &pumps;
    shell::AppActive = 0;
    menues::MenuMessagePump = [] {
        // Three frames in the background, then back in front.
        if (++*counter == 3) shell::AppActive = 1;
    };
    menues::SlidePanel();
    // Left in place, the lambda would later count through a pointer to a local variable that no
    // longer exists.
    menues::MenuMessagePump = shell::ProcessMessages;
    // The first two pumps end with the program still in the background and move nothing. The third
    // brings it to the front, so that frame already shows the first point: 2 + n pumps in all.
    EXPECT_EQ(static_cast<size_t>(pumps), n + 2);
    EXPECT_EQ(menues::PanelX, 220);
    EXPECT_EQ(menues::PanelY, 177);
}

// ---- Composing ----

struct Snapshot {
    std::vector<uint16_t> page;  // the upper part of the panel surface
    int w, h;
};

// Copies the page as it is on the panel surface now, so it has to be taken after RedrawMenuScreen
// has drawn the page and before another one replaces it. The rows are stored w pixels wide without
// padding.
Snapshot TakePage() {
    Snapshot s{{}, menues::PanelWidth, menues::PanelHeight};
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) s.page.push_back(At(routs::PanelSurface, x, y));
    return s;
}

// The screen a full redraw would show: the title, the panel where it stands over the repair
// picture, and the pointer on top.
uint16_t Expected(const Snapshot& page, bool pointer, int x, int y) {
    uint16_t v = menues_test::TitleValue(x, y);
    // The panel's position is read at the time of the call, so a snapshot stays valid wherever the
    // panel moves.
    const int px = x - menues::PanelX, py = y - menues::PanelY;
    if (px >= 0 && py >= 0 && px < page.w && py < page.h) {
        const uint16_t p = page.page[static_cast<size_t>(py) * page.w + px];
        v = p != kKey ? p : menues_test::Title1Value(x, y);
    }
    const int qx = x - shell::MouseX, qy = y - shell::MouseY;
    if (pointer && qx >= 0 && qy >= 0 && qx < 11 && qy < 19) {
        // The pointer picture is 11 x 19 at (451, 131) of the sheet, and the mouse position is its
        // top left corner. With MouseX at -3, screen column 0 shows picture column 3. Magenta
        // pixels leave what lies below.
        const uint16_t g =
            shell::maingame.gfx.pixels[static_cast<size_t>(131 + qy) * 560 + 451 + qx];
        if (g != kKey) v = g;
    }
    return v;
}

// Counts the pixels of both buffers that differ from the full redraw.
int Mismatches(const Snapshot& page, bool pointer) {
    int bad = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint16_t e = Expected(page, pointer, x, y);
            // Composing has to leave the back buffer and the visible screen alike, so both are
            // compared, and one wrong position can count twice.
            bad += At(routs::BackBuffer, x, y) != e;
            bad += At(routs::PrimarySurface, x, y) != e;
        }
    return bad;
}

using Compose = menues_test::MenuDisplay;

TEST_F(Compose, EveryFrameOfSlidesEqualsAFullRedraw) {
    SetPage(menues::PageMain, 200, 126);
    menues::RedrawMenuScreen(0);
    const Snapshot page = TakePage();
    menues::PanelX = 220;
    menues::PanelY = 177;
    // Proves that the comparison can fail: the position is set, but no frame has been composed
    // with the panel there.
    ASSERT_GT(Mismatches(page, false), 0) << "the panel is not on the screen yet";
    std::vector<menues::PathPoint> points;
    // Each frame has to undo the one before it, so all points form one sequence: in, out, a jump
    // to the sideways path, then leaps across the screen. A pixel left behind by any frame shows
    // up in the next comparison.
    menues::BuildPanelPath(false, true);
    for (const auto& p : PathPoints()) points.push_back(p);
    menues::BuildPanelPath(false, false);
    for (const auto& p : PathPoints()) points.push_back(p);
    menues::PanelY = 240;
    menues::BuildPanelPath(true, false);  // out to the right
    for (const auto& p : PathPoints()) points.push_back(p);
    points.push_back({700, 100});  // wholly off, then back
    points.push_back({500, 400});  // cut on both edges
    points.push_back({220, 177});
    for (const auto& p : points) {
        menues::PanelX = p.x;
        menues::PanelY = p.y;
        menues::ComposeMenuFrame();
        ASSERT_EQ(Mismatches(page, false), 0) << p.x << "," << p.y;
    }
}

TEST_F(Compose, OffScreenPanelSavesNothingAndPartlyVisibleSavesItsVisiblePart) {
    SetPage(menues::PageMain, 200, 126);
    menues::RedrawMenuScreen(0);
    menues::PanelX = 220;
    // Row 480 is the first one below the screen, so nothing is visible and nothing is saved, which
    // PanelSave.x = -1 records.
    menues::PanelY = 480;
    menues::ComposeMenuFrame();
    EXPECT_EQ(menues::PanelSave.x, -1);
    menues::PanelX = 640;
    menues::PanelY = 100;
    menues::ComposeMenuFrame();
    EXPECT_EQ(menues::PanelSave.x, -1);
    menues::PanelX = 220;
    // Only 480 - 400 = 80 of the 126 rows are on the screen. In the next case 640 - 500 = 140
    // columns are, with the full height.
    menues::PanelY = 400;
    menues::ComposeMenuFrame();
    EXPECT_EQ(menues::PanelSave.x, 220);
    EXPECT_EQ(menues::PanelSave.y, 400);
    EXPECT_EQ(menues::PanelSave.w, 200);
    EXPECT_EQ(menues::PanelSave.h, 80);
    menues::PanelX = 500;
    menues::PanelY = 10;
    menues::ComposeMenuFrame();
    EXPECT_EQ(menues::PanelSave.w, 140);
    EXPECT_EQ(menues::PanelSave.h, 126);
}

TEST_F(Compose, AfterARestoreNoStalePixelsComeBack) {
    SetPage(menues::PageSettings, 200, 116);
    // The repaint after the loss goes through this handler, so it must be set before DisplayUsable
    // is called.
    routs::RedrawHandler = menues::RedrawMenuScreen;
    menues::RedrawMenuScreen(0);
    menues::PanelX = 220;
    menues::PanelY = 182;
    menues::ComposeMenuFrame();
    ASSERT_NE(menues::PanelSave.x, -1);
    platform::MarkAllSurfacesLost();
    ASSERT_TRUE(routs::DisplayUsable());  // restores and repaints through the handler
    // The saved pixels were lost with the surfaces. If the save stayed marked as valid, the next
    // frame would copy them back to the screen.
    EXPECT_EQ(menues::PanelSave.x, -1);
    const Snapshot page = TakePage();
    // The panel stood on rows 182 to 297, so at 300 it uncovers its old place completely and every
    // pixel there has to be the title again.
    menues::PanelY = 300;
    menues::ComposeMenuFrame();
    EXPECT_EQ(Mismatches(page, false), 0);
}

TEST_F(Compose, RedrawForATransitionShowsNothing) {
    SetPage(menues::PageMain, 200, 126);
    menues::RedrawMenuScreen(0);
    menues::PanelX = 220;
    menues::PanelY = 177;
    menues::ComposeMenuFrame();
    const std::vector<uint16_t> shown = routs::PrimarySurface->pixels;
    // Held back for this one redraw only: the new picture goes to the back buffer while the
    // visible screen keeps the old frame.
    routs::SuppressFlip = 1;
    menues::RedrawMenuScreen(1);
    routs::SuppressFlip = 0;
    EXPECT_EQ(routs::PrimarySurface->pixels, shown);
    // This point lay under the panel a moment ago. The redraw leaves the title without the panel,
    // so there is nothing to put back and the save is dropped.
    EXPECT_EQ(At(routs::BackBuffer, 300, 200), menues_test::TitleValue(300, 200));
    EXPECT_EQ(menues::PanelSave.x, -1);
}

class PointerCompose : public menues_test::MenuDisplay {
  protected:
    // The constructor runs before SetUp, which hands this value on before it initialises the
    // display. Set in the test body, it would come too late.
    PointerCompose() { software_ = 1; }
};

TEST_F(PointerCompose, PointerIsClippedAtEveryEdgeAndSavedUnder) {
    ASSERT_NE(routs::PointerSaveSurface, nullptr);
    SetPage(menues::PageMain, 200, 126);
    menues::RedrawMenuScreen(0);
    const Snapshot page = TakePage();
    menues::PanelX = 220;
    menues::PanelY = 177;
    // The saved rectangle is the pointer cut to the screen: at x -3 it keeps 11 - 3 = 8 columns
    // from x 0. (629, 461) is the last place where it fits whole, and at -11 its last column has
    // just left the screen.
    const struct {
        int16_t mx, my;
        int16_t x, y, w, h;  // the saved rectangle; x = -1: nothing drawn
    } rows[] = {
        {300, 200, 300, 200, 11, 19}, {635, 470, 635, 470, 5, 10}, {-3, 0, 0, 0, 8, 19},
        {629, 461, 629, 461, 11, 19}, {10, -5, 10, 0, 11, 14},     {-11, 10, -1, 0, 0, 0},
        {640, 10, -1, 0, 0, 0},       {100, 480, -1, 0, 0, 0},     {-20, -30, -1, 0, 0, 0},
        {0, 0, 0, 0, 11, 19},         {639, 479, 639, 479, 1, 1},  {225, 180, 225, 180, 11, 19},
    };
    for (const auto& r : rows) {
        shell::MouseX = r.mx;
        shell::MouseY = r.my;
        menues::ComposeMenuFrame();
        EXPECT_EQ(menues::PointerSave.x, r.x) << r.mx << "," << r.my;
        if (r.x != -1) {
            EXPECT_EQ(menues::PointerSave.y, r.y);
            EXPECT_EQ(menues::PointerSave.w, r.w);
            EXPECT_EQ(menues::PointerSave.h, r.h);
        }
        // The pointer jumps between rows while the panel stays put, so this also shows that the
        // previous pointer was fully removed, whether it stood on the title or on the panel.
        ASSERT_EQ(Mismatches(page, true), 0) << r.mx << "," << r.my;
    }
}

}  // namespace
