// The display: the surface set, blits, presenting, loss and restore, the fatal error.
#include "routs/display.h"

#include <gtest/gtest.h>

#include "routs/picpack.h"
#include "routs_fixture.h"

namespace {

using namespace routs;
using routs_test::At;
using routs_test::Fill;
using routs_test::HeadlessDisplay;
using routs_test::kKey;
using routs_test::SamePixels;
using routs_test::SheetValue;

using DisplayTest = HeadlessDisplay;

// What the redraw handlers of these tests saw.
int RedrawCalls = 0;
int LastRedrawArgument = -1;
void CountingRedraw(uint8_t full) {
    ++RedrawCalls;
    LastRedrawArgument = full;
    // Paint something, as a screen would: the back buffer must show it afterwards.
    if (BackBuffer) Fill(BackBuffer, 0x1111);
}
void RedrawThatLosesAgain(uint8_t full) {
    CountingRedraw(full);
    platform::MarkAllSurfacesLost();
    SetBlitRect(0, 0, 1, 1);
    Blit(BackBuffer, 0, 0, GfxSheet, kOpaque);  // reports loss inside the restore
}

TEST_F(DisplayTest, SurfaceSetTakesSheetSizesAndKeys) {
    struct Row {
        Surface* s;
        int w, h;
        bool keyed;
    } rows[] = {
        {PrimarySurface, 640, 480, false}, {BackBuffer, 640, 480, false},
        {GfxSheet, 560, 184, true},        {WaterSheet, 640, 424, false},
        {FontSheet, 560, 96, true},        {FrogsSheet, 174, 131, true},
        {PanelSurface, 400, 396, true},
    };
    for (const Row& r : rows) {
        ASSERT_NE(r.s, nullptr);
        EXPECT_EQ(r.s->width, r.w);
        EXPECT_EQ(r.s->height, r.h);
        EXPECT_EQ(r.s->hasColourKey, r.keyed) << r.w << "x" << r.h;
        if (r.keyed) {
            EXPECT_EQ(r.s->colourKey, kKey);
        }
    }
    EXPECT_EQ(PointerSaveSurface, nullptr);
    EXPECT_EQ(ColourKey, 0xF81Fu);
    EXPECT_EQ(RedMask | GreenMask | BlueMask, 0xFFFFu);
    EXPECT_TRUE(DisplayObjectExists);
    EXPECT_EQ(At(GfxSheet, 100, 150), SheetValue(100, 150));
    EXPECT_EQ(At(WaterSheet, 5, 0), kKey);
}

TEST_F(DisplayTest, SoftwarePointerAddsThePointerSaveSurface) {
    shell::SoftwarePointer = 1;
    InitDisplay();  // a second set-up replaces the first
    ASSERT_NE(PointerSaveSurface, nullptr);
    EXPECT_EQ(PointerSaveSurface->width, 11);
    EXPECT_EQ(PointerSaveSurface->height, 19);
    EXPECT_FALSE(PointerSaveSurface->hasColourKey);
    ShutdownDisplay();
    ShutdownDisplay();
    EXPECT_EQ(PointerSaveSurface, nullptr);
    EXPECT_EQ(PrimarySurface, nullptr);
    EXPECT_FALSE(DisplayObjectExists);
}

// Magenta is left out of keyed copies from keyed sheets, and drawn from the water sheet.
TEST_F(DisplayTest, KeyedAndOpaqueBlitsFromTheSheets) {
    Fill(BackBuffer, 0x0042);
    SetBlitRect(0, 0, 12, 1);
    Blit(BackBuffer, 0, 0, FrogsSheet, kKeyed);
    EXPECT_EQ(At(BackBuffer, 9, 0), 0x0042);
    EXPECT_EQ(At(BackBuffer, 10, 0), SheetValue(10, 0));
    Blit(BackBuffer, 0, 1, FrogsSheet, kOpaque);
    EXPECT_EQ(At(BackBuffer, 9, 1), kKey);
    SetBlitRect(0, 0, 6, 1);
    Blit(BackBuffer, 0, 2, WaterSheet, kKeyed);
    EXPECT_EQ(At(BackBuffer, 0, 2), kKey);
    EXPECT_EQ(At(BackBuffer, 5, 2), kKey);
    EXPECT_EQ(At(BackBuffer, 1, 2), SheetValue(1, 0));
    // No surface, no crash, nothing drawn.
    Blit(nullptr, 0, 0, FrogsSheet, kOpaque);
    Blit(BackBuffer, 0, 0, nullptr, kOpaque);
}

TEST_F(DisplayTest, RefusedRectangleIsFatalAndCleansUp) {
    routs::PicturePackState = 0;
    SetBlitRect(600, 0, 41, 1);  // one column past the back buffer at x 600
    Fill(PrimarySurface, 3);
    try {
        Blit(PrimarySurface, 600, 0, BackBuffer, kOpaque);
        FAIL() << "no error";
    } catch (const DisplayError& e) {
        EXPECT_STREQ(e.what(), "DirectX call failed: 88760096\rFehler");
    }
    EXPECT_EQ(DisplayReady, 0);
    EXPECT_EQ(shell::AppActive, 0);
    EXPECT_EQ(PrimarySurface, nullptr);
    EXPECT_FALSE(DisplayObjectExists);
}

TEST(DisplayErrorText, UpperCaseHexWithoutLeadingZeros) {
    EXPECT_EQ(DisplayErrorText(1), "DirectX call failed: 1\rFehler");
    EXPECT_EQ(DisplayErrorText(0x00ABCDEF), "DirectX call failed: ABCDEF\rFehler");
    EXPECT_EQ(DisplayErrorText(static_cast<int32_t>(0x887601C2u)),
              "DirectX call failed: 887601C2\rFehler");
    FatalDisplayError(0);  // nothing happens for success
}

TEST_F(DisplayTest, PresentFrameLeavesBackBufferEqualToScreen) {
    Fill(BackBuffer, 0x0A0A);
    At(BackBuffer, 639, 479) = 0x1234;
    SuppressFlip = 1;
    PresentFrame();
    EXPECT_EQ(At(PrimarySurface, 0, 0), 0);  // nothing shown while flips are suppressed
    SuppressFlip = 0;
    PresentFrame();
    EXPECT_TRUE(SamePixels(PrimarySurface, BackBuffer));
    EXPECT_EQ(At(PrimarySurface, 639, 479), 0x1234);
}

TEST_F(DisplayTest, InactiveOrNotReadyDisplayIsNotUsable) {
    EXPECT_TRUE(DisplayUsable());
    shell::AppActive = 0;
    EXPECT_FALSE(DisplayUsable());
    shell::AppActive = 1;
    DisplayReady = 0;
    EXPECT_FALSE(DisplayUsable());
}

// Loss found at the start of a frame: every surface back, sheets refilled, screen redrawn.
TEST_F(DisplayTest, LossFoundByDisplayUsableRestoresAndRedraws) {
    RedrawHandler = CountingRedraw;
    RedrawCalls = 0;
    platform::MarkAllSurfacesLost();
    EXPECT_TRUE(DisplayUsable());
    EXPECT_EQ(RedrawCalls, 1);
    EXPECT_EQ(LastRedrawArgument, 0);
    for (Surface* s : {PrimarySurface, BackBuffer, GfxSheet, WaterSheet, FontSheet, FrogsSheet,
                       PanelSurface})
        EXPECT_FALSE(s->lost);
    EXPECT_EQ(At(GfxSheet, 300, 100), SheetValue(300, 100));
    EXPECT_EQ(At(FontSheet, 301, 20), SheetValue(301, 20));
    EXPECT_EQ(At(FontSheet, 300, 20), kKey);
    EXPECT_EQ(At(FrogsSheet, 50, 50), SheetValue(50, 50));
    EXPECT_EQ(At(WaterSheet, 5, 0), kKey);
    EXPECT_EQ(At(BackBuffer, 10, 10), 0x1111);  // drawn by the handler after the restore
    EXPECT_EQ(At(PanelSurface, 10, 10), 0);     // composed at run time: cleared
    EXPECT_TRUE(PanelSurface->hasColourKey);
}

TEST_F(DisplayTest, StillLostAfterRestoreSkipsTheFrame) {
    RedrawHandler = CountingRedraw;
    RedrawCalls = 0;
    platform::MarkAllSurfacesLost();
    platform::FailNextRestores(1, platform::kSurfaceLost);
    EXPECT_FALSE(DisplayUsable());
    EXPECT_EQ(RedrawCalls, 0);
    EXPECT_TRUE(DisplayUsable());  // the next frame succeeds
    EXPECT_EQ(RedrawCalls, 1);
}

// Loss reported by a drawing result: restore with redraw; loss inside that redraw is ignored.
TEST_F(DisplayTest, LossFromABlitRestoresOnceWithoutNesting) {
    RedrawHandler = RedrawThatLosesAgain;
    RedrawCalls = 0;
    platform::MarkAllSurfacesLost();
    SetBlitRect(0, 0, 1, 1);
    Blit(BackBuffer, 0, 0, GfxSheet, kOpaque);
    EXPECT_EQ(RedrawCalls, 1);
    EXPECT_EQ(RestoreRunning, 0);
    // The redraw lost everything again; the next frame's check restores it.
    RedrawHandler = CountingRedraw;
    EXPECT_TRUE(DisplayUsable());
    EXPECT_EQ(RedrawCalls, 2);
}

TEST_F(DisplayTest, FlipOfALostSurfaceGoesThroughTheRestore) {
    RedrawHandler = CountingRedraw;
    RedrawCalls = 0;
    platform::MarkAllSurfacesLost();
    PresentFrame();
    EXPECT_EQ(RedrawCalls, 1);
    EXPECT_FALSE(PrimarySurface->lost);
}

// A restore that fails otherwise rebuilds the whole display when a redraw is wanted.
TEST_F(DisplayTest, FailedRestoreRebuildsTheDisplay) {
    RedrawHandler = CountingRedraw;
    RedrawCalls = 0;
    platform::MarkAllSurfacesLost();
    platform::FailNextRestores(1, static_cast<int32_t>(0x88760005u));
    RestoreSurfaces(false);  // without redraw: nothing more
    EXPECT_TRUE(PrimarySurface->lost);
    EXPECT_EQ(RedrawCalls, 0);
    platform::FailNextRestores(1, static_cast<int32_t>(0x88760005u));
    CheckDisplayResult(platform::kSurfaceLost);
    EXPECT_EQ(RedrawCalls, 1);
    ASSERT_NE(GfxSheet, nullptr);
    EXPECT_FALSE(PrimarySurface->lost);
    EXPECT_EQ(At(GfxSheet, 7, 7), SheetValue(7, 7));
}

TEST_F(DisplayTest, RestoreDoesNothingWhileInactive) {
    RedrawHandler = CountingRedraw;
    RedrawCalls = 0;
    platform::MarkAllSurfacesLost();
    shell::AppActive = 0;
    RestoreSurfaces(true);
    EXPECT_TRUE(BackBuffer->lost);
    EXPECT_EQ(RedrawCalls, 0);
}

TEST_F(DisplayTest, EmptySheetPictureIsFatal) {
    shell::maingame.frogs = platform::Picture{};
    EXPECT_THROW(InitDisplay(), DisplayError);
    EXPECT_EQ(PrimarySurface, nullptr);
    EXPECT_EQ(GfxSheet, nullptr);
    EXPECT_EQ(DisplayReady, 0);
}

TEST_F(DisplayTest, CopyPictureClipsAndSkipsLostSurfaces) {
    const auto pic = routs_test::MakePicture(640, 480, [](int x, int y) {
        return static_cast<uint16_t>(x ^ y);
    });
    CopyPicture(BackBuffer, 500, 400, 400, 396, pic, 500, 400);  // reaches past both edges
    EXPECT_EQ(At(BackBuffer, 639, 479), 639 ^ 479);
    EXPECT_EQ(At(BackBuffer, 499, 479), 0);
    BackBuffer->lost = true;
    CopyPicture(BackBuffer, 0, 0, 10, 10, pic, 0, 0);
    EXPECT_EQ(At(BackBuffer, 1, 0), 0);
    CopyPicture(nullptr, 0, 0, 10, 10, pic, 0, 0);
}

}  // namespace
