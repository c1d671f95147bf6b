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
#include "platform/signals.h"

namespace shell {

SettingsData SettingsRecord{};
uint8_t SettingsReadBuffer[kSettingsSize];
uint8_t SettingsMissing = 1;
uint8_t SettingsSaveFailed = 0;

void ResetSettingsState() {
    SettingsRecord = SettingsData{};
    std::memset(SettingsReadBuffer, 0, sizeof SettingsReadBuffer);
    SettingsMissing = 1;
    SettingsSaveFailed = 0;
}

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

namespace {

constexpr int kMaxLinkHops = 40;  // as the system's own limit for nested links

// The file a path finally names: links followed, also a link to a file not yet there.
std::string FollowLinks(std::string path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return path;
        std::string next(target.data(), static_cast<size_t>(n));
        path = next.front() == '/' ? next : DirectoryOf(path) + "/" + next;
    }
    return path;
}

// Truncating the old file and writing into it could leave a short or empty file behind when
// the write failed half-way, and the next start would lose every setting. The record goes to
// a new file in the same folder, which then replaces the old one in one step. False with
// `error` set; `refused` tells that the folder itself took no new file or no renaming.
bool ReplaceFile(const std::string& path, const uint8_t* bytes, size_t length, mode_t mode,
                 int& error, bool& refused) {
    refused = false;
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = errno;
        refused = error == EACCES || error == EPERM;
        return false;
    }
    temp.assign(name.data());
    static_cast<void>(::fchmod(fd, mode));  // mkstemp gave 0600; the old file's mode is kept
    bool ok = WriteAll(fd, bytes, length) && ::fsync(fd) == 0;
    if (!ok) error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
        // A sticky folder lets us add files but not replace another's.
        refused = error == EACCES || error == EPERM;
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

// A folder the player may not write can still hold a file the player may: the record is
// then written into that file, as the old program always did. Should the write fail, the old
// bytes are put back.
bool OverwriteFile(const std::string& path, const uint8_t* bytes, size_t length, int& error) {
    int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0 && errno == EACCES) {
        // A read-only file of ours is made writable first, as the old program cleared
        // attributes; a failure shows in the next open.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            static_cast<void>(::chmod(path.c_str(), st.st_mode | S_IWUSR));
        fd = ::open(path.c_str(), O_RDWR);
    }
    if (fd < 0) {
        error = errno;
        return false;
    }
    uint8_t old[kSettingsSize];
    const ssize_t oldLength = ::pread(fd, old, sizeof old, 0);
    bool ok = ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes, length) &&
              ::ftruncate(fd, static_cast<off_t>(length)) == 0 && ::fsync(fd) == 0;
    if (!ok) {
        error = errno;
        if (oldLength > 0 && ::lseek(fd, 0, SEEK_SET) == 0 &&
            WriteAll(fd, old, static_cast<size_t>(oldLength))) {
            static_cast<void>(::fsync(fd));
        }
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    return ok;
}

void ReportFailedSave(const std::string& path, int error) {
    std::fprintf(stderr, "%s: Einstellungen nicht gespeichert: %s (%s)\n", kProductName,
                 path.c_str(), std::strerror(error));
}

}  // namespace

bool WriteSettingsFile(const std::string& path, const uint8_t* bytes, size_t length, int* error) {
    // The record replaces the file a link names; the link itself stays.
    const std::string file = FollowLinks(path);
    struct stat st {};
    const bool existed = ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const mode_t mode = existed ? ((st.st_mode & 07777) | S_IWUSR) : 0644;
    int failure = 0;
    bool refused = false;
    bool ok = ReplaceFile(file, bytes, length, mode, failure, refused);
    if (!ok && refused && existed) ok = OverwriteFile(file, bytes, length, failure);
    if (!ok && error) *error = failure;
    return ok;
}

void SaveSettings() {
    WriteMarker(RecordBytes() + kHeadOffset, kHeadMarker);
    WriteMarker(RecordBytes() + kTailOffset, kTailMarker);
    SettingsSaveFailed = 1;
    // Scrambled in a copy: the live record stays readable for anything that still looks.
    uint8_t scrambled[kSettingsSize];
    std::memcpy(scrambled, RecordBytes(), kSettingsSize);
    ScrambleSettings(scrambled, kSettingsSize);
    // An impatient second quit signal waits for the save: cut short, it left a temporary file.
    struct HeldSignals {
        HeldSignals() { platform::HoldSecondSignal(true); }
        ~HeldSignals() { platform::HoldSecondSignal(false); }
        HeldSignals(const HeldSignals&) = delete;
        HeldSignals& operator=(const HeldSignals&) = delete;
    } held;
    const std::string first = ProgramFolder + kSettingsFileName;
    int error = 0;
    if (WriteSettingsFile(first, scrambled, kSettingsSize, &error)) {
        SettingsSaveFailed = 0;
        return;
    }
    // An installed game whose folder holds no settings file needs no word; a file there that
    // keeps old settings (read first at the next start) does.
    struct stat st {};
    const std::string second = WindowsFolder + kSettingsFileName;
    if (::stat(first.c_str(), &st) == 0 || second == first) ReportFailedSave(first, error);
    if (second != first && !WriteSettingsFile(second, scrambled, kSettingsSize, &error))
        ReportFailedSave(second, error);
}

}  // namespace shell
