// The bitmap font: widths, the bands of the styles, keyed drawing and clipping.
#include "routs/font.h"

#include <gtest/gtest.h>

#include "routs/glyphs.h"
#include "routs_fixture.h"

namespace {

using namespace routs;
using routs_test::At;
using routs_test::Fill;
using routs_test::kKey;
using routs_test::SheetValue;

constexpr uint16_t kBackground = 0xFFFF;  // never a sheet value

class FontTest : public routs_test::HeadlessDisplay {
protected:
    void SetUp() override {
        HeadlessDisplay::SetUp();
        Fill(BackBuffer, kBackground);
    }
    // The band the glyph at (x, y) of the back buffer came from, -1 if it is untouched;
    // checks that the pixel is the sheet's at the glyph's column offset.
    int BandAt(int x, int y, int glyphX, int penX, int top) {
        const uint16_t v = At(BackBuffer, x, y);
        if (v == kBackground) return -1;
        const int sheetX = glyphX + (x - penX);
        for (int band = 0; band < 96; band += 16)
            if (v == SheetValue(sheetX, band + (y - top))) return band;
        return -2;
    }
};

TEST(TextWidth, SumsTheGlyphsThatExist) {
    EXPECT_EQ(TextWidth("Zur\xFC" "ck", 0), 60);
    EXPECT_EQ(TextWidth("Ja", 0), 20);
    EXPECT_EQ(TextWidth("JA", 10), 20);
    EXPECT_EQ(TextWidth("&*", 0), 0);
    EXPECT_EQ(TextWidth("", 0), 0);
    EXPECT_EQ(TextWidth("I'=_\xDF", 0), 5);  // only I has a glyph
    EXPECT_EQ(TextWidth("\xC4\xE4\xD6\xF6\xDC\xFC", 0), 60);
    EXPECT_EQ(TextWidth("[]\\", 0), 7 + 7 + 8);
}

TEST(GlyphMapping, CoversEveryMappedCharacterAndNothingElse) {
    const char* mapped = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                         "-\"?:;!,. ><#$@%+()[]/\\\xC4\xE4\xD6\xF6\xDC\xFC";
    int count = 0;
    for (int c = 0; c < 256; ++c) {
        const bool expected = std::string_view(mapped).find(static_cast<char>(c)) !=
                              std::string_view::npos;
        EXPECT_EQ(GlyphIndex(static_cast<unsigned char>(c)) >= 0, expected) << c;
        count += expected;
    }
    EXPECT_EQ(count, 26 * 2 + 10 + 16 + 6 + 6);
    // The table lies left to right; the gaps are the ones the sheet has.
    for (int i = 1; i < kGlyphCount; ++i) {
        const int gap = GlyphTable[i].x - (GlyphTable[i - 1].x + GlyphTable[i - 1].width);
        EXPECT_EQ(gap, i == 9 ? 1 : i == 57 ? 12 : 0) << i;
    }
}

// Which band each style and flag draws from; style 2 chooses by capital letter.
TEST_F(FontTest, StylesDrawFromTheirBands) {
    struct Case {
        uint8_t style, transparent;
        int bandJ, bandA;  // for "Ja": J, then a
    } cases[] = {
        {0, 0, 0, 0},   {0, 1, 16, 16}, {1, 0, 32, 32},   {1, 1, 48, 48}, {2, 0, 0, 32},
        {2, 1, 16, 48}, {3, 0, 64, 64}, {3, 1, 80, 80},   {10, 0, 16, 16}, {10, 1, 16, 16},
    };
    const Glyph j = GlyphTable[9], a = GlyphTable[0];
    for (const Case& c : cases) {
        Fill(BackBuffer, kBackground);
        DrawText(BackBuffer, 100, 50, "Ja", c.style, c.transparent);
        // Column 1 of each glyph is never the key in the test sheet.
        EXPECT_EQ(BandAt(101, 55, j.x, 100, 50), c.bandJ) << int(c.style) << "/" << int(c.transparent);
        EXPECT_EQ(BandAt(111, 55, a.x, 110, 50), c.bandA) << int(c.style) << "/" << int(c.transparent);
        EXPECT_EQ(At(BackBuffer, 120, 55), kBackground);  // the text is 20 wide
        EXPECT_EQ(At(BackBuffer, 105, 66), kBackground);  // and 16 high
    }
}

TEST_F(FontTest, KeyPixelsAreSkippedOnlyWhenTransparent) {
    const Glyph z = GlyphTable[25];  // Z at 253; column 255 is a key column in keyed bands
    const int keyColumn = 255 - z.x;
    DrawText(BackBuffer, 0, 0, "Z", 0, 1);
    EXPECT_EQ(At(BackBuffer, keyColumn, 3), kBackground);
    EXPECT_EQ(At(BackBuffer, keyColumn + 1, 3), SheetValue(256, 16 + 3));
    DrawText(BackBuffer, 0, 20, "Z", 10, 0);  // style 10 opaque carries the key along
    EXPECT_EQ(At(BackBuffer, keyColumn, 23), kKey);
}

TEST_F(FontTest, NothingIsDrawnForUnknownStylesOrGlyphlessText) {
    DrawText(BackBuffer, 10, 10, "Hallo", 4, 0);
    DrawText(BackBuffer, 10, 10, "&*", 0, 0);
    DrawText(BackBuffer, 10, 500, "Hallo", 0, 0);
    DrawText(BackBuffer, 700, 10, "Hallo", 0, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(At(BackBuffer, x, y), kBackground);
}

TEST_F(FontTest, ClippedAtTheRightAndBottomEdges) {
    // A at 635 is cut to 5 columns; B would start at 640 and ends the drawing.
    DrawText(BackBuffer, 635, 100, "AB", 0, 0);
    EXPECT_EQ(At(BackBuffer, 639, 100), SheetValue(4, 0));
    EXPECT_EQ(At(BackBuffer, 634, 100), kBackground);
    // At y 470 only the top 10 rows are drawn.
    DrawText(BackBuffer, 0, 470, "A", 0, 0);
    EXPECT_EQ(At(BackBuffer, 0, 479), SheetValue(0, 9));
    EXPECT_EQ(At(BackBuffer, 0, 469), kBackground);
    // A pen that lands exactly on 639 still draws one column.
    DrawText(BackBuffer, 629, 200, "AB", 0, 0);
    EXPECT_EQ(At(BackBuffer, 639, 200), SheetValue(GlyphTable[1].x, 0));
}

TEST_F(FontTest, NegativePositionsAreCutInsteadOfRefused) {
    DrawText(BackBuffer, -3, -2, "A", 0, 0);
    EXPECT_EQ(At(BackBuffer, 0, 0), SheetValue(3, 2));
    EXPECT_EQ(At(BackBuffer, 6, 13), SheetValue(9, 15));
    EXPECT_EQ(At(BackBuffer, 7, 0), kBackground);
    EXPECT_EQ(At(BackBuffer, 0, 14), kBackground);
}

TEST_F(FontTest, InactiveDisplayDrawsNothing) {
    shell::AppActive = 0;
    DrawText(BackBuffer, 0, 0, "A", 0, 0);
    EXPECT_EQ(At(BackBuffer, 0, 0), kBackground);
}

}  // namespace
