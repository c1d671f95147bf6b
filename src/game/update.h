// The per-frame rules: pads, hazards, items, markers, moves, scoring, lives, phases.
#pragma once

#include <cstdint>

#include "game/rules.h"

namespace game {

// One frame of game logic.
void UpdateGame();
// One frame of the pad life cycle of cell (c, r).
void AnimatePad(int16_t column, int16_t row);
// One frame of hazard k's animation counter.
void AnimateHazardFrame(int16_t k);
// Move the figure's anchor (or hazard k) n pixels, testing for hazards after each pixel.
void StepFigureX(int16_t n);
void StepFigureY(int16_t n);
void StepHazardX(int16_t k, int16_t n);
void StepHazardY(int16_t k, int16_t n);

// The goal sound picked last (lives for the whole run; starts at 0).
extern uint8_t lastGoalSound;

}  // namespace game
