// The page's audio. An audio worklet plays our mixer's output on the browser's audio thread:
// the main thread mixes a little ahead whenever it wakes and posts the blocks over the
// worklet's port (no shared memory, which would need special server headers). Where a browser
// has no audio worklet a script processor node pulls the mix instead. Browsers hold audio back
// until the player's first key or click, so the audio context is made then; until then, and
// wherever the page gets no audio output, the mixer is run by the clock, so sounds end when
// they should.
#include "platform/audio.h"

#include <emscripten.h>

#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/web/audiolead.h"
#include "platform/web/webpage.h"

namespace platform {

namespace {

// Frames the script processor node asks for at a time (about 46 ms).
constexpr int kNodeFrames = 2048;
// The worklet's render quantum, how far ahead of it the main thread mixes (about 70 ms: a late
// timer or a slow frame on the main thread is not heard), and in batches of how much.
constexpr int kQuantum = 128;
constexpr int kLeadFrames = 3072;
constexpr int kBatchFrames = 1024;
// The most mixed for the worklet at once.
constexpr int kMostPushFrames = 4096;
// The most the clock makes up at once (after a long sleep nothing old is worth playing).
constexpr uint64_t kMostBehindFrames = kAudioRate / 4;

enum OutputPath { kNoOutput = 0, kNodePulls = 1, kWorkletTakes = 2 };

bool deviceOpen = false;                      // our side of the device is open
bool paused = false;                          // SetAudioPaused holds the output
uint64_t clockStartMicros = 0;                // when the clock-driven mix started counting
uint64_t clockFrames = 0;                     // frames the clock-driven mix has produced since
int16_t nodeBuffer[kNodeFrames * 2] = {};     // one request of the processor node
int16_t pushBuffer[kMostPushFrames * 2] = {}; // one block for the worklet
int16_t discard[1024 * 2] = {};               // the clock-driven mix goes nowhere
web::AudioLead lead(kLeadFrames, kBatchFrames, kQuantum, kMostPushFrames);
int leadOutput = 0;                           // the worklet output `lead` counts for
// With nothing to play for a while the output is let go of, so the browser's audio threads
// rest; the next sound connects it again and waits for it a moment before the clock takes over.
constexpr uint64_t kQuietBeforeRestMicros = 1000000;
constexpr uint64_t kMostWakeMicros = 250000;
bool resting = false;                         // the output was let go of for the quiet
uint64_t lastSoundMicros = 0;                 // when a voice last played
uint64_t wokenMicros = 0;                     // when the output was asked back

bool AnyVoicePlaying() {
    for (VoiceId v = 0; v < kMaxVoices; ++v) {
        if (VoicePlaying(v)) return true;
    }
    return false;
}

int Peak(const int16_t* pcm, size_t samples) {
    int peak = 0;
    for (size_t i = 0; i < samples; ++i) {
        const int v = pcm[i] < 0 ? -pcm[i] : pcm[i];
        if (v > peak) peak = v;
    }
    return peak;
}

}  // namespace

// Opens our side: the context and its output are made at the player's first key or click (a
// context made before it only earns the browser's warning), or at once when one was made.
EM_JS(int, vm_audio_open, (int rate, int frames), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    Module.vmAudioWanted = true;
    Module.vmAudioResting = false;
    if (!Module.vmAudioStart) {
        // One output at a time: the worklet where the browser has one, else the processor node.
        var connect = function() {
            var context = Module.vmAudio;
            if (!Module.vmAudioWanted || !context || Module.vmAudioNode || Module.vmAudioConnecting) return;
            var useNode = function() {
                if (!Module.vmAudioWanted || Module.vmAudioResting || Module.vmAudioNode) return;
                var node;
                try { node = context.createScriptProcessor(frames, 0, 2); } catch (e) {
                    console.info("Vantrel Marivolant: kein Ton (" + e + ")");
                    return;
                }
                node.onaudioprocess = function(event) {
                    var out = event.outputBuffer;
                    var n = out.length;
                    var left = out.getChannelData(0), right = out.getChannelData(1);
                    var ptr = _vm_web_mix_audio(n);
                    if (!ptr) { left.fill(0); right.fill(0); return; }
                    var pcm = new Int16Array(HEAPU8.buffer, ptr, n * 2);
                    for (var i = 0; i < n; i++) {
                        left[i] = pcm[2 * i] / 32768;
                        right[i] = pcm[2 * i + 1] / 32768;
                    }
                };
                node.connect(context.destination);
                Module.vmAudioNode = node;
                Module.vmAudioPath = "script-processor";
            };
            if (!context.audioWorklet || typeof AudioWorkletNode === "undefined") { useNode(); return; }
            Module.vmAudioConnecting = true;
            if (!Module.vmWorkletLoaded) Module.vmWorkletLoaded = context.audioWorklet.addModule("audio-worklet.js");
            Module.vmWorkletLoaded.then(function() {
                Module.vmAudioConnecting = false;
                if (!Module.vmAudioWanted || Module.vmAudioResting || Module.vmAudioNode) return;
                var node;
                try {
                    node = new AudioWorkletNode(context, "marivo-output",
                        {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
                } catch (e) {
                    useNode();
                    return;
                }
                node.vmStarved = 0;
                node.port.onmessage = function(event) {
                    node.vmStarved += (event.data.starved || 0) - (event.data.dropped || 0);
                };
                node.connect(context.destination);
                Module.vmAudioNode = node;
                Module.vmAudioOutputs = (Module.vmAudioOutputs || 0) + 1;
                Module.vmAudioPath = "worklet";
            }, function(error) {
                // A host that lacks the worklet's file still gets sound, the older way.
                Module.vmAudioConnecting = false;
                console.info("Vantrel Marivolant: Ton ohne Audio-Worklet (" + error + ")");
                useNode();
            });
        };
        Module.vmAudioStart = function() {
            try {
                if (!Module.vmAudio) Module.vmAudio = new Context({sampleRate: rate, latencyHint: "playback"});
                if (Module.vmAudio.state !== "running") Module.vmAudio.resume().catch(function() {});
                connect();
            } catch (e) {
                console.info("Vantrel Marivolant: kein Ton (" + e + ")");
            }
        };
        ["keydown", "mousedown", "pointerdown", "pointerup", "touchend"].forEach(function(name) {
            window.addEventListener(name, function() {
                if (Module.vmAudioWanted && !Module.vmAudioResting) Module.vmAudioStart();
            }, true);
        });
    }
    // Back from the background: the page was played with before, so it may sound again.
    if (Module.vmAudio) Module.vmAudioStart();
    return 1;
});

// Lets go of the output and suspends the context: the browser's audio threads then rest.
// Opening again, or vm_audio_wake, connects anew.
EM_JS(void, vm_audio_close, (int rest), {
    Module.vmAudioWanted = !!rest;
    Module.vmAudioResting = !!rest;
    var node = Module.vmAudioNode;
    if (node) {
        if (node.port) { node.port.onmessage = null; node.port.close(); }
        else node.onaudioprocess = null;
        try { node.disconnect(); } catch (e) {}
        Module.vmAudioNode = null;
    }
    if (Module.vmAudio && Module.vmAudio.state === "running") Module.vmAudio.suspend().catch(function() {});
});

EM_JS(void, vm_audio_wake, (), {
    Module.vmAudioResting = false;
    if (Module.vmAudio && Module.vmAudioWanted) Module.vmAudioStart();
});

// Which output plays now (OutputPath).
EM_JS(int, vm_audio_path, (), {
    var context = Module.vmAudio, node = Module.vmAudioNode;
    if (!node || !context || context.state !== "running") return 0;
    return node.port ? 2 : 1;
});

// The worklet's output: its number, its clock in frames and its net starved frames.
EM_JS(int, vm_audio_output, (), { return Module.vmAudioOutputs || 0; });
EM_JS(double, vm_audio_clock_frames, (), {
    return Module.vmAudio ? Module.vmAudio.currentTime * Module.vmAudio.sampleRate : 0;
});
EM_JS(double, vm_audio_starved_frames, (), {
    return Module.vmAudioNode && Module.vmAudioNode.vmStarved || 0;
});

// Hands a block to the worklet (its memory moves with the message), and keeps the loudest
// sample since the page's tests last cleared it, so they can hear what the volumes do.
EM_JS(void, vm_audio_post, (const int16_t* pcm, int frames, int peak), {
    var node = Module.vmAudioNode;
    if (!node || !node.port) return;
    var block = HEAP16.slice(pcm >> 1, (pcm >> 1) + frames * 2);
    node.port.postMessage(block, [block.buffer]);
    if (peak > 0) Module.vmAudioHeard = (Module.vmAudioHeard || 0) + 1;
    Module.vmAudioPeak = Math.max(Module.vmAudioPeak || 0, peak);
});

EM_JS(void, vm_audio_heard, (int peak), {
    if (peak > 0) Module.vmAudioHeard = (Module.vmAudioHeard || 0) + 1;
    Module.vmAudioPeak = Math.max(Module.vmAudioPeak || 0, peak);
});

namespace device {

bool IsOpen() { return deviceOpen; }
// One thread: the mix runs only where the program waits, never while it changes the voices.
void Lock() {}
void Unlock() {}

}  // namespace device

namespace web {

void KeepAudioInTime() {
    if (!deviceOpen) return;
    const uint64_t now = Microseconds();
    const bool sounding = AnyVoicePlaying();
    if (sounding) {
        lastSoundMicros = now;
        if (resting) {
            resting = false;
            wokenMicros = now;
            vm_audio_wake();
        }
    }
    int path = paused ? kNoOutput : vm_audio_path();
    if (path != kNoOutput && !resting && now - lastSoundMicros > kQuietBeforeRestMicros) {
        resting = true;
        vm_audio_close(1);
        path = kNoOutput;
    }
    // Asked back for a sound: the sound waits for the output instead of being run away.
    if (path == kNoOutput && !resting && now - wokenMicros < kMostWakeMicros) {
        clockStartMicros = now;
        clockFrames = 0;
        return;
    }
    if (paused || path != kNoOutput) {
        clockStartMicros = now;
        clockFrames = 0;
    }
    if (paused || path == kNodePulls) return;
    if (path == kWorkletTakes) {
        const int output = vm_audio_output();
        if (output != leadOutput) {
            leadOutput = output;
            lead.Restart();
        }
        const int frames = lead.Due(vm_audio_clock_frames(), vm_audio_starved_frames());
        if (frames <= 0) return;
        MixVoicesLocked(pushBuffer, static_cast<size_t>(frames));
        vm_audio_post(pushBuffer, frames, Peak(pushBuffer, static_cast<size_t>(frames) * 2));
        lead.Posted(frames);
        return;
    }
    // Nothing plays: nothing to run by the clock either.
    if (!sounding) {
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
    resting = false;
    lastSoundMicros = wokenMicros = Microseconds();
    clockStartMicros = Microseconds();
    clockFrames = 0;
    return true;
}

void CloseAudioDevice() {
    if (deviceOpen) vm_audio_close(0);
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
    vm_audio_heard(Peak(nodeBuffer, static_cast<size_t>(frames) * 2));
    return nodeBuffer;
}
