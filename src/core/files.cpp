// Opening files the game reads and writes: regular files only, non-blocking, close-on-exec;
// writing them whole through a new file and a rename.
#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace shell {

int OpenRegularFile(const std::string& path, int flags, bool* notRegular) {
    if (notRegular) *notRegular = false;
    // Non-blocking: an open of a named pipe with no writer would wait for one for ever.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    const bool looked = ::fstat(fd, &st) == 0;
    if (!looked || !S_ISREG(st.st_mode)) {
        const int error = looked ? EINVAL : errno;
        if (notRegular) *notRegular = looked;
        ::close(fd);
        errno = error;
        return -1;
    }
    // Reads and writes of a regular file wait as usual (a lease on a network file would
    // otherwise answer EAGAIN).
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) static_cast<void>(::fcntl(fd, F_SETFL, status & ~O_NONBLOCK));
    return fd;
}

std::FILE* OpenRegularFileForReading(const std::string& path) {
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
}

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

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Truncating the old file and writing into it could leave a short or empty file behind when
// the write failed half-way. The bytes go to a new file in the same folder, which then
// replaces the old one in one step.
bool ReplaceFile(const std::string& path, const uint8_t* bytes, size_t length, mode_t mode,
                 int& error, bool& refused) {
    refused = false;
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        refused = error == EACCES || error == EPERM;
        return false;
    }
    temp.assign(name.data());
    static_cast<void>(::fchmod(fd, mode));  // mkstemp gave 0600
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
    const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace shell
