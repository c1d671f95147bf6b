// Placeholder until the sound module lands: lets the other modules link.
#include "soundfx/sound.h"
#include "soundfx/soundpack.h"
#include "soundfx/volume.h"
namespace soundfx {
// Gives the sound module a permanently silent form: no pack loads, no device becomes ready, and
// IsPlayable refuses every number. Apart from PlayEffect, which still notifies the observer, the
// functions have no effect.
uint8_t SoundPackState = 0;
SoundEntry SoundDirectory[kSoundSlots] = {};
int32_t SoundHeaderCount = 0, SoundHighestNumber = 0;
std::vector<uint8_t> SampleMemory[kSoundSlots];
void LoadSoundPack(const std::string&, bool) {}
void LoadStaticSound(int16_t) {}
void CloseSoundPack() {}
bool IsPlayable(int) { return false; }
bool ReadPackBytes(int32_t, uint8_t*, int32_t) { return false; }
uint8_t SoundDeviceReady = 0, SeaLoopOn = 0, PlayBusy = 0, WaitingForSilence = 0;
int32_t EffectsAttenuation = 0, SeaAttenuation = 0;
EffectObserver OnEffectRequested = nullptr;
void InitSoundDevice() {}
void ReleaseSoundDevice() {}
// The observer hears of the request before the refusal, as in sound.cpp, so PlayEffect(3) calls
// OnEffectRequested(3) and then returns -1, meaning no channel.
int16_t PlayEffect(int16_t number, bool) {
    if (OnEffectRequested) OnEffectRequested(number);
    return -1;
}
bool AnySoundPlaying() { return false; }
// Returns at once, in step with AnySoundPlaying being false.
void WaitForSilence() {}
void StopSound(int16_t) {}
void StartSeaLoop() {}
void StopSeaLoop() {}
bool SeaBufferExists() { return false; }
void BuildSeaBuffer() {}
void ReleaseSeaBuffer() {}
uint8_t MasterVolumeControl = 0;
uint16_t SavedMasterVolume = 65535;
bool OpenMasterVolume() { return false; }
// Both reference arguments stay unwritten, so callers must test the result before reading them.
bool GetMasterVolume(uint16_t&, uint16_t&) { return false; }
bool SetMasterVolume(uint16_t, uint16_t) { return false; }
void CloseMasterVolume() {}
void SetEffectsVolume(int32_t) {}
void SetSeaVolume(int32_t) {}
}  // namespace soundfx
