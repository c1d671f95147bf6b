// The web's own BMP reader gives what the desktop's SDL reader gives: the pack's seven
// pictures and each kind of BMP a pack could hold, and it refuses damaged ones without
// reading outside the data.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formats/packformat.h"
#include "platform/picture.h"
#include "platform/web/bmpdecode.h"
#include "routs/picpack.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds BMP files in memory and decodes them with the web reader, taking the desktop reader's
// picture as the right answer. MakeBmp lays out a file from a BmpShape with the little-endian
// writers Put16 and Put32, and ExpectSameAsDesktop runs both decoders over the bytes and compares
// size and pixels. The pack's pictures go through the same comparison once unscrambled. The damage
// tests start from MakeBmp files too, but look at the web reader's result alone.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so the four bytes come out little-endian: 0x11223344 is stored as 44 33 22 11.
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The defaults describe a 5 by 3, 24-bit, bottom-up picture with a 40-byte info header, so a case
// sets just the fields it is about. The masks are in the order red, green, blue.
struct BmpShape {
    int width = 5, height = 3, bits = 24;
    bool topDown = false;
    uint32_t infoSize = 40;
    bool bitFields = false;
    uint32_t masks[3] = {0, 0, 0};
    int paletteSize = 0;  // 0: all 2^bits entries
};

// A BMP whose pixel (x, y) is a colour made from x and y in the given format.
Bytes MakeBmp(const BmpShape& s) {
    const int paletteEntries = s.bits <= 8 ? (s.paletteSize ? s.paletteSize : 1 << s.bits) : 0;
    // The 12-byte core header goes with 3-byte palette entries, the later headers with 4-byte
    // ones.
    const size_t entryBytes = s.infoSize == 12 ? 3 : 4;
    // A 40-byte header has no room for masks, so they follow it as 12 extra bytes; longer headers
    // hold them inside.
    const size_t maskBytes = s.bitFields && s.infoSize == 40 ? 12 : 0;
    const size_t pixelOffset = 14 + s.infoSize + maskBytes + paletteEntries * entryBytes;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 = 16 bytes, of which 15 hold pixels.
    const size_t rowBytes = static_cast<size_t>((s.width * s.bits + 31) / 32 * 4);
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, static_cast<uint32_t>(pixelOffset + rowBytes * s.height));
    Put32(b, 0);
    Put32(b, static_cast<uint32_t>(pixelOffset));
    Put32(b, s.infoSize);
    if (s.infoSize == 12) {
        Put16(b, static_cast<uint32_t>(s.width));
        Put16(b, static_cast<uint32_t>(s.height));
        Put16(b, 1);
        Put16(b, static_cast<uint32_t>(s.bits));
    } else {
        Put32(b, static_cast<uint32_t>(s.width));
        // A negative height marks rows stored top first; -3 is written as 0xFFFFFFFD.
        Put32(b, static_cast<uint32_t>(s.topDown ? -s.height : s.height));
        Put16(b, 1);
        Put16(b, static_cast<uint32_t>(s.bits));
        Put32(b, s.bitFields ? 3 : 0);
        Put32(b, static_cast<uint32_t>(rowBytes * s.height));
        Put32(b, 2835);
        Put32(b, 2835);
        Put32(b, static_cast<uint32_t>(s.paletteSize));
        Put32(b, 0);
        // Longer headers: the masks first (also for plain RGB), the rest zero.
        for (uint32_t i = 40; i < s.infoSize; i += 4) {
            const size_t m = (i - 40) / 4;
            Put32(b, m < 3 ? s.masks[m] : (m == 3 ? 0 : 0));
        }
        if (maskBytes)
            for (const uint32_t m : s.masks) Put32(b, m);
    }
    for (int i = 0; i < paletteEntries; ++i) {
        b.push_back(static_cast<uint8_t>(i * 37));       // blue
        b.push_back(static_cast<uint8_t>(255 - i * 11));  // green
        b.push_back(static_cast<uint8_t>(i * 73 + 5));    // red
        if (entryBytes == 4) b.push_back(0);
    }
    for (int row = 0; row < s.height; ++row) {
        // row counts in file order, y in picture order: bottom-up with height 3, the first stored
        // row is y = 2. The colours depend on y, so a flipped picture shows up in the comparison.
        const int y = s.topDown ? row : s.height - 1 - row;
        Bytes line(rowBytes, 0);
        for (int x = 0; x < s.width; ++x) {
            const uint32_t v = static_cast<uint32_t>(x * 53 + y * 97 + x * y * 7);
            if (s.bits <= 8) {
                const uint32_t index = v % static_cast<uint32_t>(paletteEntries);
                const int bit = x * s.bits;
                // Packs pixels from the high bits down: at 4 bits, x = 0 is shifted by 4 and x = 1
                // by 0 within the same byte; at 8 bits the shift is 0.
                line[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(index << (8 - s.bits - bit % 8));
            } else if (s.bits == 24) {
                line[static_cast<size_t>(3 * x)] = static_cast<uint8_t>(v);
                line[static_cast<size_t>(3 * x + 1)] = static_cast<uint8_t>(v >> 3);
                line[static_cast<size_t>(3 * x + 2)] = static_cast<uint8_t>(v * 5);
            } else if (s.bits == 16) {
                line[static_cast<size_t>(2 * x)] = static_cast<uint8_t>(v * 13);
                line[static_cast<size_t>(2 * x + 1)] = static_cast<uint8_t>(v >> 2);
            } else {
                for (int k = 0; k < 4; ++k)
                    line[static_cast<size_t>(4 * x + k)] = static_cast<uint8_t>(v * (k + 3) + k);
            }
        }
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

void ExpectSameAsDesktop(const Bytes& bmp, const std::string& what) {
    platform::Picture desktop, web;
    // A failed ASSERT_TRUE leaves this helper but not its caller, whose loop goes on with the next
    // picture.
    ASSERT_TRUE(platform::DecodeBmp(bmp.data(), bmp.size(), desktop)) << what;
    ASSERT_TRUE(platform::web::DecodeBmpImage(bmp.data(), bmp.size(), web)) << what;
    EXPECT_EQ(web.width, desktop.width) << what;
    EXPECT_EQ(web.height, desktop.height) << what;
    // Compared as a bool so that a mismatch does not print whole vectors; the loop below names the
    // first differing pixel instead.
    EXPECT_TRUE(web.pixels == desktop.pixels) << what;
    for (size_t i = 0; i < web.pixels.size() && i < desktop.pixels.size(); ++i) {
        if (web.pixels[i] != desktop.pixels[i]) {
            ADD_FAILURE() << what << ": first difference at " << i << ": " << std::hex << web.pixels[i] << " vs " << desktop.pixels[i];
            break;
        }
    }
}

TEST(WebBmp, ThePacksPicturesDecodeAsOnTheDesktop) {
    routs::OpenPicturePack(std::string(VM_BUILD_DIR) + "/marivo.gfx");
    ASSERT_EQ(routs::PicturePackState, 2);
    std::FILE* file = std::fopen((std::string(VM_BUILD_DIR) + "/marivo.gfx").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < routs::PictureCount; ++i) {
        const routs::PictureEntry& e = routs::PictureDirectory[i];
        Bytes data(static_cast<size_t>(e.length));
        ASSERT_EQ(std::fseek(file, e.position, SEEK_SET), 0);
        ASSERT_EQ(std::fread(data.data(), 1, data.size(), file), data.size());
        // Works in place and must run before decoding; the same start value is used for each
        // picture.
        routs::UnscramblePicture(data.data(), e.length, formats::kPictureScrambleStart);
        ExpectSameAsDesktop(data, "picture " + std::to_string(i));
    }
    std::fclose(file);
    routs::ClosePicturePack();
}

TEST(WebBmp, EveryKindOfUncompressedBmpDecodesAsOnTheDesktop) {
    struct Case {
        const char* what;
        BmpShape spec;
    };
    BmpShape b24;
    BmpShape top = b24;
    top.topDown = true;
    BmpShape wide = b24;
    // 641 pixels of 3 bytes are 1923, so each row ends in one byte of padding.
    wide.width = 641;
    wide.height = 2;
    BmpShape b8;
    b8.bits = 8;
    b8.width = 7;
    BmpShape b8small = b8;
    // The pixels begin at 14 + 40 + 200 * 4 = 854 here, not at 1078 as with 256 entries.
    b8small.paletteSize = 200;
    BmpShape b4;
    b4.bits = 4;
    b4.width = 9;
    BmpShape b1;
    b1.bits = 1;
    b1.width = 19;
    BmpShape b32;
    b32.bits = 32;
    BmpShape b16;
    b16.bits = 16;
    b16.width = 6;
    BmpShape b565 = b16;
    b565.bitFields = true;
    b565.masks[0] = 0xF800;
    b565.masks[1] = 0x07E0;
    b565.masks[2] = 0x001F;
    BmpShape b32f = b32;
    b32f.bitFields = true;
    // The colours sit in the upper three bytes and the lowest is unused, so a reader that ignores
    // the masks gives other pixels.
    b32f.masks[0] = 0x0000FF00;
    b32f.masks[1] = 0x00FF0000;
    b32f.masks[2] = 0xFF000000;
    BmpShape core = b24;
    core.infoSize = 12;
    BmpShape core8 = b8;
    core8.infoSize = 12;
    BmpShape v5 = b24;
    v5.infoSize = 124;
    const Case cases[] = {
        {"24 bits", b24},        {"top-down", top},          {"641 wide", wide},
        {"8 bits", b8},          {"200 colours", b8small},  {"4 bits", b4},
        {"1 bit", b1},           {"32 bits", b32},           {"16 bits (555)", b16},
        {"16 bits (565 fields)", b565}, {"32 bits (fields)", b32f}, {"core header", core},
        {"core header, 8 bits", core8}, {"version 5 header", v5},
    };
    for (const Case& c : cases) ExpectSameAsDesktop(MakeBmp(c.spec), c.what);

    // Magenta stays exactly the colour key.
    BmpShape one;
    one.width = one.height = 1;
    Bytes magenta = MakeBmp(one);
    // A 1 by 1 file ends in a single 4-byte row: blue, green, red and a padding byte, hence size -
    // 4 to size - 2.
    magenta[magenta.size() - 4] = 255;  // blue
    magenta[magenta.size() - 3] = 0;    // green
    magenta[magenta.size() - 2] = 255;  // red
    platform::Picture p;
    ASSERT_TRUE(platform::web::DecodeBmpImage(magenta.data(), magenta.size(), p));
    // Full red and blue in 5-6-5 bits: 31 << 11 | 31 = 0xF81F.
    EXPECT_EQ(p.pixels.at(0), 0xF81F);
}

TEST(WebBmp, DamagedBmpsAreRefusedAndLeaveThePictureAlone) {
    const Bytes good = MakeBmp(BmpShape{});
    auto refused = [](Bytes bmp, const char* what) {
        platform::Picture p;
        // A known picture whose width and pixel must survive the refusal.
        p.width = 1;
        p.height = 1;
        p.pixels = {0x1234};
        EXPECT_FALSE(platform::web::DecodeBmpImage(bmp.data(), bmp.size(), p)) << what;
        EXPECT_EQ(p.width, 1) << what;
        EXPECT_EQ(p.pixels.at(0), 0x1234) << what;
    };
    refused(Bytes(good.begin(), good.end() - 1), "one byte short");
    refused(Bytes(good.begin(), good.begin() + 30), "header only");
    refused(Bytes{}, "empty");
    Bytes b = good;
    b[0] = 'X';
    refused(b, "no magic");
    b = good;
    b[18] = b[19] = b[20] = 0;
    // Bytes 18 to 21 are the width, low byte first, now 0x40000000; multiplied by 24 bits it no
    // longer fits in 32 bits.
    b[21] = 0x40;  // a width of a billion
    refused(b, "huge width");
    b = good;
    b[18] = b[19] = b[20] = b[21] = 0;
    refused(b, "no width");
    b = good;
    b[30] = 1;  // run-length coded
    refused(b, "compressed");
    b = good;
    b[10] = b[11] = b[12] = 0xFF;  // pixels beyond the end
    refused(b, "pixel offset outside");
    b = good;
    b[14] = b[15] = 0xFF;
    // In 32-bit arithmetic 0xFFFFFFFF + 14 wraps to 13, so a bounds check on such a sum would let
    // this header through.
    b[16] = b[17] = 0xFF;  // a header longer than the file
    refused(b, "header size");
    BmpShape few;
    few.bits = 8;
    few.paletteSize = 2;
    b = MakeBmp(few);
    // b[10] is the low byte of the pixel offset, 14 + 40 + 2 * 4 = 62, which fits in that one
    // byte.
    b[static_cast<size_t>(b[10])] = 9;  // the first pixel: index 9 of two colours
    refused(b, "index outside the palette");
}

TEST(WebBmp, RandomDamageNeverReadsOutsideTheData) {
    // Under the sanitizers a read past the end fails this test; plain runs check sanity.
    std::mt19937 random(20261221);
    const Bytes originals[] = {MakeBmp(BmpShape{}), MakeBmp([] { BmpShape s; s.bits = 4; s.width = 9; return s; }()),
                               MakeBmp([] { BmpShape s; s.bits = 16; s.bitFields = true; s.masks[0] = 0xF800; s.masks[1] = 0x7E0; s.masks[2] = 0x1F; return s; }())};
    int decoded = 0;
    for (const Bytes& original : originals) {
        for (int round = 0; round < 600; ++round) {
            Bytes b = original;
            const int flips = 1 + static_cast<int>(random() % 4);
            // A byte may get its old value back, so a round can leave the file intact.
            for (int f = 0; f < flips; ++f) b[random() % b.size()] = static_cast<uint8_t>(random());
            // The cut comes last because it can leave b empty, and random() % b.size() needs a
            // size above zero.
            if (random() % 4 == 0) b.resize(random() % b.size());
            platform::Picture p;
            if (platform::web::DecodeBmpImage(b.data(), b.size(), p)) {
                ++decoded;
                EXPECT_GT(p.width, 0);
                EXPECT_GT(p.height, 0);
                EXPECT_EQ(p.pixels.size(), static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
            }
        }
    }
    EXPECT_GT(decoded, 0);  // some damage leaves a readable picture: the loop did decode
}

}  // namespace
