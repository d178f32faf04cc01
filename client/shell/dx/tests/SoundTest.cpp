/*
 * Checks the sound code from the bottom up: volume to gain; mixing with resampling, looping,
 * groups and a voice cap; conversion of mixed floats to output bytes; and decoding of wave bytes
 * built in memory. It also covers the 34 synthesised effects, and the wave list and player on a
 * machine that may have no audio device. Test clips mostly use a rate of 100, so sample counts are
 * easy to follow.
 */
#include "AudioMixer.h"
#include "SoundSynth.h"
#include "TDXSound.h"
#include "TDXWaveList.h"
#include "WaveFile.h"
#include "WavePlayer.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// With the default rate of 100 and a mixer asked for 100, one clip sample is one output frame.
std::shared_ptr<const SoundClip> clipOf(std::vector<float> samples, int rate = 100, int channels = 1)
{
    auto clip = std::make_shared<SoundClip>();
    clip->sampleRate = rate;
    clip->channels = channels;
    clip->samples = std::move(samples);
    return clip;
}

TEST(DxVolume, HundredthsOfADecibelToGain)
{
    // Gain is 10 to the power of hundredths / 2000: -2000 gives 0.1 and -6000 gives 0.001. At
    // -10000 and below the gain is exactly 0, and positive values give 1.
    const std::pair<int, double> cases[] = {
            {0, 1.0},      {-2000, 0.1},  {-1000, 0.316228}, {-500, 0.562341},
            {-6000, 0.001}, {-9999, std::pow(10.0, -4.9995)}, {-10000, 0.0}, {-20000, 0.0},
            {500, 1.0},    {9500, 1.0}, // never amplified
    };
    for (const auto &[hundredths, gain] : cases)
        EXPECT_NEAR(dx::gainFromHundredths(hundredths), gain, gain * 1e-4 + 1e-12) << hundredths;
}

TEST(DxMixer, SumsVoicesWithTheirGainsAndDropsFinishedOnes)
{
    AudioMixer mixer;
    mixer.play(clipOf({0.5f, 0.5f, 0.5f, 0.5f}), 1.0);
    mixer.play(clipOf({0.25f, 0.25f}), 0.5);
    mixer.play(clipOf({1.0f}), 0.0); // silent: never started
    EXPECT_EQ(mixer.activeVoices(), 2);

    float out[6];
    mixer.mix(out, 6, 1, 100);
    // The first two frames sum 0.5 + 0.25 * 0.5 = 0.625; once the short clip ends only 0.5
    // remains, and after frame 3 there is silence.
    const float want[6] = {0.625f, 0.625f, 0.5f, 0.5f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(out[i], want[i]) << i;
    EXPECT_EQ(mixer.activeVoices(), 0);
}

TEST(DxMixer, ResamplesAndSpreadsMonoOverChannels)
{
    AudioMixer mixer;
    mixer.play(clipOf({0.0f, 1.0f}, 100), 1.0);
    float out[8];
    // At twice the clip's rate each output frame moves half a sample: 0, then halfway at 0.5, then
    // 1, which stays for the last frame. Each value goes to both channels.
    mixer.mix(out, 4, 2, 200); // twice the rate: half steps, both channels
    const float want[8] = {0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], want[i]) << i;
    EXPECT_EQ(mixer.activeVoices(), 0);
}

TEST(DxMixer, LoopsUntilStoppedAndCapsVoices)
{
    AudioMixer mixer;
    mixer.play(clipOf({0.1f, 0.2f}), 1.0, true, 1);
    float out[5];
    mixer.mix(out, 5, 1, 100);
    // Frame 4 comes after two full passes of the two-sample clip, so it is the first sample again.
    EXPECT_FLOAT_EQ(out[4], 0.1f);
    EXPECT_TRUE(mixer.isGroupPlaying(1));
    mixer.stopGroup(1);
    EXPECT_FALSE(mixer.isGroupPlaying(1));

    // Voices beyond the cap are not added, even though none of these one-sample clips has been
    // mixed yet.
    for (int i = 0; i < AudioMixer::MaxVoices + 10; ++i)
        mixer.play(clipOf({0.0f}), 1.0);
    EXPECT_EQ(mixer.activeVoices(), AudioMixer::MaxVoices);
}

TEST(DxMixer, OutputConversionClipsToTheSampleRange)
{
    const float in[4] = {0.0f, 1.5f, -2.0f, 0.5f};
    char bytes[16];
    // Int16 takes two bytes a sample: 1.5 clips to 32767, -2.0 clips to -32767 rather than -32768,
    // and 0.5 gives 16384.
    ASSERT_EQ(dx::convertSamples(in, 4, QAudioFormat::Int16, bytes), 8);
    qint16 s[4];
    std::memcpy(s, bytes, 8);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 32767);
    EXPECT_EQ(s[2], -32767);
    EXPECT_EQ(s[3], 16384);
    // UInt8 takes one byte and centres on 128: 1.5 clips to 255 and -2.0 to 1.
    ASSERT_EQ(dx::convertSamples(in, 4, QAudioFormat::UInt8, bytes), 4);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 255);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 1);
}

// Builds a wave file in memory with a LIST chunk before fmt, so the decoder must skip chunks it
// does not know. A nonzero claimedDataSize writes a data size that differs from the bytes actually
// present.
QByteArray waveBytes(quint16 format, quint16 channels, quint32 rate, quint16 bits, const QByteArray &data,
                     quint32 claimedDataSize = 0)
{
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        b[0] = static_cast<char>(v & 0xff);
        b[1] = static_cast<char>(v >> 8);
        return b;
    };
    QByteArray fmt = le16(format) + le16(channels) + le32(rate)
            + le32(rate * channels * bits / 8) + le16(static_cast<quint16>(channels * bits / 8)) + le16(bits);
    QByteArray body = "WAVE" + QByteArray("LIST") + le32(4) + "INFO" + "fmt " + le32(16) + fmt + "data"
            + le32(claimedDataSize ? claimedDataSize : static_cast<quint32>(data.size())) + data;
    return "RIFF" + le32(static_cast<quint32>(body.size())) + body;
}

TEST(DxWaveFile, DecodesPcmFormats)
{
    // 16-bit stereo: one frame (0.5, -0.5), one (-1, 0).
    QByteArray pcm16;
    // 16384 / 32768 = 0.5 and -32768 / 32768 = -1.
    for (qint16 v : {qint16(16384), qint16(-16384), qint16(-32768), qint16(0)})
        pcm16 += QByteArray(reinterpret_cast<const char *>(&v), 2);
    auto clip = dx::decodeWave(waveBytes(1, 2, 44100, 16, pcm16));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate, 44100);
    EXPECT_EQ(clip->channels, 2);
    ASSERT_EQ(clip->frames(), 2);
    EXPECT_FLOAT_EQ(clip->samples[0], 0.5f);
    EXPECT_FLOAT_EQ(clip->samples[2], -1.0f);

    // 8-bit mono is unsigned around 128.
    clip = dx::decodeWave(waveBytes(1, 1, 11025, 8, QByteArray("\x80\xff\x00", 3)));
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->samples[0], 0.0f);
    EXPECT_NEAR(clip->samples[1], 1.0f, 0.01);
    EXPECT_FLOAT_EQ(clip->samples[2], -1.0f);

    // A data size larger than the file is cut to what is there.
    clip = dx::decodeWave(waveBytes(1, 1, 8000, 16, QByteArray(6, '\0'), 1000000));
    ASSERT_TRUE(clip);
    // Six bytes of 16-bit mono make three frames.
    EXPECT_EQ(clip->frames(), 3);
}

TEST(DxWaveFile, RejectsWhatItCannotPlay)
{
    // The cut at 36 + 12 = 48 bytes keeps the 12-byte RIFF header, the 12-byte LIST chunk and the
    // 24-byte fmt chunk, and ends just before the data chunk.
    const std::pair<const char *, QByteArray> cases[] = {
            {"empty", QByteArray()},
            {"not riff", QByteArray("MThd\0\0\0\x06\0\0\0\x01", 12)},
            {"compressed", waveBytes(2, 1, 8000, 4, QByteArray(8, '\0'))},
            {"no channels", waveBytes(1, 0, 8000, 16, QByteArray(8, '\0'))},
            {"no data chunk", waveBytes(1, 1, 8000, 16, QByteArray()).left(36 + 12)},
    };
    for (const auto &[what, bytes] : cases) {
        QString error;
        EXPECT_FALSE(dx::decodeWave(bytes, &error)) << what;
        EXPECT_FALSE(error.isEmpty()) << what;
    }
    QString error;
    EXPECT_FALSE(dx::loadWaveFile(QStringLiteral("/nonexistent/r/wav/logo1.wav"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("logo1.wav"))) << error.toStdString();
}

TEST(DxBuiltInSounds, ThirtyFourDistinctShortRepeatableEffects)
{
    const QStringList names = dx::builtInSoundNames();
    ASSERT_EQ(names.size(), 34);
    // The set must keep all 34, so no name appears twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 34);
    QSet<QByteArray> seen;
    for (const QString &name : names) {
        const auto clip = dx::synthesizeSound(name);
        ASSERT_TRUE(clip) << name.toStdString();
        EXPECT_GT(clip->seconds(), 0.05) << name.toStdString();
        EXPECT_LE(clip->seconds(), 2.0) << name.toStdString();
        float peak = 0;
        for (float s : clip->samples) {
            ASSERT_TRUE(std::isfinite(s)) << name.toStdString();
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_GT(peak, 0.5f) << name.toStdString();
        EXPECT_LE(peak, 1.0f) << name.toStdString();
        const QByteArray bytes(reinterpret_cast<const char *>(clip->samples.data()),
                               static_cast<qsizetype>(clip->samples.size() * sizeof(float)));
        // Comparing the raw float bytes catches two names that synthesise the very same clip.
        EXPECT_FALSE(seen.contains(bytes)) << name.toStdString() << " sounds like another one";
        seen.insert(bytes);
        // Synthesising again must give the same samples.
        EXPECT_EQ(dx::synthesizeSound(name)->samples, clip->samples) << name.toStdString();
    }
    EXPECT_FALSE(dx::synthesizeSound(QStringLiteral("317")));
}

TEST(DxWaveList, NamesVolumesAndUnknownNames)
{
    TDXSound sound;
    TDXWaveList list(&sound);
    list.addBuiltInSounds();
    EXPECT_EQ(list.count(), 34);
    EXPECT_TRUE(list.contains(QStringLiteral("APPLE")));
    EXPECT_FALSE(list.contains(QStringLiteral("-22275")));
    EXPECT_EQ(list.names().first(), QStringLiteral("220"));

    list.setVolumeAll(-2000);
    EXPECT_EQ(list.volume(QStringLiteral("npc")), -2000);
    // Names compare without case, so setting "Npc" changes "npc" and leaves the others at the
    // value set for all.
    list.setVolume(QStringLiteral("Npc"), -2500);
    EXPECT_EQ(list.volume(QStringLiteral("npc")), -2500);
    EXPECT_EQ(list.volume(QStringLiteral("2apple")), -2000);

    EXPECT_FALSE(list.play(QStringLiteral("-22275")));
    EXPECT_FALSE(TDXWaveList().play(QStringLiteral("apple"))); // no output at all
}

// This machine has no audio device: sounds must be skipped at once, every
// time, without an error or a wait.
TEST(DxWaveList, PlayingWithoutAnAudioDeviceIsSilentAndQuick)
{
    TDXSound sound;
    TDXWaveList list(&sound);
    list.addBuiltInSounds();
    WavePlayer player(sound);
    QElapsedTimer clock;
    clock.start();
    // 200 passes over all 34 effects make 6800 play calls, and all of them must finish well inside
    // the time bound.
    for (int i = 0; i < 200; ++i)
        for (const QString &name : list.names())
            list.play(name);
    player.play(QStringLiteral("r\\wav\\logo1.wav"), true);
    player.stop();
    EXPECT_LT(clock.elapsed(), 30000);
    // With a device present these calls may really play, so exact results are checked only when
    // none is available.
    if (!sound.available()) {
        EXPECT_FALSE(list.play(QStringLiteral("apple")));
        EXPECT_FALSE(player.play(QStringLiteral("r/wav/open.wav"), false));
        EXPECT_EQ(sound.mixer().activeVoices(), 0);
    }
}

} // namespace
