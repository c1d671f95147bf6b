// The three volume settings: attenuations of our own buffers and the system master volume.
#pragma once

#include <cstdint>

namespace soundfx {

// step x 250 - 2500, in 1/100 dB.
constexpr int32_t VolumeStepToAttenuation(int step) { return step * 250 - 2500; }
// 0 for step 0, else step x 6553 + 5.
constexpr uint16_t VolumeStepToMixer(int step) {
    return step <= 0 ? 0 : static_cast<uint16_t>(step * 6553 + 5);
}

// The step (0..10) whose mixer value lies nearest `mixer`, the quieter one of two as near;
// step 0 only for a silent system, which a first start must never make of a quiet one.
constexpr uint8_t VolumeStepNearest(uint16_t mixer) {
    uint8_t best = 0;
    for (uint8_t step = 1; step <= 10; ++step) {
        const int d = VolumeStepToMixer(step) - mixer, bestD = VolumeStepToMixer(best) - mixer;
        if ((d < 0 ? -d : d) < (bestD < 0 ? -bestD : bestD)) best = step;
    }
    return best == 0 && mixer > 0 ? 1 : best;
}

extern uint8_t MasterVolumeControl;   // 1 while the system control is open
extern uint16_t SavedMasterVolume;    // the player's own level (first channel) at start-up

// Opens the system's master volume control and remembers the player's level.
bool OpenMasterVolume();
bool GetMasterVolume(uint16_t& left, uint16_t& right);
// The player's own level under whatever a game of ours set (a mono control leaves `right`).
bool GetPlayerMasterVolume(uint16_t& left, uint16_t& right);
bool SetMasterVolume(uint16_t left, uint16_t right);
// In the background the player's own level is back; on return "Gesamt" again.
void YieldMasterVolume();
void ReclaimMasterVolume();
// Puts the player's level back where the mixer still holds ours, and closes the control;
// safe to call twice.
void CloseMasterVolume();
void SetEffectsVolume(int32_t attenuation);
void SetSeaVolume(int32_t attenuation);

}  // namespace soundfx
