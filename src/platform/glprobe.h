// Whether OpenGL on this display would be a software rasteriser, asked in a child process.
#pragma once

namespace platform {

// True when GL renders in software or is missing (or the probe fails or hangs). Call before
// SDL's video starts and before any thread exists.
bool ProbeRendersInSoftware();

}  // namespace platform
