// Names are checked strictly: a byte sequence that is not UTF-8 is refused, not cleaned up, so
// the name stored is exactly the one sent.
#include "names.h"

#include <cstdint>

#include "platform/utf8.h"

namespace board {

bool NameEntryTakes(char32_t c) {
    return (c >= 32 && c <= 34) || c == 40 || c == 41 || (c >= 44 && c <= 59) ||
           (c >= 63 && c <= 93) || (c >= 97 && c <= 122) || c == 0xC4 || c == 0xD6 ||
           c == 0xDC || c == 0xE4 || c == 0xF6 || c == 0xFC;
}

std::string CheckPlayerName(std::string_view utf8) {
    if (utf8.empty()) return "Bitte einen Namen angeben.";
    int count = 0;
    bool onlySpaces = true;
    size_t at = 0;
    while (at < utf8.size()) {
        const char32_t c = platform::NextCodePoint(utf8, at);
        if (c == platform::kBrokenUtf8) return "Der Name ist kein gültiger UTF-8-Text.";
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
