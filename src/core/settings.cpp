// The settings record: defaults, the scrambled file, reading and writing in two folders.
#include "core/settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/files.h"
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

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr int kMaxLinkHops = 40;  // as the system's own limit for nested links

// Whether the system would let an open follow this link with its protection against links
// planted in shared folders on (fs.protected_symlinks): the link is ours, or its folder is not
// both sticky and writable for all, or the link belongs to the folder's owner. Following
// another user's link in such a folder once made a root-owned file hold our 599 bytes.
bool MayFollow(const struct stat& link, const std::string& folder) {
    if (link.st_uid == ::geteuid()) return true;
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) return false;
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == dir.st_uid;
}

// Replaces `path` with the file it finally names: links followed (a link to a file not yet
// there included) as far as MayFollow allows. False when a link had to be left alone.
bool FollowLinks(std::string& path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (!MayFollow(st, DirectoryOf(path))) return false;
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return true;
        std::string next(target.data(), static_cast<size_t>(n));
        path = next.front() == '/' ? next : DirectoryOf(path) + "/" + next;
    }
    return true;  // too deep: the open itself then fails on the link
}

// Why a settings file was left alone, in the player's words.
std::string Reason(int error) {
    if (error == kForeignLink)
        return "ein Verweis eines anderen Benutzers in einem f\u00fcr alle beschreibbaren Ordner";
    if (error == kNotRegularFile) return "keine gew\u00f6hnliche Datei";
    return std::strerror(error);
}

// One line on standard error: `what` is "gelesen" or "gespeichert".
void ReportSettingsFile(const char* what, const std::string& path, int error) {
    std::fprintf(stderr, "%s: Einstellungen nicht %s: %s (%s)\n", kProductName, what, path.c_str(),
                 Reason(error).c_str());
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
    std::string file = path;
    if (!FollowLinks(file)) {
        ReportSettingsFile("gelesen", path, kForeignLink);
        return false;
    }
    // A pipe, a device or a folder in the file's place is a damaged file, not a wait.
    bool notRegular = false;
    const int fd = OpenRegularFile(file, O_RDONLY | O_NOFOLLOW, &notRegular);
    if (fd < 0) {
        if (notRegular) ReportSettingsFile("gelesen", path, kNotRegularFile);
        return false;
    }
    // A longer file is read only up to its 599th byte; a shorter one fails.
    size_t got = 0;
    while (got < kSettingsSize) {
        const ssize_t n = ::read(fd, SettingsReadBuffer + got, kSettingsSize - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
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

// A folder the player may not write can still hold a file the player may: the record is
// then written into that file, as the old program always did. Should the write fail, the old
// bytes are put back.
bool OverwriteFile(const std::string& path, const uint8_t* bytes, size_t length, int& error) {
    bool notRegular = false;
    int fd = OpenRegularFile(path, O_RDWR | O_NOFOLLOW, &notRegular);
    if (fd < 0 && errno == EACCES) {
        // A read-only file of ours is made writable first, as the old program cleared
        // attributes; another's file keeps its mode. A failure shows in the next open.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
            static_cast<void>(::fchmodat(AT_FDCWD, path.c_str(), (st.st_mode & 07777) | S_IWUSR,
                                         AT_SYMLINK_NOFOLLOW));
        }
        fd = OpenRegularFile(path, O_RDWR | O_NOFOLLOW, &notRegular);
    }
    if (fd < 0) {
        error = notRegular ? kNotRegularFile : errno;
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

// True for the name of a temporary file of a save of `name`: the name, a dot and the six
// letters or digits mkstemp puts in.
bool IsTemporaryOf(const std::string& entry, const std::string& name) {
    if (entry.size() != name.size() + 7 || entry.compare(0, name.size(), name) != 0 ||
        entry[name.size()] != '.')
        return false;
    for (size_t i = name.size() + 1; i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// A save cut short by SIGKILL leaves its temporary file beside the settings for good. The next
// save removes such leftovers of its own: the same name pattern, a plain file of ours and
// untouched for over a minute (a second copy of the game saving right now keeps its file).
void RemoveLeftovers(const std::string& file) {
    constexpr time_t kOldEnough = 60;
    DIR* dir = ::opendir(DirectoryOf(file).c_str());
    if (!dir) return;
    const std::string name = NameOf(file);
    const time_t now = std::time(nullptr);
    while (const dirent* e = ::readdir(dir)) {
        if (!IsTemporaryOf(e->d_name, name)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_mtime < now - kOldEnough) {
            static_cast<void>(::unlinkat(::dirfd(dir), e->d_name, 0));
        }
    }
    ::closedir(dir);
}

}  // namespace

bool WriteSettingsFile(const std::string& path, const uint8_t* bytes, size_t length, int* error) {
    // The record replaces the file a link names; the link itself stays.
    std::string file = path;
    int failure = 0;
    struct stat st {};
    bool exists = false;
    if (!FollowLinks(file)) {
        failure = kForeignLink;
    } else if (::lstat(file.c_str(), &st) == 0) {
        exists = true;
        if (!S_ISREG(st.st_mode)) failure = kNotRegularFile;  // a pipe, device or folder stays
    }
    if (failure != 0) {
        if (error) *error = failure;
        return false;
    }
    RemoveLeftovers(file);
    // The new file keeps the permissions of our old one; another's file lends it none.
    const bool ours = !exists || st.st_uid == ::geteuid();
    const mode_t mode = exists && ours ? ((st.st_mode & 0777) | S_IWUSR) : 0644;
    // Another user's file in a sticky folder is theirs to replace: root (or the folder's owner)
    // replacing it took it over, and its owner could save there no more. It is written into,
    // as anybody else's save would have to.
    struct stat dir {};
    const bool theirs =
        !ours && ::stat(DirectoryOf(file).c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0;
    bool refused = theirs;
    bool ok = !theirs && ReplaceFile(file, bytes, length, mode, failure, refused);
    if (!ok && refused && exists) ok = OverwriteFile(file, bytes, length, failure);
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
    // A repeat of the quit signal waits for the save, which cut short would leave its temporary
    // file behind.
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
    // keeps old settings (read first at the next start) does, and so does one left alone.
    struct stat st {};
    const std::string second = WindowsFolder + kSettingsFileName;
    if (error < 0 || ::lstat(first.c_str(), &st) == 0 || second == first)
        ReportSettingsFile("gespeichert", first, error);
    if (second != first && !WriteSettingsFile(second, scrambled, kSettingsSize, &error))
        ReportSettingsFile("gespeichert", second, error);
}

}  // namespace shell
