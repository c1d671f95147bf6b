// Prints CLOCK_MONOTONIC in nanoseconds, the clock the probe stamps with, so that a script
// can mark moments (a game started, a measurement window) on the same time line.
#include <stdio.h>
#include <time.h>

int main(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    printf("%llu\n", (unsigned long long)ts.tv_sec * 1000000000ull + (unsigned long long)ts.tv_nsec);
    return 0;
}
