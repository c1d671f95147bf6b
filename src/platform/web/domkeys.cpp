// Named keys map by their code; letters and digits by the character the layout gives them;
// the punctuation keys by their place, so that on a German keyboard each key gets the code
// whose name is its label (Ö 186, Ü 219, Ä 222, + 221, # 220, ^ 192, ß 189, - 191), the same
// codes the desktop build gives.
#include "platform/web/domkeys.h"

#include <array>
#include <string>

#include "platform/textcode.h"

namespace platform::web {

namespace {

struct NamedKey {
    std::string_view code;
    uint8_t vk;
};

// Keys that are not characters of the layout, by KeyboardEvent.code.
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", 8},      {"Tab", 9},            {"NumpadClear", 12},   {"Enter", 13},
    {"NumpadEnter", 13},   {"ShiftLeft", 16},     {"ShiftRight", 16},    {"ControlLeft", 17},
    {"ControlRight", 17},  {"AltLeft", 18},       {"AltRight", 18},      {"Pause", 19},
    {"CapsLock", 20},      {"Escape", 27},        {"Space", 32},         {"PageUp", 33},
    {"PageDown", 34},      {"End", 35},           {"Home", 36},          {"ArrowLeft", 37},
    {"ArrowUp", 38},       {"ArrowRight", 39},    {"ArrowDown", 40},     {"Select", 41},
    {"PrintScreen", 44},   {"Insert", 45},        {"Delete", 46},        {"Help", 47},
    {"MetaLeft", 91},      {"OSLeft", 91},        {"MetaRight", 92},     {"OSRight", 92},
    {"ContextMenu", 93},   {"Sleep", 95},         {"NumpadMultiply", 106}, {"NumpadAdd", 107},
    {"NumpadSubtract", 109}, {"NumpadDivide", 111}, {"F1", 112},         {"F2", 113},
    {"F3", 114},           {"F4", 115},           {"F5", 116},           {"F6", 117},
    {"F7", 118},           {"F8", 119},           {"F9", 120},           {"F10", 121},
    {"F11", 122},          {"F12", 123},          {"F13", 124},          {"F14", 125},
    {"F15", 126},          {"F16", 127},          {"F17", 128},          {"F18", 129},
    {"F19", 130},          {"F20", 131},          {"F21", 132},          {"F22", 133},
    {"F23", 134},          {"F24", 135},          {"NumLock", 144},      {"ScrollLock", 145},
};

// The same keys by KeyboardEvent.key, for events that carry no code.
constexpr NamedKey kNamedByKey[] = {
    {"Backspace", 8},   {"Tab", 9},         {"Clear", 12},       {"Enter", 13},
    {"Shift", 16},      {"Control", 17},    {"Alt", 18},         {"AltGraph", 18},
    {"Pause", 19},      {"CapsLock", 20},   {"Escape", 27},      {" ", 32},
    {"PageUp", 33},     {"PageDown", 34},   {"End", 35},         {"Home", 36},
    {"ArrowLeft", 37},  {"ArrowUp", 38},    {"ArrowRight", 39},  {"ArrowDown", 40},
    {"Insert", 45},     {"Delete", 46},     {"Meta", 91},        {"ContextMenu", 93},
    {"F1", 112},        {"F2", 113},        {"F3", 114},         {"F4", 115},
    {"F5", 116},        {"F6", 117},        {"F7", 118},         {"F8", 119},
    {"F9", 120},        {"F10", 121},       {"F11", 122},        {"F12", 123},
    {"NumLock", 144},   {"ScrollLock", 145},
};

struct KeypadKey {
    std::string_view code;
    uint8_t withNumLock;     // the digit
    uint8_t withoutNumLock;  // the cursor-block key printed beside it
};

// The keypad gives digits with Num Lock on and cursor keys without (the middle key: 12).
constexpr KeypadKey kKeypadKeys[] = {
    {"Numpad0", 96, 45},  {"Numpad1", 97, 35},  {"Numpad2", 98, 40},
    {"Numpad3", 99, 34},  {"Numpad4", 100, 37}, {"Numpad5", 101, 12},
    {"Numpad6", 102, 39}, {"Numpad7", 103, 36}, {"Numpad8", 104, 38},
    {"Numpad9", 105, 33}, {"NumpadDecimal", 110, 46}, {"NumpadComma", 110, 46},
};

// The main block by place: what a key there is called when its character is not a letter or
// a digit. Letters and digits by place stand in for layouts without Latin characters.
constexpr NamedKey kPlacedKeys[] = {
    {"KeyA", 65}, {"KeyB", 66}, {"KeyC", 67}, {"KeyD", 68}, {"KeyE", 69}, {"KeyF", 70},
    {"KeyG", 71}, {"KeyH", 72}, {"KeyI", 73}, {"KeyJ", 74}, {"KeyK", 75}, {"KeyL", 76},
    {"KeyM", 77}, {"KeyN", 78}, {"KeyO", 79}, {"KeyP", 80}, {"KeyQ", 81}, {"KeyR", 82},
    {"KeyS", 83}, {"KeyT", 84}, {"KeyU", 85}, {"KeyV", 86}, {"KeyW", 87}, {"KeyX", 88},
    {"KeyY", 89}, {"KeyZ", 90},
    {"Digit1", 49}, {"Digit2", 50}, {"Digit3", 51}, {"Digit4", 52}, {"Digit5", 53},
    {"Digit6", 54}, {"Digit7", 55}, {"Digit8", 56}, {"Digit9", 57}, {"Digit0", 48},
    {"Semicolon", 186},      // German Ö
    {"Equal", 187},          // German ´
    {"Comma", 188},          // ,
    {"Minus", 189},          // German ß
    {"Period", 190},         // .
    {"Slash", 191},          // German -
    {"Backquote", 192},      // German ^
    {"BracketLeft", 219},    // German Ü
    {"Backslash", 220},      // German # (both the US and the ISO place)
    {"BracketRight", 221},   // German +
    {"Quote", 222},          // German Ä
    {"IntlBackslash", 226},  // German <
};
constexpr size_t kPlacedCount = sizeof(kPlacedKeys) / sizeof(kPlacedKeys[0]);

// Codes of the main block for the reported layout, in the order of kPlacedKeys.
std::array<uint8_t, kPlacedCount> layoutKeys{};
bool layoutKnown = false;     // layoutKeys holds a layout (else: each event's character)
bool layoutReported = false;  // it came from the browser: nothing is learned
std::array<uint32_t, kPlacedCount> learned{};  // the character seen typed at each place, or 0
std::array<uint8_t, kPlacedCount> held{};      // the code each place was pressed with, or 0

// A letter or digit as its virtual-key code, else 0.
uint8_t CharacterKey(uint32_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c);
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c);
    return 0;
}

// The one character of a key value, or 0 when it is a name or several characters.
uint32_t SingleCharacter(std::string_view key) {
    if (key.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(key[0]);
    size_t length = 1;
    uint32_t c = b0;
    if (b0 >= 0xF0) {
        length = 4;
        c = b0 & 0x07u;
    } else if (b0 >= 0xE0) {
        length = 3;
        c = b0 & 0x0Fu;
    } else if (b0 >= 0xC0) {
        length = 2;
        c = b0 & 0x1Fu;
    } else if (b0 >= 0x80) {
        return 0;
    }
    if (key.size() != length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(key[i]);
        if ((b & 0xC0u) != 0x80u) return 0;
        c = (c << 6) | (b & 0x3Fu);
    }
    return c;
}

int PlaceIndex(std::string_view code) {
    for (size_t i = 0; i < kPlacedCount; ++i) {
        if (kPlacedKeys[i].code == code) return static_cast<int>(i);
    }
    return -1;
}


// A place not seen yet: its own letter or digit, unless a place seen types that one.
uint32_t LearnedAt(std::string_view code) {
    const int place = PlaceIndex(code);
    if (place < 0) return 0;
    const size_t i = static_cast<size_t>(place);
    if (learned[i] != 0) return learned[i];
    const uint8_t own = kPlacedKeys[i].vk;
    if (CharacterKey(own) == 0) return 0;
    for (const uint32_t seen : learned) {
        if (CharacterKey(seen) == own) return 0;
    }
    return own >= 'A' && own <= 'Z' ? own - 'A' + 'a' : own;
}

void BuildLayout(DomLayoutLookup characterAt) {
    layoutKeys.fill(0);
    std::array<bool, 256> taken{};
    // Letters and digits first, by the character the layout puts on each key.
    for (size_t i = 0; i < kPlacedCount; ++i) {
        const uint8_t vk = CharacterKey(characterAt(kPlacedKeys[i].code));
        if (vk != 0) {
            layoutKeys[i] = vk;
            taken[vk] = true;
        }
    }
    // A place whose own code went to a letter elsewhere (an M beside the L, say) takes the
    // code of a place that a letter left free, so no two keys share a code.
    std::array<uint8_t, 8> freed{};
    size_t freedCount = 0;
    for (size_t i = 0; i < kPlacedCount; ++i) {
        if (layoutKeys[i] != 0 && !taken[kPlacedKeys[i].vk] && freedCount < freed.size()) {
            freed[freedCount++] = kPlacedKeys[i].vk;
            taken[kPlacedKeys[i].vk] = true;
        }
    }
    size_t nextFreed = 0;
    for (size_t i = 0; i < kPlacedCount; ++i) {
        if (layoutKeys[i] != 0) continue;
        const uint8_t own = kPlacedKeys[i].vk;
        if (!taken[own]) {
            layoutKeys[i] = own;
            taken[own] = true;
        } else if (nextFreed < freedCount) {
            layoutKeys[i] = freed[nextFreed++];
        } else {
            layoutKeys[i] = own;
        }
    }
    layoutKnown = true;
}

}  // namespace

void BuildDomLayout(DomLayoutLookup characterAt) {
    BuildLayout(characterAt);
    layoutReported = true;
}

void ForgetDomLayout() {
    layoutKeys.fill(0);
    layoutKnown = false;
    layoutReported = false;
    learned.fill(0);
    held.fill(0);
}

bool LearnDomKey(std::string_view code, std::string_view key, bool shift, bool ctrl, bool alt,
                 bool meta) {
    if (layoutReported || ctrl || alt || meta) return false;
    const int place = PlaceIndex(code);
    uint32_t c = SingleCharacter(key);
    if (place < 0 || c < 32 || c == 127) return false;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Shift changes what the other keys type; Caps Lock only the letters' case.
    if (shift && !letter) return false;
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    uint32_t& seen = learned[static_cast<size_t>(place)];
    // A letter stays where it was seen: AltGr's second characters arrive without a modifier.
    if (seen == c || (CharacterKey(seen) >= 'A' && !letter)) return false;
    seen = c;
    const std::array<uint8_t, kPlacedCount> before = layoutKeys;
    const bool knewBefore = layoutKnown;
    BuildLayout(LearnedAt);
    return !knewBefore || layoutKeys != before;
}

uint8_t VirtualKeyForDom(std::string_view code, std::string_view key, bool numLock) {
    if (code.empty()) {
        for (const NamedKey& k : kNamedByKey) {
            if (k.code == key) return k.vk;
        }
        return CharacterKey(SingleCharacter(key));
    }
    for (const NamedKey& k : kNamedKeys) {
        if (k.code == code) return k.vk;
    }
    for (const KeypadKey& k : kKeypadKeys) {
        if (k.code == code) return numLock ? k.withNumLock : k.withoutNumLock;
    }
    const int place = PlaceIndex(code);
    if (layoutKnown && place >= 0) return layoutKeys[static_cast<size_t>(place)];
    // The event's character is the shifted one ("!" on the 1): only a letter or digit counts,
    // anything else is named by its place, as the unshifted layout would name it.
    if (const uint8_t vk = CharacterKey(SingleCharacter(key))) return vk;
    return place >= 0 ? kPlacedKeys[static_cast<size_t>(place)].vk : 0;
}

uint8_t KeyCodeForEvent(std::string_view code, std::string_view key, bool numLock, bool down) {
    const uint8_t vk = VirtualKeyForDom(code, key, numLock);
    const int place = PlaceIndex(code);
    if (place < 0) return vk;
    uint8_t& pressed = held[static_cast<size_t>(place)];
    if (down) {
        pressed = vk;
        return vk;
    }
    const uint8_t was = pressed != 0 ? pressed : vk;
    pressed = 0;
    return was;
}

uint8_t TypedCharacter(std::string_view key, bool ctrl, bool alt, bool meta) {
    if (meta || (ctrl && !alt)) return 0;
    const uint32_t c = SingleCharacter(key);
    if (c < 32 || c == 127) return 0;
    const std::string cp1252 = Cp1252FromUtf8(key);
    return cp1252.size() == 1 ? static_cast<uint8_t>(cp1252[0]) : 0;
}

bool KeepFromPage(uint8_t vk, bool ctrl, bool meta) {
    if (vk == 0 || ctrl || meta) return false;
    // F5 reloads and F12 opens the developer tools: the page keeps those.
    return vk != 116 && vk != 123;
}

}  // namespace platform::web
