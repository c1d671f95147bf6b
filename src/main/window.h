// The game window: its procedure turns keyboard, mouse and activation events into the shared
// input state; going to the background and back; help; the last-resort error handler.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "core/shell.h"
#include "platform/events.h"

namespace shell {

// Window messages of the game window procedure.
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_DISPLAYRESET = 0x8001;  // our own: the render device lost its contents
constexpr uint32_t SIZE_RESTORED = 0, SIZE_MINIMIZED = 1;

// Creates and shows the game window; ends the program when it cannot be made.
void CreateGameWindow(int16_t width, int16_t height);
// Hands one platform event to the window procedure as its window message (the EventHook).
void HandleEvent(const platform::Event& event);
// The window procedure; returns 0 for answered messages, -1 after opening the web address.
int32_t GameWindowProc(uint32_t message, uint32_t wParam, uint32_t lParam);

void AppActivated();
void AppDeactivated();
void HandleKeyDown(uint16_t key);
void HandleKeyUp(uint16_t key);
void HandleCharInput(uint8_t character);

void FormCreate();
void FormClose();
// Tears display, window, pictures and sound down and shows the error's message.
void applicationexception(const std::exception& error);

// Test seam: how long AppDeactivated waits (1000 ms in the program).
extern uint32_t DeactivationWaitMs;

}  // namespace shell
