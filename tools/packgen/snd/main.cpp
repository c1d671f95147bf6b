// packgen_snd OUT [--wav DIR]: synthesises the 35 sounds and writes the sound pack to OUT;
// with --wav also writes each sound as DIR/snd_NN.wav for listening and review.
#include <cstdio>
#include <string>

#include "pack.h"

int main(int argc, char** argv) {
    std::string out;
    std::string wavDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--wav" && i + 1 < argc) {
            wavDir = argv[++i];
        } else if (out.empty() && !arg.empty() && arg[0] != '-') {
            out = arg;
        } else {
            std::fprintf(stderr, "usage: packgen_snd OUT.snd [--wav DIR]\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: packgen_snd OUT.snd [--wav DIR]\n");
        return 2;
    }
    const auto sounds = packgen::snd::RenderAllSounds();
    if (!packgen::snd::WriteFile(out, packgen::snd::BuildSoundPack(sounds))) {
        std::fprintf(stderr, "packgen_snd: cannot write %s\n", out.c_str());
        return 1;
    }
    if (!wavDir.empty()) {
        for (size_t n = 0; n < sounds.size(); ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "/snd_%02zu.wav", n);
            if (!packgen::snd::WriteWav(wavDir + name, sounds[n])) {
                std::fprintf(stderr, "packgen_snd: cannot write %s%s\n", wavDir.c_str(), name);
                return 1;
            }
        }
    }
    return 0;
}
