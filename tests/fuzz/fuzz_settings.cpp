// libFuzzer target: any bytes as the settings file "marivo.ini", read at start and written back.
#include "fuzz/reader_drivers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzdrive::AbortOnFaults(fuzzdrive::DriveSettings(data, size).faults);
    return 0;
}
