// The game world: grid, pads, figure, occupants, hazards, items, and the level set-up.
#pragma once

#include <cstdint>

namespace game {

// Phases of a game.
constexpr int16_t Playing = 0, LevelDone = 1, Dying = 2, GameOver = 9, Ready = 10;

// Item kinds.
enum ItemKind : int16_t {
    Points100 = 0, Points500 = 1, BackToStart = 2, Teleport = 3, MoveGoal = 4,
    EnergyRefill = 5, SpeedBoost = 6, ExtraLife = 7, Deadly = 8, Surprise = 9,
};

constexpr int kMaxColumns = 12, kMaxRows = 10;
constexpr int kMaxEmitters = 10, kHazardSlots = 10, kItemSlots = 3;
constexpr int16_t kFullEnergy = 77;
constexpr int16_t kSunkStage = 21;  // under water, nothing drawn

struct Cell {
    int16_t stage;     // 0..14 pad sizes, 15..20 sinking frames, 21 under water
    int16_t growing;   // 1: counts down towards fullStage, 0: shrinks and sinks
    int16_t timer;     // frames until the next stage change
    int16_t marker;    // 0 none, 1..6 an energy marker's look
    int16_t redraw;    // paint again next frame
    int16_t occupant;  // 0 none, 1 looking left, 2 looking right
};

struct Emitter {
    int16_t column, row;  // -1 when unused
};

struct Hazard {
    int16_t direction;  // -1 inactive, 0 up, 1 right, 2 down, 3 left
    int16_t x, y;       // centre in screen coordinates
    int16_t frame;      // 0..3
    int16_t frameTimer;
};

struct Item {
    int16_t column;  // -1: empty slot
    int16_t row;
    int16_t kind;
    int16_t timer;   // empty: frames to the next placement try; filled: frames it stays
};

// ---- Game-wide state ----
extern int32_t score;
extern int16_t level;               // index from 0, shown + 1
extern int16_t lives;               // 3 at a new game, at most 5
extern int16_t energy;              // 0..77
extern int16_t energyPeriod;        // frames between two energy losses
extern int16_t energyTick;          // countdown to the next loss
extern int32_t highscoreShown;      // highscore in the status bar
extern uint8_t livesLostThisLevel;
extern bool retryLevel;             // the level set up is a repeat after a lost life
extern int16_t phase;
extern int16_t phaseTimer;
extern uint8_t extraLifeSpacing;    // items drawn since the last extra life
extern int16_t markerCount;
extern int16_t markerLimit;
extern int16_t hazardSpeed;
extern bool startHint;              // the session's start hint shows until play first starts

// ---- Field geometry ----
extern int16_t lastColumn, lastRow;
extern int16_t cellWidth, cellHeight;
extern int16_t fieldOriginX, fieldOriginY;
extern int16_t fullStage;
extern int16_t goalColumn, goalRow;

extern Cell cells[kMaxColumns][kMaxRows];        // [column][row]
extern int16_t drawnStage[kMaxColumns][kMaxRows];  // stage painted, -1 nothing

// ---- Figure ----
extern int16_t playerColumn, playerRow;
extern int16_t figureX, figureY;    // anchor in field coordinates
extern int16_t jumpDirection;       // 0 up, 1 right, 2 down, 3 left
extern int16_t jumpStep;            // 0 rest, 1..13 hopping, 13..23 dying
extern int16_t doubleStep;
extern int16_t pendingMove;         // -1 none, 0 right, 1 left, 2 up, 3 down
extern int16_t moveDelay;
extern int16_t moveDelayLength;
extern int16_t speedBoostTimer;
extern uint8_t stepX[16], stepY[16];  // indexed 1..15, 255 ends

// ---- Occupants, hazards, items ----
extern int16_t emitterCount;
extern Emitter emitters[kMaxEmitters];
extern Hazard hazards[kHazardSlots];
extern Item items[kItemSlots];

// Level tables.
struct GeometryBand {
    int16_t columns, rows, cellWidth, cellHeight, originX, originY, fullStage;
    const uint8_t* stepX;
    const uint8_t* stepY;
};
struct LevelRow {
    int16_t hazardSpeed, energyPeriod, emitterCount;
};
const GeometryBand& GeometryForLevel(int level);
const LevelRow& LevelParameters(int level);
// Pad waits of a level band: each wait is base + Rand(range).
struct PadTiming {
    int16_t shrinkBase, shrinkRange, submergedBase, submergedRange, holdBase, holdRange;
};
const PadTiming& PadTimingForLevel(int level);
constexpr int16_t kSinkFrameWait = 8;  // every sinking frame (stages 15..20) lasts this long
// The level-dependent pad waits (each call draws fresh random values).
int16_t ShrinkWait(int level);
int16_t SubmergedWait(int level);
int16_t FullHoldWait(int level);

// Top-left corner of a w x h sprite centred in cell (c, r), in screen coordinates.
int16_t CentredX(int c, int w);
int16_t CentredY(int r, int h);
// Inline: the pad life cycle asks for every cell in every frame, and a check of a recording
// runs nothing else.
inline bool IsStartCell(int c, int r) { return c == 0 && r == lastRow; }
inline bool IsGoalCell(int c, int r) { return c == goalColumn && r == goalRow; }

// Resets the game-wide state for a new game.
void NewGame();
// Builds the field for `level` and puts the game into Ready.
void SetUpLevel();

// A game from its start: NewGame, `startLevel`, SetUpLevel, no key held. The session, a
// replay and a verify run all begin here.
void StartGame(int16_t startLevel);

// Puts every value of the world above back to its start-up value (the rules' stream to seed 0;
// the goal sound picked last lives on). A game starts from here, so that nothing a previous
// game left behind can make it differ from its recording.
void ResetWorld();

// Puts every value of the game module, the screen's records and caches and the session's
// seams too, back to its start-up value, and connects the rules to sound and screen (tests).
void ResetGameState();

}  // namespace game
