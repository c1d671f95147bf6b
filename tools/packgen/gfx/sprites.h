// The single sprites that the sheets are assembled from. Keyed sprites come back with the
// colour key around their shape; opaque ones are filled edge to edge.
#pragma once

#include "raster.h"

namespace gfx {

// Pads and hazards (pads.cpp).
Image BuildPad(int size);           // a full lily pad filling size x size, notch kept
Image BuildSinkingPad(int frame);   // frame 0..5 of the pad going under, 45 x 45
Image BuildHazard(bool vertical);   // 24 x 29 (up/down) or 30 x 24 (left/right)

// Item tokens 24 x 24, opaque (items.cpp).
Image BuildItem(int kind);

// Interface pieces (uitiles.cpp).
Image BuildFrameBlock(int style);   // 48 x 16 block of corner and edge tiles
Image BuildPanelPattern();          // 64 x 16, mostly key so the glass behind shows
Image BuildEntryField();            // 190 x 16 sunken box
Image BuildPointer();               // 11 x 19
Image BuildSign(bool goal);         // 21 x 20 start flag or goal flag
Image BuildBoostIcon();             // 12 x 9
Image BuildDigit(int d);            // 9 x 16 on the status well colour
Image BuildLifeIcon(bool full);     // 22 x 22 on the status well colour
Image BuildEnergyBar(bool full);    // full: 78 x 14 gradient; empty: 79 x 14, column 0 the edge
// Colour of the status bar's wells behind digits, life icons and the energy bar.
Rgb StatusWellColour();

// Creatures (frogs.cpp, occupants.cpp).
Image BuildFigure();                // 66 x 100, anchor (33, 84)
Image BuildDyingFigure();           // 29 x 29 splash
Image BuildMarker(int m);           // 12 x 80 reed, m = 1..6
Image BuildOccupant(bool lookRight);  // 31 x 50
// A frog head facing the viewer, diameter about `size`, into a layer at (cx, cy); `line` is
// the width of its drawn lines in pixels.
void DrawFrogHead(Layer& layer, float cx, float cy, float size, float line);

}  // namespace gfx
