// Interface pieces: the bevelled frame tiles, the glass pattern, the entry field, the pointer,
// the start and goal flags, the boost bolt and the status bar's digits, lives and energy bars.
#include <cmath>

#include "font.h"
#include "glyphart.h"
#include "palette.h"
#include "sprites.h"

namespace gfx {

namespace {

constexpr float kPi = 3.14159265f;

// Frame colours by style: 0 gold (spare), 1 the menus' slate frame.
struct FrameColours {
    Col outline, lit, body, bodyShade, groove, inner;
};
const FrameColours kFrames[2] = {
    {Hex(0x2A1800), Hex(0xFFF3B0), Hex(0xE0A400), Hex(0x9A6A00), Hex(0xFFE082), Hex(0x3E2A00)},
    {Hex(pal::kFrameDark), Hex(0xF5F8FB), Hex(pal::kFrameBody), Hex(0x3E5670), Hex(pal::kFrame),
     Hex(0x071321)},
};

}  // namespace

Image BuildFrameBlock(int style) {
    // Draw one 32 x 32 framed box and cut the eight tiles out of it: the edges are uniform
    // along their length, so the 16-pixel pieces tile without seams.
    const FrameColours& f = kFrames[style];
    Layer l(32, 32);
    const Shape outer = sdf::Box(16.0f, 16.0f, 16.0f, 16.0f, 5.0f);
    Fill(l, outer, [=](float x, float y) {
        const float depth = -outer(x, y);  // 0 at the outside .. 8 at the inside
        // Which way this part of the frame faces: top/left catch the light.
        const float nx = x < 8.0f ? -1.0f : (x > 24.0f ? 1.0f : 0.0f);
        const float ny = y < 8.0f ? -1.0f : (y > 24.0f ? 1.0f : 0.0f);
        const float lit = SlopeLight(nx, ny);
        if (depth < 1.0f) return f.outline;
        if (depth < 2.0f) return Mix(f.body, f.lit, 0.5f + 0.5f * lit);
        if (depth < 5.0f) return Mix(f.bodyShade, f.body, 0.55f + 0.45f * lit);
        if (depth < 6.0f) return Mix(f.body, f.groove, 0.5f - 0.5f * lit);
        if (depth < 7.0f) return Mix(f.bodyShade, f.body, 0.4f - 0.3f * lit);
        return f.inner;
    });
    Image box = CutToKey(l);
    // Outside the rounded corners the tiles stay key, so the glass behind the panel shows.
    Image block(48, 16, kKey);
    Blit(block, 0, 0, Crop(box, 0, 0, 8, 8));     // top-left corner
    Blit(block, 8, 0, Crop(box, 24, 0, 8, 8));    // top-right corner
    Blit(block, 0, 8, Crop(box, 0, 24, 8, 8));    // bottom-left corner
    Blit(block, 8, 8, Crop(box, 24, 24, 8, 8));   // bottom-right corner
    Blit(block, 16, 0, Crop(box, 8, 0, 16, 8));   // top edge
    Blit(block, 16, 8, Crop(box, 8, 24, 16, 8));  // bottom edge
    Blit(block, 32, 0, Crop(box, 0, 8, 8, 16));   // left edge
    Blit(block, 40, 0, Crop(box, 24, 8, 8, 16));  // right edge
    return block;
}

Image BuildPanelPattern() {
    // Glass: the key lets the dimmed title show through; two soft wave lines per tile.
    Image img(64, 16, kKey);
    const Rgb waveA = ToRgb(Hex(0x2F4D6B)), waveB = ToRgb(Hex(pal::kPanelPattern));
    for (int x = 0; x < 64; ++x) {
        const float t = 2.0f * kPi * (static_cast<float>(x) + 0.5f) / 64.0f;
        const int ya = static_cast<int>(std::lround(4.0f + 2.4f * std::sin(t)));
        const int yb = static_cast<int>(std::lround(12.0f - 2.4f * std::sin(t)));
        img.at(x, ya) = waveA;
        if (x % 2 == 0) img.at(x, yb) = waveB;
    }
    return img;
}

Image BuildEntryField() {
    Image img(190, 16, EntryFieldInner());
    for (int x = 0; x < 190; ++x) {
        img.at(x, 0) = EntryFieldTopEdge();
        img.at(x, 15) = EntryFieldBottomEdge();
    }
    for (int y = 0; y < 15; ++y) img.at(0, y) = EntryFieldTopEdge();
    for (int y = 1; y < 16; ++y) img.at(189, y) = EntryFieldBottomEdge();
    return img;
}

Image BuildPointer() {
    static const char* const kArrow[19] = {
        "X..........", "XX.........", "XWX........", "XWWX.......", "XWWWX......",
        "XWWWWX.....", "XWWWWWX....", "XWWWWWWX...", "XWWWWWWWX..", "XWWWWWWWWX.",
        "XWWWWWWWWWX", "XWWWWWWXXXX", "XWWWXWWX...", "XWWXXWWX...", "XWX..XWWX..",
        "XX...XWWX..", "X.....XWWX.", "......XWWX.", ".......XX..",
    };
    Image img(11, 19, kKey);
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 11; ++x) {
            const char c = kArrow[y][x];
            if (c == 'X') img.at(x, y) = ToRgb(Hex(0x0A1622));
            if (c == 'W') img.at(x, y) = ToRgb(Mix(Hex(0xFFFFFF), Hex(0xC9D6E3), (x + y) / 24.0f));
        }
    return img;
}

Image BuildSign(bool goal) {
    Layer l(21, 20);
    const Col pole = Hex(0x6D4C41), poleLight = Hex(0xA1887F);
    // Flag cloth with a gentle wave, lit from the top left.
    const Col cloth = goal ? Hex(pal::kGold) : Hex(0xF5F7FA);
    const Col clothShade = goal ? Hex(0xD08A00) : Hex(0xB0BEC5);
    Fill(l, sdf::Ellipse(6.0f, 17.5f, 4.5f, 1.6f), Solid(Hex(0x0B3A2A)));
    Fill(l, [](float x, float y) {
        if (x < 6.0f || x > 18.5f) return 1.0f;
        const float wave = 1.2f * std::sin((x - 6.0f) * 0.5f);
        const float top = 2.5f + wave, bottom = 10.5f + wave - (x - 6.0f) * 0.1f;
        return std::max(top - y, y - bottom);
    }, [=](float x, float) {
        return Mix(clothShade, cloth, 0.55f + 0.45f * std::cos((x - 6.0f) * 0.5f));
    });
    if (goal) {
        // A white star on the golden flag.
        std::vector<float> star;
        for (int i = 0; i < 10; ++i) {
            const float a = -kPi / 2.0f + i * kPi / 5.0f, r = (i % 2 == 0) ? 3.2f : 1.4f;
            star.push_back(12.0f + r * std::cos(a));
            star.push_back(6.8f + r * std::sin(a));
        }
        Fill(l, sdf::Polygon(star), Solid(Hex(0xFFFFFF)));
    } else {
        Fill(l, sdf::Box(12.0f, 6.5f, 6.5f, 1.0f), Solid(Hex(pal::kPadLight)));
    }
    Fill(l, sdf::Box(5.0f, 10.0f, 1.0f, 8.5f), [=](float x, float) {
        return x < 5.0f ? poleLight : pole;
    });
    Fill(l, sdf::Circle(5.0f, 1.8f, 1.5f), Solid(goal ? Hex(0xFFF59D) : Hex(0xFFFFFF)));
    Image img = CutToKey(l);
    AddOutline(img, ToRgb(Hex(0x14100A)), false);
    return img;
}

Image BuildBoostIcon() {
    static const char* const kBolt[9] = {
        "......XXXXX.", ".....XYYYYX.", "....XYYYYX..", "...XYYYYXXXX", "..XYYYYYYYYX",
        ".XXXXXYYYYX.", "....XYYYX...", "...XYYX.....", "...XXX......",
    };
    Image img(12, 9, kKey);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            if (kBolt[y][x] == 'X') img.at(x, y) = ToRgb(Hex(0x3A2200));
            if (kBolt[y][x] == 'Y') img.at(x, y) = ToRgb(Mix(Hex(0xFFF9C4), Hex(pal::kOrange), y / 8.0f));
        }
    return img;
}

Rgb StatusWellColour() { return ToRgb(Hex(pal::kWell)); }

Image BuildDigit(int d) {
    // The font's digit shapes in gold, with a dark outline on the status wells.
    Image img(9, 16, StatusWellColour());
    static const char* const kFour = "....##.|...###.|..####.|.##.##.|##..##.|#######|#######|....##.|....##.|....##.";
    const int glyph = 26 + d;
    auto ink = [&](int c, int r) {
        if (c < 0 || c > 6 || r < 0 || r > 9) return false;
        if (d == 4) return kFour[r * 8 + c] == '#';
        const int off = (d == 1) ? -1 : 0;  // the narrow 1 is centred
        return ArtInk(glyph, c + off, r + 4);
    };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 9; ++x) {
            const int c = x - 1, r = y - 3;
            if (ink(c, r)) {
                img.at(x, y) = ToRgb(Mix(Hex(0xFFF59D), Hex(0xFFA000), r / 9.0f));
                continue;
            }
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) near = near || ink(c + dx, r + dy);
            if (near) img.at(x, y) = ToRgb(Hex(0x000000));
        }
    return img;
}

Image BuildLifeIcon(bool full) {
    Layer l(22, 22);
    if (full) {
        DrawFrogHead(l, 11.0f, 12.0f, 19.0f, 1.0f);
    } else {
        // The outline of the head: dim, so a lost life reads as an empty slot.
        Layer head(22, 22);
        DrawFrogHead(head, 11.0f, 12.0f, 19.0f, 1.0f);
        Image cut = CutToKey(head);
        Image ring(22, 22, kKey);
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x) {
                if (cut.at(x, y) == kKey) continue;
                bool edge = false;
                for (int k = 0; k < 4; ++k) {
                    const int nx = x + (k == 0) - (k == 1), ny = y + (k == 2) - (k == 3);
                    edge = edge || nx < 0 || ny < 0 || nx >= 22 || ny >= 22 || cut.at(nx, ny) == kKey;
                }
                if (edge) ring.at(x, y) = ToRgb(Hex(pal::kSlate));
            }
        Image out(22, 22, StatusWellColour());
        Blit(out, 0, 0, ring, true);
        return out;
    }
    return Flatten(l, FromRgb(StatusWellColour()));
}

Image BuildEnergyBar(bool full) {
    if (full) {
        // Red on the left through yellow to green on the right; lit along the top.
        Image img(78, 14, StatusWellColour());
        for (int x = 0; x < 78; ++x) {
            const float t = static_cast<float>(x) / 77.0f;
            const Col hue = t < 0.5f ? Mix(Hex(0xE53935), Hex(0xFDD835), t * 2.0f)
                                     : Mix(Hex(0xFDD835), Hex(0x43A047), (t - 0.5f) * 2.0f);
            for (int y = 0; y < 14; ++y) {
                const float v = static_cast<float>(y) / 13.0f;
                Col c = v < 0.25f ? Mix(Hex(0xFFFFFF), hue, 0.35f + v * 2.6f) : Mix(hue, Scale(hue, 0.6f), (v - 0.25f) / 0.75f);
                if (x % 11 == 10) c = Scale(c, 0.82f);  // faint segment lines
                img.at(x, y) = ToRgb(c);
            }
        }
        return img;
    }
    // Empty: the same recess in every column, so any part of it fits; column 0 is the
    // leading edge that closes a partly full bar.
    Image img(79, 14, StatusWellColour());
    for (int y = 0; y < 14; ++y) {
        const Col c = y == 0 ? Hex(0x050E17) : Mix(Hex(0x0C1E30), Hex(0x16304A), static_cast<float>(y) / 13.0f);
        for (int x = 1; x < 79; ++x) img.at(x, y) = ToRgb(c);
        img.at(0, y) = ToRgb(Hex(0x04090F));
    }
    return img;
}

}  // namespace gfx
