// Keeping the settings where the program can be ended at any moment without a way out.
#pragma once

namespace platform {

// The routine that writes the program's settings file. A web page can be closed without
// notice, so the web platform calls it now and then while the game runs and stores the file
// for the next visit; the desktop program writes its settings on its way out and never calls
// it.
void SetSettingsWriter(void (*write)());

}  // namespace platform
