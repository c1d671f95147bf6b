// BMP images as the generator writes them, decoded by the game's reader: rows come out top to
// bottom and in place whatever the row padding, and the transparent colour stays the key.
#include <gtest/gtest.h>

#include "gfx/packwriter.h"
#include "platform/picture.h"

namespace {

uint16_t Rgb565(gfx::Rgb c) {
    return static_cast<uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
}

TEST(GfxBmp, EveryWidthDecodesPixelForPixelTopRowFirst) {
    // Widths 1..5 give row paddings of 1, 2, 3, 0 and 1 bytes.
    for (int w = 1; w <= 5; ++w) {
        gfx::Image img(w, 3, gfx::kKey);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x)
                if ((x + y) % 3 != 0)
                    img.at(x, y) = {static_cast<uint8_t>(40 * x + 8), static_cast<uint8_t>(60 * y + 4),
                                    static_cast<uint8_t>(200 - 30 * x)};
        const std::vector<uint8_t> bmp = gfx::EncodeBmp(img);
        platform::Picture pic;
        ASSERT_TRUE(platform::DecodeBmp(bmp.data(), bmp.size(), pic)) << "width " << w;
        ASSERT_EQ(pic.width, w);
        ASSERT_EQ(pic.height, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x) {
                const uint16_t want = img.at(x, y) == gfx::kKey ? 0xF81F : Rgb565(img.at(x, y));
                EXPECT_EQ(pic.pixels[static_cast<size_t>(y) * w + x], want) << "width " << w << " at " << x << "," << y;
            }
    }
}

}  // namespace
