// The player's task for the page: a capture or a name entry wins over everything, a game's
// phase over its pause.
#include "main/playerview.h"

#include "core/input.h"
#include "core/settings.h"
#include "game/world.h"
#include "platform/textcode.h"

namespace shell {

namespace {

platform::PlayerTask GameTask() {
    using platform::PlayerTask;
    // "Game Over" takes its key even while paused, so the page offers the key, not the pause.
    if (game::phase == game::GameOver) return PlayerTask::GameOver;
    if (Paused != 0) return PlayerTask::Paused;
    if (game::phase == game::Ready) return PlayerTask::Ready;
    if (game::phase == game::Dying) return PlayerTask::Dying;
    return PlayerTask::Playing;
}

}  // namespace

void DescribePlayerView(platform::PlayerView& view) {
    using platform::PlayerTask;
    view.entryRow = 0;
    view.name.clear();
    view.effectsAudible = SettingsRecord.EffectsVolume > 0;
    if (KeyBeingBound) {
        view.task = PlayerTask::KeyCapture;
    } else if (NameEntryActive && EntryRow < 5) {
        view.task = PlayerTask::NameEntry;
        view.entryRow = EntryRow;
        view.name = platform::Utf8FromCp1252(SettingsRecord.HighscoreName[EntryRow].Get());
    } else if (InGame != 0) {
        view.task = GameTask();
    } else {
        view.task = PlayerTask::Menus;
    }
}

}  // namespace shell
