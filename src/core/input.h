// Shared input state: written by the window procedure, polled once per frame by the loops.
// It lives below the window layer so that graphics, sound, game and menus can read it.
#pragma once

#include <cstdint>

namespace shell {

// Command codes of PendingCommand (0 = none).
constexpr uint8_t CmdBack = 1;
constexpr uint8_t CmdUp = 2;
constexpr uint8_t CmdDown = 3;
constexpr uint8_t CmdLeft = 4;
constexpr uint8_t CmdRight = 5;
constexpr uint8_t CmdSelect = 6;
constexpr uint8_t CmdPointerMoved = 7;
constexpr uint8_t CmdClick = 8;
constexpr uint8_t CmdNameEdited = 9;
constexpr uint8_t CmdTab = 10;
constexpr uint8_t CmdHelp = 11;
constexpr uint8_t CmdSpace = 12;
constexpr uint8_t CmdQuit = 50;

// Bits of HeldKeys.
constexpr uint16_t HeldUp = 1, HeldRight = 2, HeldDown = 4, HeldLeft = 8;

// A key binding slot waiting for its key shows this value.
constexpr uint8_t kKeyWaiting = 254;

extern uint8_t PendingCommand;    // the command waiting for the active loop
extern uint8_t LastCommand;       // the command the loop is handling
extern uint16_t HeldKeys;         // direction keys held during a game
extern uint8_t Paused;            // 1 while the game is paused
extern int16_t InGame;            // 1 while a game session runs
extern uint8_t AppActive;         // 1 while the program is in the foreground
extern uint8_t StartupComplete;   // 1 once display and sounds are ready
extern int16_t MouseX, MouseY;    // last pointer position in screen pixels
extern int16_t PointerOnItem;     // 1 while the pointer is over a selectable menu entry
extern bool NameEntryActive;      // a highscore name is being typed
extern uint8_t EntryRow;          // the highscore row whose name is typed
extern uint8_t* KeyBeingBound;    // the key slot waiting for a key, or null
extern uint8_t KeyBeforeBinding;  // that slot's value before the capture began
extern uint8_t BindingCancelled;  // 1 when Escape ended a capture
extern uint16_t HeldKeysUnread;   // direction bits pressed since the last game frame
extern uint16_t HeldKeysLetGo;    // of those, the ones already released again
extern uint8_t WatchingReplay;    // 1 while a recorded game plays on the game screen

// Posts a command for the active loop. A pending quit is never overwritten: a menu key or a
// pointer move in the same frame used to replace it, and the program ran on.
inline void PostCommand(uint8_t command) {
    if (PendingCommand != CmdQuit) PendingCommand = command;
}
// Drops a waiting command (typed before a page came, or the key just captured); a quit stays.
inline void DropPendingCommand() {
    if (PendingCommand != CmdQuit) PendingCommand = 0;
}
// A game frame has read HeldKeys: keys released before it saw them now let go.
inline void HeldKeysRead() {
    HeldKeys = static_cast<uint16_t>(HeldKeys & ~HeldKeysLetGo);
    HeldKeysLetGo = 0;
    HeldKeysUnread = 0;
}

// Puts every value above back to its start-up value (for tests).
void ResetInputState();

}  // namespace shell
