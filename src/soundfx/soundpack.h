// The sound pack "marivo.snd" and the samples held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundfx {

struct SoundFormat {
    uint8_t channels;
    uint8_t bitsPerSample;
    uint8_t blockAlign;
    uint8_t rateCode;  // 1 = 8000, 2 = 11025, 3 = 22050, 4 = 44100 Hz
};

struct SoundEntry {
    int32_t position;
    int32_t size;
    SoundFormat format;
};

constexpr int kSoundSlots = 35;

extern uint8_t SoundPackState;                 // 0 not open, 1 open, 2 ready
extern SoundEntry SoundDirectory[kSoundSlots]; // entries beyond N are zero
extern int32_t SoundHeaderCount;               // N
extern int32_t SoundHighestNumber;             // H
extern std::vector<uint8_t> SampleMemory[kSoundSlots];  // empty or exactly the entry's size

// Opens the pack and reads the directory; reports a broken pack once when `showMessage`.
void LoadSoundPack(const std::string& path, bool showMessage);
// Copies one sound's samples into memory; for the sea sound also builds SeaBuffer.
void LoadStaticSound(int16_t number);
// Closes the file and frees every sample block; safe to call twice.
void CloseSoundPack();
// Pack ready, number 0..34, not above H, size above 0.
bool IsPlayable(int number);
// True when the open pack holds the whole block of `size` bytes at `position`.
bool PackHoldsBlock(int32_t position, int32_t size);
// Reads `size` bytes at `position` of the open pack; false on any failure.
bool ReadPackBytes(int32_t position, uint8_t* dst, int32_t size);

}  // namespace soundfx
