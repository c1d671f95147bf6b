// Effect channels and the sea loop over the dummy audio driver (real time, no sound card).
#include <gtest/gtest.h>

#include "soundfx_fixture.h"

namespace soundtest {
namespace {

// Lengths leave room for a slow, loaded machine between starting a sound and looking at it.
constexpr int16_t kLong = 0;   // 4 s
constexpr int16_t kShort = 1;  // 0.6 s
constexpr int16_t kBlip = 2;   // 30 ms
constexpr int16_t kLevel = 3;  // 5 s of a constant 20000

class PlaybackTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        std::vector<PackSound> sounds(35, Constant(500, 50));
        sounds[kLong] = Constant(1000, 4000);
        sounds[kShort] = Constant(1000, 600);
        sounds[kBlip] = Constant(1000, 30);
        sounds[kLevel] = Constant(20000, 5000);
        // The sea: a 1 s ramp at 22050 Hz, so its position tells where the loop stands.
        std::vector<int16_t> ramp(22050);
        for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i);
        sounds[34] = {kMono16At22k, Bytes16(ramp)};
        OpenPack(BuildPack(sounds, 34));
        soundfx::InitSoundDevice();
        ASSERT_EQ(soundfx::SoundDeviceReady, 1);
        LoadAll();
        ASSERT_TRUE(soundfx::SeaBufferExists());
    }

    static int PlayingChannels() {
        int n = 0;
        for (int32_t v : soundfx::EffectChannels) n += platform::VoicePlaying(v) ? 1 : 0;
        return n;
    }

    // The level of the mix right now (first left sample of a rendered period).
    static int16_t RenderedLevel() {
        std::vector<int16_t> out(2 * 32);
        platform::RenderVoices(out.data(), 32);
        return out[0];
    }
};

TEST_F(PlaybackTest, NoEffectStartsAtMasterOrEffectsVolumeZero) {
    struct Case {
        uint8_t master, effects;
    };
    for (const Case c : {Case{0, 10}, Case{10, 0}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << "master " << int{c.master} << " effects " << int{c.effects});
        shell::SettingsRecord.MasterVolume = c.master;
        shell::SettingsRecord.EffectsVolume = c.effects;
        static std::vector<int16_t> requested;
        requested.clear();
        soundfx::OnEffectRequested = [](int16_t n) { requested.push_back(n); };
        for (int16_t n = 0; n < 35; ++n) EXPECT_EQ(soundfx::PlayEffect(n), -1);
        EXPECT_EQ(requested.size(), 35u);       // the requests are still seen
        EXPECT_EQ(platform::VoicesInUse(), 1);  // the sea buffer alone
        for (int32_t v : soundfx::EffectChannels) EXPECT_EQ(v, -1);
    }
}

TEST_F(PlaybackTest, EleventhSoundWaitsUntilAChannelFinishesAndTakesIt) {
    for (int16_t i = 0; i < 10; ++i) EXPECT_EQ(soundfx::PlayEffect(kLong), i);
    ASSERT_EQ(PlayingChannels(), 10);
    EXPECT_TRUE(soundfx::AnySoundPlaying());
    // Channel 6 comes to its end while the eleventh request waits (a stop from outside ends
    // the voice as the mixer does at its last frame, without freeing the channel).
    const int32_t sixth = soundfx::EffectChannels[6];
    std::thread ender([sixth] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        platform::StopVoice(sixth);
    });
    const int16_t eleventh = soundfx::PlayEffect(kShort);
    ender.join();
    EXPECT_EQ(eleventh, 6);  // all ten played until the stop: it waited for it
    EXPECT_EQ(soundfx::PlayBusy, 0);
    EXPECT_EQ(platform::VoicesInUse(), 11);  // ten effects and the sea: the old one is gone
    soundfx::StopSound(-1);
    for (int32_t v : soundfx::EffectChannels) EXPECT_EQ(v, -1);
    EXPECT_EQ(platform::VoicesInUse(), 1);
}

TEST_F(PlaybackTest, FinishedChannelsAreReclaimedByTheNextRequest) {
    EXPECT_EQ(soundfx::PlayEffect(kShort), 0);
    EXPECT_EQ(soundfx::PlayEffect(kShort), 1);
    EXPECT_EQ(soundfx::PlayEffect(kLong), 2);
    ASSERT_TRUE(WaitFor([] { return PlayingChannels() == 1; }));
    // Finished, but still held until somebody asks.
    EXPECT_GE(soundfx::EffectChannels[0], 0);
    EXPECT_GE(soundfx::EffectChannels[1], 0);
    EXPECT_EQ(soundfx::PlayEffect(kBlip), 0);
    EXPECT_EQ(soundfx::EffectChannels[1], -1);
    EXPECT_GE(soundfx::EffectChannels[2], 0);
    EXPECT_EQ(platform::VoicesInUse(), 3);  // two effects and the sea

    soundfx::StopSound(2);
    EXPECT_EQ(soundfx::EffectChannels[2], -1);
    ASSERT_TRUE(WaitFor([] { return !platform::VoicePlaying(soundfx::EffectChannels[0]); }));
    EXPECT_FALSE(soundfx::AnySoundPlaying());
    EXPECT_EQ(soundfx::EffectChannels[0], -1);
    EXPECT_EQ(platform::VoicesInUse(), 1);
}

TEST_F(PlaybackTest, WaitForSilenceReturnsOnceTheEffectsEnded) {
    soundfx::PlayEffect(kBlip);
    soundfx::PlayEffect(kBlip);
    soundfx::WaitForSilence();
    EXPECT_EQ(soundfx::WaitingForSilence, 0);
    EXPECT_EQ(PlayingChannels(), 0);
    for (int32_t v : soundfx::EffectChannels) EXPECT_EQ(v, -1);
}

TEST_F(PlaybackTest, RequestsDuringAnotherRequestOrTheSilenceWaitAreRefused) {
    soundfx::PlayBusy = 1;
    EXPECT_EQ(soundfx::PlayEffect(kBlip), -1);
    soundfx::PlayBusy = 0;
    soundfx::WaitingForSilence = 1;
    EXPECT_EQ(soundfx::PlayEffect(kBlip), -1);
    soundfx::WaitingForSilence = 0;
    EXPECT_EQ(platform::VoicesInUse(), 1);
    EXPECT_EQ(soundfx::PlayEffect(kBlip), 0);
}

TEST_F(PlaybackTest, SoundThirtyFourPlaysOnceOnAnEffectChannel) {
    EXPECT_EQ(soundfx::PlayEffect(34), 0);
    EXPECT_EQ(soundfx::SeaLoopOn, 0);
    EXPECT_FALSE(platform::VoicePlaying(soundfx::SeaBuffer));
    EXPECT_EQ(platform::VoicesInUse(), 2);
}

TEST_F(PlaybackTest, SeaLoopStartsOnceAndStopKeepsItsPlace) {
    shell::SettingsRecord.SeaVolume = 6;
    soundfx::StopSeaLoop();  // off: nothing happens
    EXPECT_EQ(soundfx::SeaLoopOn, 0);
    soundfx::StartSeaLoop();
    EXPECT_EQ(soundfx::SeaLoopOn, 1);
    EXPECT_EQ(soundfx::SeaAttenuation, 6 * 250 - 2500);
    const int32_t sea = soundfx::SeaBuffer;
    ASSERT_TRUE(WaitFor([sea] { return platform::VoicePosition(sea) > 2000; }));
    platform::SetAudioPaused(true);
    const size_t reached = platform::VoicePosition(sea);
    soundfx::StartSeaLoop();  // already on: no rewind
    EXPECT_EQ(platform::VoicePosition(sea), reached);
    soundfx::StopSeaLoop();
    EXPECT_EQ(soundfx::SeaLoopOn, 0);
    EXPECT_FALSE(platform::VoicePlaying(sea));
    EXPECT_EQ(platform::VoicePosition(sea), reached);
    soundfx::StartSeaLoop();  // the next start rewinds
    EXPECT_EQ(platform::VoicePosition(sea), 0u);
    EXPECT_TRUE(platform::VoicePlaying(sea));
}

TEST_F(PlaybackTest, SeaLoopStaysOffAtSeaVolumeZero) {
    shell::SettingsRecord.SeaVolume = 0;
    soundfx::StartSeaLoop();
    EXPECT_EQ(soundfx::SeaLoopOn, 0);
    EXPECT_FALSE(platform::VoicePlaying(soundfx::SeaBuffer));
}

TEST_F(PlaybackTest, SeaLoopRunsAcrossItsSeam) {
    soundfx::StartSeaLoop();
    const int32_t sea = soundfx::SeaBuffer;
    const size_t frames = platform::VoiceFrames(sea);
    EXPECT_EQ(frames, 44100u);
    // Past the end of the 1 s buffer it is still playing, from the start again.
    ASSERT_TRUE(WaitFor([sea] { return platform::VoicePosition(sea) > 40000; }));
    ASSERT_TRUE(WaitFor([sea] { return platform::VoicePosition(sea) < 20000; }));
    EXPECT_TRUE(platform::VoicePlaying(sea));
}

TEST_F(PlaybackTest, LosingTheFocusCutsEffectsAndTheSeaRestartsFromItsBeginning) {
    shell::SettingsRecord.SeaVolume = 4;
    soundfx::StartSeaLoop();
    soundfx::PlayEffect(kLong);
    ASSERT_TRUE(WaitFor([] { return platform::VoicePosition(soundfx::SeaBuffer) > 2000; }));

    soundfx::ReleaseSoundDevice();  // the window layer on deactivation
    EXPECT_EQ(soundfx::SoundDeviceReady, 0);
    EXPECT_EQ(soundfx::SeaLoopOn, 0);
    EXPECT_FALSE(soundfx::SeaBufferExists());
    EXPECT_FALSE(platform::AudioDeviceOpen());
    for (int32_t v : soundfx::EffectChannels) EXPECT_EQ(v, -1);
    EXPECT_FALSE(soundfx::AnySoundPlaying());
    soundfx::ReleaseSoundDevice();  // twice is harmless

    shell::SettingsRecord.SeaVolume = 8;
    soundfx::InitSoundDevice();  // and on return, in a game, the sea loop again
    ASSERT_EQ(soundfx::SoundDeviceReady, 1);
    ASSERT_TRUE(soundfx::SeaBufferExists());
    platform::SetAudioPaused(true);
    soundfx::StartSeaLoop();
    EXPECT_EQ(soundfx::SeaLoopOn, 1);
    EXPECT_EQ(platform::VoicePosition(soundfx::SeaBuffer), 0u);
    EXPECT_EQ(soundfx::SeaAttenuation, 8 * 250 - 2500);
    EXPECT_EQ(platform::VoicesInUse(), 1);
    for (int32_t v : soundfx::EffectChannels) EXPECT_EQ(v, -1);
}

TEST_F(PlaybackTest, InitialisingAgainReplacesTheDevice) {
    soundfx::PlayEffect(kLong);
    soundfx::InitSoundDevice();
    EXPECT_EQ(soundfx::SoundDeviceReady, 1);
    EXPECT_EQ(soundfx::EffectChannels[0], -1);
    EXPECT_EQ(platform::VoicesInUse(), 1);
}

// The tests' reset must leave nothing behind: no voice, no sample, no open pack, and the
// next test can open a pack and a device afresh.
TEST_F(PlaybackTest, TheResetFreesEveryVoiceSampleAndThePack) {
    soundfx::OnEffectRequested = [](int16_t) {};
    soundfx::SetEffectsVolume(-500);
    soundfx::StartSeaLoop();
    ASSERT_GE(soundfx::PlayEffect(kLong), 0);
    ASSERT_GT(platform::VoicesInUse(), 1);

    soundfx::ResetSoundState();

    EXPECT_EQ(platform::VoicesInUse(), 0);
    EXPECT_EQ(soundfx::SoundDeviceReady, 0);
    EXPECT_EQ(soundfx::SeaLoopOn, 0);
    EXPECT_EQ(soundfx::SeaBuffer, -1);
    EXPECT_EQ(soundfx::EffectsAttenuation, 0);
    EXPECT_EQ(soundfx::OnEffectRequested, nullptr);
    EXPECT_EQ(soundfx::SoundPackState, 0);
    EXPECT_EQ(soundfx::SoundHighestNumber, 0);
    for (int32_t v : soundfx::EffectChannels) EXPECT_EQ(v, -1);
    for (const std::vector<uint8_t>& slot : soundfx::SampleMemory) EXPECT_TRUE(slot.empty());
    EXPECT_EQ(soundfx::SoundDirectory[kLong].size, 0);

    soundfx::LoadSoundPack(pack_.path(), false);
    EXPECT_EQ(soundfx::SoundPackState, 2);
    soundfx::InitSoundDevice();
    EXPECT_EQ(soundfx::SoundDeviceReady, 1);
}

TEST_F(PlaybackTest, VolumeChangesReachPlayingSoundsAtOnce) {
    soundfx::SetEffectsVolume(0);
    EXPECT_EQ(soundfx::PlayEffect(kLevel), 0);
    platform::SetAudioPaused(true);
    EXPECT_EQ(RenderedLevel(), 20000);
    soundfx::SetEffectsVolume(soundfx::VolumeStepToAttenuation(8));  // -5 dB
    EXPECT_EQ(soundfx::EffectsAttenuation, -500);
    EXPECT_NEAR(RenderedLevel(), 20000 * 0.562341, 1.0);
    soundfx::SetEffectsVolume(soundfx::VolumeStepToAttenuation(0));  // -25 dB
    EXPECT_NEAR(RenderedLevel(), 20000 * 0.056234, 1.0);
    // New effects start at the attenuation set last.
    soundfx::StopSound(-1);
    soundfx::PlayEffect(kLevel);
    EXPECT_NEAR(RenderedLevel(), 20000 * 0.056234, 1.0);
}

TEST_F(PlaybackTest, SeaVolumeReachesThePlayingLoopAtOnce) {
    soundfx::StartSeaLoop();
    platform::SetAudioPaused(true);
    const int32_t sea = soundfx::SeaBuffer;
    platform::RewindVoice(sea);
    std::vector<int16_t> out(2 * 2000);
    platform::RenderVoices(out.data(), 2000);
    EXPECT_EQ(out[2 * 1000], 500);  // ramp value 500 at 22050 Hz lands on frame 1000
    platform::RewindVoice(sea);
    soundfx::SetSeaVolume(-600);
    EXPECT_EQ(soundfx::SeaAttenuation, -600);
    platform::RenderVoices(out.data(), 2000);
    EXPECT_NEAR(out[2 * 1000], 500 * 0.501187, 0.6);
}

TEST_F(PlaybackTest, WithoutADeviceEveryRequestRetriesTheSetUp) {
    soundfx::ReleaseSoundDevice();
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string keep = previous != nullptr ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ::testing::internal::CaptureStderr();
    soundfx::InitSoundDevice();
    EXPECT_EQ(soundfx::SoundDeviceReady, 0);
    EXPECT_EQ(soundfx::PlayEffect(kBlip), -1);
    EXPECT_EQ(soundfx::PlayEffect(kBlip), -1);
    EXPECT_FALSE(soundfx::AnySoundPlaying());
    soundfx::WaitForSilence();  // returns at once
    soundfx::StartSeaLoop();
    EXPECT_EQ(soundfx::SeaLoopOn, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // silent
    EXPECT_EQ(platform::VoicesInUse(), 0);
    soundfx::ReleaseSoundDevice();

    // A device that works later: the next request sets it up and plays.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(soundfx::PlayEffect(kBlip), 0);
    EXPECT_EQ(soundfx::SoundDeviceReady, 1);
    EXPECT_TRUE(soundfx::SeaBufferExists());  // rebuilt from memory with the device
    if (keep.empty()) {
        unsetenv("SDL_AUDIODRIVER");
    } else {
        setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    }
}

}  // namespace
}  // namespace soundtest
