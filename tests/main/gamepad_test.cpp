// Game controllers, driven through a virtual controller on SDL's dummy drivers: hot-plugging,
// what each button does in the menus and in a game, the stick's threshold and hysteresis,
// releases that follow their presses, two controllers, and the key capture left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input.h"
#include "core/settings.h"
#include "core/shell.h"
#include "game/world.h"
#include "main/window.h"
#include "platform/events.h"
#include "platform/gamepad.h"
#include "platform/window.h"
#include "soundfx/sound.h"

namespace {

using namespace shell;

// The virtual controller's numbering (SDL's controller order).
constexpr int kA = 0, kB = 1, kX = 2, kY = 3, kBack = 4, kGuide = 5, kStart = 6,
              kLeftShoulder = 9, kUp = 11, kDown = 12, kLeft = 13, kRight = 14;
constexpr int kStickX = 0, kStickY = 1, kRightStickX = 2, kLeftTrigger = 4;

constexpr uint8_t kUntouched = 99;  // a pending value no button produces

std::vector<int16_t> effects;  // sounds the window layer asked for
void RecordEffect(int16_t n) { effects.push_back(n); }

class Gamepad : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInputState();
        game::ResetGameState();
        soundfx::ResetSoundState();
        ResetSettingsState();
        AppActive = 1;
        StartupComplete = 1;
        game::phase = game::Playing;
        SetDefaultSettings();
        SettingsRecord.EffectsVolume = 0;  // requests are seen, nothing plays
        effects.clear();
        soundfx::OnEffectRequested = RecordEffect;
        // No window is made: SDL passes controller presses to a program with no window, but
        // not to one whose window lacks the focus, as the dummy driver's does.
        ASSERT_TRUE(platform::InitVideo()) << platform::VideoError();
        pad = platform::AttachVirtualPad();  // plugged in after the start
        ASSERT_GE(pad, 0);
        Pump();
    }
    void TearDown() override {
        platform::ShutdownVideo();
        soundfx::ResetSoundState();
        ResetInputState();
    }
    // Each control change comes in a frame of its own: a game frame has read the keys before.
    static void Pump() {
        HeldKeysRead();
        ProcessMessages();
    }
    static void Button(int p, int button, bool down) {
        ASSERT_TRUE(platform::SetVirtualPadButton(p, button, down));
        Pump();
    }
    static void Axis(int p, int axis, int value) {
        ASSERT_TRUE(platform::SetVirtualPadAxis(p, axis, value));
        Pump();
    }
    static void BindLetters() {
        SettingsRecord.KeyUp = 'W';
        SettingsRecord.KeyDown = 'S';
        SettingsRecord.KeyLeft = 'A';
        SettingsRecord.KeyRight = 'D';
    }

    int pad = -1;
};

TEST_F(Gamepad, EachControlActsAsItsKeyInTheMenusAndInAGameWithReboundKeys) {
    BindLetters();  // the menus keep the cursor keys, a game takes the bound ones
    struct Case {
        bool axis;  // an axis pushed fully instead of a button
        int control;
        bool inGame;
        uint8_t command;
        uint16_t held;
        uint8_t paused;
    };
    const Case cases[] = {
        {false, kUp, false, CmdUp, 0, 0},
        {false, kDown, false, CmdDown, 0, 0},
        {false, kLeft, false, CmdLeft, 0, 0},
        {false, kRight, false, CmdRight, 0, 0},
        {false, kA, false, CmdSelect, 0, 0},
        {false, kB, false, CmdBack, 0, 0},
        {false, kStart, false, kUntouched, 0, 0},
        {false, kBack, false, CmdHelp, 0, 0},
        {true, kStickX, false, CmdRight, 0, 0},
        {true, kStickY, false, CmdDown, 0, 0},
        {false, kUp, true, kUntouched, HeldUp, 0},
        {false, kDown, true, kUntouched, HeldDown, 0},
        {false, kLeft, true, kUntouched, HeldLeft, 0},
        {false, kRight, true, kUntouched, HeldRight, 0},
        {false, kA, true, kUntouched, 0, 0},  // Enter only leaves after game over
        {false, kB, true, CmdBack, 0, 0},
        {false, kStart, true, kUntouched, 0, 1},
        {false, kBack, true, CmdHelp, 0, 0},
        {true, kStickX, true, kUntouched, HeldRight, 0},
        {true, kStickY, true, kUntouched, HeldDown, 0},
        // Controls the game has no use for.
        {false, kX, false, kUntouched, 0, 0},
        {false, kY, true, kUntouched, 0, 0},
        {false, kGuide, false, kUntouched, 0, 0},
        {false, kLeftShoulder, true, kUntouched, 0, 0},
        {true, kRightStickX, true, kUntouched, 0, 0},
        {true, kLeftTrigger, false, kUntouched, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.axis ? "axis " : "button ") << c.control
                                        << (c.inGame ? " in a game" : " in the menus"));
        InGame = c.inGame ? 1 : 0;
        PendingCommand = kUntouched;
        HeldKeys = 0;
        Paused = 0;
        if (c.axis) {
            Axis(pad, c.control, 32767);
        } else {
            Button(pad, c.control, true);
        }
        EXPECT_EQ(PendingCommand, c.command);
        EXPECT_EQ(HeldKeys, c.held);
        EXPECT_EQ(Paused, c.paused);
        if (c.axis) {
            Axis(pad, c.control, 0);
        } else {
            Button(pad, c.control, false);
        }
        EXPECT_EQ(HeldKeys, 0);
        EXPECT_EQ(Paused, c.paused);  // a release toggles nothing
    }
    EXPECT_TRUE(effects.empty());

    // Start pauses and resumes, A leaves once the game is over.
    InGame = 1;
    Paused = 0;
    Button(pad, kStart, true);
    Button(pad, kStart, false);
    Button(pad, kStart, true);
    EXPECT_EQ(Paused, 0);
    game::phase = game::GameOver;
    PendingCommand = 0;
    Button(pad, kA, true);
    EXPECT_EQ(PendingCommand, CmdBack);
}

TEST_F(Gamepad, TheStickPressesBeyondHalfAndLetsGoBelowThirtyPercent) {
    InGame = 1;
    struct Step {
        int x, y;
        uint16_t held;
    };
    const Step steps[] = {
        {15000, 0, 0},          // 46 %: not yet
        {17000, 0, HeldRight},  // 52 %
        {12000, 0, HeldRight},  // 37 %: still held
        {9000, 0, 0},           // 27 %: let go
        {12000, 0, 0},          // 37 % again: not enough to press
        {-17000, 0, HeldLeft},
        {-32768, 0, HeldLeft},
        {32767, 0, HeldRight},  // flung across: one direction per axis
        {0, -20000, HeldUp},
        {0, 20000, HeldDown},
        {20000, -20000, HeldRight | HeldUp},  // a diagonal gives both axes
        {20000, -5000, HeldRight},
        {0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.x << ", " << s.y);
        Axis(pad, kStickX, s.x);
        Axis(pad, kStickY, s.y);
        EXPECT_EQ(HeldKeys, s.held);
    }

    // In the menus a held stick is one press: moving it within the held range sends nothing.
    InGame = 0;
    Axis(pad, kStickY, 30000);
    EXPECT_EQ(PendingCommand, CmdDown);
    PendingCommand = 0;
    Axis(pad, kStickY, 12000);
    Axis(pad, kStickY, 25000);
    EXPECT_EQ(PendingCommand, 0);
}

TEST_F(Gamepad, AReleaseLetsGoOfTheKeyItsPressGaveWhenTheGameStartedInBetween) {
    BindLetters();
    Button(pad, kUp, true);  // in the menus: the cursor key
    EXPECT_EQ(PendingCommand, CmdUp);
    InGame = 1;
    HandleKeyDown('W');  // the game's up key held on the keyboard
    ASSERT_EQ(HeldKeys, HeldUp);
    Button(pad, kUp, false);  // lets go of the cursor key, not of W
    EXPECT_EQ(HeldKeys, HeldUp);
    HandleKeyUp('W');
    EXPECT_EQ(HeldKeys, 0);
}

TEST_F(Gamepad, HotPluggingAndTwoControllersLeaveNoKeyStuck) {
    InGame = 1;
    const int second = platform::AttachVirtualPad();
    ASSERT_GE(second, 0);
    Pump();

    // Both hold right, by D-pad and by stick: one press; the last to let go releases.
    Button(pad, kRight, true);
    Axis(second, kStickX, 30000);
    EXPECT_EQ(HeldKeys, HeldRight);
    Axis(second, kStickX, 0);
    EXPECT_EQ(HeldKeys, HeldRight);
    Axis(second, kStickX, 30000);
    Button(pad, kRight, false);
    EXPECT_EQ(HeldKeys, HeldRight);
    Axis(pad, kStickX, 30000);
    Axis(second, kStickX, 0);
    Button(pad, kRight, true);
    Axis(pad, kStickX, 0);  // the D-pad still holds it on the same controller
    EXPECT_EQ(HeldKeys, HeldRight);

    // Unplugged mid-press: what it held is let go, what the other holds stays.
    Button(second, kUp, true);
    EXPECT_EQ(HeldKeys, HeldRight | HeldUp);
    platform::DetachVirtualPad(second);
    Pump();
    EXPECT_EQ(HeldKeys, HeldRight);
    platform::DetachVirtualPad(pad);
    Pump();
    EXPECT_EQ(HeldKeys, 0);
    EXPECT_FALSE(platform::SetVirtualPadButton(pad, kUp, false));
    platform::DetachVirtualPad(pad);  // twice: nothing happens

    // The keyboard goes on, and a controller plugged in again is heard.
    HandleKeyDown(37);
    EXPECT_EQ(HeldKeys, HeldLeft);
    HandleKeyUp(37);
    const int third = platform::AttachVirtualPad();
    ASSERT_GE(third, 0);
    Pump();
    Button(third, kDown, true);
    EXPECT_EQ(HeldKeys, HeldDown);
    Button(third, kDown, false);
    EXPECT_EQ(HeldKeys, 0);
}

TEST_F(Gamepad, AKeyCaptureHearsNoControllerAndNameEntryEndsWithAOrB) {
    Button(pad, kDown, true);  // held when the capture begins, let go during it
    const uint8_t before = SettingsRecord.KeyLeft;
    KeyBeingBound = &SettingsRecord.KeyLeft;
    KeyBeforeBinding = before;
    SettingsRecord.KeyLeft = kKeyWaiting;
    PendingCommand = 0;
    Button(pad, kDown, false);
    // Right would be refused with a buzz, A would bind Enter, B would cancel.
    for (int button : {kRight, kA, kB, kStart, kBack, kUp}) {
        SCOPED_TRACE(button);
        Button(pad, button, true);
        Button(pad, button, false);
        EXPECT_EQ(SettingsRecord.KeyLeft, kKeyWaiting);
        EXPECT_EQ(BindingCancelled, 0);
        EXPECT_EQ(PendingCommand, 0);
    }
    EXPECT_TRUE(effects.empty());
    KeyBeingBound = nullptr;
    SettingsRecord.KeyLeft = before;
    Button(pad, kDown, true);
    EXPECT_EQ(PendingCommand, CmdDown);
    Button(pad, kDown, false);

    // Name entry: no button types; A and B end it as Enter and Escape do.
    NameEntryActive = true;
    EntryRow = 2;
    SettingsRecord.HighscoreName[2].Set("Frosch");
    struct Case {
        int button;
        uint8_t command;
    };
    const Case cases[] = {{kA, CmdSelect}, {kB, CmdBack}, {kStart, kUntouched},
                          {kX, kUntouched}, {kLeft, CmdLeft}, {kDown, CmdDown}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        PendingCommand = kUntouched;
        Button(pad, c.button, true);
        Button(pad, c.button, false);
        EXPECT_EQ(PendingCommand, c.command);
        EXPECT_EQ(SettingsRecord.HighscoreName[2].Get(), "Frosch");
    }
    EXPECT_TRUE(effects.empty());
}

TEST_F(Gamepad, UnknownOrUnmatchedPadEventsAreHarmless) {
    InGame = 1;
    platform::Event e;
    for (int key : {-1, 8, 99, 1 << 20}) {
        e.kind = platform::EventKind::PadButtonDown;
        e.key = key;
        HandleEvent(e);
        e.kind = platform::EventKind::PadButtonUp;
        HandleEvent(e);
    }
    e.kind = platform::EventKind::PadButtonUp;  // a release without its press
    e.key = platform::PadLeft;
    HeldKeys = HeldLeft;
    HandleEvent(e);
    EXPECT_EQ(HeldKeys, HeldLeft);
    EXPECT_EQ(PendingCommand, 0);
    EXPECT_EQ(Paused, 0);
    EXPECT_FALSE(platform::SetVirtualPadButton(7, kA, true));
    EXPECT_FALSE(platform::SetVirtualPadAxis(-1, kStickX, 0));
    EXPECT_FALSE(platform::SetVirtualPadButton(pad, 40, true));
}

}  // namespace
