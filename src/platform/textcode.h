// Text between the program's Windows-1252 bytes and the desktop's UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 to Windows-1252; characters the code page lacks and broken sequences are dropped.
std::string Cp1252FromUtf8(std::string_view utf8);
// Windows-1252 to UTF-8; the five unassigned bytes become "?".
std::string Utf8FromCp1252(std::string_view text);
// A caption or text of the program's for a message box or a line on standard error: UTF-8,
// each carriage return (the program's line break) a line feed; null gives "".
std::string MessageText(const char* cp1252);

}  // namespace platform
