// Presenting only what changed: the change map, the picture's layout and pointer mapping on
// common displays, and the real presenter (SDL's dummy video driver, its framebuffer read
// back) showing exactly the primary surface after every frame of games and menu slides,
// across surface loss, focus loss and return, mode switches and exposes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "game/screen_fixture.h"
#include "main/window.h"
#include "menues/menues_fixture.h"
#include "platform/clock.h"
#include "platform/dirty.h"
#include "platform/events.h"
#include "platform/present.h"
#include "platform/window.h"
#include "support/autoplayer.h"

namespace {

using platform::ChangeMap;
using platform::Layout;
using platform::Rect;

// ---- The change map ----

// Every pixel is covered by exactly one rectangle when its tile was marked, by none otherwise.
TEST(ChangeMapTest, RectanglesCoverExactlyTheMarkedTilesOnce) {
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        const int w = round % 3 == 0 ? 400 : 640, h = round % 3 == 0 ? 396 : 480;
        ChangeMap map;
        map.Reset(w, h);
        std::vector<uint8_t> tile((w + 15) / 16 * ((h + 15) / 16), 0);
        const int marks = static_cast<int>(rng() % 12);
        for (int m = 0; m < marks; ++m) {
            // Some rectangles reach outside the picture or are empty: clipped, never an error.
            const int l = static_cast<int>(rng() % (w + 40)) - 20, t = static_cast<int>(rng() % (h + 40)) - 20;
            const int r = l + static_cast<int>(rng() % 200), b = t + static_cast<int>(rng() % 150);
            map.Mark(l, t, r, b);
            for (int y = std::max(t, 0); y < std::min(b, h); ++y)
                for (int x = std::max(l, 0); x < std::min(r, w); ++x) tile[(y / 16) * ((w + 15) / 16) + x / 16] = 1;
        }
        std::vector<Rect> rects;
        map.Rects(rects);
        std::vector<uint8_t> covered(static_cast<size_t>(w) * h, 0);
        for (const Rect& r : rects) {
            ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left < r.right && r.top < r.bottom);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) ++covered[static_cast<size_t>(y) * w + x];
        }
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                wrong += covered[static_cast<size_t>(y) * w + x] != tile[(y / 16) * ((w + 15) / 16) + x / 16];
        ASSERT_EQ(wrong, 0) << "round " << round;
        EXPECT_EQ(map.Empty(), rects.empty());
    }
}

TEST(ChangeMapTest, AddingAndClearingAndWholeMarks) {
    ChangeMap a, b;
    a.Reset(640, 480);
    b.Reset(640, 480);
    std::vector<Rect> rects;
    a.Rects(rects);
    EXPECT_TRUE(rects.empty());
    b.Mark(600, 470, 700, 500);  // the bottom right tile, clipped
    a.Add(b);
    a.Rects(rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].left, 592);
    EXPECT_EQ(rects[0].bottom, 480);
    a.MarkAll();
    a.Rects(rects);
    ASSERT_EQ(rects.size(), 1u);  // one rectangle, not 30 rows of it
    EXPECT_EQ(rects[0].right - rects[0].left, 640);
    EXPECT_EQ(rects[0].bottom - rects[0].top, 480);
    a.Clear();
    EXPECT_TRUE(a.Empty());
    ChangeMap other;
    other.Reset(100, 100);
    other.MarkAll();
    a.Add(other);  // a map of another size: everything counts as changed
    a.Rects(rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].right, 640);
}

// Marked tiles whose pixels are the same in both pictures are dropped; a single differing
// pixel, at an edge tile that is cut by the picture's border, keeps its tile.
TEST(ChangeMapTest, TilesWithTheSamePixelsAreDropped) {
    const int w = 630, h = 475, pitch = 632;  // cut tiles at the right and bottom edges
    std::vector<uint16_t> a(static_cast<size_t>(pitch) * h, 7), b = a;
    for (const auto& spot : {std::pair<int, int>{629, 474}, {0, 0}, {300, 17}}) {
        b = a;
        b[static_cast<size_t>(spot.second) * pitch + spot.first] = 8;
        b[static_cast<size_t>(spot.second) * pitch + 631] = 9;  // row padding: not compared
        ChangeMap map;
        map.Reset(w, h);
        map.MarkAll();
        map.DropEqualTiles(a.data(), pitch, b.data(), pitch);
        std::vector<Rect> rects;
        map.Rects(rects);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0].left, spot.first / 16 * 16);
        EXPECT_EQ(rects[0].top, spot.second / 16 * 16);
        b = a;
        map.MarkAll();
        map.DropEqualTiles(a.data(), pitch, b.data(), pitch);
        EXPECT_TRUE(map.Empty());
    }
}

// ---- Layout and pointer mapping ----

TEST(LayoutTest, FullScreenFillsWithWholeMultiplesWhereTheyFill) {
    struct Case {
        int w, h;
        bool wholeOnly;
        Layout expected;
    };
    const Case cases[] = {
        {640, 480, false, {0, 0, 640, 480, 1, true}},
        {1920, 1200, false, {320, 120, 1280, 960, 2, true}},   // 4/5 of the height: kept
        {1920, 1080, false, {320, 60, 1280, 960, 2, true}},
        {1920, 1280, false, {107, 0, 1706, 1280, 2, false}},   // 2x would cover 3/4: too little
        {1280, 1024, false, {0, 32, 1280, 960, 2, true}},
        {2560, 1440, false, {320, 0, 1920, 1440, 3, true}},
        {1024, 768, false, {0, 0, 1024, 768, 1, false}},       // 1x would leave 62 %
        {1366, 768, false, {171, 0, 1024, 768, 1, false}},
        {1600, 900, false, {200, 0, 1200, 900, 1, false}},
        {1024, 768, true, {192, 144, 640, 480, 1, true}},      // INTEGER
        {1366, 768, true, {363, 144, 640, 480, 1, true}},
        {320, 240, false, {0, 0, 320, 240, 1, false}},         // a small window
        {320, 240, true, {0, 0, 320, 240, 1, false}},          // no whole multiple fits
    };
    for (const Case& c : cases) {
        const Layout l = platform::ComputeLayout(c.w, c.h, c.wholeOnly);
        EXPECT_EQ(l.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(l.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(l.w, c.expected.w) << c.w << "x" << c.h;
        EXPECT_EQ(l.h, c.expected.h) << c.w << "x" << c.h;
        EXPECT_EQ(l.prescale, c.expected.prescale) << c.w << "x" << c.h;
        EXPECT_EQ(l.whole, c.expected.whole) << c.w << "x" << c.h;
    }
}

// The window mode's whole multiple: picture and frame inside the usable area, whole.
TEST(LayoutTest, TheWindowFitsTheUsableAreaWithItsFrame) {
    struct Case {
        const char* what;
        int usableW, usableH, frameW, frameH, scale;
    };
    const Case cases[] = {
        {"1280 x 1024, a 20-pixel panel, a thin frame", 1280, 1004, 2, 24, 1},
        {"1280 x 1024 without a window manager", 1280, 1024, 0, 0, 2},
        {"the frame just fits", 1282, 984, 2, 24, 2},
        {"one pixel short", 1281, 984, 2, 24, 1},
        {"1920 x 1080, a top bar", 1920, 1053, 0, 37, 2},
        {"1366 x 768, a 40-pixel panel", 1366, 728, 2, 30, 1},
        {"2560 x 1440, a 48-pixel panel", 2560, 1392, 2, 30, 2},
        {"3840 x 2160, a 48-pixel panel", 3840, 2112, 2, 30, 4},
        {"smaller than one picture", 800, 450, 2, 24, 1},
        {"nothing known", 0, 0, 0, 0, 1},
        {"nonsense", -5, 1000000, -3, -3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::WindowedScale(c.usableW, c.usableH, c.frameW, c.frameH), c.scale) << c.what;
}

TEST(LayoutTest, PointerPositionsMapOntoThePicture) {
    struct Case {
        int w, h;
        bool wholeOnly;
        int ox, oy, x, y;
    };
    const Case cases[] = {
        {1024, 768, false, 0, 0, 0, 0},         {1024, 768, false, 1023, 767, 639, 479},
        {1024, 768, false, 512, 384, 320, 240}, {1024, 768, false, 1, 1, 0, 0},
        {1024, 768, false, 2, 2, 1, 1},         {1366, 768, false, 171, 0, 0, 0},
        {1366, 768, false, 100, 400, 0, 250},   {1366, 768, false, 1194, 767, 639, 479},
        {1366, 768, false, 1365, 10, 639, 6},   {1366, 768, false, 683, 384, 320, 240},
        {1920, 1200, false, 320, 120, 0, 0},    {1920, 1200, false, 322, 123, 1, 1},
        {1920, 1200, false, 1599, 1079, 639, 479}, {1024, 768, true, 192, 144, 0, 0},
        {1024, 768, true, 831, 623, 639, 479},  {640, 480, false, 639, 0, 639, 0},
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        platform::OutputToPicture(platform::ComputeLayout(c.w, c.h, c.wholeOnly), c.ox, c.oy, x, y);
        EXPECT_EQ(x, c.x) << c.w << "x" << c.h << " at " << c.ox << "," << c.oy;
        EXPECT_EQ(y, c.y) << c.w << "x" << c.h << " at " << c.ox << "," << c.oy;
    }
}

// Whole multiples copy pixels; between them every output pixel blends at most two
// neighbouring picture pixels, and only where two meet (at most one blended output pixel per
// picture pixel edge: crisp), and each picture pixel knows the output pixels it reaches.
TEST(LayoutTest, SamplingIsExactForWholeMultiplesAndCrispBetween) {
    platform::AxisSampling s;
    s.Build(640, 1280);
    for (int d = 0; d < 1280; ++d) {
        ASSERT_EQ(s.first[d], d / 2);
        ASSERT_EQ(s.weight[d], 0);
    }
    for (const int target : {1024, 1200, 1600, 320}) {
        s.Build(640, target);
        int blended = 0;
        for (int d = 0; d < target; ++d) {
            ASSERT_LE(s.first[d], s.second[d]);
            ASSERT_LE(s.second[d] - s.first[d], target < 640 ? 2 : 1);
            blended += s.weight[d] != 0;
            ASSERT_TRUE(s.lowest[s.first[d]] <= d && d <= s.highest[s.first[d]]);
        }
        if (target > 640) {
            EXPECT_LE(blended, 639) << target;
        }
        EXPECT_EQ(s.first[0], 0);
        EXPECT_EQ(s.second[target - 1], 639);
    }
}

// The scaling copy's shortcuts (repeated rows copied, rows blended from two kept rows) give
// what blending every output pixel from its four picture pixels gives, for whole pictures
// and for small areas at odd places.
TEST(LayoutTest, ScaledAreasEqualPixelByPixelBlending) {
    std::vector<uint32_t> picture(640 * 480);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    auto mix = [](uint32_t a, uint32_t b, uint32_t w) {
        uint32_t out = 0;
        for (int shift : {0, 8, 16}) {
            const uint32_t ca = a >> shift & 255, cb = b >> shift & 255;
            out |= ((ca * (256 - w) + cb * w) >> 8) << shift;
        }
        return out;
    };
    for (const int w : {1024, 1280, 1920, 800, 320}) {
        const int h = w * 3 / 4;
        platform::AxisSampling sx, sy;
        sx.Build(640, w);
        sy.Build(480, h);
        std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0xDEAD);
        const Rect areas[] = {{0, 0, w, h}, {3, 5, 70, 41}, {4, 2, 37, 30}, {w - 17, h - 9, w, h}};
        for (const Rect& a : areas) {
            platform::ScaleArea(picture.data(), sx, sy, a.left, a.right, a.top, a.bottom, out.data(), w);
            int wrong = 0;
            for (int y = a.top; y < a.bottom; ++y)
                for (int x = a.left; x < a.right; ++x) {
                    const uint32_t* r0 = &picture[static_cast<size_t>(sy.first[y]) * 640];
                    const uint32_t* r1 = &picture[static_cast<size_t>(sy.second[y]) * 640];
                    const uint32_t top = mix(r0[sx.first[x]], r0[sx.second[x]], sx.weight[x]);
                    const uint32_t bottom = mix(r1[sx.first[x]], r1[sx.second[x]], sx.weight[x]);
                    wrong += out[static_cast<size_t>(y) * w + x] != mix(top, bottom, sy.weight[y]);
                }
            ASSERT_EQ(wrong, 0) << w << " area at " << a.left << "," << a.top;
        }
    }
}

// A frame loop that polls right after each cadence step takes an event at the first step at or
// after its arrival; a rest lets only the steps before that one go by.
TEST(CadenceTest, StepsBeforeAnArrival) {
    struct Row {
        uint64_t now, steps;
    } const rows[] = {{900, 0}, {1000, 0}, {1001, 0}, {1100, 0}, {1101, 1}, {1300, 2}, {1301, 3}};
    for (const Row& r : rows) EXPECT_EQ(platform::StepsBefore(1000, 100, r.now), r.steps) << r.now;
}

// ---- The real presenter ----

uint32_t Xrgb(uint16_t p) {
    const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Pixels where what the window shows differs from the primary surface, and where the back
// buffer differs from it (after a flip they must agree).
void ExpectShownIsPrimary(const std::string& where, bool flipped) {
    std::vector<uint32_t> shown;
    ASSERT_TRUE(platform::ReadShownPicture(shown)) << where;
    int stale = 0, unflipped = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint16_t p = testsupport::At(routs::PrimarySurface, x, y);
            stale += shown[static_cast<size_t>(y) * 640 + x] != Xrgb(p);
            unflipped += flipped && testsupport::At(routs::BackBuffer, x, y) != p;
        }
    ASSERT_EQ(stale, 0) << where;
    ASSERT_EQ(unflipped, 0) << where;
}

// Where the scale is not a whole multiple: the window equals a full repaint of the same picture.
void ExpectWindowIsFullRepaint(const std::string& where) {
    std::vector<uint32_t> before, after;
    int w = 0, h = 0, w2 = 0, h2 = 0;
    ASSERT_TRUE(platform::ReadWindowPixels(before, w, h)) << where;
    platform::RepaintWindow();
    ASSERT_TRUE(platform::ReadWindowPixels(after, w2, h2)) << where;
    ASSERT_EQ(w, w2);
    ASSERT_EQ(h, h2);
    int stale = 0;
    for (size_t i = 0; i < before.size(); ++i) stale += before[i] != after[i];
    ASSERT_EQ(stale, 0) << where;
}

void CheckPresented(const std::string& where, bool flipped = true) {
    if (platform::ShownLayout().whole)
        ExpectShownIsPrimary(where, flipped);
    else
        ExpectWindowIsFullRepaint(where);
}

// Opens SDL's dummy video with a 640 x 480 window before the display is made for real.
void OpenWindow() {
    ASSERT_TRUE(platform::InitVideo());
    ASSERT_TRUE(platform::CreateGameWindow("Vantrel Marivolant", true));
    routs::DisplayHeadless = false;
    routs::InitDisplay();
}

void CloseWindow() {
    routs::ShutdownDisplay();
    routs::DisplayHeadless = true;
    platform::DestroyGameWindow();
    platform::ShutdownVideo();
}

class PresentedGame : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        OpenWindow();
        shell::InGame = 1;
        shell::StartupComplete = 1;
        savedWait = shell::DeactivationWaitMs;
        shell::DeactivationWaitMs = 0;
    }
    void TearDown() override {
        shell::InGame = 0;
        shell::StartupComplete = 0;
        shell::DeactivationWaitMs = savedWait;
        platform::SetWholeMultipleScaling(false);
        CloseWindow();
        ScreenTest::TearDown();
    }
    uint32_t savedWait = 0;
};

TEST_F(PresentedGame, EveryFrameShowsThePrimarySurfaceThroughLossModeSwitchAndExpose) {
    StartGameAt(2);
    CheckPresented("first picture");
    int checked = 0;
    testsupport::RunFrames(900, [&](int frame) {
        switch (frame) {
            case 150: platform::MarkAllSurfacesLost(); break;  // a reset: restore and redraw
            case 250: {  // the focus goes and comes back
                shell::HandleEvent({platform::EventKind::FocusLost, 0, 0, 0});
                shell::HandleEvent({platform::EventKind::FocusGained, 0, 0, 0});
                shell::Paused = 0;
                break;
            }
            case 350: platform::ToggleFullscreen(); break;  // the dummy display's own size
            case 500: platform::ToggleFullscreen(); break;
            case 600: platform::RepaintWindow(); break;  // an expose
            case 700: platform::SetWholeMultipleScaling(true); platform::ToggleFullscreen(); break;
            case 800: platform::ToggleFullscreen(); break;
            default: break;
        }
        game::RenderGameFrame();
        // Between whole multiples a full repaint would hide what the next frames leave behind:
        // compare only every tenth frame there.
        if (platform::ShownLayout().whole || frame % 10 == 0) {
            CheckPresented("frame " + std::to_string(frame));
            ++checked;
        }
        return !HasFatalFailure();
    });
    EXPECT_GT(checked, 600);
}

TEST_F(PresentedGame, FullScreenFillsTheDummyDisplay) {
    StartGameAt(0);
    platform::ToggleFullscreen();
    game::RenderGameFrame();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::ReadWindowPixels(pixels, w, h));
    const Layout l = platform::ShownLayout();
    EXPECT_EQ(l.w * 3, l.h * 4);
    EXPECT_GE(l.h, h * 97 / 100) << w << "x" << h;
    // The border, if any, is black; inside the picture a row of it is not all black.
    if (l.x > 0) {
        EXPECT_EQ(pixels[0], 0u);
    }
    int lit = 0;
    for (int x = l.x; x < l.x + l.w; ++x) lit += pixels[static_cast<size_t>(l.y + l.h / 2) * w + x] != 0;
    EXPECT_GT(lit, l.w / 2);
    CheckPresented("full screen");
}

// Changes presented while the window's framebuffer was unavailable are already in the shadow
// copy: the next present shows them, with changes of its own or with none.
TEST(PresenterTest, ChangesThatFoundNoOutputAreShownByTheNextPresent) {
    ASSERT_TRUE(platform::InitVideo());
    ASSERT_TRUE(platform::CreateGameWindow("Vantrel Marivolant", true));
    ASSERT_TRUE(platform::OpenPresenter());
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::ReadWindowPixels(shown, w, h)) << "the framebuffer path is tested";
    std::vector<uint16_t> picture(640 * 480, 0x1234);
    const auto fill = [&picture](const Rect& r, uint16_t colour) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) picture[static_cast<size_t>(y) * 640 + x] = colour;
    };
    const Rect whole{0, 0, 640, 480}, lost{16, 16, 112, 96}, later{320, 320, 336, 336};
    for (const bool laterChanges : {true, false}) {
        SCOPED_TRACE(laterChanges ? "a present with changes" : "a present without changes");
        fill(whole, 0x1234);
        platform::PresentChanges(picture.data(), 640, &whole, 1, false);
        fill(lost, laterChanges ? 0xF800 : 0x001F);
        platform::WithholdOutput(true);
        platform::PresentChanges(picture.data(), 640, &lost, 1, false);
        platform::WithholdOutput(false);
        if (laterChanges) fill(later, 0x07E0);
        platform::PresentChanges(picture.data(), 640, &later, laterChanges ? 1 : 0, false);
        ASSERT_TRUE(platform::ReadShownPicture(shown));
        int stale = 0;
        for (size_t i = 0; i < shown.size(); ++i) stale += shown[i] != Xrgb(picture[i]);
        EXPECT_EQ(stale, 0);
    }
    platform::DestroyGameWindow();
    platform::ShutdownVideo();
}

class PresentedMenus : public menues_test::MenuDisplay {
protected:
    void SetUp() override {
        MenuDisplay::SetUp();
        OpenWindow();
    }
    void TearDown() override {
        CloseWindow();
        MenuDisplay::TearDown();
    }
};

// A reveal sends only the rows it revealed; at each of its shows, in every order, the window
// still holds exactly the primary surface, and a loss in the middle shows it whole.
TEST_F(PresentedMenus, EveryShowOfARevealHoldsThePrimary) {
    for (const bool whole : {true, false}) {
        for (uint8_t variant = 0; variant < 5; ++variant) {
            const std::string where = "variant " + std::to_string(variant) + (whole ? "" : " 1024");
            if (!whole) platform::ToggleFullscreen();
            routs::CopyPicture(routs::BackBuffer, 0, 0, 640, 480, shell::maingame.title, 0, 0);
            routs::PresentFrame();
            routs::CopyPicture(routs::BackBuffer, 0, 0, 640, 480, shell::maingame.title1, 0, 0);
            static int shows;
            shows = 0;
            routs::TransitionProgress = [](int k) {
                if (k == 101) platform::MarkAllSurfacesLost();
                if (k % 4 != 0) return;
                CheckPresented("step " + std::to_string(k), false);
                ++shows;
            };
            routs::ScreenTransition(variant);
            routs::TransitionProgress = nullptr;
            EXPECT_EQ(shows, 64) << where;
            if (!whole) platform::ToggleFullscreen();
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(PresentedMenus, EveryFrameOfSlidesAndTransitionsIsShownWhole) {
    menues::CurrentPage = menues::PageMain;
    menues::PanelWidth = 200;
    menues::PanelHeight = 126;
    menues::PanelTargetX = 220;
    menues::PanelTargetY = 177;
    menues::RedrawMenuScreen(0);
    CheckPresented("menu drawn");
    int steps = 0;
    routs::TransitionProgress = [](int) {
        CheckPresented("transition step", false);
    };
    routs::RedrawHandler = menues::RedrawMenuScreen;
    routs::RedrawWithTransition();
    routs::TransitionProgress = nullptr;
    CheckPresented("after the transition");
    for (const bool horizontal : {false, true}) {
        for (const bool slideIn : {true, false}) {
            menues::BuildPanelPath(horizontal, slideIn);
            for (int i = 0; i < menues::kPathPoints && menues::PanelPath[i].x != -1; ++i) {
                menues::PanelX = menues::PanelPath[i].x;
                menues::PanelY = menues::PanelPath[i].y;
                menues::ComposeMenuFrame();
                CheckPresented("slide step " + std::to_string(i));
                ++steps;
                if (i == 5 && horizontal) platform::MarkAllSurfacesLost();
                if (i == 7 && !slideIn) platform::ToggleFullscreen();
            }
        }
    }
    EXPECT_GT(steps, 20);
    // At rest nothing is converted or sent again, and what is shown stays right.
    for (int i = 0; i < 5; ++i) menues::ComposeMenuFrame();
    CheckPresented("at rest");
    // With nothing arriving a rest lets all its frames go by (none when it starts late, as on
    // a loaded machine), and the window still shows the picture.
    int whole = 0;
    for (int i = 0; i < 6 && whole == 0; ++i) {
        menues::ComposeMenuFrame();
        const int passed = platform::RestFrames(3);
        ASSERT_TRUE(passed == 0 || passed == 3) << passed;
        whole += passed == 3;
    }
    EXPECT_EQ(whole, 1);
    CheckPresented("after a rest");
}

}  // namespace
