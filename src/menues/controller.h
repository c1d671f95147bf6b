// The menu controller: pages, commands, options, and the way back to the main loop.
#pragma once

#include <cstdint>

namespace menues {

extern uint8_t FirstMenuRun;  // 1 until the first RunMenu

// Runs the menus; 1 quits the program, 2 starts a game.
int16_t RunMenu(bool afterGame);
// Selects the entry under the mouse pointer.
void HitTestMenu();

}  // namespace menues
