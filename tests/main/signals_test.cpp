// Termination signals as quit requests. Each case runs in a child process, so the handlers
// and the signal dispositions of the test program stay as they were.
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "platform/events.h"
#include "platform/window.h"

namespace {

// Runs `body` in a child; its wait status.
int InChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit noCore{0, 0};  // SIGQUIT's end writes no core file
        setrlimit(RLIMIT_CORE, &noCore);
        _exit(body());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

bool PolledClose() {
    platform::Event e;
    while (platform::PollEvent(e)) {
        if (e.kind == platform::EventKind::Close) return true;
    }
    return false;
}

TEST(QuitSignals, EachBecomesOneCloseAndASecondEndsAtOnce) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        const int status = InChild([sig] {
            for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) signal(s, SIG_DFL);
            platform::CatchQuitSignals();
            raise(sig);
            if (!PolledClose()) return 10;  // the first asks to quit
            if (PolledClose()) return 11;   // once
            raise(sig);                     // asked again while quitting: the end
            return 12;
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
            << "signal " << sig << ": status " << status;
    }
}

TEST(QuitSignals, ASecondSignalDuringASaveWaitsForItsEnd) {
    int saved[2];
    ASSERT_EQ(pipe(saved), 0);
    const int status = InChild([&saved] {
        close(saved[0]);
        signal(SIGTERM, SIG_DFL);
        platform::CatchQuitSignals();
        raise(SIGTERM);
        if (!PolledClose()) return 40;
        platform::HoldSecondSignal(true);
        raise(SIGTERM);
        if (write(saved[1], "s", 1) != 1) return 41;  // the save got to its end
        platform::HoldSecondSignal(false);
        return 42;
    });
    close(saved[1]);
    char c = 0;
    EXPECT_EQ(read(saved[0], &c, 1), 1) << "the second signal cut the save short";
    close(saved[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
}

TEST(QuitSignals, WhatTheStarterIgnoredStaysIgnoredButTerminationIsCaught) {
    const int status = InChild([] {
        for (const int s : {SIGINT, SIGHUP, SIGQUIT, SIGTERM}) signal(s, SIG_IGN);
        platform::CatchQuitSignals();
        for (const int s : {SIGINT, SIGHUP, SIGQUIT}) raise(s);
        if (PolledClose()) return 20;  // ignored as the starting shell wished
        raise(SIGTERM);
        return PolledClose() ? 0 : 21;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(QuitSignals, AWaitForMessagesWakesForASignal) {
    const int status = InChild([] {
        signal(SIGTERM, SIG_DFL);
        platform::CatchQuitSignals();
        if (!platform::InitVideo()) return 30;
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
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
