// Placeholder until the surface implementation lands: lets the other modules link.
#include "platform/surface.h"
namespace platform {
Surface* CreateSurface(int, int) { return nullptr; }
void ReleaseSurface(Surface*) {}
int32_t BltFast(Surface&, int, int, const Surface&, const Rect&, uint32_t) { return kInvalidObject; }
void SetColourKey(Surface&, uint16_t) {}
int32_t Lock(Surface&, const Rect&, uint16_t**, int32_t*) { return kInvalidObject; }
int32_t Unlock(Surface&) { return kInvalidObject; }
bool IsLost(const Surface&) { return false; }
int32_t Restore(Surface&) { return kInvalidObject; }
void MarkAllSurfacesLost() {}
void FailNextRestores(int, int32_t) {}
}  // namespace platform
