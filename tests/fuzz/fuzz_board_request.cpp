// libFuzzer target: any bytes as a request to the highscore board (one connection's worth).
#include <cstdio>
#include <cstdlib>

#include "fuzz/board_driver.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string error;
    if (!fuzzdrive::SetUpBoard(error)) {
        std::fprintf(stderr, "board: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const std::string& fault : fuzzdrive::DriveBoardRequest(data, size)) {
        std::fprintf(stderr, "board request: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
