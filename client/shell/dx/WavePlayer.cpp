/*
 * Plays one wave file at a time on its own mixer group, so stopping it leaves the sound list's
 * voices alone. play() stops the previous file first, then loads through a cache keyed by the path
 * with slashes normalised, so "r\wav\a.wav" and "r/wav/a.wav" share one clip. A failed load is not
 * cached.
 */
#include "WavePlayer.h"

#include "TDXSound.h"
#include "WaveFile.h"

namespace {
// Mixer group of the player's voice; the sound list's voices use group 0.
constexpr int PlayerGroup = 1;
} // namespace

WavePlayer::WavePlayer(TDXSound &sound) : m_sound(sound) {}

WavePlayer::~WavePlayer()
{
    stop();
}

bool WavePlayer::play(const QString &path, bool looped)
{
    stop();
    m_lastError.clear();
    if (!m_sound.initialize())
        return false;
    QString key = path;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    std::shared_ptr<const SoundClip> clip = m_cache.value(key);
    if (!clip) {
        clip = dx::loadWaveFile(key, &m_lastError);
        if (!clip)
            return false;
        m_cache.insert(key, clip);
    }
    m_sound.play(clip, 1.0, looped, PlayerGroup);
    return true;
}

void WavePlayer::stop()
{
    m_sound.mixer().stopGroup(PlayerGroup);
}

bool WavePlayer::isPlaying() const
{
    return m_sound.mixer().isGroupPlaying(PlayerGroup);
}
