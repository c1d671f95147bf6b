// Mock screens for reviewing the art as a player sees it: a game frame and two menu pages,
// composed from the sheets with the game's own rectangles and placement rules.
#include <algorithm>
#include <cstdio>
#include <string>

#include "pictures.h"
#include "routs/glyphs.h"
#include "routs/sheetlayout.h"

namespace gfx {

namespace {

using routs::SheetRect;

// Builds 640 x 480 game and menu pictures by cutting rectangles out of finished sheets and
// blitting them in painter's order, later pieces covering earlier ones. Sprite is the common step:
// Text calls it per glyph and Number per digit, while the game screen also places pads, creatures
// and items with it. The menu pages start with Panel, add text through Centred and end in OnTitle,
// which lays the panel over the title picture. Keyed drawing leaves kKey pixels out, so whatever
// was drawn before shows through.
void Sprite(Image& dst, int x, int y, const Image& sheet, const SheetRect& r, bool keyed) {
    Blit(dst, x, y, Crop(sheet, r.x, r.y, r.w, r.h), keyed);
}

// Text from the font sheet: band 0/16 (A), 32/48 (B), 64/80 (C); keyed uses the keyed band.
void Text(Image& dst, int x, int y, const std::string& text, const Image& fonts, int band, bool keyed) {
    // Characters are read as unsigned char because the umlaut bytes, such as 0xFC, would be
    // negative where char is signed.
    for (unsigned char ch : text) {
        const int g = routs::GlyphIndex(ch);
        if (g < 0) continue;
        const routs::Glyph& gl = routs::GlyphTable[g];
        Sprite(dst, x, y, fonts, {gl.x, static_cast<int16_t>(band), gl.width, 16}, keyed);
        x += gl.width;
    }
}

// Skips the same characters as Text, so the measured width equals the distance Text advances;
// centring depends on that.
int Width(const std::string& text) {
    int w = 0;
    for (unsigned char ch : text) {
        const int g = routs::GlyphIndex(ch);
        if (g >= 0) w += routs::GlyphTable[g].width;
    }
    return w;
}

// A menu panel as the menus compose it: frame tiles, pattern tiles, then keyed text.
Image Panel(int w, int h, const Image& gfx) {
    Image p(w, h, kKey);
    // Each frame style takes a block 48 pixels wide in the sheet, and the corner and edge tiles
    // below are offsets into it.
    const int s = 48 * routs::kMenuFrameStyle;
    auto tile = [&](int x, int y, int tw, int th, int sx, int sy) {
        Blit(p, x, y, Crop(gfx, sx, sy, tw, th));
    };
    for (int x = 8; x < w - 8; x += 64)
        for (int y = 8; y < h - 8; y += 16)
            tile(x, y, std::min(64, w - 8 - x), std::min(16, h - 8 - y), 192, 0);
    tile(0, 0, 8, 8, s, 0);
    tile(w - 8, 0, 8, 8, s + 8, 0);
    tile(0, h - 8, 8, 8, s, 8);
    tile(w - 8, h - 8, 8, 8, s + 8, 8);
    for (int o = 8; o < w - 8; o += 16) {
        tile(o, 0, std::min(16, w - 8 - o), 8, s + 16, 0);
        tile(o, h - 8, std::min(16, w - 8 - o), 8, s + 16, 8);
    }
    for (int o = 8; o < h - 8; o += 16) {
        // The left and right edges have separate 8-pixel columns in the sheet, at s + 32 and s +
        // 40.
        tile(0, o, 8, std::min(16, h - 8 - o), s + 32, 0);
        tile(w - 8, o, 8, std::min(16, h - 8 - o), s + 40, 0);
    }
    return p;
}

void Centred(Image& panel, int y, const std::string& text, const Image& fonts, bool selected) {
    Text(panel, panel.w / 2 - Width(text) / 2, y, text, fonts, selected ? 80 : 16, true);
}

// Puts the panel over the title: title1 under the panel, then the panel keyed.
Image OnTitle(const Image& title, const Image& title1, const Image& panel, int px, int py) {
    Image scr = title;
    // This has to come before the panel: its key pixels then let title1 show through, while the
    // area around the panel keeps the plain title.
    Blit(scr, px, py, Crop(title1, px, py, panel.w, panel.h));
    Blit(scr, px, py, panel, true);
    return scr;
}

void Number(Image& dst, int x, int y, int value, int digits, const Image& gfx) {
    char buf[16];
    // The precision pads with leading zeros, so level 2 in two digits prints as 02 and the loop
    // finds a character for each position. Up to 15 digits fit in buf.
    std::snprintf(buf, sizeof buf, "%.*d", digits, value);
    for (int i = 0; i < digits; ++i)
        Sprite(dst, x + routs::kDigitPitch * i, y, gfx, routs::DigitSprite(buf[i] - '0'), false);
}

}  // namespace

Image ComposeGameMock(const Image& water, const Image& status, const Image& gfx, const Image& frogs,
                      const Image& fonts) {
    using namespace routs;
    Image scr(640, 480, {0, 0, 0});
    Blit(scr, 0, 0, water);
    Blit(scr, 0, 480 - status.h, status);
    // Eight columns of 80 fill the width of 640, and five rows of 84 take 420 pixels, starting at
    // oy = 2.
    constexpr int cw = 80, ch = 84, ox = 0, oy = 2;
    // A field of level 1: stages row by row (21 = under water).
    const int stages[5][8] = {
        {0, 3, 7, 15, 21, 0, 2, 0},
        {5, 0, 11, 0, 17, 9, 21, 4},
        {1, 14, 0, 6, 19, 0, 12, 20},
        {8, 0, 16, 2, 0, 13, 0, 10},
        {0, 4, 0, 18, 1, 0, 21, 6},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 8; ++c) {
            const int s = stages[r][c];
            // Stage 21 draws no pad, so the water stays visible, and the index never goes past
            // stage 20.
            if (s >= 21) continue;
            const SheetRect& p = PadSprites[s];
            Sprite(scr, (cw - p.w) / 2 + c * cw + ox, (ch - p.h) / 2 + r * ch + oy, gfx, p, true);
        }
    auto centred = [&](int c, int r, const Image& sheet, const SheetRect& s) {
        // Sprites of any size sit in the middle of their cell: one 21 wide starts (80 - 21) / 2 =
        // 29 pixels from the cell's left edge.
        Sprite(scr, (cw - s.w) / 2 + c * cw + ox, (ch - s.h) / 2 + r * ch + oy, sheet, s, true);
    };
    centred(3, 1, frogs, kOccupantLeft);
    centred(5, 2, frogs, kOccupantRight);
    centred(0, 4, gfx, kStartSign);
    centred(7, 0, gfx, kGoalSign);
    centred(1, 3, frogs, MarkerSprite(2));
    centred(6, 0, frogs, MarkerSprite(5));
    const int items[][3] = {{0, 0, 0}, {1, 1, 7}, {2, 2, 3}, {3, 0, 5}, {4, 2, 9},
                            {5, 3, 8}, {7, 1, 6}, {0, 2, 1}, {2, 4, 2}, {5, 4, 4}};
    // Taking off 12, half the 24-pixel token, centres the item on its cell.
    for (const auto& it : items)
        Sprite(scr, it[0] * cw + cw / 2 - 12 + ox, it[1] * ch + ch / 2 - 12 + oy, gfx, ItemSprite(it[2]), false);
    // The figure resting on cell (1, 4), a dying one on (4, 3), the boost icon under it.
    const int fx = 1 * cw + cw / 2, fy = 4 * ch + ch / 2;
    // The figure is placed by its anchor pixel, not its middle, so the anchor lands on the cell
    // centre (120, 380) after adding oy.
    Sprite(scr, fx - kFigureAnchorX + ox, fy - kFigureAnchorY + oy, frogs, kFigure, true);
    Sprite(scr, fx - 6 + ox, fy + 10, gfx, kBoostIcon, true);
    Sprite(scr, 4 * cw + cw / 2 - 14 + ox, 3 * ch + ch / 2 - 14 + oy, frogs, kFigureDying, true);
    // Hazards flying from the occupants.
    Sprite(scr, 3 * cw + cw / 2 - 15 - 70, 1 * ch + ch / 2 + oy - 12, gfx, kHazardHorizontal, true);
    Sprite(scr, 5 * cw + cw / 2 - 12, 2 * ch + ch / 2 + oy - 14 - 60, gfx, kHazardVertical, true);
    // Status fields.
    Number(scr, kScoreX, kDigitsY, 12345, 6, gfx);
    Number(scr, kLevelX, kDigitsY, 2, 2, gfx);
    Number(scr, kHighscoreX, kDigitsY, 48200, 6, gfx);
    for (int i = 0; i < 4; ++i)
        Sprite(scr, kLivesX + kLivesPitch * i, kLivesY, gfx, i < 2 ? kLifeFull : kLifeEmpty, false);
    const int s = 50;
    Sprite(scr, kEnergyX, kEnergyY, gfx, {kEnergyFull.x, kEnergyFull.y, static_cast<int16_t>(s), 14}, false);
    // The empty part begins on the last column of the full part and covers it, so it has to be
    // drawn second. With s = 50 it is 29 wide, and the whole bar always ends at the same column.
    Sprite(scr, kEnergyX - 1 + s, kEnergyY, gfx,
           {static_cast<int16_t>(kEnergyEmptyPartialLeft), kEnergyEmpty.y, static_cast<int16_t>(79 - s), 14}, false);
    const std::string ready = "Bereit ?";
    Text(scr, 320 - (Width(ready) - 1) / 2, 192, ready, fonts, 16, true);
    const std::string hint = "Spiel starten mit den Steuertasten !";
    Text(scr, 320 - Width(hint) / 2, 212, hint, fonts, 16, true);
    return scr;
}

Image ComposeMenuMock(const Image& title, const Image& title1, const Image& gfx, const Image& fonts) {
    Image panel = Panel(200, 126, gfx);
    const char* entries[] = {"Spiel starten", "Highscores", "Einstellungen", "Hilfe anzeigen",
                             "Information", "Beenden"};
    // Rows are 18 pixels apart for 16-pixel glyphs; the sixth starts at 100 and ends at 116, just
    // inside the frame of the 126-pixel panel.
    for (int i = 0; i < 6; ++i) Centred(panel, 10 + 18 * i, entries[i], fonts, i == 0);
    // The position centres the panel: (640 - 200) / 2 = 220 and (480 - 126) / 2 = 177. A change of
    // panel size needs a new position here.
    return OnTitle(title, title1, panel, 220, 177);
}

Image ComposeScoresMock(const Image& title, const Image& title1, const Image& gfx, const Image& fonts) {
    Image panel = Panel(360, 176, gfx);
    Centred(panel, 10, "Highscores", fonts, false);
    Centred(panel, 32, "Name                     Level   Punkte", fonts, false);
    const char* names[] = {"Maxi", "", "Fr\xE4nzi M\xFCller", "Unbekannter Held", "\xD6rjan (2)"};
    const int levels[] = {7, 5, 4, 3, 1}, scores[] = {48200, 31500, 20815, 9000, 1205};
    for (int i = 0; i < 5; ++i) {
        const int y = 52 + 18 * i;
        // The second row shows a name being entered: the opaque field goes down first, then text
        // from the opaque band, with the # glyph placed directly after the measured name.
        if (i == 1) {
            Blit(panel, 10, y, Crop(gfx, routs::kNameEntryField.x, 0, 190, 16));
            Text(panel, 11, y, "Vantrel", fonts, 0, false);
            Text(panel, 11 + Width("Vantrel"), y, "#", fonts, 0, false);
        } else {
            Text(panel, 10, y, names[i], fonts, 16, true);
        }
        const std::string lv = std::to_string(levels[i]), sc = std::to_string(scores[i]);
        // Numbers are centred on fixed columns, 234 for the level and 310 for the score, so their
        // length does not shift the column.
        Text(panel, 234 - Width(lv) / 2, y, lv, fonts, 16, true);
        Text(panel, 310 - Width(sc) / 2, y, sc, fonts, 16, true);
    }
    Centred(panel, 150, "Bitte den Namen eingeben.", fonts, false);
    return OnTitle(title, title1, panel, 140, 152);
}

Image ComposeSoundMock(const Image& title, const Image& title1, const Image& gfx, const Image& fonts) {
    Image panel = Panel(270, 116, gfx);
    Centred(panel, 10, "Sound und Musik", fonts, false);
    // Each bar is ten characters long, here seven # and three $, so the rows differ only in where
    // the two glyphs change.
    Centred(panel, 32, "Gesamt: #######$$$", fonts, false);
    Centred(panel, 50, "Meer: ####$$$$$$", fonts, true);
    Centred(panel, 68, "Sound: ##########", fonts, false);
    // The literal is split because c is a hexadecimal digit and would otherwise be read as part of
    // the \xFC escape.
    Centred(panel, 90, "Zur\xFC" "ck", fonts, false);
    return OnTitle(title, title1, panel, 185, 182);
}

}  // namespace gfx
