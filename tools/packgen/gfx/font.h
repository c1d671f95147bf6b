// The font sheet (six bands of the 58 glyphs) and text drawn with the same glyphs into pictures.
#pragma once

#include <string_view>

#include "raster.h"

namespace gfx {

// Colours of one font variant: ink gradient from the top to the bottom of the capitals.
struct FontInk {
    Col top, bottom;
    Rgb outline;
};

// The font sheet, 560 x 96: variants A, B, C, each opaque then keyed.
Image BuildFontSheet();
// Inner colour of the name entry field; the opaque bands use the same colour around the glyphs.
Rgb EntryFieldInner();
// Top and bottom border rows of the entry field, repeated in the opaque bands' rows 0 and 15.
Rgb EntryFieldTopEdge();
Rgb EntryFieldBottomEdge();
// Pixel width of a Windows-1252 text in the bitmap font.
int FontTextWidth(std::string_view text);
// Draws a text with the bitmap font's glyph shapes into a picture at (x, y) (top of the band).
void DrawFontText(Image& dst, int x, int y, std::string_view text, const FontInk& ink);
// The same, each font pixel drawn as a scale x scale block into a layer (for large lettering).
void DrawFontTextScaled(Layer& dst, int x, int y, std::string_view text, int scale, Col ink);

}  // namespace gfx
