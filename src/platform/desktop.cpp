// The desktop's services: message boxes (SDL's, or the desktop's own dialog tools), the help
// and web addresses through xdg-open, the program's path and the per-user data folder.
#include "platform/desktop.h"

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/sdlwindow.h"
#include "platform/signals.h"
#include "platform/spawn.h"
#include "platform/textcode.h"

namespace platform {

namespace {

// An opener that runs this long has handed the document to a browser it now waits for: how
// it ends later says nothing about the opening.
constexpr uint32_t kOpenerAnswerMs = 3000;

struct Opener {
    pid_t pid;
    std::string url;
    uint32_t startMs;
};
std::vector<Opener> openers;         // started by OpenUrl, not yet collected
std::deque<std::string> failedUrls;  // addresses whose opener failed, not yet taken

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

void ShowMessageBox(const char* title, const char* text) {
    ShowMessageBoxUtf8(MessageText(title).c_str(), MessageText(text).c_str());
}

void ShowMessageBoxUtf8(const char* title, const char* text) {
    const std::string caption = title ? title : "";
    const std::string body = text ? text : "";
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), body.c_str());
    std::fflush(stderr);
    // With no display at all the text on standard error is all there is (SDL would try its
    // helpers and have them complain there too).
    if (!HasDisplay() || QuitAsked()) return;
    // A quit signal while the note waits ends the note, and the program goes its way out.
    NoteOpens();
    const bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), body.c_str(),
                                                GameWindow()) == 0;
    NoteCloses();
    if (shown || QuitAsked()) return;
    // SDL's X11 box needs the core X fonts; a desktop without them still has its own dialogs.
    const std::vector<std::vector<std::string>> helpers = {
        {"zenity", "--error", "--title=" + caption, "--text=" + body, "--no-markup"},
        {"xmessage", "-center", "-title", caption, body},
    };
    for (const auto& helper : helpers) {
        if (!OnPath(helper[0].c_str())) continue;
        NoteOpens();
        const pid_t pid = Spawn(helper);
        NoteProcess(pid);
        const bool ended = pid > 0 && EndedWell(pid);
        NoteCloses();
        if (ended || QuitAsked()) return;
    }
}

// SDL's opener reports success even when nothing could be opened, so xdg-open is run here;
// the game goes on meanwhile, and the event pump hears how it ended.
bool OpenUrl(const std::string& url) {
    if (!OnPath("xdg-open")) return false;
    const pid_t pid = Spawn({"xdg-open", url});
    if (pid < 0) return false;
    openers.push_back({pid, url, Milliseconds()});
    return true;
}

bool CollectOpeners() {
    bool failed = false;
    for (auto it = openers.begin(); it != openers.end();) {
        int status = 0;
        const pid_t r = waitpid(it->pid, &status, WNOHANG);
        if (r == 0 || (r < 0 && errno == EINTR)) {
            ++it;
            continue;
        }
        const bool ok = r == it->pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r == it->pid && !ok && Milliseconds() - it->startMs < kOpenerAnswerMs) {
            failedUrls.push_back(it->url);
            failed = true;
        }
        it = openers.erase(it);
    }
    return failed;
}

bool OpenersRunning() { return !openers.empty(); }

bool TakeFailedUrl(std::string& url) {
    if (failedUrls.empty()) return false;
    url = failedUrls.front();
    failedUrls.pop_front();
    return true;
}

std::string PlaceForPlayer(const std::string& path) { return path; }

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
