#pragma once

#include "AudioMixer.h"

#include <QString>
#include <QStringList>

#include <memory>

// The short sound effects built into the program, made from oscillators and
// noise at start-up instead of shipped as files.  The same name always gives
// the same samples.
namespace dx {
constexpr int SynthRate = 22050;

// The 34 names of the sound list, in their catalogue order.
QStringList builtInSoundNames();
// Mono clip at SynthRate for one of those names; nullptr for any other name.
std::shared_ptr<const SoundClip> synthesizeSound(const QString &name);
} // namespace dx
