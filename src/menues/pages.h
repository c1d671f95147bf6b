// The menu pages drawn into the panel surface, with the mouse rectangles of their entries.
#pragma once

#include <cstdint>

namespace menues {

// Page numbers of CurrentPage.
constexpr int16_t PageNone = 0, PageMain = 1, PageQuit = 2, PageInfo = 3, PageSettings = 4,
                  PageSound = 5, PageKeys = 6, PageGeneral = 8, PageHighscores = 10;

struct ItemRect {
    uint16_t left;   // 65535: no entry in this row
    uint16_t right;
    int16_t top;
};
constexpr uint16_t kNoEntry = 65535;

extern ItemRect ItemRects[20];
extern int16_t CurrentPage;
extern int16_t SelectedItem;

// The information page's lines (Windows-1252).
extern const char* const kMakerLines[3];
extern const char* const kNoticeLines[3];

// Redraws the current page into PanelSurface and refills ItemRects.
void DrawMenuPage();
// Fills the panel's interior with the pattern tile.
void DrawPanelPattern();
// Draws one centred line (and, for an entry, records its rectangle).
int16_t CentredX(const char* text);

}  // namespace menues
