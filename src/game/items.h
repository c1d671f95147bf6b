// Bonus items inside the game module: placing, expiring, picking up.
#pragma once

#include <cstdint>

namespace game {

// One frame of the three item slots: expire filled ones, place new ones when due.
void UpdateItemSlots();
// Takes an item lying in the figure's cell; true when its effect ends the frame.
bool TakeItemUnderFigure();
// Draws a kind as Rand(kinds), refusing ExtraLife until five other kinds have been drawn.
int16_t DrawItemKind(int kinds);
// Frames an empty slot waits before the next try.
int16_t EmptySlotWait();

}  // namespace game
