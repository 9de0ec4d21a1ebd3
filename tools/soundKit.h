#pragma once

// A small synthesis kit for the game's sounds: seeded noise, oscillators,
// filters, envelopes, a reverb and a formant voice. Everything is plain
// arithmetic on fixed seeds, so a sound made twice has the same samples.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace SoundKit
{
constexpr int kRate = 22050;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
// Every sound is normalised to this peak (-3 dBFS): the codec's small
// overshoots stay below full scale.
constexpr float kPeak = 0.70794578f;

using Signal = std::vector<float>;

inline int Frames(float seconds)
{
    return static_cast<int>(std::lround(seconds * kRate));
}

inline float Clamp(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

inline float Mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

// An exponential glide from `from` to `to` as t goes 0..1: pitches and
// cut-offs move evenly in octaves.
inline float Glide(float from, float to, float t)
{
    return from * std::pow(to / from, Clamp(t, 0.0f, 1.0f));
}

inline float MidiToHz(float note)
{
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

// ---------------------------------------------------------------- noise

// xorshift32: small, fast and the same on every machine.
struct Noise
{
    explicit Noise(uint32_t seed) : mState(seed * 0x9E3779B1u + 0x7F4A7C15u)
    {
        if (mState == 0)
            mState = 1;
        Next();
    }
    uint32_t Next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState;
    }
    // 0..1
    float Uniform() { return static_cast<float>(Next() >> 8) / 16777216.0f; }
    // -1..1
    float Signed() { return Uniform() * 2.0f - 1.0f; }
    float Range(float low, float high) { return low + (high - low) * Uniform(); }

    uint32_t mState;
};

// A smooth random curve in -1..1 that takes a new target `hz` times a second.
struct Wobble
{
    Wobble(uint32_t seed, float hz) : mNoise(seed), mPeriod(std::max(1, static_cast<int>(kRate / hz)))
    {
        mTo = mNoise.Signed();
    }
    float Next()
    {
        if (mCount == 0)
        {
            mFrom = mTo;
            mTo = mNoise.Signed();
        }
        float t = static_cast<float>(mCount) / static_cast<float>(mPeriod);
        mCount = (mCount + 1) % mPeriod;
        t = t * t * (3.0f - 2.0f * t);
        return Mix(mFrom, mTo, t);
    }

    Noise mNoise;
    int mPeriod;
    int mCount = 0;
    float mFrom = 0.0f;
    float mTo = 0.0f;
};

// ---------------------------------------------------------------- filters

struct OnePole
{
    void SetCutoff(float hz) { mCoefficient = std::exp(-kTwoPi * Clamp(hz, 1.0f, 0.45f * kRate) / kRate); }
    float LowPass(float x)
    {
        mState = x + mCoefficient * (mState - x);
        return mState;
    }
    float HighPass(float x) { return x - LowPass(x); }

    float mCoefficient = 0.0f;
    float mState = 0.0f;
};

// Second-order sections after the well-known cookbook formulas; the band pass
// has a peak gain of one.
struct Biquad
{
    void LowPass(float hz, float q)
    {
        const Terms w = Prepare(hz, q);
        Set((1.0f - w.c) * 0.5f, 1.0f - w.c, (1.0f - w.c) * 0.5f, w);
    }
    void HighPass(float hz, float q)
    {
        const Terms w = Prepare(hz, q);
        Set((1.0f + w.c) * 0.5f, -(1.0f + w.c), (1.0f + w.c) * 0.5f, w);
    }
    void BandPass(float hz, float q)
    {
        const Terms w = Prepare(hz, q);
        Set(w.alpha, 0.0f, -w.alpha, w);
    }
    float Process(float x)
    {
        const float y = mB0 * x + mZ1;
        mZ1 = mB1 * x - mA1 * y + mZ2;
        mZ2 = mB2 * x - mA2 * y;
        return y;
    }

private:
    struct Terms
    {
        float c;
        float alpha;
    };
    static Terms Prepare(float hz, float q)
    {
        const float w0 = kTwoPi * Clamp(hz, 10.0f, 0.45f * kRate) / kRate;
        return {std::cos(w0), std::sin(w0) / (2.0f * std::max(q, 0.05f))};
    }
    void Set(float b0, float b1, float b2, const Terms& w)
    {
        const float a0 = 1.0f + w.alpha;
        mB0 = b0 / a0;
        mB1 = b1 / a0;
        mB2 = b2 / a0;
        mA1 = -2.0f * w.c / a0;
        mA2 = (1.0f - w.alpha) / a0;
    }

    float mB0 = 1.0f, mB1 = 0.0f, mB2 = 0.0f, mA1 = 0.0f, mA2 = 0.0f;
    float mZ1 = 0.0f, mZ2 = 0.0f;
};

// ---------------------------------------------------------------- oscillators

// A phase in 0..1 that advances by hz / rate per sample.
struct Phase
{
    float Advance(float hz)
    {
        const float current = static_cast<float>(mPhase);
        mPhase += static_cast<double>(hz) / kRate;
        mPhase -= std::floor(mPhase);
        return current;
    }
    double mPhase = 0.0;
};

inline float Sine(float phase)
{
    return std::sin(kTwoPi * phase);
}

// The band-limiting correction of a step at phase 0, dt being the phase step.
inline float PolyBlep(float t, float dt)
{
    if (t < dt)
    {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt)
    {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

inline float Saw(float phase, float hz)
{
    return 2.0f * phase - 1.0f - PolyBlep(phase, hz / kRate);
}

inline float Square(float phase, float hz)
{
    const float dt = hz / kRate;
    float value = phase < 0.5f ? 1.0f : -1.0f;
    value += PolyBlep(phase, dt);
    float shifted = phase + 0.5f;
    shifted -= std::floor(shifted);
    value -= PolyBlep(shifted, dt);
    return value;
}

inline float Triangle(float phase)
{
    return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
}

// ---------------------------------------------------------------- envelopes

inline float Decay(float t, float tau)
{
    return t < 0.0f ? 0.0f : std::exp(-t / tau);
}

// A linear rise over `attack`, then an exponential fall.
inline float AttackDecay(float t, float attack, float tau)
{
    if (t < 0.0f)
        return 0.0f;
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / tau);
}

// Attack, decay to the sustain level, hold until `length`, then release.
inline float Adsr(float t, float length, float attack, float decay, float sustain, float release)
{
    if (t < 0.0f)
        return 0.0f;
    float level;
    if (t < attack)
        level = t / attack;
    else if (t < attack + decay)
        level = Mix(1.0f, sustain, (t - attack) / decay);
    else
        level = sustain;
    if (t > length)
    {
        // The release starts from wherever the note had got to.
        const float atEnd = Adsr(length, length, attack, decay, sustain, release);
        level = atEnd * std::exp(-(t - length) / std::max(release * 0.25f, 1e-4f));
    }
    return level;
}

// A smooth hump over u in 0..1, peaking at `peakAt`.
inline float Hump(float u, float peakAt)
{
    if (u <= 0.0f || u >= 1.0f)
        return 0.0f;
    const float v = u < peakAt ? u / peakAt * 0.5f : 0.5f + (u - peakAt) / (1.0f - peakAt) * 0.5f;
    const float s = std::sin(kPi * v);
    return s * s;
}

// ---------------------------------------------------------------- reverb

// Eight damped combs into four allpasses, tuned for 22050 Hz.
class Reverb
{
public:
    // size 0..1 (decay length), damping 0..1 (dullness of the tail); a
    // spread of some samples lengthens every delay, so that two reverbs with
    // different spreads make a wide stereo tail.
    Reverb(float size, float damping, int spread = 0)
    {
        static const int kCombs[8] = {558, 594, 638, 678, 711, 745, 778, 808};
        static const int kAllpasses[4] = {278, 220, 170, 112};
        for (int i = 0; i < 8; ++i)
            mCombs[i].mBuffer.assign(kCombs[i] + spread, 0.0f);
        for (int i = 0; i < 4; ++i)
            mAllpasses[i].mBuffer.assign(kAllpasses[i] + spread, 0.0f);
        mFeedback = 0.7f + 0.28f * Clamp(size, 0.0f, 1.0f);
        mDamping = Clamp(damping, 0.0f, 1.0f) * 0.4f;
    }

    float Process(float x)
    {
        const float input = x * 0.1f;
        float out = 0.0f;
        for (Comb& comb : mCombs)
        {
            float& slot = comb.mBuffer[comb.mIndex];
            const float y = slot;
            comb.mStore = y * (1.0f - mDamping) + comb.mStore * mDamping;
            slot = input + comb.mStore * mFeedback;
            comb.mIndex = (comb.mIndex + 1) % comb.mBuffer.size();
            out += y;
        }
        for (Allpass& allpass : mAllpasses)
        {
            float& slot = allpass.mBuffer[allpass.mIndex];
            const float buffered = slot;
            slot = out + buffered * 0.5f;
            out = buffered - out;
            allpass.mIndex = (allpass.mIndex + 1) % allpass.mBuffer.size();
        }
        return out;
    }

private:
    struct Comb
    {
        std::vector<float> mBuffer;
        size_t mIndex = 0;
        float mStore = 0.0f;
    };
    struct Allpass
    {
        std::vector<float> mBuffer;
        size_t mIndex = 0;
    };
    Comb mCombs[8];
    Allpass mAllpasses[4];
    float mFeedback;
    float mDamping;
};

// Adds a reverb tail of `tail` seconds to a one-shot, the wet part mixed at
// `amount`.
inline void AddReverb(Signal& s, float amount, float size, float damping, float tail)
{
    s.resize(s.size() + Frames(tail), 0.0f);
    Reverb reverb(size, damping);
    for (float& x : s)
        x += amount * reverb.Process(x);
}

// ---------------------------------------------------------------- voice

struct Vowel
{
    float f1, f2, f3;
};
constexpr Vowel kVowelA{730.0f, 1090.0f, 2440.0f};
constexpr Vowel kVowelO{570.0f, 840.0f, 2410.0f};
constexpr Vowel kVowelU{300.0f, 870.0f, 2240.0f};
constexpr Vowel kVowelE{530.0f, 1840.0f, 2480.0f};
constexpr Vowel kVowelI{270.0f, 2290.0f, 3010.0f};

inline Vowel MixVowel(const Vowel& a, const Vowel& b, float t)
{
    return {Mix(a.f1, b.f1, t), Mix(a.f2, b.f2, t), Mix(a.f3, b.f3, t)};
}

// A cry, grunt or growl: a buzzing source with breath through three formant
// band passes, its pitch and vowel moving through three points (start,
// middle, end). No words: only the colour of a voice.
struct VoiceShape
{
    float mSeconds = 0.5f;
    float mPitch[3] = {200.0f, 220.0f, 150.0f};
    Vowel mVowel[3] = {kVowelA, kVowelA, kVowelO};
    // Where in 0..1 the middle point lies.
    float mMiddle = 0.3f;
    // Formant frequencies are scaled by this: below 1 a larger throat.
    float mThroat = 1.0f;
    float mBreath = 0.15f;
    // Amplitude roughness (a growl's rattle) and its rate.
    float mRoughness = 0.0f;
    float mRoughnessHz = 30.0f;
    float mVibratoHz = 5.0f;
    float mVibrato = 0.0f; // depth as a fraction of the pitch
    float mJitter = 0.02f; // random pitch wander as a fraction
    float mAttack = 0.02f;
    // Fraction of the length held before the fade.
    float mHold = 0.4f;
    uint32_t mSeed = 1;
};

inline Signal Voice(const VoiceShape& shape)
{
    const int frames = Frames(shape.mSeconds);
    Signal out(frames, 0.0f);
    Noise noise(shape.mSeed);
    Wobble jitter(shape.mSeed + 11, 18.0f);
    Wobble rattle(shape.mSeed + 23, shape.mRoughnessHz * 2.0f);
    Phase glottis, vibrato, roughness;
    Biquad formants[3];
    OnePole breathTone;
    breathTone.SetCutoff(3000.0f);
    const float gains[3] = {1.0f, 0.7f, 0.35f};
    const float bandwidths[3] = {90.0f, 110.0f, 160.0f};
    for (int i = 0; i < frames; ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        const float u = static_cast<float>(i) / frames;
        const bool first = u < shape.mMiddle;
        const float local = first ? u / shape.mMiddle : (u - shape.mMiddle) / (1.0f - shape.mMiddle);
        const int from = first ? 0 : 1;
        float pitch = Glide(shape.mPitch[from], shape.mPitch[from + 1], local);
        pitch *= 1.0f + shape.mVibrato * Sine(vibrato.Advance(shape.mVibratoHz)) + shape.mJitter * jitter.Next();
        if ((i & 15) == 0)
        {
            const Vowel vowel = MixVowel(shape.mVowel[from], shape.mVowel[from + 1], local);
            const float f[3] = {vowel.f1, vowel.f2, vowel.f3};
            for (int k = 0; k < 3; ++k)
            {
                const float hz = f[k] * shape.mThroat;
                formants[k].BandPass(hz, hz / bandwidths[k]);
            }
        }
        const float source =
            Saw(glottis.Advance(pitch), pitch) + shape.mBreath * 2.0f * breathTone.LowPass(noise.Signed());
        float voiced = 0.0f;
        for (int k = 0; k < 3; ++k)
            voiced += gains[k] * formants[k].Process(source);
        float level = std::min(1.0f, t / shape.mAttack);
        if (u > shape.mHold)
        {
            const float c = std::cos((u - shape.mHold) / (1.0f - shape.mHold) * kPi * 0.5f);
            level *= c * c;
        }
        const float rough =
            1.0f - shape.mRoughness * 0.5f *
                       (1.0f + 0.6f * Sine(roughness.Advance(shape.mRoughnessHz)) + 0.4f * rattle.Next());
        out[i] = voiced * level * rough;
    }
    return out;
}

// ---------------------------------------------------------------- finishing

inline float PeakOf(const Signal& s)
{
    float peak = 0.0f;
    for (float x : s)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

inline void Normalise(Signal& s, float peak = kPeak)
{
    const float current = PeakOf(s);
    if (current <= 0.0f)
        return;
    const float gain = peak / current;
    for (float& x : s)
        x *= gain;
}

// A one-shot ready to ship: no DC (a gentle high pass from silence), a short
// raised-cosine fade at both ends so it starts and stops without a click, and
// the peak at -3 dBFS.
inline void FinishOneShot(Signal& s, float fadeIn = 0.0015f, float fadeOut = 0.015f)
{
    OnePole dc;
    dc.SetCutoff(20.0f);
    for (float& x : s)
        x = dc.HighPass(x);
    const int in = std::min<int>(Frames(fadeIn), static_cast<int>(s.size()) / 2);
    const int out = std::min<int>(Frames(fadeOut), static_cast<int>(s.size()) / 2);
    for (int i = 0; i < in; ++i)
        s[i] *= 0.5f - 0.5f * std::cos(kPi * i / in);
    for (int i = 0; i < out; ++i)
        s[s.size() - 1 - i] *= 0.5f - 0.5f * std::cos(kPi * i / out);
    if (!s.empty())
    {
        s.front() = 0.0f;
        s.back() = 0.0f;
    }
    Normalise(s);
}

// ---------------------------------------------------------------- loops

// Runs a stateful per-sample step over a periodic signal twice and keeps the
// second pass: the filters then start in the state the end of the period
// leaves them in, so the result joins its own start without a seam. The step
// is called as step(index, sample) and returns the new sample.
template <class Step> void ProcessLoop(Signal& s, Step step)
{
    for (size_t i = 0; i < s.size(); ++i)
        step(static_cast<int>(i), s[i]);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = step(static_cast<int>(i), s[i]);
}

// Adds a value at a frame of a loop, wrapping round its length: an event near
// the end rings on into the start.
inline void AddWrapped(Signal& s, long frame, float value)
{
    const long n = static_cast<long>(s.size());
    s[((frame % n) + n) % n] += value;
}

// Takes out the mean: an offset gone without touching the seam of a loop.
inline void RemoveMean(Signal& s)
{
    double sum = 0.0;
    for (float x : s)
        sum += x;
    const float mean = s.empty() ? 0.0f : static_cast<float>(sum / s.size());
    for (float& x : s)
        x -= mean;
}

// A loop ready to ship: no offset and the peak at -3 dBFS.
inline void FinishLoop(Signal& s)
{
    RemoveMean(s);
    Normalise(s);
}
} // namespace SoundKit
