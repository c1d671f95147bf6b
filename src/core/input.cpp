// The shared input state and its reset.
#include "core/input.h"

namespace shell {

// Defines the variables the window procedure and the loops share, each with a start-up value that
// the reset repeats, so both must change together.
uint8_t PendingCommand = 0;
uint8_t LastCommand = 0;
uint16_t HeldKeys = 0;
uint8_t Paused = 0;
int16_t InGame = 0;
uint8_t AppActive = 0;
uint8_t StartupComplete = 0;
int16_t MouseX = 0, MouseY = 0;
int16_t PointerOnItem = 0;
bool NameEntryActive = false;
uint8_t EntryRow = 0;
uint8_t* KeyBeingBound = nullptr;
uint8_t KeyBeforeBinding = 0;
uint8_t BindingCancelled = 0;
uint16_t HeldKeysUnread = 0;
// With HeldKeys 3 and this 1, HeldKeysRead leaves 2.
uint16_t HeldKeysLetGo = 0;
uint8_t WatchingReplay = 0;

void ResetInputState() {
    // Assigned directly because DropPendingCommand would keep a waiting CmdQuit.
    PendingCommand = 0;
    LastCommand = 0;
    HeldKeys = 0;
    HeldKeysUnread = 0;
    HeldKeysLetGo = 0;
    WatchingReplay = 0;
    Paused = 0;
    InGame = 0;
    AppActive = 0;
    StartupComplete = 0;
    MouseX = 0;
    MouseY = 0;
    PointerOnItem = 0;
    NameEntryActive = false;
    EntryRow = 0;
    // Only forgets the slot; the byte it pointed to keeps its value.
    KeyBeingBound = nullptr;
    KeyBeforeBinding = 0;
    BindingCancelled = 0;
}

}  // namespace shell
