// The presenter: the 640 x 480 RGB565 picture shown in the game window, scaled to its size,
// only the changed parts sent, at the display's pace or at once.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dirty.h"

namespace platform {

// Creates the renderer and the streaming texture; false on failure.
bool OpenPresenter();
void ClosePresenter();
// The present step every backend provides: shows the 640 x 480 RGB565 picture (pitch in
// pixels) of which only the `count` rectangles differ from the picture shown last. Only those
// are converted and sent; with none nothing is sent at all. `paced` waits for the display
// refresh, or keeps 60 Hz where there is none; otherwise it shows at once (game frames,
// progressive reveals). After a resize, expose or reset the backend shows everything itself.
void PresentChanges(const uint16_t* pixels, int pitch, const Rect* changed, int count, bool paced);
// Lets up to `frames` paced frames go by without presenting (the window keeps the picture it
// shows), asleep until an event is pending; frames < 0: no limit. Answers how many went by:
// the frames before the one at which a frame loop polling after each present would take the
// event, or all of them. 0 at once where frames cannot be let go by asleep (no presenter, a
// late frame, a controller open), so the caller runs its next frame as before.
int RestFrames(int frames);
// True: only whole multiples of the picture (the INTEGER switch); false: the picture fills
// the largest 4:3 area where whole multiples would leave a wide border.
void SetWholeMultipleScaling(bool on);
// Paints the last picture again, whole and with its border, as after an expose, a resize, a
// switch of the display mode or a lost render device.
void RepaintWindow();

// Test seams: what the window shows. The shown picture read back as 640 x 480 XRGB8888 (one
// pixel of each block; false where the scale is not a whole multiple); the window's whole
// framebuffer (false without one); the layout in use.
bool ReadShownPicture(std::vector<uint32_t>& picture);
bool ReadWindowPixels(std::vector<uint32_t>& pixels, int& width, int& height);
Layout ShownLayout();
// Test seam: while `withheld`, presents find neither the window's framebuffer nor the
// texture, as when the desktop takes them away for a moment.
void WithholdOutput(bool withheld);

}  // namespace platform
