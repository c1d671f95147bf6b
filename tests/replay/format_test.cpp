// The recording file: a file written by hand byte by byte, and every kind of damage.
#include "replay/format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using replay::DecodeRecording;
using replay::EncodeRecording;
using replay::ReadResult;
using replay::Recording;

// 130 frames: 3 idle, 1 with Right held, 100 idle (a long run), 20 waiting for a sound (a long
// run that changes the mode), 6 of those with Up held (a short run in the new mode).
// clang-format off
const std::vector<uint8_t> kHandWritten = {
    'V', 'M', 'R', 'e', 'p', 'l', 'a', 'y',           // magic
    0x01, 0x00, 0x30, 0x00,                           // version 1, header size 48
    0x05, '1', '.', '0', '.', '0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // "1.0.0"
    0x78, 0x56, 0x34, 0x12,                           // rules seed 0x12345678
    0xCD, 0xAB, 0x00, 0x00,                           // screen seed 0xABCD
    0xDC, 0x05, 0x00, 0x00,                           // highscore 1500
    0x00, 0x00, 0x03, 0x00,                           // level 0, goal sound 3, reserved
    0x51, 0x00, 0x00, 0x00,                           // 81 bytes in all
    0x20,                                             // 3 frames of 0x20
    0x02,                                             // 1 frame of 0x22
    0xFF, 0x20, 0x64,                                 // 100 frames of 0x20
    0xFF, 0x60, 0x14,                                 // 20 frames of 0x60
    0x51,                                             // 6 frames of 0x61
    0xEF, 0xBE, 0x34, 0x12,                           // digests after 64 and 128
    0x82, 0x00, 0x00, 0x00,                           // 130 frames
    0xF9, 0x01, 0x00, 0x00,                           // score 505
    0x00, 0x00, 0x00, 0x00,                           // level 0, reserved
    0xEF, 0xBE, 0xAD, 0xDE,                           // final digest
    0xE7, 0x5E, 0xD3, 0x17,                           // CRC-32 of the 77 bytes before
};
// clang-format on

std::vector<uint8_t> HandFrames() {
    std::vector<uint8_t> f;
    f.insert(f.end(), 3, 0x20);
    f.push_back(0x22);
    f.insert(f.end(), 100, 0x20);
    f.insert(f.end(), 20, 0x60);
    f.insert(f.end(), 6, 0x61);
    return f;
}

TEST(RecordingFile, TheHandWrittenFileReadsAndIsWrittenAgainByteForByte) {
    EXPECT_EQ(replay::Crc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
    Recording r;
    const replay::ReadOutcome read =
        DecodeRecording(kHandWritten.data(), kHandWritten.size(), 1000, r);
    ASSERT_EQ(read.result, ReadResult::Ok) << read.message;
    EXPECT_EQ(r.gameVersion, "1.0.0");
    EXPECT_EQ(r.game.rulesSeed, 0x12345678u);
    EXPECT_EQ(r.game.screenSeed, 0xABCDu);
    EXPECT_EQ(r.game.highscore, 1500);
    EXPECT_EQ(r.game.startLevel, 0);
    EXPECT_EQ(r.game.lastGoalSound, 3);
    EXPECT_EQ(r.game.frames, HandFrames());
    EXPECT_EQ(r.game.digests, (std::vector<uint16_t>{0xBEEF, 0x1234}));
    EXPECT_EQ(r.game.score, 505);
    EXPECT_EQ(r.game.level, 0);
    EXPECT_EQ(r.game.finalDigest, 0xDEADBEEFu);
    EXPECT_EQ(EncodeRecording(r), kHandWritten);
}

// The file with a change, its CRC made right again so that only the change counts.
std::vector<uint8_t> Changed(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes[at] = value;
    const uint32_t crc = replay::Crc32(bytes.data(), bytes.size() - 4);
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return bytes;
}

TEST(RecordingFile, EveryKindOfDamageIsToldInGerman) {
    std::vector<uint8_t> longer = kHandWritten;
    longer.push_back(0);
    std::vector<uint8_t> flipped = kHandWritten;
    flipped[50] ^= 0x01;
    const std::vector<uint8_t> zip = {'P', 'K', 3, 4, 20, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ReadResult result;
        const char* says;
    };
    const Case cases[] = {
        {"empty", {}, ReadResult::Foreign, "keine Aufzeichnung"},
        {"another file", zip, ReadResult::Foreign, "keine Aufzeichnung"},
        {"only the magic's start", {'V', 'M', 'R'}, ReadResult::Truncated, "abgeschnitten"},
        {"a later format", Changed(kHandWritten, 8, 2), ReadResult::Foreign, "Version 2"},
        {"cut in the runs",
         {kHandWritten.begin(), kHandWritten.begin() + 60},
         ReadResult::Truncated,
         "60 von 81 Bytes"},
        {"cut in the trailer",
         {kHandWritten.begin(), kHandWritten.end() - 1},
         ReadResult::Truncated,
         "abgeschnitten"},
        {"a byte more", longer, ReadResult::Damaged, "hinter ihrem Ende"},
        {"a flipped bit", flipped, ReadResult::Damaged,
         "Pr\xC3\xBC"
         "fsumme"},
        {"an unused token", Changed(kHandWritten, 56, 0xF3), ReadResult::Damaged,
         "unbekanntes Zeichen"},
        {"runs longer than the frames", Changed(kHandWritten, 50, 0x65), ReadResult::Damaged,
         "Bildzahl"},
        {"runs shorter than the frames", Changed(kHandWritten, 56, 0x01), ReadResult::Damaged,
         "Bildzahl"},
        {"a zero-length run", Changed(kHandWritten, 52, 0x00), ReadResult::Damaged, "Bildzahl"},
        {"a goal sound out of range", Changed(kHandWritten, 42, 9), ReadResult::Damaged,
         "ung\xC3\xBCltige Werte"},
        {"a negative start level", Changed(kHandWritten, 41, 0x80), ReadResult::Damaged,
         "ung\xC3\xBCltige Werte"},
        {"no frames", Changed(kHandWritten, 61, 0), ReadResult::Damaged, "ung\xC3\xBCltige Werte"},
    };
    for (const Case& c : cases) {
        Recording r;
        const replay::ReadOutcome read = DecodeRecording(c.bytes.data(), c.bytes.size(), 1000, r);
        EXPECT_EQ(read.result, c.result) << c.what << ": " << read.message;
        EXPECT_NE(read.message.find(c.says), std::string::npos) << c.what << ": " << read.message;
        EXPECT_TRUE(r.game.frames.empty()) << c.what;
    }
}

TEST(RecordingFile, AFrameCountAboveTheCapIsRefusedBeforeTheRunsAreRead) {
    Recording r;
    const replay::ReadOutcome read =
        DecodeRecording(kHandWritten.data(), kHandWritten.size(), 129, r);
    EXPECT_EQ(read.result, ReadResult::TooLong);
    EXPECT_NE(read.message.find("130 Bilder"), std::string::npos) << read.message;
}

TEST(RecordingFile, LongRunsTakeTheirLengthInSevenBitGroups) {
    Recording r;
    r.gameVersion = "9.9.9-a-very-long-version";
    r.game.frames.assign(300000, 0x20);
    r.game.frames.push_back(0xA0);
    r.game.digests.assign(300001 / 64, 0x0102);
    const std::vector<uint8_t> bytes = EncodeRecording(r);
    // 300000 = 0x493E0: E0 A7 12 in 7-bit groups, low group first.
    const uint8_t run[] = {0xFF, 0x20, 0xE0, 0xA7, 0x12, 0xFF, 0xA0, 0x01};
    ASSERT_GE(bytes.size(), replay::kHeaderSize + sizeof run);
    EXPECT_EQ(std::memcmp(bytes.data() + replay::kHeaderSize, run, sizeof run), 0);
    Recording back;
    ASSERT_EQ(DecodeRecording(bytes.data(), bytes.size(), 1u << 20, back).result, ReadResult::Ok);
    EXPECT_EQ(back.gameVersion, "9.9.9-a-very-lo");  // fifteen characters kept
    EXPECT_EQ(back.game.frames, r.game.frames);
}

}  // namespace
