// Clipped sprite copies and save-under, shared by the game screen and its status bar.
#pragma once

#include <cstdint>

#include "game/screen.h"
#include "routs/display.h"
#include "routs/sheetlayout.h"

namespace game {

constexpr int kScreenRight = 640;   // everything is cut at x 640
constexpr int kFieldBottom = 424;   // objects on the field stay above the status bar
constexpr int kScreenBottom = 480;  // the figure, its boost icon and the texts may go lower

// Cuts (x, y, w, h) to x 0..639 and y 0..bottom-1; a cut on the left or top moves the source
// (sx, sy) along. False when nothing is left.
bool ClipToScreen(int& x, int& y, int& w, int& h, int& sx, int& sy, int bottom);
// Copies a sprite of `src` to (x, y) of dst, clipped.
void BlitClipped(routs::Surface* dst, int x, int y, routs::Surface* src,
                 const routs::SheetRect& sprite, uint32_t flags, int bottom);
// Saves the back buffer under the clipped sprite at `place` of PanelSurface, records it and
// draws the sprite; false (record untouched) when nothing is left after clipping.
bool SaveAndDraw(SaveRecord& record, SavePlace place, int x, int y, routs::Surface* src,
                 const routs::SheetRect& sprite, uint32_t flags, int bottom);

}  // namespace game
