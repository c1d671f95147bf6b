// One game session: the frame loop between the drawing pass and the rules.
#pragma once

#include <cstdint>

#include "game/record.h"

namespace game {

constexpr uint32_t kFrameMicros = 13000;  // at least 13 ms per frame

// Runs one game; 0 when the player left it, 1 when the program is being closed.
int16_t RunGameSession();

// Connects the rules' seams to the program: effects to the sound module, "does an effect still
// play?" to the device, new levels to a redraw with a transition, the screen's resets, and the
// best highscore to the settings.
void ConnectRules();

// Test seams: the shortest frame in microseconds (kFrameMicros in the program), and a routine
// called in every frame right after the window messages, where key events would arrive.
extern uint32_t sessionFrameMicros;
// Clock reading at the start of the frame in progress (microseconds).
extern uint64_t frameStartMicros;
using SessionFrameProc = void (*)();
extern SessionFrameProc OnSessionFrame;

// Called after each drawn and presented frame of a game, or of a replay at its normal speed,
// with the frame's number from 1 (the journeys' frame log); empty normally.
using FrameDrawnProc = void (*)(uint32_t frame);
extern FrameDrawnProc OnGameFrameDrawn;

// The game in progress as its rules saw it, or the last game played once the session ended.
extern GameRecord playedGame;

}  // namespace game
