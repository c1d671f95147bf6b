// The picture pack the build draws, read back by the game's own reader: seven pictures of the
// sizes the game needs, clean keyed sprites where the game takes them, a complete font in all
// six bands, pieces that fit each other (wells, entry field, bars), and repeatable output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/packformat.h"
#include "platform/picture.h"
#include "routs/glyphs.h"
#include "routs/picpack.h"
#include "routs/sheetlayout.h"

namespace {

using routs::SheetRect;

// VM_BUILD_DIR is a string macro set when the tests are compiled. The pack must already be built
// there: most tests read it through Pack(), and the last one compares its raw bytes with a fresh
// run of the generator.
const std::string kPackPath = std::string(VM_BUILD_DIR) + "/marivo.gfx";
// In RGB565 this is red 31, green 0, blue 31: full magenta.
constexpr uint16_t kKey = 0xF81F;

// The flags start false and stay false for whatever fails to open or load, so a test can ask for
// the picture it needs before touching its pixels.
struct Pictures {
    bool opened = false;
    platform::Picture pic[7];
    bool loaded[7] = {};
};

// The seven pictures, loaded once through the game's reader.
const Pictures& Pack() {
    // The static is filled by the first call and then shared read-only by the tests, so the pack
    // is opened and decoded once per run of the program.
    static const Pictures p = [] {
        Pictures out;
        routs::OpenPicturePack(kPackPath);
        // State 2 is what counts as open. In any other state the loop below ends before its first
        // picture and every loaded flag stays false.
        out.opened = routs::PicturePackState == 2;
        for (int16_t i = 0; i < 7 && out.opened; ++i) out.loaded[i] = routs::LoadPackedPicture(out.pic[i], i);
        // The decoded pictures live on in out, so the pack can be closed before any test looks at
        // them.
        routs::ClosePicturePack();
        return out;
    }();
    return p;
}

// Does not check that the picture was loaded; tests assert the loaded flag first, since At() on a
// picture that failed to load could read outside its pixels.
const platform::Picture& Pic(int index) { return Pack().pic[index]; }

// Pixels are stored row by row without padding. There is no range check: x and y must lie inside
// the picture.
uint16_t At(const platform::Picture& p, int x, int y) {
    return p.pixels[static_cast<size_t>(y) * p.width + x];
}

// A colour close to the key that is not the key: the trace of blending a sprite into magenta.
bool NearKey(uint16_t c) {
    // Red and blue have five bits (0..31), green has six (0..63).
    const int r = c >> 11, g = (c >> 5) & 63, b = c & 31;
    // Strong red and blue with little green. For example 0xE0FC splits into 28, 7, 28 and counts
    // as a fringe, while the key itself is let through.
    return c != kKey && r >= 24 && b >= 24 && g <= 16;
}

// The name is there for failure messages, with one exception: the corner check looks for "pointer"
// to relax its rule.
struct NamedRect {
    const char* name;
    SheetRect r;
};

// Sprites that must have key colour around their shape. They also open the list in GfxAllRects(),
// so one added here gets the bounds and overlap checks too.
std::vector<NamedRect> GfxKeyedSprites() {
    using namespace routs;
    std::vector<NamedRect> v;
    for (int s = 0; s < 21; ++s) v.push_back({"pad stage", PadSprites[s]});
    v.push_back({"hazard vertical", kHazardVertical});
    v.push_back({"hazard horizontal", kHazardHorizontal});
    v.push_back({"start sign", kStartSign});
    v.push_back({"goal sign", kGoalSign});
    v.push_back({"boost icon", kBoostIcon});
    v.push_back({"pointer", kPointer});
    return v;
}

// The same kind of list for the frogs sheet. Markers are numbered from 1, not 0.
std::vector<NamedRect> FrogsKeyedSprites() {
    using namespace routs;
    std::vector<NamedRect> v = {{"figure", kFigure},
                                {"dying figure", kFigureDying},
                                {"occupant left", kOccupantLeft},
                                {"occupant right", kOccupantRight}};
    for (int m = 1; m <= 6; ++m) v.push_back({"marker", MarkerSprite(m)});
    return v;
}

// Every rectangle on the gfx sheet, keyed or opaque.
std::vector<NamedRect> GfxAllRects() {
    using namespace routs;
    std::vector<NamedRect> v = GfxKeyedSprites();
    // The two frame styles lie side by side in the sheet's top left, each block 16 rows high.
    v.push_back({"frame style 0", {0, 0, kFrameBlockWidth, 16}});
    v.push_back({"frame style 1", {kFrameBlockWidth, 0, kFrameBlockWidth, 16}});
    v.push_back({"panel pattern", kPanelPatternTile});
    v.push_back({"entry field", kNameEntryField});
    // Items, digits, lives and bars are listed here only, not among the keyed sprites, so nothing
    // asks them for transparent corners.
    for (int k = 0; k < kItemKinds; ++k) v.push_back({"item", ItemSprite(k)});
    for (int d = 0; d < 10; ++d) v.push_back({"digit", DigitSprite(d)});
    v.push_back({"life full", kLifeFull});
    v.push_back({"life empty", kLifeEmpty});
    v.push_back({"energy full", kEnergyFull});
    // The rectangle starts at the partial left edge rather than at kEnergyEmpty.x, so the bar's
    // leading edge is covered by the overlap check as well.
    v.push_back({"energy empty", {kEnergyEmptyPartialLeft, kEnergyEmpty.y, 79, 14}});
    return v;
}

// Right and bottom edges are exclusive, so neighbours may touch: a block at x 0 with width 16 and
// one at x 16 do not overlap, because 16 < 16 is false.
bool Overlap(const SheetRect& a, const SheetRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Adds one for each pixel that is not the key, so a solid rectangle gives w * h and an empty one
// 0.
int OpaqueCount(const platform::Picture& p, const SheetRect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) n += At(p, x, y) != kKey;
    return n;
}

// A file that cannot be opened gives an empty vector, not an error; callers have to check for
// that.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GfxPack, AllSevenPicturesDecodeWithTheSizesTheGameUses) {
    ASSERT_TRUE(Pack().opened) << kPackPath;
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(Pack().loaded[i]) << "picture " << i;
    struct Size {
        int index, minW, minH, exactW, exactH;  // exact 0: at least min
    };
    // The font sheet's least height of 96 is six bands of 16 rows.
    const Size sizes[] = {
        {formats::PictureTitle, 640, 480, 640, 480},
        {formats::PictureTitle1, 640, 480, 640, 480},
        {formats::PictureWater, 640, 424, 640, 424},
        {formats::PictureFrogs, routs::kFrogsSheetMinWidth, routs::kFrogsSheetMinHeight, 0, 0},
        {formats::PictureFonts, 560, 96, 0, 0},
        {formats::PictureStatus, 640, 56, 640, 56},
        {formats::PictureGfx, routs::kGfxSheetMinWidth, routs::kGfxSheetMinHeight, 0, 0},
    };
    for (const Size& s : sizes) {
        const platform::Picture& p = Pic(s.index);
        // A nonzero exactW picks the strict comparison for both sides; minW and minH are then not
        // looked at.
        if (s.exactW) {
            EXPECT_EQ(p.width, s.exactW) << "picture " << s.index;
            EXPECT_EQ(p.height, s.exactH) << "picture " << s.index;
        } else {
            EXPECT_GE(p.width, s.minW) << "picture " << s.index;
            EXPECT_GE(p.height, s.minH) << "picture " << s.index;
        }
    }
}

TEST(GfxPack, ListedRectanglesLieOnTheirSheetAndNeverOverlap) {
    ASSERT_TRUE(Pack().loaded[formats::PictureGfx] && Pack().loaded[formats::PictureFrogs]);
    const struct {
        // The rectangles are held by value, but the sheet is a reference into the static pictures,
        // which outlive the test.
        std::vector<NamedRect> rects;
        const platform::Picture& sheet;
    } sheets[] = {{GfxAllRects(), Pic(formats::PictureGfx)}, {FrogsKeyedSprites(), Pic(formats::PictureFrogs)}};
    for (const auto& s : sheets) {
        for (size_t i = 0; i < s.rects.size(); ++i) {
            const SheetRect& a = s.rects[i].r;
            // x + w is one past the last column, so it may equal the sheet's width.
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= s.sheet.width && a.y + a.h <= s.sheet.height)
                << s.rects[i].name << " at " << a.x << "," << a.y;
            // Starting at i + 1 compares each pair once and never a rectangle with itself.
            for (size_t j = i + 1; j < s.rects.size(); ++j)
                EXPECT_FALSE(Overlap(a, s.rects[j].r))
                    << s.rects[i].name << " at " << a.x << "," << a.y << " and " << s.rects[j].name << " at "
                    << s.rects[j].r.x << "," << s.rects[j].r.y;
        }
    }
}

TEST(GfxPack, KeyedSpritesHaveAShapeInsideKeyAroundItAndNoMagentaFringe) {
    ASSERT_TRUE(Pack().loaded[formats::PictureGfx] && Pack().loaded[formats::PictureFrogs]);
    const struct {
        std::vector<NamedRect> rects;
        const platform::Picture& sheet;
    } sheets[] = {{GfxKeyedSprites(), Pic(formats::PictureGfx)}, {FrogsKeyedSprites(), Pic(formats::PictureFrogs)}};
    for (const auto& s : sheets) {
        for (const NamedRect& n : s.rects) {
            const SheetRect& r = n.r;
            // Each comparison adds 0 or 1, giving the number of corner pixels that are key. The
            // last column and row are at w - 1 and h - 1.
            const int corners = (At(s.sheet, r.x, r.y) == kKey) + (At(s.sheet, r.x + r.w - 1, r.y) == kKey) +
                                (At(s.sheet, r.x, r.y + r.h - 1) == kKey) +
                                (At(s.sheet, r.x + r.w - 1, r.y + r.h - 1) == kKey);
            // The pointer's tip sits in its top-left corner; everything else is round.
            EXPECT_GE(corners, std::string(n.name) == "pointer" ? 3 : 4) << n.name << " at " << r.x << "," << r.y;
            // The two bounds rule out both failures of a sprite: nothing but a few stray pixels,
            // or a block with no transparent pixel at all.
            const int opaque = OpaqueCount(s.sheet, r);
            EXPECT_GT(opaque, 12) << n.name << " at " << r.x << "," << r.y;
            EXPECT_LT(opaque, r.w * r.h) << n.name << " at " << r.x << "," << r.y;
            // ASSERT ends the test at the first tinted pixel, so a bad sprite gives one message
            // instead of hundreds.
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                    ASSERT_FALSE(NearKey(At(s.sheet, x, y))) << n.name << " pixel " << x << "," << y;
        }
    }
}

TEST(GfxPack, PadsShrinkStageByStageAndTheLastSinkingFrameIsFaint) {
    ASSERT_TRUE(Pack().loaded[formats::PictureGfx]);
    const platform::Picture& g = Pic(formats::PictureGfx);
    // Stages 0 to 14 must each have fewer opaque pixels than the one before; an equal count fails
    // too.
    for (int s = 1; s < 15; ++s)
        EXPECT_LT(OpaqueCount(g, routs::PadSprites[s]), OpaqueCount(g, routs::PadSprites[s - 1])) << "stage " << s;
    // Stages 15 to 20 are not compared step by step: only the last must have fewer opaque pixels
    // than the first.
    EXPECT_LT(OpaqueCount(g, routs::PadSprites[20]), OpaqueCount(g, routs::PadSprites[15]));
}

TEST(GfxPack, EveryGlyphIsInkedInAllSixBandsAndTheBackgroundsAreClean) {
    ASSERT_TRUE(Pack().loaded[formats::PictureFonts]);
    const platform::Picture& f = Pic(formats::PictureFonts);
    // The index of the space in GlyphTable. It has no ink, so its cell shows the plain background.
    constexpr int kSpace = 44;
    for (int band = 0; band < 6; ++band) {
        // Bands start at rows 0, 16, 32, 48, 64 and 80; the odd ones are keyed and the even ones
        // opaque.
        const int top = band * 16;
        const bool keyed = band % 2 == 1;
        // The opaque bands' background: the glyph's own surroundings in a cell corner.
        const uint16_t back = keyed ? kKey : At(f, routs::GlyphTable[kSpace].x + 3, top + 8);
        for (int g = 0; g < routs::kGlyphCount; ++g) {
            const routs::Glyph& gl = routs::GlyphTable[g];
            int ink = 0, keyPixels = 0;
            for (int y = top; y < top + 16; ++y)
                for (int x = gl.x; x < gl.x + gl.width; ++x) {
                    // Ink is anything unlike the background, counted in the 14 inner rows only. An
                    // opaque band may have edge rows of another colour, as the entry field has,
                    // and these would otherwise count as ink even in the space.
                    ink += At(f, x, y) != back && y > top && y < top + 15;
                    // Unlike ink, key pixels are counted over all 16 rows, so a hole in an edge
                    // row of an opaque band is found too.
                    keyPixels += At(f, x, y) == kKey;
                }
            if (g == kSpace) {
                EXPECT_EQ(ink, 0) << "space, band " << top;
            } else {
                EXPECT_GT(ink, 6) << "glyph " << g << ", band " << top;
            }
            // This applies to the space as well: all key in a keyed band would pass, a single key
            // pixel in an opaque band would not.
            if (keyed) {
                EXPECT_GT(keyPixels, 0) << "glyph " << g << ", band " << top;
            } else {
                EXPECT_EQ(keyPixels, 0) << "glyph " << g << " has holes in opaque band " << top;
            }
        }
        if (keyed) {
            // The gaps between glyphs (after I, between % and +) are background too.
            for (int y = top; y < top + 16; ++y) {
                EXPECT_EQ(At(f, 83, y), kKey);
                for (int x = 539; x < 551; ++x) EXPECT_EQ(At(f, x, y), kKey);
            }
            // Scans the full width of the sheet, beyond the glyph cells, for a trace of blending.
            for (int y = top; y < top + 16; ++y)
                for (int x = 0; x < f.width; ++x) ASSERT_FALSE(NearKey(At(f, x, y))) << x << "," << y;
        }
    }
}

TEST(GfxPack, UmlautsAndBarSegmentsDifferFromTheirNeighbours) {
    ASSERT_TRUE(Pack().loaded[formats::PictureFonts]);
    const platform::Picture& f = Pic(formats::PictureFonts);
    // Counts differing pixels in rows 16 to 31, the first keyed band, over the narrower of the two
    // glyphs, so that neither cell is read past its end.
    auto differs = [&](int a, int b) {
        const routs::Glyph &ga = routs::GlyphTable[a], &gb = routs::GlyphTable[b];
        int n = 0;
        for (int y = 16; y < 32; ++y)
            for (int x = 0; x < std::min(ga.width, gb.width); ++x) n += At(f, ga.x + x, y) != At(f, gb.x + x, y);
        return n;
    };
    EXPECT_GT(differs(0, 48), 6);   // A and Ä
    EXPECT_GT(differs(14, 49), 6);  // O and Ö
    EXPECT_GT(differs(20, 50), 6);  // U and Ü
    EXPECT_GT(differs(47, 54), 20); // "#" filled and "$" empty segment
}

TEST(GfxPack, TheTenItemIconsTellApart) {
    ASSERT_TRUE(Pack().loaded[formats::PictureGfx]);
    const platform::Picture& g = Pic(formats::PictureGfx);
    // Each pair of icons is compared once: ten kinds make 45 pairs.
    for (int a = 0; a < routs::kItemKinds; ++a)
        for (int b = a + 1; b < routs::kItemKinds; ++b) {
            const SheetRect ra = routs::ItemSprite(a), rb = routs::ItemSprite(b);
            int n = 0;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) n += At(g, ra.x + x, ra.y + y) != At(g, rb.x + x, rb.y + y);
            // An icon has 24 * 24 = 576 pixels, so more than a sixth of them must differ.
            EXPECT_GT(n, 100) << "items " << a << " and " << b;
        }
}

TEST(GfxPack, PiecesDrawnIntoEachOtherShareTheirColours) {
    using namespace routs;
    ASSERT_TRUE(Pack().loaded[formats::PictureGfx] && Pack().loaded[formats::PictureFonts] &&
                Pack().loaded[formats::PictureStatus]);
    const platform::Picture &g = Pic(formats::PictureGfx), &f = Pic(formats::PictureFonts),
                            &s = Pic(formats::PictureStatus);
    // Names are typed with opaque glyphs into the entry field: same inside, same edge rows.
    const int spaceX = GlyphTable[44].x + 3;
    // Row 8 stands for the inside, rows 0 and 15 for the edges. The space glyph is sampled in band
    // 0, which is opaque.
    EXPECT_EQ(At(g, kNameEntryField.x + 100, 8), At(f, spaceX, 8));
    EXPECT_EQ(At(g, kNameEntryField.x + 100, 0), At(f, spaceX, 0));
    EXPECT_EQ(At(g, kNameEntryField.x + 100, 15), At(f, spaceX, 15));
    // The 2-pixel gaps between status digits show the well, which must match the digits' ground.
    const int top = kScreenHeight - s.height;
    // The top-left pixel of the digit 0 is taken as the ground colour of the digits.
    const uint16_t digitGround = At(g, DigitSprite(0).x, DigitSprite(0).y);
    // Column 9 of each digit's pitch lies in the gap after it. The positions are screen
    // coordinates; subtracting top turns the row into one of the status picture, which ends at the
    // screen's bottom.
    for (int i = 0; i < 5; ++i)
        for (int x : {kScoreX + kDigitPitch * i + 9, kHighscoreX + kDigitPitch * i + 9})
            EXPECT_EQ(At(s, x, kDigitsY - top + 8), digitGround) << "gap at x " << x;
    EXPECT_EQ(At(s, kLevelX + 9, kDigitsY - top + 8), digitGround);
    // The empty bar is the same in every column after its leading edge, so any part fits.
    for (int y = kEnergyEmpty.y; y < kEnergyEmpty.y + 14; ++y)
        for (int x = kEnergyEmpty.x; x < kEnergyEmpty.x + kEnergyEmpty.w; ++x)
            ASSERT_EQ(At(g, x, y), At(g, kEnergyEmpty.x, y)) << x << "," << y;
    // The full bar runs from red on the left to green on the right.
    const uint16_t left = At(g, kEnergyFull.x, kEnergyFull.y + 7), right = At(g, kEnergyFull.x + 77, kEnergyFull.y + 7);
    EXPECT_GT(left >> 11, (left >> 5) & 31);    // more red than green
    // Shifting by 6 drops the lowest of green's six bits, which puts it on the same 0..31 scale as
    // red.
    EXPECT_GT((right >> 6) & 31, right >> 11);  // more green than red
}

TEST(GfxPack, GeneratingAgainGivesTheSameBytes) {
    const std::vector<uint8_t> built = ReadFile(kPackPath);
    // Without this, a missing pack and an empty second file would compare as equal.
    ASSERT_FALSE(built.empty());
    char name[] = "/tmp/vm_gfx_again_XXXXXX";
    // mkstemp writes the unique name over the Xs, so name must be a writable array. It also
    // creates the file; only the name is needed, hence the close.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string again = std::string(name);
    // The quotes keep paths with spaces in one piece for the shell.
    const std::string cmd = std::string("\"") + VM_BUILD_DIR + "/packgen_gfx\" \"" + again + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::vector<uint8_t> second = ReadFile(again);
    // The bytes are in memory by now, so the file goes before the checks and is not left behind
    // when they fail.
    std::remove(again.c_str());
    EXPECT_EQ(second.size(), built.size());
    // Compared as a bool so that a mismatch does not print the contents of both packs.
    EXPECT_TRUE(second == built);
}

}  // namespace
