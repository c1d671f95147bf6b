// Names are checked strictly: a byte sequence that is not UTF-8 is refused, not cleaned up, so
// the name stored is exactly the one sent.
#include "names.h"

#include <cstdint>

namespace board {

bool NameEntryTakes(char32_t c) {
    return (c >= 32 && c <= 34) || c == 40 || c == 41 || (c >= 44 && c <= 59) ||
           (c >= 63 && c <= 93) || (c >= 97 && c <= 122) || c == 0xC4 || c == 0xD6 ||
           c == 0xDC || c == 0xE4 || c == 0xF6 || c == 0xFC;
}

namespace {

// The next code point of `text` from `at`, or U+FFFFFFFF for a broken or over-long sequence.
char32_t NextCodePoint(std::string_view text, size_t& at) {
    constexpr char32_t kBroken = 0xFFFFFFFF;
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
        return kBroken;
    }
    for (int n = 1; n < length; ++n) {
        if (at >= text.size() || (static_cast<uint8_t>(text[at]) & 0xC0) != 0x80) return kBroken;
        c = (c << 6) | (static_cast<uint8_t>(text[at++]) & 0x3F);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kBroken;
    return c;
}

}  // namespace

std::string CheckPlayerName(std::string_view utf8) {
    if (utf8.empty()) return "Bitte einen Namen angeben.";
    int count = 0;
    bool onlySpaces = true;
    size_t at = 0;
    while (at < utf8.size()) {
        const char32_t c = NextCodePoint(utf8, at);
        if (c == 0xFFFFFFFF) return "Der Name ist kein gültiger UTF-8-Text.";
        if (c < 32 || c == 127 || (c >= 0x80 && c < 0xA0)) {
            return "Der Name darf keine Steuerzeichen enthalten.";
        }
        if (!NameEntryTakes(c)) return "Der Name enthält Zeichen, die das Spiel nicht zeigen kann.";
        if (c != ' ') onlySpaces = false;
        if (++count > kNameMaxChars) return "Der Name darf höchstens 20 Zeichen lang sein.";
    }
    if (onlySpaces) return "Bitte einen Namen angeben.";
    return {};
}

}  // namespace board
