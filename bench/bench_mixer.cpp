// Cost of our mixer: one second of audio with ten effect channels and the sea loop, starting a
// sound (conversion to device format), and a retry of the device set-up without a device.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/audio.h"
#include "soundfx/sound.h"
#include "soundfx/soundpack.h"

namespace {

// A second of 22050 Hz mono 16-bit noise, as the packs hold it.
std::vector<uint8_t> NoiseBytes(size_t frames, uint32_t seed) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const uint16_t s = static_cast<uint16_t>((seed >> 16) & 0x3FFF);
        out.push_back(static_cast<uint8_t>(s & 0xFF));
        out.push_back(static_cast<uint8_t>(s >> 8));
    }
    return out;
}

void BM_MixOneSecondTenChannelsAndSea(benchmark::State& state) {
    if (!platform::OpenAudioDevice()) {
        state.SkipWithError("no audio device");
        return;
    }
    platform::SetAudioPaused(true);  // we render by hand, the callback stays out of the way
    std::vector<platform::VoiceId> voices;
    for (int i = 0; i < 10; ++i) {
        const std::vector<uint8_t> pcm = NoiseBytes(22050 * 2, 7u + static_cast<uint32_t>(i));
        voices.push_back(platform::CreateVoice(pcm.data(), pcm.size(), 1, 16, 22050, true));
    }
    const std::vector<uint8_t> sea = NoiseBytes(22050 * 6, 99u);
    voices.push_back(platform::CreateVoice(sea.data(), sea.size(), 1, 16, 22050, true));
    for (size_t i = 0; i < voices.size(); ++i) {
        platform::SetVoiceAttenuation(voices[i], -250 * static_cast<int32_t>(i));
        platform::PlayVoice(voices[i], true);  // looped, so all eleven play throughout
    }
    std::vector<int16_t> out(2 * platform::kAudioRate);
    for (auto _ : state) {
        platform::RenderVoices(out.data(), platform::kAudioRate);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["audio_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    platform::CloseAudioDevice();
}
BENCHMARK(BM_MixOneSecondTenChannelsAndSea)->Unit(benchmark::kMicrosecond);

void BM_ConvertOneSecondOfSound(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const std::vector<uint8_t> pcm = NoiseBytes(static_cast<size_t>(rate), 3u);
    for (auto _ : state) {
        std::vector<int16_t> converted =
            platform::ConvertToDeviceFormat(pcm.data(), pcm.size(), 1, 16, rate, false);
        benchmark::DoNotOptimize(converted.data());
    }
}
BENCHMARK(BM_ConvertOneSecondOfSound)
    ->Arg(8000)
    ->Arg(22050)
    ->Arg(44100)
    ->Unit(benchmark::kMicrosecond);

// PlayEffect of a 0.5 s effect from memory, then the channel freed again.
void BM_StartEffectFromMemory(benchmark::State& state) {
    const std::string path = "/tmp/bench_mixer_" + std::to_string(::getpid()) + ".snd";
    const std::vector<uint8_t> pcm = NoiseBytes(11025, 5u);
    std::vector<uint8_t> pack = {'W', 'a', 'v', 'e', 'P', 'a', 'c', 'k', 1, 0, 0, 0,  0, 0,
                                 0,   0,   28,  0,   0,   0,   0,   0,   0, 0, 1, 16, 2, 3};
    const uint32_t size = static_cast<uint32_t>(pcm.size());
    for (int i = 0; i < 4; ++i) pack[20 + i] = static_cast<uint8_t>(size >> (8 * i));
    pack.insert(pack.end(), pcm.begin(), pcm.end());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(pack.data(), 1, pack.size(), f);
        std::fclose(f);
    }
    shell::SettingsRecord.MasterVolume = 10;
    shell::SettingsRecord.EffectsVolume = 10;
    soundfx::LoadSoundPack(path, false);
    soundfx::InitSoundDevice();
    soundfx::LoadStaticSound(0);
    if (soundfx::SoundDeviceReady != 1 || soundfx::SampleMemory[0].empty()) {
        state.SkipWithError("pack or device not ready");
    } else {
        for (auto _ : state) {
            benchmark::DoNotOptimize(soundfx::PlayEffect(0));
            soundfx::StopSound(-1);
        }
    }
    soundfx::ReleaseSoundDevice();
    soundfx::CloseSoundPack();
    std::remove(path.c_str());
}
BENCHMARK(BM_StartEffectFromMemory)->Unit(benchmark::kMicrosecond);

// The machine's own default driver: without a sound card every attempt fails; what it costs
// is what a game pays per sound request while there is no device.
void BM_RetryWithoutDevice(benchmark::State& state) {
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    const std::string keep = chosen != nullptr ? chosen : "";
    unsetenv("SDL_AUDIODRIVER");
    platform::CloseAudioDevice();
    if (platform::OpenAudioDevice()) {
        state.SkipWithError("this machine has a working audio device");
    } else {
        for (auto _ : state) benchmark::DoNotOptimize(platform::OpenAudioDevice());
    }
    platform::CloseAudioDevice();
    if (!keep.empty()) setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
}
BENCHMARK(BM_RetryWithoutDevice)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
