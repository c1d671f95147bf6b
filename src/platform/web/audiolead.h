// How much sound the page's main thread mixes ahead for the audio worklet: it keeps between
// `lead - batch` and `lead` frames waiting there, counting what the worklet has played by the
// audio clock, and tops up only once a batch has been played (one message, not one a wake).
#pragma once

namespace platform::web {

class AudioLead {
public:
    AudioLead(int lead, int batch, int quantum, int most)
        : lead_(lead), batch_(batch), quantum_(quantum), most_(most) {}

    // A new output: the counts start again at the next Due().
    void Restart() { started_ = false; }

    // Frames to mix now (a whole number of quanta, at most `most`), given the audio clock in
    // frames and the frames the worklet played as silence for want of sound, less those it
    // left out for too many waiting, since the output began.
    int Due(double clockFrames, double starvedFrames);

    // `frames` went to the worklet.
    void Posted(int frames) { posted_ += frames; }

    // Frames the worklet holds by this count (never below zero).
    double Waiting(double clockFrames, double starvedFrames) const;

private:
    int lead_, batch_, quantum_, most_;
    bool started_ = false;
    double base_ = 0;    // the audio clock at the first block
    double posted_ = 0;  // frames posted since
};

}  // namespace platform::web
