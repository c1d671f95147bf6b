// Frame boxes from tiles of the gfx sheet, and the pixel-by-pixel screen transitions.
#pragma once

#include <array>
#include <cstdint>

#include "routs/display.h"

namespace routs {

struct RevealPoint {
    uint8_t x, y;
};
using RevealOrder = std::array<RevealPoint, 256>;

// Pace of a transition: microseconds per step (256 steps); 0 runs at full speed (tests).
constexpr uint32_t kTransitionStepMicros = 2000;
extern uint32_t TransitionStepMicros;

// Test seam: called after every step of a transition with the number of steps done.
extern void (*TransitionProgress)(int steps);

// Copies one rectangle of GfxSheet opaque to (x, y) of dst, cut at 640 x 480.
void BlitGfxTile(Surface* dst, int16_t x, int16_t y, int16_t width, int16_t height, int16_t sx,
                 int16_t sy);
// Draws the 8-pixel frame of the box (x, y, width, height) in frame style `style`.
void DrawFrameBox(Surface* dst, int16_t style, int16_t x, int16_t y, int16_t width,
                  int16_t height);
// The order in which a transition variant reveals the 256 positions of a 16 x 16 cell.
RevealOrder BuildRevealOrder(uint8_t variant);
// Reveals BackBuffer on PrimarySurface in the variant's order.
void ScreenTransition(uint8_t variant);
// The protocol around a transition: redraw through RedrawHandler (1) without a flip, then
// reveal with a random variant.
void RedrawWithTransition();

}  // namespace routs
