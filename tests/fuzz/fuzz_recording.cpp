// libFuzzer target: any bytes as a recorded game, read and checked as `marivo --verify` does.
#include <cstdio>
#include <cstdlib>

#include "fuzz/recording_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzdrive::RecordingOutcome out = fuzzdrive::DriveRecording(data, size);
    if (out.faults.empty()) return 0;
    for (const std::string& f : out.faults) std::fprintf(stderr, "fault: %s\n", f.c_str());
    std::abort();
}
