// What the web platform's parts share: the pump that every wait and poll runs, and the page's
// audio and settings hooks it drives.
#pragma once

#include <cstdint>

#include "platform/dirty.h"
#include "platform/events.h"
#include "platform/web/pagelayout.h"

namespace platform::web {

// Looks at the gamepads, keeps the mixer in time while the page's audio cannot play, and
// writes and stores the settings now and then; cheap enough for every poll.
void Pump();

// The mixer runs by the clock when the page's audio does not (before the player's first key,
// or with no audio output at all), so sounds still end when they should.
void KeepAudioInTime();

// Mounts the settings folder and fills it from the browser's database (waits for it).
void LoadSettingsFolder();
// Stores the settings folder in the database when its files changed since the last time.
void StoreSettingsFolder();

// Calls the settings writer when it is due (or at once with `now`) and stores the settings
// folder in the browser's database when its files changed.
void KeepSettings(bool now);

// Events of the page's own controls (touch.cpp) for the program, in the order they came.
void PushEvent(EventKind kind, int key = 0, int x = 0, int y = 0);

// Where the picture sits on the page (CSS pixels).
PageBox PictureBox();
// Lays the page out for its viewport (picture, buttons, touch controls); the picture's box.
PageBox PlacePage();
// Lays the page out again and keeps the new picture box.
void PlaceAgain();
// Tells the page what the player is asked for, when that changed since it was last told.
void ReportPlayerView();
// The next report goes to the page even when nothing changed (its field typed something the
// program may have refused).
void TellPlayerViewAgain();

// The view of the picture scaled to the box's device pixels (view.cpp), where that is no
// whole multiple; otherwise none. SizeView takes the plan's size (or what the page measured
// for it) and says whether there is a view; a new size leaves the view blank until drawn.
bool SizeView(int deviceWidth, int deviceHeight);
// Draws a changed rectangle of the picture (640 x 480 RGBA bytes) into the view, if any.
void UpdateView(const uint32_t* picture, const Rect& changed);
// The page measured the box: the view takes that size where it is a rounding of the plan's.
void ResizeView(int deviceWidth, int deviceHeight);
// Draws the whole picture into the view again (video.cpp holds the picture).
void RedrawView();

}  // namespace platform::web
