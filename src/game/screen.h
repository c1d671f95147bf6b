// The game screen: full redraw, the per-frame drawing with save-under, the status bar.
#pragma once

#include <cstdint>
#include <string>

#include "game/world.h"

namespace game {

// A saved background: the screen rectangle; x = -1 means none.
struct SaveRecord {
    int16_t x = -1, y = -1, w = 0, h = 0;
};

extern SaveRecord hintTextSave;          // pause text or start hint
extern SaveRecord bannerSave;            // "Bereit ?" or "Game Over"
extern SaveRecord hazardSave[10];
extern SaveRecord boostSave;
extern SaveRecord figureSave;
extern SaveRecord itemSave[3];
extern SaveRecord markerSave[4];
extern SaveRecord watchBannerSave;       // the replay's banner

// While a recorded game is watched: the banner shown at the top left ("Wiederholung: ...",
// Windows-1252); empty in a game. Its place is left out when pictures of a game and of its
// replay are compared.
extern std::string watchBanner;
constexpr int16_t kWatchBannerX = 6, kWatchBannerY = 6;
constexpr int16_t kWatchBannerWidth = 388, kWatchBannerHeight = 16;  // the widest it can be

// Status bar caches (-1 unknown).
extern int32_t scoreShown, levelShown, livesShown, highscoreDrawn;
extern int16_t energyShown;
// Blink counters.
extern int16_t bannerBlink, pauseBlink, hintBlink;

// Widths of the four texts composed on PanelSurface.
extern int16_t readyTextWidth, gameOverTextWidth, pauseTextWidth, hintTextWidth;

// The four texts of the game screen (Windows-1252).
constexpr char kReadyText[] = "Bereit ?";
constexpr char kGameOverText[] = "Game Over";
constexpr char kPauseText[] = "Pause, \"P\" dr\xFC" "cken zum weiterspielen !";
constexpr char kHintText[] = "Spiel starten mit den Steuertasten !";

// Where each object's saved background sits on PanelSurface (400 x 396).
struct SavePlace {
    int16_t x, y;
};
constexpr SavePlace kHintSavePlace = {0, 64};
constexpr SavePlace kBannerSavePlace = {0, 48};
constexpr SavePlace kBoostSavePlace = {387, 80};
constexpr SavePlace kFigureSavePlace = {0, 80};
// Hazards 0..7 in a row at a 30-pixel pitch. A ten-wide row from x 128 would end at 428, past
// the panel's 400 columns, and slot 8 would cover the boost icon's place, so 8 and 9 sit in a
// second row below the items.
constexpr SavePlace HazardSavePlace(int k) {
    return k < 8 ? SavePlace{static_cast<int16_t>(128 + 30 * k), 80}
                 : SavePlace{static_cast<int16_t>(128 + 30 * (k - 8)), 150};
}
constexpr SavePlace ItemSavePlace(int k) { return {static_cast<int16_t>(80 + 24 * k), 120}; }
constexpr SavePlace MarkerSavePlace(int slot) { return {static_cast<int16_t>(12 * slot), 181}; }
// The banner's text is composed at (0, 270) of PanelSurface, its background saved at (0, 290).
constexpr SavePlace kWatchBannerTextPlace = {0, 270};
constexpr SavePlace kWatchBannerSavePlace = {0, 290};

// A new game: the status caches, the banner's blink and every saved background are forgotten.
void ForgetScreenForNewGame();
// A new level: the saved backgrounds of the hazards, items, texts, figure and boost icon go.
void ForgetObjectSaves();
// Forget every saved background (the old pixels are no longer valid).
void ClearSaveRecords();
// Forget what the status bar shows, so every field is drawn again.
void ClearStatusCaches();

// Paints the whole screen from the state; with `withSprites` 1 also the moving objects.
void RedrawGameScreen(uint8_t withSprites);
// One frame: advance the field (AnimateField) unless paused, erase the moving objects,
// repaint changed pads, draw the objects, the texts and the status bar, present. False when
// the display could not be drawn on (nothing drawn, nothing advanced).
bool RenderGameFrame();
// The status bar fields; each draws only when its value differs from its cache.
void DrawScore();
void DrawLevelNumber();
void DrawLives();
void DrawHighscore();
// Slides the bar one unit a frame towards `energy` (jumps there when unknown).
void DrawEnergyBar();

}  // namespace game
