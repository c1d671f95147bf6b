// The bitmap font's glyph table: the same columns in all six 16-pixel bands of the font sheet.
#pragma once

#include <cstdint>

namespace routs {

struct Glyph {
    int16_t x;      // left column in the font sheet
    int16_t width;  // pixels
};

constexpr int kGlyphCount = 58;
constexpr int kGlyphHeight = 16;

// Band tops: A opaque, A keyed, B opaque, B keyed, C opaque, C keyed.
constexpr int kBandAOpaque = 0, kBandAKeyed = 16, kBandBOpaque = 32, kBandBKeyed = 48,
              kBandCOpaque = 64, kBandCKeyed = 80;

constexpr Glyph GlyphTable[kGlyphCount] = {
    {0, 10},   {10, 10},  {20, 10},  {30, 10},  {40, 9},   {49, 9},   // A B C D E F
    {58, 10},  {68, 10},  {78, 5},   {84, 10},  {94, 10},  {104, 9},  // G H I J K L
    {113, 12}, {125, 10}, {135, 10}, {145, 10}, {155, 12}, {167, 10}, // M N O P Q R
    {177, 10}, {187, 9},  {196, 10}, {206, 12}, {218, 12}, {230, 12}, // S T U V W X
    {242, 11}, {253, 10},                                             // Y Z
    {263, 10}, {273, 7},  {280, 10}, {290, 10}, {300, 11},            // 0 1 2 3 4
    {311, 10}, {321, 10}, {331, 10}, {341, 10}, {351, 10},            // 5 6 7 8 9
    {361, 9},  {370, 9},  {379, 10}, {389, 5},  {394, 5},             // - " ? : ;
    {399, 5},  {404, 5},  {409, 5},  {414, 7},  {421, 10},            // ! , . space >
    {431, 10}, {441, 12},                                             // < #
    {453, 10}, {463, 10}, {473, 10},                                  // Ä Ö Ü
    {483, 7},  {490, 7},  {497, 8},  {505, 12}, {517, 10},            // ( ) / $ @
    {527, 12}, {551, 9},                                              // % +
};

// Glyph index of a Windows-1252 character, or -1 when the font has none.
constexpr int GlyphIndex(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= '0' && c <= '9') return 26 + (c - '0');
    switch (c) {
        case '-': return 36;
        case '"': return 37;
        case '?': return 38;
        case ':': return 39;
        case ';': return 40;
        case '!': return 41;
        case ',': return 42;
        case '.': return 43;
        case ' ': return 44;
        case '>': return 45;
        case '<': return 46;
        case '#': return 47;
        case 0xC4: case 0xE4: return 48;  // Ä ä
        case 0xD6: case 0xF6: return 49;  // Ö ö
        case 0xDC: case 0xFC: return 50;  // Ü ü
        case '(': case '[': return 51;
        case ')': case ']': return 52;
        case '/': case '\\': return 53;
        case '$': return 54;
        case '@': return 55;
        case '%': return 56;
        case '+': return 57;
        default: return -1;
    }
}

// Capitals for style 2: A to Z and Ä Ö Ü.
constexpr bool IsCapital(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || c == 0xC4 || c == 0xD6 || c == 0xDC;
}

}  // namespace routs
