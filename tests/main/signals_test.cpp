// Termination signals as quit requests. Each case runs in a child process, so the handlers
// and the signal dispositions of the test program stay as they were.
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/events.h"
#include "platform/window.h"

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// What a child left behind: its wait status and the bytes it wrote to its pipe on the way.
struct ChildEnd {
    int status = -1;
    std::string said;
};

// Runs `body` in a child with a pipe to tell the parent what it got to (`say`). The child
// starts with the four quit signals at their default action, as from a terminal.
ChildEnd InChild(const std::function<int(int say)>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        const rlimit noCore{0, 0};  // should a SIGQUIT ever dump, the test folder stays clean
        setrlimit(RLIMIT_CORE, &noCore);
        for (const int s : kQuitSignals) signal(s, SIG_DFL);
        _exit(body(pipeEnds[1]));
    }
    close(pipeEnds[1]);
    ChildEnd end;
    char buffer[64];
    ssize_t n = 0;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) end.said.append(buffer, n);
    close(pipeEnds[0]);
    if (waitpid(pid, &end.status, 0) != pid) end.status = -1;
    return end;
}

void Say(int fd, char what) {
    if (write(fd, &what, 1) != 1) _exit(99);
}

bool PolledClose() {
    platform::Event e;
    while (platform::PollEvent(e)) {
        if (e.kind == platform::EventKind::Close) return true;
    }
    return false;
}

// The status a signal's own default action gives; SIGQUIT is an exit with 131 and no core.
::testing::AssertionResult EndedBy(int status, int sig) {
    if (sig == SIGQUIT) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 131) return ::testing::AssertionSuccess();
    } else if (WIFSIGNALED(status) && WTERMSIG(status) == sig && !WCOREDUMP(status)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "signal " << sig << ": wait status " << status;
}

TEST(QuitSignals, OneRequestPerSignalAndOnlyTheSameSignalAgainEndsAtOnce) {
    for (const int sig : kQuitSignals) {
        const int other = sig == SIGTERM ? SIGHUP : SIGTERM;  // a logout sends both
        const ChildEnd end = InChild([sig, other](int say) {
            platform::CatchQuitSignals();
            if (!platform::EnterMainLoop()) return 9;
            raise(sig);
            if (!PolledClose()) return 10;  // the first asks to quit
            if (PolledClose()) return 11;   // once
            raise(other);                   // part of the same request
            if (PolledClose()) return 12;
            if (platform::QuitSignal() != sig) return 13;
            Say(say, 'o');
            raise(sig);  // asked again while quitting: the end
            return 14;
        });
        EXPECT_EQ(end.said, "o") << "signal " << sig << ": status " << end.status;
        EXPECT_TRUE(EndedBy(end.status, sig));
    }
}

// A caught signal takes the normal way out and then ends by its own status; an uncaught one
// would end at once, before the take-down ('t').
TEST(QuitSignals, ACaughtSignalEndsByItsOwnStatusAfterTheTakeDown) {
    for (const int sig : kQuitSignals) {
        const ChildEnd end = InChild([sig](int say) {
            platform::CatchQuitSignals();
            if (!platform::EnterMainLoop()) return 20;
            raise(sig);
            if (!PolledClose()) return 21;
            Say(say, 't');
            platform::EndBySignal(platform::QuitSignal());
        });
        EXPECT_EQ(end.said, "t") << "signal " << sig << ": status " << end.status;
        EXPECT_TRUE(EndedBy(end.status, sig));
    }
}

// Two handlers of different signals must not nest: the second would work on the first's
// half-done note and one of the two could be lost.
TEST(QuitSignals, WhileOneIsHandledTheOthersWait) {
    const ChildEnd end = InChild([](int) {
        platform::CatchQuitSignals();
        for (const int caught : kQuitSignals) {
            struct sigaction action {};
            if (sigaction(caught, nullptr, &action) != 0) return 50;
            for (const int other : kQuitSignals) {
                if (sigismember(&action.sa_mask, other) != 1) return 51;
            }
        }
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
    EXPECT_EQ(WEXITSTATUS(end.status), 0);
}

TEST(QuitSignals, ARepeatDuringASaveWaitsForItsEnd) {
    const ChildEnd end = InChild([](int say) {
        platform::CatchQuitSignals();
        if (!platform::EnterMainLoop()) return 39;
        raise(SIGTERM);
        if (!PolledClose()) return 40;
        platform::HoldSecondSignal(true);
        raise(SIGTERM);
        Say(say, 's');  // the save got to its end
        platform::HoldSecondSignal(false);
        return 42;
    });
    EXPECT_EQ(end.said, "s") << "the repeated signal cut the save short";
    EXPECT_TRUE(EndedBy(end.status, SIGTERM));
}

TEST(QuitSignals, WhatTheStarterIgnoredStaysIgnoredButTerminationIsCaught) {
    const ChildEnd end = InChild([](int) {
        for (const int s : kQuitSignals) signal(s, SIG_IGN);
        platform::CatchQuitSignals();
        for (const int s : {SIGINT, SIGHUP, SIGQUIT}) raise(s);  // also before the main loop
        if (!platform::EnterMainLoop()) return 19;
        for (const int s : {SIGINT, SIGHUP, SIGQUIT}) raise(s);
        if (PolledClose()) return 20;  // ignored as the starting shell wished
        raise(SIGTERM);
        return PolledClose() ? 0 : 21;
    });
    ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
    EXPECT_EQ(WEXITSTATUS(end.status), 0);
}

// Before the main loop nothing would look at a request: a signal ends the program at once
// (there, a wait for a dialog or a pipe could last for ever). Once start-up has changed the
// system, the signal waits for start-up to put it back ('u') and then ends the program.
TEST(QuitSignals, BeforeTheMainLoopASignalEndsTheProgram) {
    for (const int sig : kQuitSignals) {
        const ChildEnd early = InChild([sig](int say) {
            platform::CatchQuitSignals();
            raise(sig);
            Say(say, 'x');  // never
            return 30;
        });
        EXPECT_EQ(early.said, "");
        EXPECT_TRUE(EndedBy(early.status, sig));

        const ChildEnd deferred = InChild([sig](int say) {
            platform::CatchQuitSignals();
            platform::DeferStartUpSignals();
            raise(sig);
            raise(sig == SIGTERM ? SIGHUP : SIGTERM);  // the same request
            if (platform::StartUpSignal() != sig) return 31;
            if (platform::EnterMainLoop()) return 32;  // the loop must not begin
            Say(say, 'u');
            platform::EndBySignal(platform::StartUpSignal());
        });
        EXPECT_EQ(deferred.said, "u") << "signal " << sig << ": status " << deferred.status;
        EXPECT_TRUE(EndedBy(deferred.status, sig));

        const ChildEnd insisted = InChild([sig](int say) {
            platform::CatchQuitSignals();
            platform::DeferStartUpSignals();
            raise(sig);
            Say(say, 'd');
            raise(sig);  // the same again: no waiting for start-up
            Say(say, 'x');
            return 33;
        });
        EXPECT_EQ(insisted.said, "d");
        EXPECT_TRUE(EndedBy(insisted.status, sig));
    }

    // Without a signal the loop begins, and from then on a signal asks to quit.
    const ChildEnd calm = InChild([](int) {
        platform::CatchQuitSignals();
        platform::DeferStartUpSignals();
        if (platform::StartUpSignal() != 0 || !platform::EnterMainLoop()) return 34;
        raise(SIGTERM);
        return PolledClose() ? 0 : 35;
    });
    ASSERT_TRUE(WIFEXITED(calm.status)) << calm.status;
    EXPECT_EQ(WEXITSTATUS(calm.status), 0);
}

TEST(QuitSignals, AWaitForMessagesWakesForASignal) {
    const ChildEnd end = InChild([](int) {
        platform::CatchQuitSignals();
        if (!platform::InitVideo()) return 30;
        if (!platform::EnterMainLoop()) return 32;
        std::thread sender([] {
            usleep(100000);
            kill(getpid(), SIGTERM);
        });
        platform::Event e;
        const bool got = platform::WaitEvent(e);
        sender.join();
        platform::ShutdownVideo();
        return got && e.kind == platform::EventKind::Close ? 0 : 31;
    });
    ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
    EXPECT_EQ(WEXITSTATUS(end.status), 0);
}

// A note that waits for the player (SDL's box, shown from a fork; or a dialog program) holds
// the main thread, and no loop looks for the quit request. The first quit signal ends the
// note, whether it came while the note waited or just before it opened; the program then
// goes its normal way out.
TEST(QuitSignals, ANoteWaitingForThePlayerEndsWithTheFirstQuitSignal) {
    struct Case {
        const char* what;
        bool forked;       // SDL's way: the box is a fork of the game; else a program started
        bool deferred;     // in start-up after it changed the system, else in the main loop
        bool signalFirst;  // the signal came just before the note opened
    };
    const Case cases[] = {
        {"SDL's box in the main loop", true, false, false},
        {"a dialog program in the main loop", false, false, false},
        {"SDL's box during the deferred start-up", true, true, false},
        {"SDL's box after a request nobody took yet", true, false, true},
        {"a dialog program after a request nobody took yet", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildEnd end = InChild([&c](int say) {
            alarm(5);  // a note that never ends fails the case
            platform::CatchQuitSignals();
            if (c.deferred) {
                platform::DeferStartUpSignals();
            } else if (!platform::EnterMainLoop()) {
                return 60;
            }
            if (c.signalFirst) raise(SIGTERM);
            platform::NoteOpens();
            pid_t box = -1;
            if (c.forked) {
                box = fork();
                if (box == 0) {
                    close(say);
                    alarm(10);  // an end in any case, should the mend be undone
                    for (;;) pause();
                }
            } else {
                char sleepWord[] = "sleep", seconds[] = "10";
                char* argv[] = {sleepWord, seconds, nullptr};
                if (posix_spawnp(&box, "sleep", nullptr, nullptr, argv, environ) != 0) return 61;
                platform::NoteProcess(box);
            }
            std::thread sender;
            if (!c.signalFirst) {
                sender = std::thread([] {
                    usleep(100000);
                    kill(getpid(), SIGTERM);
                });
            }
            int status = 0;
            while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
            }
            platform::NoteCloses();
            if (sender.joinable()) sender.join();
            Say(say, 'n');
            if (!platform::QuitAsked()) return 62;
            return c.deferred ? (platform::StartUpSignal() == SIGTERM ? 0 : 63)
                              : (PolledClose() ? 0 : 64);
        });
        EXPECT_EQ(end.said, "n");
        ASSERT_TRUE(WIFEXITED(end.status)) << "wait status " << end.status;
        EXPECT_EQ(WEXITSTATUS(end.status), 0);
    }
}

// The state letter of a process in /proc, or 0 when it is gone; a zombie has ended.
char ProcessState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    const size_t paren = line.rfind(')');
    return paren == std::string::npos || paren + 2 >= line.size() ? 0 : line[paren + 2];
}

// A fork of the game (SDL's box) that outlived it kept the dead game's window on the screen
// and the volume watcher's connection open. It goes with the game, however the game ends.
TEST(QuitSignals, AForkOfTheGameDoesNotOutliveIt) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "the game killed" : "the game ended by a repeated signal");
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t game = fork();
        if (game == 0) {
            close(pipeEnds[0]);
            alarm(5);
            platform::CatchQuitSignals();
            if (!platform::EnterMainLoop()) _exit(70);
            const pid_t box = fork();
            if (box == 0) {
                close(pipeEnds[1]);
                alarm(10);
                for (;;) pause();
            }
            if (write(pipeEnds[1], &box, sizeof box) != sizeof box) _exit(71);
            close(pipeEnds[1]);
            for (;;) pause();
        }
        close(pipeEnds[1]);
        pid_t box = 0;
        ASSERT_EQ(read(pipeEnds[0], &box, sizeof box), static_cast<ssize_t>(sizeof box));
        close(pipeEnds[0]);
        if (killed) {
            kill(game, SIGKILL);
        } else {
            kill(game, SIGTERM);
            usleep(50000);
            kill(game, SIGTERM);
        }
        int status = 0;
        ASSERT_EQ(waitpid(game, &status, 0), game);
        EXPECT_TRUE(WIFSIGNALED(status)) << "wait status " << status;
        char state = ProcessState(box);
        for (int i = 0; i < 100 && state != 0 && state != 'Z'; ++i) {
            usleep(20000);
            state = ProcessState(box);
        }
        EXPECT_TRUE(state == 0 || state == 'Z') << "the box still runs, state " << state;
        if (state != 0 && state != 'Z') kill(box, SIGKILL);
    }
}

}  // namespace
