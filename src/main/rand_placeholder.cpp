// Placeholder until the random generator lands: lets the other modules link.
#include "main/rand.h"
namespace shell {
void SeedRandom(uint32_t) {}
int Rand(int) { return 0; }
}  // namespace shell
