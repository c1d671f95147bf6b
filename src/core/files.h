// Files the game opens itself: regular files only, so that a named pipe, a device or a folder
// in a file's place can never stop the program in an open, and none of them inherited by the
// helper programs the game starts.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace shell {

// Opens `path` with `flags` (O_RDONLY or O_RDWR, perhaps O_NOFOLLOW), without waiting and
// close-on-exec, and keeps it only when it is a regular file. The descriptor, or -1 with
// errno set; `notRegular` (when given) tells that something else stood there.
int OpenRegularFile(const std::string& path, int flags, bool* notRegular = nullptr);
// The same for reading as a stream, or nullptr.
std::FILE* OpenRegularFileForReading(const std::string& path);

// Writes all `length` bytes to `fd`, through short writes and interruptions; false with errno.
bool WriteAll(int fd, const uint8_t* bytes, size_t length);
// The folder part of a file path: "." when it has none, "/" for a file at the root.
std::string DirectoryOf(const std::string& path);
// Puts `bytes` in `path` through a new file in its folder with `mode`, renamed over the old
// name (a link there is replaced, never written through). False with `error` (an errno) set;
// `refused` tells that the folder itself took no new file or no renaming.
bool ReplaceFile(const std::string& path, const uint8_t* bytes, size_t length, mode_t mode,
                 int& error, bool& refused);

}  // namespace shell
