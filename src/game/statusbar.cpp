// The status bar: score, level, lives, highscore and the sliding energy bar.
#include <cstdio>

#include "game/screen.h"
#include "game/screen_draw.h"
#include "game/world.h"
#include "routs/display.h"
#include "routs/sheetlayout.h"

namespace game {

int32_t scoreShown = -1;      // score last drawn
int32_t levelShown = -1;      // level number last drawn
int32_t livesShown = -1;      // lives last drawn
int32_t highscoreDrawn = -1;  // highscore last drawn
int16_t energyShown = -1;     // the energy the bar shows

namespace {

using routs::BackBuffer;
using routs::GfxSheet;

bool CanDraw() { return BackBuffer != nullptr && GfxSheet != nullptr; }

// Draws the first `count` characters of the decimal text (at least `count` digits, leading
// zeros) as digit sprites from x, 11 pixels apart; the leading digits of longer numbers.
void DrawDigits(int32_t value, int count, int x) {
    char text[16];
    std::snprintf(text, sizeof text, "%.*d", count, static_cast<int>(value));
    for (int i = 0; i < count && text[i] != '\0'; ++i) {
        if (text[i] < '0' || text[i] > '9') continue;  // a sign has no sprite
        BlitClipped(BackBuffer, x + routs::kDigitPitch * i, routs::kDigitsY, GfxSheet,
                    routs::DigitSprite(text[i] - '0'), routs::kOpaque, kScreenBottom);
    }
}

}  // namespace

void ClearStatusCaches() {
    scoreShown = levelShown = livesShown = highscoreDrawn = -1;
    energyShown = -1;
}

void DrawScore() {
    if (!CanDraw() || score == scoreShown) return;
    scoreShown = score;
    DrawDigits(score, 6, routs::kScoreX);
}

void DrawLevelNumber() {
    const int32_t shown = static_cast<int32_t>(level) + 1;
    if (!CanDraw() || shown == levelShown) return;
    levelShown = shown;
    DrawDigits(shown, 2, routs::kLevelX);
}

void DrawLives() {
    if (!CanDraw() || lives == livesShown) return;
    livesShown = lives;
    // The life in play has no icon: four icons show lives 2..5.
    for (int i = 0; i < 4; ++i) {
        BlitClipped(BackBuffer, routs::kLivesX + routs::kLivesPitch * i, routs::kLivesY,
                    GfxSheet, i < lives - 1 ? routs::kLifeFull : routs::kLifeEmpty,
                    routs::kOpaque, kScreenBottom);
    }
}

void DrawHighscore() {
    if (!CanDraw()) return;
    if (score > highscoreShown) highscoreShown = score;
    if (highscoreShown == highscoreDrawn) return;
    highscoreDrawn = highscoreShown;
    DrawDigits(highscoreShown, 6, routs::kHighscoreX);
}

void DrawEnergyBar() {
    if (!CanDraw() || energyShown == energy) return;
    if (energyShown == -1)
        energyShown = energy;
    else
        energyShown = static_cast<int16_t>(energyShown + (energy > energyShown ? 1 : -1));
    int s = energyShown;
    if (s < 0) s = 0;
    if (s > kFullEnergy) s = kFullEnergy;
    const routs::SheetRect& full = routs::kEnergyFull;
    const routs::SheetRect& empty = routs::kEnergyEmpty;
    if (s == 0) {
        BlitClipped(BackBuffer, routs::kEnergyX, routs::kEnergyY, GfxSheet, empty, routs::kOpaque,
                    kScreenBottom);
    } else if (s == kFullEnergy) {
        BlitClipped(BackBuffer, routs::kEnergyX, routs::kEnergyY, GfxSheet, full, routs::kOpaque,
                    kScreenBottom);
    } else {
        // The empty part starts one column early with its leading edge (column 471).
        BlitClipped(BackBuffer, routs::kEnergyX, routs::kEnergyY, GfxSheet,
                    {full.x, full.y, static_cast<int16_t>(s), full.h}, routs::kOpaque,
                    kScreenBottom);
        BlitClipped(BackBuffer, routs::kEnergyX - 1 + s, routs::kEnergyY, GfxSheet,
                    {routs::kEnergyEmptyPartialLeft, empty.y, static_cast<int16_t>(79 - s),
                     empty.h},
                    routs::kOpaque, kScreenBottom);
    }
}

}  // namespace game
