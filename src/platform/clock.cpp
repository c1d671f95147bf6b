// The desktop's clocks: SDL's milliseconds, the monotonic clock in microseconds, and absolute
// sleeps on it.
#include "platform/clock.h"

#include <SDL.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

namespace platform {

uint32_t Milliseconds() { return SDL_GetTicks(); }

uint64_t Microseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

void SleepMs(uint32_t ms) { SDL_Delay(ms); }

// An absolute sleep on the monotonic clock, to the deadline itself: spinning the last 0.3 ms
// tripled the game loop's CPU for about the same share of frames inside 13-14 ms.
void WaitUntil(uint64_t deadlineMicros) {
    // The kernel may otherwise add up to 50 us to every wake-up to batch timers.
    static const bool tightTimers = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    static_cast<void>(tightTimers);
    if (Microseconds() >= deadlineMicros) return;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadlineMicros / 1000000u);
    ts.tv_nsec = static_cast<long>((deadlineMicros % 1000000u) * 1000u);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void YieldThread() { sched_yield(); }

}  // namespace platform
