// The desktop icon: the frog's head on a lily pad, on a rounded square of pond water.
#include "gfx/palette.h"
#include "gfx/pictures.h"
#include "gfx/sprites.h"

namespace gfx {

Image BuildIcon(int size) {
    // Drawn at 256 and scaled down by whole steps of supersampling for smaller sizes.
    constexpr int kBase = 256;
    Layer l(kBase, kBase);
    const float c = kBase / 2.0f;
    const Shape tile = sdf::Box(c, c, 120.0f, 120.0f, 44.0f);
    Fill(l, sdf::Offset(tile, 4.0f), Solid(Hex(0x06202B)));
    Fill(l, tile, [=](float x, float y) {
        const float t = (x + y) / (2.0f * kBase);
        return Ramp(Hex(pal::kWaterLight), Hex(pal::kWaterMid), Hex(pal::kWaterDeep), t);
    });
    Fill(l, sdf::Ring(c + 6.0f, c + 18.0f, 104.0f, 3.0f), Solid(Hex(pal::kWaterLight)), 0.5f);
    Fill(l, sdf::Circle(c + 4.0f, c + 22.0f, 96.0f), Solid(Hex(pal::kPadDark)));
    Fill(l, sdf::Circle(c + 4.0f, c + 22.0f, 92.0f), [=](float x, float y) {
        return Ramp(Hex(pal::kPadRim), Hex(pal::kPadBody), Hex(pal::kPadLight), DomeLight(x, y, c, c, 130.0f) * 1.2f);
    });
    DrawFrogHead(l, c, c + 14.0f, 176.0f);
    if (size >= kBase) return CutToKey(l);
    // Average blocks of the big layer for the small icon (coverage included).
    const int k = kBase / size;
    Layer small(size, size);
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
            const float n = static_cast<float>(k * k);
            small.at(x, y) = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
        }
    return CutToKey(small);
}

}  // namespace gfx
