// A page gets no termination signals: closing its tab ends it without a word (the settings
// are kept as they change, see persist.cpp).
#include "platform/signals.h"

namespace platform {

void CatchQuitSignals() {}
bool TakeQuitSignal() { return false; }
void HoldSecondSignal(bool) {}

}  // namespace platform
