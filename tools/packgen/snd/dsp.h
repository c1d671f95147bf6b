// Small deterministic synthesis toolkit: noise, oscillators, envelopes, filters, reverb, levels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace packgen::snd {

constexpr int kRate = 22050;               // every sound of the pack is 22050 Hz mono
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Signal = std::vector<double>;  // samples at kRate, full scale = 1.0

// Number of samples in `seconds` (rounded).
size_t Samples(double seconds);
// Frequency of a MIDI note number (69 = A 440 Hz).
double NoteHz(double midi);
// Linear gain of a level in dB.
double DbToGain(double db);

// Fixed-seed generator (splitmix64); the same seed always gives the same sequence.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    // Uniform in [0, 1).
    double Uniform();
    // Uniform in [-1, 1).
    double Bipolar();
    // Uniform in [lo, hi).
    double Range(double lo, double hi);

private:
    uint64_t state_;
};

// Waveforms for Oscillator; the harmonic ones are built from sines below Nyquist.
enum class Wave { Sine, Triangle, Square, Saw };

// Band-limited sample of `wave` at `phase` (cycles) for a tone of `hz`; `bright` (0..1] tilts
// the upper harmonics down so squares and saws sound soft.
double Oscillator(Wave wave, double phase, double hz, double bright = 1.0);

// Attack-decay-sustain-release level at time t of a note held for `hold` seconds.
struct Adsr {
    double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;
    double At(double t, double hold) const;
    // Total length of a note held for `hold` seconds, release included.
    double Length(double hold) const { return hold + release; }
};

// Percussive envelope: linear attack, then exponential decay with time constant `tau`.
double Perc(double t, double attack, double tau);

// One-pole low-pass (cutoff can change every sample).
class OnePoleLp {
public:
    double Run(double x, double hz);
private:
    double y_ = 0.0;
};

// State-variable filter (topology-preserving); stable under fast cutoff sweeps.
class Svf {
public:
    enum Mode { Low, Band, High };
    // Filters one sample with cutoff `hz` and resonance `q` (0.5 = gentle, 10 = ringing).
    double Run(double x, double hz, double q, Mode mode);
private:
    double ic1_ = 0.0, ic2_ = 0.0;
};

// Filters a whole signal with a fixed cutoff.
void LowPass(Signal& s, double hz, double q = 0.707);
void HighPass(Signal& s, double hz, double q = 0.707);
void BandPass(Signal& s, double hz, double q);

// Short room reverb (four damped combs into two allpasses); adds the wet part to the signal
// and grows it by `tail` seconds so the decay is kept.
void Reverb(Signal& s, double wet, double roomSize = 0.8, double damp = 0.3, double tail = 0.4);

// Adds `src` times `gain` into `dst` starting at sample `at`, growing `dst` when needed.
void MixInto(Signal& dst, const Signal& src, size_t at, double gain = 1.0);
// Adds at a time in seconds.
void MixAt(Signal& dst, const Signal& src, double seconds, double gain = 1.0);

// Gentle saturation for values past `knee` (keeps small values untouched, never exceeds 1).
double SoftClip(double x, double knee = 0.8);

// Look-ahead peak limiter: keeps every sample within `ceiling` with a 2 ms smooth gain drop
// ahead of each peak and a `release`-second recovery, so nothing is clipped or clicks.
void Limit(Signal& s, double ceiling, double release = 0.06);

// Raised-cosine fades at both ends.
void Fade(Signal& s, double inSeconds, double outSeconds);
// Removes the mean exactly, with a smooth window so the ends stay at zero.
void RemoveDc(Signal& s);
// Largest absolute sample.
double Peak(const Signal& s);
// RMS of the loudest `window`-second stretch (how loud a sound feels, not its tail).
double LoudestRms(const Signal& s, double window = 0.1);
// Drops the tail after the last sample above `belowPeakDb` dB under the peak, keeping `keep`
// seconds after it for the fade.
void TrimTail(Signal& s, double belowPeakDb, double keep);

}  // namespace packgen::snd
