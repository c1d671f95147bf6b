// Opening files the game reads and writes: regular files only, non-blocking, close-on-exec.
#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace shell
