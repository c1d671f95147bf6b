// The frame pass: blinking texts, pause, clipping at the screen edges, the save places.
#include <vector>

#include "screen_fixture.h"

namespace screentest {
namespace {

using routs::BackBuffer;
using routs::PanelSurface;

class FrameTest : public ScreenTest {};

// The texts on PanelSurface keyed over the screen at (x, y): every non-key pixel shows.
bool ShowsPanelText(int x, int y, int sx, int sy, int w) {
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < w; ++i) {
            const uint16_t p = At(PanelSurface, sx + i, sy + j);
            if (p != kKey && At(BackBuffer, x + i, y + j) != p) return false;
        }
    return true;
}

TEST_F(FrameTest, ReadyBannerAndStartHintBlinkOutOfStep) {
    StartGameAt(0);
    ASSERT_EQ(game::phase, game::Ready);
    ASSERT_GT(game::readyTextWidth, 0);
    game::bannerBlink = 0;  // as a new session has them before its first frame pass
    game::hintBlink = 25;
    std::vector<bool> banner, hint;
    for (int f = 1; f <= 102; ++f) {
        game::RenderGameFrame();
        banner.push_back(game::bannerSave.x != -1);
        hint.push_back(game::hintTextSave.x != -1);
        if (banner.back()) {
            EXPECT_EQ(game::bannerSave.x, 320 - game::readyTextWidth / 2);
            EXPECT_EQ(game::bannerSave.y, 192);
            EXPECT_TRUE(ShowsPanelText(game::bannerSave.x, 192, 0, 0, game::readyTextWidth)) << f;
        }
        if (hint.back()) {
            EXPECT_EQ(game::hintTextSave.y, 212);
            EXPECT_TRUE(ShowsPanelText(game::hintTextSave.x, 212, 0, 32, game::hintTextWidth)) << f;
        }
    }
    // Frames are counted from 1; the banner counter starts at 0, the hint's at 25; both run
    // 0..50 and show 36 and 35 counts of each 51.
    auto visible = [](const std::vector<bool>& v, int frame) { return v[frame - 1]; };
    EXPECT_TRUE(visible(banner, 1) && visible(banner, 35));
    EXPECT_FALSE(visible(banner, 36) || visible(banner, 50));
    EXPECT_TRUE(visible(banner, 51) && visible(banner, 86));
    EXPECT_FALSE(visible(banner, 87));
    EXPECT_TRUE(visible(hint, 1) && visible(hint, 9));
    EXPECT_FALSE(visible(hint, 10) || visible(hint, 25));
    EXPECT_TRUE(visible(hint, 26) && visible(hint, 60));
    EXPECT_FALSE(visible(hint, 61));
    int bannerOn = 0, hintOn = 0;
    for (int f = 1; f <= 51; ++f) {
        bannerOn += visible(banner, f);
        hintOn += visible(hint, f);
    }
    EXPECT_EQ(bannerOn, 36);
    EXPECT_EQ(hintOn, 35);
}

TEST_F(FrameTest, GameOverBlinksLowerAndNoHintAfterPlayStarted) {
    StartGameAt(0);
    game::startHint = false;
    game::phase = game::GameOver;
    game::bannerBlink = 0;
    game::RenderGameFrame();
    EXPECT_EQ(game::bannerSave.y, 204);
    EXPECT_EQ(game::bannerSave.x, 320 - game::gameOverTextWidth / 2);
    EXPECT_TRUE(ShowsPanelText(game::bannerSave.x, 204, game::readyTextWidth, 0,
                               game::gameOverTextWidth));
    EXPECT_EQ(game::hintTextSave.x, -1);
}

TEST_F(FrameTest, PauseFreezesPadsAndHazardsButObjectsStayDrawn) {
    StartGameAt(10);
    game::phase = game::Playing;
    game::jumpStep = 0;
    game::figureX = game::cellWidth / 2;  // on the start cell
    game::hazards[0] = {1, 200, 100, 2, 0};  // its frame would advance this frame
    for (int c = 0; c <= game::lastColumn; ++c)
        for (int r = 0; r <= game::lastRow; ++r) game::cells[c][r].timer = 0;
    game::items[1] = {3, 2, game::Points500, 100};
    shell::Paused = 1;
    game::pauseBlink = 0;
    const GameState before = Capture();
    for (int f = 0; f < 40; ++f) game::RenderGameFrame();
    EXPECT_EQ(std::memcmp(before.cells, game::cells, sizeof game::cells), 0);
    EXPECT_EQ(game::hazards[0].frame, 2);
    EXPECT_EQ(game::hazards[0].frameTimer, 0);
    EXPECT_NE(game::figureSave.x, -1);
    EXPECT_NE(game::hazardSave[0].x, -1);
    EXPECT_NE(game::itemSave[1].x, -1);
    EXPECT_EQ(game::bannerSave.x, -1);
    // The pause text blinks at 204 through the hint's record; frame 40 is in its dark part.
    EXPECT_EQ(game::pauseBlink, 40);
    EXPECT_EQ(game::hintTextSave.x, -1);
    for (int f = 0; f < 11; ++f) game::RenderGameFrame();  // counter wraps to 0: shown
    EXPECT_EQ(game::pauseBlink, 0);
    EXPECT_EQ(game::hintTextSave.y, 204);
    EXPECT_TRUE(ShowsPanelText(game::hintTextSave.x, 204, 0, 16, game::pauseTextWidth));
    // Unpaused, the pause counter starts again from 0 and the field moves on.
    shell::Paused = 0;
    game::RenderGameFrame();
    EXPECT_EQ(game::pauseBlink, 0);
    EXPECT_EQ(game::hazards[0].frame, 3);  // the timer ran out: -1 becomes 5, next frame
    EXPECT_EQ(game::hazards[0].frameTimer, 5);
}

// A hazard, a marker and the figure partly off the field: the visible part of each shows the
// right part of its sprite, and nothing lands outside the field or the screen.
TEST_F(FrameTest, ObjectsAtTheEdgesAreCutAndTheirSourceMovesAlong) {
    StartGameAt(6);  // 53 x 53 cells: markers stick out above the top row
    game::phase = game::Playing;
    game::cells[4][0].marker = 3;
    game::cells[5][game::lastRow].marker = 2;  // reaches below the field
    game::hazards[0] = {3, -5, 200, 0, 3};     // leaving to the left
    game::hazards[1] = {0, 300, 3, 0, 3};      // leaving at the top
    shell::Paused = 1;                         // keep everything where it is
    const std::vector<uint16_t> status(BackBuffer->pixels.begin() + 424 * BackBuffer->pitch,
                                       BackBuffer->pixels.end());
    const std::vector<uint16_t> before = BackBuffer->pixels;
    game::RenderGameFrame();

    auto keyedShows = [&](const platform::Picture& sheet, int x, int y, int w, int h, int sx,
                          int sy) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const uint16_t p = PictureAt(sheet, sx + i, sy + j);
                const uint16_t want = p == kKey ? before[(y + j) * BackBuffer->pitch + x + i] : p;
                if (At(BackBuffer, x + i, y + j) != want) return false;
            }
        return true;
    };
    // Marker in the top row: centred 13 rows above the screen, so rows 13..79 show.
    const int mx = game::CentredX(4, 12), my = game::CentredY(0, 80);
    ASSERT_EQ(my, -13);
    EXPECT_EQ(game::markerSave[0].x, mx);
    EXPECT_EQ(game::markerSave[0].y, 0);
    EXPECT_EQ(game::markerSave[0].h, 67);
    const routs::SheetRect m3 = routs::MarkerSprite(3);
    EXPECT_TRUE(keyedShows(shell::maingame.frogs, mx, 0, 12, 67, m3.x, m3.y + 13));
    // Marker in the bottom row: cut at y 424.
    const int by = game::CentredY(game::lastRow, 80);
    EXPECT_EQ(game::markerSave[1].y, by);
    EXPECT_EQ(game::markerSave[1].h, 424 - by);
    // Hazard going left at x -5: 30 wide, so columns 20..29 show at x 0..9.
    EXPECT_EQ(game::hazardSave[0].x, 0);
    EXPECT_EQ(game::hazardSave[0].w, 10);
    EXPECT_TRUE(keyedShows(shell::maingame.gfx, 0, 188, 10, 24, routs::kHazardHorizontal.x + 20,
                           routs::kHazardTop));
    // Hazard going up at y 3: 29 high, so rows 11..28 show at y 0..17.
    EXPECT_EQ(game::hazardSave[1].y, 0);
    EXPECT_EQ(game::hazardSave[1].h, 18);
    EXPECT_TRUE(keyedShows(shell::maingame.gfx, 288, 0, 24, 18, routs::kHazardVertical.x,
                           routs::kHazardTop + 11));
    // The figure waits left of the start cell: only its right columns show.
    const int fx = game::figureX - 33 + game::fieldOriginX;
    ASSERT_LT(fx, 0);
    EXPECT_EQ(game::figureSave.x, 0);
    EXPECT_EQ(game::figureSave.w, 66 + fx);
    const std::vector<uint16_t> statusAfter(BackBuffer->pixels.begin() + 424 * BackBuffer->pitch,
                                            BackBuffer->pixels.end());
    EXPECT_TRUE(status == statusAfter) << "a field object reached the status bar";

    // Further out nothing is drawn at all and no record is taken.
    game::hazards[0].x = -40;
    game::hazards[1].y = -20;
    game::RenderGameFrame();
    EXPECT_EQ(game::hazardSave[0].x, -1);
    EXPECT_EQ(game::hazardSave[1].x, -1);
}

TEST_F(FrameTest, OddValuesNeverCopyOutsideASurface) {
    // State no game produces; a refused copy would end the program, so reaching the end of
    // the test is the check, together with the records that stay empty.
    StartGameAt(6);
    game::phase = game::Playing;
    game::items[0] = {-3, 40, 2, 5};
    game::items[1] = {2, 1, 57, 5};  // a kind without a sprite
    game::hazards[2] = {7, 100, 100, 0, 0};
    game::hazards[3] = {2, 30000, -30000, 0, 0};
    game::figureX = -20000;
    game::cells[2][2].marker = 9;
    game::cells[3][3].stage = 40;
    game::cells[3][3].timer = 1000;
    game::drawnStage[4][4] = -1;
    game::drawnStage[5][5] = 33;
    game::speedBoostTimer = 100;
    for (int f = 0; f < 3; ++f) game::RenderGameFrame();
    EXPECT_EQ(game::itemSave[0].x, -1);
    EXPECT_EQ(game::itemSave[1].x, -1);
    EXPECT_EQ(game::hazardSave[2].x, -1);
    EXPECT_EQ(game::hazardSave[3].x, -1);
    EXPECT_EQ(game::figureSave.x, -1);
    EXPECT_EQ(game::boostSave.x, -1);
}

// Every saved background has its own place, inside the 400 x 396 panel and clear of the
// composed texts (rows 0..47).
TEST(SavePlaces, FitThePanelAndDoNotOverlap) {
    struct Box {
        int x, y, w, h;
    };
    std::vector<Box> boxes = {
        {game::kHintSavePlace.x, game::kHintSavePlace.y, 400, 16},
        {game::kBannerSavePlace.x, game::kBannerSavePlace.y, 400, 16},
        {game::kBoostSavePlace.x, game::kBoostSavePlace.y, 12, 9},
        {game::kFigureSavePlace.x, game::kFigureSavePlace.y, 66, 100},
    };
    for (int k = 0; k < 10; ++k)
        boxes.push_back({game::HazardSavePlace(k).x, game::HazardSavePlace(k).y, 30, 29});
    for (int k = 0; k < 3; ++k)
        boxes.push_back({game::ItemSavePlace(k).x, game::ItemSavePlace(k).y, 24, 24});
    for (int s = 0; s < 4; ++s)
        boxes.push_back({game::MarkerSavePlace(s).x, game::MarkerSavePlace(s).y, 12, 80});
    for (size_t a = 0; a < boxes.size(); ++a) {
        const Box& b = boxes[a];
        EXPECT_TRUE(b.x >= 0 && b.y >= 48 && b.x + b.w <= 400 && b.y + b.h <= 396) << a;
        for (size_t c = a + 1; c < boxes.size(); ++c) {
            const Box& o = boxes[c];
            const bool overlap =
                b.x < o.x + o.w && o.x < b.x + b.w && b.y < o.y + o.h && o.y < b.y + b.h;
            EXPECT_FALSE(overlap) << a << " and " << c;
        }
    }
    // The texts' saves are as wide as the widest text.
    EXPECT_LE(routs::TextWidth(game::kPauseText, 0), 400);
    EXPECT_LE(routs::TextWidth(game::kHintText, 0), 400);
}

}  // namespace
}  // namespace screentest
