// Game controllers: every controller plugged in, at start or later, is opened; its D-pad, left
// stick, A, B, Start and Back become PadButtonDown / PadButtonUp events, merged over all
// controllers so that the program sees one clean press and release per button.
#pragma once

#include "platform/events.h"

union SDL_Event;

namespace platform {

// ---- For the event pump ----

// Receives one merged controller change (PadButtonDown or PadButtonUp, a PadButton).
using PadEventSink = void (*)(EventKind kind, int button);

// Starts SDL's controller support and opens the controllers present; false without it.
bool StartGamepads();
// Closes every controller (no release events) and ends controller support; safe twice.
void StopGamepads();
// Handles SDL's controller events (plugging, buttons, axes); the changes go to `sink`.
void TranslateGamepadEvent(const SDL_Event& e, PadEventSink sink);

// ---- Test hooks: a virtual controller that SDL treats like a plugged-in one ----
// Buttons and axes are numbered in SDL's controller order. Buttons: 0 A, 1 B, 2 X, 3 Y,
// 4 Back, 5 Guide, 6 Start, 7 and 8 the sticks, 9 and 10 the shoulders, 11 D-pad up, 12 down,
// 13 left, 14 right. Axes: 0 left stick x (positive right), 1 left stick y (positive down),
// 2 and 3 the right stick, 4 and 5 the triggers; values -32768..32767.

// Plugs a virtual controller in (the video must be started); its number, or -1.
int AttachVirtualPad();
// Sets a button or an axis; SDL reports the change at the next PollEvent. False when that pad
// or that button or axis does not exist.
bool SetVirtualPadButton(int pad, int button, bool down);
bool SetVirtualPadAxis(int pad, int axis, int value);
// Unplugs the virtual controller; safe for an unknown or unplugged number.
void DetachVirtualPad(int pad);

}  // namespace platform
