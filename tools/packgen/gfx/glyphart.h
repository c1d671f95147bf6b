// Hand-drawn pixel shapes of the bitmap font's 58 glyphs (same order as the glyph table).
#pragma once

namespace gfx {

struct GlyphArt {
    int top;           // band row of the first art row
    const char* rows;  // rows separated by '|', '#' = ink, '.' = empty; column 0 is the glyph's
                       // first ink column (one column right of the glyph cell's left edge)
};

// The art of glyph `glyph` (0..57).
const GlyphArt& ArtOf(int glyph);
// True when the glyph has ink at art column `col` (0-based) and band row `bandRow` (0..15).
bool ArtInk(int glyph, int col, int bandRow);

}  // namespace gfx
