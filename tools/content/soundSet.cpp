/*
 * Synthesizes the game's sound effects from oscillators, noise and filters, and encodes them
 * together with the music as Ogg data in memory. MakeFiles walks the table from Recipes, and
 * Encode runs the maker of each entry and hands its samples to the encoder. A one-shot maker fills
 * a signal sample by sample and then finishes it, while an ambient maker scatters events round the
 * loop and runs its filters through ProcessLoop before finishing. Oscillators, filters and seeded
 * noise live inside the function that uses them, so changing one effect leaves the random sequence
 * of the others alone.
 */
#include "tools/content/soundSet.h"

#include "tools/content/contentFiles.h"
#include "tools/content/oggToneWriter.h"
#include "tools/content/soundKit.h"
#include "tools/content/soundMusic.h"

#include <string>
#include <vector>

namespace ContentSounds
{
namespace
{
using namespace SoundKit;

// ---------------------------------------------------------------- combat

// A blade through the air: band-passed noise whose band rises and falls with
// the speed of the swing.
Signal Swing(float seconds, float low, float high, float peakAt, uint32_t seed)
{
    Signal s(Frames(seconds), 0.0f);
    Noise noise(seed);
    Biquad band, upper;
    OnePole body;
    body.SetCutoff(500.0f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        // Position in the swing, from 0 to just under 1, so the same curve serves swings of
        // different lengths.
        const float u = static_cast<float>(i) / s.size();
        const float speed = Hump(u, peakAt);
        // The filters are retuned once in 16 samples, which is fine enough for a slow sweep and
        // saves computing coefficients for each sample. The test also holds at i = 0, so both
        // bands are tuned before their first use; a different interval must keep that.
        if ((i & 15) == 0)
        {
            band.BandPass(Glide(low, high, speed), 1.4f);
            upper.BandPass(Glide(low, high, speed) * 1.6f, 2.5f);
        }
        // One draw feeds all three filters, so the layers move together as one rush of air. A
        // separate draw for each would change the sequence and with it the sound belonging to a
        // seed.
        const float n = noise.Signed();
        // The body is scaled by speed twice, so low weight arrives only near the fastest part. At
        // speed 0.5 the main band is scaled by 0.5, but the body by 0.5 * 0.5 * 0.5 = 0.125.
        s[i] = speed * (band.Process(n) + 0.4f * upper.Process(n) + 0.5f * speed * body.LowPass(n));
    }
    FinishOneShot(s);
    return s;
}

// A blow on a body: a low thump falling in pitch, a short crack and a wet
// mid-band squelch.
Signal FleshHit(float thumpFrom, float thumpTo, float thumpTau, float crackHz, uint32_t seed)
{
    Signal s(Frames(0.38f), 0.0f);
    Noise noise(seed);
    Phase thump;
    Biquad crack, squelch;
    crack.LowPass(crackHz, 0.8f);
    // The first draw shifts the squelch upward from 650 Hz, so the seed colours the hit as well as
    // its noise. Moving this draw into or after the loop would shift the values that follow.
    squelch.BandPass(650.0f + 150.0f * noise.Uniform(), 1.5f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        // The pitch falls over the first 80 ms while the sound lasts 0.38 s, so Glide is given
        // positions up to 0.38 / 0.08 = 4.75 and has to cope with values past 1.
        const float pitch = Glide(thumpFrom, thumpTo, t / 0.08f);
        const float n = noise.Signed();
        s[i] = 1.0f * Sine(thump.Advance(pitch)) * AttackDecay(t, 0.002f, thumpTau) +
               0.9f * crack.Process(n) * AttackDecay(t, 0.0005f, 0.012f) +
               0.7f * squelch.Process(n) * AttackDecay(t, 0.004f, 0.05f);
    }
    FinishOneShot(s);
    return s;
}

// Inharmonic partials ringing, in beating pairs, after a bright strike.
Signal MetalHit(float base, float seconds, uint32_t seed)
{
    static const float kRatios[6] = {1.0f, 2.32f, 4.25f, 6.63f, 9.38f, 12.1f};
    Signal s(Frames(seconds), 0.0f);
    Noise noise(seed);
    // Two oscillators for each of the six ratios: k / 2 picks the ratio, so 0 and 1 share the
    // first and 10 and 11 the last. The sizes 12 and 6 must change together.
    Phase partials[12];
    float detune[12];
    // Small separate offsets make the two partials of a pair drift against each other, which is
    // heard as beating. An offset of 0.4 percent at 520 Hz is about 2 Hz. They are drawn once,
    // before the loop, so the tuning stays steady while the metal rings.
    for (float& d : detune)
        d = 1.0f + 0.004f * noise.Signed();
    Biquad strike, scrape;
    strike.HighPass(2000.0f, 0.7f);
    scrape.BandPass(3500.0f, 2.0f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        float ring = 0.0f;
        for (int k = 0; k < 12; ++k)
        {
            const float ratio = kRatios[k / 2] * detune[k];
            const float hz = base * ratio;
            // A partial close to half the sample rate would fold back as a false lower tone, so it
            // is left out. Its frequency is constant through the sound, so a partial is either
            // present throughout or absent throughout and cannot click in or out.
            if (hz > 0.45f * kRate)
                continue;
            // Higher partials die sooner, as in struck metal: ratio 1 rings with 0.5 s, while
            // ratio 12.1 gets 0.5 / 12.1^0.6, about 0.11 s. The level below uses the integer
            // division k / 2, so both members of a pair are equally loud and their beating is
            // deep.
            const float tau = 0.5f / std::pow(kRatios[k / 2], 0.6f);
            ring += Sine(partials[k].Advance(hz)) * AttackDecay(t, 0.001f, tau) / std::pow(1.0f + k / 2, 0.7f);
        }
        const float n = noise.Signed();
        s[i] = 0.5f * ring + 0.8f * strike.Process(n) * Decay(t, 0.003f) + 0.5f * scrape.Process(n) * Decay(t, 0.02f);
    }
    FinishOneShot(s, 0.0005f, 0.05f);
    return s;
}

// A plucked string (a delay line averaging itself), the thump of the limbs
// and the arrow's short whoosh.
Signal BowRelease()
{
    Signal s(Frames(0.6f), 0.0f);
    Noise noise(301);
    // One trip round the delay line is one period of the string, so a length of kRate / 98 samples
    // sounds close to 98 Hz. Dropping the fraction moves the pitch very slightly.
    const int length = static_cast<int>(kRate / 98.0f);
    std::vector<float> line(length);
    OnePole soften;
    soften.SetCutoff(3000.0f);
    // The pluck is a line full of noise, softened first so that the string starts less harsh. Its
    // content sets the tone colour and its length sets the pitch.
    for (float& x : line)
        x = soften.LowPass(noise.Signed());
    Biquad whoosh;
    Phase thump;
    int index = 0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        const int next = (index + 1) % length;
        // The old value must be read before it is overwritten, since it is the output. Averaging
        // with the neighbour takes away high frequencies on each trip, so the tone grows duller as
        // it fades. The factor 0.996 adds an even loss: about 59 trips fit in 0.6 s, which leaves
        // 0.996^59, about 0.79, from that factor alone.
        const float string = line[index];
        line[index] = 0.996f * 0.5f * (line[index] + line[next]);
        index = next;
        if ((i & 15) == 0)
            whoosh.BandPass(Glide(3200.0f, 900.0f, t / 0.15f), 1.5f);
        s[i] = 0.8f * string + 0.6f * Sine(thump.Advance(80.0f)) * AttackDecay(t, 0.002f, 0.03f) +
               0.5f * whoosh.Process(noise.Signed()) * Hump(t / 0.18f, 0.3f);
    }
    FinishOneShot(s, 0.0005f, 0.05f);
    return s;
}

// An arrow into wood: a knock of damped resonances and the shaft quivering.
Signal ArrowImpact()
{
    Signal s(Frames(0.4f), 0.0f);
    Noise noise(317);
    Biquad burst;
    burst.LowPass(3000.0f, 0.7f);
    // The three wood modes are weighted 1, 1/2 and 1/3 and given shorter decays as they rise, so
    // the knock begins bright and ends on its lowest tone.
    Phase wood[3], shaft, quiver;
    const float hz[3] = {420.0f, 960.0f, 1730.0f};
    const float tau[3] = {0.04f, 0.025f, 0.015f};
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        float knock = 0.0f;
        for (int k = 0; k < 3; ++k)
            knock += Sine(wood[k].Advance(hz[k])) * AttackDecay(t, 0.0008f, tau[k]) / (1.0f + k);
        // Moves between 0 and 1, 24 times a second, so the shaft's 150 Hz tone is heard as
        // separate quivers. About three of them fit within its decay time of 0.12 s.
        const float shake = 0.5f + 0.5f * Sine(quiver.Advance(24.0f));
        s[i] = 0.9f * burst.Process(noise.Signed()) * Decay(t, 0.008f) + knock +
               0.35f * Sine(shaft.Advance(150.0f)) * shake * AttackDecay(t, 0.01f, 0.12f);
    }
    FinishOneShot(s, 0.0005f, 0.03f);
    return s;
}

// ---------------------------------------------------------------- creatures

// A soft step on earth: the heel's thud, a smaller toe contact and a little
// grit.
Signal Footstep(float cutoff, float toeAt, float seconds, uint32_t seed)
{
    Signal s(Frames(seconds), 0.0f);
    Noise noise(seed);
    Biquad thud, grit;
    thud.LowPass(cutoff, 0.7f);
    grit.BandPass(2500.0f, 1.2f);
    Phase low;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        // The toe is the heel's envelope at half level, started toeAt seconds later. Before that
        // its time is negative, so the toe stays quiet only as long as AttackDecay returns zero
        // for negative times.
        const float contact = AttackDecay(t, 0.003f, 0.035f) + 0.5f * AttackDecay(t - toeAt, 0.004f, 0.03f);
        // At most about 3 samples in 100 carry a grain, fewer as the step fades. The second draw
        // is made only when a grain occurs, so changing the density also shifts the noise that the
        // thud receives later.
        const float impulse = noise.Uniform() < 0.03f * Decay(t, 0.05f) ? noise.Signed() : 0.0f;
        s[i] = thud.Process(noise.Signed()) * contact + 0.5f * Sine(low.Advance(85.0f - 60.0f * t)) * Decay(t, 0.03f) +
               0.6f * grit.Process(impulse);
    }
    FinishOneShot(s, 0.0015f, 0.03f);
    return s;
}

// A short cry steered by three pitches and three vowels. The first pain recipe goes 190, 235, 140
// Hz: a quick rise, then a fall below the starting pitch. The attack is only 15 ms, half that of a
// death cry, so it answers a blow at once.
Signal PainCry(float p0, float p1, float p2, Vowel v0, Vowel v1, Vowel v2, float seconds, uint32_t seed)
{
    // Fields not named here keep their defaults from VoiceShape. Designated initializers must
    // follow the order in which the fields are declared, so a new one has to go in its proper
    // place.
    const VoiceShape shape{.mSeconds = seconds,
                           .mPitch = {p0, p1, p2},
                           .mVowel = {v0, v1, v2},
                           .mMiddle = 0.25f,
                           .mBreath = 0.25f,
                           .mRoughness = 0.3f,
                           .mRoughnessHz = 38.0f,
                           .mJitter = 0.03f,
                           .mAttack = 0.015f,
                           .mHold = 0.3f,
                           .mSeed = seed};
    Signal s = Voice(shape);
    FinishOneShot(s, 0.002f, 0.03f);
    return s;
}

// A long falling cry that, unlike the pain cry, adds vibrato and lets the recipe choose the
// breath. The first one sinks from 220 through 185 to 80 Hz in 1.3 s. Reverb is added before
// finishing, so the finishing step works on the sound with its room.
Signal DeathCry(float p0, float p1, float p2, Vowel v0, Vowel v1, Vowel v2, float seconds, float breath, uint32_t seed)
{
    const VoiceShape shape{.mSeconds = seconds,
                           .mPitch = {p0, p1, p2},
                           .mVowel = {v0, v1, v2},
                           .mMiddle = 0.3f,
                           .mBreath = breath,
                           .mRoughness = 0.35f,
                           .mRoughnessHz = 24.0f,
                           .mVibratoHz = 6.0f,
                           .mVibrato = 0.025f,
                           .mAttack = 0.03f,
                           .mHold = 0.25f,
                           .mSeed = seed};
    Signal s = Voice(shape);
    AddReverb(s, 0.25f, 0.5f, 0.5f, 0.3f);
    FinishOneShot(s, 0.002f, 0.08f);
    return s;
}

// A low animal voice between 64 and 88 Hz. Breath and roughness are 0.6 and 0.85 against 0.25 and
// 0.3 in the pain cry, which moves it from a sung tone towards a rattle. The slower 0.12 s attack
// lets it swell up.
Signal Growl()
{
    const VoiceShape shape{.mSeconds = 1.3f,
                           .mPitch = {70.0f, 88.0f, 64.0f},
                           .mVowel = {kVowelU, kVowelA, kVowelO},
                           .mMiddle = 0.45f,
                           .mThroat = 0.8f,
                           .mBreath = 0.6f,
                           .mRoughness = 0.85f,
                           .mRoughnessHz = 27.0f,
                           .mJitter = 0.06f,
                           .mAttack = 0.12f,
                           .mHold = 0.6f,
                           .mSeed = 401};
    Signal s = Voice(shape);
    FinishOneShot(s, 0.01f, 0.08f);
    return s;
}

// Two snaps of teeth over a short snort.
Signal Bite()
{
    const VoiceShape snort{.mSeconds = 0.3f,
                           .mPitch = {110.0f, 95.0f, 70.0f},
                           .mVowel = {kVowelA, kVowelO, kVowelU},
                           .mThroat = 0.85f,
                           .mBreath = 0.9f,
                           .mRoughness = 0.7f,
                           .mAttack = 0.01f,
                           .mHold = 0.2f,
                           .mSeed = 409};
    Signal s = Voice(snort);
    // The snort lasts 0.3 s and is padded with silence to 0.36 s. It is halved before the snaps
    // are added, so that they stand out over it; scaling afterwards would weaken them as well.
    s.resize(Frames(0.36f), 0.0f);
    for (float& x : s)
        x *= 0.5f;
    Noise noise(410);
    Biquad click;
    click.HighPass(2000.0f, 0.7f);
    Phase tooth[2];
    // Both snaps share the noise, the filter and the tooth oscillators, which run on from the
    // first to the second, so the second is not an exact copy. Each stops after 80 ms, eight times
    // the longer of its two decay times.
    for (float at : {0.0f, 0.075f})
    {
        for (size_t i = Frames(at); i < s.size(); ++i)
        {
            const float t = static_cast<float>(i) / kRate - at;
            if (t > 0.08f)
                break;
            s[i] += click.Process(noise.Signed()) * Decay(t, 0.004f) +
                    0.6f * (Sine(tooth[0].Advance(1800.0f)) + 0.6f * Sine(tooth[1].Advance(2650.0f))) * Decay(t, 0.01f);
        }
    }
    FinishOneShot(s, 0.0005f, 0.04f);
    return s;
}

// A rise from 290 to 540 Hz and a fall to 360 Hz. Breath and jitter are kept low so that the long
// note holds its pitch, with a slight vibrato of 1.5 percent. The reverb gives it distance and
// comes before finishing.
Signal Howl()
{
    const VoiceShape shape{.mSeconds = 2.6f,
                           .mPitch = {290.0f, 540.0f, 360.0f},
                           .mVowel = {kVowelU, kVowelO, kVowelU},
                           .mMiddle = 0.3f,
                           .mThroat = 1.1f,
                           .mBreath = 0.12f,
                           .mVibratoHz = 5.5f,
                           .mVibrato = 0.015f,
                           .mJitter = 0.01f,
                           .mAttack = 0.2f,
                           .mHold = 0.55f,
                           .mSeed = 421};
    Signal s = Voice(shape);
    AddReverb(s, 0.45f, 0.8f, 0.4f, 0.4f);
    FinishOneShot(s, 0.01f, 0.1f);
    return s;
}

// ---------------------------------------------------------------- spells

// Fine glitter: sparse clicks ringing in a high band, thinning out over
// `tau`.
struct Glitter
{
    Glitter(uint32_t seed, float density, float hz) : mNoise(seed), mDensity(density) { mBand.BandPass(hz, 6.0f); }
    float Next(float t, float tau)
    {
        // Must be called once for each sample, because the band filter rings on between clicks and
        // its time is counted in calls. The chance applies to a single sample: a density of 0.02
        // means about one click in 50 samples at the start. A caller that passes a time counting
        // down gets clicks that thicken instead.
        const float chance = mDensity * Decay(t, tau);
        const float impulse = mNoise.Uniform() < chance ? mNoise.Signed() : 0.0f;
        return mBand.Process(impulse);
    }
    Noise mNoise;
    float mDensity;
    Biquad mBand;
};

// A bright major chord shimmering (each note a detuned pair with tremolo)
// over rising glitter.
Signal CastLight()
{
    static const float kNotes[5] = {72.0f, 76.0f, 79.0f, 84.0f, 88.0f};
    Signal s(Frames(1.4f), 0.0f);
    Phase pairs[10], tremolo[5], sweep;
    Glitter glitter(501, 0.02f, 6500.0f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / 1.4f;
        float chord = 0.0f;
        for (int k = 0; k < 5; ++k)
        {
            const float hz = MidiToHz(kNotes[k]);
            // The tremolo rates differ, from 6.0 to 9.2 times a second, so the notes do not pulse
            // in step. The level of a note moves between 0.4 and 1.0 and never drops to silence.
            const float shimmer = 0.7f + 0.3f * Sine(tremolo[k].Advance(6.0f + 0.8f * k));
            // The notes enter 50 ms apart and take 250 ms to open, so the fifth begins at 0.2 s
            // and is full at 0.45 s. The clamp holds a note at zero before its turn.
            const float level = Clamp((t - 0.05f * k) / 0.25f, 0.0f, 1.0f) * shimmer;
            // The two halves of a note lie 0.23 percent below and above it. For note 72, about 523
            // Hz, they are some 2.4 Hz apart and beat slowly at that rate.
            chord += level * (Sine(pairs[2 * k].Advance(hz * 0.9977f)) + Sine(pairs[2 * k + 1].Advance(hz * 1.0023f)));
        }
        // Full level for the first half, then a squared cosine down to zero: at u = 0.75 the angle
        // is 45 degrees and the fade is 0.5. It also multiplies the glitter, whose countdown 1 - t
        // makes the clicks gather as the chord sounds.
        const float fade = u < 0.5f ? 1.0f : std::pow(std::cos((u - 0.5f) / 0.5f * kPi * 0.5f), 2.0f);
        s[i] = fade * (0.25f * chord + 0.15f * Sine(sweep.Advance(Glide(600.0f, 1800.0f, u))) * Hump(u, 0.6f)) +
               0.8f * glitter.Next(1.0f - t, 0.6f) * fade;
    }
    AddReverb(s, 0.5f, 0.7f, 0.3f, 0.4f);
    FinishOneShot(s, 0.003f, 0.1f);
    return s;
}

// Low detuned saws with a semitone rub, through a slowly opening filter,
// pulsing, over a whispering noise swell.
Signal CastDark()
{
    // 55.66 Hz beats against 55 Hz about once in 1.5 s, 58.27 Hz is a semitone above and rubs a
    // little over three times a second, and 82 Hz is nearly a fifth. Small changes here alter the
    // beating more than the pitch.
    static const float kHz[4] = {55.0f, 55.66f, 58.27f, 82.0f};
    Signal s(Frames(1.4f), 0.0f);
    Noise noise(511);
    Phase saws[4], sub, pulse;
    Biquad filter, whisper;
    whisper.BandPass(420.0f, 3.0f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / 1.4f;
        if ((i & 15) == 0)
            filter.LowPass(Glide(180.0f, 1100.0f, Hump(u, 0.55f)), 2.2f);
        float drone = 0.0f;
        for (int k = 0; k < 4; ++k)
            drone += Saw(saws[k].Advance(kHz[k]), kHz[k]);
        const float swell = Hump(u, 0.5f);
        // Swings between 0.5 and 1.0 three times a second. It scales only the drone and the sub
        // tone; the whisper has its own curve, set later at 0.7, so it carries on as the drone
        // sinks.
        const float throb = 0.75f + 0.25f * Sine(pulse.Advance(3.0f));
        s[i] = swell * throb * (0.4f * filter.Process(drone) + 0.5f * Sine(sub.Advance(41.0f))) +
               0.8f * whisper.Process(noise.Signed()) * Hump(u, 0.7f);
    }
    AddReverb(s, 0.4f, 0.7f, 0.6f, 0.4f);
    FinishOneShot(s, 0.01f, 0.1f);
    return s;
}

// Frequency-modulated bells struck together, with a crack and glitter.
Signal ImpactLight()
{
    static const float kHz[3] = {880.0f, 1320.0f, 1760.0f};
    Signal s(Frames(0.9f), 0.0f);
    Noise noise(521);
    Phase carriers[3], modulators[3];
    Biquad crack;
    crack.HighPass(3000.0f, 0.7f);
    Glitter glitter(522, 0.05f, 7000.0f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        float bells = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            // The modulation depth starts at 3 and shrinks, so the bells strike bright and settle
            // towards plain tones. The modulator runs at 1.4 times the carrier, which is not a
            // whole ratio and gives the clangour of a bell. Sine counts phase in cycles, hence the
            // division of the modulation, in radians, by kTwoPi.
            const float index = 3.0f * Decay(t, 0.2f);
            const float modulation = index * Sine(modulators[k].Advance(kHz[k] * 1.4f));
            bells += Sine(carriers[k].Advance(kHz[k]) + modulation / kTwoPi) *
                     AttackDecay(t, 0.002f, 0.35f / (1.0f + 0.3f * k));
        }
        s[i] = 0.4f * bells + 0.8f * crack.Process(noise.Signed()) * Decay(t, 0.005f) + glitter.Next(t, 0.25f);
    }
    AddReverb(s, 0.5f, 0.7f, 0.3f, 0.4f);
    FinishOneShot(s, 0.0005f, 0.1f);
    return s;
}

// A falling boom, a dull noise burst and growling saws, softly saturated.
Signal ImpactDark()
{
    Signal s(Frames(1.0f), 0.0f);
    Noise noise(531);
    Phase boom, saws[2];
    Biquad dull, growl;
    growl.LowPass(400.0f, 1.2f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        if ((i & 15) == 0)
            dull.LowPass(Glide(700.0f, 150.0f, t / 0.5f), 0.9f);
        // The two saws are 2.7 Hz apart, and that slow beating, passed through the 400 Hz filter,
        // makes the growl.
        const float saw = Saw(saws[0].Advance(49.0f), 49.0f) + Saw(saws[1].Advance(51.7f), 51.7f);
        const float dry = Sine(boom.Advance(Glide(110.0f, 35.0f, t / 0.5f))) * AttackDecay(t, 0.003f, 0.35f) +
                          0.9f * dull.Process(noise.Signed()) * AttackDecay(t, 0.002f, 0.25f) +
                          0.5f * growl.Process(saw) * AttackDecay(t, 0.01f, 0.4f);
        // The layers can add up past 1, and tanh bends the peaks over instead of cutting them.
        // Quiet parts come out nearly doubled, 0.1 becoming about 0.197, while 1.0 becomes about
        // 0.96. The reverb follows, so the room itself is not distorted.
        s[i] = std::tanh(2.0f * dry);
    }
    AddReverb(s, 0.35f, 0.6f, 0.6f, 0.4f);
    FinishOneShot(s, 0.0005f, 0.1f);
    return s;
}

// A rising arpeggio of glassy chimes over a soft chord.
Signal Heal()
{
    static const float kNotes[6] = {72.0f, 76.0f, 79.0f, 84.0f, 88.0f, 91.0f};
    Signal s(Frames(1.3f), 0.0f);
    Phase carriers[6], modulators[6], pad[3];
    Glitter glitter(541, 0.015f, 8000.0f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / 1.3f;
        float chimes = 0.0f;
        for (int k = 0; k < 6; ++k)
        {
            const float hz = MidiToHz(kNotes[k]);
            // Chime k starts 0.09 * k seconds in, so the sixth starts at 0.45 s. Its oscillators
            // advance from the first sample regardless, and the test on local keeps it silent
            // until its time.
            const float local = t - 0.09f * k;
            const float index = 1.2f * Decay(local, 0.1f);
            // A ratio of 3.01 is almost a harmonic, so the chime sounds sweet, and the small
            // excess makes its overtones drift slowly like glass.
            const float modulation = index * Sine(modulators[k].Advance(hz * 3.01f));
            const float phase = carriers[k].Advance(hz);
            if (local >= 0.0f)
                chimes += Sine(phase + modulation / kTwoPi) * AttackDecay(local, 0.003f, 0.45f);
        }
        float chord = 0.0f;
        // The pad takes the first three chime notes an octave lower, 60, 64 and 67, a C major
        // chord under the arpeggio.
        for (int k = 0; k < 3; ++k)
            chord += Sine(pad[k].Advance(MidiToHz(kNotes[k] - 12.0f)));
        s[i] = 0.3f * chimes + 0.12f * chord * Hump(u, 0.4f) + 0.6f * glitter.Next(1.3f - t, 0.8f) * Hump(u, 0.6f);
    }
    AddReverb(s, 0.55f, 0.75f, 0.3f, 0.4f);
    FinishOneShot(s, 0.002f, 0.1f);
    return s;
}

// A crack, a roaring noise burst closing down, a deep boom, rumble and
// falling debris.
Signal Explosion()
{
    Signal s(Frames(2.0f), 0.0f);
    Noise noise(551);
    Phase boom;
    Biquad body, debris;
    OnePole rumble;
    rumble.SetCutoff(120.0f);
    debris.BandPass(2200.0f, 1.5f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        if ((i & 15) == 0)
            body.LowPass(300.0f + 4500.0f * Decay(t, 0.15f), 0.8f);
        const float n = noise.Signed();
        // Debris begins after 0.1 s, once the crack has passed. Because && stops early, no chance
        // is drawn before then, so moving this threshold changes the noise sequence for the rest
        // of the sound.
        const float impulse = t > 0.1f && noise.Uniform() < 0.004f * Decay(t, 0.6f) ? noise.Signed() : 0.0f;
        // The crack, body and rumble share one noise value and differ in filter and envelope. The
        // rumble is raised by 2.5 because a 120 Hz low-pass removes most of the energy of white
        // noise.
        const float dry = n * AttackDecay(t, 0.001f, 0.02f) + body.Process(n) * AttackDecay(t, 0.004f, 0.4f) +
                          Sine(boom.Advance(Glide(70.0f, 28.0f, t / 0.3f))) * AttackDecay(t, 0.005f, 0.5f) +
                          2.5f * rumble.LowPass(n) * AttackDecay(t, 0.02f, 0.8f) + 2.0f * debris.Process(impulse);
        s[i] = std::tanh(1.5f * dry);
    }
    AddReverb(s, 0.3f, 0.7f, 0.6f, 0.3f);
    FinishOneShot(s, 0.0005f, 0.15f);
    return s;
}

// ---------------------------------------------------------------- objects

// Jaws slamming shut: two metallic clacks and the spring's wobbling twang.
Signal TrapSnap()
{
    static const float kHz[4] = {1850.0f, 2900.0f, 4100.0f, 5300.0f};
    Signal s(Frames(0.6f), 0.0f);
    Noise noise(601);
    Biquad click;
    click.HighPass(1500.0f, 0.7f);
    Phase metal[4], spring, wobble, thump;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        float clack = 0.0f;
        // The second clack comes 35 ms after the first at 0.7 of its level. Comparing with 0.0f is
        // exact here, as the value comes straight from the list.
        for (float at : {0.0f, 0.035f})
            clack += (at == 0.0f ? 1.0f : 0.7f) * Decay(t - at, 0.004f);
        float ring = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            const float phase = metal[k].Advance(kHz[k]);
            // Both clacks excite the same four oscillators, so the second strengthens tones
            // already ringing. After the first clack the higher tones fade sooner, from 0.12 s
            // down to 0.06 s; after the second they share 0.1 s.
            ring += Sine(phase) *
                    (AttackDecay(t, 0.0005f, 0.12f - 0.02f * k) + 0.7f * AttackDecay(t - 0.035f, 0.0005f, 0.1f));
        }
        // The wobble bends the spring by up to 8 percent, roughly 239 to 281 Hz, and dies away so
        // that the twang settles on 260 Hz.
        const float springHz = 260.0f * (1.0f + 0.08f * Sine(wobble.Advance(30.0f)) * Decay(t, 0.2f));
        s[i] = click.Process(noise.Signed()) * clack + 0.25f * ring +
               0.4f * Sine(spring.Advance(springHz)) * AttackDecay(t - 0.035f, 0.002f, 0.2f) +
               0.5f * Sine(thump.Advance(90.0f)) * Decay(t, 0.04f);
    }
    FinishOneShot(s, 0.0005f, 0.05f);
    return s;
}

// An electronic chirp: a softly squared high tone.
Signal MineBeep()
{
    Signal s(Frames(0.25f), 0.0f);
    Phase tone;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        // A quick decay keeps a signal heard often from sounding louder than
        // the rest at the same peak.
        const float level = AttackDecay(t, 0.004f, 0.045f) * Clamp((0.2f - t) / 0.02f, 0.0f, 1.0f);
        // The sine is driven to a peak of tanh(1.8), about 0.95, which flattens its tops and adds
        // odd harmonics. The level is applied outside tanh, so the tone keeps its colour as it
        // fades. The clamp closes it between 0.18 and 0.2 s, leaving the last 50 ms silent.
        s[i] = level * std::tanh(1.8f * Sine(tone.Advance(1760.0f)));
    }
    FinishOneShot(s, 0.001f, 0.01f);
    return s;
}

// ---------------------------------------------------------------- interface

// A short clean tick: a damped tone with a touch of noise.
Signal Tick(float hz, float tau, float noiseLevel, uint32_t seed)
{
    // Eight decay times leave the tone practically silent at the end, with a floor of 60 ms for
    // the shortest ticks. A tau of 0.012 gives 0.096 s, while 0.006 would give 0.048 s and is
    // raised to 0.06 s.
    Signal s(Frames(std::max(0.06f, tau * 8.0f)), 0.0f);
    Noise noise(seed);
    Biquad air;
    air.HighPass(3000.0f, 0.7f);
    Phase tone, overtone;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        s[i] = Sine(tone.Advance(hz)) * AttackDecay(t, 0.0005f, tau) +
               0.4f * Sine(overtone.Advance(hz * 2.41f)) * AttackDecay(t, 0.0005f, tau * 0.5f) +
               noiseLevel * air.Process(noise.Signed()) * Decay(t, 0.0015f);
    }
    // Returned unfinished on purpose of use: a caller may mix several ticks and must call
    // FinishOneShot once on the result.
    return s;
}

// One high tick at 2200 Hz with a 12 ms decay, the brightest of the interface clicks.
Signal MenuClick1()
{
    Signal s = Tick(2200.0f, 0.012f, 0.3f, 701);
    FinishOneShot(s, 0.0003f, 0.01f);
    return s;
}

// Two ticks, the second higher: a confirming click.
Signal MenuClick2()
{
    Signal s = Tick(1400.0f, 0.01f, 0.25f, 711);
    const Signal second = Tick(1900.0f, 0.012f, 0.2f, 712);
    const int at = Frames(0.035f);
    // The second tick starts at 35 ms and lasts 96 ms, so it ends after the 80 ms first one.
    // Growing the signal with zeros keeps at + i within range whichever tick is longer.
    s.resize(std::max(s.size(), at + second.size()), 0.0f);
    for (size_t i = 0; i < second.size(); ++i)
        s[at + i] += 0.8f * second[i];
    FinishOneShot(s, 0.0003f, 0.01f);
    return s;
}

// The lowest and shortest tick, 950 Hz with a 6 ms decay, and the one with the most noise, so it
// is felt as a dry tap more than as a note.
Signal GenericClick()
{
    Signal s = Tick(950.0f, 0.006f, 0.35f, 721);
    FinishOneShot(s, 0.0003f, 0.01f);
    return s;
}

// A clear ping with two fading echoes.
Signal MapPing()
{
    Signal ping(Frames(0.8f), 0.0f);
    Phase tone, fifth;
    for (size_t i = 0; i < ping.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        ping[i] = Sine(tone.Advance(1320.0f)) * AttackDecay(t, 0.002f, 0.18f) +
                  0.3f * Sine(fifth.Advance(1980.0f)) * AttackDecay(t, 0.002f, 0.12f);
    }
    // The echoes are read from the untouched ping and added to a copy. Reading from the signal
    // being written would make each echo repeat itself.
    Signal s = ping;
    // j trails i by the delay, so it stays inside ping. The length does not grow, and whatever an
    // echo still holds at 0.8 s is cut: the second, starting at 0.36 s, has 0.44 s to fade.
    for (const auto& [delay, level] : {std::pair{0.18f, 0.35f}, std::pair{0.36f, 0.12f}})
        for (size_t i = Frames(delay), j = 0; i < s.size(); ++i, ++j)
            s[i] += level * ping[j];
    FinishOneShot(s, 0.001f, 0.05f);
    return s;
}

// Two falling buzzy tones: "not now".
Signal NoMana()
{
    Signal s(Frames(0.4f), 0.0f);
    Phase phase;
    OnePole soften;
    soften.SetCutoff(1800.0f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        const bool first = t < 0.15f;
        const float hz = first ? 392.0f : 311.0f;
        // The second tone counts from 0.17 s although the switch comes at 0.15 s, so its time is
        // negative for 20 ms and the level is zero. The first closes at 0.14 s and the second at
        // 0.38 s, inside the 0.4 s signal.
        const float local = first ? t : t - 0.17f;
        const float length = first ? 0.14f : 0.21f;
        // Each tone fades as it sounds: a signal heard often stays no louder
        // than the rest at the same peak.
        const float level =
            local < 0.0f ? 0.0f : AttackDecay(local, 0.005f, 0.07f) * Clamp((length - local) / 0.03f, 0.0f, 1.0f);
        const float p = phase.Advance(hz);
        // One oscillator serves both tones, so the phase runs on through the change of pitch. The
        // level is applied after the filter, so nothing left ringing in it is heard in the gap.
        s[i] = level * soften.LowPass(0.75f * Triangle(p) + 0.25f * Square(p, hz));
    }
    FinishOneShot(s, 0.001f, 0.01f);
    return s;
}

// ---------------------------------------------------------------- ambient loops

// A periodic slow curve in -1..1 over a loop: a few whole cycles, so that it
// ends where it began.
float LoopCurve(int frame, int frames, const float (&cycles)[3], const float (&phases)[3])
{
    // The cycles must be whole numbers: over one loop the phase then moves by whole turns and the
    // curve meets its own start. The phases are fractions of a turn, so 0.25 is a quarter cycle.
    const float u = static_cast<float>(frame) / frames;
    float value = 0.0f;
    for (int k = 0; k < 3; ++k)
        value += Sine(cycles[k] * u + phases[k]) / (1.0f + k);
    // The weights are 1, 1/2 and 1/3, whose sum is 1.8333, so dividing by it keeps the curve
    // within -1..1.
    return value / 1.8333f;
}

// Wind: broad band noise whose band and strength wander in gusts, with a
// faint whistle riding on the gusts.
Signal WindLoop()
{
    Signal s(Frames(8.0f));
    Noise noise(901);
    // The noise is stored before filtering, so a given frame has one fixed input value. Drawing it
    // inside the callback would tie the sound to how often and in what order frames are visited.
    for (float& x : s)
        x = noise.Signed();
    const int frames = static_cast<int>(s.size());
    Biquad band, whistle;
    OnePole rumble;
    rumble.SetCutoff(160.0f);
    ProcessLoop(s,
                [&](int i, float x)
                {
                    const float gust = LoopCurve(i, frames, {2, 3, 7}, {0.1f, 0.6f, 0.3f});
                    const float tone = LoopCurve(i, frames, {3, 5, 11}, {0.8f, 0.2f, 0.5f});
                    if ((i & 15) == 0)
                    {
                        band.BandPass(Glide(300.0f, 1200.0f, 0.5f + 0.5f * tone), 0.7f);
                        whistle.BandPass(Glide(650.0f, 1100.0f, 0.5f + 0.5f * gust), 12.0f);
                    }
                    // The strength runs from 0.1 to 1.0, so the wind sinks between gusts but does
                    // not stop. The whistle is heard only while gust is above zero, yet its filter
                    // is fed on every frame and is already ringing when the next gust comes.
                    const float strength = 0.55f + 0.45f * gust;
                    return strength * (band.Process(x) + 1.5f * rumble.LowPass(x) +
                                       0.8f * std::max(0.0f, gust) * whistle.Process(x));
                });
    FinishLoop(s);
    return s;
}

// A brook: a rushing bed of noise and many small bubbles, each a short tone
// rising in pitch.
Signal WaterLoop()
{
    Signal s(Frames(6.0f), 0.0f);
    const int frames = static_cast<int>(s.size());
    Noise noise(911);
    for (int b = 0; b < 140; ++b)
    {
        const long start = static_cast<long>(noise.Uniform() * frames);
        const float seconds = noise.Range(0.012f, 0.045f);
        const float hz = noise.Range(350.0f, 1500.0f);
        // The product of two draws leans towards small values, so most bubbles are soft and a few
        // stand out; an average product of 0.25 gives a level of 0.4.
        const float level = 0.2f + 0.8f * noise.Uniform() * noise.Uniform();
        Phase phase;
        // A bubble runs for three times its nominal length, while its decay time is a third of
        // that length, so it has faded before it stops. The pitch triples in the nominal time: 500
        // Hz over 0.03 s reaches 1500 Hz. Indices past the last frame are left to AddWrapped, so a
        // late bubble is not cut at the seam.
        for (int i = 0; i < Frames(seconds * 3.0f); ++i)
        {
            const float t = static_cast<float>(i) / kRate;
            AddWrapped(s, start + i,
                       level * Sine(phase.Advance(hz * (1.0f + 2.0f * t / seconds))) *
                           AttackDecay(t, 0.001f, seconds / 3.0f));
        }
    }
    // The rushing noise needs its own signal because s already holds the bubbles. The callback
    // reads it by frame and mixes the two, with the swell acting on the noise alone.
    Signal bed(frames);
    for (float& x : bed)
        x = noise.Signed();
    Biquad rush;
    rush.BandPass(900.0f, 0.5f);
    OnePole soften;
    soften.SetCutoff(5000.0f);
    ProcessLoop(s,
                [&](int i, float x)
                {
                    const float swell = 0.75f + 0.25f * LoopCurve(i, frames, {3, 7, 13}, {0.4f, 0.1f, 0.9f});
                    return soften.LowPass(0.5f * x + 0.35f * swell * rush.Process(bed[i]));
                });
    FinishLoop(s);
    return s;
}

// A fire: a flickering low roar, a little hiss and sharp crackles and pops.
Signal FireLoop()
{
    Signal s(Frames(5.0f), 0.0f);
    const int frames = static_cast<int>(s.size());
    Noise noise(921);
    for (int c = 0; c < 220; ++c)
    {
        const long start = static_cast<long>(noise.Uniform() * frames);
        // Each tenth event is a pop, 22 out of 220: longer, lower and at a fixed high level. The
        // others vary by the cube of a draw, so most stay faint; u = 0.5 gives 0.15 + 0.85 *
        // 0.125, about 0.26.
        const bool pop = c % 10 == 0;
        const float tau = pop ? noise.Range(0.004f, 0.008f) : noise.Range(0.0005f, 0.003f);
        const float u = noise.Uniform();
        const float level = pop ? 0.9f : 0.15f + 0.85f * u * u * u;
        // A new filter for each crackle starts without any ringing left from the one before, which
        // may lie anywhere else in the loop.
        Biquad band;
        band.BandPass(pop ? noise.Range(500.0f, 900.0f) : noise.Range(1200.0f, 5000.0f), pop ? 2.0f : 1.2f);
        for (int i = 0; i < Frames(tau * 6.0f); ++i)
        {
            const float t = static_cast<float>(i) / kRate;
            AddWrapped(s, start + i, level * 3.0f * band.Process(noise.Signed()) * AttackDecay(t, 0.0002f, tau));
        }
    }
    Signal bed(frames);
    for (float& x : bed)
        x = noise.Signed();
    // Two equal low-passes in series cut twice as steeply as one, and each needs its own state. So
    // little noise gets through that the roar is raised by 4.
    OnePole roar1, roar2;
    roar1.SetCutoff(250.0f);
    roar2.SetCutoff(250.0f);
    Biquad hiss;
    hiss.HighPass(3000.0f, 0.7f);
    ProcessLoop(s,
                [&](int i, float x)
                {
                    // The flicker runs from 0.4 to 1.0 and scales the roar and hiss only; the
                    // crackles in x pass at their own level.
                    const float flicker = 0.7f + 0.3f * LoopCurve(i, frames, {5, 11, 17}, {0.3f, 0.7f, 0.2f});
                    return x + flicker * (4.0f * roar2.LowPass(roar1.LowPass(bed[i])) + 0.04f * hiss.Process(bed[i]));
                });
    FinishLoop(s);
    return s;
}

// Birds: tweets, trills and falling whistles scattered over quiet air, with a
// little room around them.
Signal BirdsLoop()
{
    Signal s(Frames(6.0f), 0.0f);
    const int frames = static_cast<int>(s.size());
    Noise noise(931);
    // Writes one note into s with new oscillators, gliding from one pitch to the other. Callers
    // may give a start near or past the end of the loop, since the writes go through AddWrapped.
    auto chirp = [&](long start, float seconds, float from, float to, float vibrato, float level)
    {
        Phase phase, wobble;
        for (int i = 0; i < Frames(seconds); ++i)
        {
            const float u = static_cast<float>(i) / Frames(seconds);
            const float hz = Glide(from, to, u) * (1.0f + vibrato * Sine(wobble.Advance(38.0f)));
            AddWrapped(s, start + i, level * Sine(phase.Advance(hz)) * Hump(u, 0.3f));
        }
    };
    // The kinds take turns: of the 11 calls, four are tweets, four are trills and three are
    // whistles. Only their place and loudness are random.
    for (int call = 0; call < 11; ++call)
    {
        const long start = static_cast<long>(noise.Uniform() * frames);
        const float level = noise.Range(0.4f, 1.0f);
        switch (call % 3)
        {
        case 0: // a rising tweet, twice
            for (int k = 0; k < 2; ++k)
                chirp(start + k * Frames(0.11f), 0.07f, 2400.0f, 4200.0f, 0.0f, level);
            break;
        case 1: // a trill of short alternating notes
            // The notes last 35 ms and start 45 ms apart, leaving 10 ms of air between them. Even
            // ones rise from 3100 to 3400 Hz and odd ones fall from 3600 to 3300 Hz.
            for (int k = 0; k < 6; ++k)
                chirp(start + k * Frames(0.045f), 0.035f, k % 2 ? 3600.0f : 3100.0f, k % 2 ? 3300.0f : 3400.0f, 0.0f,
                      0.7f * level);
            break;
        default: // a falling whistle with a flutter
            chirp(start, 0.22f, 3900.0f, 2600.0f, 0.02f, level);
            break;
        }
    }
    Signal air(frames);
    for (float& x : air)
        x = noise.Signed();
    OnePole breeze;
    breeze.SetCutoff(400.0f);
    // The room must live outside the callback, since its tail has to carry over from frame to
    // frame. Only the birds feed it; the breeze is added dry.
    Reverb room(0.5f, 0.5f);
    ProcessLoop(s, [&](int i, float x) { return x + 0.35f * room.Process(x) + 0.15f * breeze.LowPass(air[i]); });
    FinishLoop(s);
    return s;
}

// ---------------------------------------------------------------- the list
} // namespace

// The table of sounds: path, channel count, whether it loops, encoder quality and the maker. It is
// built once, on the first call, and the reference stays valid afterwards. The channel count must
// match what the maker returns, one for the effects here and two for the music, because Encode
// divides by it. Variants of an effect differ in their numbers and seed.
const std::vector<Recipe>& Recipes()
{
    static const std::vector<Recipe> kRecipes = {
        {"data/audio/combat/swing_1.ogg", 1, false, 0.3f, [] { return Swing(0.38f, 350.0f, 2600.0f, 0.45f, 101); }},
        {"data/audio/combat/swing_2.ogg", 1, false, 0.3f, [] { return Swing(0.45f, 280.0f, 2100.0f, 0.4f, 102); }},
        {"data/audio/combat/swing_3.ogg", 1, false, 0.3f, [] { return Swing(0.32f, 450.0f, 3200.0f, 0.5f, 103); }},
        {"data/audio/combat/hit_flesh_1.ogg", 1, false, 0.0f,
         [] { return FleshHit(150.0f, 55.0f, 0.09f, 2500.0f, 111); }},
        {"data/audio/combat/hit_flesh_2.ogg", 1, false, 0.0f,
         [] { return FleshHit(170.0f, 60.0f, 0.07f, 3200.0f, 112); }},
        {"data/audio/combat/hit_flesh_3.ogg", 1, false, 0.0f,
         [] { return FleshHit(130.0f, 48.0f, 0.11f, 2000.0f, 113); }},
        {"data/audio/combat/hit_metal_1.ogg", 1, false, 0.0f, [] { return MetalHit(520.0f, 1.0f, 121); }},
        {"data/audio/combat/hit_metal_2.ogg", 1, false, 0.0f, [] { return MetalHit(690.0f, 0.9f, 122); }},
        {"data/audio/combat/bow_release_1.ogg", 1, false, 0.0f, BowRelease},
        {"data/audio/combat/arrow_impact_1.ogg", 1, false, 0.0f, ArrowImpact},
        {"data/audio/creatures/footstep_1.ogg", 1, false, 0.0f, [] { return Footstep(600.0f, 0.05f, 0.24f, 201); }},
        {"data/audio/creatures/footstep_2.ogg", 1, false, 0.0f, [] { return Footstep(520.0f, 0.06f, 0.26f, 202); }},
        {"data/audio/creatures/footstep_3.ogg", 1, false, 0.0f, [] { return Footstep(700.0f, 0.045f, 0.22f, 203); }},
        {"data/audio/creatures/footstep_4.ogg", 1, false, 0.0f, [] { return Footstep(460.0f, 0.07f, 0.28f, 204); }},
        {"data/audio/creatures/pain_1.ogg", 1, false, 0.0f,
         [] { return PainCry(190.0f, 235.0f, 140.0f, kVowelA, kVowelA, kVowelO, 0.45f, 211); }},
        {"data/audio/creatures/pain_2.ogg", 1, false, 0.0f,
         [] { return PainCry(230.0f, 275.0f, 170.0f, kVowelE, kVowelA, kVowelA, 0.4f, 212); }},
        {"data/audio/creatures/pain_3.ogg", 1, false, 0.0f,
         [] { return PainCry(160.0f, 200.0f, 120.0f, kVowelU, kVowelA, kVowelO, 0.55f, 213); }},
        {"data/audio/creatures/death_1.ogg", 1, false, 0.0f,
         [] { return DeathCry(220.0f, 185.0f, 80.0f, kVowelA, kVowelO, kVowelU, 1.3f, 0.25f, 221); }},
        {"data/audio/creatures/death_2.ogg", 1, false, 0.0f,
         [] { return DeathCry(185.0f, 150.0f, 70.0f, kVowelE, kVowelA, kVowelO, 1.5f, 0.4f, 222); }},
        {"data/audio/creatures/growl_1.ogg", 1, false, 0.0f, Growl},
        {"data/audio/creatures/bite_1.ogg", 1, false, 0.0f, Bite},
        {"data/audio/creatures/howl_1.ogg", 1, false, 0.0f, Howl},
        {"data/audio/spells/cast_light_1.ogg", 1, false, 0.0f, CastLight},
        {"data/audio/spells/cast_dark_1.ogg", 1, false, 0.0f, CastDark},
        {"data/audio/spells/impact_light_1.ogg", 1, false, 0.0f, ImpactLight},
        {"data/audio/spells/impact_dark_1.ogg", 1, false, 0.0f, ImpactDark},
        {"data/audio/spells/heal_1.ogg", 1, false, 0.0f, Heal},
        {"data/audio/spells/explosion_1.ogg", 1, false, 0.0f, Explosion},
        {"data/audio/objects/trap_snap_1.ogg", 1, false, 0.0f, TrapSnap},
        {"data/audio/objects/mine_beep_1.ogg", 1, false, 0.0f, MineBeep},
        {"data/audio/ambient/wind_loop.ogg", 1, true, 0.2f, WindLoop},
        {"data/audio/ambient/water_loop.ogg", 1, true, 0.2f, WaterLoop},
        {"data/audio/ambient/fire_loop.ogg", 1, true, 0.2f, FireLoop},
        {"data/audio/ambient/birds_1.ogg", 1, true, 0.2f, BirdsLoop},
        {"data/audio/interface/menu_click_1.ogg", 1, false, 0.0f, MenuClick1},
        {"data/audio/interface/menu_click_2.ogg", 1, false, 0.0f, MenuClick2},
        {"data/audio/interface_map_ping.ogg", 1, false, 0.0f, MapPing},
        {"data/audio/interface_no_mana.ogg", 1, false, 0.0f, NoMana},
        {"data/audio/interface_generic_click.ogg", 1, false, 0.0f, GenericClick},
        {"data/audio/music/menu_music.ogg", 2, true, 0.2f, SoundMusic::MenuMusic},
        {"data/audio/music/level_calm_1.ogg", 2, true, 0.2f, SoundMusic::LevelCalm},
        {"data/audio/music/level_battle_1.ogg", 2, true, 0.2f, SoundMusic::LevelBattle},
    };
    return kRecipes;
}

namespace
{
// Makes one sound and encodes it into bytes. The samples stay alive in this function until the
// encoder returns, and its result is passed straight on.
bool Encode(const Recipe& recipe, std::vector<unsigned char>* bytes)
{
    const std::vector<float> samples = recipe.mMake();
    const OggPcmDescription format{.mChannels = recipe.mChannels,
                                   .mRate = kRate,
                                   .mQuality = recipe.mQuality,
                                   .mEncoderTag = "Mirelune sound maker",
                                   .mLoop = recipe.mLoop};
    // The encoder takes a count of frames, not of samples: 1000 stereo samples are 500 frames. A
    // wrong channel count in the recipe would therefore change both the length and the pitch.
    return EncodeOggPcm(format, samples.data(), static_cast<long>(samples.size() / recipe.mChannels), bytes);
}
} // namespace

// Fills files with the encoded sounds in table order, dropping whatever the list held. It stops at
// the first failure, names that path in error and returns false, with the sounds made before it
// still in the list, so callers must check the result before using them. On success error is left
// untouched.
bool MakeFiles(std::vector<ContentFiles::OutputFile>& files, std::string& error)
{
    files.clear();
    for (const Recipe& recipe : Recipes())
    {
        std::vector<unsigned char> bytes;
        if (!Encode(recipe, &bytes))
        {
            error = std::string("cannot encode ") + recipe.mPath;
            return false;
        }
        // The encoded data is moved into the list, not copied. bytes is declared inside the loop,
        // so the next sound starts with an empty buffer.
        files.push_back({recipe.mPath, std::move(bytes)});
    }
    return true;
}
} // namespace ContentSounds
