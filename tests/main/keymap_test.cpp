// SDL keys to virtual-key codes on German, US and French layouts; text between UTF-8 and
// Windows-1252.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "platform/keymap.h"
#include "platform/textcode.h"

namespace {

// SDL's numbering: scancodes are USB usage codes; a key without a character has the key code
// scancode | 1 << 30; a character key's code is its Unicode value.
constexpr int32_t Named(int scancode) { return scancode | (1 << 30); }
constexpr int kScancodeA = 4, kScancode1 = 30, kScancode0 = 39;

// The main block of a layout: scancode -> key code.
std::array<int32_t, 512> layout{};
int32_t FromLayout(int scancode) {
    return scancode >= 0 && scancode < 512 ? layout[static_cast<size_t>(scancode)] : 0;
}

void UseLayout(std::initializer_list<std::pair<int, int32_t>> changes) {
    layout.fill(0);
    for (int i = 0; i < 26; ++i) layout[static_cast<size_t>(kScancodeA + i)] = 'a' + i;
    for (int i = 0; i < 9; ++i) layout[static_cast<size_t>(kScancode1 + i)] = '1' + i;
    layout[kScancode0] = '0';
    const std::pair<int, int32_t> us[] = {{45, '-'}, {46, '='}, {47, '['}, {48, ']'},
                                          {49, '\\'}, {51, ';'}, {52, '\''}, {53, '`'},
                                          {54, ','}, {55, '.'},  {56, '/'}, {100, '<'}};
    for (const auto& [s, k] : us) layout[static_cast<size_t>(s)] = k;
    for (const auto& [s, k] : changes) layout[static_cast<size_t>(s)] = k;
    platform::BuildLayoutKeys(FromLayout);
}

const std::initializer_list<std::pair<int, int32_t>> kGerman = {
    {28, 'z'}, {29, 'y'}, {45, 0xDF}, {46, 0xB4}, {47, 0xFC}, {48, '+'}, {49, '#'},
    {51, 0xF6}, {52, 0xE4}, {53, '^'}, {54, ','}, {55, '.'}, {56, '-'}, {100, '<'},
};

uint8_t Press(int scancode, bool numLock = true) {
    return platform::VirtualKeyFor(FromLayout(scancode), scancode, numLock);
}

// Every key of the main block has a code, and no two share one.
void ExpectDistinctCodes() {
    std::set<int> seen;
    for (int s = 4; s <= 56; ++s) {
        if (s >= 40 && s <= 44) continue;  // Enter, Escape, Backspace, Tab, Space
        if (s == 50) continue;             // the ISO # place, absent on these keyboards
        const uint8_t vk = Press(s);
        EXPECT_NE(vk, 0) << "scancode " << s;
        EXPECT_TRUE(seen.insert(vk).second) << "code " << int(vk) << " twice (scancode " << s << ")";
    }
}

TEST(KeyMap, GermanKeysGetTheCodesNamedAfterTheirLabels) {
    UseLayout(kGerman);
    struct Case {
        const char* label;
        int scancode;
        uint8_t vk;
    };
    const Case cases[] = {
        {"\xC3\x96", 51, 186}, {"\xC3\x9C", 47, 219}, {"\xC3\x84", 52, 222}, {"+", 48, 221},
        {"#", 49, 220},        {"^", 53, 192},        {"\xC3\x9F", 45, 189}, {"-", 56, 191},
        {",", 54, 188},        {".", 55, 190},        {"Z", 28, 90},         {"Y", 29, 89},
        {"A", 4, 65},          {"1", 30, 49},         {"0", 39, 48},         {"<", 100, 226},
    };
    for (const Case& c : cases) EXPECT_EQ(Press(c.scancode), c.vk) << c.label;
    ExpectDistinctCodes();
}

TEST(KeyMap, UsAndFrenchLayoutsKeepLettersAndDigitsAndShareNoCode) {
    UseLayout({});
    EXPECT_EQ(Press(51), 186);  // ;
    EXPECT_EQ(Press(45), 189);  // -
    EXPECT_EQ(Press(56), 191);  // /
    ExpectDistinctCodes();

    // AZERTY: A and Q, Z and W swap, M sits beside L, the digits need Shift.
    UseLayout({{4, 'q'}, {20, 'a'}, {26, 'z'}, {29, 'w'}, {51, 'm'}, {16, ','}, {54, ';'},
               {55, ':'}, {56, '!'}, {30, '&'}, {31, 0xE9}, {32, '"'}, {33, '\''}, {34, '('},
               {35, '-'}, {36, 0xE8}, {37, '_'}, {38, 0xE7}, {39, 0xE0}, {45, ')'}, {47, '^'},
               {48, '$'}, {52, 0xF9}, {49, '*'}});
    EXPECT_EQ(Press(20), 65);  // the A key
    EXPECT_EQ(Press(4), 81);   // Q
    EXPECT_EQ(Press(51), 77);  // M
    EXPECT_EQ(Press(30), 49);  // the 1 key, by its place
    EXPECT_EQ(Press(39), 48);
    ExpectDistinctCodes();
    UseLayout(kGerman);
}

TEST(KeyMap, NamedKeysAndTheKeypad) {
    struct Case {
        const char* what;
        int32_t keycode;
        int scancode;
        bool numLock;
        uint8_t vk;
    };
    const Case cases[] = {
        {"Backspace", 8, 42, true, 8},        {"Tab", 9, 43, true, 9},
        {"Enter", 13, 40, true, 13},          {"Escape", 27, 41, true, 27},
        {"Space", 32, 44, true, 32},          {"Delete", 127, 76, true, 46},
        {"F1", Named(58), 58, true, 112},     {"F12", Named(69), 69, true, 123},
        {"Caps Lock", Named(57), 57, true, 20}, {"Scroll Lock", Named(71), 71, true, 145},
        {"Pause", Named(72), 72, true, 19},   {"Insert", Named(73), 73, true, 45},
        {"Home", Named(74), 74, true, 36},    {"Page up", Named(75), 75, true, 33},
        {"End", Named(77), 77, true, 35},     {"Page down", Named(78), 78, true, 34},
        {"Right", Named(79), 79, true, 39},   {"Left", Named(80), 80, true, 37},
        {"Down", Named(81), 81, true, 40},    {"Up", Named(82), 82, true, 38},
        {"Num Lock", Named(83), 83, true, 144}, {"Num Div", Named(84), 84, true, 111},
        {"Num Mal", Named(85), 85, true, 106}, {"Num Minus", Named(86), 86, true, 109},
        {"Num Plus", Named(87), 87, true, 107}, {"Num Enter", Named(88), 88, true, 13},
        {"Num 1", Named(89), 89, true, 97},   {"Num 4", Named(92), 92, true, 100},
        {"Num 4 unlocked", Named(92), 92, false, 37}, {"Num 5", Named(93), 93, true, 101},
        {"Num 5 unlocked", Named(93), 93, false, 12}, {"Num 0", Named(98), 98, true, 96},
        {"Num 0 unlocked", Named(98), 98, false, 45}, {"Num ,", Named(99), 99, true, 110},
        {"Num , unlocked", Named(99), 99, false, 46}, {"left Ctrl", Named(224), 224, true, 17},
        {"left Shift", Named(225), 225, true, 16}, {"left Alt", Named(226), 226, true, 18},
        {"right Shift", Named(229), 229, true, 16}, {"Alt Gr", Named(230), 230, true, 18},
        {"Mute", Named(127), 127, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::VirtualKeyFor(c.keycode, c.scancode, c.numLock), c.vk) << c.what;
    }
    // A letter goes by its character even where the layout table knows no place for it.
    EXPECT_EQ(platform::VirtualKeyFor('q', 0, true), 81);
}

TEST(TextCode, Utf8BecomesWindows1252AndBack) {
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F Gott \xE2\x82\xAC \xE2\x80\x9E" "a\xE2\x80\x9C";
    const std::string cp = "Gr\xFC\xDF Gott \x80 \x84" "a\x93";
    EXPECT_EQ(platform::Cp1252FromUtf8(utf8), cp);
    EXPECT_EQ(platform::Utf8FromCp1252(cp), utf8);
    EXPECT_EQ(platform::Utf8FromCp1252("\x81"), "?");
}

TEST(TextCode, CharactersOutsideTheCodePageAndBrokenSequencesAreDropped) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"a\xE4\xB8\xAD" "b", "ab"},          // a CJK character
        {"\xF0\x9F\x98\x80!", "!"},           // an emoji
        {"x\xC3", "x"},                       // cut short at the end
        {"\xC3" "y", "y"},                    // lead byte without continuation
        {"\x80\xBFz", "z"},                   // stray continuation bytes
        {"\xC0\xAF", ""},                     // an over-long "/"
        {"\xC2\x81", ""},                     // a C1 control, not in the code page
        {"\xC3\xA4\xC3\x96", "\xE4\xD6"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::Cp1252FromUtf8(c.in), c.out);
}

}  // namespace
