// Termination signals: the handler only notes them once the main loop runs; the message pump
// does the rest. Before, it ends the program itself.
#include "platform/signals.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>

namespace platform {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

enum Phase : int {
    kStarting = 0,   // nothing to put back yet: a signal ends the program in the handler
    kDeferring = 1,  // start-up changed the system: a signal waits for StartUpSignal()
    kRunning = 2,    // the main loop looks: a signal asks to quit
};

volatile sig_atomic_t phase = kStarting;  // where the program is
volatile sig_atomic_t startUpSignal = 0;  // the signal that came while deferring, or 0
volatile sig_atomic_t quitSignal = 0;     // the signal that asked to quit, or 0
volatile sig_atomic_t quitTaken = 0;      // the request was handed to the pump
volatile sig_atomic_t holding = 0;        // a repeat waits
volatile sig_atomic_t heldSignal = 0;     // the repeat that waits, or 0
volatile sig_atomic_t wakeFd = -1;        // written to on every signal, to end a sleeping wait
bool installed = false;                   // the handlers are in place

// A note that waits for the player (SDL's box, which SDL shows from a fork of ours, or a
// dialog program) holds the main thread, and nobody looks for a quit request meanwhile: a
// quit signal ends the note's process. The box names its process in memory it shares with us.
struct NoteShare {
    std::atomic<pid_t> pid{0};  // the note's process, 0 until known
    std::atomic<int> quit{0};   // a quit request came while the note was open
};
NoteShare* note = nullptr;           // shared with every fork, or nullptr
volatile sig_atomic_t noteOpen = 0;  // a note waits for the player
pid_t forkingParent = 0;             // the process that forks right now

// Async-signal-safe: the two atomics are lock-free.
void EndNoteProcess() {
    if (!noteOpen || !note) return;
    note->quit.store(1);
    const pid_t pid = note->pid.load();
    if (pid > 0) kill(pid, SIGTERM);
}

void BeforeFork() {
    forkingParent = getpid();
}

// A fork of the game that is no game (SDL's box, the GL probe): a quit signal ends it at once,
// and it goes when the game goes. An orphaned box kept the dead game's window on the screen
// and the volume watcher's connection open, so the volume was not put back.
void InForkedChild() {
    phase = kStarting;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != forkingParent) _exit(1);
    if (noteOpen && note) {
        note->pid.store(getpid());
        if (note->quit.load()) _exit(1);
    }
}

void OnQuitSignal(int sig) {
    if (phase == kStarting) EndBySignal(sig);
    if (wakeFd >= 0) {
        const int saved = errno;
        const char byte = 1;
        static_cast<void>(!write(wakeFd, &byte, 1));
        errno = saved;
    }
    if (phase == kDeferring) {
        if (startUpSignal == 0) {
            startUpSignal = sig;
            EndNoteProcess();
            return;
        }
        // The player insists while start-up is putting things back: the volume watcher
        // puts the volume back once our end closes its connection.
        if (sig == startUpSignal) EndBySignal(sig);
        return;
    }
    if (quitSignal == 0) {
        quitSignal = sig;
        EndNoteProcess();
        return;
    }
    // Another kind of signal is part of the same request (SIGHUP right after SIGTERM at a
    // logout): the normal take-down saves. Only the same signal again is asked again.
    if (sig != quitSignal) return;
    if (holding) {
        heldSignal = sig;
        return;
    }
    EndBySignal(sig);
}

void Catch(int sig, bool keepIgnored) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) return;
    if (keepIgnored && old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    // One handler at a time: nested handlers of two signals could lose one of them.
    sigemptyset(&action.sa_mask);
    for (const int s : kQuitSignals) sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

// Keeps the quit signals away while the phase changes.
class QuitSignalsBlocked {
  public:
    QuitSignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : kQuitSignals) sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~QuitSignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    QuitSignalsBlocked(const QuitSignalsBlocked&) = delete;
    QuitSignalsBlocked& operator=(const QuitSignalsBlocked&) = delete;

  private:
    sigset_t old_;
};

}  // namespace

void EndBySignal(int sig) {
    EndNoteProcess();
    // A quit from the keyboard (Ctrl+\) is no crash: no core file.
    if (sig == SIGQUIT) _exit(128 + SIGQUIT);
    signal(sig, SIG_DFL);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, sig);
    sigprocmask(SIG_UNBLOCK, &self, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void CatchQuitSignals() {
    if (installed) return;
    installed = true;
    void* shared =
        mmap(nullptr, sizeof(NoteShare), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared != MAP_FAILED) note = new (shared) NoteShare;
    pthread_atfork(BeforeFork, nullptr, InForkedChild);
    // SDL would put its own handlers over SIGINT and SIGTERM; ours cover all four alike.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Catch(SIGTERM, false);
    Catch(SIGINT, true);
    Catch(SIGHUP, true);
    Catch(SIGQUIT, true);
}

void DeferStartUpSignals() {
    const QuitSignalsBlocked blocked;
    if (phase == kStarting) phase = kDeferring;
}

int StartUpSignal() {
    return phase == kDeferring ? static_cast<int>(startUpSignal) : 0;
}

bool EnterMainLoop() {
    const QuitSignalsBlocked blocked;
    if (phase == kDeferring && startUpSignal != 0) return false;
    phase = kRunning;
    return true;
}

void SetQuitSignalWakeFd(int fd) {
    wakeFd = fd;
}

bool TakeQuitSignal() {
    if (quitSignal == 0 || quitTaken != 0) return false;
    quitTaken = 1;
    return true;
}

int QuitSignal() {
    return quitSignal;
}

bool QuitAsked() {
    return quitSignal != 0 || (phase == kDeferring && startUpSignal != 0);
}

void NoteOpens() {
    if (note) {
        note->pid.store(0);
        note->quit.store(0);
    }
    noteOpen = 1;
    if (QuitAsked() && note) note->quit.store(1);
}

void NoteProcess(pid_t pid) {
    if (!note || pid <= 0) return;
    note->pid.store(pid);
    if (note->quit.load()) kill(pid, SIGTERM);
}

void NoteCloses() {
    noteOpen = 0;
    if (note) note->pid.store(0);
}

void HoldSecondSignal(bool hold) {
    holding = hold ? 1 : 0;
    if (!hold && heldSignal != 0) EndBySignal(heldSignal);
}

}  // namespace platform
