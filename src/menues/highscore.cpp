// The highscore table and the name entry of a qualifying result.
#include "menues/highscore.h"

#include <string>

#include "core/input.h"
#include "core/settings.h"
#include "game/world.h"
#include "menues/pages.h"
#include "menues/panel.h"
#include "routs/display.h"
#include "routs/effects.h"
#include "routs/font.h"
#include "routs/sheetlayout.h"
#include "soundfx/sound.h"

namespace menues {

uint8_t NameEntryMode = 0;  // the page was opened after a game to enter a name
uint8_t CursorBlink = 0;    // frames of the cursor's blink cycle

namespace {

constexpr int16_t kSoundHighscore = 7;
constexpr int16_t kFirstRowY = 52, kRowPitch = 18;
constexpr int16_t kLevelCentreX = 234, kScoreCentreX = 310;
constexpr char kHeading[] = "Name                     Level   Punkte";

int16_t RowY(int row) { return static_cast<int16_t>(kFirstRowY + kRowPitch * row); }

}  // namespace

bool ScoreQualifies() {
    for (int i = 0; i < kHighscoreRows; ++i)
        if (game::score > shell::SettingsRecord.HighscoreScore[i]) return true;
    return false;
}

void InsertHighscore() {
    shell::SettingsData& s = shell::SettingsRecord;
    shell::NameEntryActive = false;
    if (NameEntryMode != 1) {
        NameEntryMode = 0;
        return;
    }
    int row = 0;
    while (row < kHighscoreRows && !(s.HighscoreScore[row] < game::score)) ++row;
    if (row == kHighscoreRows) {
        NameEntryMode = 0;
        return;
    }
    shell::NameEntryActive = true;
    shell::EntryRow = static_cast<uint8_t>(row);
    for (int k = kHighscoreRows - 2; k >= row; --k) {
        s.HighscoreScore[k + 1] = s.HighscoreScore[k];
        s.HighscoreLevel[k + 1] = s.HighscoreLevel[k];
        s.HighscoreName[k + 1].Set(s.HighscoreName[k].Get());
    }
    s.HighscoreScore[row] = game::score;
    s.HighscoreLevel[row] = static_cast<uint8_t>(game::level + 1);
    s.HighscoreName[row].Set("");
    soundfx::PlayEffect(kSoundHighscore, false);
}

void FinishNameEntry() {
    shell::ShortString<20>& name = shell::SettingsRecord.HighscoreName[shell::EntryRow];
    if (name.Get().empty()) name.Set(DefaultHighscoreName);
    NameEntryMode = 0;
    InsertHighscore();
}

void WithEntryNamed(void (*save)()) {
    shell::ShortString<20>* unnamed = nullptr;
    if (shell::NameEntryActive && shell::EntryRow < kHighscoreRows) {
        shell::ShortString<20>& name = shell::SettingsRecord.HighscoreName[shell::EntryRow];
        if (name.Get().empty()) unnamed = &name;
    }
    if (unnamed) unnamed->Set(DefaultHighscoreName);
    if (save) save();
    if (unnamed) unnamed->Set("");
}

std::string VisibleEntryName() {
    std::string name = shell::SettingsRecord.HighscoreName[shell::EntryRow].Get();
    while (routs::TextWidth(name, 0) > kEntryFieldWidth) name.erase(0, 1);
    return name;
}

void DrawHighscorePage() {
    using routs::DrawText;
    using routs::PanelSurface;
    using routs::TextWidth;
    const shell::SettingsData& s = shell::SettingsRecord;
    DrawText(PanelSurface, CentredX("Highscores"), 10, "Highscores", 0, 1);
    DrawText(PanelSurface, CentredX(kHeading), 32, kHeading, 0, 1);
    for (int i = 0; i < kHighscoreRows; ++i) {
        const int16_t y = RowY(i);
        if (NameEntryMode == 1 && i == shell::EntryRow && shell::NameEntryActive) {
            const routs::SheetRect& f = routs::kNameEntryField;
            routs::BlitGfxTile(PanelSurface, 10, y, f.w, f.h, f.x, f.y);
            DrawText(PanelSurface, 11, y, VisibleEntryName(), 0, 0);
        } else {
            DrawText(PanelSurface, 10, y, s.HighscoreName[i].Get(), 0, 1);
        }
        const std::string level = std::to_string(s.HighscoreLevel[i]);
        DrawText(PanelSurface, static_cast<int16_t>(kLevelCentreX - TextWidth(level, 0) / 2), y,
                 level, 0, 1);
        const std::string points = std::to_string(s.HighscoreScore[i]);
        DrawText(PanelSurface, static_cast<int16_t>(kScoreCentreX - TextWidth(points, 0) / 2), y,
                 points, 0, 1);
    }
    const char* button = NameEntryMode == 1 ? "Bitte den Namen eingeben." : "Weiter";
    const bool lit = SelectedItem == 0 && NameEntryMode != 1 && !shell::NameEntryActive;
    DrawCentredEntry(0, button, 150, lit);
}

void DrawNameCursor() {
    if (!shell::NameEntryActive || CursorBlink >= 16) return;
    const std::string visible = VisibleEntryName();
    routs::DrawText(routs::BackBuffer,
                    static_cast<int16_t>(PanelX + 11 + routs::TextWidth(visible, 0)),
                    static_cast<int16_t>(PanelY + RowY(shell::EntryRow)), "#", 0, 0);
}

}  // namespace menues
