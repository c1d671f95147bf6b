// The system master volume: ALSA's simple mixer element "Master" (playback volume) of the
// card "default", its values scaled to 0..65535. No control gives false everywhere.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Installs an empty ALSA error handler so that ALSA never prints to the terminal.
void SilenceAlsaErrors();

// Where the note of the player's own level is kept: the per-user data folder (empty: no
// note). Set it before StartVolumeWatcher, whose process takes a copy.
void SetVolumeNoteFolder(const std::string& folder);

// Opens the control; `channels` is 1 for a mono element, else 2. False when there is none.
// A note left by copies of the game that all ended without giving the level back puts the
// player's level back first, where the mixer still holds theirs.
bool OpenSystemVolume(int& channels);
// Reads the first (and, for two channels, the second) channel; false on failure.
bool ReadSystemVolume(uint16_t& left, uint16_t& right);
// The player's own level: in each channel that holds a game's level, the level from before
// it; elsewhere what the mixer holds. False when the control cannot be read.
bool PlayerSystemVolume(uint16_t& left, uint16_t& right);
// Writes the first channel and, for two channels, every other channel; false on failure.
// The player's level is noted and told to the watcher before the mixer changes.
bool WriteSystemVolume(uint16_t left, uint16_t right);
// The player's level back in each channel that still holds what the game wrote (unless
// another copy of the game holds the mixer); the control stays open. Nothing when not held.
void GiveBackSystemVolume();
// True from a write until the level is given back.
bool HoldsSystemVolume();
// Gives the level back and closes the control; safe to call twice.
void CloseSystemVolume();

// Starts the watcher: a small process, in a session of its own, that gives the player's level
// back when this process ends while holding the mixer (a kill, a crash), by the same rule as
// GiveBackSystemVolume. Call before any thread exists (it forks); it ends with us. False when
// it could not be started. Safe to call twice.
bool StartVolumeWatcher();
// At the program's end: lets the watcher go (it does its job if the mixer is still held)
// and waits briefly for it, so that no finished process is left for the system to collect.
void StopVolumeWatcher();

// A system volume control as the functions above use it, in its own raw steps from `min` to
// `max` (the 16-bit scale above is only how the game speaks of them: a level the player left
// comes back in the control's own step, exactly). Tests put in a control of their own.
struct SystemVolumeOps {
    bool (*open)(int& channels, long& min, long& max);
    bool (*read)(long& left, long& right);
    bool (*write)(long left, long right);
    void (*close)();
};
// Replaces the ALSA control (nullptr puts it back); only while the control is closed.
void UseSystemVolumeOps(const SystemVolumeOps* ops);

// Scaling between an element's raw range and 0..65535, rounded to the nearest step.
uint16_t ScaleToMixer(long raw, long min, long max);
long ScaleFromMixer(uint16_t value, long min, long max);

}  // namespace platform
