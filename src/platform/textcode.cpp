// Windows-1252 is Latin-1 except for 0x80..0x9F, which hold typographic characters.
#include "platform/textcode.h"

#include <cstdint>

#include "platform/utf8.h"

namespace platform {

namespace {

// Code points of 0x80..0x9F (0: unassigned).
constexpr char32_t kHighRow[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98..9F
};

// The Windows-1252 byte of a code point, or -1.
int ByteOf(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighRow[i] != 0 && kHighRow[i] == c) return 0x80 + i;
    }
    return -1;
}

}  // namespace

std::string Cp1252FromUtf8(std::string_view utf8) {
    std::string out;
    size_t at = 0;
    while (at < utf8.size()) {
        const char32_t c = NextCodePoint(utf8, at);
        if (c == kBrokenUtf8) continue;  // dropped, as are the code page's missing characters
        const int byte = ByteOf(c);
        if (byte >= 0) out += static_cast<char>(byte);
    }
    return out;
}

std::string Utf8FromCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto b = static_cast<uint8_t>(ch);
        if (b >= 0x80 && b < 0xA0) {
            const char32_t c = kHighRow[b - 0x80];
            AppendUtf8(out, c != 0 ? c : U'?');
        } else {
            AppendUtf8(out, b);
        }
    }
    return out;
}

std::string MessageText(const char* cp1252) {
    std::string text = Utf8FromCp1252(cp1252 ? cp1252 : "");
    for (char& c : text) {
        if (c == '\r') c = '\n';
    }
    return text;
}

}  // namespace platform
