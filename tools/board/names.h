// Player names on the board: what the game's name entry can type, sent as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace board {

constexpr int kNameMaxChars = 20;  // a highscore row holds at most 20 characters

// Whether the name entry takes this character (all of them lie in Windows-1252's Latin-1 part,
// and the game's font draws each of them).
bool NameEntryTakes(char32_t c);
// Checks a UTF-8 name: 1 to 20 characters the name entry takes, not only spaces. Empty when it
// is fine, otherwise the German reason.
std::string CheckPlayerName(std::string_view utf8);

}  // namespace board
