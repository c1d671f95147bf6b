// launch_timed PROBE OUT PROGRAM [ARGS...]: takes a CLOCK_MONOTONIC timestamp, then replaces
// itself with PROGRAM, the probe preloaded. The probe reports the timestamp as the moment the
// program was started, so start-up includes the dynamic loader and everything before main.
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s PROBE.so OUTFILE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    setenv("LD_PRELOAD", argv[1], 1);
    setenv("VM_PROBE_OUT", argv[2], 1);
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    char stamp[32];
    snprintf(stamp, sizeof stamp, "%llu",
             (unsigned long long)ts.tv_sec * 1000000000ull + (unsigned long long)ts.tv_nsec);
    setenv("VM_PROBE_EXEC_NS", stamp, 1);
    execv(argv[3], argv + 3);
    perror("execv");
    return 127;
}
