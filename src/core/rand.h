// The random generators: one sequence type, the program's stream and any stream of its own.
// It lives below graphics, sound, game and menus, which all draw from the program's stream;
// the game's rules keep a stream of their own so that a recorded game can be played again.
#pragma once

#include <cstdint>

namespace shell {

// A 32-bit linear congruential sequence; its whole state is `state`.
struct RandomStream {
    uint32_t state = 0;
};

// A uniformly distributed integer from 0 to n - 1 drawn from `stream` (0 when n <= 0, and the
// stream does not advance then).
int Draw(RandomStream& stream, int n);

// The program's stream: menus, transitions and whatever is not the game's rules.
extern RandomStream ProgramRandom;

// Seeds the program's stream (from the clock at start-up; tests pick a seed).
void SeedRandom(uint32_t seed);
// A draw from the program's stream.
int Rand(int n);

}  // namespace shell
