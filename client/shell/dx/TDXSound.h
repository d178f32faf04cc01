#pragma once

#include "AudioMixer.h"

#include <QAudioFormat>
#include <QIODevice>
#include <QObject>

#include <memory>

class QAudioSink;

namespace dx {
// Converts mixed float samples to the output's sample format (clipping to
// -1 .. 1); returns the bytes written.
qint64 convertSamples(const float *in, qint64 count, QAudioFormat::SampleFormat format, char *out);
} // namespace dx

// The sound output: one mixer feeding the default audio device.  The device
// is opened on first use; where there is none (or no application object) every
// sound is silently skipped.
class TDXSound : public QObject
{
    Q_OBJECT
public:
    explicit TDXSound(QObject *parent = nullptr);
    ~TDXSound() override;

    // Opens the default output if not yet open; false when there is none.
    bool initialize();
    void finalize();
    bool available() const { return m_sink != nullptr; }

    AudioMixer &mixer() { return m_mixer; }
    // Starts a clip (see AudioMixer::play); skipped without a device.
    void play(std::shared_ptr<const SoundClip> clip, double gain, bool loop = false, int group = 0);

private:
    AudioMixer m_mixer;
    QAudioSink *m_sink = nullptr;
    std::unique_ptr<QIODevice> m_stream;
    bool m_tried = false;
};
