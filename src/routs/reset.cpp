// The display layer's reset to its start-up values.
#include "routs/display.h"
#include "routs/effects.h"

namespace routs {

void ResetDisplayState() {
    DisplayReady = 0;
    SuppressFlip = 0;
    RestoreRunning = 0;
    DisplayHeadless = false;
    RedrawHandler = NoRedraw;
    TransitionStepMicros = kTransitionStepMicros;
    TransitionProgress = nullptr;
}

}  // namespace routs
