// The sound pack: its layout, playable formats, clean levels, lengths that suit the game,
// the sea loop's seam, repeatable generation, and the game's reader on the built file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "snd/pack.h"
#include "formats/packformat.h"
#include "soundfx/soundpack.h"

namespace {

// The pack must be built before the tests run; they read this file and do not create it.
const std::string kPackPath = std::string(VM_BUILD_DIR) + "/marivo.snd";
// The header is 16 bytes: eight of magic, the number of sounds at offset 8 and the highest sound
// number at offset 12.
constexpr int kDirectoryStart = 16;
// Two 32-bit numbers and four single bytes.
constexpr int kEntryBytes = 12;

// One directory entry, filled field by field by Directory(), so the struct's layout in memory does
// not matter. position counts from the start of the file and size is in bytes.
struct Entry {
    int32_t position;
    int32_t size;
    uint8_t channels, bits, align, rate;
};

// Puts a little-endian number together byte by byte, whatever the host's byte order. Widening to
// unsigned first keeps the shift by 24 from running into a sign bit. The caller makes sure that
// four bytes are there.
int32_t ReadI32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                                static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

// A missing file gives an empty vector, which the fixture's SetUp() then reports with the path.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<uint8_t>& BuiltPack() {
    static const std::vector<uint8_t> bytes = ReadWholeFile(kPackPath);
    return bytes;
}

// Reads the directory without the writer's help; entries past the file are left out.
std::vector<Entry> Directory(const std::vector<uint8_t>& b) {
    std::vector<Entry> entries;
    if (b.size() < kDirectoryStart) return entries;
    const int32_t count = ReadI32(b, 8);
    // An entry counts only if it ends within the file: with 40 bytes there is room for two (16 + 2
    // * 12 = 40), whatever the count says. A negative count gives none.
    for (int32_t i = 0; i < count && kDirectoryStart + (i + 1) * kEntryBytes <= static_cast<int64_t>(b.size()); ++i) {
        const size_t at = kDirectoryStart + static_cast<size_t>(i) * kEntryBytes;
        entries.push_back({ReadI32(b, at), ReadI32(b, at + 4), b[at + 8], b[at + 9], b[at + 10], b[at + 11]});
    }
    return entries;
}

// The 16-bit mono samples of one sound (the generator writes nothing else).
std::vector<int> SamplesOf(const std::vector<uint8_t>& b, const Entry& e) {
    std::vector<int> s;
    // A single odd byte at the end would be left out. The block itself must lie inside the file;
    // this is not checked here.
    for (int32_t i = 0; i + 1 < e.size; i += 2) {
        const size_t at = static_cast<size_t>(e.position + i);
        // Low byte first, then read as signed: the bytes FE FF make 0xFFFE, which is -2.
        s.push_back(static_cast<int16_t>(static_cast<uint16_t>(b[at] | b[at + 1] << 8)));
    }
    return s;
}

// Bytes over align gives sample frames, and frames over the rate gives seconds: 44100 bytes with
// align 2 at 22050 Hz last 1.0 s.
double Seconds(const Entry& e) {
    return static_cast<double>(e.size) / e.align / formats::RateCodeToHz(e.rate);
}

// RMS of the loudest 100 ms, in dB below full scale: how loud a sound feels.
double LoudnessDb(const std::vector<int>& s) {
    // 2205 samples are 100 ms at 22050 Hz. A shorter sound is measured over its whole length; an
    // empty one must not be passed, as w would be 0.
    const size_t w = std::min<size_t>(s.size(), 2205);
    double acc = 0.0;
    for (size_t i = 0; i < w; ++i) acc += static_cast<double>(s[i]) * s[i];
    double best = acc;
    for (size_t i = w; i < s.size(); ++i) {
        // The window slides by adding the new square and taking off the oldest, so the cost does
        // not grow with the window. The sums are whole numbers below 2^42, which a double holds
        // exactly, so no rounding error builds up.
        acc += static_cast<double>(s[i]) * s[i] - static_cast<double>(s[i - w]) * s[i - w];
        best = std::max(best, acc);
    }
    // A steady level of 16384, half of full scale, gives about -6 dB.
    return 20.0 * std::log10(std::sqrt(best / w) / 32768.0);
}

// These numbers get only short ticks, so they are kept out of the loudness comparison. The first
// row of the length table lists the same four and has to change with this.
bool IsUnused(int n) { return n == 0 || n == 3 || n == 4 || n == 9; }

// SetUp() runs before each test, and a failed ASSERT in it skips the test body. The tests can
// therefore index entries_ from 0 to 34 without checking.
class BuiltSoundPack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(BuiltPack().size(), static_cast<size_t>(kDirectoryStart)) << kPackPath;
        entries_ = Directory(BuiltPack());
        ASSERT_EQ(entries_.size(), 35u);
    }
    std::vector<int> Sound(int n) const { return SamplesOf(BuiltPack(), entries_[n]); }
    std::vector<Entry> entries_;
};

TEST_F(BuiltSoundPack, HeaderAndDirectoryDescribe35PlayableSounds) {
    const std::vector<uint8_t>& b = BuiltPack();
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 8, formats::kSoundPackMagic));
    EXPECT_EQ(ReadI32(b, 8), 35);
    // Sounds are numbered from 0, so the highest number is one less than the count.
    EXPECT_EQ(ReadI32(b, 12), 34);
    // 16 + 35 * 12 = 436: no sound data may begin before this byte.
    const int64_t dataStart = kDirectoryStart + 35 * kEntryBytes;
    std::vector<std::pair<int64_t, int64_t>> blocks;
    for (int n = 0; n < 35; ++n) {
        const Entry& e = entries_[n];
        SCOPED_TRACE("sound " + std::to_string(n));
        EXPECT_TRUE(e.channels == 1 || e.channels == 2);
        EXPECT_TRUE(e.bits == 8 || e.bits == 16);
        EXPECT_EQ(e.align, e.channels * e.bits / 8);
        EXPECT_NE(formats::RateCodeToHz(e.rate), 0);
        EXPECT_GT(e.size, 0);
        // A failed EXPECT does not stop the test, so an align of 0 gets this far; max keeps it
        // from being a division by zero.
        EXPECT_EQ(e.size % std::max<int>(1, e.align), 0);
        EXPECT_GE(e.position, dataStart);
        EXPECT_LE(static_cast<int64_t>(e.position) + e.size, static_cast<int64_t>(b.size()));
        blocks.push_back({e.position, static_cast<int64_t>(e.position) + e.size});
    }
    // Once sorted by start, only neighbours need comparing. An end equal to the next start is
    // fine, since ends are exclusive.
    std::sort(blocks.begin(), blocks.end());
    for (size_t i = 1; i < blocks.size(); ++i) EXPECT_LE(blocks[i - 1].second, blocks[i].first) << "blocks overlap";
}

TEST_F(BuiltSoundPack, SoundsHaveHeadroomNoOffsetAndSilentEnds) {
    for (int n = 0; n < 35; ++n) {
        SCOPED_TRACE("sound " + std::to_string(n));
        // Sound() decodes everything as 16-bit mono, so these two are asserted before the samples
        // are used.
        ASSERT_EQ(entries_[n].bits, 16);
        ASSERT_EQ(entries_[n].channels, 1);
        const std::vector<int> s = Sound(n);
        ASSERT_FALSE(s.empty());
        int peak = 0;
        double sum = 0.0;
        for (int x : s) {
            peak = std::max(peak, std::abs(x));
            sum += x;
        }
        EXPECT_LT(peak, 30000) << "no sample may reach full scale";  // about -0.8 dBFS
        EXPECT_LT(std::fabs(sum / static_cast<double>(s.size())), 33.0) << "DC offset";  // 0.1 %
        // The sea is a loop and need not fade; its ends are checked against each other in
        // SeaLoopJoinsWithoutAJump.
        if (n != formats::kSeaSoundNumber) {
            // Faded ends: playing a sound must not start or stop with a click.
            EXPECT_LT(std::abs(s.front()), 330);
            EXPECT_LT(std::abs(s.back()), 330);
        }
    }
}

TEST_F(BuiltSoundPack, EffectsFeelEquallyLoudAndTheSeaStaysBehind) {
    std::vector<double> loudness;
    // The unused ticks and the click would pull the median away from the real effects.
    for (int n = 0; n < formats::kSeaSoundNumber; ++n)
        if (!IsUnused(n) && n != 1) loudness.push_back(LoudnessDb(Sound(n)));
    // Only the copy is sorted. loudness keeps the loop's order, so the index in the message counts
    // the kept sounds: effect 0 is sound 2.
    std::vector<double> sorted = loudness;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (size_t i = 0; i < loudness.size(); ++i) EXPECT_NEAR(loudness[i], median, 3.0) << "effect " << i;
    // The click is soft but must still be heard on the volume page.
    EXPECT_GT(LoudnessDb(Sound(1)), median - 12.0);
    EXPECT_LT(LoudnessDb(Sound(formats::kSeaSoundNumber)), median - 8.0);
}

TEST_F(BuiltSoundPack, LengthsSuitTheirEvents) {
    struct Span {
        std::vector<int> numbers;
        double min, max;  // seconds
    };
    // Together the rows cover each number from 0 to 34. Sounds 26 and 27 stand in two rows and
    // must satisfy both, which leaves them 1.3 to 1.7 seconds.
    const Span kSpans[] = {
        {{0, 3, 4, 9}, 0.005, 0.1},                 // unused: short ticks
        {{1}, 0.02, 0.06},                          // repeated as a preview while nothing plays
        {{12}, 0.1, 0.2},                           // every hop
        {{5, 26, 27}, 0.9, 1.7},                    // level start
        {{8, 14, 15, 16, 17, 18, 19, 20}, 1.3, 2.2},  // the figure waits for these
        {{6, 21, 22, 23, 24, 25, 26, 27}, 1.3, 2.5},  // game over
        {{7}, 1.5, 2.6},
        {{28}, 1.3, 2.5},
        {{2, 10, 11, 13, 29, 30, 31, 32, 33}, 0.2, 1.3},
        {{34}, 8.0, 12.0},
    };
    for (const Span& span : kSpans)
        for (int n : span.numbers) {
            const double t = Seconds(entries_[n]);
            EXPECT_GE(t, span.min) << "sound " << n;
            EXPECT_LE(t, span.max) << "sound " << n;
        }
}

TEST_F(BuiltSoundPack, SeaLoopJoinsWithoutAJump) {
    const std::vector<int> s = Sound(formats::kSeaSoundNumber);
    // More than a second of sound, which also guarantees room for the two 50 ms windows below.
    ASSERT_GT(s.size(), 22050u);
    std::vector<int> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    // The 99th percentile of the steps between neighbouring samples: of 1000 sorted steps, the one
    // at index 990. The step from the last sample back to the first may not exceed it.
    const int typical = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(s.front() - s.back()), typical);
    // Nor may the level jump: the 50 ms either side of the seam sound alike.
    auto rms = [&s](size_t from, size_t count) {
        double acc = 0.0;
        for (size_t i = from; i < from + count; ++i) acc += static_cast<double>(s[i]) * s[i];
        return std::sqrt(acc / count);
    };
    // 50 ms at 22050 Hz, rounded down from 1102.5.
    const size_t w = 1102;
    const double before = rms(s.size() - w, w);
    const double after = rms(0, w);
    // Larger over smaller, so it does not matter which side is louder; a factor of 2 is about 6
    // dB.
    EXPECT_LT(std::max(before, after) / std::min(before, after), 2.0) << before << " vs " << after;
}

TEST(SoundPackGenerator, GivesTheSameBytesEveryTime) {
    const std::vector<uint8_t> first = packgen::snd::BuildSoundPack(packgen::snd::RenderAllSounds());
    const std::vector<uint8_t> second = packgen::snd::BuildSoundPack(packgen::snd::RenderAllSounds());
    EXPECT_TRUE(first == second);
    // The generator's sources are compiled into this program, so this also fails when they have
    // changed and the pack was not built again.
    EXPECT_TRUE(first == BuiltPack()) << "the built pack differs from a fresh rendering";
}

TEST(SoundPackGenerator, WriterPlacesEachBlockWhereItsEntrySays) {
    // Two samples, none, and three with both extremes of the 16-bit range, to show that an empty
    // sound does not shift the ones after it.
    const std::vector<uint8_t> b = packgen::snd::BuildSoundPack({{1, -2}, {}, {-32768, 32767, 0}});
    ASSERT_EQ(b.size(), 16u + 3 * 12 + 4 + 6);
    EXPECT_EQ(ReadI32(b, 8), 3);
    EXPECT_EQ(ReadI32(b, 12), 2);
    const std::vector<Entry> e = Directory(b);
    ASSERT_EQ(e.size(), 3u);
    // 16 + 3 * 12 = 52, the first byte after the directory. The next block starts at 52 + 4 = 56,
    // as the empty sound between them takes no room.
    EXPECT_EQ(e[0].position, 52);
    EXPECT_EQ(e[0].size, 4);
    EXPECT_EQ(e[1].size, 0);  // an empty sound: no sound, no bytes
    EXPECT_EQ(e[2].position, 56);
    EXPECT_EQ(e[2].size, 6);
    EXPECT_EQ(SamplesOf(b, e[0]), (std::vector<int>{1, -2}));
    EXPECT_EQ(SamplesOf(b, e[2]), (std::vector<int>{-32768, 32767, 0}));
    // The empty sound is included: its entry carries the same format as the others.
    for (const Entry& x : e) {
        EXPECT_EQ(x.channels, 1);
        EXPECT_EQ(x.bits, 16);
        EXPECT_EQ(x.align, 2);
        EXPECT_EQ(formats::RateCodeToHz(x.rate), 22050);
    }
}

TEST_F(BuiltSoundPack, GameReaderLoadsEverySound) {
    soundfx::LoadSoundPack(kPackPath, false);
    // State 2 means the pack is open; without it the loop below would have nothing to load from.
    ASSERT_EQ(soundfx::SoundPackState, 2);
    EXPECT_EQ(soundfx::SoundHighestNumber, 34);
    for (int n = 0; n < 35; ++n) {
        SCOPED_TRACE("sound " + std::to_string(n));
        EXPECT_TRUE(soundfx::IsPlayable(n));
        soundfx::LoadStaticSound(static_cast<int16_t>(n));
        const Entry& e = entries_[n];
        const std::vector<uint8_t> expected(BuiltPack().begin() + e.position,
                                            BuiltPack().begin() + e.position + e.size);
        // The reader must hand over the block byte for byte, without header or conversion.
        EXPECT_TRUE(soundfx::SampleMemory[n] == expected);
    }
    // The reader keeps its state in globals, so the pack is closed again before other tests run.
    soundfx::CloseSoundPack();
}

}  // namespace
