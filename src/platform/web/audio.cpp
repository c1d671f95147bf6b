// The page's audio: a Web Audio processor node pulls our mixer's output. Browsers hold audio
// back until the player's first key or click; until then, and wherever the page gets no audio
// output, the mixer is run by the clock, so sounds end when they should.
#include "platform/audio.h"

#include <emscripten.h>

#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/web/webpage.h"

namespace platform {

namespace {

// Frames the processor node asks for at a time (about 46 ms).
constexpr int kNodeFrames = 2048;
// The most the clock makes up at once (after a long sleep nothing old is worth playing).
constexpr uint64_t kMostBehindFrames = kAudioRate / 4;

bool deviceOpen = false;                  // our side of the device is open
bool paused = false;                      // SetAudioPaused holds the output
uint64_t clockStartMicros = 0;            // when the clock-driven mix started counting
uint64_t clockFrames = 0;                 // frames the clock-driven mix has produced since
int16_t nodeBuffer[kNodeFrames * 2] = {}; // one request of the processor node
int16_t discard[1024 * 2] = {};           // the clock-driven mix goes nowhere

}  // namespace

EM_JS(int, vm_audio_open, (int rate, int frames), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try {
        if (!Module.vmAudio) {
            Module.vmAudio = new Context({sampleRate: rate});
            var resume = function() {
                if (Module.vmAudio && Module.vmAudio.state !== "running")
                    Module.vmAudio.resume().catch(function() {});
            };
            ["keydown", "mousedown", "pointerdown", "touchstart"].forEach(function(name) {
                window.addEventListener(name, resume, true);
            });
        }
        var context = Module.vmAudio;
        // Back from the background: the page was played with before, so it may sound again.
        if (context.state === "suspended") context.resume().catch(function() {});
        var node = context.createScriptProcessor(frames, 0, 2);
        node.onaudioprocess = function(event) {
            var out = event.outputBuffer;
            var n = out.length;
            var left = out.getChannelData(0), right = out.getChannelData(1);
            var ptr = _vm_web_mix_audio(n);
            Module.vmAudioBlocks = (Module.vmAudioBlocks || 0) + 1;
            if (!ptr) { left.fill(0); right.fill(0); return; }
            var pcm = new Int16Array(HEAPU8.buffer, ptr, n * 2);
            var peak = 0;
            for (var i = 0; i < n; i++) {
                var l = pcm[2 * i], r = pcm[2 * i + 1];
                left[i] = l / 32768;
                right[i] = r / 32768;
                peak = Math.max(peak, l < 0 ? -l : l, r < 0 ? -r : r);
            }
            // Blocks that carried sound and the loudest sample since a test last cleared it,
            // so the page's tests can hear what the volumes do to the output.
            if (peak > 0) Module.vmAudioHeard = (Module.vmAudioHeard || 0) + 1;
            Module.vmAudioPeak = Math.max(Module.vmAudioPeak || 0, peak);
        };
        node.connect(context.destination);
        Module.vmAudioNode = node;
        return 1;
    } catch (e) {
        console.warn("Vantrel Marivolant: kein Ton (" + e + ")");
        return 0;
    }
});

EM_JS(void, vm_audio_close, (), {
    if (Module.vmAudioNode) {
        Module.vmAudioNode.onaudioprocess = null;
        try { Module.vmAudioNode.disconnect(); } catch (e) {}
        Module.vmAudioNode = null;
    }
    if (Module.vmAudio && Module.vmAudio.state === "running") Module.vmAudio.suspend().catch(function() {});
});

EM_JS(int, vm_audio_running, (), {
    return Module.vmAudio && Module.vmAudio.state === "running" && Module.vmAudioNode ? 1 : 0;
});

namespace device {

bool IsOpen() { return deviceOpen; }
// One thread: the node's requests never run while the program changes the voices.
void Lock() {}
void Unlock() {}

}  // namespace device

namespace web {

void KeepAudioInTime() {
    if (!deviceOpen) return;
    const uint64_t now = Microseconds();
    if (paused || vm_audio_running()) {
        clockStartMicros = now;
        clockFrames = 0;
        return;
    }
    const uint64_t due = (now - clockStartMicros) * kAudioRate / 1000000u;
    if (due < clockFrames) return;
    uint64_t behind = due - clockFrames;
    if (behind > kMostBehindFrames) {
        clockFrames = due - kMostBehindFrames;
        behind = kMostBehindFrames;
    }
    while (behind > 0) {
        const size_t n = behind < 1024 ? static_cast<size_t>(behind) : 1024;
        MixVoicesLocked(discard, n);
        behind -= n;
        clockFrames += n;
    }
}

}  // namespace web

bool OpenAudioDevice() {
    if (deviceOpen) return true;
    if (!vm_audio_open(kAudioRate, kNodeFrames)) return false;
    deviceOpen = true;
    paused = false;
    clockStartMicros = Microseconds();
    clockFrames = 0;
    return true;
}

void CloseAudioDevice() {
    if (deviceOpen) vm_audio_close();
    deviceOpen = false;
    ClearVoices();
}

bool AudioDeviceOpen() { return deviceOpen; }

void SetAudioPaused(bool hold) { paused = hold; }

}  // namespace platform

// The processor node's request: `frames` frames of our mix, or null (silence) when there is
// nothing to play.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* vm_web_mix_audio(int frames) {
    using namespace platform;
    if (!deviceOpen || paused || frames <= 0 || frames > kNodeFrames) return nullptr;
    MixVoicesLocked(nodeBuffer, static_cast<size_t>(frames));
    return nodeBuffer;
}
