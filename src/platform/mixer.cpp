// ALSA's simple mixer for the system master volume. A machine without a card fails at the
// attach at once; nothing is printed, the caller falls back to its own output gain.
#include "platform/mixer.h"

#include <alsa/asoundlib.h>

namespace platform {

namespace {

snd_mixer_t* MixerHandle = nullptr;      // the simple mixer of card "default", or none
snd_mixer_elem_t* MasterElem = nullptr;  // its "Master" element
long RawMin = 0;                         // the element's playback volume range
long RawMax = 0;
bool MonoElem = false;                     // one channel only
const SystemVolumeOps* TestOps = nullptr;  // a control installed by a test, or none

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

}  // namespace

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
    return Ops().open(channels);
}
bool ReadSystemVolume(uint16_t& left, uint16_t& right) {
    return Ops().read(left, right);
}
bool WriteSystemVolume(uint16_t left, uint16_t right) {
    return Ops().write(left, right);
}
void CloseSystemVolume() {
    Ops().close();
}

void UseSystemVolumeOps(const SystemVolumeOps* ops) {
    TestOps = ops;
}

}  // namespace platform
