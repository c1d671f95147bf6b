// The title picture: the pond with pads and reeds round the edges, the frog and a heron, the
// logo in the upper third, the web banner plaque at the bottom; the centre stays calm water
// because the menu panels slide over it. title1 is the same scene as frosted glass.
#include <cmath>

#include "font.h"
#include "logo.h"
#include "palette.h"
#include "pictures.h"
#include "sprites.h"
#include "water.h"
#include "routs/sheetlayout.h"

namespace gfx {

namespace {

// Pads round the edges: centre x, centre y, size (one of the pad sizes).
constexpr int kPads[][3] = {
    {46, 196, 66},  {22, 118, 38}, {104, 300, 54}, {62, 398, 70},  {150, 446, 34},
    {596, 196, 62}, {620, 112, 34}, {560, 306, 70}, {604, 410, 54}, {498, 452, 30},
    {26, 32, 30},   {616, 30, 38},  {118, 150, 26}, {520, 152, 26}, {232, 384, 46},
    {330, 402, 30}, {420, 372, 58}, {176, 360, 22},
};

void DrawBanner(Image& img) {
    using namespace routs;
    const int x0 = kWebAreaLeft, y0 = kWebAreaTop;
    const int w = kWebAreaRight - kWebAreaLeft + 1, h = kWebAreaBottom - kWebAreaTop + 1;
    Layer l(w, h);
    const Shape outer = sdf::Box(w / 2.0f, h / 2.0f, w / 2.0f, h / 2.0f, 7.0f);
    Fill(l, outer, [=](float, float y) { return Mix(Hex(pal::kFrame), Hex(pal::kFrameBody), y / h); });
    Fill(l, sdf::Offset(outer, -2.0f), Solid(Hex(pal::kFrameDark)));
    Fill(l, sdf::Offset(outer, -3.0f), [=](float, float y) {
        return Mix(Hex(0x1B3B5C), Hex(pal::kPanel), y / h);
    });
    // A little globe on the left of the text.
    const float gx = 22.0f, gy = h / 2.0f;
    Fill(l, sdf::Circle(gx, gy, 8.0f), [=](float x, float y) {
        return Ramp(Hex(0x01579B), Hex(pal::kSky), Hex(0xB3E5FC), DomeLight(x, y, gx, gy, 8.0f) * 1.2f);
    });
    Fill(l, sdf::Ring(gx, gy, 8.0f, 0.6f), Solid(Hex(0x0A1622)));
    // Meridians and parallels in pale blue, kept inside the ball.
    const Shape ball = sdf::Circle(gx, gy, 7.2f);
    const Col grid = Hex(0xE1F5FE);
    Fill(l, sdf::Intersect([=](float x, float y) {
             return std::fabs(std::hypot((x - gx) / 3.6f, (y - gy) / 7.6f) - 1.0f) * 3.6f - 0.45f;
         }, ball), Solid(grid), 0.9f);
    Fill(l, sdf::Intersect(sdf::Box(gx, gy, 0.45f, 8.0f), ball), Solid(grid), 0.9f);
    for (float dy : {-3.8f, 0.0f, 3.8f})
        Fill(l, sdf::Intersect(sdf::Box(gx, gy + dy, 8.0f, 0.45f), ball), Solid(grid), 0.9f);
    Compose(img, x0, y0, l);
    const char* text = "Zur Webseite";
    const int tw = FontTextWidth(text);
    DrawFontText(img, x0 + 38 + (w - 38 - tw) / 2, y0 + (h - 16) / 2 - 1, text,
                 {Hex(0xFFF3A0), Hex(0xF59B00), {0x2A, 0x14, 0x00}});
}

}  // namespace

Image BuildTitle() {
    Image img = WaterSurface(640, 480, 3301u, 0.0f);
    // Soft darkening towards the edges draws the eye to the middle.
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const float dx = (x - 320.0f) / 360.0f, dy = (y - 250.0f) / 300.0f;
            const float v = 1.0f - 0.28f * std::min(1.0f, dx * dx + dy * dy);
            img.at(x, y) = ToRgb(Scale(FromRgb(img.at(x, y)), v));
        }
    // Reeds along the banks.
    Layer reeds(640, 480);
    const float tufts[][4] = {{6, 300, 60, 0.5f}, {10, 470, 70, 0.4f}, {634, 250, 60, -0.5f},
                              {630, 478, 66, -0.4f}, {4, 80, 44, 0.6f}, {636, 64, 46, -0.6f}};
    uint32_t seed = 900u;
    for (const auto& t : tufts) DrawReedTuft(reeds, t[0], t[1], t[2], t[3], seed++);
    Image reedCut = CutToKey(reeds);
    AddOutline(reedCut, ToRgb(Hex(0x0A2A12)), false);
    Blit(img, 0, 0, reedCut, true);
    for (const auto& p : kPads) Blit(img, p[0] - p[2] / 2, p[1] - p[2] / 2, BuildPad(p[2]), true);
    // Cattails among the reeds.
    const Image cattail = BuildMarker(1);
    Blit(img, 8, 236, cattail, true);
    Blit(img, 18, 250, cattail, true);
    Blit(img, 618, 180 + 70, cattail, true);
    Blit(img, 628, 262, BuildMarker(3), true);
    // The frog on its pad, a heron on the far side.
    Blit(img, 62 - routs::kFigureAnchorX, 398 - routs::kFigureAnchorY + 2, BuildFigure(), true);
    Blit(img, 560 - 15, 306 - 30, BuildOccupant(false), true);
    // A second frog in mid-hop between two pads: lifted, its shadow left on the water below.
    Image hopper = BuildFigure();
    const Rgb shadow = hopper.at(34, 90) == kKey ? hopper.at(35, 90) : hopper.at(34, 90);
    Image hopShadow(hopper.w, hopper.h, kKey);
    for (int y = 0; y < hopper.h; ++y)
        for (int x = 0; x < hopper.w; ++x)
            if (hopper.at(x, y) == shadow) {
                hopper.at(x, y) = kKey;
                hopShadow.at(x, y) = shadow;
            }
    Blit(img, 330 - 33, 402 - 84 + 6, hopShadow, true);
    Blit(img, 330 - 33 + 4, 402 - 84 - 18, hopper, true);
    // The logo.
    const LetteringStyle small = {Hex(0xE1F5FE), Hex(0x81D4FA), Hex(0x29B6F6), Hex(0x0A1622), 3};
    const LetteringStyle big = {Hex(0xFFF8C4), Hex(pal::kGold), Hex(0xF57C00), Hex(0x0A1622), 4};
    DrawLettering(img, 320, 22, "Vantrel", 34, small);
    DrawLettering(img, 320, 64, "Marivolant", 66, big);
    DrawBanner(img);
    return img;
}

Image BuildTitle1(const Image& title) {
    // Frosted glass: blurred, darkened and tinted towards the panel colour, so light text on
    // the panels stays readable wherever the glass lets the picture through.
    Image img = Blur(title, 3);
    const Col tint = Hex(pal::kPanel);
    for (Rgb& p : img.px) p = ToRgb(Mix(Scale(FromRgb(p), 0.55f), tint, 0.55f));
    return img;
}

}  // namespace gfx
