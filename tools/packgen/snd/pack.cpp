// Sound pack writer: a 16-byte header, 35 directory entries, then plain PCM blocks in order.
#include "pack.h"

#include <cstdio>
#include <cstring>

#include "dsp.h"
#include "formats/packformat.h"
#include "recipes.h"

namespace packgen::snd {

namespace {

// Eight magic bytes plus two 32-bit integers; BuildSoundPack must write exactly this much before
// the directory.
constexpr int kHeaderBytes = 16;
// Two 32-bit integers (position, size) and four single format bytes.
constexpr int kEntryBytes = 12;
constexpr uint8_t kRateCode22050 = 3;
static_assert(formats::RateCodeToHz(kRateCode22050) == kRate, "rate code must match the synth rate");
static_assert(kSoundCount == formats::kSoundPackMaxEntries, "one recipe per pack entry");
static_assert(kSeaNumber == formats::kSeaSoundNumber, "the sea loop sits at the sea number");

// Shifting out the low byte first gives little-endian output on any host: 0x01020304 becomes 04 03
// 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutI32(std::vector<uint8_t>& out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutSamples(std::vector<uint8_t>& out, const std::vector<int16_t>& samples) {
    for (int16_t s : samples) PutU16(out, static_cast<uint16_t>(s));
}

// Copies the characters without the terminating zero, so a four-letter tag takes exactly four
// bytes.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + std::strlen(tag));
}

}  // namespace

std::vector<std::vector<int16_t>> RenderAllSounds() {
    std::vector<std::vector<int16_t>> sounds;
    for (int n = 0; n < kSoundCount; ++n) sounds.push_back(Quantise(RenderSound(n)));
    return sounds;
}

std::vector<uint8_t> BuildSoundPack(const std::vector<std::vector<int16_t>>& sounds) {
    const int count = static_cast<int>(sounds.size());
    std::vector<uint8_t> out(formats::kSoundPackMagic, formats::kSoundPackMagic + 8);
    PutI32(out, count);
    PutI32(out, count - 1);
    // Positions count from the start of the file, so the first block follows the whole directory:
    // with 35 sounds, 16 + 12 * 35 = 436.
    int32_t position = kHeaderBytes + kEntryBytes * count;
    for (const auto& s : sounds) {
        const int32_t size = static_cast<int32_t>(s.size() * 2);
        PutI32(out, position);
        PutI32(out, size);
        out.push_back(1);   // mono
        out.push_back(16);  // bits per sample
        out.push_back(2);   // block align
        out.push_back(kRateCode22050);
        // Blocks lie back to back, so the sample loop below must keep the directory's order and
        // add no padding.
        position += size;
    }
    for (const auto& s : sounds) PutSamples(out, s);
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so the file is closed even after a short write; it also flushes buffered
    // bytes, so its failure counts as a failed write.
    return std::fclose(f) == 0 && written;
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples) {
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes - 8 = 36, plus the
    // samples.
    PutU32(out, 36 + data);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, 1);  // mono
    PutU32(out, kRate);
    // Bytes per second: one channel of two-byte samples.
    PutU32(out, kRate * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, data);
    PutSamples(out, samples);
    return WriteFile(path, out);
}

}  // namespace packgen::snd
