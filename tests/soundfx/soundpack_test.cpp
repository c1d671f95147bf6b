// Reading the sound pack: header and directory checks, what gets into memory, the sea buffer.
#include <gtest/gtest.h>

#include "soundfx_fixture.h"

namespace soundtest {
namespace {

using soundfx::SampleMemory;
using soundfx::SoundDirectory;

std::vector<PackSound> FullSet(int count) {
    std::vector<PackSound> sounds;
    for (int i = 0; i < count; ++i)
        sounds.push_back(Constant(static_cast<int16_t>(100 * (i + 1)), 20 + i));
    return sounds;
}

class SoundPackTest : public SoundTest {};

TEST_F(SoundPackTest, FullPackLoadsEverySoundAndBuildsTheSeaBuffer) {
    const std::vector<PackSound> sounds = FullSet(35);
    OpenPack(BuildPack(sounds, 34));
    ASSERT_EQ(soundfx::SoundPackState, 2);
    EXPECT_EQ(soundfx::SoundHeaderCount, 35);
    EXPECT_EQ(soundfx::SoundHighestNumber, 34);
    soundfx::InitSoundDevice();
    ASSERT_EQ(soundfx::SoundDeviceReady, 1);
    LoadAll();
    for (int n = 0; n < 35; ++n) {
        EXPECT_EQ(SampleMemory[n], sounds[n].data) << "sound " << n;
        EXPECT_EQ(SoundDirectory[n].size, static_cast<int32_t>(sounds[n].data.size()));
    }
    EXPECT_TRUE(soundfx::SeaBufferExists());
    EXPECT_EQ(platform::VoicesInUse(), 1);  // only the sea buffer: effects start on request
    EXPECT_FALSE(platform::VoicePlaying(soundfx::SeaBuffer));  // built, not started

    soundfx::CloseSoundPack();
    EXPECT_EQ(soundfx::SoundPackState, 0);
    for (const auto& slot : SampleMemory) EXPECT_TRUE(slot.empty());
    EXPECT_TRUE(soundfx::SeaBufferExists());  // goes with the device, not with the pack
    soundfx::CloseSoundPack();                // a second close does nothing
    EXPECT_FALSE(soundfx::IsPlayable(0));
}

// A whole pack written out by hand from the format: magic, N = 2, H = 1, two 12-byte entries
// (position, size, channels, bits, block align, rate code) and the plain samples, sound 1's
// block lying before sound 0's. When this fails, the sound pack format changed and a pack
// made for the game before would no longer play.
TEST_F(SoundPackTest, FileFormatMatchesAPackWrittenByHand) {
    const std::vector<uint8_t> pack = {
        'W',  'a',  'v',  'e',  'P',  'a',  'c',  'k',                  // magic
        0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,                 // N = 2, H = 1
        0x2A, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 1, 16, 2, 4,    // 0: at 42, 4 bytes
        0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 1, 8, 1, 2,     // 1: at 40, 2 bytes
        0x80, 0xFF,                                                     // sound 1, 8-bit
        0x34, 0x12, 0xCC, 0xED,                                         // sound 0: 0x1234, -0x1234
    };
    const char* changed = "the sound pack format changed";
    OpenPack(pack);
    ASSERT_EQ(soundfx::SoundPackState, 2) << changed << ": the header is refused";
    EXPECT_EQ(soundfx::SoundHeaderCount, 2) << changed;
    EXPECT_EQ(soundfx::SoundHighestNumber, 1) << changed;
    EXPECT_EQ(SoundDirectory[0].position, 42) << changed;
    EXPECT_EQ(SoundDirectory[0].size, 4) << changed;
    EXPECT_EQ(SoundDirectory[1].position, 40) << changed;
    const soundfx::SoundFormat f0 = SoundDirectory[0].format, f1 = SoundDirectory[1].format;
    EXPECT_EQ((std::vector<int>{f0.channels, f0.bitsPerSample, f0.blockAlign, f0.rateCode}),
              (std::vector<int>{1, 16, 2, 4}))
        << changed;
    EXPECT_EQ((std::vector<int>{f1.channels, f1.bitsPerSample, f1.blockAlign, f1.rateCode}),
              (std::vector<int>{1, 8, 1, 2}))
        << changed;
    LoadAll();
    EXPECT_EQ(SampleMemory[0], (std::vector<uint8_t>{0x34, 0x12, 0xCC, 0xED})) << changed;
    EXPECT_EQ(SampleMemory[1], (std::vector<uint8_t>{0x80, 0xFF})) << changed;
    EXPECT_TRUE(soundfx::IsPlayable(1));
    EXPECT_FALSE(soundfx::IsPlayable(2));
}

struct BrokenPack {
    const char* name;
    std::vector<uint8_t> bytes;  // empty: no file at all
};

std::vector<BrokenPack> BrokenPacks() {
    const std::vector<uint8_t> good = BuildPack(FullSet(5), 4);
    std::vector<BrokenPack> cases;
    cases.push_back({"missing file", {}});
    cases.push_back({"foreign magic", BuildPack(FullSet(5), 4, "WavePacK")});
    std::vector<uint8_t> n36 = BuildPack(FullSet(35), 34);
    PatchI32(n36, 8, 36);
    cases.push_back({"N = 36", n36});
    std::vector<uint8_t> negative = good;
    PatchI32(negative, 8, -1);
    cases.push_back({"N = -1", negative});
    cases.push_back({"magic only", std::vector<uint8_t>(good.begin(), good.begin() + 8)});
    cases.push_back({"H cut short", std::vector<uint8_t>(good.begin(), good.begin() + 14)});
    cases.push_back({"directory one byte short",
                     std::vector<uint8_t>(good.begin(), good.begin() + EntryOffset(5) - 1)});
    return cases;
}

TEST_F(SoundPackTest, BrokenPacksAreRefusedWithOneMessage) {
    for (const BrokenPack& c : BrokenPacks()) {
        SCOPED_TRACE(c.name);
        TempFile file("broken");
        if (!c.bytes.empty()) file.Write(c.bytes);
        ::testing::internal::CaptureStderr();
        soundfx::LoadSoundPack(file.path(), true);
        const std::string shown = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(soundfx::SoundPackState, 0);
        EXPECT_NE(shown.find("Etwas stimmt mit dem Soundfile nicht !"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Fehler!"), std::string::npos) << shown;
        for (int n = 0; n < 35; ++n) EXPECT_EQ(SoundDirectory[n].size, 0);
        EXPECT_FALSE(soundfx::IsPlayable(0));
        soundfx::LoadStaticSound(0);
        EXPECT_TRUE(SampleMemory[0].empty());
        EXPECT_EQ(soundfx::PlayEffect(0), -1);

        // Without the flag the same pack is refused silently.
        ::testing::internal::CaptureStderr();
        soundfx::LoadSoundPack(file.path(), false);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(soundfx::SoundPackState, 0);
    }
}

TEST_F(SoundPackTest, EmptyPackIsReadyButHoldsNothing) {
    ::testing::internal::CaptureStderr();
    pack_.Write(BuildPack({}, -1));
    soundfx::LoadSoundPack(pack_.path(), true);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(soundfx::SoundPackState, 2);
    for (int n = 0; n < 35; ++n) EXPECT_FALSE(soundfx::IsPlayable(n));
}

TEST_F(SoundPackTest, HighestNumberAndCountLimitWhatLoads) {
    // N = 20, H = 34: 20..34 have no entry. H = 10: 11..34 are described but never loaded.
    struct Case {
        int count, highest, lastLoaded;
    };
    for (const Case c : {Case{20, 34, 19}, Case{35, 10, 10}}) {
        SCOPED_TRACE(testing::Message() << "N=" << c.count << " H=" << c.highest);
        Reset();
        OpenPack(BuildPack(FullSet(c.count), c.highest));
        ASSERT_EQ(soundfx::SoundPackState, 2);
        LoadAll();
        for (int n = 0; n < 35; ++n) {
            EXPECT_EQ(soundfx::IsPlayable(n), n <= c.lastLoaded) << n;
            EXPECT_EQ(SampleMemory[n].empty(), n > c.lastLoaded) << n;
        }
        EXPECT_FALSE(soundfx::SeaBufferExists());
        EXPECT_EQ(soundfx::PlayEffect(static_cast<int16_t>(c.lastLoaded + 1)), -1);
        EXPECT_EQ(platform::VoicesInUse(), 0);
        EXPECT_FALSE(soundfx::IsPlayable(-1));
        EXPECT_FALSE(soundfx::IsPlayable(35));
    }
}

TEST_F(SoundPackTest, UnusableEntriesAreSkippedOrLoadedButNeverPlayed) {
    std::vector<PackSound> sounds = FullSet(8);
    sounds[1].format.rateCode = 5;
    sounds[2].format = {2, 16, 2, 3};  // 16-bit stereo with block align 2
    sounds[3].format = {1, 8, 2, 2};   // 8-bit mono with block align 2
    sounds[4].format.rateCode = 0;
    std::vector<uint8_t> bytes = BuildPack(sounds, 7);
    PatchI32(bytes, EntryOffset(5) + 4, 0);                                   // size 0
    PatchI32(bytes, EntryOffset(6) + 4, -5);                                  // negative size
    PatchI32(bytes, EntryOffset(7) + 4, static_cast<int32_t>(bytes.size()));  // beyond the end
    OpenPack(bytes);
    ASSERT_EQ(soundfx::SoundPackState, 2);
    soundfx::InitSoundDevice();
    LoadAll();

    for (int n : {1, 2, 3, 4}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(SampleMemory[n], sounds[n].data);  // loaded into memory
        EXPECT_EQ(soundfx::PlayEffect(static_cast<int16_t>(n)), -1);
    }
    for (int n : {5, 6}) {
        EXPECT_FALSE(soundfx::IsPlayable(n));
        EXPECT_TRUE(SampleMemory[n].empty());
        EXPECT_EQ(soundfx::PlayEffect(static_cast<int16_t>(n)), -1);
    }
    // The block past the end stays out of memory; playing it reads the file, which fails too.
    EXPECT_TRUE(soundfx::IsPlayable(7));
    EXPECT_TRUE(SampleMemory[7].empty());
    EXPECT_EQ(soundfx::PlayEffect(7), -1);
    for (int32_t voice : soundfx::EffectChannels) EXPECT_EQ(voice, -1);
    EXPECT_EQ(platform::VoicesInUse(), 0);

    // The good sound still plays on the lowest channel.
    EXPECT_EQ(soundfx::PlayEffect(0), 0);
}

TEST_F(SoundPackTest, NegativePositionLeavesTheSlotEmpty) {
    std::vector<uint8_t> bytes = BuildPack(FullSet(1), 0);
    PatchI32(bytes, EntryOffset(0), -4);
    OpenPack(bytes);
    soundfx::InitSoundDevice();
    soundfx::LoadStaticSound(0);
    EXPECT_TRUE(SampleMemory[0].empty());
    EXPECT_EQ(soundfx::PlayEffect(0), -1);
}

TEST_F(SoundPackTest, SoundWithoutMemoryCopyPlaysFromTheFile) {
    const std::vector<PackSound> sounds = {Constant(1000, 3000), Constant(-2000, 3000)};
    OpenPack(BuildPack(sounds, 1));
    soundfx::InitSoundDevice();
    // No LoadStaticSound: both slots are empty, as after a failed copy.
    EXPECT_EQ(soundfx::PlayEffect(1), 0);
    EXPECT_EQ(soundfx::PlayEffect(0), 1);
    EXPECT_TRUE(SampleMemory[0].empty());
    // The voices hold the file's samples converted to device format.
    platform::SetAudioPaused(true);
    std::vector<int16_t> out(2 * 64);
    platform::RenderVoices(out.data(), 64);
    EXPECT_EQ(out[0], -1000);
    EXPECT_EQ(out[1], -1000);
}

TEST_F(SoundPackTest, ReloadingTheSeaSoundReplacesItsBuffer) {
    OpenPack(BuildPack(FullSet(35), 34));
    soundfx::InitSoundDevice();
    LoadAll();
    ASSERT_TRUE(soundfx::SeaBufferExists());
    soundfx::LoadStaticSound(34);
    EXPECT_TRUE(soundfx::SeaBufferExists());
    EXPECT_EQ(platform::VoicesInUse(), 1);
    EXPECT_EQ(SampleMemory[34].size(), static_cast<size_t>(SoundDirectory[34].size));
}

TEST_F(SoundPackTest, SeaSoundWithoutDeviceSetsTheDeviceUpAndBuildsOneBuffer) {
    OpenPack(BuildPack(FullSet(35), 34));
    ASSERT_EQ(soundfx::SoundDeviceReady, 0);
    soundfx::LoadStaticSound(34);
    EXPECT_EQ(soundfx::SoundDeviceReady, 1);
    EXPECT_TRUE(soundfx::SeaBufferExists());
    EXPECT_EQ(platform::VoicesInUse(), 1);
}

TEST_F(SoundPackTest, SeaSoundWithAnUnplayableFormatGetsNoBuffer) {
    std::vector<PackSound> sounds = FullSet(35);
    sounds[34].format.rateCode = 7;
    OpenPack(BuildPack(sounds, 34));
    soundfx::InitSoundDevice();
    LoadAll();
    EXPECT_FALSE(SampleMemory[34].empty());
    EXPECT_FALSE(soundfx::SeaBufferExists());
    soundfx::StartSeaLoop();
    EXPECT_EQ(soundfx::SeaLoopOn, 0);
}

}  // namespace
}  // namespace soundtest
