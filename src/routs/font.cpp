// Text in the 16-pixel proportional bitmap font: one blit per glyph straight from FontSheet.
#include "routs/font.h"

#include "routs/glyphs.h"

namespace routs {

namespace {

// The band of the font sheet for a style, or -1 for a style that draws nothing.
int BandFor(uint8_t style, bool transparent, bool capital) {
    switch (style) {
        case 0: return transparent ? kBandAKeyed : kBandAOpaque;
        case 1: return transparent ? kBandBKeyed : kBandBOpaque;
        case 2:
            if (capital) return transparent ? kBandAKeyed : kBandAOpaque;
            return transparent ? kBandBKeyed : kBandBOpaque;
        case 3: return transparent ? kBandCKeyed : kBandCOpaque;
        // Always the keyed band: opaque copies carry its key background onto the target.
        case 10: return kBandAKeyed;
        default: return -1;
    }
}

}  // namespace

uint16_t TextWidth(std::string_view text, uint8_t) {
    uint16_t width = 0;
    for (char ch : text) {
        const int glyph = GlyphIndex(static_cast<unsigned char>(ch));
        if (glyph >= 0) width = static_cast<uint16_t>(width + GlyphTable[glyph].width);
    }
    return width;
}

void DrawText(Surface* dst, int16_t x, int16_t y, std::string_view text, uint8_t style,
              uint8_t transparent) {
    if (!DisplayUsable()) return;
    if (y > 479) return;
    int pen = x;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const int glyph = GlyphIndex(c);
        if (glyph < 0) continue;
        const int band = BandFor(style, transparent != 0, IsCapital(c));
        if (band < 0) return;
        if (pen > 639) return;
        int w = GlyphTable[glyph].width;
        int h = kGlyphHeight;
        if (pen + w > 639) w = 640 - pen;
        if (y + 16 > 479) h = 480 - y;
        // Left and top are cut as well, for callers that start above or left of the screen.
        const int cutLeft = pen < 0 ? -pen : 0;
        const int cutTop = y < 0 ? -y : 0;
        if (w > cutLeft && h > cutTop) {
            BlitRect = {GlyphTable[glyph].x + cutLeft, band + cutTop, GlyphTable[glyph].x + w,
                        band + h};
            Blit(dst, pen + cutLeft, y + cutTop, FontSheet, transparent != 0 ? kKeyed : kOpaque);
        }
        pen += w;
    }
}

}  // namespace routs
