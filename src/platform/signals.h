// Termination signals as quit requests: the message pump turns them into a close event, so
// a signal ends the program the way closing the window does. Before the main loop runs there
// is nobody to look, and a signal ends the program at once.
#pragma once

#include <sys/types.h>

namespace platform {

// Catches SIGTERM, SIGINT, SIGHUP and SIGQUIT; call before SDL starts. A signal inherited
// as ignored (SIGINT, SIGHUP or SIGQUIT of a background job or under nohup) stays ignored;
// SIGTERM is always caught. While one is handled the others wait. Safe to call twice.
void CatchQuitSignals();
// From the moment start-up has changed something that must be put back (the system volume):
// a signal no longer ends the program in the handler but waits for StartUpSignal().
void DeferStartUpSignals();
// The signal that came during a deferred start-up, or 0; the caller puts back what it
// changed and ends by it (EndBySignal).
int StartUpSignal();
// The main loop begins: from now on the first signal asks to quit. False when a signal came
// during the deferred start-up (StartUpSignal() names it); the loop must not begin then.
bool EnterMainLoop();
// A descriptor the handler writes one byte to on every caught signal, so that a thread
// asleep in a read can wake the event wait (no SDL wait wakes for a signal); -1: none.
void SetQuitSignalWakeFd(int fd);
// True once for the signal that asked the program to quit; the pump asks on every poll.
bool TakeQuitSignal();
// The signal that asked the program to quit, or 0. Signals of other kinds that come after it
// (a logout sends SIGTERM and then SIGHUP) belong to the same request; only the same signal
// again ends the program at once.
int QuitSignal();
// True once a signal asked to quit (in the main loop, or during the deferred start-up).
bool QuitAsked();
// Around a note that waits for the player: a quit signal meanwhile ends the note's process, so
// that the program can go on to its way out. The process is the one NoteProcess names, or
// else the next child forked (SDL shows its box from a fork). Forks of the game other than
// the volume watcher never outlive it.
void NoteOpens();
void NoteProcess(pid_t pid);
void NoteCloses();
// While on, that repeat waits (for a save to finish, which ended half-way would leave its
// temporary file behind); turned off, a repeat that came meanwhile ends the program.
void HoldSecondSignal(bool hold);
// Ends the program as the signal's own default action does, so that the starter sees which
// signal it was (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP); SIGQUIT exits with 131 and
// leaves no core file. Safe in a signal handler.
[[noreturn]] void EndBySignal(int sig);

}  // namespace platform
