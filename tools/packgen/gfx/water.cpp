// Water: layered value noise for depth, warped cellular noise for caustic lines, glints.
#include "water.h"

#include <algorithm>
#include <cmath>

#include "palette.h"
#include "pictures.h"
#include "routs/sheetlayout.h"

namespace gfx {

// Paints a procedural pond and the reeds on its banks. WaterSurface builds each pixel from seeded
// noise in order: depth colour, web lines, then grain. Glints come last, once the whole image
// exists, because they read finished pixels back and brighten them. DrawReedTuft adds blades to a
// Layer; BuildWater cuts such a layer to a keyed image, outlines it and blits it over the water.
// All variation comes from seeds and coordinates, so equal arguments give an equal picture.
Image WaterSurface(int w, int h, uint32_t seed, float calm) {
    Image img(w, h, kKey);
    const Col deep = Hex(pal::kWaterDeep), mid = Hex(pal::kWaterMid), light = Hex(pal::kWaterLight);
    const Col abyss = Hex(pal::kWaterAbyss);
    const float strength = 1.0f - 0.55f * calm;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // Depth: broad patches of lighter and darker water.
            const float depth = noise::Fbm(fx / 150.0f, fy / 150.0f, seed, 4);
            Col c = Ramp(abyss, deep, mid, 0.25f + depth * 0.75f);
            // Caustics: the web between cells of warped cellular noise.
            const float wx = fx / 34.0f + (noise::Fbm(fx / 60.0f, fy / 60.0f, seed + 11u, 2) - 0.5f) * 1.6f;
            const float wy = fy / 30.0f + (noise::Fbm(fx / 60.0f, fy / 60.0f, seed + 23u, 2) - 0.5f) * 1.6f;
            float f1, f2;
            noise::Worley(wx, wy, seed + 5u, 0, &f1, &f2);
            // The gap f2 - f1 nears 0 where two cells meet, so web is 1 there and falls to 0 at a
            // gap of 0.11. A gap of 0.055 gives 0.5, which the squaring below cuts to 0.25,
            // thinning the line.
            const float web = std::max(0.0f, 1.0f - (f2 - f1) / 0.11f);
            const float patch = noise::Fbm(fx / 90.0f + 3.0f, fy / 90.0f, seed + 31u, 2);
            c = Mix(c, light, web * web * 0.42f * strength * (0.4f + patch));
            // Fine ripple grain.
            const float grain = noise::Value(fx / 3.0f, fy / 2.0f, seed + 41u) - 0.5f;
            c = Scale(c, 1.0f + grain * 0.05f);
            img.at(x, y) = ToRgb(c);
        }
    }
    // Glints: a few bright specks where caustic lines meet the light.
    for (int i = 0; i < w * h / 2600; ++i) {
        // The modulo keeps the speck inside the image; the salts 1 and 2 give x and y separate
        // hashes.
        const int gx = static_cast<int>(noise::Hash(i, 1, seed + 77u) % static_cast<uint32_t>(w));
        const int gy = static_cast<int>(noise::Hash(i, 2, seed + 77u) % static_cast<uint32_t>(h));
        const Col g = Mix(FromRgb(img.at(gx, gy)), Hex(pal::kFoam), 0.55f * strength);
        img.at(gx, gy) = ToRgb(g);
        // A glint in the last column has no right neighbour to soften into.
        if (gx + 1 < w) img.at(gx + 1, gy) = ToRgb(Mix(FromRgb(img.at(gx + 1, gy)), g, 0.5f));
    }
    return img;
}

void DrawReedTuft(Layer& l, float x, float y, float height, float lean, uint32_t seed) {
    for (int i = 0; i < 5; ++i) {
        const float r1 = noise::Random01(i, 0, seed), r2 = noise::Random01(i, 1, seed);
        const float hgt = height * (0.55f + 0.45f * r1);
        const float tipX = x + (lean + (r2 - 0.5f) * 1.2f) * hgt * 0.35f;
        const Col c = Mix(Hex(0x33691E), Hex(0x8BC34A), r2);
        // A blade: a thin tapering segment chain.
        const int steps = 6;
        for (int s = 0; s < steps; ++s) {
            const float t0 = static_cast<float>(s) / steps, t1 = static_cast<float>(s + 1) / steps;
            // Squaring t0 puts most of the bend near the tip: halfway up, the blade has moved only
            // a quarter of the way to tipX.
            const float bx0 = x + (tipX - x) * t0 * t0, by0 = y - hgt * t0;
            const float bx1 = x + (tipX - x) * t1 * t1, by1 = y - hgt * t1;
            const float ax = bx0 + (i - 2) * 1.2f, bx = bx1 + (i - 2) * 1.2f;
            // Rows grow downwards, so by1 is the upper end. The box is padded so the blade's
            // thickness is not cut off.
            FillIn(l, static_cast<int>(std::min(ax, bx)) - 3, static_cast<int>(by1) - 3,
                   static_cast<int>(std::max(ax, bx)) + 4, static_cast<int>(by0) + 4,
                   sdf::Segment(ax, by0, bx, by1, 1.3f * (1.0f - t0 * 0.7f)), Solid(c));
        }
    }
}

Image BuildWater() {
    Image img = WaterSurface(routs::kWaterWidth, routs::kWaterHeight, 1201u, 0.35f);
    // A few reeds along the left and right banks, where no pad ever covers them fully.
    Layer reeds(img.w, img.h);
    const float spots[][3] = {{2, 140, 0.6f}, {3, 330, 0.5f}, {637, 60, -0.6f}, {636, 250, -0.5f}};
    uint32_t seed = 500u;
    // A new seed for each tuft keeps the blade shapes from repeating.
    for (const auto& s : spots) DrawReedTuft(reeds, s[0], s[1], 30.0f, s[2], seed++);
    Image cut = CutToKey(reeds);
    AddOutline(cut, ToRgb(Hex(0x0A2A12)), false);
    Blit(img, 0, 0, cut, true);
    return img;
}

}  // namespace gfx
