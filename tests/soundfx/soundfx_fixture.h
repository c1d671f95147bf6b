// Shared pieces of the sound tests: packs built into temp files, PCM makers, and a fixture
// that starts every test from a closed pack, no device and full volumes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <stdexcept>
#include <vector>

#include "core/settings.h"
#include "platform/audio.h"
#include "soundfx/sound.h"
#include "soundfx/soundpack.h"
#include "soundfx/volume.h"

namespace soundtest {

struct PackSound {
    soundfx::SoundFormat format;
    std::vector<uint8_t> data;
};

inline void PutI32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

inline void PatchI32(std::vector<uint8_t>& bytes, size_t offset, int32_t v) {
    if (offset + 4 > bytes.size()) throw std::out_of_range("patch beyond the pack");
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Directory entry i starts at this offset.
constexpr size_t EntryOffset(int i) {
    return 16 + 12 * static_cast<size_t>(i);
}

// Magic, N = sounds.size() unless given, H, directory and the blocks in order.
inline std::vector<uint8_t> BuildPack(const std::vector<PackSound>& sounds, int32_t highest,
                                      const char* magic = "WavePack") {
    std::vector<uint8_t> out(magic, magic + 8);
    PutI32(out, static_cast<int32_t>(sounds.size()));
    PutI32(out, highest);
    int32_t position = static_cast<int32_t>(EntryOffset(static_cast<int>(sounds.size())));
    for (const PackSound& s : sounds) {
        PutI32(out, position);
        PutI32(out, static_cast<int32_t>(s.data.size()));
        out.push_back(s.format.channels);
        out.push_back(s.format.bitsPerSample);
        out.push_back(s.format.blockAlign);
        out.push_back(s.format.rateCode);
        position += static_cast<int32_t>(s.data.size());
    }
    for (const PackSound& s : sounds) out.insert(out.end(), s.data.begin(), s.data.end());
    return out;
}

constexpr soundfx::SoundFormat kMono16At44k = {1, 16, 2, 4};
constexpr soundfx::SoundFormat kMono16At22k = {1, 16, 2, 3};
constexpr soundfx::SoundFormat kMono8At11k = {1, 8, 1, 2};

// 16-bit mono samples as little-endian bytes.
inline std::vector<uint8_t> Bytes16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples) {
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return out;
}

// A constant 16-bit mono sound of `ms` milliseconds at 44100 Hz.
inline PackSound Constant(int16_t value, int ms) {
    return {kMono16At44k,
            Bytes16(std::vector<int16_t>(static_cast<size_t>(44100 * ms / 1000), value))};
}

// A temp file that is removed with the object.
class TempFile {
  public:
    explicit TempFile(const std::string& stem) {
        path_ = ::testing::TempDir() + stem + "_" + std::to_string(::getpid()) + "_" +
                std::to_string(counter_++);
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }
    void Write(const std::vector<uint8_t>& bytes) const {
        std::ofstream f(path_, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> Read() const {
        std::ifstream f(path_, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                                    std::istreambuf_iterator<char>());
    }

  private:
    std::string path_;
    static inline int counter_ = 0;
};

// Polls `done` every millisecond for at most `limitMs`; true when it came true.
template <typename F>
bool WaitFor(F done, int limitMs = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Every test starts and ends with no pack, no device, full volumes and unity output.
class SoundTest : public ::testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        soundfx::ResetSoundState();
        shell::ResetSettingsState();
        shell::SettingsRecord.MasterVolume = 10;
        shell::SettingsRecord.EffectsVolume = 10;
        shell::SettingsRecord.SeaVolume = 10;
    }
    // Writes the pack and opens it without a message box.
    void OpenPack(const std::vector<uint8_t>& bytes) {
        pack_.Write(bytes);
        soundfx::LoadSoundPack(pack_.path(), false);
    }
    static void LoadAll() {
        for (int16_t n = 0; n < soundfx::kSoundSlots; ++n) soundfx::LoadStaticSound(n);
    }
    TempFile pack_{"pack"};
};

}  // namespace soundtest
