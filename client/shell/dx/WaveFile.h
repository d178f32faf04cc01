#pragma once

#include "AudioMixer.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Reading of RIFF wave files (PCM 8, 16, 24 or 32 bits, or 32-bit float; any
// rate and channel count) into a clip.
namespace dx {
// nullptr with `error` set when the bytes are not a wave file this can play.
std::shared_ptr<const SoundClip> decodeWave(const QByteArray &bytes, QString *error = nullptr);
std::shared_ptr<const SoundClip> loadWaveFile(const QString &path, QString *error = nullptr);
} // namespace dx
