// Test entry point: every test program runs headless on SDL's dummy drivers unless the caller
// chose other drivers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "main/window.h"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    shell::EventHook = shell::HandleEvent;  // as the program does at start-up
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
