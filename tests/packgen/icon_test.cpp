// The icons the generator draws: every size shows the whole art (a size that is no divisor of
// the drawing once lost its right and bottom edge), and the maskable one fills its square with
// the art inside the circle a launcher may cut it to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gfx/pictures.h"
#include "gfx/raster.h"

namespace {

struct Extent {
    int left, top, right, bottom;  // the first and last rows and columns with art
};

Extent ArtOf(const gfx::Image& img) {
    Extent e{img.w, img.h, -1, -1};
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            if (img.at(x, y) == gfx::kKey) continue;
            e.left = std::min(e.left, x);
            e.top = std::min(e.top, y);
            e.right = std::max(e.right, x);
            e.bottom = std::max(e.bottom, y);
        }
    return e;
}

TEST(Icons, EverySizeShowsTheWholeTileCentred) {
    for (const int size : {32, 48, 64, 128, 192, 256, 512}) {
        const gfx::Image icon = gfx::BuildIcon(size);
        ASSERT_EQ(icon.w, size);
        ASSERT_EQ(icon.h, size);
        // The left, right and top edges look alike (the tile is symmetric there; the pad's rim
        // may hang over the bottom): art on one edge only is art cut off.
        int left = 0, right = 0, top = 0;
        for (int i = 0; i < size; ++i) {
            left += icon.at(0, i) != gfx::kKey;
            right += icon.at(size - 1, i) != gfx::kKey;
            top += icon.at(i, 0) != gfx::kKey;
        }
        EXPECT_LE(std::abs(right - left), 2) << size;
        EXPECT_LE(std::abs(top - left), 2) << size;
        const Extent e = ArtOf(icon);
        const int most = size / 16 + 1;
        EXPECT_LE(e.left, most) << size;
        EXPECT_GE(e.right, size - 1 - most) << size;
        EXPECT_LE(e.top, most) << size;
        // The corners are rounded off: transparent.
        EXPECT_EQ(icon.at(0, 0), gfx::kKey) << size;
        EXPECT_EQ(icon.at(size - 1, size - 1), gfx::kKey) << size;
    }
}

TEST(Icons, TheMaskableIconIsWaterToTheEdgesWithTheFrogInsideTheSafeCircle) {
    constexpr int kSize = 512;
    const gfx::Image icon = gfx::BuildMaskableIcon(kSize);
    ASSERT_EQ(icon.w, kSize);
    const float c = (kSize - 1) / 2.0f;
    int greenInside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const gfx::Rgb p = icon.at(x, y);
            ASSERT_NE(p, gfx::kKey) << x << "," << y;
            // Pad and frog are green over blue; the water is blue over green.
            const bool green = p.g > p.b + 10;
            const float r = std::hypot(x - c, y - c);
            if (r > 0.4f * kSize) {
                EXPECT_FALSE(green) << "art outside the safe circle at " << x << "," << y;
                if (green) return;
            } else if (green) {
                ++greenInside;
            }
        }
    // The art fills a good part of the circle, not a speck in the middle.
    EXPECT_GT(greenInside, kSize * kSize / 5);
}

}  // namespace
