// The program: start-up in a fixed order, the main loop between the menus and the game, and
// shut-down in the reverse order.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/input.h"
#include "core/rand.h"
#include "core/settings.h"
#include "core/shell.h"
#include "game/screen.h"
#include "game/session.h"
#include "main/playerview.h"
#include "main/submit.h"
#include "main/window.h"
#include "menues/controller.h"
#include "menues/highscore.h"
#include "menues/keys.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/mixer.h"
#include "platform/persist.h"
#include "platform/playerview.h"
#include "platform/signals.h"
#include "platform/textcode.h"
#include "platform/window.h"
#include "replay/format.h"
#include "replay/store.h"
#include "replay/verify.h"
#include "replay/watch.h"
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
// way out; not during a key capture, whose slot holds no key then. A highscore still without a
// name is written as a finished entry would keep it.
void SaveSettingsInPassing() {
    if (shell::KeyBeingBound == nullptr) menues::WithEntryNamed(shell::SaveSettings);
}

// The very end of every way out: the system volume back, SDL closed.
void Finish() {
    soundfx::CloseMasterVolume();
    platform::StopVolumeWatcher();
    platform::ShutdownVideo();
}

// --verify FILE: the rules alone, no window, no sound, no settings; the exit code.
int VerifyFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!replay::ReadRecordingFile(path, true, bytes, error)) {
        std::fprintf(stderr, "marivo: %s\n", error.c_str());
        return kExitUsage;
    }
    const replay::Verification v =
        replay::VerifyRecording(bytes.data(), bytes.size(), replay::kMaxFrames);
    if (v.verdict == replay::Verdict::Damaged) {
        std::fprintf(stderr, "marivo: %s: %s\n", path.c_str(), v.message.c_str());
        return kExitUsage;
    }
    std::printf("%s\n", replay::VerdictLine(v).c_str());
    if (v.verdict == replay::Verdict::Verified) return kExitNormal;
    std::fprintf(stderr, "marivo: %s\n", v.message.c_str());
    return kExitFailed;
}

// --submit URL [FILE]: the file is the word after the address, when there is one.
int SubmitCommand(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) != "--submit") continue;
        const std::string file = i + 2 < argc ? argv[i + 2] : "";
        if (i + 3 < argc) {
            std::fprintf(stderr, "marivo: nach --submit ADRESSE [DATEI] kommt nichts mehr\n");
            return kExitUsage;
        }
        return shell::SubmitToBoard(argv[i + 1], file);
    }
    return kExitUsage;
}

// --replay FILE: read before anything starts, so that a damaged file is told at once.
bool ReadReplayFile(const std::string& path, replay::Recording& recording) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!replay::ReadRecordingFile(path, true, bytes, error)) {
        std::fprintf(stderr, "marivo: %s\n", error.c_str());
        return false;
    }
    const replay::ReadOutcome read =
        replay::DecodeRecording(bytes.data(), bytes.size(), replay::kMaxFrames, recording);
    if (read.result != replay::ReadResult::Ok) {
        std::fprintf(stderr, "marivo: %s: %s\n", path.c_str(), read.message.c_str());
        return false;
    }
    return true;
}

// The banner's name for a file: its name without folder and ending.
std::string ReplayName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return platform::Cp1252FromUtf8(name);
}

// The journeys' frame log (VM_FRAME_LOG names a file): a line with G (a game) or R (a replay),
// the frame's number and a checksum of the screen without the replay's banner, for every drawn
// frame, so that a game and its replay can be compared picture by picture.
std::FILE* frameLog = nullptr;

void LogFrame(uint32_t frame) {
    const routs::Surface* screen = routs::PrimarySurface;
    if (!frameLog || !screen || screen->pixels.empty()) return;
    uint32_t h = 2166136261u;
    for (int y = 0; y < screen->height; ++y) {
        const bool bannerRow = y >= game::kWatchBannerY &&
                               y < game::kWatchBannerY + game::kWatchBannerHeight;
        const uint16_t* row = screen->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(screen->pitch);
        for (int x = 0; x < screen->width; ++x) {
            if (bannerRow && x >= game::kWatchBannerX &&
                x < game::kWatchBannerX + game::kWatchBannerWidth)
                continue;
            h = (h ^ row[x]) * 16777619u;
        }
    }
    std::fprintf(frameLog, "%c %u %08x\n", shell::WatchingReplay ? 'R' : 'G', frame, h);
    std::fflush(frameLog);
}

void OpenFrameLog() {
    const char* path = std::getenv("VM_FRAME_LOG");
    if (!path || !*path) return;
    frameLog = std::fopen(path, "a");
    if (frameLog) game::OnGameFrameDrawn = LogFrame;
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
int RunProgram(int argc, char** argv, const replay::Recording* watchOnly,
               const std::string& watchName) {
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
    platform::SetPlayerViewSource(shell::DescribePlayerView);
    if (!platform::EnterMainLoop()) EndIfSignalledDuringStartUp();
    shell::StartupComplete = 1;
    OpenFrameLog();

    if (watchOnly) {
        // The replay alone: no menus, and the settings are left as they were.
        replay::WatchRecording(*watchOnly, watchName);
        TakeDown();
        return kExitNormal;
    }

    bool afterGame = false;
    for (;;) {
        const int16_t r = menues::RunMenu(afterGame);
        if (r == kMenuQuit) break;
        if (r == kMenuStartGame) {
            const int16_t ended = game::RunGameSession();
            replay::KeepLastGame();
            if (ended == kSessionClosing) break;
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
        case shell::CommandLineAction::MissingFile:
            std::fprintf(stderr, "marivo: \"%s\" braucht %s\n\n%s", offending.c_str(),
                         offending == "--submit" ? "die Adresse der Weltrangliste"
                                                 : "den Namen einer Datei",
                         shell::UsageText().c_str());
            return kExitUsage;
        case shell::CommandLineAction::Submit: return SubmitCommand(argc, argv);
        case shell::CommandLineAction::Verify: return VerifyFile(offending);
        case shell::CommandLineAction::Replay:
        case shell::CommandLineAction::Play: break;
    }

    replay::Recording watched;
    const bool watchOnly =
        shell::CheckCommandLine(argc, argv, offending) == shell::CommandLineAction::Replay;
    if (watchOnly && !ReadReplayFile(offending, watched)) return kExitUsage;

    int code = kExitFailed;
    try {
        code = RunProgram(argc, argv, watchOnly ? &watched : nullptr, ReplayName(offending));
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
