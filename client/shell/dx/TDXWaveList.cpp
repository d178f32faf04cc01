/*
 * Named sound clips with a per-name volume in hundredths, looked up without regard to case; play()
 * converts the volume to a gain and hands the clip to the TDXSound, which opens the device on
 * demand.
 */
#include "TDXWaveList.h"

#include "SoundSynth.h"
#include "TDXSound.h"

TDXWaveList::TDXWaveList(TDXSound *sound) : m_sound(sound) {}

void TDXWaveList::add(const QString &name, std::shared_ptr<const SoundClip> clip, int volume)
{
    const QString key = name.toLower();
    // Re-adding a name replaces its clip and volume but keeps its first position and spelling in
    // m_order.
    if (!m_items.contains(key))
        m_order.append(name);
    m_items.insert(key, Item{std::move(clip), volume});
}

void TDXWaveList::addBuiltInSounds()
{
    for (const QString &name : dx::builtInSoundNames())
        add(name, dx::synthesizeSound(name));
}

bool TDXWaveList::contains(const QString &name) const
{
    return m_items.contains(name.toLower());
}

std::shared_ptr<const SoundClip> TDXWaveList::clip(const QString &name) const
{
    const auto it = m_items.constFind(name.toLower());
    return it == m_items.constEnd() ? nullptr : it->clip;
}

int TDXWaveList::volume(const QString &name) const
{
    const auto it = m_items.constFind(name.toLower());
    return it == m_items.constEnd() ? 0 : it->volume;
}

void TDXWaveList::setVolume(const QString &name, int hundredths)
{
    const auto it = m_items.find(name.toLower());
    if (it != m_items.end())
        it->volume = hundredths;
}

void TDXWaveList::setVolumeAll(int hundredths)
{
    for (Item &item : m_items)
        item.volume = hundredths;
}

bool TDXWaveList::play(const QString &name)
{
    const auto it = m_items.constFind(name.toLower());
    if (it == m_items.constEnd() || !m_sound)
        return false;
    // A gain of zero or below plays nothing and returns false, as do a missing name, a missing
    // sound object or an output that cannot open.
    const double gain = dx::gainFromHundredths(it->volume);
    if (gain <= 0.0 || !m_sound->initialize())
        return false;
    m_sound->play(it->clip, gain);
    return true;
}
