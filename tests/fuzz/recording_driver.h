// Drives the recording reader and checker over arbitrary bytes as `marivo --verify` does, and
// checks each outcome against the format; shared by the fuzz target and the regression test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "replay/format.h"
#include "replay/verify.h"

namespace fuzzdrive {

// A fuzzed input runs at most this many frames (a few milliseconds of rules).
constexpr uint32_t kFuzzFrameCap = 20000;

struct RecordingOutcome {
    replay::Verdict verdict = replay::Verdict::Damaged;
    std::vector<std::string> faults;  // what went against the format; empty when all is well
};

inline RecordingOutcome DriveOne(const uint8_t* data, size_t size) {
    RecordingOutcome out;
    auto fault = [&out](const std::string& f) { out.faults.push_back(f); };
    const replay::Verification v = replay::VerifyRecording(data, size, kFuzzFrameCap);
    out.verdict = v.verdict;
    replay::Recording r;
    const replay::ReadOutcome read = replay::DecodeRecording(data, size, kFuzzFrameCap, r);
    if ((read.result == replay::ReadResult::Ok) != (v.verdict != replay::Verdict::Damaged))
        fault("the reader and the checker disagree on whether the file is a recording");
    if (v.verdict == replay::Verdict::Damaged) {
        if (v.message.empty()) fault("a damaged file without a message");
        if (!r.game.frames.empty()) fault("a damaged file left frames behind");
        return out;
    }
    if (v.frames != r.game.frames.size() || v.frames == 0 || v.frames > kFuzzFrameCap)
        fault("the frame count is not the file's");
    if (r.game.digests.size() != v.frames / game::kDigestSpacing)
        fault("the digests do not match the frame count");
    if (v.verdict == replay::Verdict::Mismatch &&
        (v.mismatchFrame == 0 || v.mismatchFrame > v.frames || v.message.empty()))
        fault("a mismatch outside the recording or without a message");
    if (v.verdict == replay::Verdict::Verified && v.mismatchFrame != 0)
        fault("a verified recording with a mismatch frame");
    // What the reader took from the file, written again, reads back the same.
    const std::vector<uint8_t> again = replay::EncodeRecording(r);
    replay::Recording back;
    if (replay::DecodeRecording(again.data(), again.size(), kFuzzFrameCap, back).result !=
            replay::ReadResult::Ok ||
        back.game.frames != r.game.frames || back.game.digests != r.game.digests ||
        back.game.score != r.game.score || back.game.level != r.game.level ||
        back.game.rulesSeed != r.game.rulesSeed || back.gameVersion != r.gameVersion)
        fault("the recording written again does not read back the same");
    return out;
}

// The bytes as they are, and again with their size field and CRC made right, so that the
// fuzzer's changes also reach the runs, the digests and the rules behind the checksum.
inline RecordingOutcome DriveRecording(const uint8_t* data, size_t size) {
    RecordingOutcome raw = DriveOne(data, size);
    if (size < replay::kHeaderSize + replay::kTrailerSize) return raw;
    std::vector<uint8_t> fixed(data, data + size);
    for (int i = 0; i < 4; ++i) fixed[44 + i] = static_cast<uint8_t>(size >> (8 * i));
    const uint32_t crc = replay::Crc32(fixed.data(), size - 4);
    for (int i = 0; i < 4; ++i) fixed[size - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    RecordingOutcome mended = DriveOne(fixed.data(), fixed.size());
    raw.faults.insert(raw.faults.end(), mended.faults.begin(), mended.faults.end());
    // The verdict the seeds are counted by: the mended file's, which gets furthest.
    raw.verdict = mended.verdict;
    return raw;
}

}  // namespace fuzzdrive
