// Files the game opens itself: regular files only, so that a named pipe, a device or a folder
// in a file's place can never stop the program in an open, and none of them inherited by the
// helper programs the game starts.
#pragma once

#include <cstdio>
#include <string>

namespace shell {

// Opens `path` with `flags` (O_RDONLY or O_RDWR, perhaps O_NOFOLLOW), without waiting and
// close-on-exec, and keeps it only when it is a regular file. The descriptor, or -1 with
// errno set; `notRegular` (when given) tells that something else stood there.
int OpenRegularFile(const std::string& path, int flags, bool* notRegular = nullptr);
// The same for reading as a stream, or nullptr.
std::FILE* OpenRegularFileForReading(const std::string& path);

}  // namespace shell
