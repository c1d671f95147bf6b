// The highscore table and the name entry of a qualifying result.
#pragma once

#include <cstdint>
#include <string>

namespace menues {

constexpr char DefaultHighscoreName[] = "Unbekannter Held";
constexpr int kHighscoreRows = 5;       // rows of the table in use
constexpr int16_t kEntryFieldWidth = 176;  // widest name shown in the entry field

extern uint8_t NameEntryMode;  // the page was opened after a game to enter a name
extern uint8_t CursorBlink;    // 0..25, the name cursor shows below 16

// The last game's score beats at least one of the five rows.
bool ScoreQualifies();
// On opening the highscores page: inserts the result and starts name entry.
void InsertHighscore();
// Ends name entry ("Unbekannter Held" for an empty name).
void FinishNameEntry();
// Runs `save` with a row still being named but without a name yet called "Unbekannter Held",
// as if the entry ended now, and gives the row its empty name back afterwards (a page can be
// closed in the middle of an entry, and what was saved then is what stays).
void WithEntryNamed(void (*save)());
// Draws the highscores page body into PanelSurface.
void DrawHighscorePage();
// The name as shown in the entry field: shortened from the front to at most 176 pixels.
std::string VisibleEntryName();
// Draws the blinking name cursor on the back buffer while a name is typed.
void DrawNameCursor();

// Viewed from the main menu (no name being entered), the rows can be highlighted: SelectedItem
// 1..5 is row 0..4, 0 the button.
bool RowsSelectable();
constexpr int16_t kHighscoreEntries = 1 + kHighscoreRows;
// The row (0..4) whose band holds the pointer, or -1.
int RowUnderPointer();
// The hint shown instead of the button while a row is highlighted (Windows-1252).
constexpr char kWatchHint[] = "Eingabe: Wiederholung ansehen";
constexpr char kNoRecordingHint[] = "Zu dieser Zeile gibt es keine Aufzeichnung.";

}  // namespace menues
