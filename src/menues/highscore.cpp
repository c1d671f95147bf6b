// The highscore table and the name entry of a qualifying result.
#include "menues/highscore.h"

#include <string>

#include "core/input.h"
#include "core/settings.h"
#include "game/world.h"
#include "menues/pages.h"
#include "menues/panel.h"
#include "platform/announce.h"
#include "platform/textcode.h"
#include "replay/store.h"
#include "routs/display.h"
#include "routs/effects.h"
#include "routs/font.h"
#include "routs/sheetlayout.h"
#include "soundfx/sound.h"

namespace menues {

// Keeps the five-row highscore table in the settings record, takes a name for a new result and
// draws the page. With NameEntryMode at 1, InsertHighscore places the last score, then sets
// EntryRow and NameEntryActive; drawing and finishing read the name straight from that row.
// FinishNameEntry ends the entry, and after that the rows can be highlighted, with a hint in place
// of the button.
uint8_t NameEntryMode = 0;  // the page was opened after a game to enter a name
uint8_t CursorBlink = 0;    // frames of the cursor's blink cycle

namespace {

constexpr int16_t kSoundHighscore = 7;
constexpr int16_t kFirstRowY = 52, kRowPitch = 18;
constexpr int16_t kLevelCentreX = 234, kScoreCentreX = 310;
// Drawn as one centred string, so its spaces place the column titles, while the numbers are
// centred on the two fixed x values above. Change them together.
constexpr char kHeading[] = "Name                     Level   Punkte";

constexpr int16_t kRowLeft = 10, kRowRight = 350;
constexpr int16_t kButtonY = 150;

int16_t RowY(int row) { return static_cast<int16_t>(kFirstRowY + kRowPitch * row); }

}  // namespace

// A tie does not count. InsertHighscore compares just as strictly, so both agree on whether there
// is a row to take.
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
    // Stops at the first strictly lower score, so an equal older result stays above the new one.
    // With 900, 700, 700, 300, 100 in the table, a new 700 takes row 3.
    int row = 0;
    while (row < kHighscoreRows && !(s.HighscoreScore[row] < game::score)) ++row;
    if (row == kHighscoreRows) {
        NameEntryMode = 0;
        return;
    }
    shell::NameEntryActive = true;
    shell::EntryRow = static_cast<uint8_t>(row);
    // Runs from the bottom up so that a row is copied before it is overwritten. For row 3 it runs
    // once: row 3 moves to row 4, whose old result drops out. For row 4 it does not run.
    for (int k = kHighscoreRows - 2; k >= row; --k) {
        s.HighscoreScore[k + 1] = s.HighscoreScore[k];
        s.HighscoreLevel[k + 1] = s.HighscoreLevel[k];
        s.HighscoreName[k + 1].Set(s.HighscoreName[k].Get());
    }
    s.HighscoreScore[row] = game::score;
    s.HighscoreLevel[row] = static_cast<uint8_t>(game::level + 1);
    s.HighscoreName[row].Set("");
    // The rows' recordings move with their rows, and the game just played takes its row.
    replay::KeepRowRecording(row);
    soundfx::PlayEffect(kSoundHighscore, false);
}

void FinishNameEntry() {
    shell::ShortString<20>& name = shell::SettingsRecord.HighscoreName[shell::EntryRow];
    if (name.Get().empty()) name.Set(DefaultHighscoreName);
    // The mode must be 0 before the call, so that InsertHighscore just clears NameEntryActive and
    // returns; at 1 it could insert the same score again. EntryRow is untouched on that path and
    // still names the finished row below.
    NameEntryMode = 0;
    InsertHighscore();
    // The page around the browser build may offer to send the row to a world highscore board.
    const int row = shell::EntryRow;
    platform::AnnounceHighscoreEntry(row, platform::Utf8FromCp1252(name.Get()),
                                     replay::RecordingFolder() + replay::RowFileName(row));
}

// The pointer is set only for a running entry whose name is still empty, so a name already begun
// is saved as typed and not cleared afterwards.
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

// Shortens a copy; the stored name keeps its full length, and the end being typed stays in view.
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
        // Style 3 is the highlight of the menus' entries.
        const uint8_t style = RowsSelectable() && SelectedItem == i + 1 ? 3 : 0;
        if (NameEntryMode == 1 && i == shell::EntryRow && shell::NameEntryActive) {
            const routs::SheetRect& f = routs::kNameEntryField;
            routs::BlitGfxTile(PanelSurface, 10, y, f.w, f.h, f.x, f.y);
            DrawText(PanelSurface, 11, y, VisibleEntryName(), 0, 0);
        } else {
            DrawText(PanelSurface, 10, y, s.HighscoreName[i].Get(), style, 1);
        }
        const std::string level = std::to_string(s.HighscoreLevel[i]);
        DrawText(PanelSurface, static_cast<int16_t>(kLevelCentreX - TextWidth(level, 0) / 2), y,
                 level, style, 1);
        const std::string points = std::to_string(s.HighscoreScore[i]);
        DrawText(PanelSurface, static_cast<int16_t>(kScoreCentreX - TextWidth(points, 0) / 2), y,
                 points, style, 1);
    }
    // A highlighted row puts its hint where the button stands; pointing at the line brings the
    // button back.
    const int row = RowsSelectable() ? SelectedItem - 1 : -1;
    if (row >= 0 && row < kHighscoreRows) {
        // Loaded just to learn whether the row has a recording. The hint is drawn as entry 0, so
        // ItemRects[0] then holds the hint's band.
        replay::Recording recording;
        DrawCentredEntry(0, replay::LoadRowRecording(row, recording) ? kWatchHint : kNoRecordingHint,
                         kButtonY, false);
        return;
    }
    const char* button = NameEntryMode == 1 ? "Bitte den Namen eingeben." : "Weiter";
    const bool lit = SelectedItem == 0 && NameEntryMode != 1 && !shell::NameEntryActive;
    DrawCentredEntry(0, button, kButtonY, lit);
}

bool RowsSelectable() { return NameEntryMode != 1 && !shell::NameEntryActive; }

// The bands are 16 pixels high at a pitch of 18, so two pixels between rows belong to none. With
// PanelY at 100, row 1 covers 170 to 185 and row 2 starts at 188.
int RowUnderPointer() {
    for (int i = 0; i < kHighscoreRows; ++i) {
        const int top = PanelY + RowY(i);
        if (shell::MouseY >= top && shell::MouseY <= top + 15 &&
            shell::MouseX >= PanelX + kRowLeft && shell::MouseX <= PanelX + kRowRight)
            return i;
    }
    return -1;
}

// Drawn on the back buffer, not the panel surface, hence the added panel position. The 11 must
// match the x of the name in DrawHighscorePage.
void DrawNameCursor() {
    if (!shell::NameEntryActive || CursorBlink >= 16) return;
    const std::string visible = VisibleEntryName();
    routs::DrawText(routs::BackBuffer,
                    static_cast<int16_t>(PanelX + 11 + routs::TextWidth(visible, 0)),
                    static_cast<int16_t>(PanelY + RowY(shell::EntryRow)), "#", 0, 0);
}

}  // namespace menues
