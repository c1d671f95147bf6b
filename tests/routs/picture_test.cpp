// BMP decoding from memory and picture copies into surfaces.
#include "platform/picture.h"

#include <gtest/gtest.h>

#include "routs_fixture.h"

namespace {

using routs_test::At;
using routs_test::kKey;
using routs_test::MakeBmp24;

uint32_t Pattern(int x, int y) {
    if ((x + y) % 4 == 0) return 0xFF00FF;  // magenta
    return static_cast<uint32_t>((x * 40) << 16 | (y * 30) << 8 | 0x80);
}

uint16_t To565(uint32_t rgb) {
    return static_cast<uint16_t>(((rgb >> 19) & 0x1F) << 11 | ((rgb >> 10) & 0x3F) << 5 |
                                 ((rgb >> 3) & 0x1F));
}

// An odd width makes both the BMP rows and SDL's converted rows padded.
TEST(Picture, DecodesA24BitBmpToRgb565WithExactMagenta) {
    const auto bmp = MakeBmp24(5, 3, Pattern);
    platform::Picture p;
    ASSERT_TRUE(platform::DecodeBmp(bmp.data(), bmp.size(), p));
    ASSERT_EQ(p.width, 5);
    ASSERT_EQ(p.height, 3);
    ASSERT_EQ(p.pixels.size(), 15u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(p.pixels[y * 5 + x], To565(Pattern(x, y))) << x << "," << y;
    EXPECT_EQ(p.pixels[0], kKey);
}

TEST(Picture, DecodesAPalettedBmp) {
    // 2 x 2, 8 bits per pixel, two palette entries: magenta and white.
    std::vector<uint8_t> b(54 + 8 + 8, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 62);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    b[26] = 1;
    b[28] = 8;
    put32(46, 2);
    const uint8_t palette[8] = {255, 0, 255, 0, 255, 255, 255, 0};  // BGRx
    std::copy(palette, palette + 8, b.begin() + 54);
    const uint8_t rows[8] = {1, 0, 0, 0, 0, 1, 0, 0};  // bottom row first, each padded to 4
    std::copy(rows, rows + 8, b.begin() + 62);
    platform::Picture p;
    ASSERT_TRUE(platform::DecodeBmp(b.data(), b.size(), p));
    EXPECT_EQ(p.pixels, (std::vector<uint16_t>{kKey, 0xFFFF, 0xFFFF, kKey}));
}

TEST(Picture, RejectedDataLeavesTheHolderAsItWas) {
    platform::Picture p = routs_test::MakePicture(2, 2, [](int, int) { return uint16_t{5}; });
    auto bmp = MakeBmp24(8, 8, Pattern);
    std::vector<uint8_t> notBmp = bmp;
    notBmp[0] = 'X';
    std::vector<uint8_t> truncated(bmp.begin(), bmp.begin() + 60);
    for (const auto* data : {&notBmp, &truncated}) {
        EXPECT_FALSE(platform::DecodeBmp(data->data(), data->size(), p));
        EXPECT_EQ(p.width, 2);
        EXPECT_EQ(p.pixels[3], 5);
    }
    EXPECT_FALSE(platform::DecodeBmp(nullptr, 0, p));
}

TEST(Picture, CopyIsClippedToPictureAndSurface) {
    const auto pic = routs_test::MakePicture(10, 10, [](int x, int y) {
        return static_cast<uint16_t>(100 + y * 10 + x);
    });
    platform::Surface* s = platform::CreateSurface(8, 6);
    // Starts left of and above the surface, and asks for more than the picture holds.
    EXPECT_TRUE(platform::CopyPictureToSurface(*s, -2, -1, 20, 20, pic, 3, 4));
    EXPECT_EQ(At(s, 0, 0), 100 + 5 * 10 + 5);  // picture (3 + 2, 4 + 1)
    EXPECT_EQ(At(s, 4, 4), 100 + 9 * 10 + 9);  // the picture's last pixel
    EXPECT_EQ(At(s, 5, 4), 0);                 // beyond the picture
    EXPECT_EQ(At(s, 0, 5), 0);
    // A picture rectangle entirely outside copies nothing and is no failure.
    EXPECT_TRUE(platform::CopyPictureToSurface(*s, 0, 0, 5, 5, pic, 10, 0));
    // A lost surface gives no context: nothing is copied.
    s->lost = true;
    EXPECT_FALSE(platform::CopyPictureToSurface(*s, 5, 5, 1, 1, pic, 0, 0));
    EXPECT_EQ(At(s, 5, 5), 0);
    platform::ReleaseSurface(s);
}

}  // namespace
