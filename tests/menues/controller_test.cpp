// RunMenu driven end to end by a scripted player: the pages reached, the values changed and
// the results returned.
#include "menues/controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input.h"
#include "core/rand.h"
#include "core/settings.h"
#include "game/world.h"
#include "menues/highscore.h"
#include "menues/keys.h"
#include "menues/pages.h"
#include "menues/panel.h"
#include "menues_fixture.h"
#include "platform/surface.h"
#include "script.h"
#include "soundfx/sound.h"
#include "soundfx/soundpack.h"

namespace {

using namespace menues_test;
using menues::PageGeneral;
using menues::PageHighscores;
using menues::PageInfo;
using menues::PageKeys;
using menues::PageMain;
using menues::PageQuit;
using menues::PageSettings;
using menues::PageSound;

int HelpShown = 0;
std::vector<int16_t> Effects;

class Menus : public MenuDisplay {
  protected:
    void SetUp() override {
        MenuDisplay::SetUp();
        HelpShown = 0;
        Effects.clear();
        menues::MenuShowHelp = [] { ++HelpShown; };
        soundfx::OnEffectRequested = [](int16_t n) { Effects.push_back(n); };
        menues::MenuMessagePump = ScriptedPump;
        menues::MenuRest = ScriptedRest;
        CurrentScript = &script;
        // A silent second of sea, so the sea loop can really start and stop.
        soundfx::SampleMemory[34].assign(22050 * 2, 0);
        soundfx::SoundDirectory[34] = {0, 22050 * 2, {1, 16, 2, 3}};
        soundfx::InitSoundDevice();
        soundfx::BuildSeaBuffer();
    }
    void TearDown() override {
        CurrentScript = nullptr;
        MenuDisplay::TearDown();
    }

    int16_t Run(std::vector<std::function<void()>> steps, bool afterGame = false) {
        script.steps.assign(steps.begin(), steps.end());
        return menues::RunMenu(afterGame);
    }
    // The pages on which the steps were delivered, repeats folded.
    std::vector<int16_t> Pages() const {
        std::vector<int16_t> v;
        for (const Seen& step : script.seen)
            if (v.empty() || v.back() != step.page) v.push_back(step.page);
        return v;
    }
    const Seen& Last() const { return script.seen.back(); }
    int Count(int16_t effect) const {
        int n = 0;
        for (int16_t e : Effects) n += e == effect;
        return n;
    }

    Script script;
    shell::SettingsData& s = shell::SettingsRecord;
};

using Steps = std::vector<std::function<void()>>;

Steps Repeat(int n, uint16_t vk) {
    return Steps(static_cast<size_t>(n), Key(vk));
}
Steps operator+(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The way from the main menu to every page.
Steps PathTo(int16_t page) {
    const Steps settings = Repeat(2, VkDown) + Steps{Key(VkReturn)};
    switch (page) {
        case PageQuit:
            return {Key(VkEscape)};
        case PageInfo:
            return Repeat(4, VkDown) + Steps{Key(VkReturn)};
        case PageSettings:
            return settings;
        case PageGeneral:
            return settings + Steps{Key(VkReturn)};
        case PageKeys:
            return settings + Steps{Key(VkDown), Key(VkReturn)};
        case PageSound:
            return settings + Repeat(2, VkDown) + Steps{Key(VkReturn)};
        case PageHighscores:
            return {Key(VkDown), Key(VkReturn)};
        default:
            return {};
    }
}

// One command on a page freshly opened (entry 0 selected, default settings).
struct CommandCase {
    int16_t page;
    uint8_t command;
    int16_t pageAfter;  // where the next input finds the menus; 0: RunMenu returned
    int16_t selectedAfter;
    int16_t result;       // RunMenu's result (1 also when the script ran out)
    uint8_t motion = 0;   // MenuMovement afterwards
    uint8_t master = 10;  // MasterVolume afterwards
    int help = 0;
};

TEST_F(Menus, EveryPageFollowsItsCommandTable) {
    using namespace shell;
    const CommandCase rows[] = {
        {PageMain, CmdBack, PageQuit, 0, 1},
        {PageMain, CmdUp, PageMain, 5, 1},
        {PageMain, CmdDown, PageMain, 1, 1},
        {PageMain, CmdTab, PageMain, 1, 1},
        {PageMain, CmdLeft, PageMain, 0, 1},
        {PageMain, CmdRight, PageMain, 0, 1},
        {PageMain, CmdSelect, 0, 0, 2},
        {PageMain, CmdSpace, 0, 0, 2},
        {PageMain, CmdClick, PageMain, 0, 1},
        {PageMain, CmdNameEdited, PageMain, 0, 1},
        {PageMain, CmdHelp, PageMain, 0, 1, 0, 10, 1},

        {PageQuit, CmdBack, PageMain, 0, 1},
        {PageQuit, CmdUp, PageQuit, 1, 1},
        {PageQuit, CmdLeft, PageQuit, 1, 1},
        {PageQuit, CmdDown, PageQuit, 1, 1},
        {PageQuit, CmdRight, PageQuit, 1, 1},
        {PageQuit, CmdTab, PageQuit, 1, 1},
        {PageQuit, CmdSelect, 0, 0, 1},
        {PageQuit, CmdSpace, PageQuit, 0, 1},
        {PageQuit, CmdHelp, PageQuit, 0, 1, 0, 10, 1},

        {PageInfo, CmdBack, PageMain, 0, 1},
        {PageInfo, CmdSelect, PageMain, 0, 1},
        {PageInfo, CmdSpace, PageMain, 0, 1},
        {PageInfo, CmdUp, PageInfo, 0, 1},
        {PageInfo, CmdDown, PageInfo, 0, 1},
        {PageInfo, CmdTab, PageInfo, 0, 1},
        {PageInfo, CmdHelp, PageInfo, 0, 1, 0, 10, 1},

        {PageSettings, CmdBack, PageMain, 0, 1},
        {PageSettings, CmdUp, PageSettings, 3, 1},
        {PageSettings, CmdDown, PageSettings, 1, 1},
        {PageSettings, CmdTab, PageSettings, 1, 1},
        {PageSettings, CmdLeft, PageSettings, 0, 1},
        {PageSettings, CmdSelect, PageGeneral, 0, 1},
        {PageSettings, CmdSpace, PageGeneral, 0, 1},
        {PageSettings, CmdHelp, PageSettings, 0, 1, 0, 10, 1},

        {PageSound, CmdBack, PageSettings, 0, 1},
        {PageSound, CmdUp, PageSound, 3, 1},
        {PageSound, CmdDown, PageSound, 1, 1},
        {PageSound, CmdTab, PageSound, 1, 1},
        {PageSound, CmdLeft, PageSound, 0, 1, 0, 9},
        {PageSound, CmdRight, PageSound, 0, 1, 0, 10},
        {PageSound, CmdSelect, PageSound, 0, 1, 0, 0},
        {PageSound, CmdSpace, PageSound, 0, 1, 0, 0},
        {PageSound, CmdHelp, PageSound, 0, 1, 0, 10, 1},

        {PageKeys, CmdBack, PageSettings, 0, 1},
        {PageKeys, CmdUp, PageKeys, 4, 1},
        {PageKeys, CmdDown, PageKeys, 1, 1},
        {PageKeys, CmdTab, PageKeys, 1, 1},
        {PageKeys, CmdLeft, PageKeys, 0, 1},
        {PageKeys, CmdHelp, PageKeys, 0, 1, 0, 10, 1},

        {PageGeneral, CmdBack, PageSettings, 0, 1},
        {PageGeneral, CmdUp, PageGeneral, 1, 1},
        {PageGeneral, CmdDown, PageGeneral, 1, 1},
        {PageGeneral, CmdTab, PageGeneral, 1, 1},
        {PageGeneral, CmdLeft, PageGeneral, 0, 1, 3},
        {PageGeneral, CmdRight, PageGeneral, 0, 1, 1},
        {PageGeneral, CmdSelect, PageGeneral, 0, 1, 1},
        {PageGeneral, CmdSpace, PageGeneral, 0, 1, 1},
        {PageGeneral, CmdHelp, PageGeneral, 0, 1, 0, 10, 1},

        {PageHighscores, CmdBack, PageMain, 0, 1},
        {PageHighscores, CmdSelect, PageMain, 0, 1},
        {PageHighscores, CmdSpace, PageMain, 0, 1},
        // Up and Down highlight a row (1..5); the button is entry 0.
        {PageHighscores, CmdUp, PageHighscores, 5, 1},
        {PageHighscores, CmdDown, PageHighscores, 1, 1},
        {PageHighscores, CmdNameEdited, PageHighscores, 0, 1},
        {PageHighscores, CmdClick, PageHighscores, 0, 1},
        {PageHighscores, CmdHelp, PageHighscores, 0, 1, 0, 10, 1},
    };
    for (const CommandCase& r : rows) {
        ResetMenuState();
        script = Script{};
        HelpShown = 0;
        const int16_t result = Run(PathTo(r.page) + Steps{Command(r.command)});
        const std::string what =
            "page " + std::to_string(r.page) + " command " + std::to_string(r.command);
        ASSERT_GE(script.seen.size(), 1u) << what;
        EXPECT_EQ(result, r.result) << what;
        EXPECT_EQ(script.usedUp, r.pageAfter != 0) << what;
        if (r.pageAfter != 0) {
            EXPECT_EQ(Last().page, r.pageAfter) << what;
            EXPECT_EQ(Last().selected, r.selectedAfter) << what;
        }
        EXPECT_EQ(s.MenuMovement, r.motion) << what;
        EXPECT_EQ(s.MasterVolume, r.master) << what;
        EXPECT_EQ(HelpShown, r.help) << what;
    }
}

TEST_F(Menus, EveryPageOpensAndClosesBackToTheMainMenu) {
    const struct {
        Steps steps;
        std::vector<int16_t> pages;
    } rows[] = {
        {{Key(VkDown), Key(VkReturn), Key(VkReturn)}, {PageMain, PageHighscores, PageMain}},
        {Repeat(4, VkDown) + Steps{Key(VkReturn), Key(VkReturn)}, {PageMain, PageInfo, PageMain}},
        {PathTo(PageGeneral) + Steps{Key(VkDown), Key(VkReturn), Key(VkEscape)},
         {PageMain, PageSettings, PageGeneral, PageSettings, PageMain}},
        {PathTo(PageKeys) + Repeat(4, VkDown) + Steps{Key(VkReturn), Key(VkUp), Key(VkReturn)},
         {PageMain, PageSettings, PageKeys, PageSettings, PageMain}},
        {PathTo(PageSound) + Steps{Key(VkEscape), Key(VkEscape)},
         {PageMain, PageSettings, PageSound, PageSettings, PageMain}},
        {Repeat(5, VkDown) + Steps{Key(VkReturn), Key(VkRight), Key(VkReturn)},
         {PageMain, PageQuit, PageMain}},
    };
    for (const auto& r : rows) {
        ResetMenuState();
        script = Script{};
        EXPECT_EQ(Run(r.steps), 1);
        EXPECT_TRUE(script.usedUp);
        EXPECT_EQ(Pages(), r.pages);
        EXPECT_EQ(Last().selected, 0);
    }
}

TEST_F(Menus, StartingAGameAndQuittingReturnTheirResults) {
    EXPECT_EQ(Run({Key(VkReturn)}), 2);
    EXPECT_FALSE(script.usedUp);
    EXPECT_EQ(routs::RedrawHandler, routs::NoRedraw);

    script = Script{};
    EXPECT_EQ(Run(Repeat(5, VkDown) + Steps{Key(VkReturn), Key(VkReturn)}), 1);  // "Ja"
    EXPECT_FALSE(script.usedUp);
    EXPECT_EQ(Pages(), (std::vector<int16_t>{PageMain, PageQuit}));
    EXPECT_EQ(routs::RedrawHandler, routs::NoRedraw);
}

TEST_F(Menus, DebugModeQuitsWithoutAsking) {
    shell::DebugMode = 1;
    EXPECT_EQ(Run({Key(VkEscape)}), 1);
    EXPECT_FALSE(script.usedUp);
    script = Script{};
    EXPECT_EQ(Run({Key(VkUp), Key(VkReturn)}), 1);  // "Beenden"
    EXPECT_FALSE(script.usedUp);
    EXPECT_EQ(Pages(), std::vector<int16_t>{PageMain});
}

TEST_F(Menus, HelpEntryShowsHelpAndStays) {
    Run(Repeat(3, VkDown) + Steps{Key(VkReturn), Key(VkF1)});
    EXPECT_EQ(HelpShown, 2);
    EXPECT_EQ(Pages(), std::vector<int16_t>{PageMain});
    EXPECT_EQ(Last().selected, 3);
}

TEST_F(Menus, OnlyTheFirstCallComesWithoutATransition) {
    // The transition draws its random variant; nothing else in the menus draws a number.
    uint32_t seed = 1;
    for (;; ++seed) {  // a seed whose variant is not the shuffled one (that draws more)
        shell::SeedRandom(seed);
        if (shell::Rand(5) != 1) break;
    }
    auto nextAfter = [seed](int draws) {
        shell::SeedRandom(seed);
        if (draws) shell::Rand(5);
        return shell::Rand(1000000);
    };
    shell::SeedRandom(seed);
    Run({Key(VkReturn)});
    const int first = shell::Rand(1000000);
    EXPECT_EQ(first, nextAfter(0));
    EXPECT_EQ(menues::FirstMenuRun, 0);

    script = Script{};
    shell::SeedRandom(seed);
    Run({Key(VkReturn)});
    const int second = shell::Rand(1000000);
    EXPECT_EQ(second, nextAfter(1));
}

TEST_F(Menus, AfterAGameThatBeatsNoRowTheMainMenuComes) {
    menues::FirstMenuRun = 0;
    for (int i = 0; i < 5; ++i) s.HighscoreScore[i] = 100;
    game::score = 100;
    EXPECT_EQ(Run({}, true), 1);
    EXPECT_EQ(Pages(), std::vector<int16_t>{PageMain});
    EXPECT_EQ(int32_t{s.HighscoreScore[4]}, 100);
}

TEST_F(Menus, AHighscoreAsksForTheNameAndKeepsIt) {
    menues::FirstMenuRun = 0;
    const int32_t table[5] = {500, 400, 300, 200, 100};
    for (int i = 0; i < 5; ++i) s.HighscoreScore[i] = table[i];
    game::score = 350;
    game::level = 6;
    Steps steps;
    for (char c : std::string("Ina \xDF=<x")) steps.push_back(Type(static_cast<uint8_t>(c)));
    steps.push_back(Key(VkBack));
    steps.push_back(MoveTo(320, 150));  // no selection by the mouse while typing
    steps.push_back(Do([this] {
        EXPECT_EQ(s.HighscoreName[2].Get(), "Ina ");
        EXPECT_TRUE(shell::NameEntryActive);
        EXPECT_EQ(shell::PointerOnItem, 0);
    }));
    steps.push_back(Key(VkReturn));  // ends the entry; the page stays
    steps.push_back(Do([] {
        EXPECT_FALSE(shell::NameEntryActive);
        EXPECT_EQ(menues::NameEntryMode, 0);
    }));
    steps.push_back(Key(VkReturn));  // "Weiter"
    EXPECT_EQ(Run(steps, true), 1);
    EXPECT_EQ(Pages(), (std::vector<int16_t>{PageHighscores, PageMain}));
    EXPECT_EQ(int32_t{s.HighscoreScore[2]}, 350);
    EXPECT_EQ(s.HighscoreLevel[2], 7);
    EXPECT_EQ(s.HighscoreName[2].Get(), "Ina ");
    EXPECT_EQ(int32_t{s.HighscoreScore[3]}, 300);
    EXPECT_EQ(int32_t{s.HighscoreScore[4]}, 200);
    EXPECT_EQ(Count(7), 1);
    EXPECT_EQ(Count(1), 6);  // "Ina ", "x" and the Backspace
}

TEST_F(Menus, EscapeOnAnEmptyNameStoresTheUnknownHero) {
    menues::FirstMenuRun = 0;
    game::score = 10;
    EXPECT_EQ(Run({Key(VkEscape), Key(VkEscape)}, true), 1);
    EXPECT_EQ(s.HighscoreName[0].Get(), "Unbekannter Held");
    EXPECT_EQ(s.HighscoreName[1].Get(), "..........");
    EXPECT_EQ(Pages(), (std::vector<int16_t>{PageHighscores, PageMain}));
}

TEST_F(Menus, NameCursorBlinksSixteenOfTwentySixFrames) {
    menues::FirstMenuRun = 0;
    game::score = 10;
    std::vector<int> blink;
    script.everyPump = [&blink] {
        if (menues::CurrentPage == PageHighscores && PanelAtRest())
            blink.push_back(menues::CursorBlink);
    };
    Steps steps(60, Do([] {}));
    Run(steps, true);
    ASSERT_GE(blink.size(), 60u);
    for (size_t i = 1; i < 60; ++i) EXPECT_EQ(blink[i], (blink[i - 1] + 1) % 26) << i;
}

TEST_F(Menus, VolumesChangeAndApplyAtOnce) {
    Steps steps = PathTo(PageSound) + Repeat(3, VkLeft) + Steps{Key(VkDown)} + Repeat(12, VkLeft) +
                  Steps{Key(VkRight), Key(VkDown), Key(VkReturn)};
    Run(steps);
    EXPECT_EQ(s.MasterVolume, 7);
    EXPECT_EQ(s.SeaVolume, 1);
    EXPECT_EQ(soundfx::SeaAttenuation, 1 * 250 - 2500);
    EXPECT_EQ(s.EffectsVolume, 0);  // Enter on 10 gives 0
    EXPECT_EQ(soundfx::EffectsAttenuation, -2500);
}

TEST_F(Menus, SeaLoopFollowsTheRowsAndTheVolumes) {
    std::vector<uint8_t> sea;
    // Looked at one frame after the last key, when the page's frame work has seen it.
    auto seaNow = [&sea] {
        return Steps{Do([] {}), Do([&sea] { sea.push_back(soundfx::SeaLoopOn); })};
    };
    Steps steps = PathTo(PageSound) + seaNow();      // row "Gesamt": on
    steps = steps + Steps{Key(VkDown)} + seaNow();   // "Meer": on
    steps = steps + Repeat(10, VkLeft) + seaNow();   // sea 0: off
    steps = steps + Steps{Key(VkRight)} + seaNow();  // sea 1: on again
    steps = steps + Steps{Key(VkDown)} + seaNow();   // "Sound": off
    steps = steps + Steps{Key(VkUp), Key(VkUp)} + Repeat(10, VkLeft) + seaNow();  // master 0
    steps = steps + Steps{Key(VkEscape)} + seaNow();                              // page left: off
    Run(steps);
    EXPECT_EQ(sea, (std::vector<uint8_t>{1, 1, 0, 1, 0, 0, 0}));
    EXPECT_EQ(s.MasterVolume, 0);
}

TEST_F(Menus, EffectsPreviewPlaysOnItsRowsOnly) {
    std::vector<size_t> marks;
    auto mark = [&marks] { return Do([&marks] { marks.push_back(Effects.size()); }); };
    Run(PathTo(PageSound) +
        Steps{mark(), mark(), Key(VkDown), mark(), mark(), Key(VkDown), mark(), mark()});
    ASSERT_EQ(marks.size(), 6u);
    EXPECT_GT(marks[1], marks[0]);  // "Gesamt"
    EXPECT_EQ(marks[3], marks[2]);  // "Meer": quiet
    EXPECT_GT(marks[5], marks[4]);  // "Sound"
    for (int16_t e : Effects) EXPECT_EQ(e, 1);
}

TEST_F(Menus, MenuMotionCyclesBothWays) {
    std::vector<uint8_t> seen;
    auto note = [&seen] {
        return Do([&seen] { seen.push_back(shell::SettingsRecord.MenuMovement); });
    };
    Steps steps = PathTo(PageGeneral);
    for (int i = 0; i < 4; ++i) steps = steps + Steps{Key(VkReturn), note()};
    for (int i = 0; i < 4; ++i) steps = steps + Steps{Key(VkLeft), note()};
    steps = steps + Steps{Key(VkRight), Key(VkRight), Key(VkRight), note()};  // "Aus"
    steps = steps + Steps{Key(VkEscape), Key(VkEscape), note()};              // slides at "Aus"
    Run(steps);
    EXPECT_EQ(seen, (std::vector<uint8_t>{1, 2, 3, 0, 3, 2, 1, 0, 3, 3}));
    EXPECT_EQ(Pages(),
              (std::vector<int16_t>{PageMain, PageSettings, PageGeneral, PageSettings, PageMain}));
}

TEST_F(Menus, OddMotionValueCyclesIntoRange) {
    s.MenuMovement = 7;
    Run(PathTo(PageGeneral) + Steps{Key(VkRight), Key(VkLeft), Key(VkLeft)});
    EXPECT_EQ(s.MenuMovement, 2);
}

TEST_F(Menus, CaptureFromLeftBindsAllFourAndRefusesTakenKeys) {
    Steps steps = PathTo(PageKeys) + Steps{Key(VkReturn)};
    steps = steps + Steps{Key(VkRight), Key(VkSpace), Key(VkF1), Key(VkP), Key('A')};  // left
    steps = steps + Steps{Key('A'), Key(VkRight)};  // right: "A" is taken, its own key is fine
    steps = steps + Steps{Key(VkReturn)};           // up: Enter can be bound
    steps = steps + Steps{Key(VkTab)};              // down: Tab too
    steps = steps + Steps{Key(VkTab)};              // the capture is over: Tab moves on
    Run(steps);
    EXPECT_EQ(s.KeyLeft, 'A');
    EXPECT_EQ(s.KeyRight, 39);
    EXPECT_EQ(s.KeyUp, 13);
    EXPECT_EQ(s.KeyDown, 9);
    EXPECT_EQ(Count(2), 3);  // right arrow, space and the second "A"
    EXPECT_EQ(Last().page, PageKeys);
    EXPECT_EQ(Last().selected, 0);  // from the back entry to the first binding
    EXPECT_EQ(shell::KeyBeingBound, nullptr);
}

TEST_F(Menus, CaptureFromUpAndEscapeHalfway) {
    Run(PathTo(PageKeys) + Steps{Key(VkDown), Key(VkDown), Key(VkSpace), Key('W'), Key(VkEscape)});
    EXPECT_EQ(s.KeyUp, 'W');
    EXPECT_EQ(s.KeyDown, 40);
    EXPECT_EQ(Last().selected, 3);
    EXPECT_EQ(shell::KeyBeingBound, nullptr);

    ResetMenuState();
    script = Script{};
    Run(PathTo(PageKeys) + Steps{Key(VkReturn), Key('A'), Key('D'), Key(VkEscape)});
    EXPECT_EQ(s.KeyLeft, 'A');
    EXPECT_EQ(s.KeyRight, 'D');
    EXPECT_EQ(s.KeyUp, 38);
    EXPECT_EQ(Last().selected, 2);
}

TEST_F(Menus, WindowClosedDuringACaptureKeepsTheOldKey) {
    const int16_t r =
        Run(PathTo(PageKeys) + Steps{Key(VkReturn), Key('A'), Command(shell::CmdQuit)});
    EXPECT_EQ(r, 1);
    EXPECT_EQ(s.KeyRight, 254);  // still waiting when the menus end
    menues::RestoreInterruptedCapture();
    EXPECT_EQ(s.KeyRight, 39);
    EXPECT_EQ(s.KeyLeft, 'A');
}

TEST_F(Menus, MouseSelectsWhatItPointsAtAndClicks) {
    // Main menu at rest: x 220.., y 177..; "Einstellungen" band x 41..159, y 46..61.
    Steps steps = {MoveTo(220 + 41, 177 + 46),
                   Do([] { EXPECT_EQ(menues::SelectedItem, 2); }),
                   MoveTo(220 + 40, 177 + 46),  // just beside: the selection stays
                   Do([] {
                       EXPECT_EQ(menues::SelectedItem, 2);
                       EXPECT_EQ(shell::PointerOnItem, 0);
                   }),
                   MoveTo(220 + 159, 177 + 61),
                   Click()};
    Run(steps);
    EXPECT_EQ(Pages(), (std::vector<int16_t>{PageMain, PageSettings}));

    // After the keyboard moved the selection, a click without a movement is ignored.
    ResetMenuState();
    script = Script{};
    Run({MoveTo(220 + 100, 177 + 10), Key(VkDown), Click()});
    EXPECT_EQ(Pages(), std::vector<int16_t>{PageMain});
    EXPECT_EQ(Last().selected, 1);
}

// A tap, a pen or some remote desktops give a move and a press in the same instant: the press
// selects the entry under it, whatever waits, unless it is a quit.
TEST_F(Menus, AMoveAndAPressInOneInstantSelectTheEntryUnderThem) {
    const auto tap = [](std::function<void()> before, int x, int y) {
        return Do([before, x, y] {
            before();
            MoveTo(x, y)();
            Click()();
        });
    };
    const auto nothing = [] {};
    const int onSettings = 177 + 50, onStart = 177 + 10;  // the main menu's entries 2 and 0
    struct Case {
        const char* what;
        Steps steps;
        std::vector<int16_t> pages;
    };
    const Case cases[] = {
        {"after resting on another entry", {MoveTo(320, onStart), tap(nothing, 320, onSettings)},
         {PageMain, PageSettings}},
        {"a menu key waiting", {tap(Key(VkDown), 320, onSettings)}, {PageMain, PageSettings}},
        {"beside the entries, after resting on one", {MoveTo(320, onStart), tap(nothing, 250, onSettings)},
         {PageMain}},
        {"a quit waiting", {tap(Command(shell::CmdQuit), 320, onSettings)}, {PageMain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetMenuState();
        script = Script{};
        EXPECT_EQ(Run(c.steps), 1);  // the script's end or the quit
        EXPECT_EQ(Pages(), c.pages);
    }
}

TEST_F(Menus, OverlappingBandsGoToTheLowerEntry) {
    Steps steps = {Do([] {
                       menues::ItemRects[1] = {0, 639, 0};            // overlaps entry 0 at the top
                       menues::ItemRects[0].left = menues::kNoEntry;  // no entry: skipped
                       menues::ItemRects[3] = {0, 639, -200};
                   }),
                   MoveTo(300, 180)};
    Run(steps);
    EXPECT_EQ(Last().selected, 1);
    // Two bands sharing rows 20..25: the first one wins there, the second below it.
    auto hit = [](int16_t x, int16_t y) {
        menues::CurrentPage = menues::PageNone;  // a hit redraws, which empties the bands
        for (auto& r : menues::ItemRects) r.left = menues::kNoEntry;
        menues::ItemRects[0] = {10, 100, 10};
        menues::ItemRects[1] = {50, 150, 20};
        shell::MouseX = x;
        shell::MouseY = y;
        menues::HitTestMenu();
    };
    menues::PanelX = menues::PanelY = 0;
    menues::SelectedItem = 1;
    hit(60, 22);
    EXPECT_EQ(menues::SelectedItem, 0);
    EXPECT_EQ(shell::PointerOnItem, 1);
    hit(60, 26);
    EXPECT_EQ(menues::SelectedItem, 1);
    hit(150, 35);  // the last pixel of band 1
    EXPECT_EQ(menues::SelectedItem, 1);
    EXPECT_EQ(shell::PointerOnItem, 1);
    hit(151, 35);
    EXPECT_EQ(shell::PointerOnItem, 0);
    hit(30, 36);  // below both: the selection stays
    EXPECT_EQ(menues::SelectedItem, 1);
    EXPECT_EQ(shell::PointerOnItem, 0);
}

// A close request ends the menus within a frame or two of its arrival from any state: it is
// never dropped by the next page's opening or replaced by a key of the same frame.
TEST_F(Menus, ACloseRequestEndsTheMenusFromAnyState) {
    const auto sliding = [](int16_t page, bool in) {
        return [page, in] {
            return menues::CurrentPage == page && !PanelAtRest() &&
                   (menues::PanelPath[0].y > menues::PanelPath[1].y) == in;
        };
    };
    struct Case {
        const char* what;
        Steps steps;
        std::function<bool()> when;     // the pump at which the window is closed
        std::function<void()> andThen;  // what else arrives in that same frame
    };
    const Case cases[] = {
        {"settings page sliding out", PathTo(PageSound) + Steps{Do([] {})},
         sliding(PageSettings, false), [] {}},
        {"sound page sliding in", PathTo(PageSound) + Steps{Do([] {})}, sliding(PageSound, true),
         [] {}},
        {"a menu key in the same frame", Steps{Do([] {})},
         [] { return menues::CurrentPage == PageMain && PanelAtRest(); },
         [] { shell::GameWindowProc(shell::WM_KEYDOWN, VkDown, 0); }},
        {"a key being captured", PathTo(PageKeys) + Steps{Key(VkReturn), Do([] {})},
         [] { return shell::KeyBeingBound != nullptr; },
         [] { shell::GameWindowProc(shell::WM_KEYDOWN, 'Q', 0); }},
        {"the pointer moved in the same frame", Steps{Do([] {})},
         [] { return menues::CurrentPage == PageMain && PanelAtRest(); },
         [] { shell::GameWindowProc(shell::WM_MOUSEMOVE, 0, (200u << 16) | 300u); }},
    };
    for (const Case& c : cases) {
        ResetMenuState();
        script = Script{};
        long closedAt = -1;
        script.everyPump = [&] {
            if (closedAt < 0 && c.when()) {
                shell::GameWindowProc(shell::WM_CLOSE, 0, 0);
                c.andThen();
                closedAt = script.pumps;
            }
        };
        const int16_t r = Run(c.steps);
        EXPECT_EQ(r, 1) << c.what;
        ASSERT_GE(closedAt, 0) << c.what;
        EXPECT_FALSE(script.usedUp) << c.what << ": the menus ran on to the end of the script";
        EXPECT_LE(script.pumps - closedAt, 2) << c.what;
        menues::RestoreInterruptedCapture();
    }
    EXPECT_EQ(s.KeyRight, 39);  // the capture cut short kept its old key
}

TEST_F(Menus, InactiveProgramLeavesCommandsPending) {
    int frames = 0;
    script.everyPump = [&frames] {
        if (shell::AppActive == 0 && ++frames == 5) shell::AppActive = 1;
    };
    Run({Do([] {
             shell::AppActive = 0;
             shell::PendingCommand = shell::CmdDown;
         }),
         Do([] {})});
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(Last().selected, 1);  // handled once the program was back in front
}

// Frames at rest are not composed again, and those that show nothing new go by asleep; what
// the player sees must not change by either, frame by frame, over slides, pointer moves, a
// blinking name cursor, typing, the sound rows and a lost display.
class RestingMenus : public Menus {
  protected:
    RestingMenus() { software_ = 1; }

    struct Session {
        std::vector<uint64_t> frames;  // a hash of the primary surface at every frame
        int untouched = 0;             // frames that found no surface written since the last
        long rested = 0, rests = 0;    // frames let go by asleep, and in how many rests
        std::vector<uint16_t> last;
    };

    Session Play(bool reuse) {
        TearDown();
        SetUp();
        script = Script{};
        menues::ReuseUnchangedFrames = reuse;
        menues::FirstMenuRun = 0;
        const int32_t table[5] = {500, 400, 300, 200, 100};
        for (int i = 0; i < 5; ++i) s.HighscoreScore[i] = table[i];
        game::score = 350;
        Session out;
        uint64_t writes = 0;
        script.everyPump = [&out, &writes] {
            const std::vector<uint16_t>& p = routs::PrimarySurface->pixels;
            uint64_t h = 1469598103934665603ull;
            for (uint16_t v : p) h = (h ^ v) * 1099511628211ull;
            out.frames.push_back(h);
            const uint64_t now = platform::SurfaceWrites();
            out.untouched += now == writes;
            writes = now;
        };
        const Steps rest(30, Idle());
        Steps steps = rest;                                // the name cursor blinks
        for (char c : std::string("Ina")) steps.push_back(Type(static_cast<uint8_t>(c)));
        steps = steps + rest + Steps{Key(VkReturn)} + rest + Steps{Key(VkReturn)} + rest;
        steps = steps + PathTo(PageSettings) + rest + Steps{Key(VkEscape)} + rest;
        // The sound rows: "Gesamt" and "Effekte" look for their sample's end every frame.
        steps = steps + PathTo(PageSound) + rest + Steps{Key(VkDown)} + rest;
        steps = steps + Steps{Key(VkDown)} + rest + Steps{Key(VkEscape), Key(VkEscape)} + rest;
        steps = steps + Steps{MoveTo(300, 200)} + rest + Steps{MoveTo(301, 203)} + rest;
        steps = steps + Steps{MoveTo(-5, 470)} + rest + Steps{Key(VkDown)} + rest;
        steps = steps + Steps{Do([] { platform::MarkAllSurfacesLost(); })} + rest;
        steps = steps + Steps{MoveTo(639, 479)} + rest;
        Run(steps, true);
        menues::ReuseUnchangedFrames = true;
        out.last = routs::PrimarySurface->pixels;
        out.rested = script.rested;
        out.rests = script.rests;
        return out;
    }
};

TEST_F(RestingMenus, SkippedFramesShowTheSamePictures) {
    const Session composed = Play(false);
    const std::vector<int16_t> composedEffects = Effects;
    const Session reused = Play(true);
    EXPECT_EQ(Pages(), (std::vector<int16_t>{PageHighscores, PageMain, PageSettings, PageMain,
                                             PageSettings, PageSound, PageSettings, PageMain}));
    ASSERT_GT(composed.frames.size(), 400u);
    ASSERT_EQ(reused.frames.size(), composed.frames.size());
    size_t differing = 0;
    for (size_t i = 0; i < composed.frames.size(); ++i)
        differing += reused.frames[i] != composed.frames[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(reused.last, composed.last);
    EXPECT_EQ(Effects, composedEffects);  // the sound rows' samples, in the same frames' order
    // The shortcut did engage at rest, and composing every frame never leaves the count alone.
    EXPECT_EQ(composed.untouched, 0);
    EXPECT_GT(reused.untouched, 200);
    // Most idle frames went by asleep; composing every frame never rests.
    EXPECT_EQ(composed.rested, 0);
    EXPECT_GT(reused.rested, 300);
}

}  // namespace
