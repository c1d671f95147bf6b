// The 35 sound recipes of the pack and how each one is finished (levels, fades).
#pragma once

#include <cstdint>
#include <vector>

#include "dsp.h"

namespace packgen::snd {

constexpr int kSoundCount = 35;
constexpr int kSeaNumber = 34;

// Short effects (effects.cpp).
Signal MakeTick(int variant);  // 0, 3, 4, 9: quiet ticks, one pitch each
Signal MakeClick();            // 1: soft wooden click
Signal MakeBuzz();             // 2: low double buzz
Signal MakeCoin();             // 10: coin chime
Signal MakeSplash();           // 11: pad sinks
Signal MakeHop();              // 12: springy hop
Signal MakeHit();              // 13: thud with a squeak
Signal MakeWhoosh();           // 29: goal moved
Signal MakeTeleport();         // 30: shimmer
Signal MakeBoost();            // 31: rising zap
Signal MakeDeadly();           // 32: dark low hit
Signal MakeEnergy();           // 33: rising sparkle

// Musical jingles (goals.cpp, phrases.cpp).
Signal MakeLevelStart();       // 5
Signal MakeGameOver(int which);  // 0..5 -> sounds 6, 21..25
Signal MakeHopefulStart(int which);  // 0, 1 -> sounds 26, 27 (level restart and game over)
Signal MakeGoal(int which);    // 0..7 -> sounds 8, 14..20
Signal MakeRelieved();         // 28
Signal MakeFanfare();          // 7

// Sea ambience (sea.cpp): exactly one seamless loop.
Signal MakeSea();

// Renders sound `number` (0..34) finished for the pack: levelled, faded, mean removed.
Signal RenderSound(int number);

// Converts to 16-bit samples, rounding to nearest and clamping at full scale.
std::vector<int16_t> Quantise(const Signal& s);

}  // namespace packgen::snd
