// Input routing of the window procedure: keys, characters, the pointer and activation in the
// menu, game, name-entry and key-binding states.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/settings.h"
#include "core/shell.h"
#include "game/world.h"
#include "main/window.h"
#include "platform/desktop.h"
#include "platform/surface.h"
#include "routs/display.h"
#include "routs/picpack.h"
#include "soundfx/sound.h"
#include "soundfx/soundpack.h"

namespace {

using namespace shell;

// Filled by RecordEffect in the order of the requests, so a test compares the whole list and
// thereby sees a sound that is missing, extra or out of order.
std::vector<int16_t> effects;        // sounds the window layer asked for
std::vector<std::string> addresses;  // what it asked the desktop to open

void RecordEffect(int16_t n) { effects.push_back(n); }
// Returning true tells the caller that the address was opened; NoBrowser further down returns
// false to reach the other branch of the help.
bool RecordAddress(const std::string& url) {
    addresses.push_back(url);
    return true;
}

// The routing state lives in globals of several modules, so each test relies on SetUp for its
// starting point and must not count on what an earlier test left behind.
class Routing : public ::testing::Test {
protected:
    // The resets run first so that the values assigned after them stand, whatever the resets
    // write. InGame is not assigned here: tests of a running game set it to 1 themselves.
    void SetUp() override {
        ResetInputState();
        routs::ResetDisplayState();
        game::ResetGameState();
        soundfx::ResetSoundState();
        ResetSettingsState();
        AppActive = 1;
        StartupComplete = 1;
        game::phase = game::Playing;
        // The tests lean on these defaults: the cursor keys 37 to 40 steer, 32 is the extra key,
        // and a highscore name is ten dots.
        SetDefaultSettings();
        SettingsRecord.EffectsVolume = 0;  // requests are seen, nothing plays
        effects.clear();
        addresses.clear();
        soundfx::OnEffectRequested = RecordEffect;
        OpenAddress = RecordAddress;
        DeactivationWaitMs = 0;
    }
    void TearDown() override {
        soundfx::ResetSoundState();
        ResetInputState();
    }
    static std::string Name(int row = 0) { return SettingsRecord.HighscoreName[row].Get(); }
    // Sets the entry state directly instead of walking through the menu. Typing and erasing then
    // act on the given row only.
    static void StartNameEntry(const std::string& name, uint8_t row = 0) {
        NameEntryActive = true;
        EntryRow = row;
        SettingsRecord.HighscoreName[row].Set(name);
    }
    // The old key has to be saved before the slot is overwritten with kKeyWaiting, because Escape
    // restores it from KeyBeforeBinding and the capture accepts it again as free.
    static void StartBinding(uint8_t* slot) {
        KeyBeingBound = slot;
        KeyBeforeBinding = *slot;
        *slot = kKeyWaiting;
    }
    // Packs a position as the mouse messages carry it, x in the low 16 bits and y in the high 16:
    // At(612, 471) gives 0x01D70264. Both values must lie in 0 to 65535, since a negative x would
    // spill into the half of y.
    static uint32_t At(int x, int y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }
};

constexpr uint8_t kUntouched = 99;  // a pending value no key produces

TEST_F(Routing, MenuKeysBecomeCommandsOverwritingWhatIsPending) {
    struct Case {
        uint16_t key;
        uint8_t command;
    };
    // The last six keys, among them a letter, P, Backspace and F2, have no meaning in the menu and
    // must leave the pending value as it was.
    const Case cases[] = {
        {9, CmdTab},    {13, CmdSelect}, {27, CmdBack},   {32, CmdSpace},  {37, CmdLeft},
        {38, CmdUp},    {39, CmdRight},  {40, CmdDown},   {112, CmdHelp},  {65, kUntouched},
        {80, kUntouched}, {8, kUntouched}, {19, kUntouched}, {113, kUntouched}, {255, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Starting from 99 rather than 0 tells a key that writes nothing apart from one that
        // writes 0, and shows that a command replaces what is pending.
        PendingCommand = kUntouched;
        HandleKeyDown(c.key);
        EXPECT_EQ(PendingCommand, c.command);
        // The cursor keys are commands here, so they must not leave a steering bit behind as well.
        EXPECT_EQ(HeldKeys, 0);
        EXPECT_EQ(Paused, 0);
    }
}

TEST_F(Routing, GameKeys) {
    InGame = 1;
    struct Case {
        uint16_t key;
        uint8_t command;
        uint16_t held;
    };
    // Cursor keys now set steering bits and give no command, while Escape and F1 still do. Enter
    // does nothing because SetUp left the phase at Playing.
    const Case cases[] = {
        {27, CmdBack, 0},       {112, CmdHelp, 0},        {37, 0, HeldLeft},  {39, 0, HeldRight},
        {38, 0, HeldUp},        {40, 0, HeldDown},        {13, 0, 0},         {9, 0, 0},
        {32, 0, 0},             {19, 0, 0},               {20, 0, 0},         {145, 0, 0},
        {255, 0, 0},            {65, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        PendingCommand = 0;
        // Bits add up from key to key, so without this the bit of key 37 would still be set when
        // key 39 is compared.
        HeldKeys = 0;
        HandleKeyDown(c.key);
        EXPECT_EQ(PendingCommand, c.command);
        EXPECT_EQ(HeldKeys, c.held);
        EXPECT_EQ(Paused, 0);
    }
}

TEST_F(Routing, EnterLeavesOnlyAfterGameOverAndPTogglesThePause) {
    InGame = 1;
    HandleKeyDown(13);
    EXPECT_EQ(PendingCommand, 0);
    game::phase = game::GameOver;
    HandleKeyDown(13);
    EXPECT_EQ(PendingCommand, CmdBack);

    // The pause key still toggles although the phase is GameOver by now.
    HandleKeyDown(80);
    EXPECT_EQ(Paused, 1);
    HandleKeyDown(80);  // a repeat of the held key counts as a new press
    EXPECT_EQ(Paused, 0);
}

TEST_F(Routing, BoundKeysSteerAndPOnlyPauses) {
    InGame = 1;
    SettingsRecord.KeyLeft = 65;   // A
    SettingsRecord.KeyUp = 65;     // a loaded file may bind one key twice
    // P is the pause key whatever the settings say: below it sets Paused and adds no HeldRight.
    SettingsRecord.KeyRight = 80;  // P
    SettingsRecord.KeyDown = 19;   // Pause: never steers
    // One press sets both bits, so the lookup must go on to the other directions after its first
    // match.
    HandleKeyDown(65);
    EXPECT_EQ(HeldKeys, HeldLeft | HeldUp);
    HandleKeyDown(37);  // the cursor key is no longer bound
    EXPECT_EQ(HeldKeys, HeldLeft | HeldUp);
    HandleKeyDown(80);
    EXPECT_EQ(HeldKeys, HeldLeft | HeldUp);
    EXPECT_EQ(Paused, 1);
    HandleKeyDown(19);
    EXPECT_EQ(HeldKeys, HeldLeft | HeldUp);

    // Without this call the release below would count as a tap shorter than a frame, and both bits
    // would stay set until the next read.
    HeldKeysRead();  // a frame has seen the key held
    HandleKeyUp(65);
    EXPECT_EQ(HeldKeys, 0);
}

// HeldKeysRead marks the point where a frame has looked at the keys. A release before that point
// is put off until the call; a release after it clears the bit at once.
TEST_F(Routing, ATapShorterThanAFrameCountsForOneFrame) {
    InGame = 1;
    // Pressed and released before any frame looked: the frame still sees it, once.
    HandleKeyDown(39);
    HandleKeyUp(39);
    EXPECT_EQ(HeldKeys, HeldRight);
    HeldKeysRead();
    EXPECT_EQ(HeldKeys, 0);

    // Held across frames: the release lets go at once, as it always did.
    HandleKeyDown(37);
    // From here on the press counts as seen, so the release further down needs no second read to
    // take effect.
    HeldKeysRead();
    EXPECT_EQ(HeldKeys, HeldLeft);
    HeldKeysRead();
    HandleKeyUp(37);
    EXPECT_EQ(HeldKeys, 0);

    // A tap while another key is held leaves the held one alone.
    HandleKeyDown(38);
    // Marks key 38 as seen. Key 40 then comes and goes before the next read, which must drop
    // HeldDown alone and keep HeldUp.
    HeldKeysRead();
    HandleKeyDown(40);
    HandleKeyUp(40);
    HeldKeysRead();
    EXPECT_EQ(HeldKeys, HeldUp);

    // Pressed, released and pressed again before a frame looked: still held after it.
    HeldKeysRead();
    // Key 38 was seen by the read just before, so it clears at once and only key 39 is left in
    // play.
    HandleKeyUp(38);
    HandleKeyDown(39);
    HandleKeyUp(39);
    // This second press cancels the release that was put off; otherwise the next read would drop a
    // key that is still down.
    HandleKeyDown(39);
    HeldKeysRead();
    EXPECT_EQ(HeldKeys, HeldRight);
    HeldKeysRead();
    EXPECT_EQ(HeldKeys, HeldRight);
    HandleKeyUp(39);
    EXPECT_EQ(HeldKeys, 0);

    // The background forgets a tap as it forgets held keys.
    HandleKeyDown(39);
    HandleKeyUp(39);
    // Both the bit and the release waiting for the next read must go, or a key tapped before the
    // switch would steer after the return.
    AppDeactivated();
    AppActivated();
    HeldKeysRead();
    EXPECT_EQ(HeldKeys, 0);
}

TEST_F(Routing, KeyUpClearsOnlyInAGameAndNeverForTheIgnoredKeys) {
    // Three directions are bound to ignored keys on purpose: if a release of 27, 145 or 255 were
    // looked up, its bit would vanish and the comparison would fail.
    SettingsRecord.KeyLeft = 27;
    SettingsRecord.KeyRight = 145;
    SettingsRecord.KeyUp = 255;
    SettingsRecord.KeyDown = 40;
    const uint16_t all = HeldLeft | HeldRight | HeldUp | HeldDown;

    // Set directly, with no press before it, so no tap is waiting and the release of key 40 in the
    // game below clears its bit at once.
    HeldKeys = all;
    HandleKeyUp(40);  // menus: nothing
    EXPECT_EQ(HeldKeys, all);

    InGame = 1;
    for (uint16_t key : {27, 145, 255, 19, 20}) HandleKeyUp(key);
    EXPECT_EQ(HeldKeys, all);
    HandleKeyUp(40);
    EXPECT_EQ(HeldKeys, HeldLeft | HeldRight | HeldUp);

    StartBinding(&SettingsRecord.KeyDown);
    // Puts a real key into the slot so that the release of 39 would match HeldDown; only
    // KeyBeingBound, which is still set, holds it back.
    SettingsRecord.KeyDown = 39;
    HeldKeys = all;
    HandleKeyUp(39);  // a capture in progress: nothing
    EXPECT_EQ(HeldKeys, all);
}

TEST_F(Routing, NameEntryTypesAndErases) {
    // Row 3 rather than 0, so that code writing to a fixed first row would be noticed.
    StartNameEntry("Ab", 3);
    HandleCharInput(' ');
    // A single byte above 127, the Latin-1 code of a small a with umlaut. It takes one place in
    // the name, and one Backspace removes it.
    HandleCharInput('\xE4');
    EXPECT_EQ(Name(3), "Ab \xE4");
    EXPECT_EQ(PendingCommand, CmdNameEdited);
    // Each accepted character requests effect 1, here the space and the umlaut.
    EXPECT_EQ(effects, (std::vector<int16_t>{1, 1}));

    PendingCommand = 0;
    HandleKeyDown(8);
    EXPECT_EQ(Name(3), "Ab ");
    EXPECT_EQ(PendingCommand, CmdNameEdited);
    EXPECT_EQ(Name(0), "..........");  // only the entry row changes

    // Space types, it is no command; Enter and Escape still are.
    PendingCommand = 0;
    // A typed space arrives both as a key and as a character. The character handler adds it, so
    // the key must not also raise CmdSpace.
    HandleKeyDown(32);
    EXPECT_EQ(PendingCommand, 0);
    HandleKeyDown(13);
    EXPECT_EQ(PendingCommand, CmdSelect);
    HandleKeyDown(27);
    EXPECT_EQ(PendingCommand, CmdBack);
}

TEST_F(Routing, AnEmptyNameErasesNothingAndAFullOneTakesNothing) {
    StartNameEntry("");
    PendingCommand = kUntouched;
    HandleKeyDown(8);
    EXPECT_EQ(PendingCommand, kUntouched);
    EXPECT_TRUE(effects.empty());

    // The capacity is 20: with 19 characters in place the y still fits, and the z after it is
    // turned away without a command or a sound.
    StartNameEntry(std::string(19, 'x'));
    HandleCharInput('y');
    EXPECT_EQ(Name(), std::string(19, 'x') + "y");
    PendingCommand = kUntouched;
    HandleCharInput('z');  // the 21st character
    EXPECT_EQ(Name(), std::string(19, 'x') + "y");
    EXPECT_EQ(PendingCommand, kUntouched);
    // The single request belongs to the y. Neither the Backspace on the empty name nor the refused
    // z made a sound.
    EXPECT_EQ(effects, std::vector<int16_t>{1});

    // A damaged record's length byte above the capacity counts as full, never read past.
    SettingsRecord.HighscoreName[0].length = 250;
    HandleCharInput('z');
    // Typing leaves the bad length byte alone; it is the Backspace below that brings it back into
    // range.
    EXPECT_EQ(SettingsRecord.HighscoreName[0].length, 250);
    // The length 250 is taken as 20 and lowered to 19, which drops the y in the twentieth place
    // and leaves the 19 x.
    HandleKeyDown(8);
    EXPECT_EQ(Name(), std::string(19, 'x'));
}

TEST_F(Routing, OnlyTheListedCharactersAreTyped) {
    struct Case {
        uint8_t c;
        bool taken;
    };
    // The values sit on both sides of the borders: 63, 64 and 93 are taken but 62 and 94 are not,
    // 97 and 122 but not 96 and 123. Above 127 the six accepted ones are the German umlauts in
    // Latin-1, while 223, the sharp s, is refused.
    const Case cases[] = {
        {31, false},  {32, true},   {34, true},   {35, false},  {39, false},  {40, true},
        {41, true},   {42, false},  {43, false},  {44, true},   {47, true},   {59, true},
        {60, false},  {62, false},  {63, true},   {64, true},   {93, true},   {94, false},
        {96, false},  {97, true},   {122, true},  {123, false}, {127, false}, {128, false},
        {196, true},  {214, true},  {220, true},  {228, true},  {246, true},  {252, true},
        {223, false}, {233, false}, {255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        // Each case starts from an empty name, so the result is either exactly the one character
        // or nothing.
        StartNameEntry("");
        HandleCharInput(c.c);
        EXPECT_EQ(Name(), c.taken ? std::string(1, static_cast<char>(c.c)) : std::string());
    }
    NameEntryActive = false;
    SettingsRecord.HighscoreName[0].Set("");
    HandleCharInput('a');  // outside name entry characters do nothing
    EXPECT_EQ(Name(), "");
}

// A key meets one of three ends: it is stored in the slot, refused with effect 2 because another
// function has it, or passed over in silence while the capture goes on waiting.
TEST_F(Routing, KeyCapture) {
    InGame = 1;  // a capture goes first, whatever else runs
    StartBinding(&SettingsRecord.KeyLeft);
    struct Case {
        uint16_t key;
        uint8_t slot;
        bool refused;
    };
    // The second column is what KeyLeft holds afterwards. Key 300 must not be cut down to a byte,
    // as 300 - 256 = 44 would bind a key nobody pressed.
    const Case cases[] = {
        {112, kKeyWaiting, false},  // F1 and P are never bound
        {80, kKeyWaiting, false},
        {39, kKeyWaiting, true},    // right's key
        {32, kKeyWaiting, true},    // the extra key
        {37, 37, false},            // its own old key is free again
        {13, 13, false},
        {8, 8, false},
        {300, kKeyWaiting, false},  // no byte holds it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Storing a key does not clear KeyBeingBound, so putting the waiting mark back is enough
        // to let the next case be captured too.
        SettingsRecord.KeyLeft = kKeyWaiting;
        effects.clear();
        HandleKeyDown(c.key);
        EXPECT_EQ(SettingsRecord.KeyLeft, c.slot);
        EXPECT_EQ(effects, c.refused ? std::vector<int16_t>{2} : std::vector<int16_t>{});
        EXPECT_EQ(BindingCancelled, 0);
        // InGame is 1, so any key slipping past the capture would show up here as a command, a
        // steering bit or a pause.
        EXPECT_EQ(PendingCommand, 0);
        EXPECT_EQ(HeldKeys, 0);
        EXPECT_EQ(Paused, 0);
    }
    SettingsRecord.KeyLeft = kKeyWaiting;
    // Escape cannot be bound: it raises BindingCancelled and puts back 37, the key StartBinding
    // saved, without becoming CmdBack.
    HandleKeyDown(27);
    EXPECT_EQ(BindingCancelled, 1);
    EXPECT_EQ(SettingsRecord.KeyLeft, 37);
    EXPECT_EQ(PendingCommand, 0);
}

// Backspace may itself be bound, as KeyCapture shows, so with both states active only the order of
// the checks decides who gets it.
TEST_F(Routing, BackspaceInNameEntryComesBeforeACapture) {
    StartNameEntry("abc");
    StartBinding(&SettingsRecord.KeyUp);
    HandleKeyDown(8);
    EXPECT_EQ(Name(), "ab");
    EXPECT_EQ(SettingsRecord.KeyUp, kKeyWaiting);
}

TEST_F(Routing, PointerMovesAreCommandsOnlyWhenNothingElseWaits) {
    struct Case {
        uint8_t pending;
        int16_t inGame;
        bool binding;
        uint8_t after;
    };
    // A move may fill an empty slot or repeat itself, but it must not displace a waiting select or
    // back, and it gives no command in a game or during a capture.
    const Case cases[] = {
        {0, 0, false, CmdPointerMoved},
        {CmdPointerMoved, 0, false, CmdPointerMoved},
        {CmdSelect, 0, false, CmdSelect},
        {CmdBack, 0, false, CmdBack},
        {0, 1, false, 0},
        {0, 0, true, 0},
    };
    // Any slot will do here, since a capture is recognised by KeyBeingBound not being null.
    uint8_t slot = kKeyWaiting;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.pending) << " " << c.inGame << " " << c.binding);
        PendingCommand = c.pending;
        InGame = c.inGame;
        KeyBeingBound = c.binding ? &slot : nullptr;
        EXPECT_EQ(GameWindowProc(WM_MOUSEMOVE, 0, At(612, 471)), 0);
        EXPECT_EQ(PendingCommand, c.after);
        // The position is kept in every case, even where the move gives no command, because later
        // clicks on the banner are judged by it.
        EXPECT_EQ(MouseX, 612);
        EXPECT_EQ(MouseY, 471);
        // Cleared so that the next case has to write the position again to pass.
        MouseX = MouseY = 0;
    }
}

TEST_F(Routing, ClicksSelectOrClick) {
    struct Case {
        uint8_t pending;
        int16_t inGame;
        int16_t onItem;
        uint8_t after;
    };
    // A click is taken only when nothing is pending, so CmdUp and CmdQuit survive it.
    // PointerOnItem turns it into a select in the menus only; in a game it stays a plain click.
    const Case cases[] = {
        {0, 0, 1, CmdSelect}, {0, 0, 0, CmdClick},     {0, 1, 1, CmdClick},
        {0, 1, 0, CmdClick},  {CmdUp, 1, 0, CmdUp}, {CmdQuit, 0, 1, CmdQuit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.pending) << " " << c.inGame << " " << c.onItem);
        PendingCommand = c.pending;
        InGame = c.inGame;
        PointerOnItem = c.onItem;
        // Keeps the last pointer position off the web banner, which would otherwise take the menu
        // clicks.
        MouseX = 100;
        MouseY = 100;
        EXPECT_EQ(GameWindowProc(WM_LBUTTONDOWN, 0, At(100, 100)), 0);
        EXPECT_EQ(PendingCommand, c.after);
    }
    uint8_t slot = kKeyWaiting;
    KeyBeingBound = &slot;
    PendingCommand = 0;
    // With the menu active and PointerOnItem still 1 from the last case, a left click would
    // select, so the 0 below is owed to the capture.
    InGame = 0;
    GameWindowProc(WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(PendingCommand, 0);  // a capture takes no clicks
    KeyBeingBound = nullptr;
    GameWindowProc(WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(PendingCommand, 0);  // the right button does nothing
}

TEST_F(Routing, TheBannerOpensTheWebAddressFromTheLastPointerPosition) {
    struct Case {
        int16_t x, y;
        bool opens;
    };
    // The borders belong to the banner: x from 210 to 456 and y from 424 to 456. The four misses
    // lie one pixel outside each side.
    const Case cases[] = {
        {210, 424, true}, {456, 456, true}, {333, 440, true},  {209, 440, false},
        {457, 440, false}, {333, 423, false}, {333, 457, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        addresses.clear();
        PendingCommand = 0;
        MouseX = c.x;
        MouseY = c.y;
        // The click's own position does not count: the last move's does.
        const int32_t result = GameWindowProc(WM_LBUTTONDOWN, 0, At(c.opens ? 0 : 333, c.opens ? 0 : 440));
        // The procedure answers -1 when the click opened the address and 0 otherwise; an opened
        // address leaves no command pending.
        EXPECT_EQ(result, c.opens ? -1 : 0);
        EXPECT_EQ(addresses, c.opens ? std::vector<std::string>{kWebAddress} : std::vector<std::string>{});
        EXPECT_EQ(PendingCommand, c.opens ? 0 : CmdClick);
    }
    // During a game the banner is an ordinary click.
    InGame = 1;
    PendingCommand = 0;
    addresses.clear();
    MouseX = 333;
    MouseY = 440;
    EXPECT_EQ(GameWindowProc(WM_LBUTTONDOWN, 0, 0), 0);
    EXPECT_EQ(PendingCommand, CmdClick);
    EXPECT_TRUE(addresses.empty());
}

TEST_F(Routing, ClosingTheWindowAsksToQuit) {
    for (uint32_t message : {WM_CLOSE, WM_DESTROY}) {
        // Unlike a click, closing replaces a command that is already waiting, so a request to quit
        // is not lost behind a select.
        PendingCommand = CmdSelect;
        EXPECT_EQ(GameWindowProc(message, 0, 0), 0);
        EXPECT_EQ(PendingCommand, CmdQuit);
    }
    PendingCommand = 0;
    FormClose();
    EXPECT_EQ(PendingCommand, CmdQuit);
}

TEST_F(Routing, GoingToTheBackgroundPausesAndForgetsHeldKeys) {
    InGame = 1;
    HandleKeyDown(39);
    ASSERT_EQ(HeldKeys, HeldRight);
    GameWindowProc(WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(AppActive, 0);
    EXPECT_EQ(Paused, 1);
    GameWindowProc(WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(AppActive, 1);
    // The key was held when the focus went, and its release would go to another program, so the
    // bit must be gone on return.
    EXPECT_EQ(HeldKeys, 0);
    EXPECT_EQ(Paused, 1);  // until P is pressed
    HandleKeyDown(80);
    EXPECT_EQ(Paused, 0);
}

TEST_F(Routing, ActivationWaitsForTheEndOfStartUp) {
    StartupComplete = 0;
    GameWindowProc(WM_SIZE, SIZE_MINIMIZED, 0);  // deactivation has no condition
    EXPECT_EQ(AppActive, 0);
    // Activation clears the held keys, so this bit shows whether it ran: it survives the restore
    // during start-up and is gone after the one that counts.
    HeldKeys = HeldUp;
    GameWindowProc(WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_EQ(AppActive, 0);
    EXPECT_EQ(HeldKeys, HeldUp);
    StartupComplete = 1;
    GameWindowProc(WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_EQ(AppActive, 1);
    EXPECT_EQ(HeldKeys, 0);
}

TEST_F(Routing, PlatformEventsReachTheProcedureAsTheirMessages) {
    // The surface is here only to show the loss of pictures through IsLost; nothing is drawn on
    // it.
    platform::Surface* surface = platform::CreateSurface(8, 8);
    ASSERT_NE(surface, nullptr);
    using platform::EventKind;
    // Fields not named by the caller are sent as 0, and HandleEvent is entered as the platform
    // layer would enter it.
    auto send = [](EventKind kind, int key = 0, int x = 0, int y = 0) {
        platform::Event e;
        e.kind = kind;
        e.key = key;
        e.x = x;
        e.y = y;
        HandleEvent(e);
    };

    // A reset of the render device only takes the pictures away.
    send(EventKind::DisplayReset);
    EXPECT_TRUE(platform::IsLost(*surface));
    EXPECT_EQ(AppActive, 1);
    EXPECT_EQ(Paused, 0);
    // Makes the surface whole again, so that the next IsLost proves a new loss and not the old
    // one. The same is done before the minimise event.
    platform::Restore(*surface);

    send(EventKind::FocusLost);
    EXPECT_TRUE(platform::IsLost(*surface));
    EXPECT_EQ(AppActive, 0);
    send(EventKind::FocusGained);
    EXPECT_EQ(AppActive, 1);
    platform::Restore(*surface);

    send(EventKind::Minimised);
    EXPECT_TRUE(platform::IsLost(*surface));
    EXPECT_EQ(AppActive, 0);
    send(EventKind::Restored);
    EXPECT_EQ(AppActive, 1);

    send(EventKind::MouseMove, 0, 639, 479);
    EXPECT_EQ(MouseX, 639);
    EXPECT_EQ(MouseY, 479);
    EXPECT_EQ(PendingCommand, CmdPointerMoved);
    send(EventKind::KeyDown, 27);
    EXPECT_EQ(PendingCommand, CmdBack);
    StartNameEntry("");
    // 0xD6 is the capital O with umlaut in Latin-1; it must arrive in the name as that one byte,
    // not as a UTF-8 pair.
    send(EventKind::Char, 0xD6);
    EXPECT_EQ(Name(), "\xD6");
    send(EventKind::Close);
    EXPECT_EQ(PendingCommand, CmdQuit);
    platform::ReleaseSurface(surface);
}

TEST_F(Routing, HelpOpensTheGermanDocumentBesideTheProgram) {
    // The folder ends in a slash because the file name is appended directly, and it is set before
    // FormCreate. Its space must become %20 in the address while the slashes stay.
    DataFolder = "/opt/Vantrel Marivolant/";
    FormCreate();
    ShowHelpContents();
    EXPECT_EQ(addresses, std::vector<std::string>{"file:///opt/Vantrel%20Marivolant/marivo.html"});
    // The two UTF-8 bytes of the umlaut are escaped one by one. A bare # or ? would start a
    // fragment or a query and cut the file name short.
    EXPECT_EQ(FileUrl("/a/M\xC3\xBC#1?.html"), "file:///a/M%C3%BC%231%3F.html");
}

std::vector<std::string> notes;  // what was shown to the player
void RecordNote(const char* title, const char* text) { notes.push_back(std::string(title) + "|" + text); }
// Records the attempt like RecordAddress but reports failure, which makes the help fall back to
// its note.
bool NoBrowser(const std::string& url) {
    addresses.push_back(url);
    return false;
}

TEST_F(Routing, HelpWithoutABrowserSaysWhereTheDocumentIs) {
    DataFolder = "/usr/share/games/vantrel-marivolant/";
    FormCreate();
    notes.clear();
    ShowNote = RecordNote;
    ShowHelpContents();
    EXPECT_TRUE(notes.empty());  // the opener took it

    OpenAddress = NoBrowser;
    ShowHelpContents();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rfind("Hilfe|", 0), 0u) << notes[0];
    EXPECT_NE(notes[0].find("\n/usr/share/games/vantrel-marivolant/marivo.html"), std::string::npos)
        << notes[0];

    // In the browser the folder exists only inside the page: the note names the platform's place.
    notes.clear();
    // Swaps the folder for another place and keeps the text after the last slash, here
    // marivo.html.
    PlaceForPlayer = [](const std::string& path) {
        return "http://127.0.0.1:8000/" + path.substr(path.rfind('/') + 1);
    };
    ShowHelpContents();
    // Put back before the ASSERT below, which leaves the function on failure and would leave the
    // replacement installed for later tests.
    PlaceForPlayer = platform::PlaceForPlayer;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("\nhttp://127.0.0.1:8000/marivo.html"), std::string::npos) << notes[0];
    EXPECT_EQ(notes[0].find("/usr/share"), std::string::npos) << notes[0];

    // An opener that fails after it started gives the same note, for the help only.
    notes.clear();
    // The web address shares the opener with the help but gets no note when it fails.
    AddressNotOpened(kWebAddress);
    EXPECT_TRUE(notes.empty());
    AddressNotOpened(FileUrl(DataFolder + "marivo.html"));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("/usr/share/games/vantrel-marivolant/marivo.html"), std::string::npos);
    ShowNote = platform::ShowMessageBoxUtf8;

    // The desktop's note as the player reads it: the program's words and a UTF-8 path, each
    // as it should be (without a display, standard error is the note).
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    DataFolder = "/home/j\xC3\xBCrgen/Spiele/";
    // With the stored path emptied, the help is looked for in the new DataFolder.
    maingame.helpFile.clear();
    testing::internal::CaptureStderr();
    ShowHelpContents();
    // The literal is split after the umlaut because a hex escape takes in all hex digits that
    // follow, and the two letters f would become part of it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Hilfe: Ich kann die Hilfe nicht im Browser \xC3\xB6" "ffnen.\nSie liegt hier:\n"
              "/home/j\xC3\xBCrgen/Spiele/marivo.html\n");
}

// Stands outside the fixture, so it sets the state it needs by itself and gets no reset before or
// after.
TEST(ErrorHandler, TakesEverythingDownAndShowsTheMessage) {
    // Without a display only standard error carries the text (no box, no helper dialog).
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    routs::OpenPicturePack(std::string(VM_BUILD_DIR) + "/marivo.gfx");
    soundfx::LoadSoundPack(std::string(VM_BUILD_DIR) + "/marivo.snd", false);
    // State 2 is an opened pack. Without these two checks, the zeros at the end could also mean
    // that nothing had been loaded at all.
    ASSERT_EQ(routs::PicturePackState, 2) << "build the packs first";
    ASSERT_EQ(soundfx::SoundPackState, 2);
    AppActive = 1;
    // Set by hand, as no display is opened here; the handler has to clear it again.
    routs::DisplayReady = 1;
    testing::internal::CaptureStderr();
    // The carriage return in the message stands for a line break and must come out as a newline on
    // standard error.
    applicationexception(std::runtime_error("DirectX call failed: 1\rFehler"));
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, "Vantrel Marivolant: DirectX call failed: 1\nFehler\n");
    EXPECT_EQ(AppActive, 0);
    EXPECT_EQ(routs::DisplayReady, 0);
    EXPECT_EQ(routs::PicturePackState, 0);
    EXPECT_EQ(soundfx::SoundPackState, 0);
    EXPECT_EQ(soundfx::SoundDeviceReady, 0);
}

}  // namespace
