// Instruments for the jingles: single notes rendered from the toolkit, and phrases of notes.
#pragma once

#include <cstdint>
#include <vector>

#include "dsp.h"

namespace packgen::snd {

// The voices a phrase can be played on.
enum class Voice {
    Pluck,     // plucked string (Karplus-Strong), guitar-like
    Harp,      // brighter, longer plucked string
    Bell,      // FM bell, inharmonic shimmer
    Glock,     // small bright FM bell with a short ring
    Marimba,   // wooden bar: sine with the bar's high partial and a soft knock
    Kalimba,   // thumb piano: fundamental plus a quick inharmonic ping
    Lead,      // soft band-limited square with delayed vibrato
    Brass,     // saw through a low-pass that opens with the attack
    Flute,     // near-sine with breath noise and vibrato
    Organ,     // drawbar organ, a few harmonics with a key click
    EPiano,    // FM electric piano: bell-like tine over a round body
    Clarinet,  // hollow odd-harmonic tone, soft attack
    MusicBox,  // tiny comb tine, high and delicate
    SteelDrum, // pan with a slight pitch settle
    Bass,      // round sine-triangle bass
};

// One note: time and length in beats, pitch as a MIDI number, velocity 0..1.
struct Note {
    double beat;
    double length;
    double midi;
    double velocity = 0.8;
};

// Renders one note of `hold` seconds (the release or ring-out comes on top).
Signal RenderNote(Voice voice, double hz, double hold, double velocity, uint64_t seed);

// A sustained voice (Lead, Brass, Flute, Clarinet, Bass) whose pitch glides by `semitones`
// over `glideTime` seconds from `glideAt`; other voices play a plain note.
Signal RenderGlide(Voice voice, double hz, double hold, double velocity, double semitones,
                   double glideAt, double glideTime, uint64_t seed);

// Plays the notes on one voice at `bpm` beats a minute and mixes them into one signal.
Signal Phrase(Voice voice, double bpm, const std::vector<Note>& notes, uint64_t seed);

// Notes of a chord played together (or rolled by `spread` beats from the lowest up).
std::vector<Note> Chord(double beat, double length, const std::vector<double>& midis,
                        double velocity, double spread = 0.0);

// Low drum hit with a pitch drop (timpani-like for fanfares, a thud for effects).
Signal Drum(double hz, double drop, double length, double noise, uint64_t seed);

// Bright noise swell decaying over `length` seconds (cymbal or shimmer).
Signal Cymbal(double length, double brightHz, uint64_t seed);

}  // namespace packgen::snd
