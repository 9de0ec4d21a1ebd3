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
float Adsr(float t, float length, float attack, float decay, float sustain, float release);

// A smooth hump over u in 0..1, peaking at `peakAt`.
inline float Hump(float u, float peakAt)
{
    if (u <= 0.0f || u >= 1.0f)
        return 0.0f;
    const float v = u < peakAt ? u / peakAt * 0.5f : 0.5f + (u - peakAt) / (1.0f - peakAt) * 0.5f;
    const float s = std::sin(kPi * v);
    return s * s;
}

// Eight damped combs into four allpasses, tuned for 22050 Hz.
class Reverb
{
public:
    // size 0..1 (decay length), damping 0..1 (dullness of the tail); a
    // spread of some samples lengthens every delay, so that two reverbs with
    // different spreads make a wide stereo tail.
    Reverb(float size, float damping, int spread = 0);

    float Process(float x);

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
void AddReverb(Signal& s, float amount, float size, float damping, float tail);

struct Vowel
{
    float f1, f2, f3;
};

constexpr Vowel kVowelA{730.0f, 1090.0f, 2440.0f};

constexpr Vowel kVowelO{570.0f, 840.0f, 2410.0f};

constexpr Vowel kVowelU{300.0f, 870.0f, 2240.0f};

constexpr Vowel kVowelE{530.0f, 1840.0f, 2480.0f};

constexpr Vowel kVowelI{270.0f, 2290.0f, 3010.0f};

Vowel MixVowel(const Vowel& a, const Vowel& b, float t);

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

Signal Voice(const VoiceShape& shape);

float PeakOf(const Signal& s);

void Normalise(Signal& s, float peak = kPeak);

// A one-shot ready to ship: no DC (a gentle high pass from silence), a short
// raised-cosine fade at both ends so it starts and stops without a click, and
// the peak at -3 dBFS.
void FinishOneShot(Signal& s, float fadeIn = 0.0015f, float fadeOut = 0.015f);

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
void AddWrapped(Signal& s, long frame, float value);

// Takes out the mean: an offset gone without touching the seam of a loop.
void RemoveMean(Signal& s);

// A loop ready to ship: no offset and the peak at -3 dBFS.
void FinishLoop(Signal& s);
} // namespace SoundKit
