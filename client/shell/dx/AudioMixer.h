#pragma once

#include <memory>
#include <mutex>
#include <vector>

// A sound held in memory: interleaved samples in -1 .. 1.
struct SoundClip {
    int sampleRate = 22050;
    int channels = 1;
    std::vector<float> samples;

    int frames() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
    double seconds() const { return sampleRate > 0 ? frames() / static_cast<double>(sampleRate) : 0.0; }
};

namespace dx {
// Hundredths of a decibel to a linear gain: 0 is 1.0, -2000 is 0.1, -10000 and
// below are silence.  Values above 0 are taken as 0: the output never
// amplifies (it would only clip).
double gainFromHundredths(int hundredths);
} // namespace dx

// Sums any number of playing clips into one output stream of any rate and
// channel count.  play() and mix() may run on different threads.
class AudioMixer
{
public:
    // Voices beyond this many drop the oldest, so a stalled output cannot
    // pile up sounds without end.
    static constexpr int MaxVoices = 256;

    // Starts `clip`; `group` lets a caller stop its own voices (0: none).
    void play(std::shared_ptr<const SoundClip> clip, double gain, bool loop = false, int group = 0);
    void stopGroup(int group);
    void stopAll();
    int activeVoices() const;
    bool isGroupPlaying(int group) const;

    // Overwrites `out` with `frames` frames of `channels` interleaved samples
    // at `sampleRate`, advancing every voice; finished voices are dropped.
    void mix(float *out, int frames, int channels, int sampleRate);

private:
    struct Voice {
        std::shared_ptr<const SoundClip> clip;
        double gain;
        double position; // in clip frames
        bool loop;
        int group;
    };

    mutable std::mutex m_mutex;
    std::vector<Voice> m_voices;
};
