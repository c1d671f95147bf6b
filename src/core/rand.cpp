// The random generators: a 32-bit linear congruential sequence, and the program's stream.
#include "core/rand.h"

namespace shell {

RandomStream ProgramRandom;  // menus, transitions, everything but the game's rules

int Draw(RandomStream& stream, int n) {
    if (n <= 0) return 0;
    stream.state = stream.state * 134775813u + 1u;
    // The high bits scaled to 0..n-1: every value is equally likely up to n / 2^32.
    return static_cast<int>((static_cast<uint64_t>(stream.state) * static_cast<uint32_t>(n)) >>
                            32);
}

void SeedRandom(uint32_t seed) { ProgramRandom.state = seed; }

int Rand(int n) { return Draw(ProgramRandom, n); }

}  // namespace shell
