// The status bar: a slate slab with engraved labels and recessed wells exactly where the game
// draws its digits, life icons and the energy bar.
#include <cmath>

#include "font.h"
#include "palette.h"
#include "pictures.h"
#include "sprites.h"
#include "routs/sheetlayout.h"

namespace gfx {

namespace {

// A recessed well whose inside is (x, y, w, h) in status-bar coordinates.
void Well(Image& img, int x, int y, int w, int h) {
    const Rgb inner = StatusWellColour();
    const Rgb shadow = ToRgb(Hex(0x050C14)), lit = ToRgb(Hex(pal::kSlateLight));
    const Rgb rim = ToRgb(Hex(0x1B2D40));
    for (int yy = y - 2; yy < y + h + 2; ++yy)
        for (int xx = x - 2; xx < x + w + 2; ++xx) {
            if (xx < 0 || yy < 0 || xx >= img.w || yy >= img.h) continue;
            Rgb c = inner;
            const bool outer = xx == x - 2 || yy == y - 2 || xx == x + w + 1 || yy == y + h + 1;
            const bool ring = xx == x - 1 || yy == y - 1 || xx == x + w || yy == y + h;
            if (outer) c = (xx == x + w + 1 || yy == y + h + 1) ? lit : shadow;
            else if (ring) c = rim;
            img.at(xx, yy) = c;
        }
}

void Label(Image& img, int cx, const char* text) {
    const int w = FontTextWidth(text);
    DrawFontText(img, cx - w / 2, 5, text, {Hex(0xE6EDF3), Hex(0xA8BACB), {0x0A, 0x14, 0x1E}});
}

}  // namespace

Image BuildStatus() {
    using namespace routs;
    const int top = kScreenHeight - kStatusHeight;  // screen row of the bar's first row
    Image img(kStatusWidth, kStatusHeight, kKey);
    // Slate: cool grey-blue with grain and a few darker veins, lit along the top edge.
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float n = noise::Fbm(fx / 40.0f, fy / 14.0f, 71u, 4);
            const float vein = std::fabs(noise::Fbm(fx / 70.0f, fy / 20.0f, 73u, 3) - 0.5f);
            Col c = Mix(Hex(pal::kStoneDark), Hex(pal::kStone), 0.35f + n * 0.8f);
            if (vein < 0.02f) c = Scale(c, 0.85f);
            c = Scale(c, 1.0f + (noise::Random01(x, y, 75u) - 0.5f) * 0.06f);
            if (y == 0) c = Hex(0x0A1622);
            else if (y == 1) c = Hex(pal::kSlateLight);
            else if (y == 2) c = Mix(c, Hex(pal::kSlateLight), 0.5f);
            else if (y == img.h - 1) c = Hex(0x0E1B28);
            img.at(x, y) = ToRgb(c);
        }
    // Wells: each sprite's rectangle, with a margin where the game draws nothing.
    Well(img, kScoreX - 3, kDigitsY - top - 3, 6 * kDigitPitch + 4, 16 + 6);
    Well(img, kLivesX - 1, kLivesY - top - 1, 4 * kLivesPitch + 2, 22 + 2);
    Well(img, kEnergyX, kEnergyY - top, 78, 14);
    Well(img, kLevelX - 3, kDigitsY - top - 3, 2 * kDigitPitch + 4, 16 + 6);
    Well(img, kHighscoreX - 3, kDigitsY - top - 3, 6 * kDigitPitch + 4, 16 + 6);
    Label(img, kScoreX + 33, "Punkte");
    Label(img, kLivesX + 44, "Leben");
    Label(img, kEnergyX + 39, "Energie");
    Label(img, kLevelX + 10, "Level");
    Label(img, kHighscoreX + 33, "Highscore");
    // The game's name on the right, beside the frog's head.
    Layer deco(img.w, img.h);
    DrawFrogHead(deco, 485.0f, 30.0f, 30.0f, 1.0f);
    Compose(img, 0, 0, deco);
    DrawFontText(img, 510, 8, "Vantrel", {Hex(0xB3E5FC), Hex(0x1E9BDB), {0x06, 0x1A, 0x2E}});
    DrawFontText(img, 510, 28, "Marivolant", {Hex(0xFFF3A0), Hex(0xF59B00), {0x2A, 0x14, 0x00}});
    // Rivets in the corners of the slab.
    const int rivets[][2] = {{4, 6}, {635, 6}, {4, 50}, {635, 50}};
    for (const auto& r : rivets) {
        img.at(r[0], r[1]) = ToRgb(Hex(pal::kFrame));
        img.at(r[0] + 1, r[1] + 1) = ToRgb(Hex(0x0A1622));
        img.at(r[0] + 1, r[1]) = ToRgb(Hex(pal::kSlateLight));
        img.at(r[0], r[1] + 1) = ToRgb(Hex(pal::kSlate));
    }
    return img;
}

}  // namespace gfx
