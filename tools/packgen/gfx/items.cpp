// The ten item tokens: a round bevelled token each, own colour and emblem, so the kinds tell
// apart at a glance on pads and water alike.
#include <algorithm>
#include <cmath>
#include <string>

#include "palette.h"
#include "sprites.h"

namespace gfx {

namespace {

// Draws one 24 x 24 item token per kind number. BuildItem first gets a bevelled disc from Token,
// directly or through PlainToken, then paints the emblem over it with Emblem, TinyText or plain
// fills, and finally flattens the layer to an image. Later fills cover earlier ones, so the order
// of the calls decides what shows. Emblem positions are mostly offsets from the centre kC, with y
// growing downwards.
constexpr int kSize = 24;
constexpr float kC = 12.0f;
// The square corners outside the round token: items always lie on pads, so pad green.
constexpr uint32_t kCorner = 0x358339;

// 3 x 5 digits for the coin values.
const char* const kTinyDigits[10] = {
    "###|#.#|#.#|#.#|###", ".#.|##.|.#.|.#.|###", "###|..#|###|#..|###", "###|..#|.##|..#|###",
    "#.#|#.#|###|..#|..#", "###|#..|###|..#|###", "###|#..|###|#.#|###", "###|..#|.#.|.#.|.#.",
    "###|#.#|###|#.#|###", "###|#.#|###|..#|###",
};

// Draws digits only: a character indexes kTinyDigits directly, so anything outside '0' to '9'
// would read past the table. Each ink pixel also drops a shade pixel one step right and down. The
// scan runs left to right and top to bottom, so where a shade lands on a later ink pixel of the
// digit, the ink is painted after it and wins.
void TinyText(Layer& l, int x, int y, const std::string& text, Col ink, Col shade) {
    for (char ch : text) {
        const char* p = kTinyDigits[ch - '0'];
        int row = 0, col = 0;
        for (; *p; ++p) {
            if (*p == '|') {
                ++row;
                col = 0;
                continue;
            }
            if (*p == '#') {
                l.Blend(x + col + 1, y + row + 1, shade, 1.0f);
                l.Blend(x + col, y + row, ink, 1.0f);
            }
            ++col;
        }
        // Three columns plus one gap, which also takes the shade of the third column. "100" at x =
        // 7 therefore starts its digits at 7, 11 and 15 and has its last ink column at 17.
        x += 4;
    }
}

// The token: a bevelled disc of the given colours; returns the layer to paint the emblem on.
Layer Token(Col base, Col rimDark, Col rimLight) {
    Layer l(kSize, kSize);
    Fill(l, sdf::Box(kC, kC, 12.0f, 12.0f), Solid(Hex(kCorner)));
    Fill(l, sdf::Circle(kC, kC, 11.6f), Solid(Hex(0x061A1C)));
    Fill(l, sdf::Circle(kC, kC, 10.8f), [=](float x, float y) {
        const float side = SlopeLight(x - kC, y - kC);
        // Maps a slope light of -1 to the dark rim colour, 0 to an even mix and 1 to the light
        // one.
        return Mix(rimDark, rimLight, 0.5f + 0.5f * side);
    });
    Fill(l, sdf::Circle(kC, kC, 9.2f), [=](float x, float y) {
        const float t = DomeLight(x, y, kC, kC, 14.0f);
        return Mix(Scale(base, 0.8f), Mix(base, Hex(0xFFFFFF), 0.25f), t);
    });
    return l;
}

Col Darker(Col c) { return Scale(c, 0.55f); }
Col Lighter(Col c) { return Mix(c, Hex(0xFFFFFF), 0.45f); }

Layer PlainToken(uint32_t rgb) {
    const Col c = Hex(rgb);
    return Token(c, Darker(c), Lighter(c));
}

// Paints the shape grown by one pixel first, then the shape itself, so a one-pixel outline
// remains. Parts that should read as one piece must be joined with Union beforehand; separate
// calls would draw an outline across the joint.
void Emblem(Layer& l, const Shape& s, Col c, Col outline) {
    Fill(l, sdf::Offset(s, 1.0f), Solid(outline));
    Fill(l, s, Solid(c));
}

}  // namespace

// Any kind without a case of its own, not just 9, gets the surprise token.
Image BuildItem(int kind) {
    const Col white = Hex(0xFFFFFF), ink = Hex(0x10202A);
    Layer l(kSize, kSize);
    switch (kind) {
        case 0:  // 100 points: a silver coin
            l = Token(Hex(0xCFD8DC), Hex(0x607D8B), Hex(0xFFFFFF));
            TinyText(l, 7, 10, "100", Hex(0x37474F), Hex(0xFFFFFF));
            Fill(l, sdf::Ring(kC, kC, 7.6f, 0.45f), Solid(Hex(0x90A4AE)), 0.9f);
            break;
        case 1:  // 500 points: a gold coin
            l = Token(Hex(pal::kGold), Hex(0xB26A00), Hex(0xFFF8C4));
            TinyText(l, 7, 10, "500", Hex(0x7A4A00), Hex(0xFFF3B0));
            Fill(l, sdf::Ring(kC, kC, 7.6f, 0.45f), Solid(Hex(0xE0A000)), 0.9f);
            break;
        case 2: {  // back to the start: a curved arrow turning back
            l = PlainToken(0x1E88E5);
            // The box keeps the ring from x = 10 rightwards, which opens it on the left. The
            // ring's centre line runs at y = 12.5 - 4.6 = 7.9 at the top, the height of the
            // arrow's tip, and at 17.1 at the bottom, the stem's centre.
            const Shape arc = sdf::Intersect(sdf::Ring(kC + 1.0f, kC + 0.5f, 4.6f, 1.3f),
                                             sdf::Box(kC + 4.0f, kC + 0.5f, 6.0f, 9.0f));
            const Shape stem = sdf::Box(kC - 1.0f, kC + 5.1f, 2.2f, 1.3f);
            const Shape head = sdf::Polygon({kC - 6.5f, kC - 4.1f, kC - 0.5f, kC - 8.8f, kC - 0.5f, kC + 0.6f});
            Emblem(l, sdf::Union(sdf::Union(arc, stem), head), white, Hex(0x0D47A1));
            break;
        }
        case 3: {  // teleport: a violet swirl
            l = Token(Hex(0x4A148C), Hex(0x21053F), Hex(0x9C6ADE));
            Fill(l, [](float x, float y) {
                const float dx = x - kC, dy = y - kC;
                const float r = std::sqrt(dx * dx + dy * dy);
                // A positive distance means outside, so this leaves the middle and the rim of the
                // disc unpainted.
                if (r > 8.2f || r < 0.8f) return 1.0f;
                const float a = std::atan2(dy, dx);
                // Distance to the spiral r = 1.3 * (a + 2 pi k).
                float best = 9.0f;
                // One angle meets several turns of the spiral, so the nearest is taken. Straight
                // right, a = 0 gives radii of about 3.9 for k = 0 and 11.8 for k = 1; the band is
                // painted 0.95 to either side. Trying neighbouring turns also joins the arms where
                // atan2 jumps from pi to -pi.
                for (int k = -1; k < 3; ++k) {
                    const float rr = 1.25f * (a + 3.14159265f + 6.2831853f * k);
                    best = std::min(best, std::fabs(r - rr));
                }
                return best - 0.95f;
            }, [=](float x, float y) {
                const float r = std::hypot(x - kC, y - kC) / 8.0f;
                return Mix(Hex(0xFFFFFF), Hex(0xE1A6F5), r);
            });
            break;
        }
        case 4: {  // the goal moves: golden flag and an arrow
            l = PlainToken(0x00897B);
            Emblem(l, sdf::Box(kC - 4.0f, kC + 0.5f, 0.9f, 7.5f), Hex(0x5D4037), Hex(0x1B1B1B));
            Emblem(l, sdf::Polygon({kC - 3.0f, kC - 7.0f, kC + 5.5f, kC - 4.5f, kC - 3.0f, kC - 1.5f}),
                   Hex(pal::kGold), Hex(0x5A3A00));
            Emblem(l, sdf::Union(sdf::Box(kC + 2.0f, kC + 4.2f, 3.0f, 0.9f),
                                 sdf::Polygon({kC + 4.0f, kC + 1.2f, kC + 7.8f, kC + 4.2f, kC + 4.0f, kC + 7.2f})),
                   white, Hex(0x004D40));
            break;
        }
        case 5: {  // energy refill: a battery with a bolt
            l = PlainToken(0x263238);
            Emblem(l, sdf::Box(kC, kC + 1.0f, 4.6f, 7.0f, 1.2f), Hex(0x66BB6A), Hex(0xE8F5E9));
            // The battery's cap has the colour of the body's outline and overlaps it, so the two
            // merge.
            Fill(l, sdf::Box(kC, kC - 6.8f, 1.8f, 1.0f), Solid(Hex(0xE8F5E9)));
            Emblem(l, sdf::Polygon({kC + 1.2f, kC - 5.0f, kC - 2.8f, kC + 1.8f, kC - 0.1f, kC + 1.8f,
                                    kC - 1.2f, kC + 7.0f, kC + 2.8f, kC + 0.0f, kC + 0.1f, kC + 0.0f}),
                   Hex(pal::kGold), Hex(0x5A3A00));
            break;
        }
        case 6: {  // speed boost: a double chevron
            l = PlainToken(0xFB8C00);
            auto chevron = [](float ox) {
                return sdf::Polygon({ox - 3.0f, kC - 6.0f, ox + 1.0f, kC - 6.0f, ox + 5.0f, kC,
                                     ox + 1.0f, kC + 6.0f, ox - 3.0f, kC + 6.0f, ox + 1.0f, kC});
            };
            // The chevrons lie 6 apart and each arm is 4 wide, which leaves a slanted gap 2 wide
            // that the two outlines fill.
            Emblem(l, sdf::Union(chevron(kC - 4.5f), chevron(kC + 1.5f)), white, Hex(0x8A3B00));
            break;
        }
        case 7: {  // extra life: a frog head with a heart
            l = PlainToken(0xFFF3D6);
            DrawFrogHead(l, kC - 0.5f, kC + 1.5f, 15.0f, 1.0f);
            // Two circles form the lobes and the triangle the point; all are centred on kC + 5.9.
            const Shape heart = sdf::Union(
                sdf::Union(sdf::Circle(kC + 4.2f, kC - 5.2f, 2.0f), sdf::Circle(kC + 7.6f, kC - 5.2f, 2.0f)),
                sdf::Polygon({kC + 2.3f, kC - 4.6f, kC + 9.5f, kC - 4.6f, kC + 5.9f, kC - 0.4f}));
            Emblem(l, heart, Hex(pal::kRed), Hex(0x5A0000));
            Fill(l, sdf::Circle(kC + 4.0f, kC - 5.8f, 0.7f), Solid(Hex(0xFFCDD2)));
            break;
        }
        case 8: {  // deadly: a skull on black with a red rim
            l = Token(Hex(0x2B2B2B), Hex(0x7F0000), Hex(0xFF6F60));
            const Shape cranium = sdf::Union(sdf::Circle(kC, kC - 1.5f, 6.0f),
                                             sdf::Box(kC, kC + 4.0f, 3.5f, 2.5f, 1.0f));
            Fill(l, sdf::Offset(cranium, 1.0f), Solid(ink));
            // Filled by hand because Emblem takes only a flat colour and the skull is shaded.
            Fill(l, cranium, [=](float x, float y) {
                return Mix(Hex(0xB0BEC5), white, DomeLight(x, y, kC, kC - 1.5f, 7.0f) * 1.3f);
            });
            Fill(l, sdf::Circle(kC - 2.6f, kC - 0.8f, 1.8f), Solid(ink));
            Fill(l, sdf::Circle(kC + 2.6f, kC - 0.8f, 1.8f), Solid(ink));
            Fill(l, sdf::Polygon({kC, kC + 1.5f, kC - 1.1f, kC + 3.3f, kC + 1.1f, kC + 3.3f}), Solid(ink));
            // Three dark slots, 1.7 apart, split the jaw into four teeth.
            for (int t = -1; t <= 1; ++t)
                Fill(l, sdf::Box(kC + 1.7f * t, kC + 5.6f, 0.35f, 1.2f), Solid(ink));
            break;
        }
        default: {  // surprise: a question mark
            l = Token(Hex(0xD81B60), Hex(0x6D0030), Hex(0xFF8AB4));
            // The subtracted polygon removes the ring's lower left, so the hook ends at the bottom
            // centre, where the stem takes over. The stem ends at y = 15.8 and the dot starts at
            // 16.6, so they stay separate.
            const Shape hook = sdf::Intersect(sdf::Ring(kC, kC - 3.0f, 3.8f, 1.5f),
                                              sdf::Subtract(sdf::Box(kC, kC - 3.0f, 7.0f, 7.0f),
                                                            sdf::Polygon({kC, kC - 3.0f, kC - 7.0f, kC + 1.0f,
                                                                          kC - 7.0f, kC + 6.0f, kC, kC + 6.0f})));
            const Shape stem = sdf::Box(kC, kC + 2.2f, 1.5f, 1.6f);
            const Shape dot = sdf::Circle(kC, kC + 6.2f, 1.6f);
            Emblem(l, sdf::Union(sdf::Union(hook, stem), dot), white, Hex(0x4A0020));
            break;
        }
    }
    return Flatten(l, Hex(kCorner));
}

}  // namespace gfx
