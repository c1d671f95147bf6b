// The status bar fields: digits, lives icons, the sliding energy bar and the caches.
#include <algorithm>
#include <string>

#include "screen_fixture.h"

namespace screentest {
namespace {

using routs::BackBuffer;

// True when the screen rectangle at (x, y) shows the gfx picture's rectangle `r` (opaque).
bool ShowsGfx(int x, int y, const routs::SheetRect& r) {
    for (int j = 0; j < r.h; ++j)
        for (int i = 0; i < r.w; ++i)
            if (At(BackBuffer, x + i, y + j) != PictureAt(shell::maingame.gfx, r.x + i, r.y + j))
                return false;
    return true;
}

// The digits shown from x, read back by matching each 9 x 16 cell against the ten sprites.
std::string ShownDigits(int x, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char c = '?';
        for (int d = 0; d < 10; ++d)
            if (ShowsGfx(x + routs::kDigitPitch * i, routs::kDigitsY, routs::DigitSprite(d)))
                c = static_cast<char>('0' + d);
        text += c;
    }
    return text;
}

class StatusBarTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        StartGameAt(0);
    }
    void DrawAll() {
        game::DrawScore();
        game::DrawLevelNumber();
        game::DrawLives();
        game::DrawHighscore();
        game::DrawEnergyBar();
    }
};

TEST_F(StatusBarTest, NumbersShowTheirLeadingDigits) {
    struct Case {
        int32_t score;
        int16_t level;
        int32_t highscore;
        const char* scoreText;
        const char* levelText;
        const char* highText;
    };
    const Case cases[] = {
        {0, 0, 0, "000000", "01", "000000"},
        {5, 8, 120, "000005", "09", "000120"},
        {999999, 98, 999999, "999999", "99", "999999"},
        {1234567, 99, 50, "123456", "10", "123456"},  // level 100, highscore raised to score
        {20000, 122, 98765432, "020000", "12", "987654"},
    };
    for (const Case& c : cases) {
        game::score = c.score;
        game::level = c.level;
        game::highscoreShown = c.highscore;
        DrawAll();
        EXPECT_EQ(ShownDigits(routs::kScoreX, 6), c.scoreText) << c.score;
        EXPECT_EQ(ShownDigits(routs::kLevelX, 2), c.levelText) << c.level;
        EXPECT_EQ(ShownDigits(routs::kHighscoreX, 6), c.highText) << c.highscore;
        EXPECT_EQ(game::highscoreShown, std::max(c.score, c.highscore));
    }
}

TEST_F(StatusBarTest, LivesIconsLeaveOutTheLifeInPlay) {
    for (int16_t lives : {1, 2, 3, 5}) {
        game::lives = lives;
        game::DrawLives();
        for (int i = 0; i < 4; ++i) {
            const int x = routs::kLivesX + routs::kLivesPitch * i;
            const bool full = i < lives - 1;
            EXPECT_TRUE(ShowsGfx(x, routs::kLivesY, full ? routs::kLifeFull : routs::kLifeEmpty))
                << "lives " << lives << " icon " << i;
        }
    }
}

// The bar as it should look for s units: s columns of the full bar, the rest of the empty bar
// with its leading edge one column early; the empty bar alone from column 472 at 0.
uint16_t ExpectedBarPixel(int s, int i, int j) {
    const platform::Picture& g = shell::maingame.gfx;
    if (s == 0) return PictureAt(g, 472 + i, 106 + j);
    if (s >= 77 || i < s - 1) return PictureAt(g, 471 + i, 120 + j);
    return PictureAt(g, 471 + (i - (s - 1)), 106 + j);
}

bool BarShows(int s) {
    for (int j = 0; j < 14; ++j)
        for (int i = 0; i < 78; ++i)
            if (At(BackBuffer, routs::kEnergyX + i, routs::kEnergyY + j) != ExpectedBarPixel(s, i, j))
                return false;
    return true;
}

TEST_F(StatusBarTest, EnergyBarJumpsWhenUnknownAndThenSlidesOneUnitAFrame) {
    for (int16_t s : {0, 1, 2, 40, 76, 77}) {
        game::energy = s;
        game::energyShown = -1;
        game::DrawEnergyBar();
        EXPECT_EQ(game::energyShown, s);
        EXPECT_TRUE(BarShows(s)) << s;
    }
    // From 77 down to 70: 76, 75, ... one a frame, then nothing more is drawn.
    game::energy = 77;
    game::energyShown = -1;
    game::DrawEnergyBar();
    game::energy = 70;
    for (int16_t expect = 76; expect >= 70; --expect) {
        game::DrawEnergyBar();
        EXPECT_EQ(game::energyShown, expect);
        EXPECT_TRUE(BarShows(expect)) << expect;
    }
    // And up again, one unit a frame.
    game::energy = 72;
    game::DrawEnergyBar();
    EXPECT_EQ(game::energyShown, 71);
    EXPECT_TRUE(BarShows(71));
}

TEST_F(StatusBarTest, FieldsDrawOnlyWhenTheirValueChanged) {
    game::score = 4711;
    game::lives = 4;
    game::energy = 50;
    game::ClearStatusCaches();
    DrawAll();
    // Paint over every field; unchanged values must leave the paint alone.
    auto paint = [](int x, int y, int w, int h) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) At(BackBuffer, x + i, y + j) = 0x0001;
    };
    paint(routs::kScoreX, routs::kDigitsY, 66, 16);
    paint(routs::kLevelX, routs::kDigitsY, 20, 16);
    paint(routs::kHighscoreX, routs::kDigitsY, 66, 16);
    paint(routs::kLivesX, routs::kLivesY, 88, 22);
    paint(routs::kEnergyX, routs::kEnergyY, 78, 14);
    DrawAll();
    EXPECT_EQ(At(BackBuffer, routs::kScoreX, routs::kDigitsY), 0x0001);
    EXPECT_EQ(At(BackBuffer, routs::kLevelX, routs::kDigitsY), 0x0001);
    EXPECT_EQ(At(BackBuffer, routs::kHighscoreX, routs::kDigitsY), 0x0001);
    EXPECT_EQ(At(BackBuffer, routs::kLivesX, routs::kLivesY), 0x0001);
    EXPECT_EQ(At(BackBuffer, routs::kEnergyX, routs::kEnergyY), 0x0001);
    // Forgetting the caches draws everything again.
    game::ClearStatusCaches();
    DrawAll();
    EXPECT_EQ(ShownDigits(routs::kScoreX, 6), "004711");
    EXPECT_EQ(ShownDigits(routs::kLevelX, 2), "01");
    EXPECT_TRUE(ShowsGfx(routs::kLivesX + 2 * routs::kLivesPitch, routs::kLivesY, routs::kLifeFull));
    EXPECT_TRUE(BarShows(50));
}

TEST_F(StatusBarTest, OddValuesDrawWithoutLeavingTheSheet) {
    // Values no game reaches: nothing may be copied from outside the digit row or the bar.
    game::score = -5;
    game::level = -3;
    game::lives = 40;
    game::energy = 200;
    game::energyShown = -1;
    DrawAll();
    EXPECT_TRUE(BarShows(77));
    EXPECT_TRUE(ShowsGfx(routs::kLivesX, routs::kLivesY, routs::kLifeFull));
    game::energy = -9;
    game::energyShown = -1;
    game::DrawEnergyBar();
    EXPECT_TRUE(BarShows(0));
}

}  // namespace
}  // namespace screentest
