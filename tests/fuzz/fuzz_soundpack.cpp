// libFuzzer target: any bytes as the sound pack "marivo.snd": directory, samples, sea buffer,
// effects played once.
#include <stdlib.h>

#include "fuzz/reader_drivers.h"

// The sound device is SDL's silent one, so a run needs no sound card and makes no noise.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzdrive::AbortOnFaults(fuzzdrive::DriveSoundPack(data, size).faults);
    return 0;
}
