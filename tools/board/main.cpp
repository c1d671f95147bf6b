// marivo-board: start-up in order (workers, database, socket), serving until SIGINT or
// SIGTERM, and shut-down in the reverse order.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <thread>

#include "http.h"
#include "options.h"
#include "store.h"
#include "verifier.h"

namespace {

constexpr int kExitFailed = 1, kExitUsage = 2;

// Where the database lies, for the start-up line: never the whole address, which may name a
// user or a host the log has no business with.
std::string DatabaseKind(const std::string& url) {
    if (url.rfind("sqlite:", 0) == 0) return "SQLite " + url.substr(7);
    return "PostgreSQL";
}

}  // namespace

int main(int argc, char** argv) {
    board::Options options;
    std::string error;
    if (!board::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "marivo-board: %s\n", error.c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(board::UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("marivo-board %s\n", VM_FULL_VERSION);
        return 0;
    }
    if (options.worker) return board::RunVerifierWorker();

    // The signals are taken by one thread of their own; every other thread leaves them alone.
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGINT);
    sigaddset(&quit, SIGTERM);
    sigaddset(&quit, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &quit, nullptr);
    signal(SIGPIPE, SIG_IGN);

    if (struct stat st {}; !options.site.empty() && (stat(options.site.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        std::fprintf(stderr, "marivo-board: --site %s ist kein Ordner.\n", options.site.c_str());
        return kExitFailed;
    }
    if (options.database.empty()) {
        options.database = board::DefaultDatabase(error);
        if (options.database.empty()) {
            std::fprintf(stderr, "marivo-board: %s\n", error.c_str());
            return kExitFailed;
        }
    }
    // The workers first: they are the program itself, started while it is still small.
    if (!board::StartVerifiers(options.verifiers, "/proc/self/exe", options.verifyTimeoutMs, error)) {
        std::fprintf(stderr, "marivo-board: %s\n", error.c_str());
        return kExitFailed;
    }
    if (!board::OpenStore(options.database, options.databaseConnections, error)) {
        std::fprintf(stderr, "marivo-board: Datenbank: %s\n", error.c_str());
        board::StopVerifiers();
        return kExitFailed;
    }
    if (!board::StartServer(options, error)) {
        std::fprintf(stderr, "marivo-board: %s\n", error.c_str());
        board::CloseStore();
        board::StopVerifiers();
        return kExitFailed;
    }

    std::thread([quit] {
        int signal = 0;
        sigwait(&quit, &signal);
        board::StopServer();
    }).detach();

    std::fprintf(stderr, "marivo-board: bereit auf http://%s:%d/ (%s, %d Prüfprozesse)\n",
                 options.host.find(':') != std::string::npos ? ("[" + options.host + "]").c_str()
                                                              : options.host.c_str(),
                 board::ServerPort(), DatabaseKind(options.database).c_str(), options.verifiers);
    board::RunServer();

    board::CloseServer();
    board::CloseStore();
    board::StopVerifiers();
    std::fprintf(stderr, "marivo-board: beendet\n");
    return 0;
}
