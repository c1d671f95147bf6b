// Synthesis toolkit: everything is plain double arithmetic with fixed seeds, so it repeats.
#include "dsp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace packgen::snd {

// Provides the building blocks for synthesised sound: unit conversions, seeded random numbers,
// oscillators, envelopes, filters, reverb, mixing and final level control. Signals are edited in
// place, and times in seconds become sample counts through Samples, which turns zero or negative
// times into 0. The oscillator, envelopes and single-step filters yield one value per call, while
// the Signal functions process a whole buffer. Rng and the filter classes carry state between
// calls, so their results depend on call order.
size_t Samples(double seconds) {
    return seconds <= 0.0 ? 0 : static_cast<size_t>(std::lround(seconds * kRate));
}

// Note 69 is 440 Hz and each 12 steps double it, so 81 gives 880 Hz.
double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

// SplitMix64: the state steps by an odd constant, so it visits all 2^64 values before repeating,
// and the shifts and multiplications scramble a copy of it.
uint64_t Rng::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result can
// be 0 but stays below 1.
double Rng::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::Bipolar() { return Uniform() * 2.0 - 1.0; }

double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

// Sums sine harmonics instead of drawing the wave's corners, which keeps partials below the
// aliasing limit. Phase counts in cycles and only its fraction matters. The early return for hz <=
// 0 also protects the loop, whose n * hz < top test would otherwise never fail.
double Oscillator(Wave wave, double phase, double hz, double bright) {
    const double w = kTwoPi * (phase - std::floor(phase));
    if (wave == Wave::Sine || hz <= 0.0) return std::sin(w);
    // Harmonics fade out between 35 % and 45 % of the rate, so a sweep never pops one in.
    const double top = 0.45 * kRate;
    const double fadeFrom = 0.35 * kRate;
    double sum = 0.0;
    double tilt = 1.0;
    // tilt is bright to the power n - 1, so the fundamental is unaffected. At hz = 0.1 * kRate,
    // harmonics 1 to 4 are summed, and the fourth, at 0.4 of the rate, is halved by edge.
    for (int n = 1; n * hz < top; ++n, tilt *= bright) {
        const bool odd = (n % 2) == 1;
        double amp = 0.0;
        switch (wave) {
            // The integer n / 2 flips the sign of every other odd harmonic: n = 1, 3, 5 give +1,
            // -1/9, +1/25.
            case Wave::Triangle: amp = odd ? ((n / 2) % 2 == 0 ? 1.0 : -1.0) / (n * n) : 0.0; break;
            case Wave::Square: amp = odd ? 1.0 / n : 0.0; break;
            case Wave::Saw: amp = 1.0 / n; break;
            case Wave::Sine: break;
        }
        if (amp == 0.0) continue;
        const double f = n * hz;
        const double edge = f > fadeFrom ? (top - f) / (top - fadeFrom) : 1.0;
        sum += amp * tilt * edge * std::sin(n * w);
    }
    // Scale so the fundamental-heavy shapes peak near 1.
    switch (wave) {
        case Wave::Triangle: return sum * 8.0 / (kPi * kPi);
        case Wave::Square: return sum * 4.0 / kPi * 0.85;
        case Wave::Saw: return sum * 2.0 / kPi * 0.85;
        case Wave::Sine: break;
    }
    return sum;
}

double Adsr::At(double t, double hold) const {
    if (t < 0.0) return 0.0;
    // A zero attack or decay fails its comparison, so neither division runs with a zero divisor.
    auto held = [this](double u) {
        if (u < attack) return u / attack;
        const double d = u - attack;
        if (d < decay) return 1.0 - (1.0 - sustain) * (d / decay);
        return sustain;
    };
    if (t < hold) return held(t);
    const double r = t - hold;
    if (r >= release) return 0.0;
    // The release starts from the level reached at hold, so a note let go during its attack does
    // not jump. With attack 0.1 and hold 0.05 it starts at 0.5, and halfway through the release it
    // is at 0.125.
    const double from = held(hold);
    const double x = 1.0 - r / release;
    return from * x * x;
}

// Linear rise to 1, then an exponential fall that reaches about 0.37 one tau after the peak.
double Perc(double t, double attack, double tau) {
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

double OnePoleLp::Run(double x, double hz) {
    const double a = 1.0 - std::exp(-kTwoPi * std::min(hz, 0.49 * kRate) / kRate);
    y_ += a * (x - y_);
    return y_;
}

double Svf::Run(double x, double hz, double q, Mode mode) {
    // The clamp keeps the tangent finite and positive, as it grows without bound towards half the
    // rate.
    const double g = std::tan(kPi * std::clamp(hz, 10.0, 0.45 * kRate) / kRate);
    const double k = 1.0 / std::max(q, 0.1);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    // Both integrator states are updated only after v1 and v2 have been computed from the old
    // ones.
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    switch (mode) {
        case Low: return v2;
        case Band: return v1;
        case High: return x - k * v1 - v2;
    }
    return v2;
}

namespace {

void RunSvf(Signal& s, double hz, double q, Svf::Mode mode) {
    // Each call starts from a silent filter, so a signal filtered in separate pieces would lose
    // continuity at the joins.
    Svf f;
    for (double& x : s) x = f.Run(x, hz, q, mode);
}

}  // namespace

void LowPass(Signal& s, double hz, double q) { RunSvf(s, hz, q, Svf::Low); }
void HighPass(Signal& s, double hz, double q) { RunSvf(s, hz, q, Svf::High); }
void BandPass(Signal& s, double hz, double q) { RunSvf(s, hz, q, Svf::Band); }

// Four damped combs run in parallel and two diffusing stages follow in series. The signal is
// lengthened by tail first, so the echoes have room to ring out. roomSize is the feedback gain and
// must stay below 1 for them to die away.
void Reverb(Signal& s, double wet, double roomSize, double damp, double tail) {
    // Mutually prime delays keep the echoes from lining up into a flutter.
    constexpr std::array<size_t, 4> kComb = {557, 593, 641, 677};
    constexpr std::array<size_t, 2> kAllpass = {277, 211};
    s.resize(s.size() + Samples(tail), 0.0);
    Signal out(s.size(), 0.0);
    for (size_t c = 0; c < kComb.size(); ++c) {
        Signal line(kComb[c], 0.0);
        size_t pos = 0;
        double low = 0.0;
        for (size_t i = 0; i < s.size(); ++i) {
            const double y = line[pos];
            low = y * (1.0 - damp) + low * damp;
            // The slot is read before it is overwritten, so the delay is exactly the line's
            // length. The 0.25 shares the input among the four combs.
            line[pos] = s[i] * 0.25 + low * roomSize;
            pos = (pos + 1) % line.size();
            out[i] += y;
        }
    }
    for (size_t len : kAllpass) {
        Signal line(len, 0.0);
        size_t pos = 0;
        for (double& x : out) {
            const double b = line[pos];
            // The line must store the incoming x before the next statement replaces it with the
            // output.
            line[pos] = x + b * 0.5;
            x = b - x * 0.5;
            pos = (pos + 1) % len;
        }
    }
    for (size_t i = 0; i < s.size(); ++i) s[i] += wet * out[i];
}

void MixInto(Signal& dst, const Signal& src, size_t at, double gain) {
    // dst only ever grows; the gap before a late src is filled with silence.
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0);
    for (size_t i = 0; i < src.size(); ++i) dst[at + i] += gain * src[i];
}

void MixAt(Signal& dst, const Signal& src, double seconds, double gain) {
    MixInto(dst, src, Samples(seconds), gain);
}

double SoftClip(double x, double knee) {
    const double a = std::fabs(x);
    if (a <= knee) return x;
    const double room = 1.0 - knee;
    // The curve leaves the knee with slope 1, so there is no kink, and approaches 1. With knee
    // 0.8, an input of 1.0 gives 0.8 + 0.2 * tanh(1), about 0.95. knee must be below 1.
    const double y = knee + room * std::tanh((a - knee) / room);
    return x < 0.0 ? -y : y;
}

void Limit(Signal& s, double ceiling, double release) {
    const size_t n = s.size();
    const size_t ahead = std::max<size_t>(1, Samples(0.002));
    Signal need(n);
    for (size_t i = 0; i < n; ++i) {
        const double a = std::fabs(s[i]);
        need[i] = a > ceiling ? ceiling / a : 1.0;
    }
    // Each gain is the mean of `ahead` window minima that all cover sample i, so it never
    // exceeds what sample i needs.
    Signal lowest(n);
    // Looks ahead so the gain starts falling before a peak arrives. With ceiling 0.9, a sample of
    // 1.8 needs 0.5, and that minimum spreads to the ahead - 1 samples before it.
    for (size_t i = 0; i < n; ++i) {
        double m = 1.0;
        for (size_t j = i; j < std::min(n, i + ahead); ++j) m = std::min(m, need[j]);
        lowest[i] = m;
    }
    const double rise = 1.0 - std::exp(-1.0 / (release * kRate));
    double sum = 0.0;
    double gain = 1.0;
    for (size_t i = 0; i < n; ++i) {
        sum += lowest[i];
        if (i >= ahead) sum -= lowest[i - ahead];
        // The first samples have fewer minima behind them, so they divide by i + 1.
        const double avg = sum / static_cast<double>(std::min(i + 1, ahead));
        // Gain drops at once with the average but recovers gradually, at the rate set by release.
        gain = std::min(avg, gain + (1.0 - gain) * rise);
        s[i] *= gain;
    }
}

void Fade(Signal& s, double inSeconds, double outSeconds) {
    const size_t n = s.size();
    const size_t in = std::min(n, Samples(inSeconds));
    const size_t out = std::min(n, Samples(outSeconds));
    // Raised-cosine ramp from 0. When in is 0 the loop does not run, so nothing is divided by it.
    for (size_t i = 0; i < in; ++i) s[i] *= 0.5 - 0.5 * std::cos(kPi * i / in);
    for (size_t i = 0; i < out; ++i) s[n - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * i / out);
}

void RemoveDc(Signal& s) {
    const size_t n = s.size();
    // For two samples the sine window is zero at both ends, leaving no weight to divide by.
    if (n < 3) {
        std::fill(s.begin(), s.end(), 0.0);
        return;
    }
    double sum = 0.0;
    double weight = 0.0;
    Signal w(n);
    for (size_t i = 0; i < n; ++i) {
        w[i] = std::sin(kPi * i / (n - 1));
        sum += s[i];
        weight += w[i];
    }
    const double k = sum / weight;
    // Subtracting a half-sine hump instead of a constant makes the sum zero while leaving the end
    // samples essentially unmoved. Three samples of 1 have k = 3 and become 1, -2, 1.
    for (size_t i = 0; i < n; ++i) s[i] -= k * w[i];
}

double Peak(const Signal& s) {
    double p = 0.0;
    for (double x : s) p = std::max(p, std::fabs(x));
    return p;
}

double LoudestRms(const Signal& s, double window) {
    const size_t w = std::max<size_t>(1, std::min(s.size(), Samples(window)));
    if (s.empty()) return 0.0;
    double acc = 0.0;
    for (size_t i = 0; i < w; ++i) acc += s[i] * s[i];
    double best = acc;
    for (size_t i = w; i < s.size(); ++i) {
        // Slides the window by adding the new square and dropping the oldest, avoiding a full sum
        // at each position.
        acc += s[i] * s[i] - s[i - w] * s[i - w];
        best = std::max(best, acc);
    }
    return std::sqrt(std::max(best, 0.0) / w);
}

void TrimTail(Signal& s, double belowPeakDb, double keep) {
    const double floor = Peak(s) * DbToGain(-belowPeakDb);
    size_t last = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > floor) last = i;
    // At 60 dB the floor is a thousandth of the peak. A silent signal leaves last at 0 and keeps
    // at most one sample plus keep; min stops the signal from growing.
    s.resize(std::min(s.size(), last + 1 + Samples(keep)));
}

}  // namespace packgen::snd
