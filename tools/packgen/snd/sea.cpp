// The sea ambience: slow swells of filtered noise with water lapping, as one seamless loop.
#include <algorithm>
#include <cmath>

#include "recipes.h"

namespace packgen::snd {

namespace {

constexpr double kLoopSeconds = 10.0;
constexpr double kPreRoll = 1.0;  // lets the filters and the reverb settle before the loop
constexpr double kCrossfade = 1.0;

// 0..1 swell made of whole cycles over the loop, so it repeats exactly at the seam.
double Swell(double t) {
    const double a = 0.5 + 0.5 * std::sin(kTwoPi * 3.0 * t / kLoopSeconds + 0.3);
    const double b = 0.5 + 0.5 * std::sin(kTwoPi * 5.0 * t / kLoopSeconds + 1.7);
    const double c = 0.5 + 0.5 * std::sin(kTwoPi * 2.0 * t / kLoopSeconds + 4.1);
    return 0.5 * a * a + 0.3 * b * b + 0.2 * c;
}

// The hiss of a breaking wave a little after each crest of the main swell; a slower cycle
// makes some waves break harder than others.
double Wash(double t) {
    const double s = std::sin(kTwoPi * 3.0 * t / kLoopSeconds + 0.3 - 0.5);
    const double strength = 0.55 + 0.45 * std::sin(kTwoPi * t / kLoopSeconds + 2.0);
    return strength * std::pow(std::max(0.0, s), 4.0);
}

// One lap of water against a pad: a short, soft burst of band-passed noise.
Signal Lap(Rng& rng) {
    const double length = 0.35;
    const double centre = rng.Range(450.0, 1100.0);
    const double q = rng.Range(1.2, 2.5);
    const double tau = rng.Range(0.04, 0.09);
    Signal s(Samples(length), 0.0);
    Svf band;
    double phase = 0.0;
    const double plip = rng.Uniform() < 0.4 ? rng.Range(700.0, 1300.0) : 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = Perc(t, 0.02, tau) * std::min(1.0, (length - t) / 0.05);
        s[i] = env * band.Run(rng.Bipolar(), centre * (1.0 - 0.3 * t / length), q, Svf::Band);
        if (plip > 0.0) {
            phase += plip * (1.0 + 1.2 * t) / kRate;
            s[i] += 0.25 * Perc(t - 0.03, 0.002, 0.015) * std::sin(kTwoPi * phase);
        }
    }
    LowPass(s, 2200.0);
    return s;
}

}  // namespace

Signal MakeSea() {
    Rng rng(34);
    const size_t loop = Samples(kLoopSeconds);
    const size_t pre = Samples(kPreRoll);
    const size_t fade = Samples(kCrossfade);
    Signal s(pre + loop + fade, 0.0);
    Svf body;
    Svf hiss;
    Svf hissTop;
    Svf rumble;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate - kPreRoll;
        const double sw = Swell(t);
        const double wash = Wash(t);
        const double n1 = rng.Bipolar();
        const double n2 = rng.Bipolar();
        const double swellPart = (0.25 + 0.75 * sw) * body.Run(n1, 220.0 + 480.0 * sw, 0.6, Svf::Low);
        const double washPart =
            0.4 * wash * hissTop.Run(hiss.Run(n2, 1300.0, 0.6, Svf::Band), 4500.0, 0.7, Svf::Low);
        const double low = 0.5 * rumble.Run(n2, 80.0, 0.7, Svf::Low);
        s[i] = swellPart + washPart + low;
    }
    Reverb(s, 0.2, 0.8, 0.5, 0.0);

    // The loop's start is crossfaded from what follows its end, so the last sample runs
    // straight into the first; equal-power weights keep the noise level steady.
    Signal out(loop, 0.0);
    for (size_t i = 0; i < loop; ++i) {
        if (i < fade) {
            const double x = static_cast<double>(i) / fade;
            out[i] = s[pre + i] * std::sin(0.5 * kPi * x) + s[pre + loop + i] * std::cos(0.5 * kPi * x);
        } else {
            out[i] = s[pre + i];
        }
    }
    // Laps go on top of the finished loop and wrap around its end, so a lap that starts just
    // before the seam carries on at the start.
    for (int k = 0; k < 18; ++k) {
        Signal lap = Lap(rng);
        Reverb(lap, 0.2, 0.7, 0.5, 0.2);
        const size_t at = static_cast<size_t>(rng.Uniform() * static_cast<double>(loop));
        const double gain = rng.Range(0.25, 0.6);
        for (size_t j = 0; j < lap.size(); ++j) out[(at + j) % loop] += gain * lap[j];
    }
    // A rumble-free low end: the filter runs over the loop once to settle, so its state at
    // the start is the one it has at the end and the seam stays smooth.
    Svf dc;
    for (double x : out) dc.Run(x, 25.0, 0.707, Svf::High);
    for (double& x : out) x = dc.Run(x, 25.0, 0.707, Svf::High);
    return out;
}

}  // namespace packgen::snd
