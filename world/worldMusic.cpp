/*
 * Turns a level's music file into groups of samples and a timed script, and plays that script
 * frame by frame. Load reads the lists and hands sources the audio manager lacks to a decoding
 * thread. FinishLoading joins that thread and builds the groups on the caller's thread. Update
 * does nothing until the decoding is done, then advances the pieces in progress and starts the
 * events whose time has come. The groups own the sample references that playing pieces borrow, so
 * pieces have to go before groups.
 */
#include "world/worldMusic.h"

#include "app/settings.h"
#include "audio/audioManager3.h"
#include "util/log.h"
#include "util/random.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
// Volume and pan are changed on the fly; the file is decoded whole.
constexpr unsigned kMusicSampleFlags = AUDIO_SAMPLE_VOLUME | AUDIO_SAMPLE_PAN;
} // namespace

// The pieces of one music file being decoded on their own thread. The
// thread touches only this: the audio manager and the samples stay on the
// thread that made them.
struct MusicDecoding
{
    // The three vectors run in parallel: index i is one file's path, its decoded sound and whether
    // decoding worked.
    std::vector<std::string> mPaths;
    std::vector<DecodedSound> mSounds;
    std::vector<bool> mReadable;
    // Stored after the last write to the vectors, so a reader that sees true finds their contents
    // complete. It is set after an early stop as well.
    std::atomic<bool> mDone{false};
    // A world left while its music decodes stops it between two pieces.
    std::atomic<bool> mStop{false};
    std::thread mThread;

    // Needs mPaths filled beforehand and left alone while the thread runs. The result vectors get
    // their full size first, so the thread writes into existing elements and nothing is
    // reallocated under it.
    void Start()
    {
        mSounds.resize(mPaths.size());
        mReadable.assign(mPaths.size(), false);
        // The thread keeps this pointer, so the object must not move. Moving the unique_ptr that
        // owns it is fine, as the object stays where it is.
        mThread = std::thread(
            [this]
            {
                for (size_t i = 0; i < mPaths.size() && !mStop.load(); ++i)
                    mReadable[i] = DecodeOggFile(mPaths[i].c_str(), AudioManager3::kMaxSampleBytes, mSounds[i]);
                mDone.store(true);
            });
    }
    // Destroying a joinable std::thread ends the program, hence the join. The wait lasts at most
    // for the file being decoded, since mStop is read before each one.
    ~MusicDecoding()
    {
        mStop.store(true);
        if (mThread.joinable())
            mThread.join();
    }
};

WorldMusic::WorldMusic() : mScriptTime(0.0f), mDuration(0.0f) {}

WorldMusic::~WorldMusic()
{
    mDecoding.reset();
    for (Voice* voice : mPlaying)
    {
        if (voice->mSample != nullptr)
        {
            // Done while the groups still hold their references, because a Voice's sample pointer
            // is not counted.
            voice->mSample->Stop(-1);
        }
        delete voice;
    }
    mPlaying.Clear();
    for (Event* event : mEvents)
    {
        delete[] event->mGroupName;
        delete event;
    }
    mEvents.Clear();
    for (Group* group : mGroups)
    {
        for (Sample* sample : group->mSamples)
        {
            // The last reference takes the sample out of the manager too.
            sample->mSample->Release();
            delete[] sample->mSource;
            delete sample;
        }
        delete[] group->mName;
        delete group;
    }
    mGroups.Clear();
}

float WorldMusic::GetMusicVolume()
{
    return gSettings.mMusicVolume * gSettings.mMasterVolume;
}

WorldMusic::Group* WorldMusic::FindGroup(const char* name)
{
    for (Group* group : mGroups)
    {
        // Case is ignored, so sounds named "Battle" and "battle" share one group under the
        // spelling that came first.
        if (strcasecmp(group->mName, name) == 0)
        {
            return group;
        }
    }
    return nullptr;
}

bool WorldMusic::Load(const char* path)
{
    XMLDocument document;
    if (!document.Load(path))
    {
        LogInfo("WorldMusic not loaded, create %s to enable music for this level", path);
        return false;
    }

    XMLNodeList* sounds = document.GetChildren("sound");
    for (int i = 0; i < sounds->Length(); ++i)
    {
        XMLNode* node = sounds->Get(i);
        const char* name = node->GetAttribute("name");
        const char* src = node->GetAttribute("src");
        // A missing attribute becomes an empty string, since a std::string cannot be built from
        // null.
        mSounds.push_back(Sound{name != nullptr ? name : "", src != nullptr ? src : ""});
    }

    // A level's file is content: one without a script is refused rather than
    // taken down with the program.
    XMLNodeList* scripts = document.GetChildren("script");
    if (scripts->Length() == 0)
    {
        LogError("Script tag is missing in %s", path);
        return false;
    }
    mDuration = scripts->Get(0)->GetAttributeFloat("duration");

    XMLNodeList* events = document.GetChildren("event");
    for (int i = 0; i < events->Length(); ++i)
    {
        XMLNode* node = events->Get(i);
        Event* event = new Event;
        event->mTime = node->GetAttributeFloat("time");
        event->mGroupName = StringDuplicate(node->GetAttribute("name"));
        event->mLoops = node->AttributeExists("loop") ? node->GetAttributeInt("loop") : 1;
        mEvents.Add(event);
    }

    // What the audio manager holds already is shared at once; only the rest
    // is decoded, and only with a device to play it on.
    AudioManager3* audio = gGlobalState.audioManager;
    if (audio == nullptr || !audio->HasDevice() || mSounds.empty())
    {
        FinishLoading();
        return true;
    }
    mDecoding = std::make_unique<MusicDecoding>();
    for (const Sound& sound : mSounds)
    {
        std::vector<std::string>& paths = mDecoding->mPaths;
        // Only a probe: the reference it returns is given back at once, and FinishLoading looks
        // the sample up again to keep one. A source named by several sounds is queued once.
        AudioSample* cached = audio->FindSample(sound.mSource.c_str());
        if (cached != nullptr)
            cached->Release();
        else if (std::find(paths.begin(), paths.end(), sound.mSource) == paths.end())
            paths.push_back(sound.mSource);
    }
    if (mDecoding->mPaths.empty())
        FinishLoading();
    else
        mDecoding->Start();
    return true;
}

void WorldMusic::FinishLoading()
{
    // Taking the pointer out makes IsDecoding false from here on, and the decoded data is freed on
    // return.
    std::unique_ptr<MusicDecoding> decoding = std::move(mDecoding);
    if (decoding != nullptr && decoding->mThread.joinable())
        decoding->mThread.join();
    AudioManager3* audio = gGlobalState.audioManager;
    for (const Sound& sound : mSounds)
    {
        AudioSample* loaded = nullptr;
        if (audio != nullptr)
        {
            // The reference obtained here, or from adding the decoded sound, passes to the group's
            // Sample and is released in the destructor.
            loaded = audio->FindSample(sound.mSource.c_str());
            for (size_t i = 0; loaded == nullptr && decoding != nullptr && i < decoding->mPaths.size(); ++i)
            {
                if (decoding->mPaths[i] == sound.mSource && decoding->mReadable[i])
                    loaded = audio->AddDecodedSample(sound.mSource.c_str(), kMusicSampleFlags, decoding->mSounds[i]);
            }
        }
        if (loaded == nullptr)
        {
            LogError("WorldMusic failed to load sample: %s", sound.mSource.c_str());
            continue;
        }
        // Reached only with a loaded sample, so a group whose files all failed is never created
        // and PlayEvent passes over its events.
        Group* group = FindGroup(sound.mName.c_str());
        if (group == nullptr)
        {
            group = new Group;
            group->mName = StringDuplicate(sound.mName.c_str());
            mGroups.Add(group);
        }
        Sample* sample = new Sample;
        sample->mSource = StringDuplicate(sound.mSource.c_str());
        sample->mSample = loaded;
        group->mSamples.Add(sample);
    }
    mSounds.clear();
}

void WorldMusic::PlayEvent(const Event& event)
{
    Group* group = FindGroup(event.mGroupName);
    if (group == nullptr || group->mSamples.Size() == 0)
    {
        return;
    }
    const int n = int(group->mSamples.Size());
    int i = RandomInt(n);
    if (i == n)
    {
        i = 0;
    }
    // Steps to the next sample on a repeat, wrapping at the end: with three samples and mLast 2,
    // drawing 2 gives 0. A group of one wraps back to its only sample.
    if (i == group->mLast)
    {
        i = i + 1 == n ? 0 : i + 1;
    }
    group->mLast = i;

    AudioSample* sample = group->mSamples[unsigned(i)]->mSample;
    AudioVoice* voice = sample->Play(0, GetMusicVolume(), 0.0f);
    if (voice == nullptr)
    {
        return;
    }
    Voice* piece = new Voice;
    piece->mVoice = voice;
    piece->mSample = sample;
    // Counts the play just started, so a value of 3 means this one and two more.
    piece->mLoopsLeft = event.mLoops;
    piece->mLength = voice->GetLength();
    mPlaying.Add(piece);
}

void WorldMusic::Update(float dt)
{
    // The script starts once its pieces are there.
    if (mDecoding != nullptr)
    {
        // Once this is true, the join in FinishLoading waits only for the thread to exit, so the
        // frame is not held up.
        if (!mDecoding->mDone.load())
            return;
        FinishLoading();
    }
    // The first long frame after loading would run the script ahead.
    if (mScriptTime == 0.0f && dt > 1.0f)
    {
        return;
    }
    const float previous = mScriptTime;
    mScriptTime += dt;

    for (unsigned i = 0; i < mPlaying.Size();)
    {
        Voice* piece = mPlaying[i];
        piece->mPosition += dt;
        if (piece->mPosition > piece->mLength)
        {
            // A long frame may cover several plays. With length 2, position 5 and 4 loops left,
            // two rounds leave position 1 and 2 loops, and the sample restarts at 1 to stay in
            // time. The loop count also ends this when the length is zero.
            do
            {
                piece->mPosition -= piece->mLength;
                --piece->mLoopsLeft;
            } while (piece->mPosition > piece->mLength && piece->mLoopsLeft > 0);
            if (piece->mLoopsLeft <= 0)
            {
                // Its voice plays out by itself.
                delete piece;
                // The index stays put, so the piece now in this slot is not skipped.
                mPlaying.RemoveAt(i);
                continue;
            }
            piece->mVoice = piece->mSample->Play(0, GetMusicVolume(), 0.0f);
            if (piece->mVoice != nullptr)
            {
                piece->mVoice->SetPosition(piece->mPosition);
            }
        }
        ++i;
    }

    if (mScriptTime > mDuration)
    {
        mScriptTime = 0.0f;
    }
    // Runs after the pieces have advanced, so one started now does not have this frame's dt added
    // to it.
    for (unsigned i = 0; i < mEvents.Size(); ++i)
    {
        const Event* event = mEvents[i];
        // Open at the start and closed at the end, so neighbouring frames do not both fire an
        // event: one at 5.0 fires when time goes from 4.9 to 5.0, not from 5.0 to 5.1.
        if (previous < event->mTime && event->mTime <= mScriptTime)
        {
            PlayEvent(*event);
        }
    }
}

void WorldMusic::SetVolume()
{
    const float volume = GetMusicVolume();
    for (Voice* piece : mPlaying)
    {
        // Null when a repeat got no voice; the piece still keeps time and tries again at its next
        // repeat.
        if (piece->mVoice != nullptr)
        {
            piece->mVoice->SetVolume(volume);
        }
    }
}
