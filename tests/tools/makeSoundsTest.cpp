#include "tools/content/oggToneWriter.h"
#include "tools/content/soundKit.h"
#include "tools/content/soundSet.h"

#include "audio/audioManager3.h"
#include "platform/storage/storage.h"
#include "support/committedContent.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace
{
namespace fs = std::filesystem;

fs::path Shipped(const char* name)
{
    return fs::path(MIRELUNE_TEST_GAME_DIR) / name;
}

// What the game expects of each kind of sound, by the start of its path:
// interface signals are short, effects last a fraction of a second to a few
// seconds, ambient loops some seconds and music half a minute. The
// first matching row counts.
struct Kind
{
    const char* mPrefix;
    int mChannels;
    float mMinSeconds;
    float mMaxSeconds;
};
const Kind kKinds[] = {
    {"data/audio/interface", 1, 0.04f, 1.0f},
    {"data/audio/music/", 2, 25.0f, 40.0f},
    {"data/audio/ambient/", 1, 2.0f, 12.0f},
    {"data/audio/", 1, 0.15f, 3.0f},
};

const Kind& KindOf(const std::string& path)
{
    for (const Kind& kind : kKinds)
        if (path.rfind(kind.mPrefix, 0) == 0)
            return kind;
    static const Kind kNone = {"", 0, 0.0f, 0.0f};
    return kNone;
}

struct Decoded
{
    int mChannels = 0;
    long mRate = 0;
    std::vector<float> mSamples; // interleaved
    long Frames() const { return mChannels ? static_cast<long>(mSamples.size()) / mChannels : 0; }
    float At(long frame, int channel) const { return mSamples[frame * mChannels + channel]; }
};

// Decodes a whole file with vorbisfile, as the game's loader does, but to
// floats so that levels can be measured.
bool Decode(const fs::path& path, Decoded* out)
{
    OggVorbis_File stream;
    if (ov_fopen(path.c_str(), &stream) < 0)
        return false;
    const vorbis_info* info = ov_info(&stream, -1);
    out->mChannels = info->channels;
    out->mRate = info->rate;
    out->mSamples.clear();
    float** pcm = nullptr;
    int section = 0;
    long got;
    while ((got = ov_read_float(&stream, &pcm, 4096, &section)) > 0)
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < out->mChannels; ++c)
                out->mSamples.push_back(pcm[c][i]);
    ov_clear(&stream);
    return got == 0 && !out->mSamples.empty();
}

// The game folder's sounds, decoded once for the tests that measure them.
const std::vector<std::pair<const ContentSounds::Recipe*, Decoded>>& ShippedSounds()
{
    static const auto sounds = []
    {
        std::vector<std::pair<const ContentSounds::Recipe*, Decoded>> list;
        for (const ContentSounds::Recipe& recipe : ContentSounds::Recipes())
        {
            // A file that does not decode stays in the list without samples.
            Decoded decoded;
            if (!Decode(Shipped(recipe.mPath), &decoded))
                decoded.mSamples.clear();
            list.emplace_back(&recipe, std::move(decoded));
        }
        return list;
    }();
    return sounds;
}
// The largest step between neighbouring samples of a channel but for the
// largest tenth: the size of the steps a sound takes anyway.
float LargeStep(const Decoded& decoded, int channel)
{
    std::vector<float> steps;
    for (long i = 1; i < decoded.Frames(); ++i)
        steps.push_back(std::fabs(decoded.At(i, channel) - decoded.At(i - 1, channel)));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 9 / 10, steps.end());
    return steps[steps.size() * 9 / 10];
}

// A loop's seam: the step from its last sample back to its first.
float SeamStep(const Decoded& decoded, int channel)
{
    return std::fabs(decoded.At(0, channel) - decoded.At(decoded.Frames() - 1, channel));
}
} // namespace

// The encoder keeps every stream's exact length, loop or not, and a loop long
// enough for its context joins its start; loops too short for it are
// encoded plainly.
TEST(OggPcmEncoder, KeepsTheLengthAndLoopsJoinTheirStart)
{
    const fs::path root = MakeScratchGameFolder("loops");
    GetStorage()->SetRoot("");
    struct Case
    {
        long mFrames;
        int mChannels;
        bool mLoop;
    };
    for (const Case& c : {Case{66150, 1, true}, Case{66150, 2, true}, Case{66150, 1, false},
                          Case{kOggLoopMinimumFrames - 50, 1, true}, Case{300, 1, true}})
    {
        // Whole periods of a chord of two tones, so the signal itself joins.
        const long cycles = std::max(1L, c.mFrames / 50);
        std::vector<float> pcm;
        for (long i = 0; i < c.mFrames; ++i)
            for (int channel = 0; channel < c.mChannels; ++channel)
                pcm.push_back(0.4f * std::sin(2.0 * M_PI * cycles * i / c.mFrames) +
                              0.2f * std::sin(2.0 * M_PI * (3 * cycles + channel) * i / c.mFrames));
        OggPcmDescription format;
        format.mChannels = c.mChannels;
        format.mLoop = c.mLoop;
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(EncodeOggPcm(format, pcm.data(), c.mFrames, &bytes));
        const fs::path path = root / "loop.ogg";
        ASSERT_TRUE(WriteOggBytes(path.c_str(), bytes));
        Decoded decoded;
        ASSERT_TRUE(Decode(path, &decoded)) << c.mFrames;
        EXPECT_EQ(decoded.mChannels, c.mChannels);
        EXPECT_EQ(decoded.Frames(), c.mFrames) << c.mFrames << (c.mLoop ? " looped" : "");
        if (c.mLoop && c.mFrames >= kOggLoopMinimumFrames)
        {
            for (int channel = 0; channel < c.mChannels; ++channel)
                EXPECT_LE(SeamStep(decoded, channel), LargeStep(decoded, channel))
                    << c.mFrames << " channel " << channel;
        }
    }
}

// Loops are filtered round their own length: the result is what the filters
// give once a signal repeating the loop has played long enough for their
// start to be forgotten, so the loop runs on into its start without a break
// in any filter's ringing. A single pass would start from silent filters.
TEST(SoundKit, LoopProcessingGivesTheSteadyStateOfTheRepeatedLoop)
{
    using namespace SoundKit;
    Signal loop(Frames(2.0f));
    Noise noise(7);
    for (float& x : loop)
        x = noise.Signed();
    auto makeStep = []
    {
        // A ringing band pass into a reverb, as the ambient loops use them.
        return [band = Biquad(), reverb = Reverb(0.5f, 0.5f), first = true](int, float x) mutable
        {
            if (first)
                band.BandPass(500.0f, 10.0f);
            first = false;
            const float ringing = band.Process(x);
            return ringing + 0.5f * reverb.Process(ringing);
        };
    };
    Signal processed = loop;
    ProcessLoop(processed, makeStep());
    auto step = makeStep();
    Signal repeated;
    for (int period = 0; period < 4; ++period)
        for (size_t i = 0; i < loop.size(); ++i)
            repeated.push_back(step(static_cast<int>(i), loop[i]));
    float largest = 0.0f;
    for (size_t i = 0; i < loop.size(); ++i)
        largest = std::max(largest, std::fabs(processed[i] - repeated[3 * loop.size() + i]));
    EXPECT_LT(largest, 1e-4f);
}

// Making the sounds twice gives the same bytes, and the files in the game
// folder are what the tool makes now.
TEST(MakeSounds, MakesTheSameBytesTwiceAndTheShippedFilesAreCurrent)
{
    ExpectSameTwiceAndCommitted(
        []
        {
            std::vector<ContentFiles::OutputFile> files;
            std::string error;
            EXPECT_TRUE(ContentSounds::MakeFiles(files, error)) << error;
            return files;
        },
        "makeSounds");
}

// Every sound loads through the game's own sample loader with the channels
// and the length its kind needs; the loader's buffer holds exactly the
// decoded samples (a buffer longer than the stream would end a loop with a
// gap of silence).
TEST(MakeSounds, EverySoundLoadsThroughTheAudioManager)
{
    AudioManager3 manager(nullptr);
    if (!manager.HasDevice())
        GTEST_SKIP() << "no OpenAL playback device could be opened";
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    for (const ContentSounds::Recipe& recipe : ContentSounds::Recipes())
    {
        const Kind& kind = KindOf(recipe.mPath);
        ASSERT_GT(kind.mChannels, 0) << recipe.mPath << " is of no known kind";
        AudioSample* sample = manager.LoadSample(recipe.mPath, AUDIO_SAMPLE_VOLUME | AUDIO_SAMPLE_PAN);
        ASSERT_NE(sample, nullptr) << recipe.mPath;
        EXPECT_EQ(sample->GetBytesPerSecond(), static_cast<unsigned>(SoundKit::kRate * kind.mChannels * 2))
            << recipe.mPath << ": wrong channels or rate";
        EXPECT_GE(sample->GetLength(), kind.mMinSeconds) << recipe.mPath;
        EXPECT_LE(sample->GetLength(), kind.mMaxSeconds) << recipe.mPath;
        Decoded decoded;
        ASSERT_TRUE(Decode(Shipped(recipe.mPath), &decoded)) << recipe.mPath;
        EXPECT_EQ(sample->GetSize(), decoded.mSamples.size() * 2) << recipe.mPath;
        sample->Release();
    }
    GetStorage()->SetRoot("");
}

// Levels as decoded: the peak near -3 dBFS and below full scale (no
// clipping), no offset, and one-shots faded out at their end.
TEST(MakeSounds, LevelsArePeakNormalisedWithoutClippingOrOffset)
{
    for (const auto& [recipe, decoded] : ShippedSounds())
    {
        ASSERT_FALSE(decoded.mSamples.empty()) << recipe->mPath << " does not decode";
        float peak = 0.0f;
        double sum = 0.0;
        for (float x : decoded.mSamples)
        {
            peak = std::max(peak, std::fabs(x));
            sum += x;
        }
        EXPECT_LT(peak, 0.95f) << recipe->mPath << " comes too near full scale";
        EXPECT_GT(peak, 0.5f) << recipe->mPath << " is too quiet";
        EXPECT_LT(std::fabs(sum / decoded.mSamples.size()), 0.005) << recipe->mPath << " has an offset";
        if (!recipe->mLoop)
        {
            for (int c = 0; c < decoded.mChannels; ++c)
                EXPECT_LT(std::fabs(decoded.At(decoded.Frames() - 1, c)), 0.01f)
                    << recipe->mPath << " ends with a click";
        }
    }
}

// Loops join their own start: the step from the last sample to the first is
// within twice the larger steps inside the sound. The codec's own error is
// about one such step and falls differently at the two ends, so no seam can
// be held to less; a loop that really breaks (a tail cut off, a filter or an
// event that does not wrap) jumps by a good part of its level. A loop also
// decodes to exactly the length it was made with, or it would play a stray
// fragment.
TEST(MakeSounds, LoopsJoinTheirStartWithoutAStep)
{
    for (const auto& [recipe, decoded] : ShippedSounds())
    {
        if (!recipe->mLoop)
            continue;
        ASSERT_FALSE(decoded.mSamples.empty()) << recipe->mPath << " does not decode";
        EXPECT_EQ(decoded.mSamples.size(), recipe->mMake().size()) << recipe->mPath;
        for (int c = 0; c < decoded.mChannels; ++c)
            EXPECT_LE(SeamStep(decoded, c), 2.0f * LargeStep(decoded, c))
                << recipe->mPath << " channel " << c << " jumps at its seam";
    }
}

// The tool makes exactly the sounds the game's content names, under those
// names: the interface reads five of them by name, creatures, objects and
// levels the rest.
TEST(MakeSounds, MakesEveryNamedSoundAndNoOther)
{
    const std::vector<std::string> names = {
        "combat/swing_1.ogg",        "combat/swing_2.ogg",         "combat/swing_3.ogg",
        "combat/hit_flesh_1.ogg",    "combat/hit_flesh_2.ogg",     "combat/hit_flesh_3.ogg",
        "combat/hit_metal_1.ogg",    "combat/hit_metal_2.ogg",     "combat/bow_release_1.ogg",
        "combat/arrow_impact_1.ogg", "creatures/footstep_1.ogg",   "creatures/footstep_2.ogg",
        "creatures/footstep_3.ogg",  "creatures/footstep_4.ogg",   "creatures/pain_1.ogg",
        "creatures/pain_2.ogg",      "creatures/pain_3.ogg",       "creatures/death_1.ogg",
        "creatures/death_2.ogg",     "creatures/growl_1.ogg",      "creatures/bite_1.ogg",
        "creatures/howl_1.ogg",      "spells/cast_light_1.ogg",    "spells/cast_dark_1.ogg",
        "spells/impact_light_1.ogg", "spells/impact_dark_1.ogg",   "spells/heal_1.ogg",
        "spells/explosion_1.ogg",    "objects/trap_snap_1.ogg",    "objects/mine_beep_1.ogg",
        "ambient/wind_loop.ogg",     "ambient/water_loop.ogg",     "ambient/fire_loop.ogg",
        "ambient/birds_1.ogg",       "interface/menu_click_1.ogg", "interface/menu_click_2.ogg",
        "interface_map_ping.ogg",    "interface_no_mana.ogg",      "interface_generic_click.ogg",
        "music/menu_music.ogg",      "music/level_calm_1.ogg",     "music/level_battle_1.ogg"};
    std::vector<std::string> made;
    for (const ContentSounds::Recipe& recipe : ContentSounds::Recipes())
        made.push_back(recipe.mPath);
    for (const std::string& name : names)
    {
        const std::string path = "data/audio/" + name;
        EXPECT_NE(std::find(made.begin(), made.end(), path), made.end()) << path << " is not made";
        EXPECT_TRUE(fs::exists(Shipped(path.c_str()))) << path << " is not in the game folder";
    }
    for (const std::string& path : made)
        EXPECT_NE(std::find(names.begin(), names.end(), path.substr(std::string("data/audio/").size())), names.end())
            << path << " is made but no content names it";
    // Loops are exactly the ambient sounds and the music.
    for (const ContentSounds::Recipe& recipe : ContentSounds::Recipes())
    {
        const std::string path = recipe.mPath;
        EXPECT_EQ(recipe.mLoop,
                  path.find("/ambient/") != std::string::npos || path.find("/music/") != std::string::npos)
            << path;
    }
}
