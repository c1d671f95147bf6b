// Byte order of the data packs: their numbers are stored little-endian, whatever the machine.
#pragma once

#include <cstdint>

namespace formats {

// The signed 32-bit number stored at p, least significant byte first.
inline int32_t ReadLE32(const uint8_t* p) {
    const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int32_t>(v);
}

}  // namespace formats
