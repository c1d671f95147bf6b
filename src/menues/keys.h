// Key names in German and the capture of new direction keys.
#pragma once

#include <cstdint>
#include <string>

namespace menues {

// The name shown for a key binding.
std::string KeyDisplayName(uint8_t code);
// Starts capturing the binding of key page row k (0..3) and redraws the page.
void StartKeyCapture(int16_t row);
// Once per frame on the key page: moves the capture on after an accepted key or Escape.
void KeyCaptureProgress();
// The binding slot of key page row k (0..3); null for any other row.
uint8_t* BindingOfRow(int16_t row);
// A capture still waiting when the program ends gets its old key back.
void RestoreInterruptedCapture();

}  // namespace menues
