// Placeholder until the game rules land: lets the other modules link.
#include "game/update.h"
#include "game/world.h"
namespace game {
// Defines the state the game modules share and gives the rule functions empty bodies, so a value
// here changes only when other code writes to it.
int32_t score = 0;
int16_t level = 0, lives = 0, energy = 0, energyPeriod = 0, energyTick = 0;
int32_t highscoreShown = 0;
uint8_t livesLostThisLevel = 0;
bool retryLevel = false;
// Ready is 10, so it has to be named here: a plain 0 would mean Playing.
int16_t phase = Ready, phaseTimer = 0;
uint8_t extraLifeSpacing = 0;
int16_t markerCount = 0, markerLimit = 0, hazardSpeed = 0;
int16_t lastColumn = 0, lastRow = 0, cellWidth = 0, cellHeight = 0, fieldOriginX = 0,
        fieldOriginY = 0, fullStage = 0, goalColumn = 0, goalRow = 0;
Cell cells[kMaxColumns][kMaxRows] = {};
int16_t drawnStage[kMaxColumns][kMaxRows] = {};
// pendingMove starts at -1 because 0 already stands for a move to the right.
int16_t playerColumn = 0, playerRow = 0, figureX = 0, figureY = 0, jumpDirection = 0,
        jumpStep = 0, doubleStep = 0, pendingMove = -1, moveDelay = 0, moveDelayLength = 0,
        speedBoostTimer = 0;
uint8_t stepX[16] = {}, stepY[16] = {};
int16_t emitterCount = 0;
Emitter emitters[kMaxEmitters] = {};
Hazard hazards[kHazardSlots] = {};
Item items[kItemSlots] = {};
uint8_t lastGoalSound = 0;
LevelChangeProc ShowNewLevel = nullptr;
void NewGame() {}
void SetUpLevel() {}
// Advances nothing, so phase and its timer stay put however many frames call it.
void UpdateGame() {}
void AnimatePad(int16_t, int16_t) {}
void AnimateHazardFrame(int16_t) {}
void StepFigureX(int16_t) {}
void StepFigureY(int16_t) {}
void StepHazardX(int16_t, int16_t) {}
void StepHazardY(int16_t, int16_t) {}
}  // namespace game
