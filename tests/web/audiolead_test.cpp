// The page's main thread keeps the audio worklet fed: it tops up in batches to the lead, counts
// what was played by the audio clock, and trusts the worklet's report of silence and drops.
#include <gtest/gtest.h>

#include "platform/web/audiolead.h"

namespace {

using platform::web::AudioLead;

constexpr int kLead = 3072, kBatch = 1024, kQuantum = 128, kMost = 4096;

TEST(WebAudioLead, TopsUpInBatchesByTheAudioClock) {
    struct Step {
        double clock, starved;  // the audio clock and the worklet's net starved frames
        int due;                // frames to mix then
    };
    // The output starts at clock 1000; each step's frames are posted before the next.
    const Step steps[] = {
        {1000, 0, 3072},  // empty: the whole lead
        {1500, 0, 0},     // 500 played: less than a batch missing
        {2100, 0, 1152},  // 1100 played: 1100 rounded up to whole quanta
        {2100, 0, 0},     // the clock stands (a suspended context): nothing more
        {3300, 800, 0},   // 1200 by the clock, but 800 of them were silence: 400 played
        {4100, 800, 1152},
        {4100, 500, 0},   // 300 frames dropped for too many waiting count as played
        {100000, 500, 3072},  // a long stall: waiting is never below zero, one lead again
    };
    AudioLead lead(kLead, kBatch, kQuantum, kMost);
    for (const Step& s : steps) {
        const int due = lead.Due(s.clock, s.starved);
        EXPECT_EQ(due, s.due) << "at clock " << s.clock;
        EXPECT_EQ(due % kQuantum, 0);
        lead.Posted(due);
        EXPECT_LE(lead.Waiting(s.clock, s.starved), kLead + kQuantum);
    }
}

TEST(WebAudioLead, NeverMoreThanTheMostAndCountsAgainAfterARestart) {
    AudioLead lead(8000, kBatch, kQuantum, 4000);
    EXPECT_EQ(lead.Due(0, 0), 3968);  // 4000 cut to whole quanta
    lead.Posted(3968);
    EXPECT_EQ(lead.Due(0, 0), 4000 / kQuantum * kQuantum);
    lead.Posted(3968);
    EXPECT_DOUBLE_EQ(lead.Waiting(0, 0), 7936);
    // A new output at a clock far on: the old counts mean nothing there.
    lead.Restart();
    EXPECT_EQ(lead.Waiting(50000, 0), 0);
    EXPECT_EQ(lead.Due(50000, 0), 3968);
    lead.Posted(3968);
    EXPECT_DOUBLE_EQ(lead.Waiting(50000, 0), 3968);
}

}  // namespace
