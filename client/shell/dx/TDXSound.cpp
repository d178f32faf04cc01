/*
 * Opens the default audio output lazily and feeds it from a pull-mode device that asks the
 * AudioMixer for float frames and converts them to the device's sample format. initialize() tries
 * only once, and a failure sticks until finalize() clears m_tried; play() goes through
 * initialize(), so a sound either reaches the mixer or is dropped.
 */
#include "TDXSound.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace dx {

qint64 convertSamples(const float *in, qint64 count, QAudioFormat::SampleFormat format, char *out)
{
    for (qint64 i = 0; i < count; ++i) {
        const float v = std::clamp(in[i], -1.0f, 1.0f);
        switch (format) {
        case QAudioFormat::UInt8:
            // UInt8 is centred on 128: v = -1 gives -127 + 128 = 1, and v = 1 gives 255.
            out[i] = static_cast<char>(static_cast<unsigned char>(std::lround(v * 127.0f) + 128));
            break;
        case QAudioFormat::Int32: {
            // Done in double because float cannot hold 2147483647 exactly; with double, v = 1 maps
            // to the largest qint32.
            const auto s = static_cast<qint32>(std::lround(static_cast<double>(v) * 2147483647.0));
            std::memcpy(out + i * 4, &s, 4);
            break;
        }
        case QAudioFormat::Float:
            std::memcpy(out + i * 4, &v, 4);
            break;
        // Every other format is written as 16-bit: 0.5 becomes lround(16383.5) = 16384.
        default: {
            const auto s = static_cast<qint16>(std::lround(v * 32767.0f));
            std::memcpy(out + i * 2, &s, 2);
            break;
        }
        }
    }
    // The byte count must match the bytes per sample that the loop above wrote.
    switch (format) {
    case QAudioFormat::UInt8:
        return count;
    case QAudioFormat::Int32:
    case QAudioFormat::Float:
        return count * 4;
    default:
        return count * 2;
    }
}

} // namespace dx

namespace {

// What the audio device pulls from: endless mixer output (silence when
// nothing plays).
class MixerStream : public QIODevice
{
public:
    MixerStream(AudioMixer &mixer, const QAudioFormat &format) : m_mixer(mixer), m_format(format) {}

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 16; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const int bytesPerFrame = m_format.bytesPerFrame();
        if (bytesPerFrame <= 0)
            return 0;
        // A read is capped at 16384 frames; with stereo Int16 (4 bytes a frame), a maxSize of 4096
        // gives 1024 frames.
        const int frames = static_cast<int>(std::min<qint64>(maxSize / bytesPerFrame, 1 << 14));
        const int channels = m_format.channelCount();
        m_buffer.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels));
        m_mixer.mix(m_buffer.data(), frames, channels, m_format.sampleRate());
        return dx::convertSamples(m_buffer.data(), static_cast<qint64>(m_buffer.size()),
                                  m_format.sampleFormat(), data);
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    AudioMixer &m_mixer;
    QAudioFormat m_format;
    std::vector<float> m_buffer;
};

} // namespace

TDXSound::TDXSound(QObject *parent) : QObject(parent) {}

TDXSound::~TDXSound()
{
    finalize();
}

bool TDXSound::initialize()
{
    if (m_sink)
        return true;
    if (m_tried)
        return false;
    m_tried = true;
    if (!QCoreApplication::instance())
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    // Fields the preferred format leaves unset become Int16, 44100 Hz and stereo before the
    // support check.
    QAudioFormat format = device.preferredFormat();
    if (format.sampleFormat() == QAudioFormat::Unknown)
        format.setSampleFormat(QAudioFormat::Int16);
    if (format.sampleRate() <= 0)
        format.setSampleRate(44100);
    if (format.channelCount() <= 0)
        format.setChannelCount(2);
    if (!device.isFormatSupported(format))
        return false;

    auto stream = std::make_unique<MixerStream>(m_mixer, format);
    // The stream is moved into m_stream only on success, so a failed attempt destroys it here.
    stream->open(QIODevice::ReadOnly);
    auto *sink = new QAudioSink(device, format, this);
    // Short buffer: effects must follow their cause closely.
    sink->setBufferSize(format.bytesForDuration(80000));
    sink->start(stream.get());
    if (sink->error() != QAudio::NoError) {
        delete sink;
        return false;
    }
    m_sink = sink;
    m_stream = std::move(stream);
    return true;
}

void TDXSound::finalize()
{
    if (m_sink) {
        // The sink is stopped and deleted before the stream it reads from is released.
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }
    m_stream.reset();
    m_mixer.stopAll();
    m_tried = false;
}

void TDXSound::play(std::shared_ptr<const SoundClip> clip, double gain, bool loop, int group)
{
    if (!initialize())
        return;
    m_mixer.play(std::move(clip), gain, loop, group);
}
