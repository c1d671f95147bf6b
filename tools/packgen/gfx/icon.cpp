// The desktop icon: the frog's head on a lily pad, on a rounded square of pond water.
#include "palette.h"
#include "pictures.h"
#include "sprites.h"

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
    // The pad with its notch, darker than the frog so the head stands out.
    const Shape pad = sdf::Subtract(sdf::Circle(c, c + 30.0f, 92.0f),
                                    sdf::Polygon({c + 4.0f, c + 34.0f, c + 120.0f, c + 60.0f, c + 110.0f, c + 100.0f}));
    Fill(l, sdf::Offset(pad, 5.0f), Solid(Hex(pal::kPadDark)));
    Fill(l, pad, [=](float x, float y) {
        return Ramp(Hex(pal::kPadDark), Hex(pal::kPadRim), Hex(pal::kPadBody), DomeLight(x, y, c, c + 30.0f, 130.0f) * 1.2f);
    });
    DrawFrogHead(l, c, c - 6.0f, 168.0f, 7.0f);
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
