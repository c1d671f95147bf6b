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

// The highest step (0..10) whose mixer value is not above `mixer`.
constexpr uint8_t VolumeStepAtOrBelow(uint16_t mixer) {
    uint8_t step = 10;
    while (step > 0 && VolumeStepToMixer(step) > mixer) --step;
    return step;
}

extern uint8_t MasterVolumeControl;   // 1 while the system control is open
extern uint16_t SavedMasterVolume;    // the system value found at start-up

// Opens the system's master volume control and remembers its value.
bool OpenMasterVolume();
bool GetMasterVolume(uint16_t& left, uint16_t& right);
bool SetMasterVolume(uint16_t left, uint16_t right);
// Puts the saved value back and closes the control; safe to call twice.
void CloseMasterVolume();
void SetEffectsVolume(int32_t attenuation);
void SetSeaVolume(int32_t attenuation);

}  // namespace soundfx
