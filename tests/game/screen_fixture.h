// Headless game screen for tests: synthetic pictures whose pixels all differ, the display's
// surfaces in memory, and a copy of the whole game and screen state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/input.h"
#include "core/rand.h"
#include "core/shell.h"
#include "game/screen.h"
#include "game/update.h"
#include "game/world.h"
#include "platform/picture.h"
#include "routs/display.h"
#include "routs/effects.h"
#include "routs/font.h"
#include "routs/sheetlayout.h"
#include "support/pixels.h"

namespace screentest {

// The transparent pixel value. Noise keeps it out of ordinary pixels, so in its pictures it stands
// only where a hole was wanted.
constexpr uint16_t kKey = 0xF81F;

// A picture of noise: neighbouring pixels differ, so a copy from a wrong place shows. Keyed
// pictures get about one transparent pixel in five.
inline platform::Picture Noise(int w, int h, uint32_t salt, bool keyed) {
    platform::Picture p;
    p.width = w;
    p.height = h;
    p.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The value depends only on x, y and salt, so a test can work out expected pixels from
            // the same picture on every run. Unsigned arithmetic wraps, which the mixing relies
            // on.
            uint32_t v = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^ salt;
            v ^= v >> 15;
            v *= 0x2C1B3C6Du;
            v ^= v >> 12;
            uint16_t pixel = static_cast<uint16_t>(v);
            // A noise value that happens to equal the key would be an unplanned hole, even in a
            // picture that is not keyed. This must come before the next step, or it would remove
            // the wanted holes too.
            if (pixel == kKey) pixel = 0x1234;
            // The choice uses the upper 16 bits of v and the colour the lower 16, so which pixels
            // are transparent is not tied to their colour.
            if (keyed && (v >> 16) % 5 == 0) pixel = kKey;
            p.pixels[static_cast<size_t>(y) * w + x] = pixel;
        }
    }
    return p;
}

// Rows are p.width pixels long, without padding. Nothing is checked here: x and y must lie inside
// the picture.
inline uint16_t PictureAt(const platform::Picture& p, int x, int y) {
    return p.pixels[static_cast<size_t>(y) * p.width + x];
}
using testsupport::At;

// Everything the drawing pass and the pad and hazard animation read or write.
struct GameState {
    int32_t score, highscoreShown;
    int16_t level, lives, energy, energyPeriod, energyTick, phase, phaseTimer, markerCount,
        markerLimit, hazardSpeed;
    uint8_t livesLostThisLevel, extraLifeSpacing;
    bool retryLevel;
    int16_t lastColumn, lastRow, cellWidth, cellHeight, fieldOriginX, fieldOriginY, fullStage,
        goalColumn, goalRow;
    // Capture and Restore copy the arrays with memcpy, using the size of the game's array. Element
    // type and bounds here must therefore match the game's; the bounds written as plain numbers
    // below have to be changed by hand if the game's arrays grow, or the copy would run past the
    // member.
    game::Cell cells[game::kMaxColumns][game::kMaxRows];
    int16_t drawnStage[game::kMaxColumns][game::kMaxRows];
    int16_t playerColumn, playerRow, figureX, figureY, jumpDirection, jumpStep, doubleStep,
        pendingMove, moveDelay, moveDelayLength, speedBoostTimer;
    uint8_t stepX[16], stepY[16];
    int16_t emitterCount;
    game::Emitter emitters[game::kMaxEmitters];
    game::Hazard hazards[game::kHazardSlots];
    game::Item items[game::kItemSlots];
    // Screen state.
    game::SaveRecord hintTextSave, bannerSave, hazardSave[10], boostSave, figureSave,
        itemSave[3], markerSave[4];
    int32_t scoreShown, levelShown, livesShown, highscoreDrawn;
    int16_t energyShown, bannerBlink, pauseBlink, hintBlink;
    bool startHint;
    uint8_t paused;
    uint16_t heldKeys;
};

inline GameState Capture() {
    using namespace game;
    // Starting from an empty value means that a member missing from the list below gets a fixed
    // value instead of an indeterminate one. Restore would still write that wrong value into the
    // game, so a new member has to be added to the struct, here and in Restore.
    GameState s{};
    s.score = score; s.highscoreShown = highscoreShown; s.level = level; s.lives = lives;
    s.energy = energy; s.energyPeriod = energyPeriod; s.energyTick = energyTick; s.phase = phase;
    s.phaseTimer = phaseTimer; s.markerCount = markerCount; s.markerLimit = markerLimit;
    s.hazardSpeed = hazardSpeed; s.livesLostThisLevel = livesLostThisLevel;
    s.extraLifeSpacing = extraLifeSpacing; s.retryLevel = retryLevel;
    s.lastColumn = lastColumn; s.lastRow = lastRow; s.cellWidth = cellWidth;
    s.cellHeight = cellHeight; s.fieldOriginX = fieldOriginX; s.fieldOriginY = fieldOriginY;
    s.fullStage = fullStage; s.goalColumn = goalColumn; s.goalRow = goalRow;
    std::memcpy(s.cells, cells, sizeof cells);
    std::memcpy(s.drawnStage, drawnStage, sizeof drawnStage);
    s.playerColumn = playerColumn; s.playerRow = playerRow; s.figureX = figureX;
    s.figureY = figureY; s.jumpDirection = jumpDirection; s.jumpStep = jumpStep;
    s.doubleStep = doubleStep; s.pendingMove = pendingMove; s.moveDelay = moveDelay;
    s.moveDelayLength = moveDelayLength; s.speedBoostTimer = speedBoostTimer;
    std::memcpy(s.stepX, stepX, sizeof stepX);
    std::memcpy(s.stepY, stepY, sizeof stepY);
    s.emitterCount = emitterCount;
    std::memcpy(s.emitters, emitters, sizeof emitters);
    std::memcpy(s.hazards, hazards, sizeof hazards);
    std::memcpy(s.items, items, sizeof items);
    s.hintTextSave = hintTextSave; s.bannerSave = bannerSave; s.boostSave = boostSave;
    s.figureSave = figureSave;
    std::memcpy(s.hazardSave, hazardSave, sizeof hazardSave);
    std::memcpy(s.itemSave, itemSave, sizeof itemSave);
    std::memcpy(s.markerSave, markerSave, sizeof markerSave);
    s.scoreShown = scoreShown; s.levelShown = levelShown; s.livesShown = livesShown;
    s.highscoreDrawn = highscoreDrawn; s.energyShown = energyShown;
    s.bannerBlink = bannerBlink; s.pauseBlink = pauseBlink; s.hintBlink = hintBlink;
    s.startHint = startHint;
    // These two belong to the shell, not the game, but a frame pass draws differently while
    // paused, so they are part of the state.
    s.paused = shell::Paused;
    s.heldKeys = shell::HeldKeys;
    return s;
}

// Assigns the variables directly and runs no set-up or drawing code, so the surfaces keep their
// pixels until Put replaces them. The state is not changed and can be restored repeatedly, for
// instance to run two drawing paths from the same start.
inline void Restore(const GameState& s) {
    using namespace game;
    score = s.score; highscoreShown = s.highscoreShown; level = s.level; lives = s.lives;
    energy = s.energy; energyPeriod = s.energyPeriod; energyTick = s.energyTick; phase = s.phase;
    phaseTimer = s.phaseTimer; markerCount = s.markerCount; markerLimit = s.markerLimit;
    hazardSpeed = s.hazardSpeed; livesLostThisLevel = s.livesLostThisLevel;
    extraLifeSpacing = s.extraLifeSpacing; retryLevel = s.retryLevel;
    lastColumn = s.lastColumn; lastRow = s.lastRow; cellWidth = s.cellWidth;
    cellHeight = s.cellHeight; fieldOriginX = s.fieldOriginX; fieldOriginY = s.fieldOriginY;
    fullStage = s.fullStage; goalColumn = s.goalColumn; goalRow = s.goalRow;
    std::memcpy(cells, s.cells, sizeof cells);
    std::memcpy(drawnStage, s.drawnStage, sizeof drawnStage);
    playerColumn = s.playerColumn; playerRow = s.playerRow; figureX = s.figureX;
    figureY = s.figureY; jumpDirection = s.jumpDirection; jumpStep = s.jumpStep;
    doubleStep = s.doubleStep; pendingMove = s.pendingMove; moveDelay = s.moveDelay;
    moveDelayLength = s.moveDelayLength; speedBoostTimer = s.speedBoostTimer;
    std::memcpy(stepX, s.stepX, sizeof stepX);
    std::memcpy(stepY, s.stepY, sizeof stepY);
    emitterCount = s.emitterCount;
    std::memcpy(emitters, s.emitters, sizeof emitters);
    std::memcpy(hazards, s.hazards, sizeof hazards);
    std::memcpy(items, s.items, sizeof items);
    hintTextSave = s.hintTextSave; bannerSave = s.bannerSave; boostSave = s.boostSave;
    figureSave = s.figureSave;
    std::memcpy(hazardSave, s.hazardSave, sizeof hazardSave);
    std::memcpy(itemSave, s.itemSave, sizeof itemSave);
    std::memcpy(markerSave, s.markerSave, sizeof markerSave);
    scoreShown = s.scoreShown; levelShown = s.levelShown; livesShown = s.livesShown;
    highscoreDrawn = s.highscoreDrawn; energyShown = s.energyShown;
    bannerBlink = s.bannerBlink; pauseBlink = s.pauseBlink; hintBlink = s.hintBlink;
    startHint = s.startHint;
    shell::Paused = s.paused;
    shell::HeldKeys = s.heldKeys;
}

// The pixels of the surfaces a frame changes.
struct Pixels {
    std::vector<uint16_t> back, primary, panel;
};
// The order must follow the members of Pixels: all three have the same type, so a swap would
// compile. The surfaces must exist, which SetUp sees to through InitDisplay.
inline Pixels Grab() {
    return {routs::BackBuffer->pixels, routs::PrimarySurface->pixels,
            routs::PanelSurface->pixels};
}
// Copies only the pixels, not a surface's size or pitch, so the surfaces must still have the
// dimensions they had at Grab.
inline void Put(const Pixels& p) {
    routs::BackBuffer->pixels = p.back;
    routs::PrimarySurface->pixels = p.primary;
    routs::PanelSurface->pixels = p.panel;
}

// Draws the next screen of the game the way a new level does it, without the reveal.
inline void RedrawWithoutReveal() {
    // The flag is set only around the full redraw, so that the finished picture is presented once,
    // by PresentFrame. It is not a counter: it ends at 0 whatever it was before.
    routs::SuppressFlip = 1;
    routs::RedrawHandler(1);
    routs::SuppressFlip = 0;
    routs::PresentFrame();
}

// A headless display filled from noise pictures.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::ResetGameState();
        game::SeedRules(12345);
        // Each sheet has its own salt, so a copy from the wrong sheet shows as well as one from
        // the wrong place. Water and status are not keyed and never contain the key value.
        shell::maingame.gfx = Noise(routs::kGfxSheetMinWidth, routs::kGfxSheetMinHeight, 1, true);
        shell::maingame.water = Noise(routs::kWaterWidth, routs::kWaterHeight, 2, false);
        shell::maingame.fonts = Noise(routs::kFontSheetWidth, routs::kFontSheetHeight, 3, true);
        shell::maingame.frogs =
            Noise(routs::kFrogsSheetMinWidth, routs::kFrogsSheetMinHeight, 4, true);
        shell::maingame.status = Noise(routs::kStatusWidth, routs::kStatusHeight, 5, false);
        routs::ResetDisplayState();
        // Set after ResetDisplayState, so that the reset cannot undo them, and before InitDisplay,
        // which has to run headless.
        routs::DisplayHeadless = true;
        routs::DisplayReady = 1;
        shell::ResetInputState();
        shell::AppActive = 1;
        routs::InitDisplay();
        routs::TransitionStepMicros = 0;
        routs::RedrawHandler = game::RedrawGameScreen;
        // A level change inside a test then draws the new level at once through the handler set
        // above, with no transition in between.
        game::ShowNewLevel = RedrawWithoutReveal;
    }
    void TearDown() override {
        // The handler goes first, so that nothing during the shutdown can call RedrawGameScreen
        // while the surfaces are being taken down.
        routs::RedrawHandler = routs::NoRedraw;
        routs::ShutdownDisplay();
        routs::ResetDisplayState();
        game::ResetGameState();
        shell::ResetInputState();
    }

    // A new game at level index `lvl`, fully drawn.
    void StartGameAt(int16_t lvl) {
        // NewGame comes first because it starts the game afresh; the chosen level is then put in
        // place before SetUpLevel builds the field for it. The index counts from 0. Clearing the
        // held keys matters because a key held in the Ready phase would start play on the next
        // update.
        game::NewGame();
        game::level = lvl;
        game::retryLevel = false;
        game::SetUpLevel();
        shell::HeldKeys = 0;
        RedrawWithoutReveal();
    }
};

}  // namespace screentest
