// The occupant: a grey heron standing on one leg on its pad, drawn looking either way with the
// light still coming from the top left.
#include <cmath>

#include "palette.h"
#include "sprites.h"

namespace gfx {

Image BuildOccupant(bool lookRight) {
    constexpr float kW = 31.0f;
    // Geometry is written for a bird looking left; X() mirrors it for the other one.
    auto X = [=](float x) { return lookRight ? kW - x : x; };
    Layer l(31, 50);
    const Col line = Hex(0x1C2A33);
    const Col grey = Hex(0x9EB1BD), greyLight = Hex(0xDCE6EC), greyDark = Hex(0x546E7A);
    const Col white = Hex(0xF7FAFC), beak = Hex(0xFFB300), legC = Hex(0xC99A2E);
    auto part = [&](const Shape& s, const Paint& p) {
        Fill(l, sdf::Offset(s, 1.0f), Solid(line));
        Fill(l, s, p);
    };
    auto lit = [=](float cx, float cy, float r, Col dark, Col mid, Col light) -> Paint {
        return [=](float x, float y) { return Ramp(dark, mid, light, DomeLight(x, y, cx, cy, r) * 1.2f); };
    };
    // Standing leg with toes, and the tucked one.
    part(sdf::Segment(X(17.0f), 32.0f, X(17.0f), 45.0f, 0.9f), Solid(legC));
    part(sdf::Segment(X(17.0f), 45.5f, X(12.5f), 46.5f, 0.7f), Solid(legC));
    part(sdf::Segment(X(17.0f), 45.5f, X(21.0f), 46.5f, 0.7f), Solid(legC));
    part(sdf::Segment(X(18.0f), 34.0f, X(22.0f), 37.5f, 0.8f), Solid(legC));
    // Body with folded wing and tail.
    part(sdf::Ellipse(X(18.0f), 26.0f, 9.5f, 7.0f, lookRight ? 0.35f : -0.35f),
         lit(X(16.0f), 23.0f, 10.0f, greyDark, grey, greyLight));
    part(sdf::Polygon({X(22.0f), 24.0f, X(29.0f), 31.0f, X(26.0f), 33.0f, X(18.0f), 30.0f}),
         lit(X(24.0f), 28.0f, 8.0f, Hex(0x37474F), greyDark, grey));
    Fill(l, sdf::Ellipse(X(20.0f), 25.0f, 6.0f, 3.2f, lookRight ? 0.45f : -0.45f),
         lit(X(19.0f), 24.0f, 6.0f, greyDark, grey, greyLight));
    // Neck in an S, white, then the head with crest and long beak.
    part(sdf::Union(sdf::Segment(X(13.5f), 22.0f, X(11.0f), 15.5f, 2.3f),
                    sdf::Segment(X(11.0f), 15.5f, X(12.5f), 9.0f, 2.1f)),
         lit(X(11.0f), 14.0f, 8.0f, Hex(0xB0BEC5), Hex(0xE3EBF0), white));
    part(sdf::Circle(X(12.0f), 7.5f, 3.6f), lit(X(11.0f), 6.5f, 4.0f, Hex(0xB0BEC5), white, white));
    part(sdf::Polygon({X(9.0f), 6.3f, X(0.5f), 8.4f, X(9.0f), 9.2f}), Solid(beak));
    // Black crest running back into a plume.
    Fill(l, sdf::Union(sdf::Segment(X(10.5f), 5.0f, X(15.0f), 5.2f, 0.9f),
                       sdf::Segment(X(15.0f), 5.2f, X(20.5f), 7.5f, 0.55f)),
         Solid(Hex(0x1A1A1A)));
    // Neck streaks.
    Fill(l, sdf::Segment(X(11.3f), 12.0f, X(11.8f), 19.0f, 0.45f), Solid(Hex(0x455A64)), 0.8f);
    // Eye: yellow with a black pupil.
    Fill(l, sdf::Circle(X(10.8f), 7.2f, 1.2f), Solid(Hex(0xFFEB3B)));
    Fill(l, sdf::Circle(X(10.6f), 7.2f, 0.6f), Solid(Hex(0x000000)));
    Image img = CutToKey(l);
    AddOutline(img, ToRgb(line), false);
    // Dithered shadow at the foot.
    for (int y = 44; y < 50; ++y)
        for (int x = 0; x < 31; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - X(18.5f)) / 9.5f;
            const float dy = (static_cast<float>(y) + 0.5f - 47.5f) / 2.2f;
            if (dx * dx + dy * dy <= 1.0f && ((x + y) & 1) == 0 && img.at(x, y) == kKey)
                img.at(x, y) = ToRgb(Hex(0x06241F));
        }
    return img;
}

}  // namespace gfx
