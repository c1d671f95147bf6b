// Instrument voices: each note is drawn sample by sample from oscillators and envelopes.
#include "instruments.h"

#include <algorithm>
#include <cmath>

namespace packgen::snd {

namespace {

// A sine partial: frequency ratio to the note, level and decay time constant.
struct Partial {
    double ratio;
    double level;
    double tau;
};

// Struck or plucked bars and tines: a sum of decaying sine partials, cut after the hold.
Signal Partials(double hz, double hold, double velocity, const std::vector<Partial>& partials,
                double attack, double ring) {
    const double release = 0.08;
    // The buffer holds the note, its ring and the damping stretch, so the fade below has room to
    // reach zero. With hold 0.06 and ring 0.6 that is 0.74 s, or 16317 samples.
    Signal s(Samples(hold + ring + release), 0.0);
    for (const Partial& p : partials) {
        const double f = hz * p.ratio;
        // Partials above 9922.5 Hz are skipped, since past Nyquist (11025 Hz) they would fold back
        // as wrong pitches. For note 96 (2093 Hz) a ratio of 5.4 gives about 11300 Hz and is
        // dropped, while 2.76 gives about 5777 Hz and stays.
        if (f > 0.45 * kRate) continue;
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            s[i] += p.level * Perc(t, attack, p.tau) * std::sin(kTwoPi * f * t);
        }
    }
    // Damped once the note is over, like a hand on the bar.
    const double stop = hold + ring;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        if (t > stop) s[i] *= std::max(0.0, 1.0 - (t - stop) / release);
        s[i] *= velocity;
    }
    return s;
}

// Karplus-Strong string: a noise burst circulating in a tuned, slightly lossy delay line.
Signal String(double hz, double hold, double velocity, double bright, double t60,
              uint64_t seed) {
    Rng rng(seed);
    // Loop length in samples, fractional so that the pitch is exact: 220.5 Hz has a period of 100
    // samples and gets a delay of 99.5. The floor of 2 keeps the feedback read on samples already
    // written; it takes effect above 8820 Hz.
    const double delay = std::max(2.0, kRate / hz - 0.5);  // the averaging adds half a sample
    const size_t burst = static_cast<size_t>(delay) + 1;
    // Gain for one trip round the loop, chosen so that t60 * hz trips multiply to 0.001 (-60 dB).
    // At 220.5 Hz and 1.6 s that is about 353 trips at 0.981 each. The averaging in the loop makes
    // high harmonics die sooner.
    const double loss = std::exp(std::log(0.001) / (t60 * hz));
    const double mute = 0.08;
    Signal s(Samples(hold + mute), 0.0);
    // A dull pick: the burst is low-passed twice, or the string starts with a hiss.
    Svf tone1;
    Svf tone2;
    const double pick = 1200.0 + 4000.0 * bright;
    for (size_t n = 0; n < s.size(); ++n) {
        double x = 0.0;
        // Noise enters only during the first period; after that the string lives on its own
        // feedback.
        if (n < burst) x = 2.0 * tone2.Run(tone1.Run(rng.Bipolar(), pick, 0.7, Svf::Low), pick, 0.7, Svf::Low);
        const double pos = static_cast<double>(n) - delay;
        double fed = 0.0;
        // The taps below reach back to i0 - 1, so nothing is fed back until the read position is
        // at least 1.
        if (pos >= 1.0) {
            const size_t i0 = static_cast<size_t>(pos);
            const double frac = pos - static_cast<double>(i0);
            // Reads the line at pos and one sample earlier, each by linear interpolation, then
            // averages the two. With delay 99.5 and n = 200, pos is 100.5, and the mean of both
            // taps is centred on sample 100, exactly one period back.
            const double a = s[i0] * (1.0 - frac) + s[i0 + 1 < n ? i0 + 1 : i0] * frac;
            const double b = s[i0 - 1] * (1.0 - frac) + s[i0] * frac;
            fed = loss * 0.5 * (a + b);
        }
        s[n] = x + fed;
    }
    // Velocity and muting need a pass of their own: applied inside the loop above, they would be
    // fed back and compound on every trip.
    for (size_t n = 0; n < s.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double m = t > hold ? std::max(0.0, 1.0 - (t - hold) / mute) : 1.0;
        s[n] *= velocity * m;
    }
    // The noise burst can have a nonzero mean, which the averaging loop passes on and keeps
    // circulating; the high-pass takes it out.
    HighPass(s, 40.0);
    LowPass(s, 4500.0 + 3000.0 * bright);
    return s;
}

// FM pair: carrier at hz, modulator at ratio * hz, index and level decaying.
Signal Fm(double hz, double hold, double velocity, double ratio, double index, double indexTau,
          double tau, double ring) {
    const double release = 0.1;
    Signal s(Samples(hold + ring + release), 0.0);
    const double stop = hold + ring;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The index falls from its full value to 15 percent of it, so the tone starts rich and
        // turns purer. Velocity scales it too, making soft notes duller as well as quieter: index
        // 3.0 at velocity 0.25 starts at 0.75 and settles towards 0.11.
        const double idx = index * (0.15 + 0.85 * std::exp(-t / indexTau)) * velocity;
        const double mod = idx * std::sin(kTwoPi * hz * ratio * t);
        double level = Perc(t, 0.002, tau);
        if (t > stop) level *= std::max(0.0, 1.0 - (t - stop) / release);
        s[i] = velocity * level * std::sin(kTwoPi * hz * t + mod);
    }
    return s;
}

// Sustained tone from an oscillator with an envelope, vibrato and a tracking low-pass.
struct Sustained {
    Wave wave = Wave::Square;
    double bright = 0.8;
    Adsr env;
    double vibratoHz = 5.0, vibratoDepth = 0.0, vibratoDelay = 0.15;  // depth in semitones
    double scoop = 0.0;       // start this many semitones flat, rising into tune
    double filterOver = 4.0;  // low-pass at this multiple of the pitch ...
    double filterOpen = 0.0;  // ... plus this multiple times the attack bloom
    double breath = 0.0;      // band-passed noise level
    // With glide left at 0 the pitch move has no effect. Sustain divides by glideTime, so it must
    // stay above zero.
    double glide = 0.0, glideAt = 0.0, glideTime = 0.1;  // a smooth pitch move in semitones
};

// Draws one held note: pitch bend first, then the oscillator at the bent pitch, then a low-pass
// that follows it, then optional breath, and last the envelope and velocity. The seed matters only
// to voices with breath, because nothing else here draws random numbers.
Signal Sustain(double hz, double hold, double velocity, const Sustained& v, uint64_t seed) {
    Rng rng(seed);
    Signal s(Samples(v.env.Length(hold)), 0.0);
    Svf filter;
    Svf air;
    Svf airLow;
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Vibrato is absent until vibratoDelay, then grows to full depth over 0.2 s.
        const double depth = v.vibratoDepth * std::clamp((t - v.vibratoDelay) / 0.2, 0.0, 1.0);
        const double g = std::clamp((t - v.glideAt) / v.glideTime, 0.0, 1.0);
        // Sum of all pitch moves in semitones. The glide follows a smoothstep curve, flat at both
        // ends: halfway through, g = 0.5 gives 0.25 * 2 = half of the move.
        const double bend = depth * std::sin(kTwoPi * v.vibratoHz * t) - v.scoop * std::exp(-t / 0.03) +
                            v.glide * g * g * (3.0 - 2.0 * g);
        const double f = hz * std::pow(2.0, bend / 12.0);
        // The frequency changes from sample to sample, so the phase is accumulated; computing it
        // as f * t would make it jump with each bend.
        phase += f / kRate;
        const double level = v.env.At(t, hold);
        double x = Oscillator(v.wave, phase, f, v.bright);
        const double bloom = std::exp(-t / 0.12);
        // The cutoff is a multiple of the current pitch, so the timbre stays alike across the
        // range. As the bloom dies away it settles at filterOver times the pitch.
        x = filter.Run(x, f * (v.filterOver + v.filterOpen * bloom * level), 0.8, Svf::Low);
        // Breath: a narrow band of noise at the pitch, softened further so it stays airy.
        if (v.breath > 0.0)
            x += v.breath * airLow.Run(air.Run(rng.Bipolar(), f, 6.0, Svf::Band), 3000.0, 0.7, Svf::Low);
        s[i] = velocity * level * x;
    }
    return s;
}

// Additive organ tone: six sines at fixed multiples of the pitch, with a slow tremolo and a short
// noise click at the key press.
Signal Organ(double hz, double hold, double velocity, uint64_t seed) {
    Rng rng(seed);
    constexpr double kBars[][2] = {{1, 1.0}, {2, 0.55}, {3, 0.3}, {4, 0.22}, {6, 0.08}, {8, 0.08}};
    const Adsr env{0.01, 0.05, 0.9, 0.07};
    Signal s(Samples(env.Length(hold)), 0.0);
    Svf click;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double x = 0.0;
        for (const auto& bar : kBars)
            if (bar[0] * hz < 0.45 * kRate) x += bar[1] * std::sin(kTwoPi * hz * bar[0] * t);
        // The bar levels add up to 2.23, so 0.45 brings the largest possible sum to about 1 before
        // the 8 percent tremolo.
        x *= 0.45 * (1.0 + 0.08 * std::sin(kTwoPi * 6.2 * t));
        if (t < 0.006) x += 0.25 * click.Run(rng.Bipolar(), 3000.0, 1.0, Svf::Band);
        s[i] = velocity * env.At(t, hold) * x;
    }
    return s;
}

// Settings of the sustained voices; false for the others.
bool SustainedVoice(Voice voice, Sustained& v) {
    // Each case sets only what differs from the defaults in Sustained, so v must arrive freshly
    // constructed, as it does from both callers.
    switch (voice) {
        case Voice::Lead:
            v.wave = Wave::Square;
            v.bright = 0.75;
            v.env = {0.008, 0.12, 0.65, 0.08};
            v.vibratoDepth = 0.25;
            v.filterOver = 5.0;
            v.filterOpen = 4.0;
            return true;
        case Voice::Brass:
            v.wave = Wave::Saw;
            v.bright = 0.93;
            v.env = {0.03, 0.15, 0.8, 0.1};
            v.vibratoDepth = 0.15;
            v.vibratoDelay = 0.25;
            v.scoop = 0.4;
            v.filterOver = 2.5;
            v.filterOpen = 5.0;
            return true;
        case Voice::Flute:
            v.wave = Wave::Triangle;
            v.bright = 0.5;
            v.env = {0.05, 0.1, 0.85, 0.12};
            v.vibratoHz = 5.0;
            v.vibratoDepth = 0.18;
            v.vibratoDelay = 0.2;
            v.filterOver = 3.0;
            v.breath = 0.12;
            return true;
        case Voice::Clarinet:
            v.wave = Wave::Square;
            v.bright = 0.6;
            v.env = {0.04, 0.1, 0.8, 0.1};
            v.vibratoHz = 4.5;
            v.vibratoDepth = 0.1;
            v.vibratoDelay = 0.3;
            v.filterOver = 3.5;
            v.breath = 0.04;
            return true;
        case Voice::Bass:
            v.wave = Wave::Triangle;
            v.bright = 1.0;
            v.env = {0.01, 0.2, 0.6, 0.08};
            v.filterOver = 6.0;
            return true;
        default: return false;
    }
}

// Loudness trims so the voices sit at a similar level in a mix.
double VoiceTrim(Voice voice) {
    // Applied only on the sustained path, in RenderNote and RenderGlide; a trim added here for a
    // struck or plucked voice would have no effect.
    switch (voice) {
        case Voice::Lead: return 0.8;
        case Voice::Brass: return 0.9;
        default: return 1.0;
    }
}

}  // namespace

// Only sustained voices can glide. Others ignore the glide arguments and sound as a plain note.
Signal RenderGlide(Voice voice, double hz, double hold, double velocity, double semitones,
                   double glideAt, double glideTime, uint64_t seed) {
    Sustained v;
    if (!SustainedVoice(voice, v)) return RenderNote(voice, hz, hold, velocity, seed);
    v.glide = semitones;
    v.glideAt = glideAt;
    // Keeps the division in Sustain away from zero; a shorter move becomes a 1 ms one.
    v.glideTime = std::max(glideTime, 0.001);
    return Sustain(hz, hold, velocity * VoiceTrim(voice), v, seed);
}

// Sustained voices are settled first through their table of settings, so the switch handles only
// the remaining ones, each with its own synthesis.
Signal RenderNote(Voice voice, double hz, double hold, double velocity, uint64_t seed) {
    Sustained v;
    if (SustainedVoice(voice, v)) return Sustain(hz, hold, velocity * VoiceTrim(voice), v, seed);
    switch (voice) {
        case Voice::Pluck: return String(hz, hold, velocity, 0.45, 1.6, seed);
        case Voice::Harp: return String(hz, hold, velocity, 0.8, 2.8, seed);
        // The modulator ratio of 3.5 is not a whole number, so the sidebands are inharmonic, as in
        // a bell.
        case Voice::Bell: return Fm(hz, hold, velocity, 3.5, 3.0, 0.25, 0.9, 0.9);
        case Voice::Glock:
            return Partials(hz, hold, velocity, {{1.0, 0.8, 0.7}, {2.76, 0.3, 0.25}, {5.4, 0.15, 0.08}},
                            0.001, 0.6);
        case Voice::Marimba: {
            Signal s = Partials(hz, hold, velocity,
                                {{1.0, 0.9, 0.45}, {3.93, 0.3, 0.07}, {9.2, 0.06, 0.02}}, 0.002, 0.3);
            // The mallet knock is 6 ms of noise around twice the pitch. It is added after Partials
            // has applied velocity, so it has to be scaled by velocity itself.
            Rng rng(seed);
            Svf knock;
            for (size_t i = 0; i < std::min<size_t>(s.size(), Samples(0.006)); ++i)
                s[i] += 0.2 * velocity * knock.Run(rng.Bipolar(), hz * 2.0, 1.5, Svf::Band);
            return s;
        }
        case Voice::Kalimba:
            return Partials(hz, hold, velocity,
                            {{1.0, 0.85, 0.55}, {2.0, 0.08, 0.25}, {5.1, 0.3, 0.035}}, 0.002, 0.35);
        case Voice::Organ: return Organ(hz, hold, velocity, seed);
        case Voice::EPiano: {
            Signal s = Fm(hz, hold, velocity, 1.0, 1.6, 0.35, 1.1, 0.0);
            // The tine is a faint tone at seven times the pitch. Its hold is capped at 0.05 s, so
            // with the 0.1 s release it never outlasts the main tone.
            const Signal tine = Fm(hz * 7.0, std::min(hold, 0.05), velocity * 0.12, 1.0, 0.5, 0.02, 0.03, 0.0);
            MixInto(s, tine, 0);
            return s;
        }
        case Voice::MusicBox:
            return Partials(hz, hold, velocity,
                            {{1.0, 0.8, 0.9}, {2.0, 0.15, 0.3}, {4.2, 0.25, 0.06}}, 0.001, 0.8);
        case Voice::SteelDrum: {
            // The pan's pitch settles from slightly sharp; partials are near-harmonic.
            const double release = 0.08;
            const double ring = 0.35;
            Signal s(Samples(hold + ring + release), 0.0);
            double phase = 0.0;
            for (size_t i = 0; i < s.size(); ++i) {
                const double t = static_cast<double>(i) / kRate;
                // Starts 0.3 semitones sharp and is down to about 0.11 after 40 ms. The partials
                // below all derive from the same accumulated phase, so they settle together.
                const double f = hz * std::pow(2.0, 0.3 * std::exp(-t / 0.04) / 12.0);
                phase += f / kRate;
                const double w = kTwoPi * phase;
                double x = 0.8 * Perc(t, 0.002, 0.5) * std::sin(w) +
                           0.45 * Perc(t, 0.002, 0.3) * std::sin(2.0 * w) +
                           0.2 * Perc(t, 0.002, 0.15) * std::sin(3.0 * w + 0.5 * std::sin(w)) +
                           0.1 * Perc(t, 0.001, 0.04) * std::sin(4.3 * w);
                if (t > hold + ring) x *= std::max(0.0, 1.0 - (t - hold - ring) / release);
                s[i] = velocity * x;
            }
            return s;
        }
        default: break;
    }
    // Reached only for a value that neither switch handles; the result is an empty signal.
    return {};
}

Signal Phrase(Voice voice, double bpm, const std::vector<Note>& notes, uint64_t seed) {
    const double beat = 60.0 / bpm;
    Signal out;
    uint64_t noteSeed = seed;
    for (const Note& n : notes) {
        // Steps a linear congruential generator, wrapping modulo 2^64, so each note gets its own
        // noise yet the phrase renders the same every time. Inserting or reordering notes changes
        // the seeds of those that follow.
        noteSeed = noteSeed * 6364136223846793005ull + 1442695040888963407ull;
        const Signal s = RenderNote(voice, NoteHz(n.midi), n.length * beat, n.velocity, noteSeed);
        // Notes are placed by their own beat, so they may overlap, form chords or come in any
        // order. At 120 bpm, beat 1.5 starts at 0.75 s.
        MixAt(out, s, n.beat * beat);
    }
    return out;
}

std::vector<Note> Chord(double beat, double length, const std::vector<double>& midis,
                        double velocity, double spread) {
    // Each later note starts later and is shortened by the same amount, so a strummed chord ends
    // together. Beat 2, length 1.5 and spread 0.08 give starts 2, 2.08, 2.16 and lengths 1.5,
    // 1.42, 1.34, all ending at 3.5. The total spread must stay below length.
    std::vector<Note> notes;
    for (size_t i = 0; i < midis.size(); ++i)
        notes.push_back({beat + spread * static_cast<double>(i), length - spread * static_cast<double>(i),
                         midis[i], velocity});
    return notes;
}

Signal Drum(double hz, double drop, double length, double noise, uint64_t seed) {
    Rng rng(seed);
    Signal s(Samples(length), 0.0);
    OnePoleLp thump;
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch falls from hz * (1 + drop) towards hz: 85 Hz with a drop of 1.6 starts at 221
        // Hz.
        const double f = hz * (1.0 + drop * std::exp(-t / 0.04));
        phase += f / kRate;
        const double body = Perc(t, 0.002, length / 4.0) * std::sin(kTwoPi * phase);
        const double hit = noise * Perc(t, 0.001, 0.03) * thump.Run(rng.Bipolar(), 1800.0);
        // The exponential decay never quite reaches zero, so the last 30 ms are ramped down to
        // avoid a click at the cut.
        const double end = std::clamp((length - t) / 0.03, 0.0, 1.0);
        s[i] = (body + hit) * end;
    }
    return s;
}

Signal Cymbal(double length, double brightHz, uint64_t seed) {
    Rng rng(seed);
    Signal s(Samples(length), 0.0);
    Svf high;
    Svf ring;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double x = rng.Bipolar();
        // Both filters hear the same noise sample: the high-pass gives the hiss, and the resonant
        // band at 1.6 times brightHz adds a metallic ring.
        const double y = high.Run(x, brightHz, 0.7, Svf::High) + 0.5 * ring.Run(x, brightHz * 1.6, 4.0, Svf::Band);
        const double end = std::clamp((length - t) / 0.05, 0.0, 1.0);
        // The time constant scales with length, so a cymbal of any length has decayed to about 3
        // percent at its end, and the 50 ms ramp removes the rest.
        s[i] = 0.5 * Perc(t, 0.002, length / 3.5) * y * end;
    }
    return s;
}

}  // namespace packgen::snd
