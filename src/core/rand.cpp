// The program's one random generator: a 32-bit linear congruential sequence.
#include "core/rand.h"

namespace shell {

namespace {
uint32_t seedState = 0;  // the generator's state, advanced once per draw
}  // namespace

void SeedRandom(uint32_t seed) { seedState = seed; }

int Rand(int n) {
    if (n <= 0) return 0;
    seedState = seedState * 134775813u + 1u;
    // The high bits scaled to 0..n-1: every value is equally likely up to n / 2^32.
    return static_cast<int>((static_cast<uint64_t>(seedState) * static_cast<uint32_t>(n)) >> 32);
}

}  // namespace shell
