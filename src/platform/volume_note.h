// The note of the player's own system volume: a small file in the per-user data folder,
// written before a copy of the game changes the mixer and cleared when the last copy gives
// the level back. Every copy of the game, its watcher, and the next start after a kill that
// took all of them read it, so the player's level is never lost to a game's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Two channels in the control's own raw steps; a mono control counts its one value twice.
struct VolumePair {
    long c[2] = {0, 0};
};
inline bool operator==(VolumePair a, VolumePair b) { return a.c[0] == b.c[0] && a.c[1] == b.c[1]; }
inline bool operator!=(VolumePair a, VolumePair b) { return !(a == b); }

// What the file says; `present` is false for a missing, empty or damaged note.
struct VolumeNote {
    bool present = false;
    VolumePair saved;  // the player's own level
    VolumePair set;    // what a copy of the game wrote last (as the mixer holds it)
    VolumePair was;    // what the mixer held just before that write
};

// What one copy of the game (or its watcher, for it) knows of its own writes.
struct OwnVolume {
    bool held = false;  // our level is in the mixer, or about to be
    VolumePair saved;   // the player's level when we last wrote
    VolumePair last;    // our last write, as the mixer held it afterwards
    VolumePair pending; // the value we are about to write (equals `last` once written)
};

// ---- The rules (pure) ----

// The player's own level in each channel, given what the mixer holds now: where that is a
// game's level (ours, or the one noted), the level noted (or saved) before it; else the
// mixer's own value, which the player set.
VolumePair PlayerLevel(VolumePair now, const OwnVolume& own, const VolumeNote& note);
// What the mixer should hold when the last copy lets go: the player's level in each channel
// that still holds a game's level, `now` in the others. False when that changes nothing.
bool LevelToRestore(VolumePair now, const OwnVolume& own, const VolumeNote& note,
                    VolumePair& restored);

// The note as text and back; a note that does not parse whole is damaged (false).
std::string FormatVolumeNote(const VolumeNote& note);
bool ParseVolumeNote(const char* text, size_t length, VolumeNote& note);

// ---- The file ----

// Opens (creating, mode 0600) the note in `folder` without following a link; -1 when the
// folder is empty or the place holds anything but a regular file of ours.
int OpenVolumeNote(const std::string& folder);
void CloseVolumeNote(int& fd);
// The note's lock, held for each look-and-change; waits for another copy's.
void LockVolumeNote(int fd, bool locked);
// A mark held while this copy's level is in the mixer; OthersHoldVolume asks whether another
// process has one. Marks go with their process, also after a SIGKILL.
void MarkHoldingVolume(int fd, bool holding);
bool OthersHoldVolume(int fd);
// Read (a damaged note reads as absent) and write (an absent note clears the file).
VolumeNote ReadVolumeNote(int fd);
bool WriteVolumeNote(int fd, const VolumeNote& note);

// The note's file name in its folder.
extern const char* const kVolumeNoteName;

}  // namespace platform
