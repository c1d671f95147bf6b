// The game screen: the full redraw and the per-frame drawing pass with save-under.
#include "game/screen.h"

#include "core/input.h"
#include "core/shell.h"
#include "game/screen_draw.h"
#include "game/update.h"
#include "game/world.h"
#include "routs/display.h"
#include "routs/font.h"
#include "routs/sheetlayout.h"

namespace game {

SaveRecord hintTextSave;    // pause text or start hint
SaveRecord bannerSave;      // "Bereit ?" or "Game Over"
SaveRecord hazardSave[10];  // one per hazard slot
SaveRecord boostSave;       // the speed boost icon
SaveRecord figureSave;      // the figure
SaveRecord itemSave[3];     // one per item slot
SaveRecord markerSave[4];   // the energy markers drawn this frame, in slot order
SaveRecord watchBannerSave; // the replay's banner
std::string watchBanner;    // the replay's banner text; empty in a game

int16_t bannerBlink = 0;  // shared by "Bereit ?" and "Game Over"
int16_t pauseBlink = 0;   // the pause text
int16_t hintBlink = 25;   // the start hint, out of step with the banner

int16_t readyTextWidth = 0;     // drawn width of "Bereit ?" on PanelSurface
int16_t gameOverTextWidth = 0;  // drawn width of "Game Over"
int16_t pauseTextWidth = 0;     // drawn width of the pause text
int16_t hintTextWidth = 0;      // drawn width of the start hint

namespace {

std::string composedBanner;  // the banner text as composed on PanelSurface
int16_t bannerTextWidth = 0;

using routs::BackBuffer;
using routs::FrogsSheet;
using routs::GfxSheet;
using routs::PanelSurface;
using routs::SheetRect;
using routs::WaterSheet;

constexpr int kTextHeight = 16;
constexpr int kBlinkWrap = 50;        // counters run 0..50
constexpr int kBannerVisible = 36;    // "Bereit ?" and "Game Over" show below this count
constexpr int kHintVisible = 35;      // pause text and start hint show below this count
constexpr int kReadyTextY = 192, kGameOverTextY = 204, kPauseTextY = 204, kHintTextY = 212;
constexpr int kMinRedrawErase = 26;   // a cell marked for redraw is cleared at least this far

// Texts on PanelSurface, one 16-pixel row each ("Game Over" follows "Bereit ?").
constexpr int kBannerTextRow = 0, kPauseTextRow = 16, kHintTextRow = 32;

bool Surfaces() {
    return BackBuffer && PanelSurface && GfxSheet && WaterSheet && FrogsSheet;
}

int16_t Advance(int16_t counter) {
    ++counter;
    return counter > kBlinkWrap ? 0 : counter;
}

void EraseObject(SaveRecord& record, SavePlace place) {
    if (record.x == -1) return;
    routs::SetBlitRect(place.x, place.y, record.w, record.h);
    routs::Blit(BackBuffer, record.x, record.y, PanelSurface, routs::kOpaque);
    record.x = -1;
}

// Draws a pad, an occupant or a sign centred in cell (c, r), keyed.
void DrawCentred(int c, int r, routs::Surface* sheet, const SheetRect& sprite) {
    BlitClipped(BackBuffer, CentredX(c, sprite.w), CentredY(r, sprite.h), sheet, sprite,
                routs::kKeyed, kFieldBottom);
}

const SheetRect& OccupantSprite(int occupant) {
    return occupant == 2 ? routs::kOccupantRight : routs::kOccupantLeft;
}

bool ValidStage(int stage) { return stage >= 0 && stage < kSunkStage; }

// Paints cell (c, r) as the frame pass does: clear the old pad, then pad, occupant, goal sign.
void RepaintCell(int c, int r) {
    Cell& cell = cells[c][r];
    int16_t& drawn = drawnStage[c][r];
    if (ValidStage(drawn)) {
        int w = routs::PadSprites[drawn].w, h = routs::PadSprites[drawn].h;
        if (cell.occupant != 0) {
            w = cellWidth;
            h = cellHeight;
        } else if (cell.redraw != 0) {
            if (w < kMinRedrawErase) w = kMinRedrawErase;
            if (h < kMinRedrawErase) h = kMinRedrawErase;
        }
        const int x = CentredX(c, w), y = CentredY(r, h);
        BlitClipped(BackBuffer, x, y, WaterSheet,
                    {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                     static_cast<int16_t>(h)},
                    routs::kOpaque, kFieldBottom);
    }
    cell.redraw = 0;
    drawn = cell.stage;
    if (!ValidStage(cell.stage)) return;
    DrawCentred(c, r, GfxSheet, routs::PadSprites[cell.stage]);
    if (cell.occupant != 0) DrawCentred(c, r, FrogsSheet, OccupantSprite(cell.occupant));
    if (IsGoalCell(c, r)) DrawCentred(c, r, GfxSheet, routs::kGoalSign);
}

bool FieldMoves() { return phase == Playing || phase == LevelDone || phase == Dying; }

// Repaints the cells whose pad changed; the rules advanced them just before.
void DrawPads() {
    for (int16_t r = 0; r <= lastRow && r < kMaxRows; ++r) {
        for (int16_t c = 0; c <= lastColumn && c < kMaxColumns; ++c) {
            const Cell& cell = cells[c][r];
            if (cell.stage != drawnStage[c][r] || cell.redraw != 0 || cell.occupant != 0)
                RepaintCell(c, r);
        }
    }
}

void DrawMarkers() {
    int slot = 0;
    for (int r = 0; r <= lastRow && r < kMaxRows; ++r) {
        for (int c = 0; c <= lastColumn && c < kMaxColumns; ++c) {
            const int m = cells[c][r].marker;
            if (m < 1 || m > 6) continue;
            if (slot >= 4) return;
            const SheetRect sprite = routs::MarkerSprite(m);
            if (SaveAndDraw(markerSave[slot], MarkerSavePlace(slot), CentredX(c, sprite.w),
                            CentredY(r, sprite.h), FrogsSheet, sprite, routs::kKeyed,
                            kFieldBottom))
                ++slot;
        }
    }
}

void DrawItems() {
    for (int k = 0; k < kItemSlots; ++k) {
        const Item& item = items[k];
        if (item.column < 0 || item.kind < 0 || item.kind >= routs::kItemKinds) continue;
        const int x = item.column * cellWidth + cellWidth / 2 + fieldOriginX - 12;
        const int y = item.row * cellHeight + cellHeight / 2 + fieldOriginY - 12;
        SaveAndDraw(itemSave[k], ItemSavePlace(k), x, y, GfxSheet, routs::ItemSprite(item.kind),
                    routs::kOpaque, kFieldBottom);
    }
}

void DrawFigure() {
    if (jumpStep > 13) {
        SaveAndDraw(figureSave, kFigureSavePlace,
                    figureX - routs::kFigureDyingAnchor + fieldOriginX,
                    figureY - routs::kFigureDyingAnchor + fieldOriginY, FrogsSheet,
                    routs::kFigureDying, routs::kKeyed, kScreenBottom);
    } else {
        SaveAndDraw(figureSave, kFigureSavePlace, figureX - routs::kFigureAnchorX + fieldOriginX,
                    figureY - routs::kFigureAnchorY + fieldOriginY, FrogsSheet, routs::kFigure,
                    routs::kKeyed, kScreenBottom);
    }
}

// The icon blinks faster as the boost runs out.
bool BoostIconLit(int t) {
    return (t >= 1 && t <= 4) || (t >= 10 && t <= 14) || (t >= 20 && t <= 24) ||
           (t >= 30 && t <= 34) || (t >= 40 && t <= 49) || (t >= 60 && t <= 79) || t >= 90;
}

void DrawBoostIcon() {
    if (speedBoostTimer <= 0 || phase != Playing || !BoostIconLit(speedBoostTimer)) return;
    // The icon sits under the figure's feet; its height ignores the field origin.
    SaveAndDraw(boostSave, kBoostSavePlace, figureX - 6 + fieldOriginX, figureY + 10, GfxSheet,
                routs::kBoostIcon, routs::kKeyed, kScreenBottom);
}

void DrawHazards() {
    if (level < 2) return;
    for (int16_t k = 0; k < kHazardSlots; ++k) {
        const Hazard& hazard = hazards[k];
        if (hazard.direction < 0 || hazard.direction > 3) continue;
        const SheetRect& sprite = (hazard.direction == 0 || hazard.direction == 2)
                                      ? routs::kHazardVertical
                                      : routs::kHazardHorizontal;
        SaveAndDraw(hazardSave[k], HazardSavePlace(k), hazard.x - sprite.w / 2,
                    hazard.y - sprite.h / 2, GfxSheet, sprite, routs::kKeyed, kFieldBottom);
    }
}

// Shows a text composed on PanelSurface, centred at height y, saving what it covers.
void ShowText(SaveRecord& record, SavePlace place, int y, int sourceX, int sourceY, int width) {
    SaveAndDraw(record, place, 320 - width / 2, y, PanelSurface,
                {static_cast<int16_t>(sourceX), static_cast<int16_t>(sourceY),
                 static_cast<int16_t>(width), kTextHeight},
                routs::kKeyed, kScreenBottom);
}

void DrawBanner() {
    if (shell::Paused != 0) return;
    if (phase == Ready) {
        bannerBlink = Advance(bannerBlink);
        if (bannerBlink < kBannerVisible)
            ShowText(bannerSave, kBannerSavePlace, kReadyTextY, 0, kBannerTextRow,
                     readyTextWidth);
    } else if (phase == GameOver) {
        bannerBlink = Advance(bannerBlink);
        if (bannerBlink < kBannerVisible)
            ShowText(bannerSave, kBannerSavePlace, kGameOverTextY, readyTextWidth,
                     kBannerTextRow, gameOverTextWidth);
    }
}

void DrawPauseOrHint() {
    if (shell::Paused != 0) {
        pauseBlink = Advance(pauseBlink);
        if (pauseBlink < kHintVisible)
            ShowText(hintTextSave, kHintSavePlace, kPauseTextY, 0, kPauseTextRow,
                     pauseTextWidth);
        return;
    }
    pauseBlink = 0;
    if (!startHint) return;
    hintBlink = Advance(hintBlink);
    if (hintBlink < kHintVisible)
        ShowText(hintTextSave, kHintSavePlace, kHintTextY, 0, kHintTextRow, hintTextWidth);
}

// The replay's banner: composed when its text changed, drawn keyed at the top left.
void DrawWatchBanner() {
    if (watchBanner.empty()) return;
    if (watchBanner != composedBanner) {
        composedBanner = watchBanner;
        routs::DrawText(PanelSurface, kWatchBannerTextPlace.x, kWatchBannerTextPlace.y,
                        composedBanner, 10, 0);
        const int w = routs::TextWidth(composedBanner, 10);
        bannerTextWidth = static_cast<int16_t>(w < kWatchBannerWidth ? w : kWatchBannerWidth);
    }
    SaveAndDraw(watchBannerSave, kWatchBannerSavePlace, kWatchBannerX, kWatchBannerY,
                PanelSurface,
                {kWatchBannerTextPlace.x, kWatchBannerTextPlace.y, bannerTextWidth,
                 kTextHeight},
                routs::kKeyed, kScreenBottom);
}

void DrawStatusBar() {
    DrawScore();
    DrawLevelNumber();
    DrawLives();
    DrawHighscore();
    DrawEnergyBar();
}

void ComposeTexts() {
    routs::DrawText(PanelSurface, 0, kBannerTextRow, kReadyText, 10, 0);
    readyTextWidth = static_cast<int16_t>(routs::TextWidth(kReadyText, 10) - 1);
    routs::DrawText(PanelSurface, readyTextWidth < 0 ? 0 : readyTextWidth, kBannerTextRow,
                    kGameOverText, 10, 0);
    gameOverTextWidth = static_cast<int16_t>(routs::TextWidth(kGameOverText, 10) - 1);
    routs::DrawText(PanelSurface, 0, kPauseTextRow, kPauseText, 10, 0);
    pauseTextWidth = static_cast<int16_t>(routs::TextWidth(kPauseText, 0));
    routs::DrawText(PanelSurface, 0, kHintTextRow, kHintText, 10, 0);
    hintTextWidth = static_cast<int16_t>(routs::TextWidth(kHintText, 0));
    composedBanner.clear();  // composed again before its next drawing
}

}  // namespace

// ---- Drawing helpers shared with the status bar ----

bool ClipToScreen(int& x, int& y, int& w, int& h, int& sx, int& sy, int bottom) {
    if (x < 0) {
        sx -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy -= y;
        h += y;
        y = 0;
    }
    if (x + w > kScreenRight) w = kScreenRight - x;
    if (y + h > bottom) h = bottom - y;
    return w > 0 && h > 0;
}

void BlitClipped(routs::Surface* dst, int x, int y, routs::Surface* src, const SheetRect& sprite,
                 uint32_t flags, int bottom) {
    int w = sprite.w, h = sprite.h, sx = sprite.x, sy = sprite.y;
    if (!ClipToScreen(x, y, w, h, sx, sy, bottom)) return;
    routs::SetBlitRect(sx, sy, w, h);
    routs::Blit(dst, x, y, src, flags);
}

bool SaveAndDraw(SaveRecord& record, SavePlace place, int x, int y, routs::Surface* src,
                 const SheetRect& sprite, uint32_t flags, int bottom) {
    int w = sprite.w, h = sprite.h, sx = sprite.x, sy = sprite.y;
    if (!ClipToScreen(x, y, w, h, sx, sy, bottom)) return false;
    routs::SetBlitRect(x, y, w, h);
    routs::Blit(PanelSurface, place.x, place.y, BackBuffer, routs::kOpaque);
    record = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
              static_cast<int16_t>(h)};
    routs::SetBlitRect(sx, sy, w, h);
    routs::Blit(BackBuffer, x, y, src, flags);
    return true;
}

// ---- The two drawing passes ----

void ForgetScreenForNewGame() {
    ClearStatusCaches();
    bannerBlink = 0;
    ClearSaveRecords();
}

void ForgetObjectSaves() {
    for (SaveRecord& r : hazardSave) r = {};
    for (SaveRecord& r : itemSave) r = {};
    hintTextSave = {};
    figureSave = {};
    boostSave = {};
}

void ClearSaveRecords() {
    hintTextSave = {};
    bannerSave = {};
    for (SaveRecord& r : hazardSave) r = {};
    boostSave = {};
    figureSave = {};
    for (SaveRecord& r : itemSave) r = {};
    for (SaveRecord& r : markerSave) r = {};
    watchBannerSave = {};
}

void RedrawGameScreen(uint8_t withSprites) {
    if (withSprites == 1 && !routs::DisplayUsable()) return;
    if (!Surfaces()) return;
    ComposeTexts();
    ClearSaveRecords();
    const platform::Picture& status = shell::maingame.status;
    routs::CopyPicture(BackBuffer, 0, kScreenBottom - status.height, kScreenRight, status.height,
                       status, 0, 0);
    ClearStatusCaches();
    DrawStatusBar();
    BlitClipped(BackBuffer, 0, 0, WaterSheet,
                {0, 0, static_cast<int16_t>(WaterSheet->width),
                 static_cast<int16_t>(WaterSheet->height)},
                routs::kOpaque, kScreenBottom);
    for (int r = 0; r <= lastRow && r < kMaxRows; ++r) {
        for (int c = 0; c <= lastColumn && c < kMaxColumns; ++c) {
            const Cell& cell = cells[c][r];
            drawnStage[c][r] = cell.stage;
            // Sinking frames 16..20 stay out until the pad's next stage change.
            if (cell.stage < 0 || cell.stage >= 16) continue;
            DrawCentred(c, r, GfxSheet, routs::PadSprites[cell.stage]);
            if (cell.occupant != 0) DrawCentred(c, r, FrogsSheet, OccupantSprite(cell.occupant));
            if (IsStartCell(c, r)) DrawCentred(c, r, GfxSheet, routs::kStartSign);
            if (IsGoalCell(c, r)) DrawCentred(c, r, GfxSheet, routs::kGoalSign);
        }
    }
    routs::PresentFrame();
    if (withSprites == 1) RenderGameFrame();
}

bool RenderGameFrame() {
    if (!routs::DisplayUsable() || !Surfaces()) return false;
    // The rules' part first: pads and hazards move on unless the game is paused. Each cell and
    // hazard is drawn only from its own state, so advancing them all before drawing any gives
    // the same picture as advancing each just before it is drawn.
    const bool moves = shell::Paused == 0 && FieldMoves();
    if (moves) AnimateField();
    // Off the picture in the reverse order of drawing, so overlaps come back right.
    EraseObject(watchBannerSave, kWatchBannerSavePlace);
    EraseObject(hintTextSave, kHintSavePlace);
    EraseObject(bannerSave, kBannerSavePlace);
    for (int k = kHazardSlots - 1; k >= 0; --k) EraseObject(hazardSave[k], HazardSavePlace(k));
    EraseObject(boostSave, kBoostSavePlace);
    EraseObject(figureSave, kFigureSavePlace);
    for (int k = kItemSlots - 1; k >= 0; --k) EraseObject(itemSave[k], ItemSavePlace(k));
    for (int s = 3; s >= 0; --s) EraseObject(markerSave[s], MarkerSavePlace(s));

    if (moves) DrawPads();
    DrawMarkers();
    DrawItems();
    DrawFigure();
    DrawBoostIcon();
    DrawHazards();
    DrawBanner();
    DrawStatusBar();
    DrawPauseOrHint();
    DrawWatchBanner();
    routs::PresentFrame();
    return true;
}

}  // namespace game
