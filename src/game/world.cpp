// The game world's state, the level tables, and the two set-up operations.
#include "game/world.h"

#include "core/input.h"
#include "game/rules.h"

namespace game {

// ---- Game-wide state ----
int32_t score = 0;
int16_t level = 0;
// Counts the life in play too, so the game is over when a lost life brings it to 0.
int16_t lives = 0;
int16_t energy = 0;
int16_t energyPeriod = 0;
// Counts down in Playing frames only; the frame that finds it at 0 takes one energy point and
// reloads it. A period of 60 therefore costs a point every 61 frames.
int16_t energyTick = 0;
int32_t highscoreShown = 0;
uint8_t livesLostThisLevel = 0;
bool retryLevel = false;
// A key turns Ready into Playing, which ends in LevelDone or Dying; both return to Ready through
// SetUpLevel, except that Dying ends in GameOver after the last life.
int16_t phase = Ready;
int16_t phaseTimer = 0;
uint8_t extraLifeSpacing = 0;
int16_t markerCount = 0;
int16_t markerLimit = 0;
int16_t hazardSpeed = 0;
bool startHint = true;

// ---- Field geometry ----
int16_t lastColumn = 0, lastRow = 0;
int16_t cellWidth = 0, cellHeight = 0;
int16_t fieldOriginX = 0, fieldOriginY = 0;
// Stage of a pad at its largest. Higher stages are smaller pads, and above 14 a pad no longer
// carries the figure.
int16_t fullStage = 0;
int16_t goalColumn = 0, goalRow = 0;
Cell cells[kMaxColumns][kMaxRows] = {};
int16_t drawnStage[kMaxColumns][kMaxRows] = {};

// ---- Figure ----
int16_t playerColumn = 0, playerRow = 0;
int16_t figureX = 0, figureY = 0;
int16_t jumpDirection = 0;
// 0 while the figure stands, otherwise the index into stepX or stepY for the next hop frame. Dying
// reuses it, counting from 13 to 23.
int16_t jumpStep = 0;
int16_t doubleStep = 0;
int16_t pendingMove = -1;
int16_t moveDelay = 0;
// Frames from accepting a key to the hop: a quarter of the missing energy, at least 1. With 20
// points missing it is 5.
int16_t moveDelayLength = 0;
int16_t speedBoostTimer = 0;
uint8_t stepX[16] = {}, stepY[16] = {};

// ---- Occupants, hazards, items ----
int16_t emitterCount = 0;
Emitter emitters[kMaxEmitters] = {};
Hazard hazards[kHazardSlots] = {};
Item items[kItemSlots] = {};

namespace {

// Pixels per frame of a hop, entries 1..13 used, 255 ends the table (index 0 unused).
constexpr uint8_t kStepsA[16] = {0, 7, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 0, 255};
// Entries 1 to 13 add up to the cell size, here 84. The 255 must sit at the same index in both
// tables of a band, because NextHopStep looks for it in stepX even for vertical hops.
constexpr uint8_t kStepsB[16] = {0, 7, 7, 7, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 0, 255};
constexpr uint8_t kStepsC[16] = {0, 5, 5, 5, 5, 5, 5, 4, 5, 5, 5, 5, 5, 5, 0, 255};
// Sums to 69 over a hop, one short of the 70-pixel cell: kept on purpose, the anchor drifts.
constexpr uint8_t kStepsD[16] = {0, 6, 6, 6, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 255};
constexpr uint8_t kStepsE[16] = {0, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 0, 255};

// Geometry bands: levels 0-1, 2-5, 6 and above.
constexpr GeometryBand kBands[3] = {
    // columns rows cellW cellH originX originY fullStage  x-steps  y-steps
    {8, 5, 80, 84, 0, 2, 0, kStepsA, kStepsB},
    {10, 6, 64, 70, 0, 2, 2, kStepsC, kStepsD},
    {12, 8, 53, 53, 3, 0, 5, kStepsE, kStepsE},
};

// Per level index; the last row holds for 10 and above.
constexpr LevelRow kLevels[11] = {
    // hazardSpeed energyPeriod emitterCount
    {1, 60, 0},  // 0
    {1, 57, 0},  // 1
    {1, 54, 1},  // 2
    {1, 51, 1},  // 3
    {2, 48, 2},  // 4
    {2, 45, 2},  // 5
    {1, 42, 3},  // 6
    {1, 40, 3},  // 7
    {2, 39, 4},  // 8
    {2, 38, 4},  // 9
    {3, 35, 5},  // 10 and above
};

// Pad timing bands: levels 0-4, 5-9, 10-14, 15 and above.
constexpr PadTiming kPadTimings[4] = {
    // shrink        submerged      full hold
    {8, 25, 120, 120, 70, 120},
    {6, 23, 135, 135, 65, 110},
    {4, 20, 150, 150, 60, 100},
    {2, 16, 170, 170, 55, 90},
};

// 50 to 349 frames. Like every RulesRand call it advances the shared stream, so adding or
// reordering draws changes all later ones for the same seed.
int16_t ItemWaitEmpty() { return static_cast<int16_t>(50 + RulesRand(300)); }

// Does any cell of column c or row r, or any of the nine cells around (c, r), hold an occupant?
bool OccupantNear(int c, int r) {
    for (int i = 0; i <= lastColumn; ++i)
        if (cells[i][r].occupant != 0) return true;
    for (int j = 0; j <= lastRow; ++j)
        if (cells[c][j].occupant != 0) return true;
    // After the row and column scans this adds only the diagonal neighbours. On a border cell the
    // indices leave the field, hence the range test.
    for (int i = c - 1; i <= c + 1; ++i)
        for (int j = r - 1; j <= r + 1; ++j)
            if (i >= 0 && i <= lastColumn && j >= 0 && j <= lastRow && cells[i][j].occupant != 0)
                return true;
    return false;
}

bool EmitterCandidateAllowed(int c, int r) {
    if (IsGoalCell(c, r) || IsStartCell(c, r)) return false;
    // Keeps the left column and bottom row free, so an emitter never blocks the figure's first
    // moves out of the bottom-left corner.
    if (c == 0 || r == lastRow) return false;
    return !OccupantNear(c, r);
}

// Draws cells until one is allowed; at most 5 emitters on at least 10 x 6 cells always leave room.
void PlaceEmitters() {
    for (int k = 0; k < emitterCount; ++k) {
        int c = 0, r = 0;
        do {
            c = RulesRand(lastColumn + 1);
            r = RulesRand(lastRow + 1);
        } while (!EmitterCandidateAllowed(c, r));
        emitters[k] = {static_cast<int16_t>(c), static_cast<int16_t>(r)};
        cells[c][r].stage = fullStage;
        // Marks the cell at once, so that the next emitter's candidate test sees it. An occupied
        // pad is also held at fullStage by StepPad and never sinks.
        cells[c][r].occupant = static_cast<int16_t>(1 + RulesRand(2));
    }
}

}  // namespace

const GeometryBand& GeometryForLevel(int lv) {
    if (lv <= 1) return kBands[0];
    if (lv <= 5) return kBands[1];
    return kBands[2];
}

// Level 12, for example, uses row 10, and a negative level uses row 0.
const LevelRow& LevelParameters(int lv) {
    if (lv < 0) return kLevels[0];
    return kLevels[lv < 10 ? lv : 10];
}

const PadTiming& PadTimingForLevel(int lv) {
    if (lv <= 4) return kPadTimings[0];
    if (lv <= 9) return kPadTimings[1];
    if (lv <= 14) return kPadTimings[2];
    return kPadTimings[3];
}

int16_t ShrinkWait(int lv) {
    const PadTiming& t = PadTimingForLevel(lv);
    return static_cast<int16_t>(t.shrinkBase + RulesRand(t.shrinkRange));
}
// In levels 0 to 4 a pad stays under for 120 to 239 frames.
int16_t SubmergedWait(int lv) {
    const PadTiming& t = PadTimingForLevel(lv);
    return static_cast<int16_t>(t.submergedBase + RulesRand(t.submergedRange));
}
// Never 0, so StepPad's fallback wait of 1 to 4 frames cannot replace the hold.
int16_t FullHoldWait(int lv) {
    const PadTiming& t = PadTimingForLevel(lv);
    return static_cast<int16_t>(t.holdBase + RulesRand(t.holdRange));
}

// Left edge on the screen, field origin included, unlike figureX. With 80-pixel cells and origin
// 0, a width of 40 in column 2 gives 20 + 160 = 180.
int16_t CentredX(int c, int w) {
    return static_cast<int16_t>((cellWidth - w) / 2 + c * cellWidth + fieldOriginX);
}
int16_t CentredY(int r, int h) {
    return static_cast<int16_t>((cellHeight - h) / 2 + r * cellHeight + fieldOriginY);
}

// Resets the values that last for a whole game; the field is not ready until SetUpLevel runs.
void NewGame() {
    score = 0;
    level = 0;
    lives = 3;
    energy = kFullEnergy;
    highscoreShown = BestHighscore ? BestHighscore() : 0;
    livesLostThisLevel = 0;
    retryLevel = false;
    for (Hazard& h : hazards) {
        h.direction = -1;
        // Different starting counts keep the hazards' animations out of step; SetUpLevel leaves
        // them alone.
        h.frameTimer = static_cast<int16_t>(RulesRand(3));
    }
    for (Item& it : items) it.timer = ItemWaitEmpty();
    if (OnNewGame) OnNewGame();
    shell::HeldKeys = 0;
}

// Reads level and retryLevel, so callers set both first. Score, lives and livesLostThisLevel carry
// over.
void SetUpLevel() {
    for (Emitter& e : emitters) e = {-1, -1};
    emitterCount = 0;

    const GeometryBand& band = GeometryForLevel(level);
    lastColumn = static_cast<int16_t>(band.columns - 1);
    lastRow = static_cast<int16_t>(band.rows - 1);
    cellWidth = band.cellWidth;
    cellHeight = band.cellHeight;
    fieldOriginX = band.originX;
    fieldOriginY = band.originY;
    fullStage = band.fullStage;

    const LevelRow& row = LevelParameters(level);
    hazardSpeed = row.hazardSpeed;
    energyPeriod = row.energyPeriod;
    emitterCount = row.emitterCount;
    markerLimit = level <= 5 ? 2 : 1;

    for (int i = 0; i < 16; ++i) {
        stepX[i] = band.stepX[i];
        stepY[i] = band.stepY[i];
    }

    for (int r = 0; r <= lastRow; ++r) {
        for (int c = 0; c <= lastColumn; ++c) {
            Cell& cell = cells[c][r];
            // Runs from fullStage to 15: with fullStage 5 the draw adds 0 to 10.
            cell.stage = static_cast<int16_t>(fullStage + RulesRand(16 - fullStage));
            cell.growing = static_cast<int16_t>(RulesRand(2));
            cell.timer = static_cast<int16_t>(RulesRand(20));
            cell.marker = 0;
            cell.redraw = 0;
            cell.occupant = 0;
            drawnStage[c][r] = -1;
        }
    }
    markerCount = 0;

    for (int k = 0; k < kHazardSlots; ++k) {
        hazards[k].direction = -1;
        hazards[k].x = hazards[k].y = -1;
        hazards[k].frame = 0;
    }

    goalColumn = lastColumn;
    goalRow = 0;
    extraLifeSpacing = 0;
    cells[goalColumn][goalRow].stage = fullStage;
    // StepPad never touches the start pad, so this value stays for the whole level. Without it a
    // random stage of 15 would kill the figure on landing.
    cells[0][lastRow].stage = fullStage;

    // Needs the new geometry, the goal position and cleared occupants, all set above.
    PlaceEmitters();

    if (retryLevel) {
        constexpr int16_t kRetrySounds[3] = {5, 26, 27};
        Sound(kRetrySounds[RulesRand(3)]);
    } else {
        Sound(5);
    }

    phase = Ready;
    playerColumn = 0;
    playerRow = lastRow;

    for (int k = 0; k < kItemSlots; ++k) {
        items[k].column = -1;
        items[k].timer = ItemWaitEmpty();
    }
    // The saved backgrounds of the hazards, items, texts, figure and boost icon go with the
    // old field.
    if (OnLevelSetUp) OnLevelSetUp();

    energy = kFullEnergy;
    energyTick = energyPeriod;

    // Half outside the left edge, level with the start cell: the entry hop lands on its centre.
    figureX = static_cast<int16_t>(-(cellWidth / 2) - (level > 5 ? 1 : 0));
    // In field coordinates, without the origin. In level 0 x goes from -40 to 40 with the 80-pixel
    // hop; from level 6 it goes from -27 to 26, half of 53 rounded down.
    figureY = static_cast<int16_t>(lastRow * cellHeight + cellHeight / 2);

    jumpDirection = 1;
    // The entry hop waits for the key that ends Ready, and its landing pays 5 points like any
    // other.
    jumpStep = 1;
    speedBoostTimer = 0;
    doubleStep = 0;
    pendingMove = -1;
    moveDelay = 0;
}

// Clears the state without calling hooks or drawing random numbers. The geometry is left at zero,
// so a level must be set up before play.
void ResetWorld() {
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
    // Covers the full arrays, since a smaller field than the last would leave old cells beyond its
    // edges.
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
    // 0 would mean a move to the right.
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
    startHint = true;
    SeedRules(0);
    frameReads = {};
}

void StartGame(int16_t startLevel) {
    NewGame();
    // Must follow NewGame, which sets level to 0, and precede SetUpLevel, which reads it.
    level = startLevel;
    retryLevel = false;
    SetUpLevel();
    // Cleared again because a key left over from the set-up would end Ready in the first frame.
    shell::HeldKeys = 0;
}

}  // namespace game
