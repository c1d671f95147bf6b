// The font sheet: each glyph's ink with a vertical gradient, a dark outline, and either the
// entry field's colours (opaque bands) or the colour key (keyed bands) around it.
#include "font.h"

#include "glyphart.h"
#include "palette.h"
#include "routs/glyphs.h"
#include "routs/sheetlayout.h"

namespace gfx {

namespace {

constexpr int kBarGlyph = 47;    // '#': a filled volume bar segment
constexpr int kEmptyGlyph = 54;  // '$': an empty segment
constexpr int kSpaceGlyph = 44;
constexpr int kInkTop = 4, kInkBottom = 13;  // capital rows, for the gradient

// A: light, B: sky blue, C: gold (the highlight).
const FontInk kVariants[3] = {
    {Hex(0xFFFFFF), Hex(0xB6C6D6), {0x0A, 0x16, 0x22}},
    {Hex(0xB3E5FC), Hex(0x1E9BDB), {0x06, 0x1A, 0x2E}},
    {Hex(0xFFF3A0), Hex(0xF59B00), {0x2A, 0x14, 0x00}},
};

Col InkAt(const FontInk& ink, int row) {
    const float t = static_cast<float>(row - kInkTop) / static_cast<float>(kInkBottom - kInkTop);
    return Mix(ink.top, ink.bottom, t);
}

// Ink of a glyph cell pixel: 0 none, 1 ink, 2 dim ink (the rim of an empty bar segment),
// 3 the dark inside of an empty segment.
int CellInk(int glyph, int x, int row) {
    if (glyph == kBarGlyph || glyph == kEmptyGlyph) {
        if (x < 1 || x > 10 || row < kInkTop || row > kInkBottom) return 0;
        if (glyph == kBarGlyph) return 1;
        const bool rim = x == 1 || x == 10 || row == kInkTop || row == kInkBottom;
        return rim ? 2 : 3;
    }
    if (x < 1) return 0;
    return ArtInk(glyph, x - 1, row) ? 1 : 0;
}

// Draws glyph `glyph` of width w with its left edge at (x0, y0) of dst.
void DrawGlyph(Image& dst, int x0, int y0, int glyph, int w, const FontInk& ink) {
    for (int row = 0; row < routs::kGlyphHeight; ++row) {
        for (int x = 0; x < w; ++x) {
            const int kind = CellInk(glyph, x, row);
            Rgb c;
            if (kind == 1) {
                Col base = InkAt(ink, row);
                if (glyph == kBarGlyph && row == kInkTop) base = Mix(base, Hex(0xFFFFFF), 0.5f);
                c = ToRgb(base);
            } else if (kind == 2) {
                c = ToRgb(Scale(InkAt(ink, row), 0.55f));
            } else if (kind == 3) {
                c = ToRgb(Hex(0x18344F));
            } else {
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        if (x + dx >= 0 && x + dx < w && row + dy >= 0 && row + dy < 16)
                            near = CellInk(glyph, x + dx, row + dy) != 0;
                if (!near) continue;
                c = ink.outline;
            }
            const int px = x0 + x, py = y0 + row;
            if (px >= 0 && py >= 0 && px < dst.w && py < dst.h) dst.at(px, py) = c;
        }
    }
}

}  // namespace

Rgb EntryFieldInner() { return ToRgb(Hex(pal::kPanel)); }
Rgb EntryFieldTopEdge() { return ToRgb(Hex(0x05121F)); }
Rgb EntryFieldBottomEdge() { return ToRgb(Hex(pal::kSlate)); }

Image BuildFontSheet() {
    Image sheet(routs::kFontSheetWidth, routs::kFontSheetHeight, kKey);
    for (int v = 0; v < 3; ++v) {
        const int opaqueTop = 32 * v, keyedTop = opaqueTop + 16;
        for (int y = 0; y < 16; ++y) {
            const Rgb back = y == 0    ? EntryFieldTopEdge()
                             : y == 15 ? EntryFieldBottomEdge()
                                       : EntryFieldInner();
            for (int x = 0; x < sheet.w; ++x) sheet.at(x, opaqueTop + y) = back;
        }
        for (int g = 0; g < routs::kGlyphCount; ++g) {
            const routs::Glyph& gl = routs::GlyphTable[g];
            if (g == kSpaceGlyph) continue;
            DrawGlyph(sheet, gl.x, keyedTop, g, gl.width, kVariants[v]);
            DrawGlyph(sheet, gl.x, opaqueTop, g, gl.width, kVariants[v]);
        }
        // The opaque bands' edge rows belong to the entry field the glyphs are typed into.
        for (int x = 0; x < sheet.w; ++x) {
            sheet.at(x, opaqueTop) = EntryFieldTopEdge();
            sheet.at(x, opaqueTop + 15) = EntryFieldBottomEdge();
        }
    }
    return sheet;
}

int FontTextWidth(std::string_view text) {
    int w = 0;
    for (unsigned char ch : text) {
        const int g = routs::GlyphIndex(ch);
        if (g >= 0) w += routs::GlyphTable[g].width;
    }
    return w;
}

void DrawFontText(Image& dst, int x, int y, std::string_view text, const FontInk& ink) {
    for (unsigned char ch : text) {
        const int g = routs::GlyphIndex(ch);
        if (g < 0) continue;
        const int w = routs::GlyphTable[g].width;
        if (g != kSpaceGlyph) DrawGlyph(dst, x, y, g, w, ink);
        x += w;
    }
}

void DrawFontTextScaled(Layer& dst, int x, int y, std::string_view text, int scale, Col ink) {
    for (unsigned char ch : text) {
        const int g = routs::GlyphIndex(ch);
        if (g < 0) continue;
        const int w = routs::GlyphTable[g].width;
        for (int row = 0; row < 16; ++row)
            for (int c = 0; c < w; ++c)
                if (CellInk(g, c, row) == 1)
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            dst.Blend(x + c * scale + sx, y + row * scale + sy, ink, 1.0f);
        x += w * scale;
    }
}

}  // namespace gfx
