// The system master volume: ALSA's simple mixer element "Master" (playback volume) of the
// card "default", its values scaled to 0..65535. No control gives false everywhere.
#pragma once

#include <cstdint>

namespace platform {

// Installs an empty ALSA error handler so that ALSA never prints to the terminal.
void SilenceAlsaErrors();

// Opens the control; `channels` is 1 for a mono element, else 2. False when there is none.
bool OpenSystemVolume(int& channels);
// Reads the first (and, for two channels, the second) channel; false on failure.
bool ReadSystemVolume(uint16_t& left, uint16_t& right);
// Writes the first channel and, for two channels, every other channel; false on failure.
bool WriteSystemVolume(uint16_t left, uint16_t right);
// Closes the control; safe to call twice. The watcher takes a close to mean that the owner
// has put back what it wanted.
void CloseSystemVolume();

// Starts the watcher: a small process that puts the system volume found at the opening back
// when this process ends without having closed the control (a kill, a crash), unless someone
// changed the volume since we last set it. Call before any thread exists (it forks); it ends
// with us. False when it could not be started. Safe to call twice.
bool StartVolumeWatcher();
// At the program's end: lets the watcher go (it does its job if the control is still open)
// and waits briefly for it, so that no finished process is left for the system to collect.
void StopVolumeWatcher();

// A system volume control as the functions above use it; tests put in a control of their own.
struct SystemVolumeOps {
    bool (*open)(int& channels);
    bool (*read)(uint16_t& left, uint16_t& right);
    bool (*write)(uint16_t left, uint16_t right);
    void (*close)();
};
// Replaces the ALSA control (nullptr puts it back); only while the control is closed.
void UseSystemVolumeOps(const SystemVolumeOps* ops);

// Scaling between an element's raw range and 0..65535, rounded to the nearest step.
uint16_t ScaleToMixer(long raw, long min, long max);
long ScaleFromMixer(uint16_t value, long min, long max);

}  // namespace platform
