// The pages in the panel: the entries' mouse bands, the highlighted style, the bars and the
// lines that must fit.
#include "menues/pages.h"

#include <gtest/gtest.h>

#include <string>

#include "core/input.h"
#include "core/settings.h"
#include "menues/highscore.h"
#include "menues/panel.h"
#include "menues_fixture.h"
#include "routs/font.h"

namespace {

using menues::ItemRects;
using menues_test::At;
using menues_test::SheetValue;

using Pages = menues_test::MenuDisplay;

// DrawMenuPage works from these globals, so all four are set before the call. The panel size does
// not follow from the page; the caller has to pass the one that belongs to it. Without a fourth
// argument entry 0 is the selected one.
void Show(int16_t page, int16_t w, int16_t h, int16_t selected = 0) {
    menues::CurrentPage = page;
    menues::PanelWidth = w;
    menues::PanelHeight = h;
    menues::SelectedItem = selected;
    menues::DrawMenuPage();
}

// The panel pixel of the top row of a glyph drawn from font column `sheetX` in `band`. The
// columns picked below are never magenta in the keyed bands of the test font (x % 3 != 0).
uint16_t Glyph(int sheetX, int band) {
    // The test font's pixels hold their own sheet position, so a panel pixel tells both which
    // glyph column and which style band it was copied from.
    return SheetValue(sheetX, band);
}
// Top rows of 16-row bands in the font sheet. Bands 16 and 80 are odd ones (16 / 16 = 1, 80 / 16 =
// 5) and carry magenta columns; band 0 is even and has none.
constexpr int kNormalBand = 16, kLitBand = 80, kOpaqueNormalBand = 0;
// Left sheet columns of single glyphs. The tests add 1 or 2 to reach a column that is not a
// multiple of 3: 135 gives 136, but 218 + 1 = 219 would be magenta, so "W" is read at 220.
constexpr int kO = 135, kW = 218, kHash = 441, kDollar = 505, kB = 10;

TEST_F(Pages, EntryBandsOfEveryPage) {
    struct Band {
        int left, right, top;
    };
    // Centred entries mirror about the panel's middle, so left + right is the width: 42 + 158 =
    // 200 on the main page. The four key bindings instead all start at x 80 and end where their
    // text does, and the quit page has two entries side by side in one row.
    const struct {
        int16_t page, w, h;
        std::vector<Band> bands;
    } rows[] = {
        {menues::PageMain,
         200,
         126,
         {{42, 158, 10},
          {53, 147, 28},
          {41, 159, 46},
          {39, 161, 64},
          {50, 150, 82},
          {67, 133, 100}}},
        {menues::PageQuit, 200, 60, {{26, 46, 32}, {141, 175, 32}}},
        {menues::PageInfo, 360, 198, {{170, 190, 172}}},
        {menues::PageSettings,
         200,
         116,
         {{49, 151, 32}, {23, 177, 50}, {30, 170, 68}, {70, 130, 90}}},
        {menues::PageSound,
         270,
         116,
         {{39, 231, 32}, {49, 221, 50}, {44, 226, 68}, {105, 165, 90}}},
        {menues::PageKeys,
         220,
         138,
         {{80, 191, 34}, {80, 205, 52}, {80, 186, 70}, {80, 205, 88}, {80, 140, 112}}},
        {menues::PageGeneral, 300, 82, {{48, 252, 34}, {120, 180, 56}}},
        {menues::PageHighscores, 360, 176, {{153, 207, 150}}},
    };
    for (const auto& r : rows) {
        Show(r.page, r.w, r.h);
        for (int i = 0; i < menues::kItemRects; ++i) {
            if (i < static_cast<int>(r.bands.size())) {
                EXPECT_EQ(ItemRects[i].left, r.bands[i].left)
                    << "page " << r.page << " entry " << i;
                EXPECT_EQ(ItemRects[i].right, r.bands[i].right)
                    << "page " << r.page << " entry " << i;
                EXPECT_EQ(ItemRects[i].top, r.bands[i].top) << "page " << r.page << " entry " << i;
            } else {
                // The pages are drawn one after the other without a reset. The quit page has two
                // entries and follows the main page with six, so bands 2 to 5 would still catch
                // the mouse if drawing did not clear them.
                EXPECT_EQ(ItemRects[i].left, menues::kNoEntry)
                    << "page " << r.page << " entry " << i;
            }
        }
    }
}

TEST_F(Pages, NoPageEmptiesTheBandsAndLeavesThePanel) {
    Show(menues::PageMain, 200, 126);
    const std::vector<uint16_t> before = routs::PanelSurface->pixels;
    // Numbers without a page count as no page: left and right of every band are cleared, while the
    // panel's pixels stay exactly as the main page left them.
    for (int16_t page : {menues::PageNone, int16_t{7}, int16_t{9}, int16_t{-1}}) {
        Show(page, 200, 126);
        for (const auto& r : ItemRects) {
            EXPECT_EQ(r.left, menues::kNoEntry);
            EXPECT_EQ(r.right, 0);
        }
        EXPECT_EQ(ItemRects[5].top, 100);  // the tops stay
        EXPECT_EQ(routs::PanelSurface->pixels, before);
    }
}

TEST_F(Pages, SelectedEntryIsLitAndInformationOkAlways) {
    Show(menues::PageMain, 200, 126, 4);
    EXPECT_EQ(At(routs::PanelSurface, 50 + 1, 82), Glyph(78 + 1, kLitBand));      // "I" of entry 4
    EXPECT_EQ(At(routs::PanelSurface, 42 + 1, 10), Glyph(177 + 1, kNormalBand));  // "S" of entry 0
    // This page has only entry 0, so a selection of 3 matches nothing on it, and its button must
    // be lit all the same.
    Show(menues::PageInfo, 360, 198, 3);
    EXPECT_EQ(At(routs::PanelSurface, 170 + 1, 172), Glyph(kO + 1, kLitBand));
}

TEST_F(Pages, InformationLinesFitTheFrame) {
    for (const char* line : menues::kMakerLines) {
        EXPECT_GT(routs::TextWidth(line, 0), 0);
        // The panel is 360 wide with a border of 8 on each side, which leaves 344. The check above
        // rules out a line that fits only because it measures nothing.
        EXPECT_LE(routs::TextWidth(line, 0), 344) << line;
    }
    for (const char* line : menues::kNoticeLines) {
        EXPECT_GT(routs::TextWidth(line, 0), 0);
        EXPECT_LE(routs::TextWidth(line, 0), 344) << line;
    }
    // Line 0: "Vantrel Marivolant v1.0" centred at y = 15 starts with the "V" (column 206).
    Show(menues::PageInfo, 360, 198);
    const int width = routs::TextWidth("Vantrel Marivolant v1.0", 0);
    EXPECT_EQ(At(routs::PanelSurface, 180 - width / 2 + 2, 15), Glyph(206 + 2, kNormalBand));
}

TEST_F(Pages, VolumeBarsAreTenGlyphsLong) {
    // The bar follows the label directly; 39 is the left edge of entry 0 on the sound page.
    const int barStart = 39 + routs::TextWidth("Gesamt: ", 0);
    for (int v : {0, 3, 10, 200}) {
        shell::SettingsRecord.MasterVolume = static_cast<uint8_t>(v);
        Show(menues::PageSound, 270, 116, 0);
        // Filled and empty glyphs are equally wide, so the band keeps its width at any volume and
        // the entry does not move while the value changes.
        EXPECT_EQ(ItemRects[0].right - ItemRects[0].left, 192) << v;
        for (int k = 0; k < 10; ++k) {
            // Volume 3 gives three "#" and seven "$". Volume 200 has to look like 10: the bar is
            // full, with no eleventh glyph.
            const int column = k < v ? kHash : kDollar;
            EXPECT_EQ(At(routs::PanelSurface, barStart + 12 * k + 1, 32),
                      Glyph(column + 1, kLitBand))
                << "volume " << v << " glyph " << k;
        }
    }
}

TEST_F(Pages, MotionNamesAndAnOddValue) {
    const struct {
        uint8_t m;
        int left;
    } rows[] = {{0, 48}, {3, 69}, {7, 84}};
    // The text is centred in 300 pixels, so its left edge reveals its width: 48 means about 204
    // pixels, 69 about 162. Value 7 still draws an entry, with a shorter text of about 132.
    for (const auto& r : rows) {
        shell::SettingsRecord.MenuMovement = r.m;
        Show(menues::PageGeneral, 300, 82);
        EXPECT_EQ(ItemRects[0].left, r.left) << int(r.m);
    }
}

TEST_F(Pages, KeyRowsShowTheBindingNotTheLabel) {
    shell::SettingsRecord.KeyUp = 254;
    shell::SettingsRecord.KeyDown = 'W';
    // Rows 2 and 3 show KeyUp and KeyDown. Row 2 is selected, yet only its binding at x 80 is lit;
    // the label at x 10 keeps the normal style.
    Show(menues::PageKeys, 220, 138, 2);
    EXPECT_EQ(ItemRects[2].right, 80 + 15);  // "..."
    EXPECT_EQ(ItemRects[3].right, 80 + routs::TextWidth("\"W\"", 0));
    EXPECT_EQ(At(routs::PanelSurface, 10 + 2, 70), Glyph(167 + 2, kNormalBand));  // "R" of "Rauf: "
    EXPECT_EQ(At(routs::PanelSurface, 80 + 1, 70), Glyph(409 + 1, kLitBand));     // "." lit
    EXPECT_EQ(At(routs::PanelSurface, 80 + 1, 88), Glyph(370 + 1, kNormalBand));  // the quote
}

TEST_F(Pages, PatternFillsTheInsideOnly) {
    Show(menues::PageMain, 200, 126);
    const auto& gfx = shell::maingame.gfx;
    auto sheet = [&](int x, int y) { return gfx.pixels[static_cast<size_t>(y) * 560 + x]; };
    // Column 191 is the last one of the cut third tile; rows 8.. repeat the 16-row tile.
    EXPECT_EQ(At(routs::PanelSurface, 191, 9), sheet(192 + 55, 1));
    // The first tile starts at (8, 8), so x 9 is its column 1. Row 117 is the last one above the
    // bottom border: 117 - 8 = 109, and 109 % 16 = 13.
    EXPECT_EQ(At(routs::PanelSurface, 9, 117), sheet(192 + 1, (117 - 8) % 16));
    // The frame keeps its border: the right edge piece at x 192.., the bottom one at y 118..
    EXPECT_EQ(At(routs::PanelSurface, 193, 10), sheet(48 + 40 + 1, 2));
    // The bottom edge piece repeats every 16 pixels from x 8: (30 - 8) % 16 = 6, which is sheet
    // column 70.
    EXPECT_EQ(At(routs::PanelSurface, 30, 119), sheet(48 + 16 + (30 - 8) % 16, 8 + 1));
}

TEST_F(Pages, HighscoresShowTheEntryFieldWhileANameIsTyped) {
    auto& s = shell::SettingsRecord;
    // The table becomes 500, 400, 300, 200, 100, so a score of 250 belongs below the 300, in row
    // 3.
    for (int i = 0; i < 5; ++i) s.HighscoreScore[i] = 100 * (5 - i);
    game::score = 250;
    game::level = 4;
    menues::NameEntryMode = 1;
    menues::InsertHighscore();
    ASSERT_EQ(shell::EntryRow, 3);
    s.HighscoreName[3].Set("Bo");
    Show(menues::PageHighscores, 360, 176);
    const int y = 52 + 18 * 3;
    // The field takes up x 10, so the name being typed starts at x 11. The finished name is drawn
    // without it and starts at x 10.
    EXPECT_EQ(At(routs::PanelSurface, 10, y), SheetValue(324, 0));            // the field
    EXPECT_EQ(At(routs::PanelSurface, 11, y), Glyph(kB, kOpaqueNormalBand));  // opaque "B"
    EXPECT_EQ(ItemRects[0].left, 70);  // "Bitte den Namen eingeben.", not lit
    // Entry 0 is selected in both drawings of this test. The prompt is unlit because a name is
    // being typed, not because the selection is elsewhere.
    EXPECT_EQ(At(routs::PanelSurface, 70 + 1, 150), Glyph(kB + 1, kNormalBand));
    // The level column shows the game's level + 1, centred on 234.
    EXPECT_EQ(s.HighscoreLevel[3], 5);
    const int five = routs::TextWidth("5", 0);
    EXPECT_EQ(At(routs::PanelSurface, 234 - five / 2 + 2, y), Glyph(311 + 2, kNormalBand));

    menues::FinishNameEntry();
    Show(menues::PageHighscores, 360, 176);
    EXPECT_EQ(ItemRects[0].left, 153);  // "Weiter", lit
    EXPECT_EQ(At(routs::PanelSurface, 153 + 2, 150), Glyph(kW + 2, kLitBand));
    EXPECT_EQ(At(routs::PanelSurface, 10, y), Glyph(kB, kNormalBand));  // plain name, no field
}

}  // namespace
