// The table of the 35 sounds and the finishing every sound gets before it is stored.
#include <algorithm>
#include <cmath>

#include "recipes.h"

namespace packgen::snd {

namespace {

constexpr double kEffectPeak = -1.5;
constexpr double kEffectLoud = -12.0;
constexpr double kEffectLimit = 5.0;

// How one sound is made and finished.
struct Recipe {
    Signal (*make)();
    double peakDb;      // the loudest sample never goes above this
    double loudDb;      // target RMS of the loudest 100 ms (the peak limit wins)
    double maxSeconds;  // cut here at the latest (the tail is faded)
    double fadeIn;      // seconds
    double fadeOut;     // seconds
    double limitDb = kEffectLimit;  // how far transients may be limited
};

// Indexed by sound number.
constexpr Recipe kRecipes[kSoundCount] = {
    {[] { return MakeTick(0); }, -18.0, -30.0, 0.03, 0.0005, 0.005, 0.0},  // 0 unused
    {[] { return MakeClick(); }, -3.0, -14.0, 0.04, 0.0005, 0.01, 0.0},  // 1 typed character
    {[] { return MakeBuzz(); }, kEffectPeak, kEffectLoud, 0.4, 0.002, 0.02},  // 2 key refused
    {[] { return MakeTick(1); }, -18.0, -30.0, 0.03, 0.0005, 0.005, 0.0},  // 3 unused
    {[] { return MakeTick(2); }, -18.0, -30.0, 0.03, 0.0005, 0.005, 0.0},  // 4 unused
    {[] { return MakeLevelStart(); }, kEffectPeak, kEffectLoud, 1.4, 0.002, 0.25},  // 5 level start
    {[] { return MakeGameOver(0); }, kEffectPeak, kEffectLoud, 2.2, 0.003, 0.3},  // 6 game over
    {[] { return MakeFanfare(); }, kEffectPeak, kEffectLoud, 2.3, 0.003, 0.3},  // 7 highscore
    {[] { return MakeGoal(0); }, kEffectPeak, kEffectLoud, 2.0, 0.002, 0.3},  // 8 goal
    {[] { return MakeTick(3); }, -18.0, -30.0, 0.03, 0.0005, 0.005, 0.0},  // 9 unused
    {[] { return MakeCoin(); }, kEffectPeak, kEffectLoud, 0.75, 0.001, 0.3},  // 10 points, extra life
    {[] { return MakeSplash(); }, kEffectPeak, kEffectLoud, 0.9, 0.002, 0.08},  // 11 pad sank
    {[] { return MakeHop(); }, kEffectPeak, kEffectLoud, 0.16, 0.002, 0.02},  // 12 hop
    {[] { return MakeHit(); }, kEffectPeak, kEffectLoud, 0.45, 0.001, 0.05},  // 13 hazard hit
    {[] { return MakeGoal(1); }, kEffectPeak, kEffectLoud, 2.0, 0.002, 0.3},  // 14 goal
    {[] { return MakeGoal(2); }, kEffectPeak, kEffectLoud, 2.0, 0.002, 0.3},  // 15 goal
    {[] { return MakeGoal(3); }, kEffectPeak, kEffectLoud, 2.0, 0.002, 0.3},  // 16 goal
    {[] { return MakeGoal(4); }, kEffectPeak, kEffectLoud, 2.0, 0.002, 0.3},  // 17 goal
    {[] { return MakeGoal(5); }, kEffectPeak, kEffectLoud, 2.0, 0.002, 0.3},  // 18 goal
    {[] { return MakeGoal(6); }, kEffectPeak, kEffectLoud, 2.0, 0.002, 0.3},  // 19 goal
    {[] { return MakeGoal(7); }, kEffectPeak, kEffectLoud, 2.0, 0.002, 0.3},  // 20 goal
    {[] { return MakeGameOver(1); }, kEffectPeak, kEffectLoud, 2.2, 0.003, 0.3},  // 21 game over
    {[] { return MakeGameOver(2); }, kEffectPeak, kEffectLoud, 2.2, 0.003, 0.3},  // 22 game over
    {[] { return MakeGameOver(3); }, kEffectPeak, kEffectLoud, 2.2, 0.003, 0.3},  // 23 game over
    {[] { return MakeGameOver(4); }, kEffectPeak, kEffectLoud, 2.2, 0.003, 0.3},  // 24 game over
    {[] { return MakeGameOver(5); }, kEffectPeak, kEffectLoud, 2.2, 0.003, 0.3},  // 25 game over
    {[] { return MakeHopefulStart(0); }, kEffectPeak, kEffectLoud, 1.5, 0.003, 0.25},  // 26 restart, game over
    {[] { return MakeHopefulStart(1); }, kEffectPeak, kEffectLoud, 1.5, 0.003, 0.25},  // 27 restart, game over
    {[] { return MakeRelieved(); }, kEffectPeak, kEffectLoud, 2.2, 0.01, 0.3},  // 28 goal after lost lives
    {[] { return MakeWhoosh(); }, kEffectPeak, kEffectLoud, 0.7, 0.005, 0.03},  // 29 goal moved
    {[] { return MakeTeleport(); }, kEffectPeak, kEffectLoud, 1.0, 0.005, 0.2},  // 30 back to start, teleport
    {[] { return MakeBoost(); }, kEffectPeak, kEffectLoud, 0.6, 0.002, 0.05},  // 31 speed boost
    {[] { return MakeDeadly(); }, kEffectPeak, kEffectLoud, 1.2, 0.001, 0.1},  // 32 deadly item
    {[] { return MakeEnergy(); }, kEffectPeak, kEffectLoud, 0.8, 0.001, 0.25},  // 33 energy
    {[] { return MakeSea(); }, -12.0, -24.0, 0.0, 0.0, 0.0, 0.0},  // 34 sea loop (no fades)
};

// Brings the loudest 100 ms to `loudDb`; transients above `peakDb` are limited by up to
// `limitDb`, beyond that the whole sound is turned down instead.
void Level(Signal& s, double peakDb, double loudDb, double limitDb) {
    const double peak = Peak(s);
    const double loud = LoudestRms(s);
    if (peak <= 0.0 || loud <= 0.0) return;
    const double gain = std::min(DbToGain(peakDb + limitDb) / peak, DbToGain(loudDb) / loud);
    for (double& x : s) x *= gain;
    if (peak * gain > DbToGain(peakDb)) Limit(s, DbToGain(peakDb));
}

}  // namespace

Signal RenderSound(int number) {
    if (number < 0 || number >= kSoundCount) return {};
    const Recipe& r = kRecipes[number];
    Signal s = r.make();
    if (number == kSeaNumber) {
        // A loop keeps its ends as they are; only a constant offset may go.
        double mean = 0.0;
        for (double x : s) mean += x;
        mean /= static_cast<double>(std::max<size_t>(1, s.size()));
        for (double& x : s) x -= mean;
    } else {
        HighPass(s, 20.0);
        if (s.size() > Samples(r.maxSeconds)) s.resize(Samples(r.maxSeconds));
        TrimTail(s, 60.0, r.fadeOut);
        Fade(s, r.fadeIn, r.fadeOut);
    }
    Level(s, r.peakDb, r.loudDb, r.limitDb);
    // After the limiter, which can shift the mean a little; the change is far below the peak.
    if (number != kSeaNumber) RemoveDc(s);
    return s;
}

std::vector<int16_t> Quantise(const Signal& s) {
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const long v = std::lround(s[i] * 32767.0);
        out[i] = static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
    }
    return out;
}

}  // namespace packgen::snd
