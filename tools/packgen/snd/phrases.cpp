// Level start, game-over phrases, the relieved goal and the highscore fanfare.
#include <vector>

#include "instruments.h"
#include "recipes.h"

namespace packgen::snd {

namespace {

Signal WithRoom(Signal s, double wet) {
    Reverb(s, wet, 0.82, 0.35, 0.35);
    return s;
}

// Melody on one voice over a chord or bass on another, at one tempo.
Signal Duet(double bpm, Voice lead, const std::vector<Note>& tune, Voice under,
            const std::vector<Note>& support, double underGain, uint64_t seed, double wet) {
    Signal out = Phrase(lead, bpm, tune, seed);
    MixInto(out, Phrase(under, bpm, support, seed + 17), 0, underGain);
    return WithRoom(out, wet);
}

}  // namespace

Signal MakeLevelStart() {
    // Four notes up the C major chord, doubled an octave higher by a soft glockenspiel.
    const std::vector<Note> up = {{0, 0.5, 72}, {0.5, 0.5, 76}, {1, 0.5, 79}, {1.5, 1.6, 84, 0.9}};
    std::vector<Note> sparkle;
    for (const Note& n : up) sparkle.push_back({n.beat, n.length, n.midi + 12, 0.35});
    Signal out = Phrase(Voice::Kalimba, 240, up, 500);
    MixInto(out, Phrase(Voice::Glock, 240, sparkle, 501), 0, 0.5);
    MixInto(out, Phrase(Voice::Bass, 240, {{1.5, 1.4, 48, 0.6}}, 502), 0, 0.5);
    return WithRoom(out, 0.22);
}

Signal MakeHopefulStart(int which) {
    if (which == 0) {
        // A minor climbing, then resting on F major: wistful, still looking forward.
        std::vector<Note> chord = Chord(1.5, 0.8, {53, 60, 65, 69}, 0.5, 0.04);
        chord.push_back({0, 1.5, 45, 0.45});
        return Duet(112, Voice::EPiano, {{0, 0.5, 69}, {0.5, 0.5, 72}, {1, 0.5, 76}, {1.5, 0.8, 74, 0.9}},
                    Voice::EPiano, chord, 0.7, 2600, 0.25);
    }
    // D minor rising, settling on C major: a shrug and a fresh try.
    return Duet(112, Voice::Harp, {{0, 0.5, 69}, {0.5, 0.5, 74}, {1, 0.5, 77}, {1.5, 0.8, 76, 0.9}},
                Voice::Harp, Chord(1.5, 0.8, {48, 55, 60, 64}, 0.5, 0.05), 0.7, 2700, 0.25);
}

Signal MakeGameOver(int which) {
    switch (which) {
        case 0:  // clarinet in A minor, falling to the tonic
            return Duet(96, Voice::Clarinet, {{0, 0.5, 76}, {0.5, 0.5, 72}, {1, 0.5, 71}, {1.5, 1.4, 69}},
                        Voice::Bass, {{1.5, 1.4, 45, 0.6}}, 0.6, 600, 0.25);
        case 1:  // guitar down the D minor chord, ending in a slow strum
            return Duet(100, Voice::Pluck, {{0, 0.5, 69}, {0.5, 0.5, 65}, {1, 0.5, 62}, {1.5, 1.5, 57}},
                        Voice::Pluck, Chord(1.5, 1.5, {50, 57, 62, 65}, 0.5, 0.06), 0.8, 2100, 0.22);
        case 2:  // bells in C minor, slow and ringing
            return Duet(90, Voice::Bell, {{0, 0.5, 79}, {0.5, 0.5, 75}, {1, 0.5, 72}, {1.5, 1.0, 67}},
                        Voice::Organ, Chord(1.5, 1.0, {48, 55, 63}, 0.5), 0.35, 2200, 0.3);
        case 3:  // flute stepping down the E minor scale
            return Duet(104, Voice::Flute,
                        {{0, 0.5, 83}, {0.5, 0.5, 81}, {1, 0.5, 79}, {1.5, 0.5, 78}, {2, 1.2, 76}},
                        Voice::Pluck, Chord(2, 1.2, {52, 59, 64, 67}, 0.45, 0.04), 0.6, 2300, 0.25);
        case 4: {  // organ chords F minor, G, C minor with a falling top
            std::vector<Note> chords = Chord(0, 0.95, {53, 60, 65, 68}, 0.6);
            const std::vector<Note> g = Chord(1, 0.95, {55, 59, 62, 67}, 0.6);
            const std::vector<Note> c = Chord(2, 1.5, {48, 55, 60, 63}, 0.6);
            chords.insert(chords.end(), g.begin(), g.end());
            chords.insert(chords.end(), c.begin(), c.end());
            return WithRoom(Phrase(Voice::Organ, 110, chords, 2400), 0.3);
        }
        default: {  // marimba tumbling down in D minor onto a low open fifth
            std::vector<Note> run;
            constexpr double kRun[] = {86, 84, 81, 77, 74, 72, 69};
            for (int i = 0; i < 7; ++i) run.push_back({0.25 * i, 0.25, kRun[i], 0.8 - 0.04 * i});
            const std::vector<Note> low = Chord(2.25, 1.4, {50, 57, 62}, 0.8, 0.02);
            run.insert(run.end(), low.begin(), low.end());
            return WithRoom(Phrase(Voice::Marimba, 100, run, 2500), 0.25);
        }
    }
}

Signal MakeRelieved() {
    // A flute sighs down a minor third, then steps home while a harp rolls C major.
    Signal out = RenderGlide(Voice::Flute, NoteHz(79), 0.75, 0.8, -3.0, 0.3, 0.3, 2800);
    MixAt(out, RenderNote(Voice::Flute, NoteHz(74), 0.25, 0.7, 2801), 0.9);
    MixAt(out, RenderNote(Voice::Flute, NoteHz(72), 0.6, 0.75, 2802), 1.2);
    MixAt(out, Phrase(Voice::Harp, 120, Chord(0, 0.7, {48, 55, 60, 64, 67}, 0.55, 0.07), 2803), 1.2, 0.6);
    return WithRoom(out, 0.3);
}

Signal MakeFanfare() {
    // Brass triplet call, a leap to the fifth and the full C major chord with timpani and cymbal.
    const double bpm = 140;
    const double beat = 60.0 / bpm;
    const std::vector<Note> call = {{0, 0.2, 72, 0.8}, {1.0 / 3, 0.2, 72, 0.8}, {2.0 / 3, 0.2, 72, 0.8},
                                    {1, 0.45, 79, 0.9}, {1.5, 0.22, 76, 0.8}, {1.75, 0.22, 79, 0.85},
                                    {2, 1.75, 84, 1.0}};
    Signal out = Phrase(Voice::Brass, bpm, call, 700);
    MixInto(out, Phrase(Voice::Brass, bpm, Chord(2, 1.75, {60, 64, 67, 72}, 0.7), 701), 0, 0.55);
    MixInto(out, Phrase(Voice::Brass, bpm, {{0, 0.2, 60}, {1.0 / 3, 0.2, 60}, {2.0 / 3, 0.2, 60}, {1, 0.45, 67}}, 702),
            0, 0.4);
    MixAt(out, Drum(NoteHz(36), 0.15, 0.6, 0.4, 703), 0.0, 0.5);
    MixAt(out, Drum(NoteHz(31), 0.15, 0.5, 0.4, 704), 1 * beat, 0.45);
    MixAt(out, Drum(NoteHz(36), 0.15, 0.9, 0.5, 705), 2 * beat, 0.6);
    MixAt(out, Cymbal(1.2, 5000.0, 706), 2 * beat, 0.18);
    return WithRoom(out, 0.25);
}

}  // namespace packgen::snd
