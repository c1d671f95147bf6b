// What the player is asked for at the moment, for a page that offers controls of its own: a
// touch screen's buttons and hints, a text field that opens a phone's keyboard.
#pragma once

#include <string>

namespace platform {

enum class PlayerTask {
    Menus,       // choosing on a menu page
    NameEntry,   // typing a name into the highscores
    KeyCapture,  // the key binding page waits for a key
    Ready,       // a level waits for the first direction
    Playing,
    Dying,       // a life is being lost
    Paused,
    GameOver,    // "Game Over" waits for a key
};

struct PlayerView {
    PlayerTask task = PlayerTask::Menus;
    int entryRow = 0;             // the highscore row being named (NameEntry)
    bool effectsAudible = true;   // the "Sound" volume is above 0
    std::string name;             // the name typed so far, UTF-8 (NameEntry)

    bool operator==(const PlayerView& other) const {
        return task == other.task && entryRow == other.entryRow &&
               effectsAudible == other.effectsAudible && name == other.name;
    }
    bool operator!=(const PlayerView& other) const { return !(*this == other); }
};

// The routine that describes the player's task; the web platform asks it on every poll and
// tells the page when the answer changes. The desktop has no page and never asks.
void SetPlayerViewSource(void (*describe)(PlayerView& view));

}  // namespace platform
