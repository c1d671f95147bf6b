// The sound pack "marivo.snd": header, directory, and the sample blocks copied into memory.
#include "soundfx/soundpack.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/files.h"
#include "formats/bytes.h"
#include "formats/packformat.h"
#include "platform/desktop.h"
#include "soundfx/sound.h"

namespace soundfx {

uint8_t SoundPackState = 0;
SoundEntry SoundDirectory[kSoundSlots] = {};
int32_t SoundHeaderCount = 0;
int32_t SoundHighestNumber = 0;
std::vector<uint8_t> SampleMemory[kSoundSlots];

namespace {

constexpr int kEntryBytes = 12;

std::FILE* PackFile = nullptr;  // the pack, open read-only while SoundPackState is 1 or 2
long PackFileLength = 0;        // its length in bytes, read once when it was opened

bool ReadExactly(void* dst, size_t bytes) {
    return std::fread(dst, 1, bytes, PackFile) == bytes;
}

void FreeSlot(int number) {
    std::vector<uint8_t>().swap(SampleMemory[number]);
}

void ClosePackFile() {
    if (PackFile != nullptr) std::fclose(PackFile);
    PackFile = nullptr;
    PackFileLength = 0;
}

// Header and directory; leaves SoundPackState at the stage reached.
void ReadHeader() {
    char magic[8];
    if (!ReadExactly(magic, sizeof magic)) return;
    if (std::memcmp(magic, formats::kSoundPackMagic, sizeof magic) != 0) return;
    uint8_t counts[8];
    if (!ReadExactly(counts, sizeof counts)) return;
    const int32_t n = formats::ReadLE32(counts);
    const int32_t h = formats::ReadLE32(counts + 4);
    if (n < 0 || n > formats::kSoundPackMaxEntries) return;
    uint8_t directory[kEntryBytes * kSoundSlots];
    if (!ReadExactly(directory, static_cast<size_t>(kEntryBytes) * static_cast<size_t>(n))) return;
    for (int i = 0; i < n; ++i) {
        const uint8_t* e = directory + kEntryBytes * i;
        SoundDirectory[i].position = formats::ReadLE32(e);
        SoundDirectory[i].size = formats::ReadLE32(e + 4);
        SoundDirectory[i].format = SoundFormat{e[8], e[9], e[10], e[11]};
    }
    SoundHeaderCount = n;
    SoundHighestNumber = h;
    SoundPackState = 2;
}

}  // namespace

void LoadSoundPack(const std::string& path, bool showMessage) {
    // A second call starts from a closed pack.
    CloseSoundPack();
    for (SoundEntry& e : SoundDirectory) e = SoundEntry{};
    SoundHeaderCount = 0;
    SoundHighestNumber = 0;

    // A regular file only, and not inherited by the helpers the game starts.
    PackFile = shell::OpenRegularFileForReading(path);
    if (PackFile != nullptr) {
        SoundPackState = 1;
        if (std::fseek(PackFile, 0, SEEK_END) == 0) PackFileLength = std::ftell(PackFile);
        if (PackFileLength < 0 || std::fseek(PackFile, 0, SEEK_SET) != 0) PackFileLength = 0;
        ReadHeader();
    }
    if (SoundPackState == 1) {
        ClosePackFile();
        SoundPackState = 0;
        for (SoundEntry& e : SoundDirectory) e = SoundEntry{};
        SoundHeaderCount = 0;
        SoundHighestNumber = 0;
    }
    if (SoundPackState < 2 && showMessage) {
        platform::ShowMessageBox("Fehler!", "Etwas stimmt mit dem Soundfile nicht !");
    }
}

bool IsPlayable(int number) {
    return SoundPackState == 2 && number >= 0 && number < kSoundSlots &&
           number <= SoundHighestNumber && SoundDirectory[number].size > 0;
}

bool PackHoldsBlock(int32_t position, int32_t size) {
    return PackFile != nullptr && position >= 0 && size >= 0 &&
           static_cast<long>(position) + static_cast<long>(size) <= PackFileLength;
}

bool ReadPackBytes(int32_t position, uint8_t* dst, int32_t size) {
    // A block reaching past the end would read short anyway; refuse before anything is read.
    if (!PackHoldsBlock(position, size)) return false;
    if (std::fseek(PackFile, position, SEEK_SET) != 0) return false;
    return ReadExactly(dst, static_cast<size_t>(size));
}

void LoadStaticSound(int16_t number) {
    if (!IsPlayable(number)) return;
    if (!SampleMemory[number].empty()) {
        if (number == formats::kSeaSoundNumber) ReleaseSeaBuffer();
        FreeSlot(number);
    }
    const SoundEntry& entry = SoundDirectory[number];
    // The length check comes before the allocation, so a broken directory entry cannot ask
    // for gigabytes that the file does not hold.
    if (!PackHoldsBlock(entry.position, entry.size)) return;
    std::vector<uint8_t> block;
    try {
        block.resize(static_cast<size_t>(entry.size));
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!ReadPackBytes(entry.position, block.data(), entry.size)) return;
    SampleMemory[number].swap(block);
    if (number == formats::kSeaSoundNumber) BuildSeaBuffer();
}

void CloseSoundPack() {
    if (SoundPackState == 2) {
        ClosePackFile();
        SoundPackState = 0;
    }
    for (int i = 0; i < kSoundSlots; ++i) FreeSlot(i);
}

}  // namespace soundfx
