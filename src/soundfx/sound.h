// Sound playback: ten effect channels, the looping sea ambience, the device's life cycle.
#pragma once

#include <cstdint>

namespace soundfx {

constexpr int kEffectChannels = 10;

extern uint8_t SoundDeviceReady;    // 1 once the device is set up
extern uint8_t SeaLoopOn;           // 1 while the sea loop was started and not stopped
extern int32_t EffectsAttenuation;  // 1/100 dB for new effect channels
extern int32_t SeaAttenuation;      // 1/100 dB of the sea buffer
extern uint8_t PlayBusy;            // 1 while a channel is being filled
extern uint8_t WaitingForSilence;   // 1 while WaitForSilence waits

// The voice each effect channel plays, and the looping voice of the sea sound; -1 for none.
extern int32_t EffectChannels[kEffectChannels];
extern int32_t SeaBuffer;

// Observer of every effect request (tests and the soak run watch what the game asks for).
using EffectObserver = void (*)(int16_t number);
extern EffectObserver OnEffectRequested;

// Sets up the device (releasing an old one first); SoundDeviceReady tells the outcome.
void InitSoundDevice();
// Stops and releases every sound object and the device; safe to call twice.
void ReleaseSoundDevice();
// Plays an effect once (or looped); the channel 0..9, or -1 when nothing plays.
int16_t PlayEffect(int16_t number, bool loop = false);
// True while an effect channel plays; reclaims finished channels.
bool AnySoundPlaying();
// Returns when no effect plays any more.
void WaitForSilence();
// -1 stops every effect channel, 0..9 one channel.
void StopSound(int16_t channel);
void StartSeaLoop();
void StopSeaLoop();
// True when the sea sound has a buffer of its own.
bool SeaBufferExists();
// Builds the sea buffer from the sea sample in memory (device set up if needed).
void BuildSeaBuffer();
// Releases the sea buffer.
void ReleaseSeaBuffer();

// Closes the device, the pack and the system control and puts every value of the sound
// module, the effect observer too, back to its start-up value (for tests).
void ResetSoundState();

}  // namespace soundfx
