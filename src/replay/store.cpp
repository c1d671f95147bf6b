// The recordings in the player's data folder: read without following links there, written to
// a new file and renamed.
#include "replay/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/settings.h"
#include "core/shell.h"
#include "game/session.h"
#include "replay/played.h"

namespace replay {

namespace {

constexpr int kRows = 5;

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string RowFileName(int row) {
    return "highscore-" + std::to_string(row + 1) + ".vmrec";
}

std::string RecordingFolder() {
    return shell::WindowsFolder;
}

bool ReadRecordingFile(const std::string& path, bool followLinks, std::vector<uint8_t>& bytes,
                       std::string& error) {
    bytes.clear();
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        error = "Ich kann die Datei \"" + path +
                "\" nicht \xC3\xB6"
                "ffnen: " +
                std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "\"" + path + "\" ist keine gew\xC3\xB6hnliche Datei.";
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        error = "\"" + path + "\" ist zu gro\xC3\x9F f\xC3\xBCr eine Aufzeichnung.";
        return false;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);  // a file that shrank while it was read is read as it is now
    return true;
}

bool WriteRecordingFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    int error = 0;
    bool refused = false;
    return shell::ReplaceFile(path, bytes.data(), bytes.size(), 0644, error, refused);
}

void KeepLastGame() {
    const std::string folder = RecordingFolder();
    if (folder.empty() || game::playedGame.frames.empty()) return;
    WriteRecordingFile(folder + kLastGameFile, PlayedRecordingBytes());
}

void KeepRowRecording(int row) {
    const std::string folder = RecordingFolder();
    if (folder.empty() || row < 0 || row >= kRows) return;
    for (int k = kRows - 2; k >= row; --k) {
        const std::string from = folder + RowFileName(k), to = folder + RowFileName(k + 1);
        // A row without a recording moves down as one: the row below it has none then.
        if (Exists(from))
            static_cast<void>(::rename(from.c_str(), to.c_str()));
        else
            static_cast<void>(::unlink(to.c_str()));
    }
    if (!WriteRecordingFile(folder + RowFileName(row), PlayedRecordingBytes()))
        static_cast<void>(::unlink((folder + RowFileName(row)).c_str()));
}

bool LoadRowRecording(int row, Recording& out) {
    const std::string folder = RecordingFolder();
    if (folder.empty() || row < 0 || row >= kRows) return false;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadRecordingFile(folder + RowFileName(row), false, bytes, error)) return false;
    if (DecodeRecording(bytes.data(), bytes.size(), kMaxFrames, out).result != ReadResult::Ok)
        return false;
    // A table from elsewhere, or one whose save was lost, can hold other rows than the files.
    const shell::SettingsData& s = shell::SettingsRecord;
    return out.game.score == s.HighscoreScore[row] &&
           static_cast<uint8_t>(out.game.level + 1) == s.HighscoreLevel[row];
}

}  // namespace replay
