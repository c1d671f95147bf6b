// ALSA's simple mixer for the system master volume. A machine without a card fails at the
// attach at once; nothing is printed, the caller falls back to its own output gain.
#include "platform/mixer.h"

#include "platform/volume_note.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <initializer_list>
#include <string>

namespace platform {

namespace {

snd_mixer_t* MixerHandle = nullptr;      // the simple mixer of card "default", or none
snd_mixer_elem_t* MasterElem = nullptr;  // its "Master" element
bool MonoElem = false;                   // one channel only
const SystemVolumeOps* TestOps = nullptr;  // a control installed by a test, or none
int WatcherSocket = -1;  // our end of the connection to the volume watcher, or none
pid_t WatcherPid = -1;   // the watcher process
int OpenChannels = 0;    // channels of the open control, 0 while closed
long RangeMin = 0;       // its raw range, in which everything below compares and is noted
long RangeMax = 0;
OwnVolume Own;           // what we wrote into the mixer and the player's level under it
int NoteFd = -1;         // the note of the player's level, open with the control, or none
std::string NoteFolder;  // the per-user data folder that keeps the note, or none

void QuietErrorHandler(const char*, int, const char*, int, const char*, ...) {}

bool AlsaOpen(int& channels, long& min, long& max) {
    SilenceAlsaErrors();
    if (MixerHandle != nullptr) return false;
    snd_mixer_t* handle = nullptr;
    if (snd_mixer_open(&handle, 0) < 0) return false;
    snd_mixer_elem_t* elem = nullptr;
    if (snd_mixer_attach(handle, "default") >= 0 &&
        snd_mixer_selem_register(handle, nullptr, nullptr) >= 0 && snd_mixer_load(handle) >= 0) {
        snd_mixer_selem_id_t* sid = nullptr;
        if (snd_mixer_selem_id_malloc(&sid) >= 0) {
            snd_mixer_selem_id_set_index(sid, 0);
            snd_mixer_selem_id_set_name(sid, "Master");
            elem = snd_mixer_find_selem(handle, sid);
            snd_mixer_selem_id_free(sid);
        }
    }
    long lo = 0;
    long hi = 0;
    if (elem == nullptr || !snd_mixer_selem_has_playback_volume(elem) ||
        snd_mixer_selem_get_playback_volume_range(elem, &lo, &hi) < 0 || hi <= lo) {
        snd_mixer_close(handle);
        return false;
    }
    MixerHandle = handle;
    MasterElem = elem;
    min = lo;
    max = hi;
    MonoElem = snd_mixer_selem_is_playback_mono(elem) != 0;
    channels = MonoElem ? 1 : 2;
    return true;
}

bool AlsaRead(long& left, long& right) {
    if (MasterElem == nullptr) return false;
    // Take in what other programs changed since the last look.
    snd_mixer_handle_events(MixerHandle);
    const snd_mixer_selem_channel_id_t first =
        MonoElem ? SND_MIXER_SCHN_MONO : SND_MIXER_SCHN_FRONT_LEFT;
    if (snd_mixer_selem_get_playback_volume(MasterElem, first, &left) < 0) return false;
    return MonoElem ||
           snd_mixer_selem_get_playback_volume(MasterElem, SND_MIXER_SCHN_FRONT_RIGHT, &right) >= 0;
}

bool AlsaWrite(long left, long right) {
    if (MasterElem == nullptr) return false;
    if (MonoElem) return snd_mixer_selem_set_playback_volume(MasterElem, SND_MIXER_SCHN_MONO, left) >= 0;
    bool ok = snd_mixer_selem_set_playback_volume(MasterElem, SND_MIXER_SCHN_FRONT_LEFT, left) >= 0;
    // Every further channel (surround lines) follows the second value.
    for (int c = SND_MIXER_SCHN_FRONT_RIGHT; c <= SND_MIXER_SCHN_LAST; ++c) {
        const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
        if (!snd_mixer_selem_has_playback_channel(MasterElem, channel)) continue;
        ok = snd_mixer_selem_set_playback_volume(MasterElem, channel, right) >= 0 && ok;
    }
    return ok;
}

void AlsaClose() {
    if (MixerHandle != nullptr) snd_mixer_close(MixerHandle);
    MixerHandle = nullptr;
    MasterElem = nullptr;
    MonoElem = false;
}

constexpr SystemVolumeOps kAlsaOps = {AlsaOpen, AlsaRead, AlsaWrite, AlsaClose};

const SystemVolumeOps& Ops() {
    return TestOps != nullptr ? *TestOps : kAlsaOps;
}

// What the mixer holds, as the rules compare it; a mono control counts its value twice.
bool ReadBoth(int channels, VolumePair& now) {
    if (!Ops().read(now.c[0], now.c[1])) return false;
    if (channels == 1) now.c[1] = now.c[0];
    return true;
}

// A value of the 16-bit scale in the control's own steps, and back.
VolumePair RawOf(int channels, uint16_t left, uint16_t right) {
    VolumePair raw{{ScaleFromMixer(left, RangeMin, RangeMax), ScaleFromMixer(right, RangeMin, RangeMax)}};
    if (channels == 1) raw.c[1] = raw.c[0];
    return raw;
}

void Scaled(VolumePair raw, uint16_t& left, uint16_t& right) {
    left = ScaleToMixer(raw.c[0], RangeMin, RangeMax);
    if (OpenChannels == 2) right = ScaleToMixer(raw.c[1], RangeMin, RangeMax);
}

// Puts a level back. A sound server lets the player go above the control's top (150 %),
// which the control can report but not be given: such a level comes back as the top.
bool WriteLevel(VolumePair level) {
    for (long& v : level.c) v = v < RangeMin ? RangeMin : v > RangeMax ? RangeMax : v;
    return Ops().write(level.c[0], level.c[1]);
}

// The last holder's end, for the game and for its watcher alike: where the mixer still holds
// a game's level, the player's goes back, and the note is cleared. While another copy holds
// the mixer, its level stays and so does the note.
void GiveBack(int channels, OwnVolume& own, int noteFd) {
    LockVolumeNote(noteFd, true);
    const VolumeNote note = ReadVolumeNote(noteFd);
    if (!OthersHoldVolume(noteFd)) {
        VolumePair now, back;
        if (ReadBoth(channels, now) && LevelToRestore(now, own, note, back)) WriteLevel(back);
        WriteVolumeNote(noteFd, VolumeNote{});
    }
    own.held = false;
    LockVolumeNote(noteFd, false);
}

// ---- The volume watcher ----

// What the watcher hears: our whole knowledge of the mixer after each change, before the
// mixer is written and after. Each message is 26 bytes: the kind, the held flag and six
// 32-bit values in the control's own steps (saved, last, pending).
constexpr char kState = 'V';
constexpr size_t kMessageSize = 26;

void TellWatcher(const OwnVolume& own) {
    if (WatcherSocket < 0) return;
    unsigned char m[kMessageSize] = {static_cast<unsigned char>(kState),
                                     static_cast<unsigned char>(own.held ? 1 : 0)};
    const VolumePair pairs[3] = {own.saved, own.last, own.pending};
    size_t at = 2;
    for (const VolumePair& p : pairs) {
        for (const long v : p.c) {
            const auto u = static_cast<uint32_t>(v);
            for (int b = 0; b < 4; ++b) m[at++] = static_cast<unsigned char>(u >> (8 * b));
        }
    }
    // Never blocks and never raises SIGPIPE: a watcher that is gone costs us nothing.
    while (::send(WatcherSocket, m, kMessageSize, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
           errno == EINTR) {
    }
}

OwnVolume DecodeState(const unsigned char* m) {
    OwnVolume own;
    own.held = m[1] != 0;
    VolumePair* pairs[3] = {&own.saved, &own.last, &own.pending};
    size_t at = 2;
    for (VolumePair* p : pairs) {
        for (long& v : p->c) {
            uint32_t u = 0;
            for (int b = 0; b < 4; ++b) u |= static_cast<uint32_t>(m[at++]) << (8 * b);
            v = static_cast<int32_t>(u);
        }
    }
    return own;
}

// The watcher's whole life: follow the messages until the connection closes, then give the
// player's level back if the game still held the mixer.
[[noreturn]] void RunWatcher(int fd) {
    // The one fork that outlives the game on purpose: it puts the volume back after the end.
    ::prctl(PR_SET_PDEATHSIG, 0);
    // A session of its own: a kill of the game's whole process group, or a terminal's
    // signals to it, must not take the watcher along before its job. Quiet and detached from
    // what the game held: no terminal, no files, no folder.
    ::setsid();
    for (const int sig : {SIGINT, SIGHUP, SIGQUIT, SIGTERM, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
        ::signal(sig, SIG_IGN);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (int std = 0; std <= 2; ++std) ::dup2(null, std);
    }
    if (fd > 3) ::close_range(3, static_cast<unsigned>(fd) - 1, 0);
    ::close_range(static_cast<unsigned>(fd) + 1, ~0u, 0);
    if (::chdir("/") != 0) {
        // Staying in the game's folder only keeps it busy; nothing else depends on it.
    }

    OwnVolume own;
    unsigned char m[kMessageSize];
    size_t have = 0;
    for (;;) {
        const ssize_t n = ::recv(fd, m + have, kMessageSize - have, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<size_t>(n);
        if (have < kMessageSize) continue;
        have = 0;
        if (m[0] == kState) own = DecodeState(m);
    }
    if (own.held) {
        int channels = 0;
        long min = 0, max = 0;
        if (Ops().open(channels, min, max)) {
            RangeMin = min;
            RangeMax = max;
            int noteFd = OpenVolumeNote(NoteFolder);
            GiveBack(channels, own, noteFd);
            CloseVolumeNote(noteFd);
            Ops().close();
        }
    }
    ::_exit(0);
}

}  // namespace

void SetVolumeNoteFolder(const std::string& folder) {
    NoteFolder = folder;
    // A relative folder (SDL takes a relative XDG_DATA_HOME as it is) is made whole here: the
    // watcher works from "/" and must open the same note as the game.
    if (folder.empty() || folder.front() == '/') return;
    char here[PATH_MAX];
    NoteFolder = ::getcwd(here, sizeof here) != nullptr ? std::string(here) + "/" + folder
                                                        : std::string();
}

bool StartVolumeWatcher() {
    if (WatcherSocket >= 0) return true;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    if (pid == 0) {
        ::close(ends[0]);
        RunWatcher(ends[1]);
    }
    ::close(ends[1]);
    WatcherSocket = ends[0];
    WatcherPid = pid;
    return true;
}

void StopVolumeWatcher() {
    if (WatcherSocket < 0) return;
    ::close(WatcherSocket);
    WatcherSocket = -1;
    constexpr int kTries = 100, kTryMicros = 5000;  // half a second at most
    for (int i = 0; i < kTries; ++i) {
        const pid_t r = ::waitpid(WatcherPid, nullptr, WNOHANG);
        if (r == WatcherPid || (r < 0 && errno != EINTR)) break;
        ::usleep(kTryMicros);
    }
    WatcherPid = -1;
}

void SilenceAlsaErrors() {
    static bool installed = false;
    if (installed) return;
    snd_lib_error_set_handler(QuietErrorHandler);
    installed = true;
}

uint16_t ScaleToMixer(long raw, long min, long max) {
    if (max <= min || raw <= min) return 0;
    if (raw >= max) return 65535;
    const long long span = static_cast<long long>(max) - min;
    return static_cast<uint16_t>(((static_cast<long long>(raw) - min) * 65535 + span / 2) / span);
}

long ScaleFromMixer(uint16_t value, long min, long max) {
    if (max <= min) return min;
    const long long span = static_cast<long long>(max) - min;
    return static_cast<long>(min + (static_cast<long long>(value) * span + 32767) / 65535);
}

bool OpenSystemVolume(int& channels) {
    long min = 0, max = 0;
    if (!Ops().open(channels, min, max)) return false;
    OpenChannels = channels;
    RangeMin = min;
    RangeMax = max;
    Own = OwnVolume{};
    NoteFd = OpenVolumeNote(NoteFolder);
    // A note with nobody holding the mixer: every copy that wrote it ended without giving
    // back, its watcher too (a kill of everything, a power cut of the session). Where the
    // mixer still holds their level, the player's comes back first.
    LockVolumeNote(NoteFd, true);
    const VolumeNote note = ReadVolumeNote(NoteFd);
    if (note.present && !OthersHoldVolume(NoteFd)) {
        VolumePair now, back;
        if (ReadBoth(channels, now) && LevelToRestore(now, OwnVolume{}, note, back))
            WriteLevel(back);
        WriteVolumeNote(NoteFd, VolumeNote{});
    }
    LockVolumeNote(NoteFd, false);
    return true;
}

bool ReadSystemVolume(uint16_t& left, uint16_t& right) {
    VolumePair now;
    if (OpenChannels == 0 || !ReadBoth(OpenChannels, now)) return false;
    Scaled(now, left, right);
    return true;
}

bool PlayerSystemVolume(uint16_t& left, uint16_t& right) {
    if (OpenChannels == 0) return false;
    LockVolumeNote(NoteFd, true);
    VolumePair now;
    const bool ok = ReadBoth(OpenChannels, now);
    const VolumePair player = PlayerLevel(now, Own, ReadVolumeNote(NoteFd));
    LockVolumeNote(NoteFd, false);
    if (ok) Scaled(player, left, right);
    return ok;
}

bool WriteSystemVolume(uint16_t left, uint16_t right) {
    if (OpenChannels == 0) return false;
    LockVolumeNote(NoteFd, true);
    VolumePair now;
    if (!ReadBoth(OpenChannels, now)) {
        LockVolumeNote(NoteFd, false);
        return false;
    }
    // What the player has in each channel now, noted before the mixer changes, and told to
    // the watcher, so that a kill at any point finds the level to put back. Everything is
    // kept in the control's own steps, so that it comes back exactly.
    VolumeNote note;
    note.present = true;
    note.saved = PlayerLevel(now, Own, ReadVolumeNote(NoteFd));
    note.set = RawOf(OpenChannels, left, right);
    note.was = now;
    WriteVolumeNote(NoteFd, note);
    if (!Own.held) Own.last = now;
    Own.held = true;
    Own.saved = note.saved;
    Own.pending = note.set;
    TellWatcher(Own);
    MarkHoldingVolume(NoteFd, true);
    const bool ok = Ops().write(note.set.c[0], note.set.c[1]);
    VolumePair after = note.set;
    if (ok && ReadBoth(OpenChannels, after) && after != note.set) {
        // A control that keeps coarser steps than it reports: compare with what it holds.
        note.set = after;
        WriteVolumeNote(NoteFd, note);
    }
    if (ok) Own.last = Own.pending = after;
    TellWatcher(Own);
    LockVolumeNote(NoteFd, false);
    return ok;
}

void GiveBackSystemVolume() {
    if (OpenChannels == 0 || !Own.held) return;
    GiveBack(OpenChannels, Own, NoteFd);
    TellWatcher(Own);
    MarkHoldingVolume(NoteFd, false);
}

bool HoldsSystemVolume() {
    return OpenChannels != 0 && Own.held;
}

void CloseSystemVolume() {
    GiveBackSystemVolume();
    OpenChannels = 0;
    RangeMin = RangeMax = 0;
    Own = OwnVolume{};
    CloseVolumeNote(NoteFd);
    Ops().close();
}

void UseSystemVolumeOps(const SystemVolumeOps* ops) {
    TestOps = ops;
}

}  // namespace platform
