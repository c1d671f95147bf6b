// The desktop's services: message boxes (SDL's, or the desktop's own dialog tools), the help
// and web addresses through xdg-open, the program's path and the per-user data folder.
#include "platform/desktop.h"

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdlwindow.h"
#include "platform/spawn.h"
#include "platform/textcode.h"

namespace platform {

namespace {

// Launchers of the help and the web address that were still running; reaped later.
std::vector<pid_t> pendingOpeners;

void ReapOpeners() {
    std::vector<pid_t> running;
    for (pid_t pid : pendingOpeners) {
        if (waitpid(pid, nullptr, WNOHANG) == 0) running.push_back(pid);
    }
    pendingOpeners.swap(running);
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

void ShowMessageBox(const char* title, const char* text) {
    const std::string body = MessageText(text);
    const std::string caption = MessageText(title);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), body.c_str());
    std::fflush(stderr);
    // With no display at all the text on standard error is all there is (SDL would try its
    // helpers and have them complain there too).
    if (!HasDisplay()) return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), body.c_str(),
                                 GameWindow()) == 0)
        return;
    // SDL's X11 box needs the core X fonts; a desktop without them still has its own dialogs.
    const std::vector<std::vector<std::string>> helpers = {
        {"zenity", "--error", "--title=" + caption, "--text=" + body, "--no-markup"},
        {"xmessage", "-center", "-title", caption, body},
    };
    for (const auto& helper : helpers) {
        if (!OnPath(helper[0].c_str())) continue;
        const pid_t pid = Spawn(helper);
        if (pid > 0 && EndedWell(pid)) return;
    }
}

bool OpenUrl(const std::string& url) {
    // SDL's opener reports success even when nothing could be opened, so xdg-open is run here
    // and its answer waited for a moment: it hands the document over and ends.
    ReapOpeners();
    if (!OnPath("xdg-open")) return false;
    const pid_t pid = Spawn({"xdg-open", url});
    if (pid < 0) return false;
    for (int waited = 0; waited < 3000; waited += 20) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0) return true;
        SDL_Delay(20);
    }
    pendingOpeners.push_back(pid);  // still busy (a browser in the foreground): taken as opened
    return true;
}

std::string ExecutablePath() {
    char buffer[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string UserDataFolder() {
    char* path = SDL_GetPrefPath("", "vantrel-marivolant");
    if (!path) return {};
    std::string folder = path;
    SDL_free(path);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace platform
