// Sound playback: ten effect channels filled from the samples in memory (or the pack file),
// the looping sea buffer, and the device's life cycle around losing and regaining the focus.
#include "soundfx/sound.h"

#include <new>
#include <vector>

#include "core/settings.h"
#include "core/shell.h"
#include "formats/packformat.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "soundfx/soundpack.h"
#include "soundfx/volume.h"

namespace soundfx {

uint8_t SoundDeviceReady = 0;
uint8_t SeaLoopOn = 0;
int32_t EffectsAttenuation = 0;
int32_t SeaAttenuation = 0;
uint8_t PlayBusy = 0;
uint8_t WaitingForSilence = 0;
EffectObserver OnEffectRequested = nullptr;
int32_t EffectChannels[kEffectChannels] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t SeaBuffer = -1;

namespace {

// Clears PlayBusy on every way out of FillChannel.
class BusyScope {
  public:
    BusyScope() { PlayBusy = 1; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    ~BusyScope() { PlayBusy = 0; }
};

void ReleaseChannel(int channel) {
    if (EffectChannels[channel] < 0) return;
    platform::StopVoice(EffectChannels[channel]);
    platform::DestroyVoice(EffectChannels[channel]);
    EffectChannels[channel] = -1;
}

// Frees the channels whose sound has ended; true when any channel still plays.
bool ReclaimFinished() {
    bool any = false;
    for (int i = 0; i < kEffectChannels; ++i) {
        if (EffectChannels[i] < 0) continue;
        if (platform::VoicePlaying(EffectChannels[i])) {
            any = true;
        } else {
            ReleaseChannel(i);
        }
    }
    return any;
}

int LowestFreeChannel() {
    for (int i = 0; i < kEffectChannels; ++i) {
        if (EffectChannels[i] < 0) return i;
    }
    return -1;
}

// The sample rate of a sound's format, or 0 when it must not be played.
int PlayableRate(const SoundFormat& f) {
    if (f.channels * f.bitsPerSample / 8 != f.blockAlign) return 0;
    return formats::RateCodeToHz(f.rateCode);
}

// `memory` holds the samples, or is null to read them from the pack at `position`.
int16_t FillChannel(const uint8_t* memory, int32_t position, const SoundFormat& format,
                    int32_t size, bool loop) {
    if (WaitingForSilence == 1 || PlayBusy == 1) return -1;
    BusyScope busy;
    const int rate = PlayableRate(format);
    if (rate == 0) return -1;

    int channel = -1;
    for (;;) {
        if (SoundDeviceReady == 1) ReclaimFinished();
        channel = SoundDeviceReady == 1 ? LowestFreeChannel() : 0;
        if (channel >= 0) break;
        // All ten play: let the window work and wait for the first to end.
        shell::ProcessMessages();
        platform::YieldThread();
    }
    if (SoundDeviceReady != 1) InitSoundDevice();
    if (SoundDeviceReady != 1) return -1;

    std::vector<uint8_t> fromFile;
    if (memory == nullptr) {
        // Checked before the allocation: a broken entry must not ask for memory the file
        // cannot fill (it used to allocate the claimed size first).
        if (!PackHoldsBlock(position, size)) return -1;
        try {
            fromFile.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            return -1;
        }
        if (!ReadPackBytes(position, fromFile.data(), size)) return -1;
        memory = fromFile.data();
    }
    const platform::VoiceId voice = platform::CreateVoice(
        memory, static_cast<size_t>(size), format.channels, format.bitsPerSample, rate, loop);
    if (voice == platform::kNoVoice) return -1;
    EffectChannels[channel] = voice;
    platform::SetVoiceAttenuation(voice, EffectsAttenuation);
    platform::RewindVoice(voice);
    platform::PlayVoice(voice, loop);
    return static_cast<int16_t>(channel);
}

}  // namespace

void InitSoundDevice() {
    if (platform::AudioDeviceOpen()) ReleaseSoundDevice();
    if (!platform::OpenAudioDevice()) {
        SoundDeviceReady = 0;
        return;
    }
    SoundDeviceReady = 1;
    if (!SampleMemory[formats::kSeaSoundNumber].empty() && SeaBuffer < 0) BuildSeaBuffer();
}

void ReleaseSoundDevice() {
    for (int i = 0; i < kEffectChannels; ++i) ReleaseChannel(i);
    StopSeaLoop();
    ReleaseSeaBuffer();
    platform::CloseAudioDevice();
    SoundDeviceReady = 0;
}

int16_t PlayEffect(int16_t number, bool loop) {
    if (OnEffectRequested != nullptr) OnEffectRequested(number);
    if (shell::SettingsRecord.MasterVolume == 0 || shell::SettingsRecord.EffectsVolume == 0) {
        return -1;
    }
    if (!IsPlayable(number)) return -1;
    const SoundEntry& entry = SoundDirectory[number];
    const std::vector<uint8_t>& slot = SampleMemory[number];
    if (!slot.empty())
        return FillChannel(slot.data(), entry.position, entry.format, entry.size, loop);
    return FillChannel(nullptr, entry.position, entry.format, entry.size, loop);
}

bool AnySoundPlaying() {
    if (SoundDeviceReady != 1) return false;
    return ReclaimFinished();
}

void WaitForSilence() {
    if (SoundDeviceReady != 1 || !AnySoundPlaying()) return;
    WaitingForSilence = 1;
    while (AnySoundPlaying()) {
        shell::ProcessMessages();
        platform::YieldThread();
    }
    WaitingForSilence = 0;
}

void StopSound(int16_t channel) {
    if (channel == -1) {
        for (int i = 0; i < kEffectChannels; ++i) ReleaseChannel(i);
    } else if (channel >= 0 && channel < kEffectChannels) {
        ReleaseChannel(channel);
    }
}

void StartSeaLoop() {
    if (SeaBuffer < 0 || shell::SettingsRecord.SeaVolume == 0 || SeaLoopOn != 0) return;
    SeaAttenuation = VolumeStepToAttenuation(shell::SettingsRecord.SeaVolume);
    platform::SetVoiceAttenuation(SeaBuffer, SeaAttenuation);
    platform::RewindVoice(SeaBuffer);
    platform::PlayVoice(SeaBuffer, true);
    SeaLoopOn = 1;
}

void StopSeaLoop() {
    if (SeaLoopOn != 1) return;
    SeaLoopOn = 0;
    if (SeaBuffer >= 0) platform::StopVoice(SeaBuffer);
}

bool SeaBufferExists() {
    return SeaBuffer >= 0;
}

void BuildSeaBuffer() {
    const std::vector<uint8_t>& block = SampleMemory[formats::kSeaSoundNumber];
    if (block.empty() || SeaBuffer >= 0) return;
    const SoundFormat& format = SoundDirectory[formats::kSeaSoundNumber].format;
    const int rate = PlayableRate(format);
    if (rate == 0) return;
    if (SoundDeviceReady != 1) {
        InitSoundDevice();
        if (SoundDeviceReady != 1) return;
        // Setting the device up builds the sea buffer already; a second one would leak.
        if (SeaBuffer >= 0) return;
    }
    SeaBuffer = platform::CreateVoice(block.data(), block.size(), format.channels,
                                      format.bitsPerSample, rate, true);
}

void ReleaseSeaBuffer() {
    if (SeaBuffer < 0) return;
    platform::StopVoice(SeaBuffer);
    platform::DestroyVoice(SeaBuffer);
    SeaBuffer = -1;
}

}  // namespace soundfx
