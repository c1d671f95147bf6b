// The audio device and our own mixer: a fixed set of voices, each holding PCM converted once
// to the device format, played once or looped at its own attenuation, mixed with saturation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Device format: 44100 Hz, stereo, signed 16-bit. Three of the four pack rates divide 44100
// (11025, 22050, 44100), and 16 bits is what the packs hold, so nothing is lost.
constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;
// Frames per device period: 26.1 ms. SDL asks a sound server for one period of buffered
// audio, and a server's guidance is 25 ms or more to stay fed when the machine is busy; 512
// frames (11.6 ms) broke up under load. A hop still follows its key within about 40 ms.
constexpr int kAudioPeriodFrames = 1152;
// Voice slots: ten effect channels, the sea loop and room to spare.
constexpr int kMaxVoices = 16;
// Gains are fixed-point with 16 fraction bits: 65536 is 1.0.
constexpr int32_t kUnityGain = 65536;

using VoiceId = int;  // 0..kMaxVoices-1, or -1 for none
constexpr VoiceId kNoVoice = -1;

// ---- Device ----

// Starts SDL's audio and opens the default device, running; false when there is none.
bool OpenAudioDevice();
// Destroys every voice, closes the device and quits SDL's audio; safe to call twice.
void CloseAudioDevice();
bool AudioDeviceOpen();
// Holds or resumes the device's callback (tests and benchmarks drive RenderVoices themselves).
void SetAudioPaused(bool paused);

// ---- Voices (only while the device is open) ----

// A stopped voice at position 0 from raw PCM (8-bit unsigned or 16-bit signed little-endian,
// 1 or 2 channels, 8000..44100 Hz); `looping` makes the resampler join the end to the start.
// kNoVoice when the device is closed, the format is unsupported or no whole frame is given.
VoiceId CreateVoice(const uint8_t* pcm, size_t bytes, int channels, int bitsPerSample, int rate,
                    bool looping);
// Stops and frees a voice; nothing for kNoVoice or a free slot.
void DestroyVoice(VoiceId voice);
// Plays from the current position (from the start when it had reached the end).
void PlayVoice(VoiceId voice, bool loop);
// Stops a voice, keeping its position.
void StopVoice(VoiceId voice);
void RewindVoice(VoiceId voice);
// True while a voice plays; a one-shot voice stops by itself at its end.
bool VoicePlaying(VoiceId voice);
// Volume in 1/100 dB (0 full, negative quieter; -10000 and below is silence).
void SetVoiceAttenuation(VoiceId voice, int32_t centibels);
// Frames of device-format audio the voice holds, and the next frame it plays.
size_t VoiceFrames(VoiceId voice);
size_t VoicePosition(VoiceId voice);
// Slots holding a voice.
int VoicesInUse();

// Gain of the whole output, per side (kUnityGain = 1.0); kept across device closes. Stands in
// for the system volume where there is no system control.
void SetOutputGain(int32_t left, int32_t right);

// ---- The mixer's arithmetic (pure, for tests and benchmarks) ----

// 10^(centibels / 2000) as a fixed-point gain.
int32_t AttenuationToGain(int32_t centibels);
// Adds `frames` stereo frames of `src`, scaled by the two gains and rounded, into `acc`.
void MixInto(int32_t* acc, const int16_t* src, size_t frames, int32_t gainLeft, int32_t gainRight);
// Clamps `samples` accumulated values to 16 bits (saturating instead of wrapping).
void Saturate(const int32_t* acc, int16_t* out, size_t samples);
// Converts raw PCM to interleaved stereo 16-bit at kAudioRate (linear interpolation); with
// `looping` the last frame interpolates towards the first. Empty for an unsupported format.
std::vector<int16_t> ConvertToDeviceFormat(const uint8_t* pcm, size_t bytes, int channels,
                                           int bitsPerSample, int rate, bool looping);
// Mixes every playing voice into `out` (`frames` stereo frames) as the device callback does.
void RenderVoices(int16_t* out, size_t frames);

}  // namespace platform
