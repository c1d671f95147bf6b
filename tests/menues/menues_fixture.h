// Shared helpers of the menu tests: a headless display with pictures whose pixels tell where
// they came from, default settings, and a scripted message pump for driving RunMenu.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "core/input.h"
#include "core/settings.h"
#include "core/shell.h"
#include "game/world.h"
#include "main/window.h"
#include "menues/controller.h"
#include "menues/highscore.h"
#include "menues/pages.h"
#include "menues/panel.h"
#include "platform/picture.h"
#include "platform/present.h"
#include "routs/display.h"
#include "routs/effects.h"
#include "soundfx/sound.h"
#include "support/pixels.h"

namespace menues_test {

constexpr uint16_t kKey = 0xF81F;

using testsupport::At;
using testsupport::MakePicture;

// Distinct values per picture, never the colour key: the title counts up from 1, the repair
// picture from 0x8000, the sheets by their own position.
inline uint16_t TitleValue(int x, int y) {
    return static_cast<uint16_t>(1 + (y * 640 + x) % 30000);
}
inline uint16_t Title1Value(int x, int y) {
    return static_cast<uint16_t>(0x8000 + (y * 641 + x) % 30000);
}
inline uint16_t SheetValue(int x, int y) {
    return static_cast<uint16_t>(1 + (y * 560 + x) % 60000);
}

inline void LoadPictures() {
    auto& f = shell::maingame;
    f.title = MakePicture(640, 480, TitleValue);
    f.title1 = MakePicture(640, 480, Title1Value);
    // Magenta spots in the pattern tile and the pointer, so keyed copies show through.
    f.gfx = MakePicture(560, 184, [](int x, int y) {
        const bool tile = x >= 192 && x < 256 && y < 16 && (x + y) % 7 == 0;
        const bool pointer = x >= 451 && x < 462 && y >= 131 && y < 150 && (x * y) % 5 == 0;
        return tile || pointer ? kKey : SheetValue(x, y);
    });
    f.water = MakePicture(640, 424, [](int x, int y) { return SheetValue(x % 560, y % 96); });
    f.fonts = MakePicture(560, 96, [](int x, int y) {
        return (y / 16) % 2 == 1 && x % 3 == 0 ? kKey : SheetValue(x, y);
    });
    f.frogs = MakePicture(174, 131, SheetValue);
}

// Fresh default settings, with the switches and the menu state of a new start.
inline void ResetMenuState() {
    shell::ResetSettingsState();
    shell::SetDefaultSettings();
    shell::SettingsRecord.MenuMovement = 0;
    const uint8_t active = shell::AppActive;  // the display fixture's foreground state stays
    shell::ResetInputState();
    shell::AppActive = active;
    shell::DebugMode = 0;
    menues::ResetMenues();
    game::ResetGameState();
}

// A display without a window, with the pictures above.
class MenuDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        LoadPictures();
        ResetMenuState();
        routs::ResetDisplayState();
        routs::DisplayHeadless = true;
        routs::TransitionStepMicros = 0;
        shell::SoftwarePointer = software_;
        routs::DisplayReady = 1;
        routs::InitDisplay();
        shell::AppActive = 1;
    }
    void TearDown() override {
        menues::MenuMessagePump = shell::ProcessMessages;
        menues::MenuRest = platform::RestFrames;
        menues::MenuShowHelp = shell::ShowHelpContents;
        soundfx::ResetSoundState();
        routs::ShutdownDisplay();
        routs::ResetDisplayState();
        shell::ResetInputState();
        shell::SoftwarePointer = 0;
    }
    uint8_t software_ = 0;
};

}  // namespace menues_test
