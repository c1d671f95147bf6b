// The settings record: defaults, the scrambled file, reading and writing in two folders.
#include "core/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/rand.h"
#include "core/shell.h"

namespace shell {

SettingsData SettingsRecord{};
uint8_t SettingsReadBuffer[kSettingsSize];
uint8_t SettingsMissing = 1;
uint8_t SettingsSaveFailed = 0;

namespace {

constexpr size_t kKeyLength = sizeof(kSettingsKey) - 1;
static_assert(kKeyLength == 7, "the scramble key has seven characters");
static_assert(sizeof(kHeadMarker) == 7 && sizeof(kTailMarker) == 7, "markers have six characters");
static_assert(std::char_traits<char>::compare(kHeadMarker, kTailMarker, 6) != 0,
              "the two markers must differ");

constexpr size_t kHeadOffset = offsetof(SettingsData, HeadMarker);
constexpr size_t kTailOffset = offsetof(SettingsData, TailMarker);

// True when the seven bytes at `at` are the length byte 6 followed by the marker text.
bool MarkerMatches(const uint8_t* at, const char* marker) {
    return at[0] == 6 && std::memcmp(at + 1, marker, 6) == 0;
}

void WriteMarker(uint8_t* at, const char* marker) {
    at[0] = 6;
    std::memcpy(at + 1, marker, 6);
}

uint8_t* RecordBytes() { return reinterpret_cast<uint8_t*>(&SettingsRecord); }

// Writes all bytes, retrying short writes.
bool WriteAll(int fd, const uint8_t* bytes, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// The folder part of a file path ("." when it has none), for syncing the directory entry.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

void ScrambleSettings(uint8_t* buffer, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const uint8_t key = static_cast<uint8_t>(kSettingsKey[i % kKeyLength]);
        buffer[i] = static_cast<uint8_t>(buffer[i] + key + (i & 0xFF));
    }
}

void DescrambleSettings(uint8_t* buffer, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const uint8_t key = static_cast<uint8_t>(kSettingsKey[i % kKeyLength]);
        buffer[i] = static_cast<uint8_t>(buffer[i] - key - (i & 0xFF));
    }
}

void SetDefaultSettings() {
    SettingsRecord = SettingsData{};
    SettingsData& s = SettingsRecord;
    s.MasterVolume = 10;
    s.EffectsVolume = 10;
    s.SpareVolume = 10;
    s.SeaVolume = 10;
    s.Reserved11 = 5;
    s.Reserved12 = 1;
    s.Reserved13 = 0;
    s.Reserved14 = 3;
    s.RandomPick = static_cast<uint8_t>(Rand(7));
    s.SeaLoopWasOn = 0;
    s.MenuMovement = 0;
    s.Reserved18 = 0;
    s.KeyRight = 39;
    s.KeyLeft = 37;
    s.KeyUp = 38;
    s.KeyDown = 40;
    s.KeyExtra = 32;
    for (int row = 0; row < 5; ++row) {
        s.HighscoreLevel[row] = 1;
        s.HighscoreScore[row] = 0;
        s.HighscoreName[row].Set("..........");
    }
    s.PlayerName1.Set("Spieler");
    s.PlayerName2.Set("Spieler 2");
    s.FolderText.Set(ProgramFolder);
}

bool ReadSettingsFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // A longer file is read only up to its 599th byte; a shorter one fails.
    const size_t got = std::fread(SettingsReadBuffer, 1, kSettingsSize, file);
    std::fclose(file);
    if (got != kSettingsSize) return false;
    DescrambleSettings(SettingsReadBuffer, kSettingsSize);
    if (!MarkerMatches(SettingsReadBuffer + kHeadOffset, kHeadMarker) ||
        !MarkerMatches(SettingsReadBuffer + kTailOffset, kTailMarker)) {
        return false;
    }
    // Taken as stored: values are not range-checked.
    std::memcpy(RecordBytes(), SettingsReadBuffer, kSettingsSize);
    SettingsMissing = 0;
    return true;
}

void LoadSettings() {
    SettingsMissing = 1;
    ReadSettingsFile(ProgramFolder + kSettingsFileName);
    if (SettingsMissing == 1) ReadSettingsFile(WindowsFolder + kSettingsFileName);
    if (SettingsMissing == 1) SetDefaultSettings();
}

// Truncating the old file and writing into it could leave a short or empty file behind when
// the write failed half-way, and the next start would lose every setting. The record goes to
// a new file in the same folder, which then replaces the old one in one step.
bool WriteSettingsFile(const std::string& path, const uint8_t* bytes, size_t length) {
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    temp.assign(name.data());
    static_cast<void>(::fchmod(fd, 0644));  // mkstemp gave 0600; the usual mode is a courtesy
    bool ok = WriteAll(fd, bytes, length) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) {
        // A read-only old file is made writable first, as the old program cleared attributes;
        // failures here are ignored, the rename decides.
        static_cast<void>(::chmod(path.c_str(), 0644));
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void SaveSettings() {
    WriteMarker(RecordBytes() + kHeadOffset, kHeadMarker);
    WriteMarker(RecordBytes() + kTailOffset, kTailMarker);
    SettingsSaveFailed = 1;
    // Scrambled in a copy: the live record stays readable for anything that still looks.
    uint8_t scrambled[kSettingsSize];
    std::memcpy(scrambled, RecordBytes(), kSettingsSize);
    ScrambleSettings(scrambled, kSettingsSize);
    if (WriteSettingsFile(ProgramFolder + kSettingsFileName, scrambled, kSettingsSize)) {
        SettingsSaveFailed = 0;
    }
    if (SettingsSaveFailed == 1) {
        WriteSettingsFile(WindowsFolder + kSettingsFileName, scrambled, kSettingsSize);
    }
}

}  // namespace shell
