// The picture pack: header and directory, unscrambling, and every way a load fails.
#include "routs/picpack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/packformat.h"
#include "routs_fixture.h"

namespace {

using formats::kPictureScrambleStart;

struct Block {
    int32_t position = -1;  // -1: placed after the directory, one after the other
    int32_t length = -1;    // -1: the data's size
    std::vector<uint8_t> data;  // plain bytes, scrambled when written
};

void Put32(std::vector<uint8_t>& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

std::vector<uint8_t> Scramble(std::vector<uint8_t> plain) {
    uint8_t key = kPictureScrambleStart;
    for (auto& byte : plain) byte = static_cast<uint8_t>(byte + key++);
    return plain;
}

// Builds a pack: `n` directory entries (taken from `blocks`, missing ones zero), count `p`.
std::vector<uint8_t> BuildPack(int32_t n, int32_t p, std::vector<Block> blocks,
                               const char* magic = "PicPack!") {
    std::vector<uint8_t> file(magic, magic + 8);
    Put32(file, n);
    Put32(file, p);
    int32_t next = 16 + 12 * std::max(n, 0);
    for (auto& b : blocks) {
        if (b.position < 0) {
            b.position = next;
            next += static_cast<int32_t>(b.data.size());
        }
        if (b.length < 0) b.length = static_cast<int32_t>(b.data.size());
    }
    for (int i = 0; i < n; ++i) {
        const Block none;
        const Block& b = i < static_cast<int>(blocks.size()) ? blocks[i] : none;
        Put32(file, b.position < 0 ? 0 : b.position);
        Put32(file, b.length < 0 ? 0 : b.length);
        Put32(file, 0);
    }
    for (const auto& b : blocks) {
        if (b.data.empty()) continue;  // an entry that points at nothing of its own
        const auto stored = Scramble(b.data);
        if (file.size() < static_cast<size_t>(b.position) + stored.size())
            file.resize(static_cast<size_t>(b.position) + stored.size());
        std::copy(stored.begin(), stored.end(), file.begin() + b.position);
    }
    return file;
}

std::vector<uint8_t> SmallBmp(int w, int h, uint32_t rgb) {
    return routs_test::MakeBmp24(w, h, [rgb](int, int) { return rgb; });
}

class PicturePack : public ::testing::Test {
protected:
    // One file per process: CTest runs the cases of this fixture in parallel.
    std::string path =
        ::testing::TempDir() + "routs_picpack_test_" + std::to_string(::getpid()) + ".gfx";
    void Write(const std::vector<uint8_t>& bytes) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void TearDown() override {
        routs::ClosePicturePack();
        std::remove(path.c_str());
    }
};

TEST(Unscramble, SubtractsTheRunningKeyAndWrapsAfter256Bytes) {
    const uint8_t k = 250;
    uint8_t three[3] = {10, 20, 30};
    routs::UnscramblePicture(three, 3, k);
    EXPECT_EQ(three[0], static_cast<uint8_t>(10 - 250));
    EXPECT_EQ(three[1], static_cast<uint8_t>(20 - 251));
    EXPECT_EQ(three[2], static_cast<uint8_t>(30 - 252));
    std::vector<uint8_t> many(600, 0);
    routs::UnscramblePicture(many.data(), 600, k);
    for (int i = 0; i < 600; ++i) {
        EXPECT_EQ(many[i], static_cast<uint8_t>(-(k + i)));
        if (i >= 256) {
            EXPECT_EQ(many[i], many[i - 256]);
        }
    }
}

TEST_F(PicturePack, SevenPicturesLoadInOrder) {
    std::vector<Block> blocks;
    for (int i = 0; i < 7; ++i) blocks.push_back({-1, -1, SmallBmp(3 + i, 2, 0x10 * (i + 1))});
    Write(BuildPack(7, 7, blocks));
    routs::OpenPicturePack(path);
    ASSERT_EQ(routs::PicturePackState, 2);
    EXPECT_EQ(routs::PictureEntryCount, 7);
    EXPECT_EQ(routs::PictureCount, 7);
    for (int16_t i = 0; i < 7; ++i) {
        platform::Picture p;
        ASSERT_TRUE(routs::LoadPackedPicture(p, i)) << i;
        EXPECT_EQ(p.width, 3 + i);
        EXPECT_EQ(p.height, 2);
    }
    routs::ClosePicturePack();
    EXPECT_EQ(routs::PicturePackState, 0);
    routs::ClosePicturePack();  // twice is harmless
}

// A whole pack written out by hand from the format: magic, N = P = 1, one entry (position 28,
// length 58), and a 1 x 1 BMP of RGB (F8, 80, 08) whose byte i is stored as plain + 0x5B + i.
// When this fails, the picture pack format changed (magic, layout or the start value of the
// scramble key), and a pack made for the game before would no longer load.
TEST_F(PicturePack, FileFormatMatchesAPackWrittenByHand) {
    const std::vector<uint8_t> pack = {
        0x50, 0x69, 0x63, 0x50, 0x61, 0x63, 0x6B, 0x21, 0x01, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x3A, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x9D, 0xA9, 0x97, 0x5E, 0x5F, 0x60, 0x61, 0x62,
        0x63, 0x64, 0x9B, 0x66, 0x67, 0x68, 0x91, 0x6A, 0x6B, 0x6C, 0x6E, 0x6E,
        0x6F, 0x70, 0x72, 0x72, 0x73, 0x74, 0x76, 0x76, 0x8F, 0x78, 0x79, 0x7A,
        0x7B, 0x7C, 0x81, 0x7E, 0x7F, 0x80, 0x94, 0x8D, 0x83, 0x84, 0x98, 0x91,
        0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x99, 0x12,
        0x8B, 0x94,
    };
    const char* changed = "the picture pack format changed";
    Write(pack);
    routs::OpenPicturePack(path);
    ASSERT_EQ(routs::PicturePackState, 2) << changed << ": the header is refused";
    platform::Picture p;
    ASSERT_TRUE(routs::LoadPackedPicture(p, 0)) << changed << ": the picture does not unscramble";
    ASSERT_EQ(p.width, 1);
    ASSERT_EQ(p.height, 1);
    EXPECT_EQ(p.pixels.at(0), 0xFC01) << changed;

    // The same few bytes through the unscrambler alone: "BM" and the file size 58.
    uint8_t head[4] = {0x9D, 0xA9, 0x97, 0x5E};
    routs::UnscramblePicture(head, 4, kPictureScrambleStart);
    EXPECT_EQ(std::vector<uint8_t>(head, head + 4), (std::vector<uint8_t>{'B', 'M', 58, 0}))
        << changed << ": the scramble key starts at another value";
}

// A broken file never reaches state 2: the start-up then reports it and ends.
TEST_F(PicturePack, BrokenHeadersStayBelowState2) {
    const auto good = BuildPack(1, 1, {{-1, -1, SmallBmp(2, 2, 0)}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int state;
    } cases[] = {
        {"empty file", {}, 1},
        {"short magic", {'P', 'i', 'c'}, 1},
        {"foreign magic", BuildPack(1, 1, {}, "WavePack"), 1},
        {"magic, no counts", {good.begin(), good.begin() + 8}, 1},
        {"N = 8", BuildPack(8, 8, {}), 1},
        {"N = -1", BuildPack(-1, 1, {}), 1},
        {"directory cut short", {good.begin(), good.begin() + 16 + 11}, 1},
    };
    for (const auto& c : cases) {
        Write(c.bytes);
        routs::OpenPicturePack(path);
        EXPECT_EQ(routs::PicturePackState, c.state) << c.what;
        platform::Picture p;
        EXPECT_FALSE(routs::LoadPackedPicture(p, 0)) << c.what;
    }
    routs::OpenPicturePack(path + ".missing");
    EXPECT_EQ(routs::PicturePackState, 0);
}

TEST_F(PicturePack, UnloadablePicturesFailAndLeaveTheHolder) {
    auto bmp = SmallBmp(4, 4, 0x00FF00);
    std::vector<uint8_t> notBmp = bmp;
    notBmp[0] = 'Q';
    std::vector<Block> blocks = {
        {-1, -1, bmp},                                          // 0 good
        {-1, -1, notBmp},                                       // 1 not a BMP once unscrambled
        {100000, static_cast<int32_t>(bmp.size()), {}},        // 2 beyond the end of the file
        {-1, 0, bmp},                                           // 3 length 0
        {16 + 60, 0x7FFFFFF0, {}},                              // 4 runs far past the end
    };
    // P = 7 but N = 5: entries 5 and 6 read as length 0.
    Write(BuildPack(5, 7, blocks));
    routs::OpenPicturePack(path);
    ASSERT_EQ(routs::PicturePackState, 2);
    EXPECT_EQ(routs::PictureDirectory[5].length, 0);
    platform::Picture holder = routs_test::MakePicture(1, 1, [](int, int) { return uint16_t{77}; });
    for (int16_t i : {1, 2, 3, 4, 5, 6, 7, -1, 300}) {
        EXPECT_FALSE(routs::LoadPackedPicture(holder, i)) << i;
        EXPECT_EQ(holder.width, 1) << i;
        EXPECT_EQ(holder.pixels[0], 77) << i;
    }
    ASSERT_TRUE(routs::LoadPackedPicture(holder, 0));
    EXPECT_EQ(holder.pixels[0], 0x07E0);  // pure green
}

TEST_F(PicturePack, IndexMustBeBelowThePictureCount) {
    Write(BuildPack(3, 2, {{-1, -1, SmallBmp(1, 1, 0)}, {-1, -1, SmallBmp(1, 1, 0)},
                           {-1, -1, SmallBmp(1, 1, 0)}}));
    routs::OpenPicturePack(path);
    ASSERT_EQ(routs::PicturePackState, 2);
    platform::Picture p;
    EXPECT_TRUE(routs::LoadPackedPicture(p, 1));
    EXPECT_FALSE(routs::LoadPackedPicture(p, 2));
}

}  // namespace
