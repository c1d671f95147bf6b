// Pictures on the web: our own BMP reader stands in for SDL's.
#include "platform/picture.h"

#include "platform/web/bmpdecode.h"

namespace platform {

bool DecodeBmp(const uint8_t* data, size_t size, Picture& picture) {
    return web::DecodeBmpImage(data, size, picture);
}

}  // namespace platform
