// Windows-1252 is Latin-1 except for 0x80..0x9F, which hold typographic characters.
#include "platform/textcode.h"

#include <cstdint>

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

void AppendUtf8(std::string& out, char32_t c) {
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

}  // namespace

std::string Cp1252FromUtf8(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        size_t length = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            c = lead & 0x07;
        } else {
            ++i;  // a stray continuation byte or an invalid lead
            continue;
        }
        size_t n = 1;
        while (n < length && i + n < utf8.size() &&
               (static_cast<uint8_t>(utf8[i + n]) & 0xC0) == 0x80) {
            c = (c << 6) | (static_cast<uint8_t>(utf8[i + n]) & 0x3F);
            ++n;
        }
        i += n;
        if (n < length) continue;  // cut short
        // Over-long forms are not characters of their own.
        if ((length == 2 && c < 0x80) || (length == 3 && c < 0x800) || (length == 4 && c < 0x10000)) {
            continue;
        }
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
