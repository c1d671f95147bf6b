// Short effect sounds: clicks, buzzes, water, hits and item pickups.
#include <algorithm>
#include <cmath>

#include "instruments.h"
#include "recipes.h"

namespace packgen::snd {

namespace {

double TimeOf(size_t i) { return static_cast<double>(i) / kRate; }

// Smooth 0..1..0 hump over [0, 1].
double Hump(double x) { return x <= 0.0 || x >= 1.0 ? 0.0 : std::sin(kPi * x); }

// One water bubble: a sine whose pitch rises as it pops, decaying fast.
Signal Bubble(double hz, double tau, double rise) {
    const double length = tau * 5.0;
    Signal s(Samples(length), 0.0);
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = TimeOf(i);
        phase += hz * (1.0 + rise * t / length) / kRate;
        s[i] = Perc(t, 0.002, tau) * std::sin(kTwoPi * phase);
    }
    return s;
}

}  // namespace

Signal MakeTick(int variant) {
    constexpr double kPitch[] = {2400.0, 1800.0, 3000.0, 1400.0};
    const double hz = kPitch[std::clamp(variant, 0, 3)];
    Rng rng(100 + static_cast<uint64_t>(variant));
    Signal s(Samples(0.025), 0.0);
    Svf tone;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = TimeOf(i);
        s[i] = Perc(t, 0.0005, 0.004) * (std::sin(kTwoPi * hz * t) +
                                          0.3 * tone.Run(rng.Bipolar(), hz, 3.0, Svf::Band));
    }
    return s;
}

Signal MakeClick() {
    // A woodblock: a ringing band of noise plus two short resonances, dark enough to repeat.
    Rng rng(1);
    Signal s(Samples(0.04), 0.0);
    Svf body;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = TimeOf(i);
        const double knock = t < 0.002 ? rng.Bipolar() : 0.0;
        s[i] = 0.9 * body.Run(knock, 1150.0, 9.0, Svf::Band) +
               0.5 * Perc(t, 0.0008, 0.006) * std::sin(kTwoPi * 1150.0 * t) +
               0.2 * Perc(t, 0.0005, 0.0025) * std::sin(kTwoPi * 2650.0 * t);
    }
    LowPass(s, 5000.0);
    return s;
}

Signal MakeBuzz() {
    // Two low, rough buzzes; the second a little lower, like a shaken head.
    Signal out;
    constexpr double kHz[] = {98.0, 90.0};
    for (int b = 0; b < 2; ++b) {
        Signal s(Samples(0.14), 0.0);
        double p1 = 0.0, p2 = 0.0;
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = TimeOf(i);
            p1 += kHz[b] / kRate;
            p2 += kHz[b] * 1.06 / kRate;  // a near-semitone beat makes it rough
            const double env = std::min({1.0, t / 0.006, (0.14 - t) / 0.025});
            s[i] = env * (0.6 * Oscillator(Wave::Saw, p1, kHz[b], 0.95) +
                          0.4 * Oscillator(Wave::Square, p2, kHz[b] * 1.06, 0.9));
        }
        LowPass(s, 1400.0);
        MixAt(out, s, b * 0.2);
    }
    return out;
}

Signal MakeCoin() {
    // Two bright bell strikes a fourth apart, the second ringing out.
    Signal out;
    MixAt(out, RenderNote(Voice::Glock, NoteHz(91), 0.06, 0.7, 10), 0.0);
    MixAt(out, RenderNote(Voice::Glock, NoteHz(96), 0.3, 0.9, 11), 0.075);
    MixAt(out, RenderNote(Voice::Bell, NoteHz(96), 0.2, 0.25, 12), 0.075);
    Reverb(out, 0.25, 0.75, 0.35, 0.2);
    return out;
}

Signal MakeSplash() {
    Rng rng(11);
    const double length = 0.8;
    Signal s(Samples(length), 0.0);
    Svf spray;
    Svf body;
    double plop = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = TimeOf(i);
        // The spray's colour falls from bright to dull as the water settles.
        const double centre = 600.0 + 2200.0 * std::exp(-t / 0.09);
        const double n = rng.Bipolar();
        const double burst = Perc(t, 0.004, 0.11) * spray.Run(n, centre, 0.9, Svf::Band);
        const double rumble = 0.6 * Perc(t, 0.01, 0.18) * body.Run(n, 350.0, 0.7, Svf::Low);
        plop += (90.0 + 110.0 * std::exp(-t / 0.03)) / kRate;
        const double low = 0.7 * Perc(t, 0.003, 0.06) * std::sin(kTwoPi * plop);
        s[i] = burst + rumble + low;
    }
    // Bubbles rise for a while after the pad went under, fewer and softer later.
    for (int b = 0; b < 14; ++b) {
        const double at = 0.05 + 0.55 * std::pow(rng.Uniform(), 1.4);
        const double hz = rng.Range(450.0, 1400.0);
        const double level = 0.35 * (1.0 - at / 0.7) * rng.Range(0.5, 1.0);
        MixAt(s, Bubble(hz, rng.Range(0.012, 0.03), rng.Range(0.4, 0.9)), at, level);
    }
    LowPass(s, 5500.0);
    Reverb(s, 0.2, 0.7, 0.4, 0.15);
    return s;
}

Signal MakeHop() {
    // A spring: the pitch shoots up with a fast wobble and the level drops away.
    const double length = 0.15;
    Signal s(Samples(length), 0.0);
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = TimeOf(i);
        const double wobble = 1.0 + 0.07 * std::sin(kTwoPi * 32.0 * t) * std::exp(-t / 0.06);
        const double hz = (190.0 + 430.0 * (1.0 - std::exp(-t / 0.045))) * wobble;
        phase += hz / kRate;
        const double env = Perc(t, 0.003, 0.05) * std::min(1.0, (length - t) / 0.02);
        s[i] = env * Oscillator(Wave::Triangle, phase, hz);
    }
    LowPass(s, 3000.0);
    return s;
}

Signal MakeHit() {
    Signal out = Drum(85.0, 1.6, 0.26, 0.9, 13);
    LowPass(out, 1500.0);
    // The squeak: a short, wobbly whistle just after the impact.
    const double length = 0.13;
    Signal squeak(Samples(length), 0.0);
    double phase = 0.0;
    for (size_t i = 0; i < squeak.size(); ++i) {
        const double t = TimeOf(i);
        const double hz = 1350.0 + 550.0 * Hump(t / length) + 60.0 * std::sin(kTwoPi * 28.0 * t);
        phase += hz / kRate;
        squeak[i] = Hump(t / length) * (std::sin(kTwoPi * phase) + 0.2 * std::sin(2.0 * kTwoPi * phase));
    }
    MixAt(out, squeak, 0.04, 0.35);
    Reverb(out, 0.15, 0.6, 0.4, 0.1);
    return out;
}

Signal MakeWhoosh() {
    Rng rng(29);
    const double length = 0.65;
    Signal s(Samples(length), 0.0);
    Svf band;
    Svf air;
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = TimeOf(i) / length;
        // The band sweeps up and back down, passing by like a gust.
        const double centre = 350.0 * std::pow(9.0, Hump(std::pow(x, 0.8)));
        const double n = rng.Bipolar();
        const double env = std::pow(Hump(std::pow(x, 0.7)), 2.0);
        s[i] = env * (band.Run(n, centre, 1.6, Svf::Band) + 0.35 * air.Run(n, centre * 0.5, 0.7, Svf::Low));
    }
    return s;
}

Signal MakeTeleport() {
    // A cloud of trembling sines whose pitch climbs an octave, with a soft halo.
    constexpr double kRatios[] = {1.0, 1.25, 1.5, 2.0, 2.5, 3.0};
    constexpr double kTremolo[] = {19.0, 23.0, 27.0, 31.0, 21.0, 29.0};
    const double length = 0.75;
    Signal s(Samples(length), 0.0);
    double phase[6] = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = TimeOf(i);
        const double x = t / length;
        const double base = 800.0 * std::pow(4.0, x);
        double v = 0.0;
        for (int k = 0; k < 6; ++k) {
            phase[k] += base * kRatios[k] / kRate;
            const double trem = 0.5 + 0.5 * std::sin(kTwoPi * kTremolo[k] * t + k);
            v += trem * std::sin(kTwoPi * phase[k]) / (1.0 + 0.3 * k);
        }
        s[i] = v * std::pow(Hump(std::pow(x, 0.6)), 1.5);
    }
    Reverb(s, 0.4, 0.82, 0.3, 0.35);
    return s;
}

Signal MakeBoost() {
    // Two detuned saws swept up through a resonant low-pass that follows them, chopped fast.
    const double length = 0.45;
    Signal s(Samples(length), 0.0);
    Svf filter;
    double p1 = 0.0, p2 = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = TimeOf(i);
        const double x = t / length;
        const double hz = 140.0 * std::pow(12.0, std::pow(x, 0.8));
        p1 += hz / kRate;
        p2 += hz * 1.012 / kRate;
        double v = 0.5 * (Oscillator(Wave::Saw, p1, hz, 0.9) + Oscillator(Wave::Saw, p2, hz * 1.012, 0.9));
        v = filter.Run(v, hz * 3.0 + 400.0, 3.0, Svf::Low);
        const double chop = 0.7 + 0.3 * std::sin(kTwoPi * 26.0 * t);
        const double env = std::min({1.0, t / 0.01, (length - t) / 0.08});
        s[i] = env * chop * v;
    }
    Reverb(s, 0.15, 0.6, 0.4, 0.1);
    return s;
}

Signal MakeDeadly() {
    Rng rng(32);
    Signal out = Drum(52.0, 1.3, 0.9, 1.0, 320);
    // A low tritone drone and a rumble give the hit its menace.
    const double length = 0.95;
    Signal drone(Samples(length), 0.0);
    Svf rumble;
    double p1 = 0.0, p2 = 0.0;
    for (size_t i = 0; i < drone.size(); ++i) {
        const double t = TimeOf(i);
        const double bend = std::pow(2.0, -1.5 * t / length / 12.0);  // sagging slightly
        p1 += 55.0 * bend / kRate;
        p2 += 77.8 * bend / kRate;
        const double tone = 0.5 * Oscillator(Wave::Saw, p1, 55.0, 0.85) + 0.4 * Oscillator(Wave::Saw, p2, 77.8, 0.85);
        const double env = Perc(t, 0.01, 0.35) * std::min(1.0, (length - t) / 0.1);
        drone[i] = env * (tone + 0.8 * rumble.Run(rng.Bipolar(), 180.0, 0.7, Svf::Low));
    }
    LowPass(drone, 450.0);
    MixInto(out, drone, 0, 0.8);
    LowPass(out, 1200.0);
    Reverb(out, 0.35, 0.85, 0.5, 0.3);
    return out;
}

Signal MakeEnergy() {
    // A quick pentatonic run of small bells over a rising hum.
    constexpr double kRun[] = {79, 81, 84, 86, 88, 91, 93, 96};
    Signal out;
    for (int k = 0; k < 8; ++k)
        MixAt(out, RenderNote(Voice::Glock, NoteHz(kRun[k]), 0.05, 0.45 + 0.05 * k, 330 + static_cast<uint64_t>(k)),
              0.045 * k);
    const double length = 0.45;
    Signal hum(Samples(length), 0.0);
    double phase = 0.0;
    for (size_t i = 0; i < hum.size(); ++i) {
        const double t = TimeOf(i);
        const double hz = 330.0 * std::pow(4.0, t / length);
        phase += hz / kRate;
        hum[i] = Hump(t / length) * Oscillator(Wave::Triangle, phase, hz);
    }
    MixInto(out, hum, 0, 0.25);
    Reverb(out, 0.3, 0.8, 0.3, 0.3);
    return out;
}

}  // namespace packgen::snd
