// Gamepads on the web are read by the event pump (see video.cpp and padmerge.cpp); the
// browser offers no virtual controller, so the test hooks find none.
#include "platform/gamepad.h"

#include "platform/web/padmerge.h"

namespace platform {

bool StartGamepads() { return true; }

void StopGamepads() { web::ForgetPads(); }

int AttachVirtualPad() { return -1; }
bool SetVirtualPadButton(int, int, bool) { return false; }
bool SetVirtualPadAxis(int, int, int) { return false; }
void DetachVirtualPad(int) {}

}  // namespace platform
