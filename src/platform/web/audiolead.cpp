/*
 * What still waits is the frames posted minus those played since the first Due(); once the gap up
 * to the lead reaches a batch, it is rounded up to whole quanta and capped.
 */
#include "platform/web/audiolead.h"

namespace platform::web {

double AudioLead::Waiting(double clockFrames, double starvedFrames) const {
    if (!started_) return 0;
    const double played = clockFrames - base_ - starvedFrames;
    const double waiting = posted_ - played;
    return waiting > 0 ? waiting : 0;
}

int AudioLead::Due(double clockFrames, double starvedFrames) {
    if (!started_) {
        started_ = true;
        base_ = clockFrames;
        posted_ = 0;
    }
    const double due = lead_ - Waiting(clockFrames, starvedFrames);
    if (due < batch_) return 0;
    const int quanta = static_cast<int>((due + quantum_ - 1) / quantum_);
    const int frames = quanta * quantum_;
    // The cap is itself cut to whole quanta: 1000 with a quantum of 128 gives 896.
    return frames < most_ ? frames : most_ / quantum_ * quantum_;
}

}  // namespace platform::web
