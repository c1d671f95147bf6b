// The world's invariants after a frame: ranges of every value the rules keep, and the counts
// and positions that must agree with each other.
#include "support/invariants.h"

#include "game/world.h"

namespace testsupport {

using namespace game;

namespace {

// Checks the global world state after a frame and reports the first rule that does not hold as a
// short text, or an empty one when they hold. Start keeps the score, level and goal position;
// Check compares the world with them through BrokenInvariant and then calls Start again, so
// consecutive calls compare neighbouring states. A new game needs a fresh Start, or its lower
// score would count as a fall.
constexpr int kMostEmitters = 5;  // the level table's largest count

std::string BrokenInvariant(int32_t lastScore, int16_t lastLevel, bool goalMoved) {
    if (phase != Playing && phase != LevelDone && phase != Dying && phase != GameOver &&
        phase != Ready)
        return "unknown phase " + std::to_string(phase);
    if (score < lastScore) return "score fell within a game";
    if (level < lastLevel || level < 0) return "level fell within a game";
    if (lives < 0 || lives > 5) return "lives " + std::to_string(lives);
    // Holds both ways: no lives left outside GameOver is as wrong as GameOver with a life left.
    if ((lives == 0) != (phase == GameOver)) return "lives and game over disagree";
    if (energy < 0 || energy > kFullEnergy) return "energy " + std::to_string(energy);
    const GeometryBand& band = GeometryForLevel(level);
    if (lastColumn != band.columns - 1 || lastRow != band.rows - 1 || cellWidth != band.cellWidth)
        return "geometry is not the level's";
    // Must come before the loop below, which indexes cells up to lastColumn and lastRow inclusive.
    // Equality already fails, because the last valid index is one less than the size.
    if (lastColumn >= kMaxColumns || lastRow >= kMaxRows) return "grid larger than its arrays";
    int markers = 0;
    for (int c = 0; c <= lastColumn; ++c) {
        for (int r = 0; r <= lastRow; ++r) {
            const Cell& cell = cells[c][r];
            if (cell.stage < 0 || cell.stage > kSunkStage) return "pad stage out of range";
            if (cell.marker < 0 || cell.marker > 6 || cell.occupant < 0 || cell.occupant > 2)
                return "cell contents out of range";
            // Adds 1 for a cell with a marker of whatever kind from 1 to 6; the sum must match the
            // count the rules keep.
            markers += cell.marker != 0;
        }
    }
    if (markers != markerCount) return "marker count differs from the markers lying";
    if (markerCount > markerLimit) return "more markers than the limit";
    if (cells[0][lastRow].stage != fullStage) return "start pad not full-grown";
    if (goalColumn < 0 || goalColumn > lastColumn || goalRow < 0 || goalRow > lastRow)
        return "goal off the grid";
    if (emitterCount < 0 || emitterCount > kMostEmitters)
        return "emitter count " + std::to_string(emitterCount);
    for (int k = 0; k < kHazardSlots; ++k) {
        const Hazard& h = hazards[k];
        if (h.direction < -1 || h.direction > 3 || h.frame < 0 || h.frame > 3)
            return "hazard state";
        // Active hazards belong in the slots below emitterCount: with 2 emitters, a direction
        // other than -1 in slot 2 or above is an error.
        if (h.direction != -1 && k >= emitterCount) return "hazard without emitter";
        if (h.direction != -1 && (h.x < -100 || h.x > 740 || h.y < -100 || h.y > 580))
            return "hazard far off the screen";
    }
    for (const Item& it : items) {
        // Column -1 marks an empty slot, whose row and kind are not checked.
        if (it.column == -1) continue;
        if (it.column < 0 || it.column > lastColumn || it.row < 0 || it.row > lastRow)
            return "item off the grid";
        if (it.kind < Points100 || it.kind > Surprise) return "item kind";
        // The goal can move onto an item; the slot is emptied in the next frame.
        if (IsGoalCell(it.column, it.row) && !goalMoved) return "item on the goal";
    }
    // Only the exit hops take the figure one column past the field (where it may die).
    const bool offField = phase == LevelDone || phase == Dying || phase == GameOver;
    const int maxColumn = offField ? lastColumn + 1 : lastColumn;
    if (playerColumn < 0 || playerColumn > maxColumn || playerRow < 0 || playerRow > lastRow)
        return "figure off the grid";
    if (jumpStep < 0 || jumpStep > 23) return "jump step";
    return {};
}

}  // namespace

void WorldChecker::Start() {
    lastScore_ = score;
    lastLevel_ = level;
    lastGoalColumn_ = goalColumn;
    lastGoalRow_ = goalRow;
}

std::string WorldChecker::Check() {
    // Worked out before Start overwrites the remembered goal; afterwards the two would be equal,
    // and an item the goal has just moved onto would be reported.
    const bool goalMoved = goalColumn != lastGoalColumn_ || goalRow != lastGoalRow_;
    std::string broken = BrokenInvariant(lastScore_, lastLevel_, goalMoved);
    Start();
    return broken;
}

bool ValidSoundNumber(int16_t number) { return number >= 0 && number <= 33; }

}  // namespace testsupport
