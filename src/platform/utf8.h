// UTF-8 one code point at a time. Header only and nothing but the standard library, so the
// board server, which links no platform layer, reads names with the same decoder as the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What NextCodePoint gives for a broken, cut-short, over-long or surrogate sequence.
constexpr char32_t kBrokenUtf8 = 0xFFFFFFFF;

// The code point of `text` at `at` (which must be inside it), `at` moved past it. A broken
// sequence gives kBrokenUtf8 and leaves `at` on the first byte that does not belong to it.
inline char32_t NextCodePoint(std::string_view text, size_t& at) {
    const auto lead = static_cast<uint8_t>(text[at++]);
    if (lead < 0x80) return lead;
    int length = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
    } else {
        return kBrokenUtf8;  // a stray continuation byte or an invalid lead
    }
    for (int n = 1; n < length; ++n) {
        if (at >= text.size() || (static_cast<uint8_t>(text[at]) & 0xC0) != 0x80) return kBrokenUtf8;
        c = (c << 6) | (static_cast<uint8_t>(text[at++]) & 0x3F);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kBrokenUtf8;
    return c;
}

// Appends a code point below U+10000 as UTF-8.
inline void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace platform
