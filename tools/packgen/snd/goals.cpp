// The eight goal jingles: cheerful, major, each with its own rhythm and instrument.
#include <vector>

#include "instruments.h"
#include "recipes.h"

namespace packgen::snd {

namespace {

// Appends the notes of `more` to `notes`.
void Add(std::vector<Note>& notes, const std::vector<Note>& more) {
    notes.insert(notes.end(), more.begin(), more.end());
}

// Mixes phrases played on different voices at one tempo.
struct Layer {
    Voice voice;
    double gain;
    std::vector<Note> notes;
};

Signal Ensemble(double bpm, const std::vector<Layer>& layers, uint64_t seed, double wet) {
    Signal out;
    for (size_t i = 0; i < layers.size(); ++i)
        MixInto(out, Phrase(layers[i].voice, bpm, layers[i].notes, seed + 31 * i), 0, layers[i].gain);
    Reverb(out, wet, 0.8, 0.35, 0.3);
    return out;
}

// Marimba in C, a bouncy dotted climb onto the top C.
Signal GoalMarimba() {
    std::vector<Note> top = {{0, 0.5, 72}, {0.75, 0.25, 76}, {1, 0.5, 79}, {1.75, 0.25, 76}, {2, 1.5, 84, 0.9}};
    Add(top, Chord(2, 1.5, {72, 76, 79}, 0.5, 0.08));
    return Ensemble(168, {{Voice::Marimba, 1.0, top},
                          {Voice::Bass, 0.5, {{0, 0.7, 48}, {1, 0.7, 43}, {2, 1.5, 48}}}},
                    800, 0.22);
}

// Guitar strums in G with a harp line: strum, strum-strum, ring.
Signal GoalStrum() {
    std::vector<Note> strums = Chord(0, 0.5, {55, 59, 62, 67}, 0.7, 0.04);
    Add(strums, Chord(1, 0.45, {55, 59, 62, 67}, 0.6, 0.03));
    Add(strums, Chord(1.5, 0.45, {60, 64, 67, 72}, 0.6, 0.03));
    Add(strums, Chord(2, 2, {55, 59, 62, 67, 71}, 0.8, 0.05));
    return Ensemble(150, {{Voice::Pluck, 0.8, strums},
                          {Voice::Harp, 0.7, {{0, 0.9, 74}, {1, 0.45, 79}, {1.5, 0.45, 81}, {2, 2, 83, 0.9}}}},
                    1400, 0.2);
}

// Chip-style square lead in F: a run of sixteenths and a held top with a bounce.
Signal GoalChip() {
    std::vector<Note> run;
    constexpr double kRun[] = {77, 81, 84, 89, 81, 84, 89, 93};
    for (int i = 0; i < 8; ++i) run.push_back({0.25 * i, 0.22, kRun[i], 0.7});
    run.push_back({2, 0.22, 84, 0.75});
    run.push_back({2.25, 1.25, 89, 0.85});
    return Ensemble(150, {{Voice::Lead, 1.0, run},
                          {Voice::Lead, 0.45, {{2.25, 1.25, 81}, {2.25, 1.25, 84}}},
                          {Voice::Bass, 0.55, {{0, 0.9, 53}, {1, 0.9, 60}, {2.25, 1.25, 53}}}},
                    1500, 0.15);
}

// Bells in D, slow and bright, with a glockenspiel sparkle on top.
Signal GoalBells() {
    return Ensemble(110, {{Voice::Bell, 0.8, {{0, 0.5, 74}, {0.5, 0.5, 78}, {1, 0.5, 81}, {1.5, 1.0, 86, 0.9}}},
                          {Voice::Glock, 0.35, {{1.5, 0.5, 93}, {1.75, 0.5, 98}}},
                          {Voice::Organ, 0.25, Chord(1.5, 1.0, {62, 66, 69}, 0.6)}},
                    1600, 0.3);
}

// Brass in B flat: a pick-up, a leap and a long chord ("ta-da").
Signal GoalBrass() {
    std::vector<Note> lead = {{0, 0.4, 65}, {0.5, 0.4, 70}, {1, 0.25, 74}, {1.5, 2, 77, 0.9}};
    return Ensemble(132, {{Voice::Brass, 1.0, lead},
                          {Voice::Brass, 0.5, Chord(1.5, 2, {58, 62, 65}, 0.7)},
                          {Voice::Bass, 0.5, {{1.5, 2, 46}}}},
                    1700, 0.25);
}

// Steel pan in E with a 3-3-2 calypso lilt and a bass.
Signal GoalSteel() {
    std::vector<Note> pan = {{0, 0.6, 76}, {0.75, 0.6, 80}, {1.5, 0.4, 83}, {2, 0.4, 83},
                             {2.5, 0.4, 80}, {3, 1, 88, 0.9}, {3, 1, 83, 0.5}};
    return Ensemble(140, {{Voice::SteelDrum, 0.9, pan},
                          {Voice::Bass, 0.55, {{0, 0.6, 52}, {1.5, 0.6, 47}, {3, 1, 52}}}},
                    1800, 0.2);
}

// Flute trill over an organ chord in A, then a leap up to the fifth.
Signal GoalFlute() {
    std::vector<Note> flute;
    for (int i = 0; i < 8; ++i) flute.push_back({0.125 * i, 0.12, i % 2 == 0 ? 85.0 : 86.0, 0.7});
    flute.push_back({1, 0.45, 83, 0.75});
    flute.push_back({1.5, 1.5, 88, 0.85});
    return Ensemble(120, {{Voice::Flute, 1.0, flute},
                          {Voice::Organ, 0.4, Chord(0, 3, {57, 61, 64, 69}, 0.6)}},
                    1900, 0.25);
}

// Electric piano in E flat with a swung, chord-by-chord walk home.
Signal GoalKeys() {
    std::vector<Note> keys = Chord(0, 0.6, {63, 67, 70}, 0.6);
    Add(keys, Chord(0.66, 0.6, {63, 68, 72}, 0.55));
    Add(keys, Chord(1.33, 0.6, {62, 65, 70}, 0.55));
    Add(keys, Chord(2, 1.5, {63, 67, 70, 75}, 0.65, 0.03));
    return Ensemble(126, {{Voice::EPiano, 0.8, keys},
                          {Voice::EPiano, 0.9, {{0, 0.6, 82}, {0.66, 0.6, 84}, {1.33, 0.6, 82}, {2, 1.5, 87, 0.9}}},
                          {Voice::Bass, 0.55, {{0, 0.6, 51}, {0.66, 0.6, 44}, {1.33, 0.6, 46}, {2, 1.5, 39}}}},
                    2000, 0.22);
}

}  // namespace

Signal MakeGoal(int which) {
    switch (which) {
        case 0: return GoalMarimba();
        case 1: return GoalStrum();
        case 2: return GoalChip();
        case 3: return GoalBells();
        case 4: return GoalBrass();
        case 5: return GoalSteel();
        case 6: return GoalFlute();
        default: return GoalKeys();
    }
}

}  // namespace packgen::snd
