// The clocks: milliseconds and microseconds since start-up, sleeps, and the 60 Hz cadence.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since start-up.
uint32_t Milliseconds();
// A precise clock in microseconds.
uint64_t Microseconds();
// Sleeps about `ms` milliseconds.
void SleepMs(uint32_t ms);
// Waits until Microseconds() >= deadline, asleep.
void WaitUntil(uint64_t deadlineMicros);
// Waits until `interval` after `last` and moves `last` there. When that moment has passed, a
// new cadence starts from now instead of rushing to catch up, and the answer is false.
inline bool KeepCadence(uint64_t& last, uint64_t interval) {
    const uint64_t deadline = last + interval;
    const uint64_t now = Microseconds();
    if (now >= deadline) {
        last = now;
        return false;
    }
    WaitUntil(deadline);
    last = deadline;
    return true;
}
// Whole cadence steps after `last` that end before `now`: a frame loop polling right after
// each step takes what arrived at `now` at the step after these.
inline uint64_t StepsBefore(uint64_t last, uint64_t interval, uint64_t now) {
    return now > last ? (now - last - 1) / interval : 0;
}
// Gives the rest of the time slice to others.
void YieldThread();

}  // namespace platform
