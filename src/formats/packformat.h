// Layout constants of the two data packs, shared by the game's readers and tools/packgen.
#pragma once

#include <cstdint>

namespace formats {

// Picture pack "marivo.gfx": magic, entry count, picture count, 12-byte directory entries.
constexpr char kPicturePackMagic[8] = {'P', 'i', 'c', 'P', 'a', 'c', 'k', '!'};
constexpr int kPicturePackMaxEntries = 7;
// Key of the first picture byte; it grows by one per byte and wraps at 256.
constexpr uint8_t kPictureScrambleStart = 0x5B;

// Picture numbers inside the pack, in loading order.
enum PictureIndex : int {
    PictureTitle = 0,
    PictureTitle1 = 1,
    PictureWater = 2,
    PictureFrogs = 3,
    PictureFonts = 4,
    PictureStatus = 5,
    PictureGfx = 6,
};

// Sound pack "marivo.snd": magic, entry count N, highest number H, 12-byte entries
// (position, size, four format bytes: channels, bits, block align, rate code).
constexpr char kSoundPackMagic[8] = {'W', 'a', 'v', 'e', 'P', 'a', 'c', 'k'};
constexpr int kSoundPackMaxEntries = 35;
constexpr int kSeaSoundNumber = 34;

// Rate codes of the sound format byte 3.
constexpr int RateCodeToHz(int code) {
    return code == 1 ? 8000 : code == 2 ? 11025 : code == 3 ? 22050 : code == 4 ? 44100 : 0;
}

}  // namespace formats
