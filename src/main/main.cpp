// The program: start-up in a fixed order, the main loop between the menus and the game, and
// shut-down in the reverse order.
#include <cstdio>
#include <ctime>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/input.h"
#include "core/rand.h"
#include "core/settings.h"
#include "core/shell.h"
#include "game/session.h"
#include "main/window.h"
#include "menues/controller.h"
#include "menues/keys.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/mixer.h"
#include "platform/persist.h"
#include "platform/signals.h"
#include "platform/window.h"
#include "routs/display.h"
#include "routs/picpack.h"
#include "soundfx/sound.h"
#include "soundfx/soundpack.h"
#include "soundfx/volume.h"

namespace {

constexpr int kExitNormal = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;  // an unknown option, as command-line tools answer
constexpr int kPictureEntries = 7;
constexpr int kSoundNumbers = 35;

// The menus' results and the game session's "the program is being closed".
constexpr int16_t kMenuQuit = 1, kMenuStartGame = 2, kSessionClosing = 1;

// S2..S6: takes down whatever was set up; every step skips what does not exist.
void TakeDown() {
    shell::AppActive = 0;
    routs::DisplayReady = 0;
    routs::ShutdownDisplay();
    shell::DestroyGameWindow();

    // The hidden form: hidden, messages handled once, closed (which only posts the quit
    // command), then released with its pictures.
    shell::ProcessMessages();
    shell::FormClose();
    shell::maingame = shell::Tmaingame{};
    for (int i = 0; i < 51; ++i) shell::ProcessMessages();

    if (routs::PicturePackState > 0) routs::ClosePicturePack();

    soundfx::StopSound(-1);
    soundfx::ReleaseSoundDevice();
    soundfx::CloseSoundPack();
    soundfx::CloseMasterVolume();
    // The process error mode has no counterpart here; nothing to put back.
}

// Writes the settings while the program runs, for a platform whose programs can end without a
// way out; not during a key capture, whose slot holds no key then.
void SaveSettingsInPassing() {
    if (shell::KeyBeingBound == nullptr) shell::SaveSettings();
}

// The very end of every way out: the system volume back, SDL closed.
void Finish() {
    soundfx::CloseMasterVolume();
    platform::StopVolumeWatcher();
    platform::ShutdownVideo();
}

// A signal that came after start-up changed the system volume ends the program here, with
// everything put back as on the other ways out of a start-up; the settings are not written.
void EndIfSignalledDuringStartUp() {
    const int sig = platform::StartUpSignal();
    if (sig == 0) return;
    TakeDown();
    Finish();
    platform::EndBySignal(sig);
}

// Start-up, main loop and shut-down; the exit code.
int RunProgram(int argc, char** argv) {
    shell::EventHook = shell::HandleEvent;  // the message loop feeds the window procedure
    shell::AppActive = 0;
    shell::SeedRandom(static_cast<uint32_t>(platform::Microseconds()) ^
                      static_cast<uint32_t>(std::time(nullptr)));
    shell::Paused = 0;
    shell::StartupComplete = 0;
    shell::InGame = 0;
    shell::DebugMode = 0;
    routs::RedrawHandler = routs::NoRedraw;

    // Before SDL starts its threads: SDL leaves the signals alone once they have a handler,
    // and the watcher is a fork of this process, which takes the note's folder along.
    platform::CatchQuitSignals();
    shell::FindFolders();
    platform::SetVolumeNoteFolder(platform::UserDataFolder());
    platform::StartVolumeWatcher();

    // SDL's video starts this early so that the pack messages can show a box.
    platform::InitVideo();
    shell::FormCreate();
    shell::maingame.caption = std::string("Vantrel Marivolant v") + shell::kVersionText;

    shell::PendingCommand = 0;
    shell::LoadSettings();
    shell::ParseCommandLine(argc, argv);

    // A broken sound pack is reported there; the game goes on without sound.
    soundfx::LoadSoundPack(shell::DataFolder + "marivo.snd", true);

    routs::OpenPicturePack(shell::DataFolder + "marivo.gfx");
    if (routs::PicturePackState < 2) {
        platform::ShowMessageBox("Fehler!", "Ich kann die Grafiken nicht laden !");
        routs::ClosePicturePack();
        soundfx::CloseSoundPack();
        return kExitFailed;  // nothing else was set up; the settings stay as they were
    }

    if (shell::SoftwarePointer == 1) platform::ShowSystemPointer(false);

    soundfx::SeaAttenuation = soundfx::VolumeStepToAttenuation(shell::SettingsRecord.SeaVolume);
    soundfx::EffectsAttenuation =
        soundfx::VolumeStepToAttenuation(shell::SettingsRecord.EffectsVolume);

    // From here on start-up changes the system: a signal waits for the next step, which puts
    // the volume back before it ends the program.
    platform::DeferStartUpSignals();
    soundfx::OpenMasterVolume();
    // A first start (or a rejected file) keeps the desktop about as loud as the player left
    // it: "Gesamt" begins at the step nearest the player's level (the louder channel, as a
    // desktop's volume slider shows it), and a quiet desktop is never made silent.
    uint16_t left = 0, right = 0;  // a mono control leaves `right` as it is
    if (shell::SettingsMissing == 1 && soundfx::GetPlayerMasterVolume(left, right)) {
        shell::SettingsRecord.MasterVolume = soundfx::VolumeStepNearest(left > right ? left : right);
    }
    const uint16_t master = soundfx::VolumeStepToMixer(shell::SettingsRecord.MasterVolume);
    soundfx::SetMasterVolume(master, master);

    for (int16_t i = 0; i < kPictureEntries; ++i) {
        if (!routs::LoadPackedPicture(*shell::PictureHolder(i), i)) {
            TakeDown();  // no message, and the settings are not written
            return kExitFailed;
        }
    }

    EndIfSignalledDuringStartUp();
    shell::ProcessMessages();

    shell::CreateGameWindow(100, 50);
    if (!platform::HasGameWindow()) {
        TakeDown();
        return kExitFailed;
    }

    routs::DisplayReady = 1;
    routs::InitDisplay();
    shell::AppActive = 1;
    EndIfSignalledDuringStartUp();

    soundfx::InitSoundDevice();
    for (int16_t n = 0; n < kSoundNumbers; ++n) soundfx::LoadStaticSound(n);

    platform::SetSettingsWriter(SaveSettingsInPassing);
    if (!platform::EnterMainLoop()) EndIfSignalledDuringStartUp();
    shell::StartupComplete = 1;

    bool afterGame = false;
    for (;;) {
        const int16_t r = menues::RunMenu(afterGame);
        if (r == kMenuQuit) break;
        if (r == kMenuStartGame) {
            if (game::RunGameSession() == kSessionClosing) break;
            afterGame = true;
        } else {
            afterGame = false;
        }
    }

    // A key capture cut short by closing the window gets its old key back before saving.
    menues::RestoreInterruptedCapture();
    shell::SaveSettings();
    TakeDown();
    return kExitNormal;
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version answer before anything starts: no display, no sound, no settings.
    std::string offending;
    switch (shell::CheckCommandLine(argc, argv, offending)) {
        case shell::CommandLineAction::Help:
            std::fputs(shell::UsageText().c_str(), stdout);
            return kExitNormal;
        case shell::CommandLineAction::Version:
            std::printf("%s %s\n", shell::kProductName, shell::kFullVersion);
            return kExitNormal;
        case shell::CommandLineAction::Unknown:
            std::fprintf(stderr, "marivo: unbekannte Option \"%s\"\n\n%s", offending.c_str(),
                         shell::UsageText().c_str());
            return kExitUsage;
        case shell::CommandLineAction::Play: break;
    }

    int code = kExitFailed;
    try {
        code = RunProgram(argc, argv);
    } catch (const routs::DisplayError& error) {
        // The display took the devices down itself before it raised the error.
        platform::ShowMessageBox(shell::kProductName, error.what());
    } catch (const std::exception& error) {
        shell::applicationexception(error);
    } catch (...) {
        shell::applicationexception(std::runtime_error("Unbekannter Fehler"));
    }
    Finish();
    // A quit asked by a signal ends by that signal once everything is put away, so that the
    // script or shell that started us sees it (a Ctrl+C stops "marivo; next" too).
    const int sig = platform::QuitSignal();
    if (code == kExitNormal && sig != 0) {
        std::fflush(nullptr);
        platform::EndBySignal(sig);
    }
    return code;
}
