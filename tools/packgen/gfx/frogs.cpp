// The frog sheet: the sitting frog, its splash when it dies, the six reed markers and the two
// occupants, each at the rectangle the game takes it from.
#include <algorithm>
#include <cmath>

#include "palette.h"
#include "pictures.h"
#include "sprites.h"
#include "routs/sheetlayout.h"

namespace gfx {

namespace {

// Paints a part with a one-pixel line colour around it, so overlapping parts stay apart.
void Part(Layer& l, const Shape& s, const Paint& p, Col line, float width = 1.0f) {
    Fill(l, sdf::Offset(s, width), Solid(line));
    Fill(l, s, p);
}

// Skin lit as a dome: dark rim, light top left.
Paint Skin(float cx, float cy, float r) {
    return [=](float x, float y) {
        const float t = DomeLight(x, y, cx, cy, r);
        return Ramp(Hex(pal::kSkinDark), Hex(pal::kSkin), Hex(pal::kSkinLight), t * 1.15f);
    };
}

// A 50 % dither of a dark colour over the key: a shadow that reads on pads and water alike.
void DitherShadow(Image& img, float cx, float cy, float rx, float ry, Rgb c) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
            const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f && ((x + y) & 1) == 0 && img.at(x, y) == kKey)
                img.at(x, y) = c;
        }
}

void Eye(Layer& l, float x, float y, float r, float lookX, float lookY, float width = 1.0f) {
    const Col line = Hex(pal::kFrogLine);
    Part(l, sdf::Circle(x, y, r), Skin(x, y, r), line, width);
    const float er = r * 0.74f;
    Fill(l, sdf::Circle(x, y + r * 0.1f, er), [=](float px, float py) {
        return Mix(Hex(0xC9D3CC), Hex(0xFFFFFF), DomeLight(px, py, x, y, er) * 1.3f);
    });
    const float pr = er * 0.55f;
    Fill(l, sdf::Circle(x + lookX * er * 0.3f, y + lookY * er * 0.3f + r * 0.1f, pr), Solid(Hex(pal::kPupil)));
    Fill(l, sdf::Circle(x + lookX * er * 0.3f - pr * 0.35f, y + lookY * er * 0.3f - pr * 0.3f, pr * 0.38f),
         Solid(Hex(0xFFFFFF)));
}

}  // namespace

void DrawFrogHead(Layer& l, float cx, float cy, float size, float width) {
    const float rx = size * 0.48f, ry = size * 0.33f;
    const Col line = Hex(pal::kFrogOutline);
    Part(l, sdf::Ellipse(cx, cy + size * 0.05f, rx, ry), Skin(cx, cy, rx), line, width);
    const float er = size * 0.17f;
    Eye(l, cx - rx * 0.55f, cy - ry * 0.75f, er, 0.0f, 0.2f, width);
    Eye(l, cx + rx * 0.55f, cy - ry * 0.75f, er, 0.0f, 0.2f, width);
    // A wide smile.
    Fill(l, sdf::Intersect(sdf::Ring(cx, cy - ry * 0.35f, rx * 0.62f, 0.5f * width),
                           sdf::Box(cx, cy + ry, rx, ry * 0.9f)),
         Solid(Hex(pal::kFrogLine)));
}

Image BuildFigure() {
    Layer l(66, 100);
    const Col line = Hex(pal::kFrogLine);
    // Hind feet, webbed, splayed to the sides.
    for (int s = -1; s <= 1; s += 2) {
        const float fx = 33.0f + s * 21.0f;
        Part(l, sdf::Ellipse(fx, 85.0f, 9.0f, 4.2f, s * 0.25f), Skin(fx, 84.0f, 9.0f), line);
        for (int t = 0; t < 3; ++t) {
            const float tx = fx + s * (3.0f + t * 3.2f), ty = 86.5f - t * 1.6f + 1.5f;
            Fill(l, sdf::Circle(tx, ty, 1.7f), Solid(Hex(pal::kSkinLight)));
        }
    }
    // Thighs folded beside the body.
    for (int s = -1; s <= 1; s += 2) {
        const float tx = 33.0f + s * 16.0f;
        Part(l, sdf::Ellipse(tx, 71.0f, 10.0f, 14.0f, s * -0.35f), Skin(tx, 68.0f, 13.0f), line);
        // Stripes on the thighs.
        Fill(l, sdf::Ellipse(tx + s * 2.0f, 66.0f, 5.0f, 1.4f, s * 0.6f), Solid(Hex(pal::kSkinDark)), 0.8f);
        Fill(l, sdf::Ellipse(tx + s * 3.0f, 73.0f, 4.5f, 1.3f, s * 0.6f), Solid(Hex(pal::kSkinDark)), 0.8f);
    }
    // Body, belly and back spots.
    Part(l, sdf::Ellipse(33.0f, 60.0f, 18.0f, 22.0f), Skin(33.0f, 56.0f, 22.0f), line);
    Fill(l, sdf::Ellipse(33.0f, 67.0f, 11.5f, 14.0f), [](float x, float y) {
        return Mix(Hex(0x9CCC65), Hex(pal::kBelly), DomeLight(x, y, 33.0f, 63.0f, 16.0f) * 1.4f);
    });
    Fill(l, sdf::Circle(22.0f, 50.0f, 2.2f), Solid(Hex(pal::kSkinDark)), 0.9f);
    Fill(l, sdf::Circle(45.0f, 53.0f, 1.8f), Solid(Hex(pal::kSkinDark)), 0.9f);
    // Front legs and hands.
    for (int s = -1; s <= 1; s += 2) {
        const float ax = 33.0f + s * 9.5f;
        Part(l, sdf::Segment(ax, 62.0f, ax - s * 0.5f, 80.0f, 3.2f), Skin(ax, 66.0f, 10.0f), line);
        for (int t = -1; t <= 1; ++t)
            Part(l, sdf::Circle(ax - s * 0.5f + t * 2.6f, 83.0f, 1.6f), Solid(Hex(pal::kSkinLight)), line);
    }
    // Head with a smile and big eyes on top.
    Part(l, sdf::Ellipse(33.0f, 35.0f, 21.0f, 14.0f), Skin(33.0f, 30.0f, 21.0f), line);
    Fill(l, sdf::Intersect(sdf::Ring(33.0f, 30.0f, 15.0f, 0.6f), sdf::Box(33.0f, 44.0f, 16.0f, 5.0f)),
         Solid(Hex(pal::kFrogLine)));
    Fill(l, sdf::Circle(29.5f, 33.0f, 0.9f), Solid(Hex(pal::kFrogLine)));
    Fill(l, sdf::Circle(36.5f, 33.0f, 0.9f), Solid(Hex(pal::kFrogLine)));
    Fill(l, sdf::Ellipse(16.0f, 40.0f, 3.0f, 2.0f), Solid(Hex(0xE57373)), 0.45f);
    Fill(l, sdf::Ellipse(50.0f, 40.0f, 3.0f, 2.0f), Solid(Hex(0xE57373)), 0.45f);
    Eye(l, 20.5f, 23.0f, 8.5f, 0.1f, -0.1f);
    Eye(l, 45.5f, 23.0f, 8.5f, 0.1f, -0.1f);
    Image img = CutToKey(l);
    AddOutline(img, ToRgb(Hex(pal::kFrogOutline)), false);
    DitherShadow(img, 34.0f, 90.0f, 24.0f, 5.5f, ToRgb(Hex(0x06241F)));
    return img;
}

Image BuildDyingFigure() {
    // Seen from above: the hole in the water where the frog went under, a broken ring of foam
    // and droplets flung outwards.
    Layer l(29, 29);
    const float c = 14.5f;
    const Col foam = Hex(pal::kFoam), light = Hex(pal::kWaterLight), white = Hex(0xFFFFFF);
    Fill(l, sdf::Circle(c, c, 7.5f), [=](float x, float y) {
        const float r = std::hypot(x - c, y - c) / 7.5f;
        return Mix(Hex(pal::kWaterAbyss), Hex(pal::kWaterMid), r * r);
    });
    Fill(l, [=](float x, float y) {
        const float a = std::atan2(y - c, x - c);
        const float gap = std::sin(a * 5.0f + 0.7f) > 0.75f ? 1.0f : 0.0f;
        return std::fabs(std::hypot(x - c, y - c) - 8.0f) - 1.4f + gap * 3.0f;
    }, [=](float x, float y) { return Mix(light, white, DomeLight(x, y, c, c, 9.0f) * 1.4f); });
    for (int i = 0; i < 8; ++i) {
        const float a = 0.3f + i * 0.785f;
        const float ca = std::cos(a), sa = std::sin(a);
        const float r0 = 10.0f, r1 = (i % 2) ? 12.0f : 11.0f;
        Fill(l, sdf::Segment(c + ca * r0, c + sa * r0, c + ca * r1, c + sa * r1, 0.7f), Solid(foam));
        Fill(l, sdf::Circle(c + ca * (r1 + 0.6f), c + sa * (r1 + 0.6f), 1.3f), Solid(white));
    }
    Fill(l, sdf::Circle(c - 2.0f, c - 1.5f, 1.4f), Solid(foam));
    Fill(l, sdf::Circle(c + 2.2f, c + 1.0f, 1.0f), Solid(foam));
    Fill(l, sdf::Circle(c + 0.5f, c - 3.2f, 0.8f), Solid(white));
    Image img = CutToKey(l);
    AddOutline(img, ToRgb(Hex(0x06303C)), false);
    return img;
}

Image BuildMarker(int m) {
    // A cattail: tall stalk, a bulb in the marker's colour, two leaves, a spark of energy.
    static const uint32_t kBulbs[6] = {0x8D5524, pal::kRed, pal::kGold, pal::kViolet, pal::kSky, 0xF06292};
    const Col bulb = Hex(kBulbs[m - 1]);
    Layer l(12, 80);
    const Col stalk = Hex(0x689F38), stalkDark = Hex(0x33691E);
    // Leaves sweeping up from the water line.
    Fill(l, sdf::Intersect(sdf::Ring(-9.0f, 74.0f, 15.0f, 1.1f), sdf::Box(3.0f, 62.0f, 4.0f, 14.0f)),
         Solid(Hex(0x7CB342)));
    Fill(l, sdf::Intersect(sdf::Ring(22.0f, 78.0f, 15.5f, 1.1f), sdf::Box(9.0f, 66.0f, 3.0f, 12.0f)),
         Solid(Hex(0x558B2F)));
    Fill(l, sdf::Segment(6.0f, 28.0f, 6.0f, 76.0f, 1.05f), [=](float x, float) {
        return x < 6.0f ? stalk : stalkDark;
    });
    Fill(l, sdf::Segment(6.0f, 3.0f, 6.0f, 10.0f, 0.6f), Solid(stalkDark));
    Fill(l, sdf::Segment(6.0f, 11.5f, 6.0f, 25.5f, 3.2f), [=](float x, float y) {
        const float t = DomeLight(x, y, 6.0f, std::clamp(y, 11.5f, 25.5f), 3.6f);
        return Ramp(Scale(bulb, 0.5f), bulb, Mix(bulb, Hex(0xFFFFFF), 0.6f), t * 1.2f);
    });
    Fill(l, sdf::Ellipse(6.0f, 77.5f, 4.8f, 1.3f), Solid(Hex(pal::kWaterLight)));
    Image img = CutToKey(l);
    AddOutline(img, ToRgb(Hex(0x10240A)), false);
    // A little white spark beside the bulb.
    const int sx = 9, sy = 8;
    if (img.at(sx, sy) == kKey) img.at(sx, sy) = ToRgb(Hex(0xFFFFFF));
    if (img.at(sx, sy - 1) == kKey) img.at(sx, sy - 1) = ToRgb(Hex(0xFFF59D));
    if (img.at(sx + 1, sy) == kKey) img.at(sx + 1, sy) = ToRgb(Hex(0xFFF59D));
    if (img.at(sx - 1, sy) == kKey) img.at(sx - 1, sy) = ToRgb(Hex(0xFFF59D));
    if (img.at(sx, sy + 1) == kKey) img.at(sx, sy + 1) = ToRgb(Hex(0xFFF59D));
    return img;
}

Image BuildFrogs() {
    using namespace routs;
    Image sheet(kFrogsSheetMinWidth + 2, kFrogsSheetMinHeight + 1, kKey);
    Blit(sheet, kFigure.x, kFigure.y, BuildFigure());
    Blit(sheet, kFigureDying.x, kFigureDying.y, BuildDyingFigure());
    for (int m = 1; m <= 6; ++m) Blit(sheet, MarkerSprite(m).x, MarkerSprite(m).y, BuildMarker(m));
    Blit(sheet, kOccupantLeft.x, kOccupantLeft.y, BuildOccupant(false));
    Blit(sheet, kOccupantRight.x, kOccupantRight.y, BuildOccupant(true));
    return sheet;
}

}  // namespace gfx
