// The page's keyboard events give the desktop's virtual-key codes: a German keyboard event by
// event and with the layout the browser reports, compared key by key with the desktop's map.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <iterator>
#include <string>
#include <vector>

#include "platform/keymap.h"
#include "platform/web/domkeys.h"

namespace {

using platform::web::BuildDomLayout;
using platform::web::ForgetDomLayout;
using platform::web::KeepFromPage;
using platform::web::KeyCodeForEvent;
using platform::web::LearnDomKey;
using platform::web::TypedCharacter;
using platform::web::VirtualKeyForDom;

// One key of the main block: its DOM code, its SDL scancode (USB usage), what it types
// unshifted and shifted (as KeyboardEvent.key gives it: a dead key says "Dead").
struct PhysicalKey {
    const char* code;
    int scancode;
    uint32_t unshifted;  // the layout's character, as the desktop's key code and getLayoutMap
    const char* key;     // KeyboardEvent.key unshifted
    const char* shifted; // KeyboardEvent.key with Shift
};

// A German keyboard (letters and digits, and every key whose label differs from US).
const PhysicalKey kGerman[] = {
    {"KeyA", 4, 'a', "a", "A"},     {"KeyQ", 20, 'q', "q", "Q"},   {"KeyM", 16, 'm', "m", "M"},
    {"KeyY", 28, 'z', "z", "Z"},    {"KeyZ", 29, 'y', "y", "Y"},   {"KeyL", 15, 'l', "l", "L"},
    {"Digit1", 30, '1', "1", "!"},  {"Digit7", 36, '7', "7", "/"}, {"Digit0", 39, '0', "0", "="},
    {"Minus", 45, 0xDF, "\xC3\x9F", "?"},          // ß
    {"Equal", 46, 0xB4, "Dead", "Dead"},           // ´
    {"BracketLeft", 47, 0xFC, "\xC3\xBC", "\xC3\x9C"},  // ü Ü
    {"BracketRight", 48, '+', "+", "*"},
    {"Backslash", 49, '#', "#", "'"},
    {"Semicolon", 51, 0xF6, "\xC3\xB6", "\xC3\x96"},    // ö Ö
    {"Quote", 52, 0xE4, "\xC3\xA4", "\xC3\x84"},        // ä Ä
    {"Backquote", 53, '^', "Dead", "\xC2\xB0"},         // ^ °
    {"Comma", 54, ',', ",", ";"},
    {"Period", 55, '.', ".", ":"},
    {"Slash", 56, '-', "-", "_"},
    {"IntlBackslash", 100, '<', "<", ">"},
};

// The desktop's layout by scancode: US letters, digits and punctuation, then the German keys.
std::array<int32_t, 512> desktopLayout{};
int32_t DesktopLookup(int scancode) {
    return scancode >= 0 && scancode < 512 ? desktopLayout[static_cast<size_t>(scancode)] : 0;
}
uint32_t GermanAt(std::string_view code) {
    for (const PhysicalKey& k : kGerman) {
        if (code == k.code) return k.unshifted;
    }
    // Letters and digits not in the table sit where US keyboards have them.
    if (code.size() == 4 && code.substr(0, 3) == "Key") return static_cast<uint32_t>(code[3] - 'A' + 'a');
    if (code.size() == 6 && code.substr(0, 5) == "Digit") return static_cast<uint32_t>(code[5]);
    return 0;
}

void UseGermanOnTheDesktop() {
    desktopLayout.fill(0);
    for (int i = 0; i < 26; ++i) desktopLayout[static_cast<size_t>(4 + i)] = 'a' + i;
    for (int i = 0; i < 9; ++i) desktopLayout[static_cast<size_t>(30 + i)] = '1' + i;
    desktopLayout[39] = '0';
    for (const PhysicalKey& k : kGerman) desktopLayout[static_cast<size_t>(k.scancode)] = static_cast<int32_t>(k.unshifted);
    platform::BuildLayoutKeys(DesktopLookup);
}

TEST(WebKeys, GermanKeysGiveTheDesktopsCodesWithAndWithoutTheReportedLayout) {
    UseGermanOnTheDesktop();
    for (const bool reported : {false, true}) {
        if (reported) {
            BuildDomLayout(GermanAt);
        } else {
            ForgetDomLayout();
        }
        for (const PhysicalKey& k : kGerman) {
            const uint8_t desktop =
                platform::VirtualKeyFor(static_cast<int32_t>(k.unshifted), k.scancode, true);
            EXPECT_EQ(VirtualKeyForDom(k.code, k.key, true), desktop) << k.code << " reported=" << reported;
            EXPECT_EQ(VirtualKeyForDom(k.code, k.shifted, true), desktop)
                << k.code << " with Shift, reported=" << reported;
        }
    }
    ForgetDomLayout();
    // The labels' names, as the key-name table has them.
    const std::pair<const char*, int> labels[] = {
        {"Semicolon", 186}, {"BracketLeft", 219}, {"Quote", 222}, {"BracketRight", 221},
        {"Backslash", 220}, {"Backquote", 192},   {"Minus", 189}, {"Slash", 191},
        {"Comma", 188},     {"Period", 190},      {"KeyY", 90},   {"KeyZ", 89},
    };
    for (const auto& [code, vk] : labels) {
        const std::string key = code == std::string("KeyY") ? "z" : code == std::string("KeyZ") ? "y" : "Dead";
        EXPECT_EQ(VirtualKeyForDom(code, key, true), vk) << code;
    }
}

// French: A and Q, Z and W swapped, M on the Semicolon place, the KeyM place types ",".
uint32_t FrenchAt(std::string_view code) {
    if (code == "KeyQ") return 'a';
    if (code == "KeyA") return 'q';
    if (code == "KeyW") return 'z';
    if (code == "KeyZ") return 'w';
    if (code == "Semicolon") return 'm';
    if (code == "KeyM") return ',';
    if (code.size() == 4 && code.substr(0, 3) == "Key") return static_cast<uint32_t>(code[3] - 'A' + 'a');
    if (code.substr(0, 5) == "Digit") return 0x26;  // "&" and friends: no digits unshifted
    if (code == "Comma") return ';';
    if (code == "Period") return ':';
    if (code == "Slash") return '!';
    return 0;
}

const char* const kPlaces[] = {"KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI",
                               "KeyJ", "KeyK", "KeyL", "KeyM", "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR",
                               "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ",
                               "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7",
                               "Digit8", "Digit9", "Digit0", "Semicolon", "Equal", "Comma", "Minus",
                               "Period", "Slash", "Backquote", "BracketLeft", "BracketRight",
                               "Backslash", "Quote"};

// What a French key event carries as its key: the layout's character (a dead key for none).
std::string FrenchKey(const char* code) {
    const uint32_t c = FrenchAt(code);
    return c == 0 ? "Dead" : c == 0x26 ? "&" : std::string(1, static_cast<char>(c));
}

TEST(WebKeys, AReportedLayoutNeverGivesTwoKeysOneCode) {
    BuildDomLayout(FrenchAt);
    const auto& places = kPlaces;
    std::set<int> seen;
    for (const char* code : places) {
        const uint8_t vk = VirtualKeyForDom(code, "x", true);
        EXPECT_NE(vk, 0) << code;
        EXPECT_TRUE(seen.insert(vk).second) << "code " << int(vk) << " twice (" << code << ")";
    }
    EXPECT_EQ(VirtualKeyForDom("KeyQ", "a", true), 'A');
    EXPECT_EQ(VirtualKeyForDom("Semicolon", "m", true), 'M');
    ForgetDomLayout();
}

TEST(WebKeys, ALayoutLearnedFromTheKeysPressedGivesEveryKeySeenACodeOfItsOwn) {
    BuildDomLayout(FrenchAt);
    std::vector<int> reported;
    for (const char* code : kPlaces) reported.push_back(VirtualKeyForDom(code, "x", true));
    // Whatever the order the keys come in: the keys seen so far never share a code, a letter
    // is its letter at once, and once all were seen the codes are the reported layout's.
    std::vector<const char*> forward(std::begin(kPlaces), std::end(kPlaces));
    std::vector<const char*> backward(forward.rbegin(), forward.rend());
    std::vector<const char*> commaFirst = {"KeyM", "Semicolon", "KeyQ", "KeyA"};
    commaFirst.insert(commaFirst.end(), forward.begin(), forward.end());
    for (const auto& order : {forward, backward, commaFirst}) {
        ForgetDomLayout();
        std::vector<const char*> pressed;
        for (const char* code : order) {
            const std::string key = FrenchKey(code);
            LearnDomKey(code, key, false, false, false, false);
            pressed.push_back(code);
            const uint8_t vk = VirtualKeyForDom(code, key, true);
            const uint32_t c = FrenchAt(code);
            if (c >= 'a' && c <= 'z') {
                EXPECT_EQ(vk, c - 'a' + 'A') << code;
            }
            std::set<int> codes;
            for (const char* p : pressed) codes.insert(VirtualKeyForDom(p, FrenchKey(p), true));
            std::set<std::string> distinct(pressed.begin(), pressed.end());
            ASSERT_EQ(codes.size(), distinct.size()) << "after " << code << " (" << order[0] << " first)";
        }
        for (size_t i = 0; i < std::size(kPlaces); ++i) {
            EXPECT_EQ(VirtualKeyForDom(kPlaces[i], "x", true), reported[i]) << kPlaces[i];
        }
    }

    // What is learned: unshifted characters and letters in either case; not what Shift, Ctrl,
    // Alt or Meta make of a key, and no second character over a letter (AltGr on Linux).
    ForgetDomLayout();
    EXPECT_TRUE(LearnDomKey("Semicolon", "M", true, false, false, false));
    EXPECT_EQ(VirtualKeyForDom("Semicolon", "M", true), 'M');
    EXPECT_FALSE(LearnDomKey("Semicolon", "m", false, false, false, false));  // nothing new
    EXPECT_FALSE(LearnDomKey("Semicolon", "\xC2\xB5", false, false, false, false));  // AltGr: µ
    EXPECT_FALSE(LearnDomKey("Digit1", "1", true, false, false, false));
    EXPECT_FALSE(LearnDomKey("KeyQ", "@", false, true, true, false));
    EXPECT_FALSE(LearnDomKey("KeyQ", "Dead", false, false, false, false));
    EXPECT_FALSE(LearnDomKey("ArrowLeft", "ArrowLeft", false, false, false, false));
    EXPECT_NE(VirtualKeyForDom("KeyM", ",", true), 77);  // M was seen elsewhere: not its code
    // A layout the browser reports wins; nothing is learned over it.
    BuildDomLayout(FrenchAt);
    EXPECT_FALSE(LearnDomKey("KeyQ", "q", false, false, false, false));
    EXPECT_EQ(VirtualKeyForDom("KeyQ", "q", true), 'A');
    ForgetDomLayout();
}

TEST(WebKeys, AKeyLetGoGivesTheCodeItWasPressedWith) {
    ForgetDomLayout();
    LearnDomKey("KeyM", ",", false, false, false, false);
    EXPECT_EQ(KeyCodeForEvent("KeyM", ",", true, true), 77);
    // M turns up elsewhere while the key is held: its place moves to another code.
    LearnDomKey("Semicolon", "m", false, false, false, false);
    const uint8_t moved = VirtualKeyForDom("KeyM", ",", true);
    EXPECT_NE(moved, 77);
    EXPECT_EQ(KeyCodeForEvent("KeyM", ",", true, false), 77);
    EXPECT_EQ(KeyCodeForEvent("KeyM", ",", true, true), moved);
    EXPECT_EQ(KeyCodeForEvent("KeyM", ",", true, false), moved);
    // Keys outside the block and releases without a press map as they are.
    EXPECT_EQ(KeyCodeForEvent("ArrowUp", "ArrowUp", true, false), 38);
    EXPECT_EQ(KeyCodeForEvent("KeyB", "b", true, false), 'B');
    ForgetDomLayout();
}

TEST(WebKeys, NamedKeysTheKeypadAndEventsWithoutACode) {
    struct Case {
        const char* code;
        const char* key;
        bool numLock;
        int vk;
    };
    const Case cases[] = {
        {"ArrowLeft", "ArrowLeft", false, 37}, {"ArrowUp", "ArrowUp", false, 38},
        {"ArrowRight", "ArrowRight", false, 39}, {"ArrowDown", "ArrowDown", false, 40},
        {"Enter", "Enter", false, 13},         {"NumpadEnter", "Enter", true, 13},
        {"Escape", "Escape", false, 27},       {"Space", " ", false, 32},
        {"Backspace", "Backspace", false, 8},  {"Tab", "Tab", false, 9},
        {"F1", "F1", false, 112},              {"F11", "F11", false, 122},
        {"Pause", "Pause", false, 19},         {"CapsLock", "CapsLock", false, 20},
        {"ScrollLock", "ScrollLock", false, 145}, {"AltRight", "AltGraph", false, 18},
        {"Numpad4", "4", true, 100},           {"Numpad4", "ArrowLeft", false, 37},
        {"Numpad5", "Clear", false, 12},       {"NumpadDecimal", ",", true, 110},
        {"NumpadAdd", "+", true, 107},
        {"", "Enter", false, 13},              {"", "a", false, 65},
        {"", "7", false, 55},                  {"", "ö", false, 0},
        {"Lang1", "HangulMode", false, 0},     {"", "", false, 0},
        {"KeyA", "", false, 65},               {"Unidentified", "Unidentified", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyForDom(c.code, c.key, c.numLock), c.vk) << c.code << " / " << c.key;
    }
}

TEST(WebKeys, TypedCharactersInTheGamesCodePage) {
    struct Case {
        const char* key;
        bool ctrl, alt, meta;
        int typed;
    };
    const Case cases[] = {
        {"a", false, false, false, 'a'},          {"Z", false, false, false, 'Z'},
        {" ", false, false, false, ' '},          {"\xC3\xA4", false, false, false, 228},  // ä
        {"\xC3\x9C", false, false, false, 220},   // Ü
        {"\xE2\x82\xAC", false, false, false, 128},  // € is 0x80 in Windows-1252
        {"@", true, true, false, '@'},            // AltGr reported as Ctrl+Alt
        {"a", true, false, false, 0},             {"a", false, false, true, 0},
        {"Enter", false, false, false, 0},        {"Dead", false, false, false, 0},
        {"\xE4\xB8\xAD", false, false, false, 0}, // a character the code page lacks
        {"\xC3", false, false, false, 0},         // a broken sequence
        {"", false, false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypedCharacter(c.key, c.ctrl, c.alt, c.meta), c.typed) << c.key;
    }
}

TEST(WebKeys, ThePageKeepsItsReloadDeveloperKeysAndShortcuts) {
    for (const int vk : {8, 9, 13, 27, 32, 37, 38, 39, 40, 112, 122, 65}) {
        EXPECT_TRUE(KeepFromPage(static_cast<uint8_t>(vk), false, false)) << vk;
    }
    EXPECT_FALSE(KeepFromPage(116, false, false));  // F5
    EXPECT_FALSE(KeepFromPage(123, false, false));  // F12
    EXPECT_FALSE(KeepFromPage(82, true, false));    // Ctrl+R
    EXPECT_FALSE(KeepFromPage(87, false, true));    // Meta+W
    EXPECT_FALSE(KeepFromPage(0, false, false));
}

}  // namespace
