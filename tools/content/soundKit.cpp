/*
 * Renders and finishes mono sample buffers: an envelope, a formant voice, a feedback reverb and
 * the last steps that level a sound. Voice returns a new Signal, while the effects and finishers
 * change theirs in place. AddReverb lengthens its signal, so it belongs before FinishOneShot,
 * whose end fade and peak depend on the final samples. Loops go through AddWrapped and FinishLoop
 * instead, which keep the length and the join. A Reverb holds its delay lines between Process
 * calls, so one instance serves one continuous stream.
 */
#include "tools/content/soundKit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace SoundKit
{
// ---------------------------------------------------------------- noise

// ---------------------------------------------------------------- filters

// ---------------------------------------------------------------- oscillators

// ---------------------------------------------------------------- envelopes

float Adsr(float t, float length, float attack, float decay, float sustain, float release)
{
    if (t < 0.0f)
        return 0.0f;
    // An attack or decay of zero is fine: its branch is then skipped, and the division with it.
    float level;
    if (t < attack)
        level = t / attack;
    else if (t < attack + decay)
        level = Mix(1.0f, sustain, (t - attack) / decay);
    else
        level = sustain;
    // The inner call has t equal to length, so it cannot recurse again. A quarter of the release
    // is the time constant: after `release` seconds exp(-4), about 2% of the level, is left.
    if (t > length)
    {
        // The release starts from wherever the note had got to.
        const float atEnd = Adsr(length, length, attack, decay, sustain, release);
        level = atEnd * std::exp(-(t - length) / std::max(release * 0.25f, 1e-4f));
    }
    return level;
}

// ---------------------------------------------------------------- reverb

void AddReverb(Signal& s, float amount, float size, float damping, float tail)
{
    // Lengthened first, so that the added zeros keep the reverb running while its tail rings out.
    s.resize(s.size() + Frames(tail), 0.0f);
    Reverb reverb(size, damping);
    for (float& x : s)
        x += amount * reverb.Process(x);
}

// ---------------------------------------------------------------- voice

Vowel MixVowel(const Vowel& a, const Vowel& b, float t)
{
    return {Mix(a.f1, b.f1, t), Mix(a.f2, b.f2, t), Mix(a.f3, b.f3, t)};
}

Signal Voice(const VoiceShape& shape)
{
    const int frames = Frames(shape.mSeconds);
    Signal out(frames, 0.0f);
    Noise noise(shape.mSeed);
    // Offset seeds keep the pitch wander and the rattle from following the breath noise.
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
        // Progress within the current half. With a middle of 0.3, u = 0.65 gives 0.35 / 0.7 = 0.5,
        // halfway from point 1 to point 2.
        const float local = first ? u / shape.mMiddle : (u - shape.mMiddle) / (1.0f - shape.mMiddle);
        const int from = first ? 0 : 1;
        float pitch = Glide(shape.mPitch[from], shape.mPitch[from + 1], local);
        pitch *= 1.0f + shape.mVibrato * Sine(vibrato.Advance(shape.mVibratoHz)) + shape.mJitter * jitter.Next();
        // Retuning once in 16 samples saves trigonometry. Sample 0 qualifies, so the filters are
        // set before first use, and BandPass leaves their memory alone, so they ring on through a
        // change.
        if ((i & 15) == 0)
        {
            const Vowel vowel = MixVowel(shape.mVowel[from], shape.mVowel[from + 1], local);
            const float f[3] = {vowel.f1, vowel.f2, vowel.f3};
            for (int k = 0; k < 3; ++k)
            {
                const float hz = f[k] * shape.mThroat;
                // Q is centre over bandwidth: 730 Hz over 90 Hz gives about 8.1.
                formants[k].BandPass(hz, hz / bandwidths[k]);
            }
        }
        const float source =
            Saw(glottis.Advance(pitch), pitch) + shape.mBreath * 2.0f * breathTone.LowPass(noise.Signed());
        float voiced = 0.0f;
        for (int k = 0; k < 3; ++k)
            voiced += gains[k] * formants[k].Process(source);
        float level = std::min(1.0f, t / shape.mAttack);
        // A squared cosine falls from 1 towards 0. A hold of 1 skips this, since u stays below 1.
        if (u > shape.mHold)
        {
            const float c = std::cos((u - shape.mHold) / (1.0f - shape.mHold) * kPi * 0.5f);
            level *= c * c;
        }
        // The bracket spans 0..2, so the factor moves between 1 - mRoughness and 1.
        const float rough =
            1.0f - shape.mRoughness * 0.5f *
                       (1.0f + 0.6f * Sine(roughness.Advance(shape.mRoughnessHz)) + 0.4f * rattle.Next());
        out[i] = voiced * level * rough;
    }
    return out;
}

// ---------------------------------------------------------------- finishing

float PeakOf(const Signal& s)
{
    float peak = 0.0f;
    for (float x : s)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

void Normalise(Signal& s, float peak)
{
    const float current = PeakOf(s);
    // Silence has no gain that could reach the peak.
    if (current <= 0.0f)
        return;
    const float gain = peak / current;
    for (float& x : s)
        x *= gain;
}

void FinishOneShot(Signal& s, float fadeIn, float fadeOut)
{
    OnePole dc;
    dc.SetCutoff(20.0f);
    for (float& x : s)
        x = dc.HighPass(x);
    // Capped at half the signal, so the two fades cannot overlap.
    const int in = std::min<int>(Frames(fadeIn), static_cast<int>(s.size()) / 2);
    const int out = std::min<int>(Frames(fadeOut), static_cast<int>(s.size()) / 2);
    for (int i = 0; i < in; ++i)
        s[i] *= 0.5f - 0.5f * std::cos(kPi * i / in);
    for (int i = 0; i < out; ++i)
        s[s.size() - 1 - i] *= 0.5f - 0.5f * std::cos(kPi * i / out);
    // A fade of zero frames skips its loop, so the end samples are cleared here too. Normalise
    // follows because the filter and fades change the peak.
    if (!s.empty())
    {
        s.front() = 0.0f;
        s.back() = 0.0f;
    }
    Normalise(s);
}

// ---------------------------------------------------------------- loops

void AddWrapped(Signal& s, long frame, float value)
{
    const long n = static_cast<long>(s.size());
    // The second modulo handles negative frames: with n = 100, -3 becomes 97. The signal must not
    // be empty.
    s[((frame % n) + n) % n] += value;
}

void RemoveMean(Signal& s)
{
    // Summed in double, as a long float sum would lose small samples.
    double sum = 0.0;
    for (float x : s)
        sum += x;
    const float mean = s.empty() ? 0.0f : static_cast<float>(sum / s.size());
    for (float& x : s)
        x -= mean;
}

void FinishLoop(Signal& s)
{
    // The mean goes first, because removing it shifts the peak.
    RemoveMean(s);
    Normalise(s);
}

Reverb::Reverb(float size, float damping, int spread)
{
    static const int kCombs[8] = {558, 594, 638, 678, 711, 745, 778, 808};
    static const int kAllpasses[4] = {278, 220, 170, 112};
    for (int i = 0; i < 8; ++i)
        mCombs[i].mBuffer.assign(kCombs[i] + spread, 0.0f);
    for (int i = 0; i < 4; ++i)
        mAllpasses[i].mBuffer.assign(kAllpasses[i] + spread, 0.0f);
    // Feedback runs from 0.7 to 0.98, staying below 1 so that the echoes die away.
    mFeedback = 0.7f + 0.28f * Clamp(size, 0.0f, 1.0f);
    mDamping = Clamp(damping, 0.0f, 1.0f) * 0.4f;
}

float Reverb::Process(float x)
{
    const float input = x * 0.1f;
    float out = 0.0f;
    for (Comb& comb : mCombs)
    {
        float& slot = comb.mBuffer[comb.mIndex];
        const float y = slot;
        // A low pass inside the loop: highs fade faster with each trip round the comb.
        comb.mStore = y * (1.0f - mDamping) + comb.mStore * mDamping;
        slot = input + comb.mStore * mFeedback;
        comb.mIndex = (comb.mIndex + 1) % comb.mBuffer.size();
        out += y;
    }
    for (Allpass& allpass : mAllpasses)
    {
        float& slot = allpass.mBuffer[allpass.mIndex];
        const float buffered = slot;
        // The slot needs the incoming value, so it is written before `out` is replaced.
        slot = out + buffered * 0.5f;
        out = buffered - out;
        allpass.mIndex = (allpass.mIndex + 1) % allpass.mBuffer.size();
    }
    return out;
}

} // namespace SoundKit
