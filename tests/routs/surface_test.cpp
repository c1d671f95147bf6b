// Surfaces: bounds-checked copies, colour keys, locks, loss and restore.
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <memory>

#include "routs_fixture.h"

namespace {

using platform::Rect;
using platform::Surface;
using routs_test::At;
using routs_test::Fill;
using routs_test::kKey;

struct SurfaceDeleter {
    void operator()(Surface* s) const { platform::ReleaseSurface(s); }
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceDeleter>;

SurfacePtr Make(int w, int h) { return SurfacePtr(platform::CreateSurface(w, h)); }

TEST(Surface, CreateRefusesBadSizesAndPadsRows) {
    EXPECT_EQ(platform::CreateSurface(0, 10), nullptr);
    EXPECT_EQ(platform::CreateSurface(10, -1), nullptr);
    auto s = Make(11, 19);
    ASSERT_NE(s, nullptr);
    EXPECT_GE(s->pitch, 11);
    EXPECT_EQ(s->pixels.size(), static_cast<size_t>(s->pitch) * 19);
}

// Every rectangle that leaves the source or the destination is refused and nothing moves.
TEST(Surface, OutOfBoundsCopiesAreRefusedBeforeAnyPixelMoves) {
    auto src = Make(20, 10);
    auto dst = Make(30, 15);
    Fill(src.get(), 7);
    struct Case {
        Rect r;
        int x, y;
    } cases[] = {
        {{-1, 0, 5, 5}, 0, 0},    // left of the source
        {{0, -1, 5, 5}, 0, 0},    // above the source
        {{15, 0, 21, 5}, 0, 0},   // past the source's right edge
        {{0, 5, 5, 11}, 0, 0},    // past the source's bottom
        {{5, 0, 4, 5}, 0, 0},     // inverted
        {{0, 0, 5, 5}, -1, 0},    // left of the destination
        {{0, 0, 5, 5}, 0, -3},    // above the destination
        {{0, 0, 20, 5}, 11, 0},   // runs past the destination's right edge by one
        {{0, 0, 5, 10}, 0, 6},    // runs past the destination's bottom by one
        {{0, 0, 5, 5}, 0x7FFFFFFF, 0},  // a point whose sum would wrap
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::BltFast(*dst, c.x, c.y, *src, c.r, platform::kBltWait),
                  platform::kInvalidRect)
            << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom << " to " << c.x
            << "," << c.y;
    }
    for (uint16_t p : dst->pixels) ASSERT_EQ(p, 0);
    // The largest legal copies, flush with the right and bottom edges, go through.
    EXPECT_EQ(platform::BltFast(*dst, 10, 5, *src, {0, 0, 20, 10}, platform::kBltWait), 0);
    EXPECT_EQ(At(dst.get(), 29, 14), 7);
    EXPECT_EQ(At(dst.get(), 9, 14), 0);
}

TEST(Surface, KeyedCopySkipsTheKeyOpaqueCopyDrawsIt) {
    auto src = Make(4, 1);
    auto dst = Make(4, 1);
    const uint16_t row[4] = {1, kKey, 3, kKey};
    for (int x = 0; x < 4; ++x) At(src.get(), x, 0) = row[x];
    platform::SetColourKey(*src, kKey);
    Fill(dst.get(), 9);
    const uint32_t keyed = platform::kBltWait | platform::kBltSrcColourKey;
    ASSERT_EQ(platform::BltFast(*dst, 0, 0, *src, {0, 0, 4, 1}, keyed), 0);
    EXPECT_EQ(At(dst.get(), 0, 0), 1);
    EXPECT_EQ(At(dst.get(), 1, 0), 9);
    EXPECT_EQ(At(dst.get(), 2, 0), 3);
    EXPECT_EQ(At(dst.get(), 3, 0), 9);
    ASSERT_EQ(platform::BltFast(*dst, 0, 0, *src, {0, 0, 4, 1}, platform::kBltWait), 0);
    EXPECT_EQ(At(dst.get(), 1, 0), kKey);
    // A source without a key has nothing to leave out, even in a keyed copy.
    auto plain = Make(1, 1);
    At(plain.get(), 0, 0) = kKey;
    ASSERT_EQ(platform::BltFast(*dst, 3, 0, *plain, {0, 0, 1, 1}, keyed), 0);
    EXPECT_EQ(At(dst.get(), 3, 0), kKey);
}

TEST(Surface, OverlappingCopyWithinOneSurfaceKeepsTheSource) {
    for (int dy : {-2, 2}) {
        auto s = Make(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) At(s.get(), x, y) = static_cast<uint16_t>(y * 8 + x + 1);
        ASSERT_EQ(platform::BltFast(*s, 3, 2 + dy, *s, {2, 2, 7, 6}, platform::kBltWait), 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(At(s.get(), 3 + x, 2 + dy + y), (2 + y) * 8 + (2 + x) + 1) << dy;
    }
}

TEST(Surface, LockGivesTheRectanglesFirstPixelAndBytePitch) {
    auto s = Make(13, 6);
    At(s.get(), 4, 3) = 42;
    uint16_t* p = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(platform::Lock(*s, {4, 3, 13, 6}, &p, &pitch), 0);
    EXPECT_EQ(pitch, s->pitch * 2);
    EXPECT_EQ(*p, 42);
    EXPECT_TRUE(s->locked);
    EXPECT_EQ(platform::Unlock(*s), 0);
    EXPECT_FALSE(s->locked);
    EXPECT_EQ(platform::Lock(*s, {0, 0, 14, 6}, &p, &pitch), platform::kInvalidRect);
    EXPECT_EQ(p, nullptr);
}

TEST(Surface, LossRefusesDrawingUntilRestoredWithClearedPixels) {
    auto a = Make(4, 4);
    auto b = Make(4, 4);
    Fill(a.get(), 5);
    platform::SetColourKey(*a, kKey);
    platform::MarkAllSurfacesLost();
    EXPECT_TRUE(platform::IsLost(*a));
    EXPECT_TRUE(platform::IsLost(*b));
    EXPECT_EQ(platform::BltFast(*b, 0, 0, *a, {0, 0, 1, 1}, platform::kBltWait),
              platform::kSurfaceLost);
    uint16_t* p = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(platform::Lock(*a, {0, 0, 4, 4}, &p, &pitch), platform::kSurfaceLost);
    EXPECT_EQ(p, nullptr);

    platform::FailNextRestores(1, platform::kSurfaceLost);
    EXPECT_EQ(platform::Restore(*a), platform::kSurfaceLost);
    EXPECT_TRUE(platform::IsLost(*a));
    EXPECT_EQ(platform::Restore(*a), 0);
    EXPECT_FALSE(platform::IsLost(*a));
    EXPECT_EQ(At(a.get(), 2, 2), 0);
    EXPECT_TRUE(a->hasColourKey);
    // A surface that was not lost keeps its pixels through a restore.
    Fill(a.get(), 6);
    EXPECT_EQ(platform::Restore(*a), 0);
    EXPECT_EQ(At(a.get(), 2, 2), 6);
    EXPECT_EQ(platform::Restore(*b), 0);
}

TEST(Surface, ReleasedSurfacesAreNoLongerReachedByLoss) {
    Surface* gone = platform::CreateSurface(2, 2);
    platform::ReleaseSurface(gone);
    platform::ReleaseSurface(nullptr);
    auto kept = Make(2, 2);
    platform::MarkAllSurfacesLost();  // would touch freed memory if `gone` were still listed
    EXPECT_TRUE(kept->lost);
}

}  // namespace
