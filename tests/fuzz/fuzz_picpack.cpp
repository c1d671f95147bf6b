// libFuzzer target: any bytes as the picture pack "marivo.gfx", opened and its pictures loaded.
#include "fuzz/reader_drivers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzdrive::AbortOnFaults(fuzzdrive::DrivePicturePack(data, size).faults);
    return 0;
}
