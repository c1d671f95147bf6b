// The game screen: full redraw, the per-frame drawing with save-under, the status bar.
#pragma once

#include <cstdint>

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

// Status bar caches (-1 unknown).
extern int32_t scoreShown, levelShown, livesShown, highscoreDrawn;
extern int16_t energyShown;
// Blink counters.
extern int16_t bannerBlink, pauseBlink, hintBlink;
extern bool startHint;  // show the start hint

// Widths of the four texts composed on PanelSurface.
extern int16_t readyTextWidth, gameOverTextWidth, pauseTextWidth, hintTextWidth;

// Forget every saved background (the old pixels are no longer valid).
void ClearSaveRecords();
// Forget what the status bar shows, so every field is drawn again.
void ClearStatusCaches();

void RedrawGameScreen(uint8_t withSprites);
void RenderGameFrame();
void DrawScore();
void DrawLevelNumber();
void DrawLives();
void DrawHighscore();
void DrawEnergyBar();

}  // namespace game
