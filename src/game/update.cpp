// The per-frame rules: pad life cycle, hazards, moves and hops, collisions, phases.
#include "game/update.h"

#include <cstdlib>

#include "core/input.h"
#include "game/items.h"
#include "game/rules.h"
#include "game/world.h"

namespace game {

uint8_t lastGoalSound = 0;

namespace {

constexpr int kTouchRange = 21;  // a hazard centre strictly inside +-21 px of the anchor touches
constexpr int kLastStepIndex = 15;

// By pendingMove (0 right, 1 left, 2 up, 3 down): the cell step and the hop direction.
constexpr int kMoveColumn[4] = {1, -1, 0, 0};
constexpr int kMoveRow[4] = {0, 0, -1, 1};
constexpr int16_t kMoveJump[4] = {1, 3, 0, 2};

bool InGrid(int c, int r) { return c >= 0 && c <= lastColumn && r >= 0 && r <= lastRow; }

bool WorldMoves() { return phase == Playing || phase == LevelDone || phase == Dying; }
bool CollisionsTested() { return phase == Playing || phase == LevelDone; }

// The anchor is in field coordinates and the hazard centre in screen coordinates; they are
// compared as they are, on purpose (the field origin is at most a few pixels).
bool Touches(const Hazard& h) {
    return h.direction != -1 && figureX - kTouchRange < h.x && h.x < figureX + kTouchRange &&
           figureY - kTouchRange < h.y && h.y < figureY + kTouchRange;
}

void Die(int16_t sound) {
    phaseTimer = 1;
    phase = Dying;
    Sound(sound);
}

// After a figure pixel: true when a hazard touched it (the figure then dies).
bool FigureHit() {
    if (!CollisionsTested()) return false;
    for (const Hazard& h : hazards) {
        if (Touches(h)) {
            Die(13);
            return true;
        }
    }
    return false;
}

bool HazardHit(int k) {
    if (!CollisionsTested() || !Touches(hazards[k])) return false;
    Die(13);
    return true;
}

uint8_t StepEntry(const uint8_t* table, int i) {
    return i >= 1 && i <= kLastStepIndex ? table[i] : 0;
}

// Advances jumpStep after a hop frame; true when the hop ended.
bool NextHopStep() {
    ++jumpStep;
    if (jumpStep >= kLastStepIndex || stepX[jumpStep + 1] == 255) jumpStep = 0;
    return jumpStep == 0;
}

void MoveHazards() {
    for (int k = 0; k < kHazardSlots; ++k) {
        Hazard& h = hazards[k];
        const int16_t kk = static_cast<int16_t>(k);
        switch (h.direction) {
            case 0:
                StepHazardY(kk, static_cast<int16_t>(-hazardSpeed));
                if (h.y < -40) h.direction = -1;
                break;
            case 1:
                StepHazardX(kk, hazardSpeed);
                if (h.x > 650) h.direction = -1;
                break;
            case 2:
                StepHazardY(kk, hazardSpeed);
                if (h.y > 490) h.direction = -1;
                break;
            case 3:
                StepHazardX(kk, static_cast<int16_t>(-hazardSpeed));
                if (h.x < -40) h.direction = -1;
                break;
            default:
                break;
        }
    }
}

bool LeadsIntoField(int d, int c, int r) {
    switch (d) {
        case 0: return r > 0;
        case 1: return c < lastColumn;
        case 2: return r < lastRow;
        default: return c > 0;
    }
}

void LaunchHazards() {
    for (int k = 0; k < emitterCount && k < kMaxEmitters; ++k) {
        Hazard& h = hazards[k];
        const int c = emitters[k].column, r = emitters[k].row;
        if (h.direction != -1 || !InGrid(c, r)) continue;
        int d = 0;
        do {
            d = RulesRand(4);
        } while (!LeadsIntoField(d, c, r));
        h.direction = static_cast<int16_t>(d);
        h.frame = 0;
        h.x = static_cast<int16_t>(c * cellWidth + cellWidth / 2 + fieldOriginX);
        h.y = static_cast<int16_t>(r * cellHeight + cellHeight / 2 + fieldOriginY);
        if (d == 1) cells[c][r].occupant = 2;
        if (d == 3) cells[c][r].occupant = 1;
    }
}

// The freshly set-up level is shown after a finished level or a lost life.
void ShowLevel() {
    if (ShowNewLevel) ShowNewLevel();
    phase = Ready;
}

void PlayGoalSound() {
    if (livesLostThisLevel > 1) {
        Sound(28);
        return;
    }
    int j = 0;
    do {
        j = RulesRand(8);
    } while (j == lastGoalSound);
    lastGoalSound = static_cast<uint8_t>(j);
    Sound(static_cast<int16_t>(j == 0 ? 8 : 13 + j));
}

void MakePendingMove() {
    const int m = pendingMove;
    pendingMove = -1;
    moveDelay = 0;
    if (m < 0 || m > 3) return;
    const int c = playerColumn + kMoveColumn[m], r = playerRow + kMoveRow[m];
    // The key was accepted with room; the neighbour is tested again in case the figure moved.
    if (!InGrid(c, r) || cells[c][r].occupant != 0) return;
    playerColumn = static_cast<int16_t>(c);
    playerRow = static_cast<int16_t>(r);
    doubleStep = 0;
    const int c2 = c + kMoveColumn[m], r2 = r + kMoveRow[m];
    // The second cell of a boosted move is not tested for an occupant.
    if (speedBoostTimer > 0 && InGrid(c2, r2)) {
        playerColumn = static_cast<int16_t>(c2);
        playerRow = static_cast<int16_t>(r2);
        doubleStep = 1;
    }
    jumpDirection = kMoveJump[m];
    jumpStep = 1;
    Sound(12);
}

void CountDownPendingMove() {
    --moveDelay;
    if (moveDelay <= 0) MakePendingMove();
}

int16_t AcceptedMove() {
    const uint16_t keys = ReadHeldKeys();
    const bool up = keys & shell::HeldUp, right = keys & shell::HeldRight;
    const bool down = keys & shell::HeldDown, left = keys & shell::HeldLeft;
    if (right && !left && playerColumn < lastColumn) return 0;
    if (left && !right && playerColumn > 0) return 1;
    if (up && !down && playerRow > 0) return 2;
    if (down && !up && playerRow < lastRow) return 3;
    return -1;
}

void HopFrame() {
    const int s = jumpStep;
    const int passes = doubleStep ? 2 : 1;
    for (int i = 0; i < passes; ++i) {
        switch (jumpDirection) {
            case 0: StepFigureY(static_cast<int16_t>(-StepEntry(stepY, s))); break;
            case 1: StepFigureX(StepEntry(stepX, s)); break;
            case 2: StepFigureY(StepEntry(stepY, s)); break;
            default: StepFigureX(static_cast<int16_t>(-StepEntry(stepX, s))); break;
        }
    }
    if (!NextHopStep()) return;
    // Landing pays 5 unless on the top-right cell (even when the goal sits elsewhere, kept on
    // purpose) or on a pad that is already sinking.
    if (!InGrid(playerColumn, playerRow)) return;
    const bool topRight = playerColumn == lastColumn && playerRow == 0;
    if (!topRight && cells[playerColumn][playerRow].stage <= 14) score += 5;
}

void PlayingStep() {
    if (energyTick > 0) {
        --energyTick;
    } else {
        if (energy > 0) --energy;
        energyTick = energyPeriod;
    }

    if (jumpStep > 0) {
        HopFrame();
        return;
    }
    if (!InGrid(playerColumn, playerRow)) return;

    if (TakeItemUnderFigure()) return;

    Cell& cell = cells[playerColumn][playerRow];
    if (cell.marker != 0) {
        cell.marker = 0;
        cell.redraw = 1;
        if (markerCount > 0) --markerCount;
        Sound(33);
        energy = static_cast<int16_t>(energy + 20 > kFullEnergy ? kFullEnergy : energy + 20);
        energyTick = energyPeriod;
    }

    if (IsGoalCell(playerColumn, playerRow)) {
        phaseTimer = 20;
        score += 500;
        phase = LevelDone;
        PlayGoalSound();
        return;
    }

    if (cell.stage > 14) {
        Die(11);
        return;
    }

    if (pendingMove >= 0 && moveDelay > 0) {
        CountDownPendingMove();
        return;
    }
    const int16_t delay = static_cast<int16_t>((kFullEnergy - energy) / 4);
    moveDelayLength = delay < 1 ? int16_t{1} : delay;
    const int16_t move = AcceptedMove();
    if (move < 0) return;  // the key bits stay for a later frame
    pendingMove = move;
    moveDelay = moveDelayLength;
    shell::HeldKeys = 0;
    CountDownPendingMove();
}

void LevelDoneStep() {
    if (phaseTimer > 0) {
        if (!AskSoundStillPlaying()) --phaseTimer;
        return;
    }
    if (jumpStep > 0) {
        // The exit hops: no collision test from the figure's own movement.
        figureX = static_cast<int16_t>(figureX + StepEntry(stepX, jumpStep));
        NextHopStep();
        return;
    }
    if (playerColumn < lastColumn + 1) {
        Sound(12);
        ++playerColumn;
        jumpDirection = 1;
        jumpStep = 1;
        return;
    }
    ++level;
    retryLevel = false;
    SetUpLevel();
    livesLostThisLevel = 0;
    ShowLevel();
}

void DyingStep() {
    if (phaseTimer > 0) {
        --phaseTimer;
        return;
    }
    if (jumpStep < 13) jumpStep = 13;
    if (jumpStep < 23) {
        phaseTimer = 1;
        ++jumpStep;
        return;
    }
    if (AskSoundStillPlaying()) return;
    --lives;
    ++livesLostThisLevel;
    if (lives <= 0) {
        phase = GameOver;
        const int r = RulesRand(8);
        Sound(static_cast<int16_t>(r == 0 ? 6 : 20 + r));
        return;
    }
    retryLevel = true;
    SetUpLevel();
    ShowLevel();
}

}  // namespace

void StepFigureX(int16_t n) {
    const int sign = n < 0 ? -1 : 1;
    for (int i = std::abs(n); i > 0; --i) {
        figureX = static_cast<int16_t>(figureX + sign);
        if (FigureHit()) return;
    }
}

void StepFigureY(int16_t n) {
    const int sign = n < 0 ? -1 : 1;
    for (int i = std::abs(n); i > 0; --i) {
        figureY = static_cast<int16_t>(figureY + sign);
        if (FigureHit()) return;
    }
}

void StepHazardX(int16_t k, int16_t n) {
    if (k < 0 || k >= kHazardSlots) return;
    const int sign = n < 0 ? -1 : 1;
    for (int i = std::abs(n); i > 0; --i) {
        hazards[k].x = static_cast<int16_t>(hazards[k].x + sign);
        if (HazardHit(k)) return;
    }
}

void StepHazardY(int16_t k, int16_t n) {
    if (k < 0 || k >= kHazardSlots) return;
    const int sign = n < 0 ? -1 : 1;
    for (int i = std::abs(n); i > 0; --i) {
        hazards[k].y = static_cast<int16_t>(hazards[k].y + sign);
        if (HazardHit(k)) return;
    }
}

namespace {

// One frame of a pad's life cycle; `levelDone` holds the pads right of the figure in its row.
// Inline in the field's loop, which runs it for every cell in every frame.
inline void StepPad(int column, int row, bool levelDone) {
    if (IsStartCell(column, row)) return;
    Cell& cell = cells[column][row];

    const bool exitRow = levelDone && row == playerRow && column >= playerColumn;
    if (IsGoalCell(column, row) || cell.occupant != 0 || exitRow) {
        if (cell.stage > fullStage) --cell.stage;
        return;
    }
    if (cell.timer > 0) {
        --cell.timer;
        return;
    }

    if (cell.growing == 0) {
        ++cell.stage;
        if (cell.stage > 14 && cell.marker != 0) {
            cell.marker = 0;
            if (markerCount > 0) --markerCount;
        }
        if (cell.stage > 20) {
            cell.timer = SubmergedWait(level);
            cell.growing = 1;
            cell.stage = kSunkStage;
        }
        if (cell.timer == 0) cell.timer = ShrinkWait(level);
        if (cell.stage >= 15 && cell.stage <= 20) cell.timer = kSinkFrameWait;
        return;
    }

    --cell.stage;
    if (cell.stage == 20) {
        if (markerCount < markerLimit && RulesRand(50) < 10) {
            ++markerCount;
            cell.marker = static_cast<int16_t>(1 + RulesRand(6));
        }
        cell.stage = 14;  // comes up as the smallest pad
    }
    if (cell.stage <= fullStage) {
        cell.timer = FullHoldWait(level);
        cell.growing = 0;
        cell.stage = fullStage;
    }
    if (cell.timer == 0) cell.timer = static_cast<int16_t>(1 + RulesRand(4));
}

}  // namespace

void AnimatePad(int16_t column, int16_t row) {
    if (!InGrid(column, row)) return;
    StepPad(column, row, phase == LevelDone);
}

void AnimateField() {
    if (phase != Playing && phase != LevelDone && phase != Dying) return;
    const bool levelDone = phase == LevelDone;
    // Row by row, column by column: the order in which the pads draw from the rules' stream.
    for (int r = 0; r <= lastRow && r < kMaxRows; ++r)
        for (int c = 0; c <= lastColumn && c < kMaxColumns; ++c) StepPad(c, r, levelDone);
    // Hazards animate only on levels that have them, as the drawing pass always did.
    if (level < 2) return;
    for (int16_t k = 0; k < kHazardSlots; ++k) {
        const int16_t d = hazards[k].direction;
        if (d >= 0 && d <= 3) AnimateHazardFrame(k);
    }
}

void AnimateHazardFrame(int16_t k) {
    if (k < 0 || k >= kHazardSlots) return;
    Hazard& h = hazards[k];
    --h.frameTimer;
    if (h.frameTimer < 0) {
        h.frameTimer = 5;
        h.frame = static_cast<int16_t>((h.frame + 1) % 4);
    }
}

void UpdateGame() {
    if (speedBoostTimer > 0) --speedBoostTimer;
    if (WorldMoves()) {
        MoveHazards();
        LaunchHazards();
        UpdateItemSlots();
    }
    switch (phase) {
        case Playing: PlayingStep(); break;
        case LevelDone: LevelDoneStep(); break;
        case Dying: DyingStep(); break;
        case GameOver:
            if (ReadHeldKeys() != 0) {
                shell::HeldKeys = 0;
                shell::PostCommand(shell::CmdBack);
            }
            break;
        case Ready:
            if (ReadHeldKeys() != 0) {
                shell::HeldKeys = 0;
                phase = Playing;
                Sound(12);
                startHint = false;
            }
            break;
        default:
            break;
    }
}

}  // namespace game
