// An autoplayer for tests and benchmarks, and a headless driver that runs game frames in the
// session loop's order without drawing.
#pragma once

#include <cstdint>
#include <functional>

namespace testsupport {

// The direction keys (HeldKeys bits) a player would hold now, read from the world state alone.
// Ready and GameOver: a key (starts play, or leaves the game). Playing, figure at rest with no
// move pending: the first move of the fastest route to the goal that stays clear of sinking
// pads, occupants, bad items and hazard paths, or 0 while waiting for a safe moment (with no safe
// route it picks the place that stays safe longest). Otherwise 0.
uint16_t ChooseKeys();

// Runs up to n frames, each in the session loop's order without drawing:
//   1. unless Paused, while phase is Playing, LevelDone or Dying: AnimatePad for every cell
//      (row by row, column by column), then AnimateHazardFrame for every active hazard;
//   2. HeldKeys = ChooseKeys();
//   3. UpdateGame, unless Paused;
//   4. afterFrame(frame index from 0), when given; returning false stops the run;
//   5. a pending command is taken as the session takes it (copied to LastCommand, cleared);
//      CmdBack stops the run, as it would end the game session.
// The caller sets the game up first (NewGame and SetUpLevel). Returns the frames run.
int RunFrames(int n, const std::function<bool(int frame)>& afterFrame = {});

}  // namespace testsupport
