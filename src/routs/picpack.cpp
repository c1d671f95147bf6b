// The picture pack "marivo.gfx": the header and directory read at start-up, and the scrambled
// BMP images loaded one by one into the picture holders of the main form.
#include "routs/picpack.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/files.h"
#include "formats/bytes.h"
#include "formats/packformat.h"

namespace routs {

uint8_t PicturePackState = 0;
int32_t PictureEntryCount = 0;
int32_t PictureCount = 0;
PictureEntry PictureDirectory[7] = {};

namespace {

std::FILE* PackFile = nullptr;  // open read-only from opening until ClosePicturePack
int64_t PackFileSize = 0;       // bytes in the file, measured at opening

bool ReadExactly(void* into, size_t count) {
    return std::fread(into, 1, count, PackFile) == count;
}

}  // namespace

void OpenPicturePack(const std::string& path) {
    ClosePicturePack();  // a second opening must not leak the first file
    PicturePackState = 0;
    PictureEntryCount = 0;
    PictureCount = 0;
    PackFileSize = 0;
    std::memset(PictureDirectory, 0, sizeof PictureDirectory);

    // A regular file only, and not inherited by the helpers the game starts.
    PackFile = shell::OpenRegularFileForReading(path);
    if (!PackFile) return;
    PicturePackState = 1;
    if (std::fseek(PackFile, 0, SEEK_END) == 0) PackFileSize = std::ftell(PackFile);
    if (PackFileSize < 0 || std::fseek(PackFile, 0, SEEK_SET) != 0) return;

    uint8_t header[16];
    if (!ReadExactly(header, sizeof header)) return;
    if (std::memcmp(header, formats::kPicturePackMagic, 8) != 0) return;
    const int32_t entries = formats::ReadLE32(header + 8);
    const int32_t pictures = formats::ReadLE32(header + 12);
    if (entries < 0 || entries > formats::kPicturePackMaxEntries) return;

    uint8_t directory[12 * formats::kPicturePackMaxEntries];
    if (!ReadExactly(directory, static_cast<size_t>(entries) * 12)) return;
    PictureEntryCount = entries;
    PictureCount = pictures;
    for (int i = 0; i < entries; ++i) {
        PictureDirectory[i].position = formats::ReadLE32(directory + 12 * i);
        PictureDirectory[i].length = formats::ReadLE32(directory + 12 * i + 4);
        PictureDirectory[i].reserved = formats::ReadLE32(directory + 12 * i + 8);
    }
    PicturePackState = 2;
}

void UnscramblePicture(uint8_t* bytes, int32_t length, uint8_t start) {
    uint8_t key = start;
    for (int32_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<uint8_t>(bytes[i] - key);
        key = static_cast<uint8_t>(key + 1);
    }
}

bool LoadPackedPicture(platform::Picture& holder, int16_t index) {
    if (PicturePackState != 2 || !PackFile) return false;
    if (index < 0 || index >= PictureCount || index >= 7) return false;
    const PictureEntry& entry = PictureDirectory[index];
    // A negative length is as unusable as none.
    if (entry.length <= 0 || entry.position < 0) return false;
    // A block that runs past the end of the file would give a short read; refuse it before
    // allocating, so a broken directory cannot ask for gigabytes.
    if (static_cast<int64_t>(entry.position) + entry.length > PackFileSize) return false;
    if (std::fseek(PackFile, entry.position, SEEK_SET) != 0) return false;

    std::vector<uint8_t> buffer(static_cast<size_t>(entry.length));
    if (!ReadExactly(buffer.data(), buffer.size())) return false;
    UnscramblePicture(buffer.data(), entry.length, formats::kPictureScrambleStart);
    // The unscrambled block is read in place as the picture's stream.
    return platform::DecodeBmp(buffer.data(), buffer.size(), holder);
}

void ClosePicturePack() {
    if (PackFile) std::fclose(PackFile);  // open exactly while the state is above 0
    PackFile = nullptr;
    PicturePackState = 0;
}

}  // namespace routs
