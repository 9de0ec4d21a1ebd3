/*
 * Composes three looping pieces of music from synthesised notes. Small instrument functions each
 * render a note or drum hit into a mono Signal, with its release included. A tune turns MIDI note
 * numbers from its chord and melody tables into such notes and hands them to a Song, which adds
 * them to left, right and reverb-send buffers that wrap round the loop. Song::Mix comes last: it
 * adds the reverb, clears offsets, levels both sides together and returns interleaved stereo.
 * Seeds are fixed, so a tune comes out the same on each run.
 */
#include "tools/content/soundMusic.h"

#include "tools/content/soundKit.h"

#include <vector>

namespace SoundMusic
{
using namespace SoundKit;

// ---------------------------------------------------------------- instruments

namespace
{
// Three detuned saws through a soft low pass, slow to rise and fall.
Signal Pad(float hz, float seconds, float attack, float brightness, uint32_t seed)
{
    const float release = 1.2f;
    // The buffer covers the release as well, by whose end the envelope has dropped to about 2% of
    // its held level.
    Signal s(Frames(seconds + release), 0.0f);
    Noise noise(seed);
    Phase saws[3];
    // Random start phases keep the three saws from lining up at the onset, and differing seeds
    // make pads at the same pitch differ.
    for (Phase& p : saws)
        p.mPhase = noise.Uniform();
    const float detune[3] = {0.994f, 1.0f, 1.0065f};
    Biquad filter;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        // The filter breathes slowly, a quarter cycle a second.
        if ((i & 31) == 0)
            filter.LowPass(brightness * (1.0f + 0.3f * Sine(0.25f * t)), 0.8f);
        // The slight detuning makes the saws drift against each other. Saw takes the same detuned
        // frequency as Advance, since its step correction depends on the phase step.
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k)
            sum += Saw(saws[k].Advance(hz * detune[k]), hz * detune[k]);
        s[i] = filter.Process(sum) * Adsr(t, seconds, attack, 0.6f, 0.75f, release) / 3.0f;
    }
    return s;
}

// A round bass: sine and a little filtered saw.
Signal Bass(float hz, float seconds)
{
    const float release = 0.15f;
    Signal s(Frames(seconds + release), 0.0f);
    Phase sine, saw;
    OnePole filter;
    filter.SetCutoff(500.0f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        // Both oscillators run at the same pitch. The filter dulls the saw, which adds some
        // overtones above the sine.
        const float body = Sine(sine.Advance(hz)) + 0.5f * filter.LowPass(Saw(saw.Advance(hz), hz));
        s[i] = body * Adsr(t, seconds, 0.006f, 0.25f, 0.6f, release);
    }
    return s;
}

// A plucked saw whose filter closes quickly.
Signal Pluck(float hz, float seconds, float tau)
{
    const float release = 0.1f;
    Signal s(Frames(seconds + release), 0.0f);
    Phase saw;
    Biquad filter;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        // The cutoff glides evenly in octaves: 4200 Hz at the start, about 1450 Hz at 0.15 s, then
        // 500 Hz from 0.3 s on, because Glide clamps its progress.
        if ((i & 15) == 0)
            filter.LowPass(Glide(4200.0f, 500.0f, t / 0.3f), 1.4f);
        // The extra decay begins at exactly 1 when t passes `seconds`, so the level does not jump
        // there. Over the 0.1 s release it drops to about 4%.
        const float level = AttackDecay(t, 0.002f, tau) * (t > seconds ? Decay(t - seconds, release * 0.3f) : 1.0f);
        s[i] = filter.Process(Saw(saw.Advance(hz), hz)) * level;
    }
    return s;
}

// A frequency-modulated chime.
Signal Bell(float hz, float tau)
{
    // Four time constants long: the level at the cut is exp(-4), about 2%.
    Signal s(Frames(tau * 4.0f), 0.0f);
    Phase carrier, modulator;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        // The modulation fades with its own 0.3 s time constant, so the strike is bright and the
        // ring turns towards a pure sine.
        const float modulation = 1.5f * Decay(t, 0.3f) * Sine(modulator.Advance(hz * 2.0f));
        // Sine takes its phase in turns, so the modulation in radians is divided by kTwoPi. The
        // sum may leave 0..1, which a sine does not mind.
        s[i] = Sine(carrier.Advance(hz) + modulation / kTwoPi) * AttackDecay(t, 0.003f, tau);
    }
    return s;
}

// A breathy sine lead with a delayed vibrato.
Signal Flute(float hz, float seconds, uint32_t seed)
{
    const float release = 0.2f;
    Signal s(Frames(seconds + release), 0.0f);
    Noise noise(seed);
    Phase tone, vibrato;
    Biquad breath;
    breath.BandPass(hz * 2.0f, 2.0f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        // The vibrato is absent for 0.2 s, then grows to 0.6% of the pitch by 0.5 s.
        const float depth = 0.006f * Clamp((t - 0.2f) / 0.3f, 0.0f, 1.0f);
        const float f = hz * (1.0f + depth * Sine(vibrato.Advance(5.0f)));
        // One phase feeds both sines, which locks the overtone to the fundamental as the vibrato
        // bends it.
        const float p = tone.Advance(f);
        s[i] = (Sine(p) + 0.15f * Sine(2.0f * p) + 0.25f * breath.Process(noise.Signed())) *
               Adsr(t, seconds, 0.06f, 0.2f, 0.8f, release);
    }
    return s;
}

// A sine whose pitch drops from 120 to 45 Hz within 60 ms and then stays there, because Glide
// clamps. The quick drop gives the thump, the low tail the weight.
Signal Kick()
{
    Signal s(Frames(0.4f), 0.0f);
    Phase body;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        s[i] = Sine(body.Advance(Glide(120.0f, 45.0f, t / 0.06f))) * AttackDecay(t, 0.001f, 0.16f);
    }
    return s;
}

// Band-passed noise over a 190 Hz tone. The tone dies more than twice as fast as the noise, so it
// colours the hit and leaves the rattle to ring.
Signal Snare(uint32_t seed)
{
    Signal s(Frames(0.3f), 0.0f);
    Noise noise(seed);
    Biquad band;
    band.BandPass(1900.0f, 0.7f);
    Phase tone;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        s[i] = 1.2f * band.Process(noise.Signed()) * AttackDecay(t, 0.001f, 0.09f) +
               0.6f * Sine(tone.Advance(190.0f)) * AttackDecay(t, 0.001f, 0.04f);
    }
    return s;
}

// High-passed noise, where tau alone sets how closed or open the hat sounds. The buffer is six
// time constants long, so the cut falls at about 0.25% of the level: a tau of 0.02 gives 0.12 s.
Signal HiHat(uint32_t seed, float tau)
{
    Signal s(Frames(tau * 6.0f), 0.0f);
    Noise noise(seed);
    Biquad high;
    high.HighPass(7000.0f, 0.7f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        s[i] = high.Process(noise.Signed()) * AttackDecay(t, 0.0005f, tau);
    }
    return s;
}

// Like the hat, but through a band pass and with a 12 ms rise, so the onset is a soft swish and
// not a tick.
Signal Shaker(uint32_t seed)
{
    Signal s(Frames(0.15f), 0.0f);
    Noise noise(seed);
    Biquad band;
    band.BandPass(5500.0f, 1.5f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        s[i] = band.Process(noise.Signed()) * AttackDecay(t, 0.012f, 0.035f);
    }
    return s;
}

// The pitch starts a fifth or so above `hz` and settles on it within 50 ms: Tom(110) falls from
// 165 to 110 Hz.
Signal Tom(float hz)
{
    Signal s(Frames(0.5f), 0.0f);
    Phase body;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const float t = static_cast<float>(i) / kRate;
        s[i] = Sine(body.Advance(Glide(hz * 1.5f, hz, t / 0.05f))) * AttackDecay(t, 0.001f, 0.22f);
    }
    return s;
}

// ---------------------------------------------------------------- the song

// A stereo loop of a whole number of beats with a reverb send.
class Song
{
public:
    // The length is rounded to whole frames once, for the entire loop: 48 beats at 90 bpm are 32
    // s, or 705600 frames.
    Song(float bpm, int beats)
        : mBeatSeconds(60.0f / bpm), mFrames(Frames(beats * 60.0f / bpm)), mLeft(mFrames, 0.0f), mRight(mFrames, 0.0f),
          mSend(mFrames, 0.0f)
    {
    }

    float BeatSeconds() const { return mBeatSeconds; }

    // Mixes a rendered note in at a beat, panned -1..1, with some of it sent
    // to the reverb.
    void Place(const Signal& note, float beat, float gain, float pan, float send)
    {
        // The start is worked out from the beat itself and not by adding steps, so rounding does
        // not build up. At 90 bpm a beat is 14700 frames, and beat 2.5 starts at 36750.
        const long start = std::lround(static_cast<double>(beat) * mBeatSeconds * kRate);
        // Equal-power panning: -1 gives angle 0 and left alone, 0 gives a quarter of pi and about
        // 0.71 on both sides, so a note keeps its loudness as it moves.
        const float angle = (Clamp(pan, -1.0f, 1.0f) + 1.0f) * kPi * 0.25f;
        const float left = gain * std::cos(angle), right = gain * std::sin(angle);
        for (size_t i = 0; i < note.size(); ++i)
        {
            // Wrapping lets a note placed near the end ring on over the start, which is what hides
            // the join.
            AddWrapped(mLeft, start + static_cast<long>(i), left * note[i]);
            AddWrapped(mRight, start + static_cast<long>(i), right * note[i]);
            // The send is mono and ignores the pan. It follows the gain, so a quieter note also
            // gets less reverb.
            AddWrapped(mSend, start + static_cast<long>(i), gain * send * note[i]);
        }
    }

    // The finished loop, interleaved left and right.
    std::vector<float> Mix(float reverbLevel, float size)
    {
        // The spread of 23 samples gives the right side other delays than the left, which turns
        // the mono send into a wide tail.
        Reverb left(size, 0.5f), right(size, 0.5f, 23);
        Signal wetLeft = mSend, wetRight = mSend;
        // The reverb is captured by reference so that its state lasts through both passes. The
        // first pass fills the delays, and the second then begins with the tail of the loop's end.
        ProcessLoop(wetLeft, [&](int, float x) { return left.Process(x); });
        ProcessLoop(wetRight, [&](int, float x) { return right.Process(x); });
        // The wet part is added into the song's own buffers, so Mix is meant to run once, after
        // the last Place.
        for (int i = 0; i < mFrames; ++i)
        {
            mLeft[i] += reverbLevel * wetLeft[i];
            mRight[i] += reverbLevel * wetRight[i];
        }
        for (Signal* channel : {&mLeft, &mRight})
        {
            // Each channel gets a fresh filter, as state left over from the other side would leak
            // into it.
            OnePole dc;
            dc.SetCutoff(25.0f);
            ProcessLoop(*channel, [&](int, float x) { return dc.HighPass(x); });
        }
        // Must come before the peak is measured, since taking out an offset moves it.
        RemoveMean(mLeft);
        RemoveMean(mRight);
        // One gain for both sides, so the balance stays as mixed.
        const float peak = std::max(PeakOf(mLeft), PeakOf(mRight));
        std::vector<float> out(2 * static_cast<size_t>(mFrames));
        for (int i = 0; i < mFrames; ++i)
        {
            out[2 * i] = mLeft[i] * kPeak / peak;
            out[2 * i + 1] = mRight[i] * kPeak / peak;
        }
        return out;
    }

private:
    // Declaration order matters: mFrames has to be initialised before the three buffers that take
    // their size from it.
    float mBeatSeconds;
    int mFrames;
    Signal mLeft, mRight, mSend;
};

// Pitches are MIDI note numbers, so adding 12 raises a note by an octave and 7 by a fifth.
struct Chord
{
    float mBass;     // the root, low
    float mNotes[3]; // a voicing around middle C
};

// Eight eighth notes walking over a chord an octave or two up.
float ArpeggioNote(const Chord& chord, int step, float octaves)
{
    // Index 3 stands for the first chord note an octave higher. For {57, 60, 64} with octaves at 1
    // the steps give 69, 72, 76, 81, 76, 72, 81, 76, and longer runs start over.
    static const int kOrder[8] = {0, 1, 2, 3, 2, 1, 3, 2};
    const int index = kOrder[step % 8];
    return index == 3 ? chord.mNotes[0] + 12.0f * (octaves + 1.0f) : chord.mNotes[index] + 12.0f * octaves;
}

// ---------------------------------------------------------------- tunes
} // namespace

// Twelve bars of four beats at 90 bpm, 32 s in all. Bars count from 0; the first four are
// accompaniment, and the shaker and bell melody join at bar 4.
std::vector<float> MenuMusic()
{
    // One chord a bar. The number of rows must agree with the bar loop below and, times four, with
    // the beats given to Song.
    const Chord kBars[12] = {
        {45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}},
        {45, {57, 60, 64}}, {41, {57, 60, 65}}, {38, {57, 62, 65}}, {40, {56, 59, 64}},
        {41, {57, 60, 65}}, {43, {55, 59, 62}}, {45, {57, 60, 64}}, {40, {56, 59, 64}},
    };
    // The melody of the second half: {bar, beat, beats, note}.
    const float kMelody[][4] = {
        {4, 0, 1.5f, 76}, {4, 1.5f, 0.5f, 74}, {4, 2, 2, 72},       {5, 0, 1.5f, 72}, {5, 1.5f, 0.5f, 74},
        {5, 2, 2, 76},    {6, 0, 2, 77},       {6, 2, 1, 76},       {6, 3, 1, 74},    {7, 0, 3, 71},
        {7, 3, 1, 68},    {8, 0, 1.5f, 69},    {8, 1.5f, 0.5f, 72}, {8, 2, 2, 77},    {9, 0, 2, 74},
        {9, 2, 2, 79},    {10, 0, 3, 76},      {10, 3, 1, 72},      {11, 0, 4, 71},
    };
    Song song(90.0f, 48);
    const float beat = song.BeatSeconds();
    // Drum hits are rendered once and placed many times, while the pitched notes are rendered as
    // they are needed.
    const Signal kick = Kick(), snare = Snare(811), hat = HiHat(812, 0.02f), shaker = Shaker(813);
    for (int bar = 0; bar < 12; ++bar)
    {
        const Chord& chord = kBars[bar];
        const float at = bar * 4.0f;
        // The three chord notes are spread from left to right, with a separate seed for each pad.
        // Held for the full bar plus release, they blend into the next chord.
        for (int k = 0; k < 3; ++k)
            song.Place(Pad(MidiToHz(chord.mNotes[k]), 4.0f * beat, 0.5f, 1100.0f, 820 + bar * 3 + k), at, 0.35f,
                       -0.4f + 0.4f * k, 0.5f);
        // The root, then its fifth on the third beat, then a short root on the last half beat that
        // leads into the next bar.
        song.Place(Bass(MidiToHz(chord.mBass), 1.8f * beat), at, 0.5f, 0.0f, 0.05f);
        song.Place(Bass(MidiToHz(chord.mBass + 7.0f), 1.3f * beat), at + 2.0f, 0.4f, 0.0f, 0.05f);
        song.Place(Bass(MidiToHz(chord.mBass), 0.4f * beat), at + 3.5f, 0.35f, 0.0f, 0.05f);
        // Eighth notes, with the ones on the beat a little louder to mark the pulse.
        for (int step = 0; step < 8; ++step)
            song.Place(Pluck(MidiToHz(ArpeggioNote(chord, step, 1.0f)), 0.45f * beat, 0.22f), at + 0.5f * step,
                       step % 2 == 0 ? 0.22f : 0.16f, 0.35f, 0.35f);
        song.Place(kick, at, 0.55f, 0.0f, 0.05f);
        song.Place(kick, at + 2.5f, 0.4f, 0.0f, 0.05f);
        song.Place(snare, at + 3.0f, 0.18f, 0.1f, 0.2f);
        for (int step = 0; step < 4; ++step)
            song.Place(hat, at + step + 0.5f, 0.12f, -0.3f, 0.1f);
        if (bar >= 4)
            for (int step = 0; step < 8; ++step)
                song.Place(shaker, at + 0.5f * step, step % 2 ? 0.06f : 0.09f, 0.45f, 0.1f);
    }
    // Bar and beat become an absolute beat: {7, 3, 1, 68} lands on 7 * 4 + 3 = 31. Longer notes
    // get a longer ring, 1.4 s for three beats. The last bell outlasts the loop and wraps into its
    // start.
    for (const auto& note : kMelody)
        song.Place(Bell(MidiToHz(note[3]), 0.5f + 0.3f * note[2]), note[0] * 4.0f + note[1], 0.22f, -0.2f, 0.6f);
    return song.Mix(0.6f, 0.75f);
}

// Ten bars at 76 bpm, about 31.6 s. Slower pads, sparse drums, bells in place of plucks and a
// flute melody from bar 2 make it the gentlest of the three.
std::vector<float> LevelCalm()
{
    const Chord kBars[10] = {
        {38, {57, 62, 66}}, {43, {55, 59, 62}}, {47, {54, 59, 62}}, {45, {57, 61, 64}}, {38, {57, 62, 66}},
        {43, {55, 59, 62}}, {40, {55, 59, 64}}, {45, {57, 61, 64}}, {43, {55, 59, 62}}, {45, {57, 61, 64}},
    };
    const float kMelody[][4] = {
        {2, 0, 2, 78}, {2, 2, 1, 76}, {2, 3, 1, 74}, {3, 0, 3, 76}, {3, 3, 1, 73},
        {4, 0, 2, 74}, {4, 2, 2, 78}, {5, 0, 3, 79}, {5, 3, 1, 78}, {6, 0, 2, 76},
        {6, 2, 2, 71}, {7, 0, 4, 73}, {8, 0, 2, 74}, {8, 2, 2, 71}, {9, 0, 4, 73},
    };
    Song song(76.0f, 40);
    const float beat = song.BeatSeconds();
    const Signal kick = Kick(), shaker = Shaker(831), tom = Tom(110.0f);
    for (int bar = 0; bar < 10; ++bar)
    {
        const Chord& chord = kBars[bar];
        const float at = bar * 4.0f;
        for (int k = 0; k < 3; ++k)
            song.Place(Pad(MidiToHz(chord.mNotes[k]), 4.0f * beat, 0.8f, 900.0f, 840 + bar * 3 + k), at, 0.35f,
                       -0.5f + 0.5f * k, 0.6f);
        song.Place(Bass(MidiToHz(chord.mBass), 2.8f * beat), at, 0.45f, 0.0f, 0.1f);
        song.Place(Bass(MidiToHz(chord.mBass + 7.0f), 0.9f * beat), at + 3.0f, 0.3f, 0.0f, 0.1f);
        // Four bells a bar take alternate steps of the arpeggio: even bars use 0, 2, 4, 6 and odd
        // bars 1, 3, 5, 7, so neighbouring bars differ even over like chords.
        for (int step = 0; step < 4; ++step)
            song.Place(Bell(MidiToHz(ArpeggioNote(chord, step * 2 + (bar % 2), 1.0f)), 0.7f), at + step, 0.14f,
                       0.4f - 0.25f * (step % 2), 0.6f);
        song.Place(kick, at, 0.35f, 0.0f, 0.1f);
        song.Place(tom, at + 2.0f, 0.15f, -0.2f, 0.3f);
        for (int step = 0; step < 8; ++step)
            song.Place(shaker, at + 0.5f * step, step % 2 ? 0.05f : 0.08f, 0.5f, 0.15f);
    }
    // A new seed for each note keeps the flute's breath noise from repeating.
    int seed = 850;
    // Notes are held for 95% of their written length, so repeated pitches stay distinct: three
    // beats last about 2.25 s before the release.
    for (const auto& note : kMelody)
        song.Place(Flute(MidiToHz(note[3]), note[2] * beat * 0.95f, seed++), note[0] * 4.0f + note[1], 0.28f, -0.15f,
                   0.5f);
    return song.Mix(0.7f, 0.8f);
}

// Sixteen bars at 140 bpm in four phrases of four, about 27.4 s. The plucked arpeggio waits for
// the second phrase, and the last bar of a phrase carries a tom fill.
std::vector<float> LevelBattle()
{
    const Chord kProgression[4][4] = {
        {{38, {57, 62, 65}}, {46, {58, 62, 65}}, {36, {55, 60, 64}}, {45, {57, 61, 64}}},
        {{38, {57, 62, 65}}, {46, {58, 62, 65}}, {43, {55, 58, 62}}, {45, {57, 61, 64}}},
        {{38, {57, 62, 65}}, {46, {58, 62, 65}}, {36, {55, 60, 64}}, {45, {57, 61, 64}}},
        {{43, {55, 58, 62}}, {45, {57, 61, 64}}, {38, {57, 62, 65}}, {45, {57, 61, 64}}},
    };
    // Semitones above the chord's bass, one per eighth note: a bass of 38 plays 38, 38, 50, 38,
    // 38, 50, 38, 45.
    static const float kOstinato[8] = {0, 0, 12, 0, 0, 12, 0, 7};
    Song song(140.0f, 64);
    const float beat = song.BeatSeconds();
    const Signal kick = Kick(), snare = Snare(871), hat = HiHat(872, 0.018f), openHat = HiHat(873, 0.08f);
    const Signal toms[3] = {Tom(160.0f), Tom(120.0f), Tom(85.0f)};
    for (int bar = 0; bar < 16; ++bar)
    {
        // The row is the phrase and the column the bar within it: bar 6 reads row 1, column 2.
        const Chord& chord = kProgression[bar / 4][bar % 4];
        const float at = bar * 4.0f;
        for (int k = 0; k < 3; ++k)
        {
            // Pads run left to right and the stabs below right to left, so the two layers of a
            // chord note sit on opposite sides. Their seed ranges, 880 to 927 and 930 to 977, do
            // not meet.
            song.Place(Pad(MidiToHz(chord.mNotes[k]), 4.0f * beat, 0.3f, 1300.0f, 880 + bar * 3 + k), at, 0.22f,
                       -0.4f + 0.4f * k, 0.4f);
            // Stabs on the one and the and of three.
            for (float stab : {0.0f, 2.5f})
                song.Place(Pad(MidiToHz(chord.mNotes[k] + 12.0f), 0.35f * beat, 0.01f, 2600.0f, 930 + bar * 3 + k),
                           at + stab, 0.2f, 0.4f - 0.4f * k, 0.3f);
        }
        for (int step = 0; step < 8; ++step)
            song.Place(Bass(MidiToHz(chord.mBass + kOstinato[step]), 0.4f * beat), at + 0.5f * step,
                       step % 2 ? 0.32f : 0.42f, 0.0f, 0.02f);
        // Sixteenth notes hopping between right and left. The integer division step / 8 is 0 and
        // then 1, which lifts the second half of the bar by an octave.
        if (bar >= 4)
            for (int step = 0; step < 16; ++step)
                song.Place(Pluck(MidiToHz(ArpeggioNote(chord, step, 1.0f + (step / 8))), 0.22f * beat, 0.12f),
                           at + 0.25f * step, step % 4 == 0 ? 0.16f : 0.11f, 0.45f - 0.9f * (step % 2), 0.25f);
        for (int step = 0; step < 4; ++step)
            song.Place(kick, at + step, 0.6f, 0.0f, 0.03f);
        song.Place(kick, at + 2.5f, 0.4f, 0.0f, 0.03f);
        song.Place(snare, at + 1.0f, 0.35f, 0.05f, 0.2f);
        // True for bars 3, 7, 11 and 15. The second snare then makes way for the toms, which start
        // on the same beat.
        const bool fill = bar % 4 == 3;
        if (!fill)
            song.Place(snare, at + 3.0f, 0.35f, 0.05f, 0.2f);
        // The last eighth uses the open hat, whose longer ring carries over into the next bar.
        for (int step = 0; step < 8; ++step)
            song.Place(step == 7 ? openHat : hat, at + 0.5f * step, step % 2 ? 0.12f : 0.08f, -0.35f, 0.05f);
        // Four hits on three drums: 160, 120, 85 and 85 Hz, the index being capped at 2, moving
        // from right to left. In bar 15 the fill leads back to the loop's start.
        if (fill)
            for (int step = 0; step < 4; ++step)
                song.Place(toms[std::min(step, 2)], at + 3.0f + 0.25f * step, 0.4f, 0.3f - 0.2f * step, 0.25f);
    }
    // Less reverb and a smaller size than the other tunes, which keeps the fast notes clear.
    return song.Mix(0.45f, 0.6f);
}
} // namespace SoundMusic
