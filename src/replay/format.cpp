// The recording file's writer and reader.
#include "replay/format.h"

#include <cstring>

namespace replay {

namespace {

// Low byte first, whatever the machine's own order: 0x1234 goes out as 34 12. Bits above the low
// 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}
// Overwrites four bytes already in `out`, so at + 4 must not exceed its size; nothing is appended.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Reads without a bounds check: the decoder compares its sizes before it calls this or Get32.
uint32_t Get16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] | p[1] << 8);
}
uint32_t Get32(const uint8_t* p) {
    return Get16(p) | Get16(p + 2) << 16;
}

// Appends one run and updates `mode`, which the decoder tracks in the same way. `count` must be at
// least 1, as the decoder refuses a long run of zero frames. The limit of 45 is three short tokens
// of 15, and a long run takes at least three bytes too. In mode 0x20, 20 frames of 0x21 become E1
// (15 frames) and 41 (5 frames).
void PutRun(std::vector<uint8_t>& out, uint8_t input, uint32_t count, uint8_t& mode) {
    // Short runs while the mode fits; a long run otherwise, or when it saves tokens.
    if ((input & 0xF0) == mode && count <= 45) {
        while (count > 0) {
            const uint32_t n = count < 15 ? count : 15;
            // With n at most 15 the high nibble is at most 14, so the token stays within
            // kShortRunLimit and cannot be taken for kLongRun.
            out.push_back(static_cast<uint8_t>((n - 1) << 4 | (input & 0x0F)));
            count -= n;
        }
        return;
    }
    out.push_back(kLongRun);
    out.push_back(input);
    mode = input & 0xF0;
    // Low seven bits first, the top bit meaning that more follow: 300 goes out as AC 02.
    while (count >= 0x80) {
        out.push_back(static_cast<uint8_t>(count | 0x80));
        count >>= 7;
    }
    out.push_back(static_cast<uint8_t>(count));
}

ReadOutcome Fail(ReadResult result, const std::string& message) {
    return {result, message};
}

struct CrcTable {
    uint32_t v[256];
};
// Each entry is the effect of one byte value on the remainder, its eight bit steps done at compile
// time, so Crc32 needs one lookup per byte.
constexpr CrcTable MakeCrcTable() {
    CrcTable t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t.v[i] = c;
    }
    return t;
}
constexpr CrcTable kCrcTable = MakeCrcTable();

// The literal is split because a hex escape takes in every hex digit after it: the "d" of "digt"
// would become part of \xA4.
const char kDamaged[] =
    "Die Aufzeichnung ist besch\xC3\xA4"
    "digt";

}  // namespace

// Can be called with size 0: `data` is not touched and the result is 0.
uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = kCrcTable.v[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Writes the record without checking it. The decoder finds the digests by counting back from the
// end, so `g.digests` must hold exactly one entry per kDigestSpacing frames.
std::vector<uint8_t> EncodeRecording(const Recording& recording) {
    const game::GameRecord& g = recording.game;
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + g.frames.size() / 8 + g.digests.size() * 2 + kTrailerSize);
    out.insert(out.end(), kMagic, kMagic + sizeof kMagic);
    Put16(out, kFormatVersion);
    Put16(out, kHeaderSize);
    const size_t n =
        recording.gameVersion.size() < kVersionField ? recording.gameVersion.size() : kVersionField;
    out.push_back(static_cast<uint8_t>(n));
    // Always fills all 15 bytes, which keeps the seeds at offset 28; a longer version is cut.
    for (size_t i = 0; i < kVersionField; ++i)
        out.push_back(i < n ? static_cast<uint8_t>(recording.gameVersion[i]) : 0);
    Put32(out, g.rulesSeed);
    Put32(out, g.screenSeed);
    Put32(out, static_cast<uint32_t>(g.highscore));
    Put16(out, static_cast<uint16_t>(g.startLevel));
    out.push_back(g.lastGoalSound);
    out.push_back(0);
    Put32(out, 0);  // the file's size, filled in at the end

    uint8_t mode = kFirstMode;
    // Each pass takes the longest run of equal inputs from i, so PutRun gets at least one frame.
    for (size_t i = 0; i < g.frames.size();) {
        size_t j = i + 1;
        while (j < g.frames.size() && g.frames[j] == g.frames[i] && j - i < 0xFFFFFFFFu) ++j;
        PutRun(out, g.frames[i], static_cast<uint32_t>(j - i), mode);
        i = j;
    }
    for (uint16_t d : g.digests) Put16(out, d);

    Put32(out, static_cast<uint32_t>(g.frames.size()));
    Put32(out, static_cast<uint32_t>(g.score));
    Put16(out, static_cast<uint16_t>(g.level));
    Put16(out, 0);
    Put32(out, g.finalDigest);
    // The 4 counts the checksum still to be appended. The size must be in place before the next
    // line, since the checksum covers the header as well.
    Set32(out, 44, static_cast<uint32_t>(out.size() + 4));
    Put32(out, Crc32(out.data(), out.size()));
    return out;
}

// Resets `out` first and fills it only after the last check, so a failed read leaves an empty
// recording.
ReadOutcome DecodeRecording(const uint8_t* data, size_t size, uint32_t maxFrames, Recording& out) {
    out = Recording{};
    if (data == nullptr) size = 0;
    // The magic first: a file that does not begin with it is some other file, however short.
    const size_t magicSeen = size < sizeof kMagic ? size : sizeof kMagic;
    // Compares only the bytes present: a file holding just "VMR" passes here and is reported as
    // truncated below, while an empty one is foreign.
    if (size == 0 || std::memcmp(data, kMagic, magicSeen) != 0)
        return Fail(ReadResult::Foreign,
                    "Die Datei ist keine Aufzeichnung von Vantrel Marivolant.");
    if (size < kHeaderSize)
        return Fail(ReadResult::Truncated, "Die Aufzeichnung ist abgeschnitten (" +
                                               std::to_string(size) + " Bytes, ohne Kopf).");
    const uint32_t version = Get16(data + 8);
    if (version != kFormatVersion || Get16(data + 10) != kHeaderSize)
        return Fail(ReadResult::Foreign, "Die Aufzeichnung hat ein unbekanntes Format (Version " +
                                             std::to_string(version) + ").");
    const uint32_t declared = Get32(data + 44);
    // The second test keeps the trailer from overlapping the header when the declared size itself
    // is too small.
    if (size < declared || size < kHeaderSize + kTrailerSize)
        return Fail(ReadResult::Truncated, "Die Aufzeichnung ist abgeschnitten (" +
                                               std::to_string(size) + " von " +
                                               std::to_string(declared) + " Bytes).");
    if (size > declared)
        return Fail(ReadResult::Damaged,
                    std::string(kDamaged) + ": hinter ihrem Ende stehen weitere Daten.");
    const uint8_t* trailer = data + size - kTrailerSize;
    if (Crc32(data, size - 4) != Get32(trailer + 16))
        return Fail(ReadResult::Damaged, std::string(kDamaged) +
                                             " (Pr\xC3\xBC"
                                             "fsumme falsch).");

    const uint8_t nameLength = data[12];
    const int16_t startLevel = static_cast<int16_t>(Get16(data + 40));
    const uint8_t goalSound = data[42];
    const uint32_t frames = Get32(trailer);
    const int16_t endLevel = static_cast<int16_t>(Get16(trailer + 8));
    // A matching checksum does not prove sensible values, so the fields are still checked. The
    // levels are signed: 0xFFFF reads as -1 and is refused.
    if (nameLength > kVersionField || startLevel < 0 || startLevel > kMaxStartLevel ||
        goalSound > 7 || data[43] != 0 || Get16(trailer + 10) != 0 || frames == 0 ||
        endLevel < startLevel)
        return Fail(ReadResult::Damaged, std::string(kDamaged) + " (ung\xC3\xBCltige Werte).");
    for (size_t i = 0; i < nameLength; ++i) {
        const uint8_t c = data[13 + i];
        if (c < 0x20 || c > 0x7E)
            return Fail(ReadResult::Damaged, std::string(kDamaged) + " (ung\xC3\xBCltige Werte).");
    }
    // Comes before any allocation, since a few bytes of long run can stand for billions of frames.
    if (frames > maxFrames)
        return Fail(ReadResult::TooLong, "Die Aufzeichnung ist zu lang (" + std::to_string(frames) +
                                             " Bilder, h\xC3\xB6"
                                             "chstens " +
                                             std::to_string(maxFrames) + ").");
    // 130 frames give 2 digests and so a tail of 24 bytes.
    const size_t digestCount = frames / game::kDigestSpacing;
    const size_t tail = digestCount * 2 + kTrailerSize;
    // Without this, `runsEnd` could lie before `runs`.
    if (size - kHeaderSize < tail)
        return Fail(ReadResult::Damaged, std::string(kDamaged) +
                                             " (zu wenige Pr\xC3\xBC"
                                             "fwerte).");
    const uint8_t* runs = data + kHeaderSize;
    const uint8_t* runsEnd = data + size - tail;

    Recording r;
    r.gameVersion.assign(reinterpret_cast<const char*>(data + 13), nameLength);
    game::GameRecord& g = r.game;
    g.rulesSeed = Get32(data + 28);
    g.screenSeed = Get32(data + 32);
    g.highscore = static_cast<int32_t>(Get32(data + 36));
    g.startLevel = startLevel;
    g.lastGoalSound = goalSound;
    g.frames.reserve(frames);

    const std::string badRuns = std::string(kDamaged) + " (Eingaben passen nicht zur Bildzahl).";
    uint8_t mode = kFirstMode;
    const uint8_t* p = runs;
    while (p < runsEnd) {
        const uint8_t t = *p++;
        uint8_t input = 0;
        uint64_t count = 0;
        // Reverses PutRun: in mode 0x20 the token 41 is 5 frames of 0x21.
        if (t <= kShortRunLimit) {
            input = static_cast<uint8_t>(mode | (t & 0x0F));
            count = (t >> 4) + 1u;
        } else if (t == kLongRun) {
            if (p >= runsEnd) return Fail(ReadResult::Damaged, badRuns);
            input = *p++;
            mode = input & 0xF0;
            int shift = 0;
            for (;;) {
                // Shift 28 is the fifth byte, the last one allowed. Five groups make up to 35
                // bits, hence the 64-bit count.
                if (p >= runsEnd || shift > 28) return Fail(ReadResult::Damaged, badRuns);
                const uint8_t b = *p++;
                count |= static_cast<uint64_t>(b & 0x7F) << shift;
                shift += 7;
                if ((b & 0x80) == 0) break;
            }
            if (count == 0) return Fail(ReadResult::Damaged, badRuns);
        } else {
            return Fail(ReadResult::Damaged,
                        std::string(kDamaged) + " (unbekanntes Zeichen in den Eingaben).");
        }
        // Checked before the insert, so the frames never outgrow the declared count and the
        // subtraction cannot wrap.
        if (count > frames - g.frames.size()) return Fail(ReadResult::Damaged, badRuns);
        g.frames.insert(g.frames.end(), static_cast<size_t>(count), input);
    }
    // The runs may also end too early, with every token valid but frames still owed.
    if (g.frames.size() != frames) return Fail(ReadResult::Damaged, badRuns);

    g.digests.reserve(digestCount);
    for (size_t i = 0; i < digestCount; ++i)
        g.digests.push_back(static_cast<uint16_t>(Get16(runsEnd + 2 * i)));
    g.score = static_cast<int32_t>(Get32(trailer + 4));
    g.level = endLevel;
    g.finalDigest = Get32(trailer + 12);
    out = std::move(r);
    return {};
}

}  // namespace replay
