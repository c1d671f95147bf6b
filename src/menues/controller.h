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
// For a press that finds other input still waiting (a tap or a pen gives a move and a press
// in the same instant): hit tests now when a page stands still and takes pointer input; true
// when the pointer is over an entry, which is then selected.
bool PressHitsEntry();

}  // namespace menues
