// The note of the player's own system volume and the rules that read it.
#include "platform/volume_note.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace platform {

const char* const kVolumeNoteName = "systemvolume.note";

namespace {

constexpr char kNoteHeader[] = "vantrel-marivolant systemvolume 1";
constexpr size_t kNoteMaxBytes = 256;  // a longer file is no note of ours
// Lock bytes, apart from the text: one for each look-and-change, one per holding copy.
constexpr off_t kLockByte = 0, kHoldByte = 1;

bool GameLevelIn(int c, VolumePair now, const OwnVolume& own, const VolumeNote& note) {
    const long v = now.c[c];
    if (own.held && (v == own.last.c[c] || v == own.pending.c[c])) return true;
    return note.present && (v == note.set.c[c] || v == note.was.c[c]);
}

// What the player had before the game level in channel c.
long SavedLevel(int c, const OwnVolume& own, const VolumeNote& note) {
    // The note is rewritten by every copy's write, so it knows better than our memory when a
    // later copy found the player's level changed.
    return note.present ? note.saved.c[c] : own.saved.c[c];
}

bool OfdLock(int fd, short type, off_t byte, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

VolumePair PlayerLevel(VolumePair now, const OwnVolume& own, const VolumeNote& note) {
    VolumePair player = now;
    for (int c = 0; c < 2; ++c) {
        if (GameLevelIn(c, now, own, note)) player.c[c] = SavedLevel(c, own, note);
    }
    return player;
}

bool LevelToRestore(VolumePair now, const OwnVolume& own, const VolumeNote& note,
                    VolumePair& restored) {
    restored = PlayerLevel(now, own, note);
    return restored != now;
}

std::string FormatVolumeNote(const VolumeNote& note) {
    if (!note.present) return {};
    char text[kNoteMaxBytes];
    std::snprintf(text, sizeof text, "%s\nsaved %ld %ld\nset %ld %ld\nwas %ld %ld\n", kNoteHeader,
                  note.saved.c[0], note.saved.c[1], note.set.c[0], note.set.c[1], note.was.c[0],
                  note.was.c[1]);
    return text;
}

bool ParseVolumeNote(const char* text, size_t length, VolumeNote& note) {
    note = VolumeNote{};
    if (text == nullptr || length == 0 || length >= kNoteMaxBytes) return false;
    char copy[kNoteMaxBytes];
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\0') return false;  // sscanf would stop there and miss the rest
        copy[i] = text[i];
    }
    copy[length] = '\0';
    // Eleven characters at most per field, so that nothing overflows before the range check.
    long v[6] = {};
    int used = -1;
    const std::string format = std::string(kNoteHeader) +
                               "\nsaved %11ld %11ld\nset %11ld %11ld\nwas %11ld %11ld\n%n";
    if (std::sscanf(copy, format.c_str(), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &used) != 6 ||
        used != static_cast<int>(length)) {
        return false;
    }
    for (const long x : v) {
        if (x < INT32_MIN || x > INT32_MAX) return false;  // no control has such steps
    }
    VolumeNote parsed;
    parsed.present = true;
    for (int c = 0; c < 2; ++c) {
        parsed.saved.c[c] = v[c];
        parsed.set.c[c] = v[2 + c];
        parsed.was.c[c] = v[4 + c];
    }
    // Only the canonical form counts: no stray spaces, signs or leading zeros.
    if (FormatVolumeNote(parsed) != std::string(copy, length)) return false;
    note = parsed;
    return true;
}

int OpenVolumeNote(const std::string& folder) {
    if (folder.empty()) return -1;
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + kVolumeNoteName;
    // Not blocking on a FIFO someone put there; the checks below then turn it away.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                          0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_nlink != 1 || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void CloseVolumeNote(int& fd) {
    if (fd >= 0) ::close(fd);  // its lock and mark go with it
    fd = -1;
}

void LockVolumeNote(int fd, bool locked) {
    if (fd >= 0) OfdLock(fd, locked ? F_WRLCK : F_UNLCK, kLockByte, locked);
}

void MarkHoldingVolume(int fd, bool holding) {
    if (fd >= 0) OfdLock(fd, holding ? F_RDLCK : F_UNLCK, kHoldByte, false);
}

bool OthersHoldVolume(int fd) {
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kHoldByte;
    probe.l_len = 1;
    // Our own mark never conflicts with a probe through the same open file.
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

VolumeNote ReadVolumeNote(int fd) {
    VolumeNote note;
    if (fd < 0) return note;
    char text[kNoteMaxBytes];
    ssize_t n;
    do {
        n = ::pread(fd, text, sizeof text, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) ParseVolumeNote(text, static_cast<size_t>(n), note);
    return note;
}

bool WriteVolumeNote(int fd, const VolumeNote& note) {
    if (fd < 0) return false;
    const std::string text = FormatVolumeNote(note);
    // Emptied first: a kill between the two steps leaves no note rather than half of one.
    if (::ftruncate(fd, 0) != 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done,
                                   static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace platform
