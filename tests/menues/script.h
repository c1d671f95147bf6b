// A scripted player for RunMenu: every time the menus wait for input on a page at rest, the
// next step of the script is delivered through the window layer, as a real player's key press,
// typed character or pointer movement would be. An idle step is a frame in which nothing
// arrives; the menus may let such frames go by asleep (the scripted rest). When the script is
// used up the window is closed, so every run ends.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "core/input.h"
#include "main/window.h"
#include "menues/pages.h"
#include "menues/panel.h"

namespace menues_test {

struct Seen {
    int16_t page;
    int16_t selected;
};

struct Script {
    std::deque<std::function<void()>> steps;
    std::vector<Seen> seen;  // the page and selection each step found, and the end
    bool usedUp = false;
    long pumps = 0;                   // message processings, the frames rested through included
    long rested = 0;                  // frames the menus let go by asleep
    long rests = 0;                   // the rests that let at least one go by
    std::function<void()> everyPump;  // runs on every message processing (optional)
};

inline Script* CurrentScript = nullptr;

inline bool PanelAtRest() {
    return menues::PanelPath[menues::PathIndex].x == -1;
}

inline void ScriptedPump() {
    Script& s = *CurrentScript;
    ++s.pumps;
    if (s.everyPump) s.everyPump();
    if (s.pumps > 200000) {  // a run that never ends fails its test instead of hanging it
        s.usedUp = true;
        shell::PendingCommand = shell::CmdQuit;
        return;
    }
    if (!PanelAtRest() || shell::PendingCommand != 0) return;
    s.seen.push_back({menues::CurrentPage, menues::SelectedItem});
    if (s.steps.empty()) {
        s.usedUp = true;
        shell::PendingCommand = shell::CmdQuit;
        return;
    }
    auto step = s.steps.front();
    s.steps.pop_front();
    if (step) step();
}

// The menus' rest: each frame it lets go by is one whose pump finds an idle step, so it takes
// those (up to `frames`, < 0: all) and runs everyPump for each, as the pumps would have.
inline int ScriptedRest(int frames) {
    Script& s = *CurrentScript;
    int passed = 0;
    while ((frames < 0 || passed < frames) && !s.steps.empty() && !s.steps.front() &&
           s.pumps < 200000) {
        ++s.pumps;
        if (s.everyPump) s.everyPump();
        s.seen.push_back({menues::CurrentPage, menues::SelectedItem});
        s.steps.pop_front();
        ++passed;
    }
    s.rested += passed;
    s.rests += passed > 0;
    return passed;
}

// Steps.
inline std::function<void()> Key(uint16_t vk) {
    return [vk] { shell::GameWindowProc(shell::WM_KEYDOWN, vk, 0); };
}
inline std::function<void()> Type(uint8_t c) {
    return [c] { shell::GameWindowProc(shell::WM_CHAR, c, 0); };
}
inline std::function<void()> Command(uint8_t c) {
    return [c] { shell::PendingCommand = c; };
}
inline std::function<void()> MoveTo(int x, int y) {
    return [x, y] {
        shell::GameWindowProc(shell::WM_MOUSEMOVE, 0,
                              static_cast<uint32_t>((y & 0xFFFF) << 16 | (x & 0xFFFF)));
    };
}
inline std::function<void()> Click() {
    return [] { shell::GameWindowProc(shell::WM_LBUTTONDOWN, 0, 0); };
}
inline std::function<void()> Do(std::function<void()> f) {
    return f;
}
// A frame in which nothing arrives.
inline std::function<void()> Idle() {
    return {};
}

constexpr uint16_t VkBack = 8, VkTab = 9, VkReturn = 13, VkEscape = 27, VkSpace = 32, VkLeft = 37,
                   VkUp = 38, VkRight = 39, VkDown = 40, VkF1 = 112, VkP = 80;

}  // namespace menues_test
