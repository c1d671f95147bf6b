// Prints a settings file as "Name=value" lines, one field per line, for the end-to-end
// scripts. Names are converted from Windows-1252 to UTF-8.
//
//   e2e_settings_dump FILE
//
// Exit code 0 for a valid file, 2 when the file cannot be read or is not 599 bytes long,
// 3 when its markers do not match after descrambling.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"

namespace {

// Windows-1252 to UTF-8; the bytes 128..159 that have a character of their own are mapped,
// the five unused ones become U+FFFD.
std::string Utf8FromCp1252(const std::string& text) {
    static const uint16_t kHigh[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    for (unsigned char c : text) {
        uint32_t cp = c;
        if (c >= 0x80 && c < 0xA0) cp = kHigh[c - 0x80];
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// The raw bytes as hex, so a script can tell "Jörg" in 1252 from the same text in UTF-8.
std::string Hex(const std::string& text) {
    std::string out;
    char buf[4];
    for (unsigned char c : text) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        out += buf;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s marivo.ini\n", argv[0]);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        std::fprintf(stderr, "%s: cannot open\n", argv[1]);
        return 2;
    }
    std::vector<uint8_t> bytes(shell::kSettingsSize + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (got != shell::kSettingsSize) {
        std::fprintf(stderr, "%s: %zu bytes, expected %zu\n", argv[1], got, shell::kSettingsSize);
        return 2;
    }
    shell::DescrambleSettings(bytes.data(), shell::kSettingsSize);
    shell::SettingsData s;
    std::memcpy(&s, bytes.data(), sizeof s);

    const bool headOk = s.HeadMarker.length == 6 && std::memcmp(s.HeadMarker.text, shell::kHeadMarker, 6) == 0;
    const bool tailOk = s.TailMarker.length == 6 && std::memcmp(s.TailMarker.text, shell::kTailMarker, 6) == 0;
    std::printf("Valid=%d\n", headOk && tailOk ? 1 : 0);
    std::printf("MasterVolume=%d\n", s.MasterVolume);
    std::printf("EffectsVolume=%d\n", s.EffectsVolume);
    std::printf("SeaVolume=%d\n", s.SeaVolume);
    std::printf("MenuMovement=%d\n", s.MenuMovement);
    std::printf("KeyLeft=%d\n", s.KeyLeft);
    std::printf("KeyRight=%d\n", s.KeyRight);
    std::printf("KeyUp=%d\n", s.KeyUp);
    std::printf("KeyDown=%d\n", s.KeyDown);
    std::printf("KeyExtra=%d\n", s.KeyExtra);
    for (int row = 0; row < 5; ++row) {
        const std::string name = s.HighscoreName[row].Get();
        std::printf("HighscoreScore%d=%d\n", row, static_cast<int>(s.HighscoreScore[row]));
        std::printf("HighscoreLevel%d=%d\n", row, s.HighscoreLevel[row]);
        std::printf("HighscoreName%d=%s\n", row, Utf8FromCp1252(name).c_str());
        std::printf("HighscoreNameHex%d=%s\n", row, Hex(name).c_str());
    }
    std::printf("FolderText=%s\n", Utf8FromCp1252(s.FolderText.Get()).c_str());
    return headOk && tailOk ? 0 : 3;
}
