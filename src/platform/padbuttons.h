// The merged controller buttons as the program sees them, shared by the desktop's and the
// page's pads: one clean press and release per button, whatever the pads underneath did.
#pragma once

#include "platform/video.h"

namespace platform {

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
