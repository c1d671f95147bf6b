// Volume steps, the system master volume (through a stand-in control) and its fallback.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "main/tempfolder.h"
#include "platform/mixer.h"
#include "platform/volume_note.h"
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
    long max = 65535;  // raw steps 0..max
    long left = 0, right = 0;
    int writes = 0;
    bool open = false;
    char mirror[512] = {};  // plain bytes: the control outlives the test's static objects
};
FakeControl Fake;

const platform::SystemVolumeOps kFakeOps = {
    [](int& channels, long& min, long& max) {
        if (!Fake.present) return false;
        Fake.open = true;
        channels = Fake.channels;
        min = 0;
        max = Fake.max;
        return true;
    },
    [](long& l, long& r) {
        if (!Fake.open || !Fake.readable) return false;
        l = Fake.left;
        r = Fake.right;
        return true;
    },
    [](long l, long r) {
        // As ALSA's simple mixer: a value outside the range is refused.
        if (!Fake.open || l < 0 || r < 0 || l > Fake.max || r > Fake.max) return false;
        ++Fake.writes;
        Fake.left = l;
        if (Fake.channels == 2) Fake.right = r;
        if (Fake.mirror[0] != '\0') {
            if (std::FILE* f = std::fopen(Fake.mirror, "w")) {
                std::fprintf(f, "%ld %ld", Fake.left, Fake.right);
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

TEST_F(MasterVolumeTest, StereoValueIsSetAndEachChannelComesBackAsItWas) {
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
    EXPECT_EQ(Fake.right, 20000);
    EXPECT_FALSE(Fake.open);
    EXPECT_EQ(soundfx::MasterVolumeControl, 0);
    const int writes = Fake.writes;
    soundfx::CloseMasterVolume();
    EXPECT_EQ(Fake.writes, writes);
}

TEST_F(MasterVolumeTest, TheLevelComesBackInTheControlsOwnSteps) {
    // A sound server's control has one step more than the 16-bit scale (0..65536), so two of
    // its steps share a value of the scale; the player's own step still comes back.
    Fake.max = 65536;
    for (const long level : {32768L, 32769L, 65535L, 65536L, 1L}) {
        SCOPED_TRACE(level);
        Fake.left = level;
        Fake.right = 65536 - level;
        ASSERT_TRUE(soundfx::OpenMasterVolume());
        const uint16_t step3 = soundfx::VolumeStepToMixer(3);
        ASSERT_TRUE(soundfx::SetMasterVolume(step3, step3));
        EXPECT_EQ(Fake.left, 19664);
        soundfx::CloseMasterVolume();
        EXPECT_EQ(Fake.left, level);
        EXPECT_EQ(Fake.right, 65536 - level);
    }
}

TEST_F(MasterVolumeTest, ALevelAboveTheTopComesBackAsTheTop) {
    // A sound server's 150 %: the control reports it, but takes nothing above its top.
    Fake.max = 65536;
    Fake.left = Fake.right = 98304;
    ASSERT_TRUE(soundfx::OpenMasterVolume());
    EXPECT_EQ(soundfx::SavedMasterVolume, 65535);
    const uint16_t step3 = soundfx::VolumeStepToMixer(3);
    ASSERT_TRUE(soundfx::SetMasterVolume(step3, step3));
    soundfx::CloseMasterVolume();
    EXPECT_EQ(Fake.left, 65536);
    EXPECT_EQ(Fake.right, 65536);
}

TEST_F(MasterVolumeTest, APlayersChangeDuringTheGameIsTheirLevelFromThenOn) {
    Fake.left = Fake.right = 41288;
    ASSERT_TRUE(soundfx::OpenMasterVolume());
    const uint16_t step3 = soundfx::VolumeStepToMixer(3);
    ASSERT_TRUE(soundfx::SetMasterVolume(step3, step3));
    // The desktop's own volume keys, while the game runs.
    Fake.left = Fake.right = 52429;
    uint16_t l = 0, r = 0;
    EXPECT_TRUE(soundfx::GetPlayerMasterVolume(l, r));
    EXPECT_EQ(l, 52429);
    // "Gesamt" changed after that: the game's level again, the player's kept under it.
    const uint16_t step4 = soundfx::VolumeStepToMixer(4);
    ASSERT_TRUE(soundfx::SetMasterVolume(step4, step4));
    EXPECT_TRUE(soundfx::GetPlayerMasterVolume(l, r));
    EXPECT_EQ(l, 52429);
    soundfx::CloseMasterVolume();
    EXPECT_EQ(Fake.left, 52429);
    EXPECT_EQ(Fake.right, 52429);
}

TEST_F(MasterVolumeTest, InTheBackgroundThePlayersLevelIsBack) {
    shell::SettingsRecord.MasterVolume = 3;
    Fake.left = 41288;
    Fake.right = 30000;
    ASSERT_TRUE(soundfx::OpenMasterVolume());
    const uint16_t step3 = soundfx::VolumeStepToMixer(3);
    ASSERT_TRUE(soundfx::SetMasterVolume(step3, step3));
    soundfx::ReclaimMasterVolume();  // in front already: nothing to take back
    const int writes = Fake.writes;
    EXPECT_EQ(writes, 1);

    soundfx::YieldMasterVolume();
    EXPECT_EQ(Fake.left, 41288);
    EXPECT_EQ(Fake.right, 30000);
    soundfx::YieldMasterVolume();
    EXPECT_EQ(Fake.writes, writes + 1);
    soundfx::ReclaimMasterVolume();
    EXPECT_EQ(Fake.left, step3);
    EXPECT_EQ(Fake.right, step3);

    // Turned in the background: that is the player's level now, and it comes back at the end.
    soundfx::YieldMasterVolume();
    Fake.left = Fake.right = 20000;
    soundfx::ReclaimMasterVolume();
    EXPECT_EQ(Fake.left, step3);
    soundfx::YieldMasterVolume();
    EXPECT_EQ(Fake.left, 20000);
    // Ending in the background writes nothing.
    const int before = Fake.writes;
    soundfx::CloseMasterVolume();
    EXPECT_EQ(Fake.writes, before);
    EXPECT_EQ(Fake.left, 20000);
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

TEST_F(MasterVolumeTest, AnUnreadableControlIsNeverWrittenBlind) {
    // Without the player's level there would be nothing known to put back.
    Fake.left = Fake.right = 5000;
    Fake.readable = false;
    EXPECT_TRUE(soundfx::OpenMasterVolume());
    EXPECT_EQ(soundfx::SavedMasterVolume, 65535);
    EXPECT_FALSE(soundfx::SetMasterVolume(100, 100));  // the set reads first
    EXPECT_EQ(Fake.writes, 0);
    // Readable later: the level found then is the one that comes back.
    Fake.readable = true;
    EXPECT_TRUE(soundfx::SetMasterVolume(100, 100));
    soundfx::CloseMasterVolume();
    EXPECT_EQ(Fake.left, 5000);
    EXPECT_EQ(Fake.right, 5000);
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
    EXPECT_EQ(r, 20000u);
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

platform::VolumeNote SampleNote() {
    platform::VolumeNote note;
    note.present = true;
    note.saved = {{41288, 30000}};
    note.set = {{19664, 19664}};
    note.was = {{41288, 30000}};
    return note;
}

TEST(VolumeNote, OnlyAWholeNoteOfOursCounts) {
    const std::string text = platform::FormatVolumeNote(SampleNote());
    platform::VolumeNote read;
    ASSERT_TRUE(platform::ParseVolumeNote(text.data(), text.size(), read));
    EXPECT_TRUE(read.saved == SampleNote().saved && read.set == SampleNote().set &&
                read.was == SampleNote().was);
    // A note cut short anywhere (a kill while writing, a full disk) is no note.
    for (size_t n = 0; n < text.size(); ++n) {
        EXPECT_FALSE(platform::ParseVolumeNote(text.data(), n, read)) << n;
        EXPECT_FALSE(read.present);
    }
    const std::string header = "vantrel-marivolant systemvolume 1\n";
    for (const std::string& bad :
         {header + "saved 41288 30000\nset 19664 +19664\nwas 41288 30000\n",
          header + "saved 41288 30000\nset 019664 19664\nwas 41288 30000\n",
          header + "saved 41288 30000\nset 19664 19664\nwas 41288 -0\n",
          header + "saved 41288  30000\nset 19664 19664\nwas 41288 30000\n",
          header + "saved 41288 30000\nset 19664 19664\nwas 41288 30000\nmore\n",
          header + "saved 4294967296 0\nset 19664 19664\nwas 41288 30000\n",
          header + "saved 99999999999999999999 0\nset 19664 19664\nwas 41288 30000\n",
          std::string("vantrel-marivolant systemvolume 2\n") + text.substr(header.size()),
          text.substr(0, 10) + std::string(1, '\0') + text.substr(11), std::string(300, 'x')}) {
        EXPECT_FALSE(platform::ParseVolumeNote(bad.data(), bad.size(), read)) << bad;
    }
}

TEST(VolumeNote, TheFileIsAPlainFileOfOursAndNoLinkIsFollowed) {
    test::TempFolder folder;
    const std::string path = folder.Path(platform::kVolumeNoteName);
    EXPECT_EQ(platform::OpenVolumeNote(""), -1);

    int fd = platform::OpenVolumeNote(folder.Root());
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(platform::ReadVolumeNote(fd).present);  // new and empty
    ASSERT_TRUE(platform::WriteVolumeNote(fd, SampleNote()));
    EXPECT_TRUE(platform::ReadVolumeNote(fd).present);
    ASSERT_TRUE(platform::WriteVolumeNote(fd, platform::VolumeNote{}));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    platform::CloseVolumeNote(fd);
    EXPECT_EQ(fd, -1);

    // Damaged on disk: read as absent.
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("vantrel-marivolant systemvolume 1\nsaved 1", f);
        std::fclose(f);
    }
    fd = platform::OpenVolumeNote(folder.Root());
    EXPECT_FALSE(platform::ReadVolumeNote(fd).present);
    platform::CloseVolumeNote(fd);

    // Whatever else stands at the name is left alone: a link (to a file that must stay as it
    // is), a FIFO (which must not block the start), a folder.
    const std::string target = folder.Path("elsewhere");
    {
        std::FILE* f = std::fopen(target.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("keep", f);
        std::fclose(f);
    }
    const struct {
        const char* what;
        bool (*make)(const std::string& at, const std::string& target);
    } others[] = {
        {"link", [](const std::string& at, const std::string& to) {
             return ::symlink(to.c_str(), at.c_str()) == 0;
         }},
        {"dangling link", [](const std::string& at, const std::string& to) {
             return ::symlink((to + ".none").c_str(), at.c_str()) == 0;
         }},
        {"fifo", [](const std::string& at, const std::string&) {
             return ::mkfifo(at.c_str(), 0600) == 0;
         }},
        {"folder", [](const std::string& at, const std::string&) {
             return ::mkdir(at.c_str(), 0700) == 0;
         }},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.what);
        ::unlink(path.c_str());
        ASSERT_TRUE(other.make(path, target));
        EXPECT_EQ(platform::OpenVolumeNote(folder.Root()), -1);
        ::rmdir(path.c_str());
    }
    ::unlink(path.c_str());
    EXPECT_NE(::access((target + ".none").c_str(), F_OK), 0);
    std::FILE* f = std::fopen(target.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char kept[8] = {};
    EXPECT_EQ(std::fread(kept, 1, sizeof kept, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(kept, "keep");
}

TEST(VolumeNote, TheRulesComparePerChannel) {
    // The player at 70 / 50 %, the game's step 3 on both.
    platform::OwnVolume own;
    own.held = true;
    own.saved = {{45875, 32768}};
    own.last = own.pending = {{19664, 19664}};
    platform::VolumeNote none;
    const struct {
        platform::VolumePair now, player;
    } cases[] = {
        {{{19664, 19664}}, {{45875, 32768}}},  // untouched: both back
        {{{19664, 20000}}, {{45875, 20000}}},  // the right one turned: kept
        {{{50000, 50000}}, {{50000, 50000}}},  // both turned
    };
    for (const auto& c : cases) {
        platform::VolumePair back;
        EXPECT_TRUE(platform::PlayerLevel(c.now, own, none) == c.player);
        EXPECT_EQ(platform::LevelToRestore(c.now, own, none, back), !(c.now == c.player));
        EXPECT_TRUE(back == c.player);
    }
    // Not holding, no note: whatever the mixer holds is the player's.
    EXPECT_TRUE(platform::PlayerLevel({{19664, 19664}}, platform::OwnVolume{}, none) ==
                (platform::VolumePair{{19664, 19664}}));
    // Another copy's note: its level in the mixer, the level noted under it.
    platform::VolumeNote other = SampleNote();
    EXPECT_TRUE(platform::PlayerLevel({{19664, 19664}}, platform::OwnVolume{}, other) ==
                other.saved);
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
