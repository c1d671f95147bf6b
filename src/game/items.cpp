// Bonus items: where they appear, how long they stay, and what they do when taken.
#include "game/items.h"

#include "game/rules.h"
#include "game/world.h"

namespace game {

namespace {

constexpr int kPlacementTries = 5000;  // random cells tried for an item, a teleport or a goal

bool InGrid(int c, int r) { return c >= 0 && c <= lastColumn && r >= 0 && r <= lastRow; }

// A pad that will not carry the figure or an item for long: sunk and still coming up, or
// shrinking past the first step below full size.
bool PadTooLow(const Cell& cell) {
    if (cell.growing != 0) return cell.stage > 14;
    return cell.stage > fullStage + 1;
}

bool ItemLiesAt(int c, int r) {
    for (const Item& it : items)
        if (it.column == c && it.row == r) return true;
    return false;
}

bool ItemCellAllowed(int c, int r) {
    if (IsGoalCell(c, r) || IsStartCell(c, r)) return false;
    if (c == playerColumn && r == playerRow) return false;
    const Cell& cell = cells[c][r];
    if (PadTooLow(cell)) return false;
    if (cell.marker != 0 || cell.occupant != 0) return false;
    return !ItemLiesAt(c, r);
}

void EmptySlot(Item& it) {
    it.column = -1;
    it.timer = EmptySlotWait();
}

void PlaceItem(Item& it) {
    for (int n = 0; n < kPlacementTries; ++n) {
        const int c = RulesRand(lastColumn + 1);
        const int r = RulesRand(lastRow + 1);
        if (!ItemCellAllowed(c, r)) continue;
        it.column = static_cast<int16_t>(c);
        it.row = static_cast<int16_t>(r);
        it.kind = DrawItemKind(10);
        break;
    }
    it.timer = static_cast<int16_t>(200 + RulesRand(300));
}

void PutFigureAt(int c, int r) {
    playerColumn = static_cast<int16_t>(c);
    playerRow = static_cast<int16_t>(r);
    figureX = static_cast<int16_t>(c * cellWidth + cellWidth / 2);
    figureY = static_cast<int16_t>(r * cellHeight + cellHeight / 2);
}

bool TeleportFigure() {
    for (int n = 0; n < kPlacementTries; ++n) {
        const int c = RulesRand(lastColumn + 1);
        const int r = RulesRand(lastRow + 1);
        if (IsGoalCell(c, r) || IsStartCell(c, r)) continue;
        if (PadTooLow(cells[c][r]) || cells[c][r].occupant != 0) continue;
        PutFigureAt(c, r);
        Sound(30);
        return true;
    }
    return false;
}

bool MoveGoalElsewhere() {
    Cell& oldGoal = cells[goalColumn][goalRow];
    oldGoal.timer = 0;  // no longer held: it starts shrinking at once
    oldGoal.growing = 0;
    for (int n = 0; n < kPlacementTries; ++n) {
        const int c = RulesRand(lastColumn + 1);
        const int r = RulesRand(lastRow + 1);
        if (IsGoalCell(c, r) || IsStartCell(c, r)) continue;
        if (c == playerColumn && r == playerRow) continue;
        if (cells[c][r].occupant != 0 || cells[c][r].stage != fullStage) continue;
        goalColumn = static_cast<int16_t>(c);
        goalRow = static_cast<int16_t>(r);
        drawnStage[c][r] = 14;  // forces a repaint, now with the goal sign
        Sound(29);
        return true;
    }
    return false;
}

// Applies an item's effect; true when the frame ends.
bool ApplyItem(int16_t kind) {
    switch (kind) {
        case Points100:
            score += 100;
            Sound(10);
            return false;
        case Points500:
            score += 500;
            Sound(10);
            return false;
        case BackToStart:
            PutFigureAt(0, lastRow);
            Sound(30);
            return true;
        case Teleport:
            return TeleportFigure();
        case MoveGoal:
            return MoveGoalElsewhere();
        case EnergyRefill:
            energy = kFullEnergy;
            energyTick = energyPeriod;
            Sound(33);
            return false;
        case SpeedBoost:
            speedBoostTimer = 800;
            Sound(31);
            return true;
        case ExtraLife:
            lives = static_cast<int16_t>(lives + 1);
            if (lives > 5) {
                lives = 5;
                score += 2000;
            }
            Sound(10);
            return false;
        case Deadly:
            phaseTimer = 1;
            phase = Dying;
            Sound(32);
            return true;
        case Surprise:
            return ApplyItem(DrawItemKind(9));
        default:
            return false;
    }
}

}  // namespace

int16_t EmptySlotWait() { return static_cast<int16_t>(50 + RulesRand(300)); }

int16_t DrawItemKind(int kinds) {
    int k = 0;
    do {
        k = RulesRand(kinds);
    } while (k == ExtraLife && extraLifeSpacing < 5);
    if (k == ExtraLife)
        extraLifeSpacing = 0;
    else
        ++extraLifeSpacing;  // wraps from 255 to 0
    return static_cast<int16_t>(k);
}

void UpdateItemSlots() {
    for (Item& it : items) {
        if (it.column >= 0) {
            // A slot outside the grid cannot come from the rules; it is emptied like a sunk one.
            if (!InGrid(it.column, it.row) || IsGoalCell(it.column, it.row) ||
                cells[it.column][it.row].stage > 14) {
                EmptySlot(it);
            } else if (it.timer > 0) {
                --it.timer;
            } else {
                EmptySlot(it);
            }
        } else if (it.timer > 0) {
            --it.timer;
        } else {
            PlaceItem(it);
        }
    }
}

bool TakeItemUnderFigure() {
    for (Item& it : items) {
        if (it.column < 0 || it.column != playerColumn || it.row != playerRow) continue;
        const int16_t kind = it.kind;
        EmptySlot(it);
        if (ApplyItem(kind)) return true;
    }
    return false;
}

}  // namespace game
