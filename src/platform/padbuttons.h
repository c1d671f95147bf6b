// The merged controller buttons as the program sees them, shared by the desktop's and the
// page's pads: one clean press and release per button, whatever the pads underneath did.
#pragma once

#include "platform/events.h"

namespace platform {

// One stick axis as a direction (-1 left or up, 0, +1 right or down) from the one it had: taken
// beyond `press`, kept until the axis falls back inside `release`, so that a stick resting near
// the threshold does not chatter. Each backend gives the thresholds in its own axis units.
inline int StickDirection(int current, double value, double press, double release) {
    if (current > 0 && value >= release) return current;
    if (current < 0 && value <= -release) return current;
    if (value >= press) return 1;
    if (value <= -press) return -1;
    return 0;
}

// Reports each button whose state differs between `delivered` and `now`, every release before
// any press (a stick swept across lets go of the old direction first), and updates `delivered`.
inline void DeliverPadChanges(const bool (&now)[kPadButtonCount],
                              bool (&delivered)[kPadButtonCount],
                              void (*sink)(EventKind kind, int button)) {
    for (int b = 0; b < kPadButtonCount; ++b) {
        if (delivered[b] && !now[b]) {
            delivered[b] = false;
            if (sink) sink(EventKind::PadButtonUp, b);
        }
    }
    for (int b = 0; b < kPadButtonCount; ++b) {
        if (!delivered[b] && now[b]) {
            delivered[b] = true;
            if (sink) sink(EventKind::PadButtonDown, b);
        }
    }
}

}  // namespace platform
