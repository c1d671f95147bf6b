// The mixer's arithmetic and format conversion, and one exact run through SDL's disk driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "soundfx_fixture.h"

namespace soundtest {
namespace {

using platform::kUnityGain;

// Attenuations are in hundredths of a decibel, so the gain is unity times 10 to the power of
// a/2000, capped at unity for positive input.
TEST(MixerArithmetic, AttenuationToGain) {
    EXPECT_EQ(platform::AttenuationToGain(0), kUnityGain);
    EXPECT_EQ(platform::AttenuationToGain(250), kUnityGain);  // no amplification
    EXPECT_EQ(platform::AttenuationToGain(-2000), 6554);      // -20 dB = 1/10
    // The tolerance is needed because -6 dB is 0.5012, not one half: with a unity of 65536 the
    // gain is about 32846, 78 above 32768.
    EXPECT_NEAR(platform::AttenuationToGain(-600), kUnityGain / 2, 80);
    // Plain rounding of -100 dB would still leave a gain of 1 (65536 / 100000 = 0.66), so this
    // value has to be treated as full silence.
    EXPECT_EQ(platform::AttenuationToGain(-10000), 0);
    // Strictly less: no two neighbouring volume steps may share a gain, down to step 0 at -2500.
    for (int step = 0; step < 10; ++step) {
        EXPECT_LT(platform::AttenuationToGain(soundfx::VolumeStepToAttenuation(step)),
                  platform::AttenuationToGain(soundfx::VolumeStepToAttenuation(step + 1)));
    }
}

TEST(MixerArithmetic, UnityPassesSamplesUnchangedAndMinusSixDecibelsHalves) {
    const std::vector<int16_t> src = {0, 1, -1, 2, -2, 999, -999, 12345, -12345, 32767, -32768, 7};
    // Samples are interleaved left and right, so twelve of them make six frames.
    const size_t frames = src.size() / 2;
    std::vector<int32_t> acc(src.size(), 0);
    platform::MixInto(acc.data(), src.data(), frames, kUnityGain, kUnityGain);
    for (size_t i = 0; i < src.size(); ++i) EXPECT_EQ(acc[i], src[i]) << i;

    const int32_t half = platform::AttenuationToGain(-600);
    // Mixing adds to what the accumulator holds; without clearing, the samples of the unity run
    // would be counted again.
    std::fill(acc.begin(), acc.end(), 0);
    platform::MixInto(acc.data(), src.data(), frames, half, half);
    for (size_t i = 0; i < src.size(); ++i) {
        // 0.51 demands rounding to nearest: 999 becomes 500.69 and must give 501, while cutting
        // off to 500 would miss by 0.69.
        EXPECT_NEAR(acc[i], src[i] * std::pow(10.0, -0.3), 0.51) << i;
        // The error against an exact half grows with the sample: 32767 gives about 16422 instead
        // of 16383.5, 39 off where 99 is allowed.
        EXPECT_NEAR(acc[i], src[i] / 2.0, 1.0 + std::abs(src[i]) * 0.003) << i;
    }
    // Left and right take their own gains.
    std::fill(acc.begin(), acc.end(), 0);
    platform::MixInto(acc.data(), src.data(), frames, kUnityGain, 0);
    // Index 10 is the left sample of frame 5 and index 11 its right one, 7 in the source, which a
    // gain of 0 silences.
    EXPECT_EQ(acc[10], -32768);
    EXPECT_EQ(acc[11], 0);
}

TEST(MixerArithmetic, SumsSaturateInsteadOfWrapping) {
    // Both rails are tried at the last value that fits and the first that doesn't. The last entry
    // is eleven full-scale voices, as many as ten effect channels and the sea loop make together.
    const std::vector<int32_t> acc = {60000, -60000, 32767, -32768, 32768, -32769, 0, 11 * 32767};
    std::vector<int16_t> out(acc.size());
    platform::Saturate(acc.data(), out.data(), acc.size());
    EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 32767, -32768, 32767, -32768, 0, 32767}));
}

// Values must lie in 0 to 255; anything else would wrap when narrowed to a byte.
std::vector<uint8_t> Bytes8(const std::vector<int>& v) {
    return std::vector<uint8_t>(v.begin(), v.end());
}

TEST(FormatConversion, EightBitStereoAndRatesBecomeDeviceFrames) {
    // 8-bit is unsigned around 128; mono goes to both sides.
    std::vector<uint8_t> eight = Bytes8({0, 128, 255});
    // Each byte becomes (v - 128) * 256, so 255 gives 127 * 256 = 32512 and the positive peak
    // stays just short of 32767.
    EXPECT_EQ(platform::ConvertToDeviceFormat(eight.data(), 3, 1, 8, 44100, false),
              (std::vector<int16_t>{-32768, -32768, 0, 0, 32512, 32512}));
    // Stereo keeps its sides; a trailing partial frame is dropped.
    std::vector<uint8_t> stereo = Bytes16({100, -100, 200, -200});
    // Nine bytes now: two whole 4-byte frames and one stray byte.
    stereo.push_back(9);
    EXPECT_EQ(platform::ConvertToDeviceFormat(stereo.data(), stereo.size(), 2, 16, 44100, false),
              (std::vector<int16_t>{100, -100, 200, -200}));
    // 22050 Hz doubles: every second frame is the midpoint, the last one holds or wraps.
    std::vector<uint8_t> slow = Bytes16({0, 1000, 3000});
    EXPECT_EQ(
        platform::ConvertToDeviceFormat(slow.data(), slow.size(), 1, 16, 22050, false),
        (std::vector<int16_t>{0, 0, 500, 500, 1000, 1000, 2000, 2000, 3000, 3000, 3000, 3000}));
    // When looping, the frame after the last is the first one again, so the final midpoint is
    // (3000 + 0) / 2 = 1500 and the seam has no step.
    EXPECT_EQ(
        platform::ConvertToDeviceFormat(slow.data(), slow.size(), 1, 16, 22050, true),
        (std::vector<int16_t>{0, 0, 500, 500, 1000, 1000, 2000, 2000, 3000, 3000, 1500, 1500}));
    // Length at every pack rate.
    const std::vector<uint8_t> second(2 * 8000, 0);
    struct Rate {
        int hz;
        size_t inFrames, outFrames;
    };
    // The output length is inFrames * 44100 / hz. The 3-frame case comes to 16.54 and must give
    // 17, so the fraction isn't cut off.
    for (const Rate r : {Rate{8000, 8000, 44100}, Rate{11025, 8000, 32000},
                         Rate{22050, 8000, 16000}, Rate{44100, 8000, 8000}, Rate{8000, 3, 17}}) {
        // Input is counted in bytes, two per mono frame; output in samples, two per stereo frame.
        EXPECT_EQ(platform::ConvertToDeviceFormat(second.data(), 2 * r.inFrames, 1, 16, r.hz, false)
                      .size(),
                  2 * r.outFrames)
            << r.hz;
    }
}

TEST(FormatConversion, UnsupportedFormatsGiveNothing) {
    const std::vector<uint8_t> pcm(64, 0);
    struct Bad {
        int channels, bits, rate;
        size_t bytes;
    };
    // Each case breaks one thing only. The last has a valid format, but its 3 bytes are less than
    // one 4-byte stereo frame.
    for (const Bad b :
         {Bad{0, 16, 22050, 64}, Bad{3, 16, 22050, 64}, Bad{1, 12, 22050, 64},
          Bad{1, 24, 22050, 64}, Bad{1, 16, 0, 64}, Bad{1, 16, 48000, 64}, Bad{2, 16, 22050, 3}}) {
        EXPECT_TRUE(
            platform::ConvertToDeviceFormat(pcm.data(), b.bytes, b.channels, b.bits, b.rate, false)
                .empty())
            << b.channels << " " << b.bits << " " << b.rate << " " << b.bytes;
    }
}

// Voices created straight on a held (paused) dummy device and rendered by hand.
class VoiceMixTest : public SoundTest {
  protected:
    // With the device paused, its callback doesn't advance the voices, so each Render call alone
    // decides how far they have played. The device must be open first, since without one no voice
    // can be created.
    void SetUp() override {
        SoundTest::SetUp();
        ASSERT_TRUE(platform::OpenAudioDevice());
        platform::SetAudioPaused(true);
    }
    // Takes left and right samples alternately. The data is already in the device's format, so
    // conversion leaves it alone and tests can compare output sample for sample.
    static platform::VoiceId Voice16(const std::vector<int16_t>& stereo, bool looping) {
        const std::vector<uint8_t> bytes = Bytes16(stereo);
        return platform::CreateVoice(bytes.data(), bytes.size(), 2, 16, 44100, looping);
    }
    // Moves every playing voice on by the given number of frames; consecutive calls continue where
    // the last one stopped.
    static std::vector<int16_t> Render(size_t frames) {
        std::vector<int16_t> out(2 * frames);
        platform::RenderVoices(out.data(), frames);
        return out;
    }
};

TEST_F(VoiceMixTest, LoopingVoiceRunsSeamlesslyAndOneShotEnds) {
    std::vector<int16_t> ramp;
    // The right side mirrors the left, so swapped channels or a slip of one frame would show.
    for (int i = 0; i < 100; ++i) {
        ramp.push_back(static_cast<int16_t>(i * 10));
        ramp.push_back(static_cast<int16_t>(-i * 10));
    }
    const platform::VoiceId loop = Voice16(ramp, true);
    ASSERT_NE(loop, platform::kNoVoice);
    platform::PlayVoice(loop, true);
    const std::vector<int16_t> out = Render(2500);  // spans chunks and 25 seams
    for (size_t k = 0; k < 2500; ++k) {
        ASSERT_EQ(out[2 * k], static_cast<int16_t>((k % 100) * 10)) << k;
        ASSERT_EQ(out[2 * k + 1], static_cast<int16_t>(-static_cast<int>(k % 100) * 10)) << k;
    }
    platform::DestroyVoice(loop);

    const platform::VoiceId once = Voice16(ramp, false);
    platform::PlayVoice(once, false);
    // Fifty frames more than the voice has: the rest must be silence, and reaching the end must
    // stop the voice by itself.
    const std::vector<int16_t> tail = Render(150);
    EXPECT_EQ(tail[2 * 99], 990);
    for (size_t k = 100; k < 150; ++k) EXPECT_EQ(tail[2 * k], 0) << k;
    EXPECT_FALSE(platform::VoicePlaying(once));
    // Played again, it starts from the beginning.
    platform::PlayVoice(once, false);
    // Index 2 is the left sample of the second frame. The first frame is 0 and couldn't be told
    // from silence.
    EXPECT_EQ(Render(2)[2], 10);
}

TEST_F(VoiceMixTest, VoicesAddUpAndClipAtTheRails) {
    const platform::VoiceId a = Voice16(std::vector<int16_t>(64, 30000), false);
    const platform::VoiceId b = Voice16(std::vector<int16_t>(64, 30000), false);
    const platform::VoiceId c = Voice16({-30000, -30000, -30000, -30000}, false);
    platform::PlayVoice(a, false);
    platform::PlayVoice(b, false);
    EXPECT_EQ(Render(1)[0], 32767);
    // With b still playing the next sum would be 60000 - 30000 = 30000 instead of 0.
    platform::StopVoice(b);
    platform::PlayVoice(c, false);
    EXPECT_EQ(Render(1)[0], 0);
    platform::StopVoice(a);
    platform::DestroyVoice(a);
    platform::PlayVoice(c, false);
    EXPECT_EQ(Render(1)[1], -30000);
    // b is stopped but keeps its slot until destroyed, so b and c count and a doesn't.
    EXPECT_EQ(platform::VoicesInUse(), 2);
}

TEST_F(VoiceMixTest, OutputGainScalesEverything) {
    const platform::VoiceId v = Voice16(std::vector<int16_t>(2 * 64, 20000), true);
    platform::PlayVoice(v, true);
    platform::SetOutputGain(kUnityGain / 2, kUnityGain / 4);
    const std::vector<int16_t> out = Render(1);
    EXPECT_EQ(out[0], 10000);
    EXPECT_EQ(out[1], 5000);
    platform::SetVoiceAttenuation(v, -2000);  // and the voice's own attenuation on top
    // The gains multiply: 20000 * 1/2 * 1/10 = 1000, give or take rounding.
    EXPECT_NEAR(Render(1)[0], 1000, 1);
}

TEST_F(VoiceMixTest, VoiceSlotsRunOutWithoutHarm) {
    std::vector<platform::VoiceId> ids;
    for (int i = 0; i < platform::kMaxVoices; ++i) ids.push_back(Voice16({1, 1}, false));
    for (platform::VoiceId id : ids) EXPECT_NE(id, platform::kNoVoice);
    EXPECT_EQ(Voice16({1, 1}, false), platform::kNoVoice);
    platform::DestroyVoice(ids[3]);
    // The only free slot is reused under the same id, so an id kept after DestroyVoice may name a
    // different voice later.
    EXPECT_EQ(Voice16({1, 1}, false), ids[3]);
    // Unknown ids are ignored.
    platform::DestroyVoice(-1);
    platform::PlayVoice(platform::kMaxVoices, true);
    EXPECT_FALSE(platform::VoicePlaying(99));
    // Closing the device frees all voices, including those never destroyed one by one.
    platform::CloseAudioDevice();
    EXPECT_EQ(platform::VoicesInUse(), 0);
    EXPECT_EQ(Voice16({1, 1}, false), platform::kNoVoice);  // no device, no voice
}

// SDL's disk driver writes exactly what the callback mixed.
TEST_F(SoundTest, DiskDriverRecordsTheMixExactly) {
    TempFile recording("mix");
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied because a later setenv may invalidate the pointer that getenv returned.
    const std::string keep = previous != nullptr ? previous : "";
    // Both variables must be set before the device is opened, as SDL picks its driver then.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording.path().c_str(), 1);
    ASSERT_TRUE(platform::OpenAudioDevice());

    std::vector<int16_t> pattern;
    // Counting starts at 1 so that the first sample is 7: the search for the start of the sound
    // below skips zeros.
    for (int i = 1; i <= 3000; ++i) {
        pattern.push_back(static_cast<int16_t>(i * 7));
        pattern.push_back(static_cast<int16_t>(-i * 11));
    }
    const std::vector<uint8_t> bytes = Bytes16(pattern);
    const platform::VoiceId loud =
        platform::CreateVoice(bytes.data(), bytes.size(), 2, 16, 44100, false);
    // As long as the pattern, so the loud voice lies under all of it.
    const std::vector<uint8_t> rail = Bytes16(std::vector<int16_t>(pattern.size(), 30000));
    const platform::VoiceId clip =
        platform::CreateVoice(rail.data(), rail.size(), 2, 16, 44100, false);
    platform::PlayVoice(loud, false);
    // The first play must end before the second begins, or the recording would hold no unmixed
    // copy of the pattern.
    EXPECT_TRUE(WaitFor([loud] { return !platform::VoicePlaying(loud); }));
    platform::SetVoiceAttenuation(loud, 0);
    platform::PlayVoice(clip, false);
    platform::PlayVoice(loud, false);
    EXPECT_TRUE(WaitFor([clip] { return !platform::VoicePlaying(clip); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // let the last periods out
    platform::CloseAudioDevice();
    setenv("SDL_AUDIODRIVER", keep.empty() ? "dummy" : keep.c_str(), 1);
    unsetenv("SDL_DISKAUDIOFILE");

    const std::vector<uint8_t> raw = recording.Read();
    std::vector<int16_t> mix(raw.size() / 2);
    std::memcpy(mix.data(), raw.data(), 2 * mix.size());
    size_t first = 0;
    while (first < mix.size() && mix[first] == 0) ++first;
    // Keeps the comparison below within the recording.
    ASSERT_LT(first + pattern.size(), mix.size());
    // The first play is the pattern sample for sample.
    EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), mix.begin() + static_cast<long>(first)));
    // The second, over a loud voice: the sum, saturated where it passes the rail.
    size_t second = first + pattern.size();
    while (second < mix.size() && mix[second] == 0) ++second;
    ASSERT_LE(second + pattern.size(), mix.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Only the upper rail matters: the lowest possible sum is -32768 + 30000 = -2768. On the
        // left, 2765 still gives 32765, while the next value, 2772, is clipped to 32767.
        const int expected = std::min(32767, pattern[i] + 30000);
        ASSERT_EQ(mix[second + i], expected) << i;
    }
}

}  // namespace
}  // namespace soundtest
