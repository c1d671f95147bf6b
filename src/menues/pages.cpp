// The menu pages drawn into the panel surface, with the mouse rectangles of their entries.
#include "menues/pages.h"

#include <string>

#include "core/settings.h"
#include "core/shell.h"
#include "menues/highscore.h"
#include "menues/keys.h"
#include "menues/panel.h"
#include "routs/display.h"
#include "routs/effects.h"
#include "routs/font.h"
#include "routs/sheetlayout.h"

namespace menues {

// Draws the current menu page into the panel surface and records where its entries lie.
// DrawMenuPage clears the bands, picks a drawing function by CurrentPage, paints frame and
// pattern, and lets that function add the text. The entry helpers draw a text and store its band
// under the entry's number, the same number that SelectedItem is compared with. Pages read the
// settings and the selection while drawing, so a change to either shows only after another
// DrawMenuPage.
ItemRect ItemRects[kItemRects] = {};  // refilled by every DrawMenuPage
int16_t CurrentPage = PageNone;       // set when a page opens
int16_t SelectedItem = 0;             // moved by the keys, the mouse and the key capture

const char* const kMakerLines[3] = {
    "Spielidee und Programm:",
    "das Vantrel-Team",
    "Bilder und Kl\xE4nge: Eigenbau",
};
const char* const kNoticeLines[3] = {
    "Freie Software (MIT-Lizenz):",
    "Benutzen, kopieren, ver\xE4ndern und",
    "weitergeben ist erlaubt.",
};

namespace {

using routs::DrawText;
using routs::PanelSurface;
using routs::TextWidth;

constexpr uint8_t kNormal = 0, kLit = 3;
constexpr char kBack[] = "Zur\xFC" "ck";
constexpr char kDivider[] = "----------";

uint8_t StyleOf(bool lit) { return lit ? kLit : kNormal; }

void DrawCentredLine(std::string_view text, int16_t y) {
    DrawText(PanelSurface, CentredX(text), y, text, kNormal, 1);
}

// An entry at a fixed x: its band is exactly the text's width.
void DrawEntryAt(int i, std::string_view text, int16_t x, int16_t y, bool lit) {
    DrawText(PanelSurface, x, y, text, StyleOf(lit), 1);
    ItemRects[i] = {static_cast<uint16_t>(x), static_cast<uint16_t>(x + TextWidth(text, 0)), y};
}

// One "#" per volume step reached, one "$" per step missing. A value above 10 (only an odd
// settings file has one) shows a full bar, so the line stays inside the panel.
std::string VolumeBar(uint8_t v) {
    // A value of 3 gives three "#" and seven "$"; the bar has ten characters for any value.
    const int full = v < 10 ? v : 10;
    return std::string(static_cast<size_t>(full), '#') +
           std::string(static_cast<size_t>(10 - full), '$');
}

const char* MotionName(uint8_t m) {
    switch (m) {
        case 0: return "Langsam";
        case 1: return "Schnell";
        case 2: return "Schneller";
        case 3: return "Aus";
        default: return "";
    }
}

void DrawMainPage() {
    static constexpr const char* kEntries[6] = {"Spiel starten",  "Highscores",  "Einstellungen",
                                                "Hilfe anzeigen", "Information", "Beenden"};
    // The position in kEntries is also the entry number, so reordering the names changes what
    // SelectedItem refers to. The lines stand at y 10, 28, 46, 64, 82 and 100.
    for (int i = 0; i < 6; ++i)
        DrawCentredEntry(i, kEntries[i], static_cast<int16_t>(10 + 18 * i), SelectedItem == i);
}

void DrawQuitPage() {
    DrawCentredLine("Spiel verlassen ?", 10);
    // Both answers share one line, so their bands differ only in x.
    DrawEntryAt(0, "Ja", 26, 32, SelectedItem == 0);
    DrawEntryAt(1, "Nein", 141, 32, SelectedItem == 1);
}

void DrawInfoPage() {
    const std::string title = std::string("Vantrel Marivolant v") + shell::kVersionText;
    // The array holds a pointer into title, which therefore has to live until the lines are drawn.
    const char* const lines[10] = {title.c_str(),  kDivider,       kMakerLines[0], kMakerLines[1],
                                   kMakerLines[2], kDivider,       kNoticeLines[0], kNoticeLines[1],
                                   kNoticeLines[2], ""};
    // Text lines are 18 pixels apart, with 11 before and after a divider. These values go with the
    // lines array index by index.
    static constexpr int16_t kLineY[10] = {15, 26, 37, 55, 73, 84, 95, 113, 131, 149};
    for (int i = 0; i < 10; ++i) DrawCentredLine(lines[i], kLineY[i]);
    // Always lit, whatever SelectedItem is, as the page has no other entry.
    DrawCentredEntry(0, "Ok", 172, true);
}

void DrawSettingsPage() {
    DrawCentredLine("Einstellungen", 10);
    DrawCentredEntry(0, "Allgemeines", 32, SelectedItem == 0);
    DrawCentredEntry(1, "Tastaturbelegung", 50, SelectedItem == 1);
    DrawCentredEntry(2, "Sound und Musik", 68, SelectedItem == 2);
    DrawCentredEntry(3, kBack, 90, SelectedItem == 3);
}

void DrawSoundPage() {
    const shell::SettingsData& s = shell::SettingsRecord;
    DrawCentredLine("Sound und Musik", 10);
    DrawCentredEntry(0, "Gesamt: " + VolumeBar(s.MasterVolume), 32, SelectedItem == 0);
    DrawCentredEntry(1, "Meer: " + VolumeBar(s.SeaVolume), 50, SelectedItem == 1);
    DrawCentredEntry(2, "Sound: " + VolumeBar(s.EffectsVolume), 68, SelectedItem == 2);
    DrawCentredEntry(3, kBack, 90, SelectedItem == 3);
}

void DrawKeysPage() {
    static constexpr const char* kLabels[4] = {"Links: ", "Rechts: ", "Rauf: ", "Runter: "};
    DrawCentredLine("Tastaturbelegung", 10);
    for (int k = 0; k < 4; ++k) {
        const int16_t y = static_cast<int16_t>(34 + 18 * k);
        DrawText(PanelSurface, 10, y, kLabels[k], kNormal, 1);
        // k stays within 0 to 3, where BindingOfRow gives a slot, so the result can be
        // dereferenced untested. Only the key name gets a mouse band, not the label. While a key
        // is being captured the slot holds kKeyWaiting, and the name of that code is shown.
        DrawEntryAt(k, KeyDisplayName(*BindingOfRow(static_cast<int16_t>(k))), 80, y,
                    SelectedItem == k);
    }
    DrawCentredEntry(4, kBack, 112, SelectedItem == 4);
}

void DrawGeneralPage() {
    DrawCentredLine("Allgemeine Einstellungen", 10);
    const std::string motion =
        std::string("Men\xFC" "bewegung: ") + MotionName(shell::SettingsRecord.MenuMovement);
    DrawCentredEntry(0, motion, 34, SelectedItem == 0);
    DrawCentredEntry(1, kBack, 56, SelectedItem == 1);
}

}  // namespace

// PanelWidth must already be set for the page. Both halves are rounded down: a text 51 wide in a
// panel of 200 starts at 100 - 25 = 75.
int16_t CentredX(std::string_view text) {
    return static_cast<int16_t>(PanelWidth / 2 - TextWidth(text, 0) / 2);
}

void DrawCentredEntry(int i, std::string_view text, int16_t y, bool lit) {
    const int16_t x = CentredX(text);
    DrawText(PanelSurface, x, y, text, StyleOf(lit), 1);
    // Mirrors CentredX around the panel's middle: the same text 51 wide gets the band 75 to 125.
    ItemRects[i] = {static_cast<uint16_t>(x),
                    static_cast<uint16_t>(TextWidth(text, 0) / 2 + PanelWidth / 2), y};
}

void DrawPanelPattern() {
    const routs::SheetRect& tile = routs::kPanelPatternTile;
    // Leaves 8 pixels free on each side for the frame. The last column and row are cut to fit:
    // with a panel 100 wide and a tile of 32, columns start at 8, 40 and 72, and the last is 92 -
    // 72 = 20 wide.
    const int right = PanelWidth - 8, bottom = PanelHeight - 8;
    for (int x = 8; x < right; x += tile.w) {
        const int tw = x + tile.w > right ? right - x : tile.w;
        for (int y = 8; y < bottom; y += tile.h) {
            const int th = y + tile.h > bottom ? bottom - y : tile.h;
            // Sets the source part for the Blit that follows, so it has to be repeated for each
            // tile size.
            routs::SetBlitRect(tile.x, tile.y, tw, th);
            routs::Blit(PanelSurface, x, y, routs::GfxSheet, routs::kOpaque);
        }
    }
}

void DrawMenuPage() {
    // Without a usable display the old bands stay as they were.
    if (!routs::DisplayUsable()) return;
    for (ItemRect& r : ItemRects) {
        // With left at 65535 and right at 0 no pointer position falls inside, so bands of the
        // previous page can't be hit.
        r.left = kNoEntry;
        r.right = 0;
    }
    // Chosen before anything is painted: PageNone or an unknown number returns with the panel's
    // picture unchanged, but with the bands already cleared.
    void (*draw)() = nullptr;
    switch (CurrentPage) {
        case PageMain: draw = DrawMainPage; break;
        case PageQuit: draw = DrawQuitPage; break;
        case PageInfo: draw = DrawInfoPage; break;
        case PageSettings: draw = DrawSettingsPage; break;
        case PageSound: draw = DrawSoundPage; break;
        case PageKeys: draw = DrawKeysPage; break;
        case PageGeneral: draw = DrawGeneralPage; break;
        case PageHighscores: draw = DrawHighscorePage; break;
        default: return;
    }
    // The order matters: the pattern is copied opaquely over the interior and would cover text
    // drawn before it.
    routs::DrawFrameBox(PanelSurface, routs::kMenuFrameStyle, 0, 0, PanelWidth, PanelHeight);
    DrawPanelPattern();
    draw();
}

}  // namespace menues
