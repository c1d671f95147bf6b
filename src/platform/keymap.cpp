// Named keys map by SDL's key code; letters and digits by the character the layout gives
// them; the punctuation keys by their place, so that on a German keyboard each key gets the
// code whose name is its label (Ö 186, Ü 219, Ä 222, + 221, # 220, ^ 192, ß 189, - 191).
#include "platform/keymap.h"

#include <SDL.h>

#include <array>

namespace platform {

namespace {

struct NamedKey {
    SDL_Keycode key;
    uint8_t vk;
};

// Keys that are not characters of the layout.
constexpr NamedKey kNamedKeys[] = {
    {SDLK_BACKSPACE, 8},
    {SDLK_TAB, 9},
    {SDLK_CLEAR, 12},
    {SDLK_RETURN, 13},
    {SDLK_RETURN2, 13},
    {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},
    {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},
    {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},
    {SDLK_RALT, 18},
    {SDLK_MODE, 18},
    {SDLK_PAUSE, 19},
    {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},
    {SDLK_SPACE, 32},
    {SDLK_PAGEUP, 33},
    {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},
    {SDLK_HOME, 36},
    {SDLK_LEFT, 37},
    {SDLK_UP, 38},
    {SDLK_RIGHT, 39},
    {SDLK_DOWN, 40},
    {SDLK_SELECT, 41},
    {SDLK_EXECUTE, 43},
    {SDLK_PRINTSCREEN, 44},
    {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},
    {SDLK_HELP, 47},
    {SDLK_LGUI, 91},
    {SDLK_RGUI, 92},
    {SDLK_APPLICATION, 93},
    {SDLK_SLEEP, 95},
    {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109},
    {SDLK_KP_DIVIDE, 111},
    {SDLK_F1, 112},
    {SDLK_F2, 113},
    {SDLK_F3, 114},
    {SDLK_F4, 115},
    {SDLK_F5, 116},
    {SDLK_F6, 117},
    {SDLK_F7, 118},
    {SDLK_F8, 119},
    {SDLK_F9, 120},
    {SDLK_F10, 121},
    {SDLK_F11, 122},
    {SDLK_F12, 123},
    {SDLK_F13, 124},
    {SDLK_F14, 125},
    {SDLK_F15, 126},
    {SDLK_F16, 127},
    {SDLK_F17, 128},
    {SDLK_F18, 129},
    {SDLK_F19, 130},
    {SDLK_F20, 131},
    {SDLK_F21, 132},
    {SDLK_F22, 133},
    {SDLK_F23, 134},
    {SDLK_F24, 135},
    {SDLK_NUMLOCKCLEAR, 144},
    {SDLK_SCROLLLOCK, 145},
};

struct KeypadKey {
    SDL_Keycode key;
    uint8_t withNumLock;     // the digit
    uint8_t withoutNumLock;  // the cursor-block key printed beside it
};

// The keypad gives digits with Num Lock on and cursor keys without (the middle key: 12).
constexpr KeypadKey kKeypadKeys[] = {
    {SDLK_KP_0, 96, 45},
    {SDLK_KP_1, 97, 35},
    {SDLK_KP_2, 98, 40},
    {SDLK_KP_3, 99, 34},
    {SDLK_KP_4, 100, 37},
    {SDLK_KP_5, 101, 12},
    {SDLK_KP_6, 102, 39},
    {SDLK_KP_7, 103, 36},
    {SDLK_KP_8, 104, 38},
    {SDLK_KP_9, 105, 33},
    {SDLK_KP_PERIOD, 110, 46},
    {SDLK_KP_COMMA, 110, 46},
};

struct PlacedKey {
    SDL_Scancode place;
    uint8_t vk;
};

// The main block by place: what a key there is called when its character is not a letter or
// a digit. Letters and digits by place stand in for layouts without Latin characters.
constexpr PlacedKey kPlacedKeys[] = {
    {SDL_SCANCODE_A, 65}, {SDL_SCANCODE_B, 66}, {SDL_SCANCODE_C, 67}, {SDL_SCANCODE_D, 68},
    {SDL_SCANCODE_E, 69}, {SDL_SCANCODE_F, 70}, {SDL_SCANCODE_G, 71}, {SDL_SCANCODE_H, 72},
    {SDL_SCANCODE_I, 73}, {SDL_SCANCODE_J, 74}, {SDL_SCANCODE_K, 75}, {SDL_SCANCODE_L, 76},
    {SDL_SCANCODE_M, 77}, {SDL_SCANCODE_N, 78}, {SDL_SCANCODE_O, 79}, {SDL_SCANCODE_P, 80},
    {SDL_SCANCODE_Q, 81}, {SDL_SCANCODE_R, 82}, {SDL_SCANCODE_S, 83}, {SDL_SCANCODE_T, 84},
    {SDL_SCANCODE_U, 85}, {SDL_SCANCODE_V, 86}, {SDL_SCANCODE_W, 87}, {SDL_SCANCODE_X, 88},
    {SDL_SCANCODE_Y, 89}, {SDL_SCANCODE_Z, 90},
    {SDL_SCANCODE_1, 49}, {SDL_SCANCODE_2, 50}, {SDL_SCANCODE_3, 51}, {SDL_SCANCODE_4, 52},
    {SDL_SCANCODE_5, 53}, {SDL_SCANCODE_6, 54}, {SDL_SCANCODE_7, 55}, {SDL_SCANCODE_8, 56},
    {SDL_SCANCODE_9, 57}, {SDL_SCANCODE_0, 48},
    {SDL_SCANCODE_SEMICOLON, 186},       // German Ö
    {SDL_SCANCODE_EQUALS, 187},          // German ´
    {SDL_SCANCODE_COMMA, 188},           // ,
    {SDL_SCANCODE_MINUS, 189},           // German ß
    {SDL_SCANCODE_PERIOD, 190},          // .
    {SDL_SCANCODE_SLASH, 191},           // German -
    {SDL_SCANCODE_GRAVE, 192},           // German ^
    {SDL_SCANCODE_LEFTBRACKET, 219},     // German Ü
    {SDL_SCANCODE_BACKSLASH, 220},       // German #
    {SDL_SCANCODE_NONUSHASH, 220},       // German # on ISO keyboards
    {SDL_SCANCODE_RIGHTBRACKET, 221},    // German +
    {SDL_SCANCODE_APOSTROPHE, 222},      // German Ä
    {SDL_SCANCODE_NONUSBACKSLASH, 226},  // German <
};

// Codes of the main block for the current layout, by scancode (0: not a main-block key).
std::array<uint8_t, SDL_NUM_SCANCODES> layoutKeys{};
bool layoutBuilt = false;  // layoutKeys holds a layout (else: places only)

// A letter or digit as its virtual-key code, else 0.
uint8_t CharacterKey(int32_t keycode) {
    if (keycode >= 'a' && keycode <= 'z') return static_cast<uint8_t>(keycode - 'a' + 'A');
    if (keycode >= '0' && keycode <= '9') return static_cast<uint8_t>(keycode);
    return 0;
}

int32_t PlaceOnly(int) { return 0; }

}  // namespace

void BuildLayoutKeys(LayoutLookup keycodeOfScancode) {
    layoutKeys.fill(0);
    std::array<bool, 256> taken{};
    // Letters and digits first, by the character the layout puts on each key.
    for (const PlacedKey& k : kPlacedKeys) {
        const uint8_t vk = CharacterKey(keycodeOfScancode(k.place));
        if (vk != 0) {
            layoutKeys[k.place] = vk;
            taken[vk] = true;
        }
    }
    // A place whose own code went to a letter elsewhere (an M beside the L, say) takes the
    // code of a place that a letter left free, so no two keys share a code.
    std::array<uint8_t, 8> freed{};
    size_t freedCount = 0;
    for (const PlacedKey& k : kPlacedKeys) {
        if (layoutKeys[k.place] != 0 && !taken[k.vk] && freedCount < freed.size()) {
            freed[freedCount++] = k.vk;
            taken[k.vk] = true;
        }
    }
    size_t nextFreed = 0;
    for (const PlacedKey& k : kPlacedKeys) {
        if (layoutKeys[k.place] != 0) continue;
        // Both places of # share 220: a keyboard has one or the other.
        if (!taken[k.vk] || k.place == SDL_SCANCODE_NONUSHASH) {
            layoutKeys[k.place] = k.vk;
            taken[k.vk] = true;
        } else if (nextFreed < freedCount) {
            layoutKeys[k.place] = freed[nextFreed++];
        } else {
            layoutKeys[k.place] = k.vk;
        }
    }
    layoutBuilt = true;
}

uint8_t VirtualKeyFor(int32_t keycode, int scancode, bool numLock) {
    for (const NamedKey& k : kNamedKeys) {
        if (k.key == keycode) return k.vk;
    }
    for (const KeypadKey& k : kKeypadKeys) {
        if (k.key == keycode) return numLock ? k.withNumLock : k.withoutNumLock;
    }
    if (const uint8_t vk = CharacterKey(keycode)) return vk;
    if (!layoutBuilt) BuildLayoutKeys(PlaceOnly);
    if (scancode > 0 && scancode < SDL_NUM_SCANCODES) return layoutKeys[static_cast<size_t>(scancode)];
    return 0;
}

}  // namespace platform
