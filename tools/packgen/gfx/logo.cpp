// Lettering: a coverage mask of the text, grown for the outline and the shadow, then painted
// with a vertical gradient and a gloss band.
#include "logo.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "font.h"

#ifdef PACKGEN_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace gfx {

namespace {

// Renders a text into a grid of coverage values from 0 to 1, then colours that grid and composites
// it onto an image. DrawLettering takes the mask from RenderOutlineFont when FreeType is compiled
// in and works, otherwise from RenderBitmapFont. It copies the mask onto a larger canvas, and Grow
// widens it there for the outline and shadow. Both renderers must fill in the cap line and
// baseline rows, because placement and gradient depend on them. Reads outside a mask return 0, so
// Grow and the shadow can look past the edges unchecked.
struct Mask {
    int w = 0, h = 0;
    int capTop = 0, baseline = 0;  // rows of the cap line and the baseline
    std::vector<float> a;
    float at(int x, int y) const {
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : a[static_cast<size_t>(y) * w + x];
    }
};

#ifdef PACKGEN_HAVE_FREETYPE
bool RenderOutlineFont(std::string_view text, int px, Mask* out) {
    static const char* const kFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                         "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf"};
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0) return false;
    FT_Face face = nullptr;
    for (const char* path : kFonts)
        if (FT_New_Face(lib, path, 0, &face) == 0) break;
    // Both early returns leave out untouched, so the caller can still fall back to the bitmap
    // font.
    if (!face) {
        FT_Done_FreeType(lib);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    // FreeType metrics count 64 units to a pixel, and the descender is negative below the
    // baseline, hence the sign change.
    const int ascender = static_cast<int>(face->size->metrics.ascender / 64);
    const int descender = static_cast<int>(-face->size->metrics.descender / 64);
    // Measure, then draw.
    int pen = 0;
    FT_UInt prev = 0;
    std::vector<int> xs;
    for (char ch : text) {
        const FT_UInt gi = FT_Get_Char_Index(face, static_cast<FT_ULong>(static_cast<unsigned char>(ch)));
        if (prev && gi) {
            FT_Vector k;
            FT_Get_Kerning(face, prev, gi, FT_KERNING_DEFAULT, &k);
            pen += static_cast<int>(k.x / 64);
        }
        // Stored after kerning, so the drawing pass reuses the positions instead of working them
        // out again.
        xs.push_back(pen);
        FT_Load_Glyph(face, gi, FT_LOAD_DEFAULT);
        pen += static_cast<int>(face->glyph->advance.x / 64);
        prev = gi;
    }
    // Glyphs are drawn 2 columns to the right, so the 4 extra columns leave a little room on both
    // sides.
    out->w = pen + 4;
    out->h = ascender + descender;
    out->baseline = ascender;
    out->a.assign(static_cast<size_t>(out->w) * out->h, 0.0f);
    // The cap line: top of the capital H.
    FT_Load_Char(face, 'H', FT_LOAD_DEFAULT);
    out->capTop = ascender - static_cast<int>(face->glyph->metrics.horiBearingY / 64);
    size_t i = 0;
    for (char ch : text) {
        FT_Load_Char(face, static_cast<FT_ULong>(static_cast<unsigned char>(ch)), FT_LOAD_RENDER);
        const FT_Bitmap& bm = face->glyph->bitmap;
        const int ox = xs[i++] + face->glyph->bitmap_left + 2, oy = ascender - face->glyph->bitmap_top;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c) {
                const int x = ox + static_cast<int>(c), y = oy + static_cast<int>(r);
                if (x < 0 || y < 0 || x >= out->w || y >= out->h) continue;
                float& dst = out->a[static_cast<size_t>(y) * out->w + x];
                // Kerned neighbours can overlap; taking the maximum keeps the stronger coverage
                // where a later glyph box would otherwise erase an earlier one.
                dst = std::max(dst, static_cast<float>(bm.buffer[r * static_cast<unsigned>(bm.pitch) + c]) / 255.0f);
            }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}
#endif

// Without FreeType: the bitmap font's capitals, each pixel a block.
Mask RenderBitmapFont(std::string_view text, int px) {
    // A px of 60 gives scale 5: an 80-row mask with the cap line at row 20 and the baseline at row
    // 70. Below 12 the division yields 0, so the scale is held at 1.
    const int scale = std::max(1, px / 12);
    Layer l(FontTextWidth(text) * scale + 4, 16 * scale);
    DrawFontTextScaled(l, 2, 0, text, scale, Hex(0xFFFFFF));
    Mask m;
    m.w = l.w;
    m.h = l.h;
    m.capTop = 4 * scale;
    m.baseline = 14 * scale;
    for (const auto& p : l.px) m.a.push_back(p.a);
    return m;
}

// The largest coverage within `radius` of each pixel.
Mask Grow(const Mask& m, int radius) {
    // The copy carries over size and cap rows; reading from m while writing to g stops the growth
    // from feeding on itself.
    Mask g = m;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float best = 0.0f;
            for (int dy = -radius - 1; dy <= radius + 1; ++dy)
                for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
                    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    // Softens the rim: with radius 3, a distance of 2.5 keeps full coverage, 3
                    // keeps half and 3.5 none.
                    const float fall = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
                    best = std::max(best, m.at(x + dx, y + dy) * fall);
                }
            g.a[static_cast<size_t>(y) * m.w + x] = best;
        }
    return g;
}

}  // namespace

int DrawLettering(Image& dst, int cx, int top, std::string_view text, int pixelSize,
                  const LetteringStyle& style) {
    Mask m;
    bool done = false;
#ifdef PACKGEN_HAVE_FREETYPE
    done = RenderOutlineFont(text, pixelSize, &m);
#endif
    if (!done) m = RenderBitmapFont(text, pixelSize);
    // The shadow reaches 4 rows below the outline, so 6 extra pixels hold it with 2 to spare.
    const int pad = style.outlineWidth + 6;
    // Enlarge the mask canvas so the outline and shadow have room.
    Mask big;
    big.w = m.w + 2 * pad;
    big.h = m.h + 2 * pad;
    big.a.assign(static_cast<size_t>(big.w) * big.h, 0.0f);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) big.a[static_cast<size_t>(y + pad) * big.w + x + pad] = m.at(x, y);
    const Mask outline = Grow(big, style.outlineWidth);
    // Places the padded mask's cap line on row top; accents or other parts above it land higher.
    const int ox = cx - big.w / 2, oy = top - m.capTop - pad;
    const float capTop = static_cast<float>(m.capTop + pad), base = static_cast<float>(m.baseline + pad);
    Layer l(big.w, big.h);
    for (int y = 0; y < big.h; ++y)
        for (int x = 0; x < big.w; ++x) {
            // Sampling up and to the left drops the shadow down and to the right. Shadow, outline
            // and fill must be blended in this order, each covering the last.
            const float shadow = outline.at(x - 3, y - 4);
            if (shadow > 0.0f) l.Blend(x, y, Hex(0x04101A), shadow * 0.55f);
            const float o = outline.at(x, y);
            if (o > 0.0f) l.Blend(x, y, style.outline, o);
            const float f = big.at(x, y);
            if (f > 0.0f) {
                // Runs from 0 at the cap line to 1 at the baseline: with rows 30 and 80, row 40
                // gives 0.2, inside the gloss band. Descenders go above 1.
                const float t = (static_cast<float>(y) - capTop) / std::max(1.0f, base - capTop);
                Col c = Ramp(style.top, style.middle, style.bottom, t);
                // A gloss band across the upper part of the letters.
                if (t > 0.08f && t < 0.42f) c = Mix(c, Hex(0xFFFFFF), 0.18f);
                // A light inner edge where the letter meets the outline at the top.
                if (big.at(x, y - 2) < 0.3f && t < 0.5f) c = Mix(c, Hex(0xFFFFFF), 0.35f);
                l.Blend(x, y, c, f);
            }
        }
    Compose(dst, ox, oy, l);
    // The width of the text mask, without the padding for outline and shadow.
    return m.w;
}

}  // namespace gfx
