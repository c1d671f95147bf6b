// ALSA's simple mixer for the system master volume. A machine without a card fails at the
// attach at once; nothing is printed, the caller falls back to its own output gain.
#include "platform/mixer.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace platform {

namespace {

snd_mixer_t* MixerHandle = nullptr;      // the simple mixer of card "default", or none
snd_mixer_elem_t* MasterElem = nullptr;  // its "Master" element
long RawMin = 0;                         // the element's playback volume range
long RawMax = 0;
bool MonoElem = false;                     // one channel only
const SystemVolumeOps* TestOps = nullptr;  // a control installed by a test, or none
int WatcherSocket = -1;  // our end of the connection to the volume watcher, or none
pid_t WatcherPid = -1;   // the watcher process
int OpenChannels = 0;    // channels of the open control, 0 while closed

void QuietErrorHandler(const char*, int, const char*, int, const char*, ...) {}

bool AlsaOpen(int& channels) {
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
    RawMin = lo;
    RawMax = hi;
    MonoElem = snd_mixer_selem_is_playback_mono(elem) != 0;
    channels = MonoElem ? 1 : 2;
    return true;
}

bool AlsaRead(uint16_t& left, uint16_t& right) {
    if (MasterElem == nullptr) return false;
    // Take in what other programs changed since the last look.
    snd_mixer_handle_events(MixerHandle);
    long raw = 0;
    const snd_mixer_selem_channel_id_t first =
        MonoElem ? SND_MIXER_SCHN_MONO : SND_MIXER_SCHN_FRONT_LEFT;
    if (snd_mixer_selem_get_playback_volume(MasterElem, first, &raw) < 0) return false;
    left = ScaleToMixer(raw, RawMin, RawMax);
    if (!MonoElem) {
        if (snd_mixer_selem_get_playback_volume(MasterElem, SND_MIXER_SCHN_FRONT_RIGHT, &raw) < 0) {
            return false;
        }
        right = ScaleToMixer(raw, RawMin, RawMax);
    }
    return true;
}

bool AlsaWrite(uint16_t left, uint16_t right) {
    if (MasterElem == nullptr) return false;
    if (MonoElem) {
        return snd_mixer_selem_set_playback_volume(MasterElem, SND_MIXER_SCHN_MONO,
                                                   ScaleFromMixer(left, RawMin, RawMax)) >= 0;
    }
    bool ok = snd_mixer_selem_set_playback_volume(MasterElem, SND_MIXER_SCHN_FRONT_LEFT,
                                                  ScaleFromMixer(left, RawMin, RawMax)) >= 0;
    // Every further channel (surround lines) follows the second value.
    for (int c = SND_MIXER_SCHN_FRONT_RIGHT; c <= SND_MIXER_SCHN_LAST; ++c) {
        const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
        if (!snd_mixer_selem_has_playback_channel(MasterElem, channel)) continue;
        ok = snd_mixer_selem_set_playback_volume(MasterElem, channel,
                                                 ScaleFromMixer(right, RawMin, RawMax)) >= 0 &&
             ok;
    }
    return ok;
}

void AlsaClose() {
    if (MixerHandle != nullptr) snd_mixer_close(MixerHandle);
    MixerHandle = nullptr;
    MasterElem = nullptr;
    RawMin = RawMax = 0;
    MonoElem = false;
}

constexpr SystemVolumeOps kAlsaOps = {AlsaOpen, AlsaRead, AlsaWrite, AlsaClose};

const SystemVolumeOps& Ops() {
    return TestOps != nullptr ? *TestOps : kAlsaOps;
}

// ---- The volume watcher ----

// What the watcher hears: the volume found at an opening, a value we set (as read back), a
// close. Each message is five bytes: the kind and two 16-bit values.
constexpr char kOpened = 'O', kSet = 'S', kClosed = 'C';
constexpr size_t kMessageSize = 5;

void TellWatcher(char kind, uint16_t left, uint16_t right) {
    if (WatcherSocket < 0) return;
    const unsigned char m[kMessageSize] = {
        static_cast<unsigned char>(kind), static_cast<unsigned char>(left & 0xFF),
        static_cast<unsigned char>(left >> 8), static_cast<unsigned char>(right & 0xFF),
        static_cast<unsigned char>(right >> 8)};
    // Never blocks and never raises SIGPIPE: a watcher that is gone costs us nothing.
    while (::send(WatcherSocket, m, kMessageSize, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
           errno == EINTR) {
    }
}

// Reads the control as the watcher compares it; a mono control counts both values alike.
bool ReadBoth(int channels, uint16_t& left, uint16_t& right) {
    if (!Ops().read(left, right)) return false;
    if (channels == 1) right = left;
    return true;
}

// The watcher's whole life: follow the messages until the connection closes, then put the
// volume back if we left it changed and nobody touched it since.
[[noreturn]] void RunWatcher(int fd) {
    // The one fork that outlives the game on purpose: it puts the volume back after the end.
    ::prctl(PR_SET_PDEATHSIG, 0);
    // Quiet and detached from what the game held: no terminal, no files, no folder. The
    // signals a terminal or a script sends to the whole group must not end it before its job.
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

    bool watching = false;  // the control is open and the game has not closed it
    uint16_t saved[2] = {0, 0}, last[2] = {0, 0};
    unsigned char m[kMessageSize];
    size_t have = 0;
    for (;;) {
        const ssize_t n = ::recv(fd, m + have, kMessageSize - have, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<size_t>(n);
        if (have < kMessageSize) continue;
        have = 0;
        const uint16_t left = static_cast<uint16_t>(m[1] | (m[2] << 8));
        const uint16_t right = static_cast<uint16_t>(m[3] | (m[4] << 8));
        if (m[0] == kOpened) {
            watching = true;
            saved[0] = last[0] = left;
            saved[1] = last[1] = right;
        } else if (m[0] == kSet) {
            last[0] = left;
            last[1] = right;
        } else if (m[0] == kClosed) {
            watching = false;
        }
    }
    if (watching && (last[0] != saved[0] || last[1] != saved[1])) {
        int channels = 0;
        if (Ops().open(channels)) {
            uint16_t now[2] = {0, 0};
            // Only our own value is undone: a player who changed the mixer keeps the change.
            if (ReadBoth(channels, now[0], now[1]) && now[0] == last[0] && now[1] == last[1])
                Ops().write(saved[0], saved[1]);
            Ops().close();
        }
    }
    ::_exit(0);
}

}  // namespace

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
    if (!Ops().open(channels)) return false;
    OpenChannels = channels;
    uint16_t left = 0, right = 0;
    if (ReadBoth(channels, left, right)) TellWatcher(kOpened, left, right);
    return true;
}
bool ReadSystemVolume(uint16_t& left, uint16_t& right) {
    return Ops().read(left, right);
}
bool WriteSystemVolume(uint16_t left, uint16_t right) {
    if (!Ops().write(left, right)) return false;
    // The watcher compares with what the control holds now, in the control's own steps.
    uint16_t nowLeft = left, nowRight = right;
    if (!ReadBoth(OpenChannels, nowLeft, nowRight) && OpenChannels == 1) nowRight = nowLeft;
    TellWatcher(kSet, nowLeft, nowRight);
    return true;
}
void CloseSystemVolume() {
    if (OpenChannels != 0) TellWatcher(kClosed, 0, 0);
    OpenChannels = 0;
    Ops().close();
}

void UseSystemVolumeOps(const SystemVolumeOps* ops) {
    TestOps = ops;
}

}  // namespace platform
