// What the web platform's parts share: the pump that every wait and poll runs, and the page's
// audio and settings hooks it drives.
#pragma once

#include <cstdint>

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

}  // namespace platform::web
