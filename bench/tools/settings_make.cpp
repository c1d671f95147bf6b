// Writes a settings file of the default settings with the three volumes given, for the
// measuring scripts that start the game at a chosen "Gesamt", "Meer" and "Sound". Its
// highscores are out of reach, so that leaving a game always leads straight to the menus.
//
//   settings_make FOLDER MASTER SEA EFFECTS      (steps 0..10; FOLDER/marivo.ini)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "core/shell.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: settings_make FOLDER MASTER SEA EFFECTS\n");
        return 2;
    }
    int steps[3];
    for (int i = 0; i < 3; ++i) {
        steps[i] = std::atoi(argv[2 + i]);
        if (steps[i] < 0 || steps[i] > 10) {
            std::fprintf(stderr, "settings_make: a step is 0..10\n");
            return 2;
        }
    }
    shell::ProgramFolder = shell::WindowsFolder = std::string(argv[1]) + "/";
    shell::SetDefaultSettings();
    shell::SettingsRecord.MasterVolume = static_cast<uint8_t>(steps[0]);
    shell::SettingsRecord.SeaVolume = static_cast<uint8_t>(steps[1]);
    shell::SettingsRecord.EffectsVolume = static_cast<uint8_t>(steps[2]);
    for (int row = 0; row < 5; ++row) shell::SettingsRecord.HighscoreScore[row] = 1000000;
    shell::SaveSettings();
    return shell::SettingsSaveFailed == 0 ? 0 : 1;
}
