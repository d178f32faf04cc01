/*
 * Mixes playing sound clips into one interleaved float buffer. play, stopGroup and stopAll change
 * the voice list under the mutex that mix also takes, so they may run on other threads. Each mix
 * call resamples every voice to the output rate by linear interpolation, fits clip channels to
 * output channels and drops voices that finished.
 */
#include "AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace dx {

// -2000 gives 10^−1 = 0.1, and -1000 gives 10^−0.5 ≈ 0.316.
double gainFromHundredths(int hundredths)
{
    if (hundredths >= 0)
        return 1.0;
    if (hundredths <= -10000)
        return 0.0;
    return std::pow(10.0, hundredths / 2000.0);
}

} // namespace dx

// A null or empty clip, a clip with no rate, or a gain of zero or less is ignored.
void AudioMixer::play(std::shared_ptr<const SoundClip> clip, double gain, bool loop, int group)
{
    if (!clip || clip->frames() == 0 || clip->sampleRate <= 0 || gain <= 0.0)
        return;
    std::lock_guard lock(m_mutex);
    // Voices are appended, so the front one is the oldest and is dropped first.
    if (static_cast<int>(m_voices.size()) >= MaxVoices)
        m_voices.erase(m_voices.begin());
    m_voices.push_back(Voice{std::move(clip), gain, 0.0, loop, group});
}

void AudioMixer::stopGroup(int group)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_voices, [group](const Voice &v) { return v.group == group; });
}

void AudioMixer::stopAll()
{
    std::lock_guard lock(m_mutex);
    m_voices.clear();
}

int AudioMixer::activeVoices() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_voices.size());
}

bool AudioMixer::isGroupPlaying(int group) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [group](const Voice &v) { return v.group == group; });
}

// The output is zeroed before any rate check, so a bad rate still yields silence.
void AudioMixer::mix(float *out, int frames, int channels, int sampleRate)
{
    if (frames <= 0 || channels <= 0)
        return;
    std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f);
    if (sampleRate <= 0)
        return;
    std::lock_guard lock(m_mutex);
    for (Voice &voice : m_voices) {
        const SoundClip &clip = *voice.clip;
        const int clipFrames = clip.frames();
        const int clipChannels = clip.channels;
        // The step is clip frames per output frame. A 22050 Hz clip at 44100 Hz steps 0.5, so each
        // clip frame is used for about two output frames.
        const double step = clip.sampleRate / static_cast<double>(sampleRate);
        const auto gain = static_cast<float>(voice.gain);
        for (int f = 0; f < frames; ++f) {
            // A looping voice wraps: at 10 clip frames, position 10.5 becomes 0.5. A one-shot
            // voice stops here and is erased below.
            if (voice.position >= clipFrames) {
                if (!voice.loop)
                    break;
                voice.position = std::fmod(voice.position, static_cast<double>(clipFrames));
            }
            const int i0 = static_cast<int>(voice.position);
            // At the last frame a looping voice blends toward frame 0, and a one-shot voice holds
            // its last frame. For example, position 2.25 gives a + 0.25·(b − a) between frames 2
            // and 3.
            const int i1 = i0 + 1 < clipFrames ? i0 + 1 : (voice.loop ? 0 : i0);
            const auto frac = static_cast<float>(voice.position - i0);
            auto sampleAt = [&](int channel) {
                const float a = clip.samples[static_cast<size_t>(i0 * clipChannels + channel)];
                const float b = clip.samples[static_cast<size_t>(i1 * clipChannels + channel)];
                return a + (b - a) * frac;
            };
            float *frameOut = out + static_cast<size_t>(f) * static_cast<size_t>(channels);
            // A multi-channel clip into mono output is averaged across its channels.
            if (channels == 1 && clipChannels > 1) {
                float sum = 0.0f;
                for (int c = 0; c < clipChannels; ++c)
                    sum += sampleAt(c);
                frameOut[0] += gain * sum / static_cast<float>(clipChannels);
            } else {
                // Otherwise each output channel takes the matching clip channel, and extra output
                // channels reuse the clip's last channel, so a mono clip fills both sides of a
                // stereo output.
                for (int c = 0; c < channels; ++c)
                    frameOut[c] += gain * sampleAt(std::min(c, clipChannels - 1));
            }
            voice.position += step;
        }
    }
    // Only one-shot voices that ran past their end are removed; looping voices stay until stopped.
    std::erase_if(m_voices, [](const Voice &v) {
        return !v.loop && v.position >= v.clip->frames();
    });
}
