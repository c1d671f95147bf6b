// Key names in German and the capture of new direction keys.
#include "menues/keys.h"

#include "core/input.h"
#include "core/settings.h"
#include "menues/pages.h"

namespace menues {

namespace {

struct NamedKey {
    uint8_t code;
    const char* name;
};

// Keys with a German name of their own.
// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {8, "Backspace"},
    {9, "Tabulator"},
    {12, "Num 5"},
    {13, "Enter"},
    {16, "Shift"},
    {17, "STRG"},
    {18, "ALT"},
    {19, "Pause"},
    {20, "Caps Lock"},
    {32, "Leertaste"},
    {33, "Seite rauf"},
    {34, "Seite runter"},
    {35, "Ende"},
    {36, "Position 1"},
    {37, "Cursor Links"},
    {38, "Cursor Rauf"},
    {39, "Cursor Rechts"},
    {40, "Cursor Runter"},
    {45, "Einf\xFC" "gen"},
    {46, "Entfernen"},
    {96, "Num 0"},
    {97, "Num 1"},
    {98, "Num 2"},
    {99, "Num 3"},
    {100, "Num 4"},
    {101, "Num 5"},
    {102, "Num 6"},
    {103, "Num 7"},
    {104, "Num 8"},
    {105, "Num 9"},
    {106, "Num Mal"},
    {107, "Num Plus"},
    {109, "Num Minus"},
    {110, "Num Entfernen"},
    {111, "Num Div"},
    {144, "Num Lock"},
    {145, "Scroll Lock"},
    {192, "Tilde"},
    {220, "Raute"},
    {254, "..."},
    {255, "---"},
};
// clang-format on

struct QuotedKey {
    uint8_t code;
    char character;
};

// Keys shown as their character between double quotes (besides the digits and letters, which
// are their own code read as a character). The German layout puts these characters there.
// clang-format off
constexpr QuotedKey kQuotedKeys[] = {
    {186, '\xD6'},  // O umlaut
    {188, ','},
    {189, '?'},
    {190, '.'},
    {191, '-'},
    {219, '\xDC'},  // U umlaut
    {221, '+'},
    {222, '\xC4'},  // A umlaut
};
// clang-format on

constexpr uint8_t kF1 = 112, kF12 = 123;

std::string Quoted(const std::string& inner) { return "\"" + inner + "\""; }

}  // namespace

std::string KeyDisplayName(uint8_t code) {
    for (const NamedKey& k : kNamedKeys)
        if (k.code == code) return k.name;
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return Quoted(std::string(1, static_cast<char>(code)));
    for (const QuotedKey& k : kQuotedKeys)
        if (k.code == code) return Quoted(std::string(1, k.character));
    if (code >= kF1 && code <= kF12) return Quoted("F" + std::to_string(code - 111));
    return std::to_string(code);
}

uint8_t* BindingOfRow(int16_t row) {
    shell::SettingsData& s = shell::SettingsRecord;
    switch (row) {
        case 0: return &s.KeyLeft;
        case 1: return &s.KeyRight;
        case 2: return &s.KeyUp;
        case 3: return &s.KeyDown;
        default: return nullptr;
    }
}

void StartKeyCapture(int16_t row) {
    uint8_t* slot = BindingOfRow(row);
    if (slot == nullptr) return;
    shell::KeyBeingBound = slot;
    shell::BindingCancelled = 0;
    shell::KeyBeforeBinding = *slot;
    *slot = shell::kKeyWaiting;
    DrawMenuPage();
}

void KeyCaptureProgress() {
    if (shell::KeyBeingBound == nullptr || *shell::KeyBeingBound == shell::kKeyWaiting) return;
    shell::SettingsData& s = shell::SettingsRecord;
    if (shell::BindingCancelled == 1) shell::KeyBeingBound = nullptr;
    // Tested in this order, each seeing what the one before left, so a key advances one row.
    if (shell::KeyBeingBound == &s.KeyDown) {
        ++SelectedItem;
        shell::KeyBeingBound = nullptr;
    }
    if (shell::KeyBeingBound == &s.KeyUp) {
        ++SelectedItem;
        shell::KeyBeingBound = &s.KeyDown;
    }
    if (shell::KeyBeingBound == &s.KeyRight) {
        ++SelectedItem;
        shell::KeyBeingBound = &s.KeyUp;
    }
    if (shell::KeyBeingBound == &s.KeyLeft) {
        ++SelectedItem;
        shell::KeyBeingBound = &s.KeyRight;
    }
    shell::BindingCancelled = 0;
    if (shell::KeyBeingBound != nullptr) {
        shell::KeyBeforeBinding = *shell::KeyBeingBound;
        *shell::KeyBeingBound = shell::kKeyWaiting;
    }
    shell::DropPendingCommand();
    DrawMenuPage();
}

void RestoreInterruptedCapture() {
    if (shell::KeyBeingBound == nullptr) return;
    if (*shell::KeyBeingBound == shell::kKeyWaiting)
        *shell::KeyBeingBound = shell::KeyBeforeBinding;
    shell::KeyBeingBound = nullptr;
}

}  // namespace menues
