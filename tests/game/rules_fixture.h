// Shared fixture of the world and rules tests: a seeded generator, the sounds the rules asked
// for, counted level changes, and helpers that put the world into a known, calm state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/input.h"
#include "core/rand.h"
#include "game/rules.h"
#include "core/settings.h"
#include "game/screen.h"
#include "game/update.h"
#include "game/world.h"
#include "soundfx/sound.h"

namespace rulestest {

inline std::vector<int16_t> sounds;  // every effect the rules requested, in order
inline int levelChanges = 0;         // calls of the level-change seam

inline void RecordSound(int16_t number) { sounds.push_back(number); }
inline void CountLevelChange() { ++levelChanges; }

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        sounds.clear();
        levelChanges = 0;
        game::ResetGameState();
        game::SeedRules(12345);
        soundfx::ResetSoundState();
        shell::ResetInputState();
        soundfx::OnEffectRequested = RecordSound;
        game::ShowNewLevel = CountLevelChange;
    }
    void TearDown() override {
        game::ResetGameState();
        soundfx::ResetSoundState();
        shell::ResetInputState();
    }

    // A new game at level index `lv`, set up, with the recorded sounds cleared.
    static void StartAt(int lv) {
        game::NewGame();
        game::level = static_cast<int16_t>(lv);
        game::SetUpLevel();
        sounds.clear();
    }

    // Every pad full-grown and holding for a long time, no occupants, items or hazards: the
    // field of a rules test that should not be disturbed by the pads' life cycle.
    static void CalmField() {
        for (int c = 0; c < game::kMaxColumns; ++c) {
            for (int r = 0; r < game::kMaxRows; ++r) {
                game::cells[c][r] = {game::fullStage, 0, 10000, 0, 0, 0};
            }
        }
        game::emitterCount = 0;
        for (game::Emitter& e : game::emitters) e = {-1, -1};
        for (game::Hazard& h : game::hazards) h.direction = -1;
        for (game::Item& it : game::items) {
            it.column = -1;
            it.timer = 30000;
        }
        game::markerCount = 0;
        game::energyTick = 30000;
    }

    // The figure at rest on (c, r) in phase Playing.
    static void RestAt(int c, int r) {
        game::phase = game::Playing;
        game::playerColumn = static_cast<int16_t>(c);
        game::playerRow = static_cast<int16_t>(r);
        game::figureX = static_cast<int16_t>(c * game::cellWidth + game::cellWidth / 2);
        game::figureY = static_cast<int16_t>(r * game::cellHeight + game::cellHeight / 2);
        game::jumpStep = 0;
        game::doubleStep = 0;
        game::pendingMove = -1;
        game::moveDelay = 0;
    }

    // Runs UpdateGame until the figure rests again (at most `limit` frames); the frames run.
    static int FinishHop(int limit = 40) {
        int n = 0;
        while (game::jumpStep != 0 && n < limit) {
            game::UpdateGame();
            ++n;
        }
        return n;
    }

    static bool Played(int16_t number) {
        return std::find(sounds.begin(), sounds.end(), number) != sounds.end();
    }

    // An occupant on (c, r) acting as emitter k.
    static void PutEmitter(int k, int c, int r) {
        game::emitters[k] = {static_cast<int16_t>(c), static_cast<int16_t>(r)};
        game::cells[c][r].occupant = 1;
        game::emitterCount = static_cast<int16_t>(std::max<int>(game::emitterCount, k + 1));
    }
};

}  // namespace rulestest
