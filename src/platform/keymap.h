// Windows virtual-key codes for SDL's keys: the codes the settings file stores and the key
// names show.
#pragma once

#include <cstdint>

namespace platform {

// SDL's key code that the current layout puts on a scancode.
using LayoutLookup = int32_t (*)(int scancode);

// Rebuilds the codes of the main block (letters, digits, punctuation) for a keyboard layout.
void BuildLayoutKeys(LayoutLookup keycodeOfScancode);
// The virtual-key code of a key event; 0 for a key without one.
uint8_t VirtualKeyFor(int32_t keycode, int scancode, bool numLock);

}  // namespace platform
