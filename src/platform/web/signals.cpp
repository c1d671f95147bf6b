// A page gets no termination signals: closing its tab ends it without a word (the settings
// are kept as they change, see persist.cpp).
#include "platform/signals.h"

#include <cstdlib>

namespace platform {

void CatchQuitSignals() {}
void DeferStartUpSignals() {}
int StartUpSignal() { return 0; }
bool EnterMainLoop() { return true; }
bool TakeQuitSignal() { return false; }
int QuitSignal() { return 0; }
bool QuitAsked() { return false; }
void NoteOpens() {}
void NoteProcess(pid_t) {}
void NoteCloses() {}
void HoldSecondSignal(bool) {}
void EndBySignal(int sig) { std::_Exit(128 + sig); }

}  // namespace platform
