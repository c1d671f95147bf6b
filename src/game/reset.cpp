// The game module's reset to its start-up values.
#include "game/screen.h"
#include "game/session.h"
#include "game/update.h"
#include "game/world.h"
#include "routs/effects.h"

namespace game {

void ResetGameState() {
    score = 0;
    level = 0;
    lives = 0;
    energy = 0;
    energyPeriod = 0;
    energyTick = 0;
    highscoreShown = 0;
    livesLostThisLevel = 0;
    retryLevel = false;
    phase = Ready;
    phaseTimer = 0;
    extraLifeSpacing = 0;
    markerCount = 0;
    markerLimit = 0;
    hazardSpeed = 0;

    lastColumn = 0;
    lastRow = 0;
    cellWidth = 0;
    cellHeight = 0;
    fieldOriginX = 0;
    fieldOriginY = 0;
    fullStage = 0;
    goalColumn = 0;
    goalRow = 0;
    for (int c = 0; c < kMaxColumns; ++c) {
        for (int r = 0; r < kMaxRows; ++r) {
            cells[c][r] = Cell{};
            drawnStage[c][r] = 0;
        }
    }

    playerColumn = 0;
    playerRow = 0;
    figureX = 0;
    figureY = 0;
    jumpDirection = 0;
    jumpStep = 0;
    doubleStep = 0;
    pendingMove = -1;
    moveDelay = 0;
    moveDelayLength = 0;
    speedBoostTimer = 0;
    for (int i = 0; i < 16; ++i) {
        stepX[i] = 0;
        stepY[i] = 0;
    }

    emitterCount = 0;
    for (Emitter& e : emitters) e = Emitter{};
    for (Hazard& h : hazards) h = Hazard{};
    for (Item& it : items) it = Item{};

    ShowNewLevel = routs::RedrawWithTransition;
    lastGoalSound = 0;

    ClearSaveRecords();
    bannerBlink = 0;
    pauseBlink = 0;
    hintBlink = 25;
    startHint = true;
    readyTextWidth = 0;
    gameOverTextWidth = 0;
    pauseTextWidth = 0;
    hintTextWidth = 0;
    ClearStatusCaches();

    sessionFrameMicros = kFrameMicros;
    OnSessionFrame = nullptr;
    frameStartMicros = 0;
}

}  // namespace game
