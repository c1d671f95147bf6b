// The process's resident size as the system reports it in /proc/self/statm.
#include "support/memory.h"

#include <unistd.h>

#include <cstdio>

namespace testsupport {

long ResidentBytes() {
    long size = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

}  // namespace testsupport
