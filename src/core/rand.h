// The program's one random generator.
// It lives below graphics, sound, game and menus, which all draw from it.
#pragma once

#include <cstdint>

namespace shell {

// Seeds the generator (from the clock at start-up; tests pick a seed).
void SeedRandom(uint32_t seed);
// A uniformly distributed integer from 0 to n - 1 (0 when n <= 0).
int Rand(int n);

}  // namespace shell
