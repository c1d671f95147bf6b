// Checking a recorded game: its rules run again from the recording alone (no window, no sound,
// no settings), every digest and the closing score compared. This is what a highscore server
// links; it needs nothing but the rules (the marivo_rules library).
//
// Not reentrant: the rules keep their world in module state, so one verification runs at a
// time in a process. A program that verifies from several threads holds a mutex around
// VerifyRecording (or verifies in worker processes). The call leaves the rules' seams as it
// found them; the world itself is left as the recording ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace replay {

constexpr uint32_t kOpeningFrames = 1024;  // about 13 s of play

enum class Verdict { Verified, Mismatch, Damaged };

struct Verification {
    Verdict verdict = Verdict::Damaged;
    uint32_t score = 0;          // the closing score the recording claims
    uint16_t level = 0;          // the level it claims at the end, counted from 1
    uint32_t frames = 0;         // its frame count
    uint32_t mismatchFrame = 0;  // Mismatch: the frame of the first digest (or end) that differs
    // The world's digest after the first kOpeningFrames frames that moved it (or at the end of a
    // shorter game), and how many moved it up to there: what a copy of the game cannot change
    // by cutting it short, playing on, or adding and dropping frames the rules stood still in.
    uint32_t openingDigest = 0;
    uint32_t openingFrames = 0;
    std::string gameVersion;     // the game version that recorded it
    std::string message;         // German (UTF-8), for Damaged and Mismatch
};

// Verifies the recording in data[0..size). maxFrames caps the work: a recording of more frames
// is Damaged (with a message) without being run. Never reads outside the bytes.
Verification VerifyRecording(const uint8_t* data, size_t size, uint32_t maxFrames);

// The one line `marivo --verify` prints for `v` (without the newline):
// "score S level L frames F verified" or "... mismatch at frame N"; for Damaged the message.
std::string VerdictLine(const Verification& v);

}  // namespace replay
