// Our mixer: the voices, their conversion to the device format and the mix with saturation.
// No device of its own: the SDL device or the web page's audio calls MixVoicesLocked.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "platform/audio.h"
#include "platform/audio_device.h"

namespace platform {

namespace {

// Frames mixed per pass of the callback's loop; the accumulators are sized for it.
constexpr size_t kChunkFrames = 1024;

struct Voice {
    std::vector<int16_t> pcm;   // interleaved stereo at kAudioRate
    size_t frames = 0;          // pcm.size() / 2
    size_t position = 0;        // next frame to play
    int32_t gain = kUnityGain;  // from the voice's attenuation
    bool used = false;
    bool playing = false;
    bool loop = false;
};

struct MixerState {
    Voice voices[kMaxVoices];              // the slots; `used` tells which hold a voice
    int32_t outLeft = kUnityGain;          // output gain of the left side
    int32_t outRight = kUnityGain;         // output gain of the right side
    int32_t acc[kChunkFrames * 2] = {};    // the accumulators of one chunk
};

// Built on first use and never destroyed, so it outlives every static finaliser that
// may still release voices while the program ends.
MixerState& State() {
    static MixerState* state = new MixerState();
    return *state;
}

// Keeps the device's callback out for a scope.
class DeviceLock {
  public:
    DeviceLock() { device::Lock(); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    ~DeviceLock() { device::Unlock(); }
};

Voice* Slot(VoiceId voice) {
    if (voice < 0 || voice >= kMaxVoices) return nullptr;
    Voice& v = State().voices[voice];
    return v.used ? &v : nullptr;
}

int32_t CombinedGain(int32_t voiceGain, int32_t outputGain) {
    return static_cast<int32_t>((static_cast<int64_t>(voiceGain) * outputGain) >> 16);
}

// Adds up to `frames` frames of one voice to the accumulators, looping or ending it.
void MixVoice(Voice& v, int32_t* acc, size_t frames, int32_t outLeft, int32_t outRight) {
    const int32_t left = CombinedGain(v.gain, outLeft);
    const int32_t right = CombinedGain(v.gain, outRight);
    while (frames > 0 && v.playing) {
        if (v.position >= v.frames) {
            if (v.loop && v.frames > 0) {
                v.position = 0;
            } else {
                v.playing = false;
                break;
            }
        }
        const size_t n = std::min(frames, v.frames - v.position);
        MixInto(acc, v.pcm.data() + 2 * v.position, n, left, right);
        v.position += n;
        acc += 2 * n;
        frames -= n;
        // A one-shot voice that just reached its end reports silence at once.
        if (v.position >= v.frames && !v.loop) v.playing = false;
    }
}

void Render(MixerState& s, int16_t* out, size_t frames) {
    while (frames > 0) {
        const size_t n = std::min(frames, kChunkFrames);
        std::fill(s.acc, s.acc + 2 * n, 0);
        for (Voice& v : s.voices) {
            if (v.used && v.playing) MixVoice(v, s.acc, n, s.outLeft, s.outRight);
        }
        Saturate(s.acc, out, 2 * n);
        out += 2 * n;
        frames -= n;
    }
}

int32_t SampleAt(const uint8_t* frame, int channel, int bitsPerSample) {
    if (bitsPerSample == 8) return (static_cast<int32_t>(frame[channel]) - 128) * 256;
    const uint8_t* p = frame + 2 * channel;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

}  // namespace

// ---- The mixer's arithmetic ----

int32_t AttenuationToGain(int32_t centibels) {
    if (centibels >= 0) return kUnityGain;
    if (centibels <= -10000) return 0;
    return static_cast<int32_t>(std::lround(kUnityGain * std::pow(10.0, centibels / 2000.0)));
}

void MixInto(int32_t* acc, const int16_t* src, size_t frames, int32_t gainLeft, int32_t gainRight) {
    for (size_t i = 0; i < frames; ++i) {
        acc[2 * i] +=
            static_cast<int32_t>((static_cast<int64_t>(src[2 * i]) * gainLeft + 32768) >> 16);
        acc[2 * i + 1] +=
            static_cast<int32_t>((static_cast<int64_t>(src[2 * i + 1]) * gainRight + 32768) >> 16);
    }
}

void Saturate(const int32_t* acc, int16_t* out, size_t samples) {
    for (size_t i = 0; i < samples; ++i) {
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(acc[i], -32768, 32767));
    }
}

std::vector<int16_t> ConvertToDeviceFormat(const uint8_t* pcm, size_t bytes, int channels,
                                           int bitsPerSample, int rate, bool looping) {
    if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16) ||
        rate < 8000 || rate > kAudioRate || pcm == nullptr) {
        return {};
    }
    const size_t frameBytes = static_cast<size_t>(channels * bitsPerSample / 8);
    const size_t inFrames = bytes / frameBytes;
    if (inFrames == 0) return {};
    const uint64_t r = static_cast<uint64_t>(rate);
    const size_t outFrames = static_cast<size_t>((inFrames * uint64_t{kAudioRate} + r / 2) / r);
    std::vector<int16_t> out(2 * outFrames);
    for (size_t j = 0; j < outFrames; ++j) {
        // Source position j * rate / kAudioRate as a whole frame and a remainder.
        const uint64_t num = j * r;
        const size_t index = std::min<size_t>(static_cast<size_t>(num / kAudioRate), inFrames - 1);
        const int64_t frac = static_cast<int64_t>(num % kAudioRate);
        const size_t next = index + 1 < inFrames ? index + 1 : (looping ? 0 : index);
        const uint8_t* a = pcm + index * frameBytes;
        const uint8_t* b = pcm + next * frameBytes;
        for (int ch = 0; ch < 2; ++ch) {
            const int source = channels == 1 ? 0 : ch;
            const int64_t sa = SampleAt(a, source, bitsPerSample);
            const int64_t sb = SampleAt(b, source, bitsPerSample);
            int64_t delta = (sb - sa) * frac;
            delta = delta >= 0 ? (delta + kAudioRate / 2) / kAudioRate
                               : -((-delta + kAudioRate / 2) / kAudioRate);
            out[2 * j + static_cast<size_t>(ch)] = static_cast<int16_t>(sa + delta);
        }
    }
    return out;
}

void RenderVoices(int16_t* out, size_t frames) {
    DeviceLock lock;
    Render(State(), out, frames);
}

void MixVoicesLocked(int16_t* out, size_t frames) { Render(State(), out, frames); }

void ClearVoices() {
    for (Voice& v : State().voices) v = Voice{};
}

// ---- Voices ----

VoiceId CreateVoice(const uint8_t* pcm, size_t bytes, int channels, int bitsPerSample, int rate,
                    bool looping) {
    MixerState& s = State();
    if (!device::IsOpen()) return kNoVoice;
    std::vector<int16_t> converted;
    try {
        converted = ConvertToDeviceFormat(pcm, bytes, channels, bitsPerSample, rate, looping);
    } catch (const std::bad_alloc&) {
        return kNoVoice;
    }
    if (converted.empty()) return kNoVoice;
    DeviceLock lock;
    for (VoiceId id = 0; id < kMaxVoices; ++id) {
        Voice& v = s.voices[id];
        if (v.used) continue;
        v.pcm = std::move(converted);
        v.frames = v.pcm.size() / 2;
        v.position = 0;
        v.gain = kUnityGain;
        v.playing = false;
        v.loop = false;
        v.used = true;
        return id;
    }
    return kNoVoice;
}

void DestroyVoice(VoiceId voice) {
    std::vector<int16_t> released;  // freed after the lock is given back
    {
        DeviceLock lock;
        Voice* v = Slot(voice);
        if (v == nullptr) return;
        released.swap(v->pcm);
        *v = Voice{};
    }
}

void PlayVoice(VoiceId voice, bool loop) {
    DeviceLock lock;
    Voice* v = Slot(voice);
    if (v == nullptr) return;
    if (v->position >= v->frames) v->position = 0;
    v->loop = loop;
    v->playing = true;
}

void StopVoice(VoiceId voice) {
    DeviceLock lock;
    if (Voice* v = Slot(voice)) v->playing = false;
}

void RewindVoice(VoiceId voice) {
    DeviceLock lock;
    if (Voice* v = Slot(voice)) v->position = 0;
}

bool VoicePlaying(VoiceId voice) {
    DeviceLock lock;
    const Voice* v = Slot(voice);
    return v != nullptr && v->playing;
}

void SetVoiceAttenuation(VoiceId voice, int32_t centibels) {
    const int32_t gain = AttenuationToGain(centibels);
    DeviceLock lock;
    if (Voice* v = Slot(voice)) v->gain = gain;
}

size_t VoiceFrames(VoiceId voice) {
    DeviceLock lock;
    const Voice* v = Slot(voice);
    return v != nullptr ? v->frames : 0;
}

size_t VoicePosition(VoiceId voice) {
    DeviceLock lock;
    const Voice* v = Slot(voice);
    return v != nullptr ? v->position : 0;
}

int VoicesInUse() {
    int n = 0;
    for (const Voice& v : State().voices) n += v.used ? 1 : 0;
    return n;
}

void SetOutputGain(int32_t left, int32_t right) {
    const int32_t l = std::clamp<int32_t>(left, 0, kUnityGain);
    const int32_t r = std::clamp<int32_t>(right, 0, kUnityGain);
    DeviceLock lock;
    State().outLeft = l;
    State().outRight = r;
}

}  // namespace platform
