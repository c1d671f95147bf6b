// The gfx sheet: every piece at the rectangle the game and the menus take it from.
#include "pictures.h"
#include "sprites.h"
#include "routs/sheetlayout.h"

namespace gfx {

// Starts from a 560-pixel-wide picture filled with the colour key and copies in pieces that other
// functions draw. Positions come from the layout constants and sprite tables in routs, so moving a
// rectangle there moves its art here too. A piece's size comes from its builder; only the pads are
// passed a width from the table.
Image BuildGfxSheet() {
    using namespace routs;
    Image sheet(560, kGfxSheetMinHeight, kKey);
    for (int style = 0; style < 2; ++style) Blit(sheet, kFrameBlockWidth * style, 0, BuildFrameBlock(style));
    Blit(sheet, kPanelPatternTile.x, kPanelPatternTile.y, BuildPanelPattern());
    Blit(sheet, kNameEntryField.x, kNameEntryField.y, BuildEntryField());
    for (int s = 0; s < 15; ++s) Blit(sheet, PadSprites[s].x, PadSprites[s].y, BuildPad(PadSprites[s].w));
    // PadSprites holds two runs: entries 0 to 14 are whole pads, entries 15 to 20 the sinking
    // frames, so frame 5 lands at entry 20.
    for (int f = 0; f < 6; ++f) Blit(sheet, PadSprites[15 + f].x, PadSprites[15 + f].y, BuildSinkingPad(f));
    Blit(sheet, kHazardVertical.x, kHazardVertical.y, BuildHazard(true));
    Blit(sheet, kHazardHorizontal.x, kHazardHorizontal.y, BuildHazard(false));
    Blit(sheet, kStartSign.x, kStartSign.y, BuildSign(false));
    Blit(sheet, kGoalSign.x, kGoalSign.y, BuildSign(true));
    Blit(sheet, kBoostIcon.x, kBoostIcon.y, BuildBoostIcon());
    for (int k = 0; k < kItemKinds; ++k) Blit(sheet, ItemSprite(k).x, ItemSprite(k).y, BuildItem(k));
    Blit(sheet, kPointer.x, kPointer.y, BuildPointer());
    for (int d = 0; d < 10; ++d) Blit(sheet, DigitSprite(d).x, DigitSprite(d).y, BuildDigit(d));
    Blit(sheet, kLifeFull.x, kLifeFull.y, BuildLifeIcon(true));
    Blit(sheet, kLifeEmpty.x, kLifeEmpty.y, BuildLifeIcon(false));
    Blit(sheet, kEnergyFull.x, kEnergyFull.y, BuildEnergyBar(true));
    Blit(sheet, kEnergyEmptyPartialLeft, kEnergyEmpty.y, BuildEnergyBar(false));
    return sheet;
}

}  // namespace gfx
