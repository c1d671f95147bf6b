// Between our mixer's voices and the device that plays them: each device backend (SDL's on
// the desktop, the page's audio on the web) defines the hooks in `device`, and its callback
// takes the mixed output from MixVoicesLocked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

namespace device {
// True while a device is open: voices can be made only then.
bool IsOpen();
// Keeps the device's callback out while the voices change (nothing without a device).
void Lock();
void Unlock();
}  // namespace device

// Mixes `frames` stereo frames of every playing voice into `out`; the caller holds the lock.
void MixVoicesLocked(int16_t* out, size_t frames);
// Frees every voice; for a device being closed, whose callback no longer runs.
void ClearVoices();

}  // namespace platform
