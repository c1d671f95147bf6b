// Termination signals as quit requests: the message pump turns them into a close event, so
// a signal ends the program the way closing the window does.
#pragma once

namespace platform {

// Catches SIGTERM, SIGINT, SIGHUP and SIGQUIT; call before SDL starts. A signal inherited
// as ignored (SIGINT, SIGHUP or SIGQUIT of a background job or under nohup) stays ignored;
// SIGTERM is always caught. A second signal ends the program at once. Safe to call twice.
void CatchQuitSignals();
// A descriptor the handler writes one byte to on every caught signal, so that a thread
// asleep in a read can wake the event wait (no SDL wait wakes for a signal); -1: none.
void SetQuitSignalWakeFd(int fd);
// True once for each first arrival of a caught signal; the pump asks on every poll.
bool TakeQuitSignal();
// While on, a second signal waits (for a save to finish, which ended half-way would leave its
// temporary file behind); turned off, a second signal that came meanwhile ends the program.
void HoldSecondSignal(bool hold);

}  // namespace platform
