// The system's opener (xdg-open) runs beside the game: OpenUrl returns while it runs, the
// event pump collects it when it ends, and only a failure gives an OpenFailed event.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "main/tempfolder.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/events.h"

namespace {

// An xdg-open that notes its process id, waits for the file "go" and ends with the status
// written in "status".
constexpr char kFakeOpener[] =
    "#!/bin/sh\n"
    "echo $$ > \"$VM_OPENER_DIR/pid\"\n"
    "while [ ! -e \"$VM_OPENER_DIR/go\" ]; do sleep 0.02; done\n"
    "exit $(cat \"$VM_OPENER_DIR/status\")\n";

class Opener : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Root().empty());
        const std::string opener = folder.Path("xdg-open");
        std::ofstream(opener) << kFakeOpener;
        ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        ::setenv("PATH", (folder.Root() + ":" + savedPath).c_str(), 1);
        ::setenv("VM_OPENER_DIR", folder.Root().c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath.c_str(), 1);
        ::unsetenv("VM_OPENER_DIR");
    }

    // The opener's process id once it has written it (0 when it never did).
    pid_t OpenerPid() {
        for (uint64_t end = platform::Microseconds() + 10000000; platform::Microseconds() < end;) {
            std::ifstream in(folder.Path("pid"));
            pid_t pid = 0;
            if (in >> pid && pid > 0) return pid;
            platform::SleepMs(10);
        }
        return 0;
    }

    test::TempFolder folder;
    std::string savedPath;
};

TEST_F(Opener, OpensWithoutWaitingAndReportsOnlyAFailureWhenItEnds) {
    struct Case {
        const char* status;
        bool fails;
    };
    for (const Case& c : {Case{"0", false}, Case{"3", true}}) {
        SCOPED_TRACE(c.status);
        ::unlink(folder.Path("go").c_str());
        ::unlink(folder.Path("pid").c_str());
        std::ofstream(folder.Path("status")) << c.status;
        const std::string url = std::string("file:///doc/") + c.status + ".html";
        ASSERT_TRUE(platform::OpenUrl(url));
        const pid_t pid = OpenerPid();
        ASSERT_GT(pid, 0);
        // It cannot end before "go": the call came back while the opener still ran.
        EXPECT_EQ(::kill(pid, 0), 0);
        std::ofstream(folder.Path("go")) << "";
        // The pump collects it: its process entry goes, and a failure names its address.
        bool failed = false;
        const std::string entry = "/proc/" + std::to_string(pid);
        for (uint64_t end = platform::Microseconds() + 10000000;
             platform::Microseconds() < end && ::access(entry.c_str(), F_OK) == 0;) {
            platform::Event e;
            while (platform::PollEvent(e)) failed = failed || e.kind == platform::EventKind::OpenFailed;
            platform::SleepMs(10);
        }
        EXPECT_NE(::access(entry.c_str(), F_OK), 0) << "the ended opener was never collected";
        EXPECT_EQ(failed, c.fails);
        std::string reported;
        EXPECT_EQ(platform::TakeFailedUrl(reported), c.fails);
        if (c.fails) {
            EXPECT_EQ(reported, url);
        }
        EXPECT_FALSE(platform::TakeFailedUrl(reported));
    }
}

TEST_F(Opener, WithoutAnOpenerNothingOpens) {
    ::setenv("PATH", folder.Path("nothing-here").c_str(), 1);
    EXPECT_FALSE(platform::OpenUrl("file:///doc/help.html"));
}

}  // namespace
