// marivo-verify FILE...: checks recordings with the rules alone, as `marivo --verify` does.
// Built for the browser build's WebAssembly and run by Node, it shows that the page computes
// every game exactly as the desktop does; one line a file, the same lines as the desktop's.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "replay/verify.h"

namespace {

constexpr uint32_t kMaxFrames = 10000000;  // as the desktop program's

// 0 verified, 1 a mismatch, 2 a file that is no usable recording.
int VerifyOne(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr,
                     "marivo-verify: Ich kann die Datei \"%s\" nicht \xC3\xB6"
                     "ffnen.\n",
                     path);
        return 2;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const replay::Verification v = replay::VerifyRecording(bytes.data(), bytes.size(), kMaxFrames);
    if (v.verdict == replay::Verdict::Damaged) {
        std::fprintf(stderr, "marivo-verify: %s: %s\n", path, v.message.c_str());
        return 2;
    }
    std::printf("%s\n", replay::VerdictLine(v).c_str());
    return v.verdict == replay::Verdict::Verified ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: marivo-verify DATEI...\n");
        return 2;
    }
    int worst = 0;
    for (int i = 1; i < argc; ++i) {
        const int code = VerifyOne(argv[i]);
        if (code > worst) worst = code;
    }
    return worst;
}
