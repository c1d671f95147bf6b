// The menu controller: pages, commands, options, and the way back to the main loop.
#pragma once

#include <cstdint>

namespace menues {

// RunMenu's results.
constexpr int16_t kMenuQuit = 1, kMenuStartGame = 2;

extern uint8_t FirstMenuRun;  // 1 until the first RunMenu

// How the menus show the help (shell::ShowHelpContents; tests count the calls instead).
extern void (*MenuShowHelp)();

// Puts the menus' pages, panel, path and saved rectangles back to their start-up values (for
// tests; the two seams stay as they are).
void ResetMenues();

// Runs the menus; 1 quits the program, 2 starts a game.
int16_t RunMenu(bool afterGame);
// Selects the entry under the mouse pointer.
void HitTestMenu();

}  // namespace menues
