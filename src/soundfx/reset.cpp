// The sound module's reset to its start-up values.
#include "platform/audio.h"
#include "soundfx/sound.h"
#include "soundfx/soundpack.h"
#include "soundfx/volume.h"

namespace soundfx {

void ResetSoundState() {
    // The close routines free the voices, the device, the pack file, the samples and the
    // system control, and leave their private bookkeeping at its start-up values.
    ReleaseSoundDevice();
    CloseSoundPack();
    CloseMasterVolume();
    SoundDeviceReady = 0;
    SeaLoopOn = 0;
    EffectsAttenuation = 0;
    SeaAttenuation = 0;
    PlayBusy = 0;
    WaitingForSilence = 0;
    OnEffectRequested = nullptr;
    for (int32_t& voice : EffectChannels) voice = -1;
    SeaBuffer = -1;
    SoundPackState = 0;
    for (SoundEntry& e : SoundDirectory) e = SoundEntry{};
    SoundHeaderCount = 0;
    SoundHighestNumber = 0;
    MasterVolumeControl = 0;
    SavedMasterVolume = 65535;
    // Without a system control "Gesamt" scales our own output; a fresh start has it at full.
    platform::SetOutputGain(platform::kUnityGain, platform::kUnityGain);
}

}  // namespace soundfx
