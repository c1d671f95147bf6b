// Volume steps, the system master volume (through a stand-in control) and its fallback.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/mixer.h"
#include "soundfx_fixture.h"

namespace soundtest {
namespace {

TEST(VolumeMappings, StepsMatchTheTables) {
    const int32_t attenuation[11] = {-2500, -2250, -2000, -1750, -1500, -1250,
                                     -1000, -750,  -500,  -250,  0};
    const uint16_t mixer[11] = {0,     6558,  13111, 19664, 26217, 32770,
                                39323, 45876, 52429, 58982, 65535};
    for (int step = 0; step <= 10; ++step) {
        EXPECT_EQ(soundfx::VolumeStepToAttenuation(step), attenuation[step]) << step;
        EXPECT_EQ(soundfx::VolumeStepToMixer(step), mixer[step]) << step;
    }
}

// A system control held in memory; a file mirrors every write so a child process's last
// write can be read after it ended.
struct FakeControl {
    bool present = true;
    bool readable = true;
    int channels = 2;
    uint16_t left = 0, right = 0;
    int writes = 0;
    bool open = false;
    char mirror[512] = {};  // plain bytes: the control outlives the test's static objects
};
FakeControl Fake;

const platform::SystemVolumeOps kFakeOps = {
    [](int& channels) {
        if (!Fake.present) return false;
        Fake.open = true;
        channels = Fake.channels;
        return true;
    },
    [](uint16_t& l, uint16_t& r) {
        if (!Fake.open || !Fake.readable) return false;
        l = Fake.left;
        r = Fake.right;
        return true;
    },
    [](uint16_t l, uint16_t r) {
        if (!Fake.open) return false;
        ++Fake.writes;
        Fake.left = l;
        if (Fake.channels == 2) Fake.right = r;
        if (Fake.mirror[0] != '\0') {
            if (std::FILE* f = std::fopen(Fake.mirror, "w")) {
                std::fprintf(f, "%u %u", unsigned{Fake.left}, unsigned{Fake.right});
                std::fclose(f);
            }
        }
        return true;
    },
    [] { Fake.open = false; },
};

class MasterVolumeTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        Fake = FakeControl{};
        platform::UseSystemVolumeOps(&kFakeOps);
    }
    void TearDown() override {
        SoundTest::TearDown();
        platform::UseSystemVolumeOps(nullptr);
    }
};

TEST_F(MasterVolumeTest, StereoValueIsSetAndTheLeftOneComesBackOnBoth) {
    Fake.left = 30000;
    Fake.right = 20000;
    ASSERT_TRUE(soundfx::OpenMasterVolume());
    EXPECT_EQ(soundfx::MasterVolumeControl, 1);
    EXPECT_EQ(soundfx::SavedMasterVolume, 30000);
    struct Step {
        int step;
        uint16_t value;
    };
    for (const Step s : {Step{10, 65535}, Step{1, 6558}, Step{0, 0}}) {
        const uint16_t m = soundfx::VolumeStepToMixer(s.step);
        EXPECT_TRUE(soundfx::SetMasterVolume(m, m));
        uint16_t l = 1, r = 1;
        EXPECT_TRUE(soundfx::GetMasterVolume(l, r));
        EXPECT_EQ(l, s.value);
        EXPECT_EQ(r, s.value);
    }
    EXPECT_TRUE(soundfx::OpenMasterVolume());  // open already: the saved value stays
    EXPECT_EQ(soundfx::SavedMasterVolume, 30000);
    soundfx::CloseMasterVolume();
    EXPECT_EQ(Fake.left, 30000);
    EXPECT_EQ(Fake.right, 30000);
    EXPECT_FALSE(Fake.open);
    EXPECT_EQ(soundfx::MasterVolumeControl, 0);
    const int writes = Fake.writes;
    soundfx::CloseMasterVolume();
    EXPECT_EQ(Fake.writes, writes);
}

TEST_F(MasterVolumeTest, MonoLineReadsAndWritesOneValue) {
    Fake.channels = 1;
    Fake.left = 40000;
    Fake.right = 123;  // not part of a mono line
    ASSERT_TRUE(soundfx::OpenMasterVolume());
    uint16_t l = 0, r = 777;
    EXPECT_TRUE(soundfx::GetMasterVolume(l, r));
    EXPECT_EQ(l, 40000);
    EXPECT_EQ(r, 777);
    EXPECT_TRUE(soundfx::SetMasterVolume(1000, 2000));
    EXPECT_EQ(Fake.left, 1000);
    EXPECT_EQ(Fake.right, 123);
    soundfx::CloseMasterVolume();
    EXPECT_EQ(Fake.left, 40000);
}

TEST_F(MasterVolumeTest, UnreadableValueAtStartPutsFullVolumeBack) {
    Fake.left = Fake.right = 5000;
    Fake.readable = false;
    EXPECT_TRUE(soundfx::OpenMasterVolume());
    EXPECT_EQ(soundfx::SavedMasterVolume, 65535);
    EXPECT_FALSE(soundfx::SetMasterVolume(100, 100));  // the set reads first
    Fake.readable = true;
    soundfx::CloseMasterVolume();
    EXPECT_EQ(Fake.left, 65535);
    EXPECT_EQ(Fake.right, 65535);
}

TEST_F(MasterVolumeTest, WithoutAControlGesamtScalesOurOwnOutput) {
    Fake.present = false;
    EXPECT_FALSE(soundfx::OpenMasterVolume());
    uint16_t l = 0, r = 0;
    EXPECT_FALSE(soundfx::GetMasterVolume(l, r));
    ASSERT_TRUE(platform::OpenAudioDevice());
    platform::SetAudioPaused(true);
    const std::vector<uint8_t> pcm = Bytes16(std::vector<int16_t>(64, 20000));
    const platform::VoiceId v = platform::CreateVoice(pcm.data(), pcm.size(), 1, 16, 44100, true);
    platform::PlayVoice(v, true);
    const uint16_t m = soundfx::VolumeStepToMixer(5);
    EXPECT_FALSE(soundfx::SetMasterVolume(m, m));  // false as without a control, yet applied
    std::vector<int16_t> out(2);
    platform::RenderVoices(out.data(), 1);
    EXPECT_NEAR(out[0], 20000.0 * m / 65535, 1.0);
    EXPECT_NEAR(out[1], 20000.0 * m / 65535, 1.0);
    soundfx::SetMasterVolume(soundfx::VolumeStepToMixer(10), 0);
    platform::RenderVoices(out.data(), 1);
    EXPECT_EQ(out[0], 20000);
    EXPECT_EQ(out[1], 0);
    soundfx::CloseMasterVolume();
    EXPECT_EQ(Fake.writes, 0);
}

TEST_F(MasterVolumeTest, ProgramEndPutsTheSystemVolumeBack) {
    TempFile mirror("mastervolume");
    Fake.left = 30000;
    Fake.right = 20000;
    // The child sets up as the program does and leaves through exit() without shutting down.
    EXPECT_EXIT(
        {
            std::snprintf(Fake.mirror, sizeof Fake.mirror, "%s", mirror.path().c_str());
            soundfx::OpenMasterVolume();
            soundfx::SetMasterVolume(soundfx::VolumeStepToMixer(2), soundfx::VolumeStepToMixer(2));
            soundfx::InitSoundDevice();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    unsigned l = 0, r = 0;
    std::FILE* f = std::fopen(mirror.path().c_str(), "r");
    ASSERT_NE(f, nullptr) << "the child wrote nothing";
    EXPECT_EQ(std::fscanf(f, "%u %u", &l, &r), 2);
    std::fclose(f);
    EXPECT_EQ(l, 30000u);
    EXPECT_EQ(r, 30000u);
}

TEST(SystemVolume, ScalingCoversEachRangeAndRoundTrips) {
    struct Range {
        long min, max;
    };
    for (const Range r : {Range{0, 87}, Range{0, 255}, Range{0, 65536}, Range{-10239, 400}}) {
        SCOPED_TRACE(testing::Message() << r.min << ".." << r.max);
        EXPECT_EQ(platform::ScaleToMixer(r.min, r.min, r.max), 0);
        EXPECT_EQ(platform::ScaleToMixer(r.max, r.min, r.max), 65535);
        EXPECT_EQ(platform::ScaleFromMixer(0, r.min, r.max), r.min);
        EXPECT_EQ(platform::ScaleFromMixer(65535, r.min, r.max), r.max);
        for (long raw = r.min; raw <= r.max; raw += 1 + (r.max - r.min) / 300) {
            ASSERT_EQ(
                platform::ScaleFromMixer(platform::ScaleToMixer(raw, r.min, r.max), r.min, r.max),
                raw);
        }
        long previous = r.min - 1;
        for (int step = 0; step <= 10; ++step) {
            const long raw =
                platform::ScaleFromMixer(soundfx::VolumeStepToMixer(step), r.min, r.max);
            EXPECT_GT(raw, previous) << step;
            previous = raw;
        }
    }
}

TEST(SystemVolume, AlsaNeverPrintsAndAnswersAtOnce) {
    ::testing::internal::CaptureStderr();
    int channels = 0;
    const bool opened = platform::OpenSystemVolume(channels);
    if (opened) {
        // A machine with a card: the control reads, and closing leaves it as it was.
        uint16_t l = 0, r = 0;
        EXPECT_TRUE(platform::ReadSystemVolume(l, r));
        EXPECT_TRUE(channels == 1 || channels == 2);
    }
    platform::CloseSystemVolume();
    platform::CloseSystemVolume();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace soundtest
