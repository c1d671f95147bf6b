// The rules' edges: their own random stream, the one frame they run, and the seams through
// which they reach the program around them. The rules read nothing but the world, their
// stream and the frame's input (the held keys and the answer to "does a sound still play?");
// sounds and pictures are outputs, left unconnected by a run that only checks a game.
#pragma once

#include <cstdint>

#include "core/rand.h"

namespace game {

// The rules' random stream, seeded once per game (a recording keeps the seed).
extern shell::RandomStream rulesRandom;
void SeedRules(uint32_t seed);
// A uniformly distributed integer from 0 to n - 1 from the rules' stream.
int RulesRand(int n);

// ---- Seams to the program; each may be empty, and an empty one does nothing ----
using SoundRequestProc = void (*)(int16_t number);
extern SoundRequestProc RequestSound;  // an effect the rules ask for (not looped)
using SoundQueryProc = bool (*)();
extern SoundQueryProc SoundStillPlaying;  // "does an effect still play?"; empty: no
using LevelChangeProc = void (*)();
extern LevelChangeProc ShowNewLevel;  // a level was set up afresh: redraw and reveal it
using ScreenProc = void (*)();
extern ScreenProc OnNewGame;     // the screen forgets its caches and saved backgrounds
extern ScreenProc OnLevelSetUp;  // the moving objects' saved backgrounds are no longer valid
using HighscoreProc = int32_t (*)();
extern HighscoreProc BestHighscore;  // the best score of the highscore list; empty: 0

// What the rules read in the frame that runs now; the recorder keeps only what was read.
struct FrameReads {
    bool keys;           // HeldKeys was looked at
    uint16_t keysValue;  // and what it held
    bool soundAsked;     // SoundStillPlaying was asked
    bool soundAnswer;    // and what it said
};
extern FrameReads frameReads;

// Asks SoundStillPlaying and notes the question and its answer in frameReads.
bool AskSoundStillPlaying();
// The held direction bits as the rules read them (noted in frameReads).
uint16_t ReadHeldKeys();
// Plays an effect through RequestSound.
void Sound(int16_t number);

// The rules' part of the drawing pass: one frame of every pad's life cycle and of every active
// hazard's animation, while the phase lets the world move. The caller leaves it out while the
// game is paused or nothing is drawn.
void AnimateField();

}  // namespace game
