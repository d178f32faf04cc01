#pragma once

#include "AudioMixer.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class TDXSound;

// The named sound effects, each with its own volume in hundredths of a decibel
// (0 full, -10000 silent).  play() starts one copy and returns at once; any
// number may sound together.  Names are compared without regard to case.
// An unknown name is ignored (play() returns false): sound names are built
// from entity data the server sends, and a missing effect must not end the
// handling of that data.
class TDXWaveList
{
public:
    explicit TDXWaveList(TDXSound *sound = nullptr);

    void setSound(TDXSound *sound) { m_sound = sound; }

    // Adds a sound, or replaces the one of that name.
    void add(const QString &name, std::shared_ptr<const SoundClip> clip, int volume = 0);
    // Adds the 34 effects built into the program.
    void addBuiltInSounds();

    bool contains(const QString &name) const;
    int count() const { return static_cast<int>(m_items.size()); }
    QStringList names() const { return m_order; }
    std::shared_ptr<const SoundClip> clip(const QString &name) const;

    // Volume of one sound; 0 for an unknown name.
    int volume(const QString &name) const;
    void setVolume(const QString &name, int hundredths);
    void setVolumeAll(int hundredths);

    // True when the sound exists and an output took it.
    bool play(const QString &name);

private:
    struct Item {
        std::shared_ptr<const SoundClip> clip;
        int volume = 0;
    };

    TDXSound *m_sound;
    QHash<QString, Item> m_items; // keyed by lower-case name
    QStringList m_order;
};
