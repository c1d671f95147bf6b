// Termination signals: the handler only counts; the message pump does the rest.
#include "platform/signals.h"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

volatile sig_atomic_t signalsSeen = 0;   // caught signals so far
volatile sig_atomic_t signalsTaken = 0;  // of those, handed to the pump as a quit
volatile sig_atomic_t holding = 0;       // a second signal waits
volatile sig_atomic_t heldSignal = 0;    // the second signal that waits, or 0
volatile sig_atomic_t wakeFd = -1;       // written to on every signal, to end a sleeping wait
bool installed = false;                  // the handlers are in place

// Ends the program by the signal's own default action, so the starter sees which signal it
// was. The volume watcher puts the system volume back once our end closes its connection.
void EndBy(int sig) {
    signal(sig, SIG_DFL);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, sig);
    sigprocmask(SIG_UNBLOCK, &self, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void OnQuitSignal(int sig) {
    signalsSeen = signalsSeen + 1;
    if (wakeFd >= 0) {
        const int saved = errno;
        const char byte = 1;
        static_cast<void>(!write(wakeFd, &byte, 1));
        errno = saved;
    }
    if (signalsSeen < 2) return;
    // Asked again while quitting: end now, or as soon as the save in progress is done.
    if (holding) {
        heldSignal = sig;
        return;
    }
    EndBy(sig);
}

void Catch(int sig, bool keepIgnored) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) return;
    if (keepIgnored && old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

}  // namespace

void CatchQuitSignals() {
    if (installed) return;
    installed = true;
    // SDL would put its own handlers over SIGINT and SIGTERM; ours cover all four alike.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Catch(SIGTERM, false);
    Catch(SIGINT, true);
    Catch(SIGHUP, true);
    Catch(SIGQUIT, true);
}

void SetQuitSignalWakeFd(int fd) { wakeFd = fd; }

void HoldSecondSignal(bool hold) {
    holding = hold ? 1 : 0;
    if (!hold && heldSignal != 0) EndBy(heldSignal);
}

bool TakeQuitSignal() {
    if (signalsSeen == 0 || signalsTaken != 0) return false;
    signalsTaken = 1;
    return true;
}

}  // namespace platform
