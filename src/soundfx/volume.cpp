// Volume control: the attenuations of our own buffers, the system master volume, and the
// module's finaliser that puts the system volume back on every way out of the program.
#include "soundfx/volume.h"

#include "core/settings.h"
#include "platform/audio.h"
#include "platform/mixer.h"
#include "soundfx/sound.h"

namespace soundfx {

uint8_t MasterVolumeControl = 0;
uint16_t SavedMasterVolume = 65535;

namespace {

int ControlChannels = 0;  // 1 or 2 while the system control is open
bool Yielded = false;     // in the background, the player's level given back

// A mixer value 0..65535 as our own output gain (65535 is unity).
int32_t OutputGainOf(uint16_t value) {
    return static_cast<int32_t>((static_cast<int64_t>(value) * platform::kUnityGain + 32767) /
                                65535);
}

// Runs when the program ends, also through exit() and the fatal error paths that skip the
// normal shut-down: the sound objects go, the system volume is put back.
struct SoundFinaliser {
    SoundFinaliser() = default;
    SoundFinaliser(const SoundFinaliser&) = delete;
    SoundFinaliser& operator=(const SoundFinaliser&) = delete;
    ~SoundFinaliser() {
        ReleaseSoundDevice();
        CloseMasterVolume();
    }
};
SoundFinaliser Finaliser;

}  // namespace

bool OpenMasterVolume() {
    // Opening twice would save our own value as the one to put back.
    if (MasterVolumeControl == 1) return true;
    int channels = 0;
    if (!platform::OpenSystemVolume(channels)) return false;
    ControlChannels = channels;
    MasterVolumeControl = 1;
    // The system control does the work now; our output stays at full.
    platform::SetOutputGain(platform::kUnityGain, platform::kUnityGain);
    uint16_t left = 0;
    uint16_t right = 0;
    if (GetPlayerMasterVolume(left, right)) SavedMasterVolume = left;
    return true;
}

bool GetPlayerMasterVolume(uint16_t& left, uint16_t& right) {
    if (MasterVolumeControl == 0) return false;
    uint16_t first = 0;
    uint16_t second = 0;
    if (!platform::PlayerSystemVolume(first, second)) return false;
    left = first;
    if (ControlChannels == 2) right = second;
    return true;
}

bool GetMasterVolume(uint16_t& left, uint16_t& right) {
    if (MasterVolumeControl == 0) return false;
    uint16_t first = 0;
    uint16_t second = 0;
    if (!platform::ReadSystemVolume(first, second)) return false;
    left = first;
    if (ControlChannels == 2) right = second;
    return true;
}

bool SetMasterVolume(uint16_t left, uint16_t right) {
    if (MasterVolumeControl == 0) {
        // No system control: "Gesamt" scales our own output instead. The answer stays false,
        // as for every mixer operation without a control.
        platform::SetOutputGain(OutputGainOf(left), OutputGainOf(right));
        return false;
    }
    uint16_t first = 0;
    uint16_t second = 0;
    if (!platform::ReadSystemVolume(first, second)) return false;
    first = left;
    if (ControlChannels == 2) second = right;
    return platform::WriteSystemVolume(first, second);
}

void YieldMasterVolume() {
    if (MasterVolumeControl == 0 || !platform::HoldsSystemVolume()) return;
    platform::GiveBackSystemVolume();
    Yielded = true;
}

void ReclaimMasterVolume() {
    if (MasterVolumeControl == 0 || !Yielded) return;
    Yielded = false;
    const uint16_t m = VolumeStepToMixer(shell::SettingsRecord.MasterVolume);
    SetMasterVolume(m, m);
}

void CloseMasterVolume() {
    // Each channel as the player had it, and only where the mixer still holds our value:
    // a player who turned the desktop's volume during the game keeps that level.
    if (MasterVolumeControl == 1) platform::CloseSystemVolume();
    MasterVolumeControl = 0;
    ControlChannels = 0;
    Yielded = false;
}

void SetEffectsVolume(int32_t attenuation) {
    EffectsAttenuation = attenuation;
    if (SoundDeviceReady != 1) return;
    for (int32_t voice : EffectChannels) {
        if (voice >= 0) platform::SetVoiceAttenuation(voice, attenuation);
    }
}

void SetSeaVolume(int32_t attenuation) {
    SeaAttenuation = attenuation;
    if (SeaBuffer >= 0) platform::SetVoiceAttenuation(SeaBuffer, attenuation);
}

}  // namespace soundfx
