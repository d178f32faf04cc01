/*
 * Builds short mono sound clips in code for a fixed set of names. synthesizeSound rejects names
 * outside builtInSoundNames and picks a recipe from the name's shape. Each recipe makes a Synth
 * seeded from a hash of the name, so a name always yields the same clip. It adds layers of tones,
 * filtered noise and crackle into the Synth's float buffer, then calls finish, which normalises
 * the peak and moves the buffer into a SoundClip. Layer times are in seconds from the clip's
 * start, and anything past the clip's length is cut off.
 */
#include "SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace dx {

namespace {

enum class Wave { Sine, Saw, Square, Triangle };

// A small additive synthesiser: every call adds one enveloped layer.
class Synth
{
public:
    // The buffer holds seconds x SynthRate zeros and fixes the clip's length; a zero seed becomes
    // 1.
    explicit Synth(double seconds, uint32_t seed)
        : m_buffer(static_cast<size_t>(seconds * SynthRate), 0.0f), m_seed(seed ? seed : 1u)
    {
    }

    // Pitch glides from f0 to f1; attack is the rise time, the rest decays.
    void tone(double start, double duration, double f0, double f1, double amp, Wave wave,
              double attack = 0.01, double vibratoHz = 0.0, double vibratoDepth = 0.0)
    {
        // Phase advances by the current frequency each sample, so glides and vibrato change pitch
        // without jumps. Example: vibratoDepth 0.01 swings the pitch by 1 percent either side.
        double phase = 0.0;
        forSpan(start, duration, [&](double t, float &sample) {
            const double glide = f0 + (f1 - f0) * (t / duration);
            const double f = glide * (1.0 + vibratoDepth * std::sin(2 * std::numbers::pi * vibratoHz * t));
            phase += f / SynthRate;
            phase -= std::floor(phase);
            sample += static_cast<float>(amp * envelope(t, duration, attack) * oscillator(wave, phase));
        });
    }

    // Noise through a one-pole low-pass whose cutoff glides c0 -> c1.
    void noise(double start, double duration, double amp, double c0, double c1, double attack = 0.005)
    {
        double state = 0.0;
        forSpan(start, duration, [&](double t, float &sample) {
            const double cutoff = c0 + (c1 - c0) * (t / duration);
            // k is the share of the gap to each new random value that the state covers per sample.
            // A higher cutoff gives a k nearer 1 and brighter noise.
            const double k = 1.0 - std::exp(-2 * std::numbers::pi * cutoff / SynthRate);
            state += k * (random() - state);
            sample += static_cast<float>(amp * envelope(t, duration, attack) * state * 2.0);
        });
    }

    // Sparse clicks, the crackle of fire.
    void crackle(double start, double duration, double amp, double density)
    {
        forSpan(start, duration, [&](double t, float &sample) {
            // random() * 0.5 + 0.5 maps noise to 0..1, so a click starts with probability density
            // / SynthRate per sample, which is about density clicks a second.
            if (random() * 0.5 + 0.5 < density / SynthRate)
                m_click = amp * (0.4 + 0.6 * (random() * 0.5 + 0.5));
            // m_click decays by 0.93 each sample and is a member, so a click's tail can carry into
            // a later crackle call.
            sample += static_cast<float>(m_click * random() * envelope(t, duration, 0.05));
            m_click *= 0.93;
        });
    }

    std::shared_ptr<const SoundClip> finish()
    {
        float peak = 0.0f;
        for (float s : m_buffer)
            peak = std::max(peak, std::abs(s));
        // Scales the loudest sample to 0.8; a silent buffer is left as zeros.
        if (peak > 0.0f) {
            const float scale = 0.8f / peak;
            for (float &s : m_buffer)
                s *= scale;
        }
        auto clip = std::make_shared<SoundClip>();
        clip->sampleRate = SynthRate;
        clip->channels = 1;
        clip->samples = std::move(m_buffer);
        return clip;
    }

private:
    template <class F>
    void forSpan(double start, double duration, F &&f)
    {
        // The t passed to f is relative to the layer's start. Negative starts are treated as 0,
        // and samples past the buffer end are dropped.
        const auto first = static_cast<size_t>(std::max(0.0, start) * SynthRate);
        const auto count = static_cast<size_t>(duration * SynthRate);
        for (size_t i = 0; i < count && first + i < m_buffer.size(); ++i)
            f(static_cast<double>(i) / SynthRate, m_buffer[first + i]);
    }

    static double envelope(double t, double duration, double attack)
    {
        // Linear rise over attack, then a squared fall to 0 at the end. Example: duration 0.3,
        // attack 0.02 and t 0.16 give x 0.5 and gain 0.25. rest has a floor, so an attack at or
        // past the duration does not divide by zero.
        if (t < attack)
            return t / attack;
        const double rest = std::max(1e-6, duration - attack);
        const double x = 1.0 - (t - attack) / rest;
        return x > 0 ? x * x : 0.0;
    }

    static double oscillator(Wave wave, double phase)
    {
        switch (wave) {
        case Wave::Saw:
            return 2.0 * phase - 1.0;
        case Wave::Square:
            return phase < 0.5 ? 1.0 : -1.0;
        case Wave::Triangle:
            return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        case Wave::Sine:
            break;
        }
        return std::sin(2 * std::numbers::pi * phase);
    }

    // Deterministic noise in -1 .. 1.
    double random()
    {
        // The top 24 bits of the linear congruential state, divided by 2^23, give 0..2, which is
        // shifted to -1..1 with 1 itself excluded.
        m_seed = m_seed * 1664525u + 1013904223u;
        return static_cast<double>(m_seed >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

    std::vector<float> m_buffer;
    uint32_t m_seed;
    double m_click = 0.0;
};

uint32_t seedOf(const QString &name)
{
    // FNV-1a hash over the UTF-16 units of the name.
    uint32_t h = 2166136261u;
    for (QChar c : name)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

// Voice pitch of a speaker kind: 1 women, 2 men, 3 the dead.
double voicePitch(int kind)
{
    // Kinds 1 and 2 pick their own pitch; every other kind, 3 or not, uses 110 Hz.
    return kind == 1 ? 330.0 : kind == 2 ? 190.0 : 110.0;
}

std::shared_ptr<const SoundClip> swing(const QString &name, int weapon)
{
    Synth s(0.6, seedOf(name));
    // Every weapon has the whoosh; what follows tells them apart.
    const double heavy = 1.0 + weapon * 0.08;
    s.noise(0.0, 0.22 * heavy, 0.6, 700, 2600 / heavy, 0.09);
    switch (weapon) {
    case 1: // stick: a dry knock
        s.tone(0.18, 0.09, 240, 150, 0.7, Wave::Triangle, 0.002);
        break;
    case 2: // knife: a bright ring
        s.tone(0.16, 0.3, 1750, 1700, 0.25, Wave::Sine, 0.002);
        s.tone(0.16, 0.2, 2630, 2600, 0.12, Wave::Sine, 0.002);
        break;
    case 3: // axe: a low chop and a dull ring
        s.tone(0.2, 0.14, 130, 80, 0.8, Wave::Sine, 0.002);
        s.tone(0.2, 0.35, 900, 880, 0.15, Wave::Sine, 0.002);
        break;
    case 4: // thrown stone: a thud a moment later
        s.tone(0.3, 0.12, 110, 70, 0.9, Wave::Sine, 0.002);
        s.noise(0.3, 0.06, 0.4, 1500, 400);
        break;
    case 5: // bow: the string
        s.tone(0.0, 0.45, 196, 190, 0.6, Wave::Triangle, 0.001, 9.0, 0.01);
        break;
    case 6: // rifle: the shot and its boom
        s.noise(0.0, 0.4, 1.0, 7000, 300, 0.001);
        s.tone(0.0, 0.35, 75, 40, 0.8, Wave::Sine, 0.001);
        break;
    default: // bare hands: a short grunt with the whoosh
        s.tone(0.02, 0.12, 170, 140, 0.25, Wave::Saw, 0.01);
        break;
    }
    return s.finish();
}

std::shared_ptr<const SoundClip> voice(const QString &name, int kind, int what, int variant)
{
    // Each variant step raises the pitch by 7 percent: kind 2 with variant 1 gives 190 x 1.07 =
    // 203.3 Hz.
    const double pitch = voicePitch(kind) * (1.0 + 0.07 * variant);
    const bool dead = kind == 3;
    Synth s(1.0, seedOf(name));
    switch (what) {
    case 1: // walking: footsteps, or a groan for the dead
        if (dead) {
            s.tone(0.0, 0.7, pitch * 0.9, pitch * 0.7, 0.45, Wave::Saw, 0.12, 3.0 + variant * 0.6, 0.06);
            s.noise(0.0, 0.7, 0.15, 300 + variant * 60, 200, 0.1);
        } else {
            s.tone(0.0, 0.07, 120, 80, 0.7, Wave::Sine, 0.003);
            s.noise(0.0, 0.06, 0.3, 900, 300);
            s.tone(0.28, 0.07, 110, 75, 0.6, Wave::Sine, 0.003);
            s.noise(0.28, 0.06, 0.3, 800, 300);
        }
        break;
    case 2: // attacking: a shout, a snarl for the dead
        s.tone(0.0, 0.3, pitch * 1.2, pitch, 0.45, Wave::Saw, 0.02, dead ? 18.0 : 5.0, dead ? 0.08 : 0.02);
        if (dead)
            s.noise(0.0, 0.35, 0.3, 500 + variant * 150, 250, 0.03);
        break;
    case 3: // hurt: a sharp falling cry
        s.tone(0.0, 0.25, pitch * 2.0, pitch * 1.2, 0.5, Wave::Saw, 0.005);
        s.noise(0.0, 0.05, 0.5, 2500, 600);
        break;
    default: // dying: a long fall
        s.tone(0.0, 0.9, pitch * 1.5, pitch * 0.4, 0.5, Wave::Saw, 0.02, 4.0, 0.04);
        break;
    }
    return s.finish();
}

std::shared_ptr<const SoundClip> eating(const QString &name, int kind)
{
    Synth s(0.55, seedOf(name));
    const double bite = kind == 1 ? 3800 : kind == 2 ? 2600 : 3200;
    // Three bites 0.15 s apart, each quieter than the last: amplitudes 0.8, 0.65 and 0.5.
    for (int i = 0; i < 3; ++i)
        s.noise(0.05 + i * 0.15, 0.09, 0.8 - i * 0.15, bite, bite * 0.4, 0.002);
    // Only kind 0, which comes from the plain name, gets the blips: 880 and 1320 Hz, 0.08 s apart.
    if (kind == 0) // picking up: a bright double blip over the rustle
        for (int i = 0; i < 2; ++i)
            s.tone(0.0 + i * 0.08, 0.1, 880 + i * 440, 900 + i * 440, 0.6, Wave::Square, 0.002);
    return s.finish();
}

std::shared_ptr<const SoundClip> flames(const QString &name, int size)
{
    // Size 1, 2 or 3 gives a clip of 0.75, 1.0 or 1.25 s, and every layer runs for the whole clip.
    Synth s(0.5 + 0.25 * size, seedOf(name));
    const double duration = 0.5 + 0.25 * size;
    s.noise(0.0, duration, 0.5, 250 + size * 80, 150, 0.08);
    s.crackle(0.0, duration, 0.9, 25.0 + size * 15);
    s.tone(0.0, duration, 60 + size * 10, 45, 0.3, Wave::Sine, 0.1);
    return s.finish();
}

std::shared_ptr<const SoundClip> chime(const QString &name)
{
    Synth s(0.9, seedOf(name));
    const double notes[] = {659.3, 880.0, 1318.5};
    // Notes start 0.12 s apart; the last ends at 0.84 s, inside the 0.9 s clip.
    for (int i = 0; i < 3; ++i)
        s.tone(i * 0.12, 0.6, notes[i], notes[i], 0.4, Wave::Sine, 0.005);
    return s.finish();
}

} // namespace

QStringList builtInSoundNames()
{
    // These are the only names synthesizeSound answers, and its parsing below relies on their
    // shapes. The list is built anew on each call.
    return {QStringLiteral("220"),    QStringLiteral("-2120"),  QStringLiteral("-21231"),
            QStringLiteral("320"),    QStringLiteral("321"),    QStringLiteral("322"),
            QStringLiteral("323"),    QStringLiteral("230"),    QStringLiteral("120"),
            QStringLiteral("-21241"), QStringLiteral("-21211"), QStringLiteral("130"),
            QStringLiteral("330"),    QStringLiteral("340"),    QStringLiteral("240"),
            QStringLiteral("140"),    QStringLiteral("310"),    QStringLiteral("311"),
            QStringLiteral("312"),    QStringLiteral("313"),    QStringLiteral("314"),
            QStringLiteral("315"),    QStringLiteral("316"),    QStringLiteral("apple"),
            QStringLiteral("1apple"), QStringLiteral("2apple"), QStringLiteral("-22281"),
            QStringLiteral("210"),    QStringLiteral("-21261"), QStringLiteral("-21251"),
            QStringLiteral("-21221"), QStringLiteral("-22291"), QStringLiteral("-22271"),
            QStringLiteral("npc")};
}

std::shared_ptr<const SoundClip> synthesizeSound(const QString &name)
{
    // Checked first, so the character reads below only meet listed names and never run past their
    // ends.
    if (!builtInSoundNames().contains(name))
        return nullptr;
    if (name == QLatin1String("npc"))
        return chime(name);
    // The exact name must come before the suffix test, which reads a leading digit as the kind.
    if (name == QLatin1String("apple"))
        return eating(name, 0);
    if (name.endsWith(QLatin1String("apple")))
        return eating(name, name.at(0).digitValue());
    if (name.startsWith(QLatin1String("-222")))
        return flames(name, name.at(4).digitValue() - 6); // 7, 8, 9 -> 1, 2, 3
    if (name.startsWith(QLatin1String("-212")))
        return swing(name, name.size() > 5 ? name.at(4).digitValue() : 0);
    // Voices: kind digit, then what (1 walk, 2 attack, 3 hurt, 4 die), then variant.
    return voice(name, name.at(0).digitValue(), name.at(1).digitValue(), name.at(2).digitValue());
}

} // namespace dx
