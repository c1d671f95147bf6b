// The GL probe: a child process loads GL, makes a hidden window's context and reads the
// renderer's name, so that a software rasteriser's threads and memory never enter the game.
#include "platform/glprobe.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

bool DriverHasNoGl() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "offscreen") == 0;
}

// True when OpenGL would be Mesa's software rasteriser (or is missing): SDL's software
// renderer on the plain framebuffer then costs a fraction of the memory and CPU.
bool GlRendersInSoftware() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return true;
    if (DriverHasNoGl()) return true;
    if (SDL_GL_LoadLibrary(nullptr) != 0) return true;
    bool software = true;
    SDL_Window* probe =
        SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (probe) {
        if (SDL_GL_CreateContext(probe)) {  // the child ends with it
            using GetString = const unsigned char* (*)(unsigned);
            auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
            if (name) {
                const char* text = reinterpret_cast<const char*>(name);
                software = std::strstr(text, "llvmpipe") || std::strstr(text, "softpipe") ||
                           std::strstr(text, "Software") || std::strstr(text, "SWR") ||
                           std::strstr(text, "swrast");
            }
        }
    }
    return software;
}

}  // namespace

// Asks GlRendersInSoftware in a child process: a software GL, once loaded, keeps its threads
// and some 90 MB for the life of the display connection, even after its context is gone.
// Runs before SDL's video starts and before any thread exists, so the child shares no
// display connection or lock with us.
bool ProbeRendersInSoftware() {
    // Without a render device GL can only be a software one: no need to start it to find out
    // (the probe costs a few hundred milliseconds of start-up).
    bool renderDevice = false;
    if (DIR* dri = opendir("/dev/dri")) {
        while (const dirent* e = readdir(dri))
            if (std::strncmp(e->d_name, "render", 6) == 0 || std::strncmp(e->d_name, "card", 4) == 0)
                renderDevice = true;
        closedir(dri);
    }
    if (!renderDevice) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return true;  // its ends never reach a helper program
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return true;
    }
    if (pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        const char answer = GlRendersInSoftware() ? 's' : 'h';
        ssize_t written = write(fds[1], &answer, 1);
        _exit(written == 1 ? 0 : 1);
    }
    close(fds[1]);
    char answer = 's';
    pollfd waiting{fds[0], POLLIN, 0};
    if (poll(&waiting, 1, 3000) == 1) {
        if (read(fds[0], &answer, 1) != 1) answer = 's';
    } else {
        kill(pid, SIGKILL);  // a driver that hangs: take the safe path
    }
    close(fds[0]);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return answer != 'h';
}

}  // namespace platform
