// The menu pages drawn into the panel surface, with the mouse rectangles of their entries.
#pragma once

#include <cstdint>
#include <string_view>

namespace menues {

// Page numbers of CurrentPage.
constexpr int16_t PageNone = 0, PageMain = 1, PageQuit = 2, PageInfo = 3, PageSettings = 4,
                  PageSound = 5, PageKeys = 6, PageGeneral = 8, PageHighscores = 10;

// Panel coordinates of an entry's mouse band: left..right, top..top + 15, inclusive.
struct ItemRect {
    uint16_t left;   // 65535: no entry in this row
    uint16_t right;
    int16_t top;
};
constexpr uint16_t kNoEntry = 65535;
constexpr int kItemRects = 20;

extern ItemRect ItemRects[kItemRects];  // the entries' mouse bands of the current page
extern int16_t CurrentPage;             // the page shown, 0 for none
extern int16_t SelectedItem;            // the selected entry of the current page

// The information page's lines (Windows-1252).
extern const char* const kMakerLines[3];
extern const char* const kNoticeLines[3];

// Redraws the current page into PanelSurface and refills ItemRects.
void DrawMenuPage();
// Fills the panel's interior with the pattern tile.
void DrawPanelPattern();
// The x at which a text stands centred in the panel.
int16_t CentredX(std::string_view text);
// Draws entry i centred at y (style 3 when lit, else 0) and records its mouse band.
void DrawCentredEntry(int i, std::string_view text, int16_t y, bool lit);

}  // namespace menues
