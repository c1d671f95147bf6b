// The recording file: one game as its rules saw it, written when the game ends and read to
// watch it again or to check it. All numbers are little-endian; text is ASCII.
//
// Header, 48 bytes:
//   offset size type  field
//        0    8 char  magic "VMReplay"
//        8    2 u16   format version, 1
//       10    2 u16   header size, 48 (where the runs begin)
//       12    1 u8    length n of the game version, 0..15
//       13   15 char  the game version that played it ("1.0.0"), first n count, rest 0
//       28    4 u32   seed of the rules' random stream
//       32    4 u32   seed of the program's stream at the start (the screen's transitions)
//       36    4 i32   best highscore shown in the status bar at the start
//       40    2 i16   level index of the first level, 0..9999
//       42    1 u8    goal sound picked last before the game, 0..7
//       43    1 u8    0 (reserved)
//       44    4 u32   size of the whole file in bytes
// Runs, from offset 48: the input of every frame, in order, as runs of frames with the same
// input byte (game/record.h gives its bits: 0-3 the held direction bits the rules read
// (1 up, 2 right, 4 down, 8 left), 4 paused, 5 the rules ran, 6 an effect still played,
// 7 not drawn). A run begins with a token t:
//   t = 0x00..0xEF  short run: (t >> 4) + 1 frames (1..15) of the input byte
//                   (mode & 0xF0) | (t & 0x0F), mode being the byte of the last long run
//                   (0x20 before the first: drawn, not paused, the rules ran, no sound)
//   t = 0xFF        long run: one byte v, the input byte (it becomes the mode), then the
//                   number of frames as an unsigned LEB128 (7 bits a byte, low group first,
//                   the top bit set on every byte but the last; 1..2^32-1, at most 5 bytes)
//   t = 0xF0..0xFE  not used; a file with one is damaged
// The runs cover exactly the frame count of the trailer and end where the digests begin.
// Digests, floor(F / 64) × u16: the world's digest folded to 16 bits after frames 64, 128, ...
// Trailer, 20 bytes, the last of the file:
//   +0  u32 frame count F, 1..
//   +4  i32 score at the end
//   +8  i16 level index at the end
//   +10 u16 0 (reserved)
//   +12 u32 the world's digest after the last frame
//   +16 u32 CRC-32 (the zlib polynomial) of every byte before it
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/record.h"

namespace replay {

constexpr char kMagic[8] = {'V', 'M', 'R', 'e', 'p', 'l', 'a', 'y'};
constexpr uint16_t kFormatVersion = 1;
constexpr size_t kHeaderSize = 48;
constexpr size_t kTrailerSize = 20;
constexpr size_t kVersionField = 15;  // characters of the game version
constexpr int16_t kMaxStartLevel = 9999;
constexpr uint8_t kShortRunLimit = 0xEF;  // tokens up to this are short runs
constexpr uint8_t kLongRun = 0xFF;
constexpr uint8_t kFirstMode = 0x20;

// A recording as the file holds it: the game record and the version that played it.
struct Recording {
    std::string gameVersion;
    game::GameRecord game;
};

// What reading found: Ok, or why the bytes are not a recording (the message in German).
enum class ReadResult { Ok, Foreign, Truncated, Damaged, TooLong };
struct ReadOutcome {
    ReadResult result = ReadResult::Ok;
    std::string message;
};

// The file's bytes for `recording`.
std::vector<uint8_t> EncodeRecording(const Recording& recording);
// Reads `size` bytes into `out`; a recording of more than maxFrames frames is TooLong (its
// runs are not expanded). Never reads outside the bytes.
ReadOutcome DecodeRecording(const uint8_t* data, size_t size, uint32_t maxFrames, Recording& out);

// CRC-32 with the zlib polynomial (as the trailer keeps it).
uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace replay
