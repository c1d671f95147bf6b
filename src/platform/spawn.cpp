// Helper programs started beside the game, their standard streams on /dev/null.
#include "platform/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With <= a trailing colon still counts: in "/bin:" start reaches 5, the size, and one last
    // empty entry is looked at.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        // An empty PATH entry stands for the current folder.
        if (folder.empty()) folder = ".";
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

pid_t Spawn(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    // The pointers borrow the strings of `words`, which must hold at least the program name:
    // argv[0] is what gets started.
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd) {
        const int mode = fd == 0 ? O_RDONLY : O_WRONLY;
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", mode, 0);
    }
    pid_t pid = -1;
    // Searches PATH itself and returns an error number, not -1, so any nonzero result means no
    // child to wait for.
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

bool EndedWell(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait while the helper still runs, so only EINTR tries again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // A helper killed by a signal has no exit status and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
