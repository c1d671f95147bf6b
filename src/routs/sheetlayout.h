// Where every picture element sits on the sheets of the picture pack. The game, the menus and
// tools/packgen all read these tables, so the art and the code cannot drift apart.
#pragma once

#include <cstdint>

namespace routs {

// A sprite rectangle: left, top, width, height.
struct SheetRect {
    int16_t x, y, w, h;
};

// ---- Picture sizes ----
constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr int kWaterWidth = 640, kWaterHeight = 424;
constexpr int kStatusWidth = 640, kStatusHeight = 56;
constexpr int kFontSheetWidth = 560, kFontSheetHeight = 96;

// Web banner area of the title picture (inclusive bounds, clicks open the web address).
constexpr int kWebAreaLeft = 210, kWebAreaRight = 456, kWebAreaTop = 424, kWebAreaBottom = 456;

// ---- GfxSheet ----
// Frame style s: 48-pixel block at column 48 * s, rows 0..15 (corners 8x8, edges 16 long).
constexpr int kFrameBlockWidth = 48;
constexpr int kMenuFrameStyle = 1;
constexpr SheetRect kPanelPatternTile = {192, 0, 64, 16};
constexpr SheetRect kNameEntryField = {324, 0, 190, 16};

// Pad stages 0..14 shrink by 4 px a step; 15..20 are the sinking frames.
constexpr SheetRect PadSprites[21] = {
    {0, 16, 70, 70},   {70, 16, 66, 66},  {136, 16, 62, 62}, {198, 16, 58, 58},  // 0..3
    {256, 16, 54, 54}, {310, 16, 50, 50}, {360, 16, 46, 46}, {406, 16, 42, 42},  // 4..7
    {448, 16, 38, 38}, {486, 16, 34, 34},                                       // 8, 9
    {0, 86, 30, 30},   {30, 86, 26, 26},  {56, 86, 22, 22},  {78, 86, 18, 18},   // 10..13
    {96, 86, 14, 14},                                                           // 14
    {110, 86, 45, 45}, {155, 86, 45, 45}, {200, 86, 45, 45},                     // 15..17
    {245, 86, 45, 45}, {290, 86, 45, 45}, {335, 86, 45, 45},                     // 18..20
};

// Hazards, all four animation frames share one picture per axis (top edge 59).
constexpr int kHazardTop = 59;
constexpr SheetRect kHazardVertical = {461, 59, 24, 29};    // directions 0 (up), 2 (down)
constexpr SheetRect kHazardHorizontal = {415, 59, 30, 24};  // directions 1 (right), 3 (left)

constexpr SheetRect kStartSign = {56, 110, 21, 20};
constexpr SheetRect kGoalSign = {78, 110, 21, 20};
constexpr SheetRect kBoostIcon = {0, 116, 12, 9};

// Item of kind k: 24 x 24 at (211 + 24 k, 131), drawn opaque on its own round token.
constexpr int kItemLeft = 211, kItemTop = 131, kItemSize = 24, kItemKinds = 10;
constexpr SheetRect ItemSprite(int kind) {
    return {static_cast<int16_t>(kItemLeft + kItemSize * kind), kItemTop, kItemSize, kItemSize};
}

constexpr SheetRect kPointer = {451, 131, 11, 19};

// Status bar pieces (all opaque).
constexpr int kDigitLeft = 380, kDigitTop = 106, kDigitWidth = 9, kDigitHeight = 16;
constexpr SheetRect DigitSprite(int d) {
    return {static_cast<int16_t>(kDigitLeft + kDigitWidth * d), kDigitTop, kDigitWidth, kDigitHeight};
}
constexpr SheetRect kLifeFull = {0, 162, 22, 22};
constexpr SheetRect kLifeEmpty = {23, 162, 22, 22};
constexpr SheetRect kEnergyFull = {471, 120, 78, 14};
// The empty bar is drawn from 472 when the bar is empty, from 471 when it is partly full, so
// column 471 is the empty bar's leading edge.
constexpr SheetRect kEnergyEmpty = {472, 106, 78, 14};
constexpr int kEnergyEmptyPartialLeft = 471;

constexpr int kGfxSheetMinWidth = 551, kGfxSheetMinHeight = 184;

// ---- FrogsSheet ----
constexpr SheetRect kFigure = {0, 0, 66, 100};
constexpr int kFigureAnchorX = 33, kFigureAnchorY = 84;
constexpr SheetRect kFigureDying = {145, 0, 29, 29};
constexpr int kFigureDyingAnchor = 14;
// Energy marker m = 1..6.
constexpr SheetRect MarkerSprite(int m) {
    return {static_cast<int16_t>(67 + 13 * (m - 1)), 0, 12, 80};
}
constexpr SheetRect kOccupantLeft = {67, 81, 31, 50};   // occupant 1, looking left
constexpr SheetRect kOccupantRight = {121, 81, 31, 50}; // occupant 2, looking right

constexpr int kFrogsSheetMinWidth = 174, kFrogsSheetMinHeight = 131;

// ---- Status bar field positions on the screen ----
constexpr int kScoreX = 8, kDigitsY = 454, kDigitPitch = 11;
constexpr int kLevelX = 316, kHighscoreX = 380;
constexpr int kLivesX = 108, kLivesPitch = 22, kLivesY = 451;
constexpr int kEnergyX = 217, kEnergyY = 455;

}  // namespace routs
