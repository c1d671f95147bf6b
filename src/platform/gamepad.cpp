// Game controllers through SDL's controller API: opening and closing on hot-plug, the button
// table, the left stick as four direction buttons with hysteresis, and the merge of all
// controllers into one set of held buttons.
#include "platform/gamepad.h"

#include "platform/padbuttons.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

namespace {

struct PadMapping {
    SDL_GameControllerButton sdl;
    PadButton button;
};
constexpr PadMapping kButtonTable[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadUp},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadLeft},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadRight},
    {SDL_CONTROLLER_BUTTON_A, PadA},              {SDL_CONTROLLER_BUTTON_B, PadB},
    {SDL_CONTROLLER_BUTTON_START, PadStart},      {SDL_CONTROLLER_BUTTON_BACK, PadBack},
};

// The stick presses a direction beyond half its travel and lets go below 30 %, so a stick
// resting near the threshold does not chatter.
constexpr int kStickPress = 16384, kStickRelease = 9830;

struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    bool buttons[kPadButtonCount] = {};  // buttons of the table held on this controller
    int stickX = 0;                      // -1 left, 0 centre, +1 right
    int stickY = 0;                      // -1 up, 0 centre, +1 down
};

bool started = false;                    // SDL's controller support is up
std::vector<Pad> pads;                   // the open controllers
bool delivered[kPadButtonCount] = {};    // buttons the program has been told are down
std::vector<SDL_Joystick*> virtualPads;  // test hook controllers by number; null once unplugged

Pad* FindPad(SDL_JoystickID id) {
    for (Pad& pad : pads) {
        if (pad.id == id) return &pad;
    }
    return nullptr;
}

bool Holds(const Pad& pad, int button) {
    if (pad.buttons[button]) return true;
    switch (button) {
        case PadUp: return pad.stickY < 0;
        case PadDown: return pad.stickY > 0;
        case PadLeft: return pad.stickX < 0;
        case PadRight: return pad.stickX > 0;
        default: return false;
    }
}

// Tells the sink what changed over all controllers: releases first, so a stick flung from
// one side to the other lets go of the old direction before it presses the new one.
void Deliver(PadEventSink sink) {
    bool now[kPadButtonCount] = {};
    for (const Pad& pad : pads) {
        for (int b = 0; b < kPadButtonCount; ++b) now[b] = now[b] || Holds(pad, b);
    }
    DeliverPadChanges(now, delivered, sink);
}

// Reads the whole state of a controller anew (after a new mapping arrived).
void ReadState(Pad& pad) {
    for (const PadMapping& m : kButtonTable) {
        pad.buttons[m.button] = SDL_GameControllerGetButton(pad.controller, m.sdl) != 0;
    }
    const Sint16 x = SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTX);
    const Sint16 y = SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTY);
    pad.stickX = StickDirection(0, x, kStickPress, kStickRelease);
    pad.stickY = StickDirection(0, y, kStickPress, kStickRelease);
}

// Opens every controller not open yet. Device indices shift as devices come and go, so all of
// them are looked at, not only the one an event names.
void OpenNewControllers() {
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (!SDL_IsGameController(index)) continue;
        if (FindPad(SDL_JoystickGetDeviceInstanceID(index))) continue;
        SDL_GameController* controller = SDL_GameControllerOpen(index);
        if (!controller) continue;
        Pad pad;
        pad.controller = controller;
        pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (FindPad(pad.id)) {  // the same device under a new index
            SDL_GameControllerClose(controller);
            continue;
        }
        pads.push_back(pad);
    }
}

// Closes the controller `id` and every controller that is no longer attached.
void CloseControllers(SDL_JoystickID id) {
    for (auto it = pads.begin(); it != pads.end();) {
        if (it->id == id || !SDL_GameControllerGetAttached(it->controller)) {
            SDL_GameControllerClose(it->controller);
            it = pads.erase(it);
        } else {
            ++it;
        }
    }
}

void OnButton(const SDL_ControllerButtonEvent& e) {
    Pad* pad = FindPad(e.which);
    if (!pad) return;
    for (const PadMapping& m : kButtonTable) {
        if (m.sdl == e.button) pad->buttons[m.button] = e.state == SDL_PRESSED;
    }
}

void OnAxis(const SDL_ControllerAxisEvent& e) {
    Pad* pad = FindPad(e.which);
    if (!pad) return;
    if (e.axis == SDL_CONTROLLER_AXIS_LEFTX)
        pad->stickX = StickDirection(pad->stickX, e.value, kStickPress, kStickRelease);
    if (e.axis == SDL_CONTROLLER_AXIS_LEFTY)
        pad->stickY = StickDirection(pad->stickY, e.value, kStickPress, kStickRelease);
}

SDL_Joystick* VirtualPad(int pad) {
    if (pad < 0 || static_cast<size_t>(pad) >= virtualPads.size()) return nullptr;
    return virtualPads[static_cast<size_t>(pad)];
}

// The device index of an open joystick, or -1.
int DeviceIndexOf(SDL_Joystick* joystick) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == id) return index;
    }
    return -1;
}

}  // namespace

bool StartGamepads() {
    if (started) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "Vantrel Marivolant: keine Gamepads (%s)\n", SDL_GetError());
        return false;
    }
    started = true;
    OpenNewControllers();
    return true;
}

void StopGamepads() {
    if (!started) return;
    for (SDL_Joystick* joystick : virtualPads) {
        if (!joystick) continue;
        const int index = DeviceIndexOf(joystick);
        SDL_JoystickClose(joystick);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
    }
    virtualPads.clear();
    for (const Pad& pad : pads) SDL_GameControllerClose(pad.controller);
    pads.clear();
    for (bool& held : delivered) held = false;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

void TranslateGamepadEvent(const SDL_Event& e, PadEventSink sink) {
    if (!started) return;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: OpenNewControllers(); break;
        case SDL_CONTROLLERDEVICEREMOVED: CloseControllers(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMAPPED:
            if (Pad* pad = FindPad(e.cdevice.which)) ReadState(*pad);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: OnButton(e.cbutton); break;
        case SDL_CONTROLLERAXISMOTION: OnAxis(e.caxis); break;
        default: return;
    }
    // An unplugged controller holds nothing any more: what it held is let go here.
    Deliver(sink);
}

// ---- Test hooks ----

int AttachVirtualPad() {
    if (!started) return -1;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                                SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return -1;
    if (!SDL_IsGameController(index)) {
        // An SDL that gives virtual devices no mapping of their own gets one in controller order.
        char guid[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        const std::string mapping =
            std::string(guid) +
            ",Virtual Controller,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,"
            "rightstick:b8,leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,"
            "dpright:b14,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,";
        SDL_GameControllerAddMapping(mapping.c_str());
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) {
        SDL_JoystickDetachVirtual(index);
        return -1;
    }
    virtualPads.push_back(joystick);
    return static_cast<int>(virtualPads.size()) - 1;
}

bool SetVirtualPadButton(int pad, int button, bool down) {
    SDL_Joystick* joystick = VirtualPad(pad);
    return joystick && SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0) == 0;
}

bool SetVirtualPadAxis(int pad, int axis, int value) {
    SDL_Joystick* joystick = VirtualPad(pad);
    const int clamped = value < -32768 ? -32768 : (value > 32767 ? 32767 : value);
    return joystick &&
           SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(clamped)) == 0;
}

void DetachVirtualPad(int pad) {
    SDL_Joystick* joystick = VirtualPad(pad);
    if (!joystick) return;
    const int index = DeviceIndexOf(joystick);
    SDL_JoystickClose(joystick);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    virtualPads[static_cast<size_t>(pad)] = nullptr;
}

}  // namespace platform
