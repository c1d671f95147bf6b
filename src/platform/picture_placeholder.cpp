// Placeholder until the picture decoder lands: lets the other modules link.
#include "platform/picture.h"
namespace platform {
bool DecodeBmp(const uint8_t*, size_t, Picture&) { return false; }
bool CopyPictureToSurface(Surface&, int, int, int, int, const Picture&, int, int) { return false; }
}  // namespace platform
