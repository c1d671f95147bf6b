// The menu controller: pages, commands, options, and the way back to the main loop.
#include "menues/controller.h"

#include <cstddef>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/rand.h"
#include "core/settings.h"
#include "core/shell.h"
#include "menues/highscore.h"
#include "menues/keys.h"
#include "menues/pages.h"
#include "menues/panel.h"
#include "platform/openfile.h"
#include "platform/textcode.h"
#include "replay/format.h"
#include "replay/store.h"
#include "replay/watch.h"
#include "routs/display.h"
#include "routs/effects.h"
#include "soundfx/sound.h"
#include "soundfx/volume.h"

namespace menues {

uint8_t FirstMenuRun = 1;                           // the first call has no game screen to leave
void (*MenuShowHelp)() = shell::ShowHelpContents;  // replaced in tests

namespace {

using namespace shell;  // the command codes and the input state

// What a command does on a page.
enum class Act : uint8_t { Back, Up, Down, Left, Right, Select, Pointer, Help, Edited, Click };

struct CommandRow {
    uint8_t command;
    Act act;
};

// The pages' command tables: commands sharing a line act alike, and a command a page does not
// list is ignored there.
// clang-format off
constexpr CommandRow kMainCommands[] = {
    {CmdBack,   Act::Back},
    {CmdUp,     Act::Up},
    {CmdDown,   Act::Down},   {CmdTab,   Act::Down},
    {CmdSelect, Act::Select}, {CmdSpace, Act::Select},
    {CmdPointerMoved, Act::Pointer},
    {CmdHelp,   Act::Help},
};
// Space does nothing here: a stray press must not quit the program.
constexpr CommandRow kQuitCommands[] = {
    {CmdBack,   Act::Back},
    {CmdUp,     Act::Up},     {CmdLeft,  Act::Up},
    {CmdDown,   Act::Down},   {CmdRight, Act::Down}, {CmdTab, Act::Down},
    {CmdSelect, Act::Select},
    {CmdPointerMoved, Act::Pointer},
    {CmdHelp,   Act::Help},
};
constexpr CommandRow kInfoCommands[] = {
    {CmdBack,   Act::Back},   {CmdSelect, Act::Back}, {CmdSpace, Act::Back},
    {CmdPointerMoved, Act::Pointer},
    {CmdHelp,   Act::Help},
};
constexpr CommandRow kSettingsCommands[] = {
    {CmdBack,   Act::Back},
    {CmdUp,     Act::Up},
    {CmdDown,   Act::Down},   {CmdTab,   Act::Down},
    {CmdSelect, Act::Select}, {CmdSpace, Act::Select},
    {CmdPointerMoved, Act::Pointer},
    {CmdHelp,   Act::Help},
};
// Sound and music, and general settings: Left and Right change the selected value.
constexpr CommandRow kOptionCommands[] = {
    {CmdBack,   Act::Back},
    {CmdUp,     Act::Up},
    {CmdDown,   Act::Down},   {CmdTab,   Act::Down},
    {CmdLeft,   Act::Left},
    {CmdRight,  Act::Right},
    {CmdSelect, Act::Select}, {CmdSpace, Act::Select},
    {CmdPointerMoved, Act::Pointer},
    {CmdHelp,   Act::Help},
};
constexpr CommandRow kKeysCommands[] = {
    {CmdBack,   Act::Back},
    {CmdUp,     Act::Up},
    {CmdDown,   Act::Down},   {CmdTab,   Act::Down},
    {CmdSelect, Act::Select}, {CmdSpace, Act::Select},
    {CmdPointerMoved, Act::Pointer},
    {CmdHelp,   Act::Help},
};
// Up and Down highlight a row and Enter or a click on a row plays its recording, only while
// no name is being entered.
constexpr CommandRow kHighscoreCommands[] = {
    {CmdBack,   Act::Back},
    {CmdUp,     Act::Up},
    {CmdDown,   Act::Down},
    {CmdClick,  Act::Click},
    {CmdSelect, Act::Select}, {CmdSpace, Act::Select},
    {CmdPointerMoved, Act::Pointer},
    {CmdNameEdited,   Act::Edited},
    {CmdHelp,   Act::Help},
};

struct PageLayout {
    int16_t page;
    int16_t width, height;
    int16_t entries;
    bool fromRight;  // slides in horizontally; every other page comes from below
    const CommandRow* commands;
    size_t commandCount;
};

template <size_t N>
constexpr PageLayout Page(int16_t page, int16_t w, int16_t h, int16_t entries, bool fromRight,
                        const CommandRow (&commands)[N]) {
    return {page, w, h, entries, fromRight, commands, N};
}

constexpr PageLayout kPages[] = {
    Page(PageMain, 200, 126, 6, false, kMainCommands),
    Page(PageQuit, 200, 60, 2, true, kQuitCommands),
    Page(PageInfo, 360, 198, 1, false, kInfoCommands),
    Page(PageSettings, 200, 116, 4, false, kSettingsCommands),
    Page(PageSound, 270, 116, 4, false, kOptionCommands),
    Page(PageKeys, 220, 138, 5, false, kKeysCommands),
    Page(PageGeneral, 300, 82, 2, false, kOptionCommands),
    Page(PageHighscores, 360, 176, 1, false, kHighscoreCommands),
};
// clang-format on

const PageLayout& InfoOf(int16_t page) {
    for (const PageLayout& p : kPages)
        if (p.page == page) return p;
    return kPages[0];
}

// Where a page goes when it is left: a page number, or one of RunMenu's results.
constexpr int16_t kToQuitResult = -kMenuQuit, kToStartResult = -kMenuStartGame;

bool leaving = false;        // the page loop ends after this command
int16_t leaveTo = PageMain;  // where it goes then

void Leave(int16_t to) {
    leaving = true;
    leaveTo = to;
}

void WaitForDisplay() {
    while (PendingCommand != CmdQuit && !routs::DisplayUsable()) MenuMessagePump();
}

int16_t EntriesOf(int16_t page) {
    if (page == PageHighscores) return RowsSelectable() ? kHighscoreEntries : 1;
    return InfoOf(page).entries;
}

void MoveSelection(int delta) {
    const int16_t n = EntriesOf(CurrentPage);
    SelectedItem = static_cast<int16_t>((SelectedItem + delta + n) % n);
    PointerOnItem = 0;
    DrawMenuPage();
}

// ---- Sound and music ----

uint8_t& VolumeOfRow(int16_t row) {
    SettingsData& s = SettingsRecord;
    return row == 0 ? s.MasterVolume : row == 1 ? s.SeaVolume : s.EffectsVolume;
}

void ApplyVolume(int16_t row) {
    const uint8_t v = VolumeOfRow(row);
    if (row == 0) {
        const uint16_t m = soundfx::VolumeStepToMixer(v);
        soundfx::SetMasterVolume(m, m);
    } else if (row == 1) {
        soundfx::SetSeaVolume(soundfx::VolumeStepToAttenuation(v));
    } else {
        soundfx::SetEffectsVolume(soundfx::VolumeStepToAttenuation(v));
    }
}

bool SeaAudible() { return SettingsRecord.MasterVolume > 0 && SettingsRecord.SeaVolume > 0; }
bool EffectsAudible() {
    return SettingsRecord.MasterVolume > 0 && SettingsRecord.EffectsVolume > 0;
}

void SoundFrame() {
    if (!AppActive) return;
    if ((SelectedItem == 0 || SelectedItem == 2) && !soundfx::AnySoundPlaying())
        soundfx::PlayEffect(1, false);
    // The sea plays on the rows "Gesamt" and "Meer", but never at a master volume of 0: the
    // changes below stop it there, and starting it again every frame would undo that.
    if (SelectedItem < 2 && SettingsRecord.MasterVolume > 0)
        soundfx::StartSeaLoop();
    else
        soundfx::StopSeaLoop();
}

void SoundCommand(Act act) {
    if (act == Act::Back || (act == Act::Select && SelectedItem == 3)) {
        Leave(PageSettings);
        return;
    }
    if (SelectedItem < 0 || SelectedItem > 2) return;
    uint8_t& v = VolumeOfRow(SelectedItem);
    if (act == Act::Left) {
        if (v == 0) return;
        --v;
    } else if (act == Act::Right) {
        if (v >= 10) return;
        ++v;
    } else {  // Select: one step up, from 10 back to 0
        v = v >= 10 ? 0 : static_cast<uint8_t>(v + 1);
    }
    ApplyVolume(SelectedItem);
    if (SelectedItem < 2) {
        if (act != Act::Left && SeaAudible()) soundfx::StartSeaLoop();
        if (act != Act::Right && !SeaAudible()) soundfx::StopSeaLoop();
    } else if (act != Act::Right && !EffectsAudible()) {
        soundfx::StopSound(-1);
    }
    DrawMenuPage();
}

// ---- The other pages ----

void GeneralCommand(Act act) {
    uint8_t& m = SettingsRecord.MenuMovement;
    if (act == Act::Back || (act == Act::Select && SelectedItem == 1)) {
        Leave(PageSettings);
        return;
    }
    if (SelectedItem != 0) return;
    if (act == Act::Left)
        m = (m == 0 || m > 3) ? 3 : static_cast<uint8_t>(m - 1);
    else  // Right and Select: the next speed, from "Aus" back to "Langsam"
        m = m >= 3 ? 0 : static_cast<uint8_t>(m + 1);
    DrawMenuPage();
}

void MainCommand(Act act) {
    const int16_t quitRequest = DebugMode ? kToQuitResult : PageQuit;
    if (act == Act::Back) {
        Leave(quitRequest);
        return;
    }
    switch (SelectedItem) {
        case 0: Leave(kToStartResult); break;
        case 1:
            NameEntryMode = 0;
            Leave(PageHighscores);
            break;
        case 2: Leave(PageSettings); break;
        case 3: MenuShowHelp(); break;
        case 4: Leave(PageInfo); break;
        case 5: Leave(quitRequest); break;
        default: break;
    }
}

void SettingsCommand(Act act) {
    if (act == Act::Back) {
        Leave(PageMain);
        return;
    }
    static constexpr int16_t kTargets[4] = {PageGeneral, PageKeys, PageSound, PageMain};
    if (SelectedItem >= 0 && SelectedItem < 4) Leave(kTargets[SelectedItem]);
}

void KeysCommand(Act act) {
    if (act == Act::Back || SelectedItem == 4)
        Leave(PageSettings);
    else
        StartKeyCapture(SelectedItem);
}

constexpr int16_t kSoundNoRecording = 2;  // the "refused" buzz

// Plays a recording on the game screen and brings the menu screen and its page back.
void WatchAndReturn(const replay::Recording& recording, const std::string& name) {
    const int16_t result = replay::WatchRecording(recording, name);
    routs::RedrawHandler = RedrawMenuScreen;
    if (result == 1) {
        PostCommand(CmdQuit);
        return;
    }
    ForgetComposedFrame();
    routs::RedrawWithTransition();
}

// A recording handed over by the page (its open button or a drop): watched at once from any
// page but while a name is typed or a key captured, when it waits.
void WatchHandedFile() {
    if (NameEntryActive || KeyBeingBound != nullptr || !platform::HandedFileWaiting()) return;
    std::string path, name;
    if (!platform::TakeHandedFile(path, name)) return;
    std::vector<uint8_t> bytes;
    std::string error;
    replay::Recording recording;
    if (replay::ReadRecordingFile(path, true, bytes, error)) {
        const replay::ReadOutcome read =
            replay::DecodeRecording(bytes.data(), bytes.size(), replay::kMaxFrames, recording);
        if (read.result != replay::ReadResult::Ok) error = read.message;
    }
    if (!error.empty()) {
        ShowNote("Wiederholung", platform::Cp1252FromUtf8(name + ": " + error).c_str());
        return;
    }
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    WatchAndReturn(recording, platform::Cp1252FromUtf8(name));
}

void WatchRow(int row) {
    replay::Recording recording;
    if (!replay::LoadRowRecording(row, recording)) {
        soundfx::PlayEffect(kSoundNoRecording, false);
        return;
    }
    WatchAndReturn(recording, SettingsRecord.HighscoreName[row].Get());
}

void HighscoreCommand(Act act) {
    if (NameEntryActive) {
        if (act == Act::Click || act == Act::Up || act == Act::Down) return;
        FinishNameEntry();
        DrawMenuPage();
        return;
    }
    if (act == Act::Click) {
        if (!RowsSelectable()) return;
        const int row = RowUnderPointer();
        if (row < 0) return;
        SelectedItem = static_cast<int16_t>(row + 1);
        DrawMenuPage();
        WatchRow(row);
    } else if (act == Act::Back || SelectedItem == 0) {
        Leave(PageMain);
    } else if (RowsSelectable() && SelectedItem >= 1 && SelectedItem <= kHighscoreRows) {
        WatchRow(SelectedItem - 1);
    }
}

// The page's own meaning of Back, Select, Left and Right.
void PageCommand(Act act) {
    switch (CurrentPage) {
        case PageMain: MainCommand(act); break;
        case PageQuit:
            Leave(act == Act::Select && SelectedItem == 0 ? kToQuitResult : PageMain);
            break;
        case PageInfo: Leave(PageMain); break;
        case PageSettings: SettingsCommand(act); break;
        case PageSound: SoundCommand(act); break;
        case PageKeys: KeysCommand(act); break;
        case PageGeneral: GeneralCommand(act); break;
        case PageHighscores: HighscoreCommand(act); break;
        default: break;
    }
}

void HandleCommand(uint8_t command) {
    const PageLayout& page = InfoOf(CurrentPage);
    for (size_t i = 0; i < page.commandCount; ++i) {
        if (page.commands[i].command != command) continue;
        switch (page.commands[i].act) {
            case Act::Up:
            case Act::Down:
                // The highscores page moves only while its rows can be chosen.
                if (CurrentPage == PageHighscores && !RowsSelectable()) break;
                MoveSelection(page.commands[i].act == Act::Up ? -1 : 1);
                break;
            case Act::Help: MenuShowHelp(); break;
            case Act::Edited: DrawMenuPage(); break;
            case Act::Pointer:
                if (KeyBeingBound == nullptr && !NameEntryActive) HitTestMenu();
                break;
            default: PageCommand(page.commands[i].act); break;
        }
        return;
    }
}

void OpenPage(int16_t page) {
    const PageLayout& info = InfoOf(page);
    PanelWidth = info.width;
    PanelHeight = info.height;
    PanelTargetX = static_cast<int16_t>(320 - info.width / 2);
    PanelTargetY = static_cast<int16_t>(240 - info.height / 2);
    PanelX = info.fromRight ? 660 : PanelTargetX;
    PanelY = info.fromRight ? PanelTargetY : 480;
    CurrentPage = page;
    SelectedItem = 0;
    PointerOnItem = 0;
    DropPendingCommand();  // what was typed before the page came is dropped; a quit stays
    if (page == PageHighscores) {
        NameEntryActive = false;
        CursorBlink = 0;
    }
    if (page == PageSound) SettingsRecord.SeaLoopWasOn = soundfx::SeaLoopOn;
    WaitForDisplay();
    BuildPanelPath(info.fromRight, true);
    if (page == PageHighscores) {
        InsertHighscore();
        DrawMenuPage();  // the screen behind still shows the title
    } else {
        routs::RedrawHandler(1);
    }
    SlidePanel();
}

void ClosePage() {
    WaitForDisplay();
    if (CurrentPage == PageSound) soundfx::StopSeaLoop();
    BuildPanelPath(false, false);
    DrawMenuPage();
    SlidePanel();
    if (CurrentPage == PageKeys) KeyBeingBound = nullptr;
    if (CurrentPage == PageHighscores) NameEntryActive = false;
}

void PageFrame() {
    switch (CurrentPage) {
        case PageSound: SoundFrame(); break;
        case PageKeys: KeyCaptureProgress(); break;
        case PageHighscores:
            if (AppActive)
                CursorBlink = CursorBlink >= 25 ? 0 : static_cast<uint8_t>(CursorBlink + 1);
            break;
        default: break;
    }
}

// Frames from the next one on that would show the same picture while nothing arrives: -1 for
// as long as it takes, 0 when the next frame has to run.
int QuietFrames() {
    // In the background the display's wait for the next message already sleeps.
    if (!AppActive || PendingCommand != 0 || !FrameWouldRepeat()) return 0;
    switch (CurrentPage) {
        case PageSound:
            // These rows play their sample again as soon as it has ended, which only a look
            // at every frame tells.
            return SelectedItem == 0 || SelectedItem == 2 ? 0 : -1;
        case PageHighscores:
            // The name cursor is shown on 16 of every 26 frames.
            if (!NameEntryActive) return -1;
            return CursorBlink < 16 ? 16 - CursorBlink : 26 - CursorBlink;
        default: return -1;
    }
}

// Lets the frames that show nothing new go by asleep, and does for each what it would have
// done: the page's own frame (a blink counts on) after an empty message pump.
void Rest() {
    const int quiet = QuietFrames();
    if (quiet == 0) return;
    for (int passed = MenuRest(quiet); passed > 0; --passed) PageFrame();
}

// Runs the page until it is left; false when the window was closed meanwhile.
bool PageLoop() {
    leaving = false;
    while (!leaving) {
        ComposeMenuFrame();
        MenuMessagePump();
        PageFrame();
        WatchHandedFile();
        if (PendingCommand == CmdQuit) return false;
        if (AppActive && PendingCommand != 0) {
            LastCommand = PendingCommand;
            PendingCommand = 0;
            HandleCommand(LastCommand);
        } else {
            Rest();
        }
    }
    return true;
}

int16_t EndMenus(int16_t result) {
    routs::RedrawHandler = routs::NoRedraw;
    return result;
}

}  // namespace

void HitTestMenu() {
    const int16_t old = SelectedItem;
    PointerOnItem = 0;
    for (int i = 0; i < kItemRects; ++i) {
        const ItemRect& r = ItemRects[i];
        if (r.left == kNoEntry) continue;
        if (MouseY >= PanelY + r.top && MouseY <= PanelY + r.top + 15 &&
            MouseX >= PanelX + r.left && MouseX <= PanelX + r.right) {
            PointerOnItem = 1;
            SelectedItem = static_cast<int16_t>(i);
            if (i != old) DrawMenuPage();
            return;
        }
    }
}

bool PressHitsEntry() {
    const bool atRest = PathIndex < kPathPoints && PanelPath[PathIndex].x == -1;
    if (CurrentPage == PageNone || !atRest || !AppActive || KeyBeingBound != nullptr ||
        NameEntryActive)
        return false;
    HitTestMenu();
    return PointerOnItem == 1;
}

int16_t RunMenu(bool afterGame) {
    LastCommand = 0;
    KeyBeingBound = nullptr;
    routs::RedrawHandler = RedrawMenuScreen;
    NameEntryMode = 0;
    CurrentPage = PageNone;
    if (afterGame && !ScoreQualifies()) afterGame = false;
    if (FirstMenuRun == 1) {
        FirstMenuRun = 0;
    } else {
        if (afterGame) {
            // The page is drawn behind the transition; give it its own size so that its
            // centred lines stay inside the panel surface.
            CurrentPage = PageHighscores;
            PanelWidth = InfoOf(PageHighscores).width;
            PanelHeight = InfoOf(PageHighscores).height;
        }
        routs::RedrawWithTransition();
    }
    int16_t next = PageMain;
    if (afterGame) {
        NameEntryMode = 1;
        next = PageHighscores;
    }
    for (;;) {
        OpenPage(next);
        if (!PageLoop()) return EndMenus(kMenuQuit);
        ClosePage();
        // Closing the window during the slide out ends the menus here, not after another page.
        if (PendingCommand == CmdQuit) return EndMenus(kMenuQuit);
        if (leaveTo < 0) return EndMenus(static_cast<int16_t>(-leaveTo));
        next = leaveTo;
    }
}

}  // namespace menues
