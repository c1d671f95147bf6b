// Placeholder until the SDL window layer lands: lets the other modules link.
#include "platform/video.h"
namespace platform {
// Answers each call at once with failure, zero or an empty result and keeps no state, so calls may
// come in any order.
bool InitVideo() { return false; }
void ShutdownVideo() {}
bool CreateGameWindow(const char*, bool) { return false; }
void DestroyGameWindow() {}
bool HasGameWindow() { return false; }
void SetWindowTitle(const char*) {}
void ToggleFullscreen() {}
void ShowSystemPointer(bool) {}
void InhibitScreensaver(bool) {}
bool OpenPresenter() { return false; }
void ClosePresenter() {}
void PresentPicture(const uint16_t*, int) {}
void PresentPictureNow(const uint16_t*, int) {}
bool PollEvent(Event&) { return false; }
// False is the error answer here, given without sleeping.
bool WaitEvent(Event&) { return false; }
void EnableTextInput(bool) {}
uint32_t Milliseconds() { return 0; }
// A clock fixed at 0 keeps KeepCadence on its waiting path: last 0 and interval 16667 move last to
// 16667 and return true.
uint64_t Microseconds() { return 0; }
void SleepMs(uint32_t) {}
void WaitUntil(uint64_t) {}
void YieldThread() {}
void ShowMessageBox(const char*, const char*) {}
bool OpenUrl(const std::string&) { return false; }
std::string ExecutablePath() { return {}; }
// Empty means no folder; OpenVolumeNote turns that into -1.
std::string UserDataFolder() { return {}; }
}  // namespace platform
