// The sound generator is a program, not a library: its sources are compiled into the test
// program here so the tests can render the pack in memory.
#include "../../tools/packgen/snd/dsp.cpp"
#include "../../tools/packgen/snd/effects.cpp"
#include "../../tools/packgen/snd/goals.cpp"
#include "../../tools/packgen/snd/instruments.cpp"
#include "../../tools/packgen/snd/pack.cpp"
#include "../../tools/packgen/snd/phrases.cpp"
#include "../../tools/packgen/snd/recipes.cpp"
#include "../../tools/packgen/snd/sea.cpp"
