// The game's icon: the frog's head on a lily pad, on a rounded square of pond water; and the
// page's maskable icon, the same art on water to every edge.
#include "palette.h"
#include "pictures.h"
#include "sprites.h"

namespace gfx {

namespace {

// The art is laid out on a 256-pixel square and drawn `scale` times as large. On water to the
// edges the pad and the frog are drawn smaller and a little higher, so that they sit centred
// inside the circle a maskable icon keeps.
void DrawTile(Layer& l, float scale, bool fullBleed) {
    const float c = 128.0f * scale;
    const float side = 256.0f * scale;
    const Paint water = [=](float x, float y) {
        const float t = (x + y) / (2.0f * side);
        return Ramp(Hex(pal::kWaterLight), Hex(pal::kWaterMid), Hex(pal::kWaterDeep), t);
    };
    float s = scale;  // the pad's and the frog's scale
    float cy = c;     // the art's centre line
    if (fullBleed) {
        Fill(l, sdf::Box(c, c, c + 2.0f, c + 2.0f), water);
        // The art reaches from 40 above the centre to 127 below it at scale 1.
        s = scale * 0.74f;
        cy = c - 20.0f * s;
    } else {
        const Shape tile = sdf::Box(c, c, 120.0f * s, 120.0f * s, 44.0f * s);
        Fill(l, sdf::Offset(tile, 4.0f * s), Solid(Hex(0x06202B)));
        Fill(l, tile, water);
    }
    Fill(l, sdf::Ring(c + 6.0f * s, cy + 18.0f * s, 104.0f * s, 3.0f * s), Solid(Hex(pal::kWaterLight)), 0.5f);
    // The pad with its notch, darker than the frog so the head stands out.
    const float py = cy + 30.0f * s;
    const Shape pad = sdf::Subtract(sdf::Circle(c, py, 92.0f * s),
                                    sdf::Polygon({c + 4.0f * s, cy + 34.0f * s, c + 120.0f * s,
                                                  cy + 60.0f * s, c + 110.0f * s, cy + 100.0f * s}));
    Fill(l, sdf::Offset(pad, 5.0f * s), Solid(Hex(pal::kPadDark)));
    Fill(l, pad, [=](float x, float y) {
        return Ramp(Hex(pal::kPadDark), Hex(pal::kPadRim), Hex(pal::kPadBody),
                    DomeLight(x, y, c, py, 130.0f * s) * 1.2f);
    });
    DrawFrogHead(l, c, cy - 6.0f * s, 168.0f * s, 7.0f * s);
}

// Draws at a whole multiple of the size, at least 256 pixels, and averages blocks down
// (coverage included), so every size shows the whole art.
Layer DrawAtSize(int size, bool fullBleed) {
    int k = 1;
    while (size * k < 256) ++k;
    const int big = size * k;
    Layer l(big, big);
    DrawTile(l, static_cast<float>(big) / 256.0f, fullBleed);
    if (k == 1) return l;
    Layer small(size, size);
    const float n = static_cast<float>(k * k);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Layer::Px sum = {0, 0, 0, 0};
            for (int yy = 0; yy < k; ++yy)
                for (int xx = 0; xx < k; ++xx) {
                    const Layer::Px& p = l.at(x * k + xx, y * k + yy);
                    sum.r += p.r;
                    sum.g += p.g;
                    sum.b += p.b;
                    sum.a += p.a;
                }
            small.at(x, y) = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
        }
    return small;
}

}  // namespace

Image BuildIcon(int size) { return CutToKey(DrawAtSize(size, false)); }

Image BuildMaskableIcon(int size) {
    return Flatten(DrawAtSize(size, true), Hex(pal::kWaterMid));
}

}  // namespace gfx
