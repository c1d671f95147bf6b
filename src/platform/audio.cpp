// The SDL audio device. The game thread hands voices to the callback only under SDL's device
// lock; the callback never allocates, frees or touches a file.
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/audio_device.h"
#include "platform/mixer.h"

namespace platform {

namespace {

// Frames mixed per pass of the callback's loop.
constexpr size_t kChunkFrames = 1024;

// Owns an open SDL audio device; closing it waits for a running callback to return.
class DeviceHandle {
  public:
    DeviceHandle() = default;
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;
    ~DeviceHandle() { Reset(); }
    void Reset(SDL_AudioDeviceID id = 0) {
        if (id_ != 0) SDL_CloseAudioDevice(id_);
        id_ = id;
    }
    SDL_AudioDeviceID Get() const { return id_; }

  private:
    SDL_AudioDeviceID id_ = 0;
};

struct DeviceState {
    DeviceHandle device;                   // the open device, or none
    bool subsystemUp = false;              // SDL's audio started by us
    int16_t mixed[kChunkFrames * 2] = {};  // one chunk of finished output
};

// Built on first use and never destroyed, so it outlives every static finaliser that
// may still release voices while the program ends.
DeviceState& State() {
    static DeviceState* state = new DeviceState();
    return *state;
}

void SDLCALL AudioCallback(void* userdata, Uint8* stream, int len) {
    DeviceState& s = *static_cast<DeviceState*>(userdata);
    size_t frames = static_cast<size_t>(len) / (2 * sizeof(int16_t));
    while (frames > 0) {
        const size_t n = std::min(frames, kChunkFrames);
        MixVoicesLocked(s.mixed, n);
        std::memcpy(stream, s.mixed, 2 * n * sizeof(int16_t));
        stream += 2 * n * sizeof(int16_t);
        frames -= n;
    }
}

}  // namespace

namespace device {

bool IsOpen() { return State().device.Get() != 0; }

void Lock() {
    if (const SDL_AudioDeviceID id = State().device.Get()) SDL_LockAudioDevice(id);
}

void Unlock() {
    if (const SDL_AudioDeviceID id = State().device.Get()) SDL_UnlockAudioDevice(id);
}

}  // namespace device

// ---- Device ----

bool OpenAudioDevice() {
    DeviceState& s = State();
    if (s.device.Get() != 0) return true;
    // SDL's ALSA backend talks through the same library: keep it quiet as well.
    SilenceAlsaErrors();
    // Starting SDL's audio probes every backend (milliseconds); a failed open alone costs a
    // tenth of that. The subsystem therefore stays up between failed attempts, so a game
    // that retries on every sound request without a device stays cheap.
    if (!s.subsystemUp) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        s.subsystemUp = true;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = kAudioChannels;
    want.samples = kAudioPeriodFrames;
    want.callback = AudioCallback;
    want.userdata = &s;
    SDL_AudioSpec have{};
    // No format changes allowed: SDL converts for the hardware, our mix stays in one format.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) return false;
    s.device.Reset(id);
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void CloseAudioDevice() {
    DeviceState& s = State();
    s.device.Reset();  // the callback has returned for good after this
    ClearVoices();
    if (s.subsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.subsystemUp = false;
}

bool AudioDeviceOpen() {
    return State().device.Get() != 0;
}

void SetAudioPaused(bool paused) {
    if (State().device.Get() != 0) SDL_PauseAudioDevice(State().device.Get(), paused ? 1 : 0);
}

}  // namespace platform
