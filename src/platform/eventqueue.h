// The translated events waiting to be taken, in the order they came, shared by the desktop's
// and the page's event pumps.
#pragma once

#include <deque>

#include "platform/events.h"

namespace platform {

class EventQueue {
  public:
    void Push(EventKind kind, int key = 0, int x = 0, int y = 0) {
        Event e;
        e.kind = kind;
        e.key = key;
        e.x = x;
        e.y = y;
        events_.push_back(e);
    }

    // Takes the oldest event; false when none waits.
    bool Take(Event& event) {
        if (events_.empty()) return false;
        event = events_.front();
        events_.pop_front();
        return true;
    }

    void Clear() { events_.clear(); }
    bool Empty() const { return events_.empty(); }

  private:
    std::deque<Event> events_;
};

}  // namespace platform
