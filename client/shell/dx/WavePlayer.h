#pragma once

#include "AudioMixer.h"

#include <QHash>
#include <QString>

#include <memory>

class TDXSound;

// The simple wave-file player for music and jingles ("r/wav/*.wav"): one file
// at a time, looped or once; starting one stops the one before.  Files are
// read on first use and kept.  Without an audio device nothing is read or
// played.
class WavePlayer
{
public:
    explicit WavePlayer(TDXSound &sound);
    ~WavePlayer();

    // False when nothing plays: no device, or the file is missing or not a
    // wave file (then lastError() says why).
    bool play(const QString &path, bool looped);
    void stop();
    bool isPlaying() const;
    QString lastError() const { return m_lastError; }

private:
    TDXSound &m_sound;
    QHash<QString, std::shared_ptr<const SoundClip>> m_cache;
    QString m_lastError;
};
