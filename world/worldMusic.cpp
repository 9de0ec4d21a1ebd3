#include "world/worldMusic.h"

#include "app/settings.h"
#include "audio/audioManager3.h"
#include "util/log.h"
#include "util/random.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

#include <strings.h>

namespace
{
// Volume and pan are changed on the fly; the file is decoded whole.
constexpr unsigned kMusicSampleFlags = AUDIO_SAMPLE_VOLUME | AUDIO_SAMPLE_PAN;
} // namespace

WorldMusic::WorldMusic() : mScriptTime(0.0f), mDuration(0.0f) {}

WorldMusic::~WorldMusic()
{
    for (Voice* voice : mPlaying)
    {
        if (voice->mSample != nullptr)
        {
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

    AudioManager3* audio = gGlobalState.audioManager;
    XMLNodeList* sounds = document.GetChildren("sound");
    for (int i = 0; i < sounds->Length(); ++i)
    {
        XMLNode* node = sounds->Get(i);
        const char* name = node->GetAttribute("name");
        const char* src = node->GetAttribute("src");
        AudioSample* loaded = audio != nullptr ? audio->LoadSample(src, kMusicSampleFlags) : nullptr;
        if (loaded == nullptr)
        {
            LogError("WorldMusic failed to load sample: %s", src);
            continue;
        }
        Group* group = FindGroup(name);
        if (group == nullptr)
        {
            group = new Group;
            group->mName = StringDuplicate(name);
            mGroups.Add(group);
        }
        Sample* sample = new Sample;
        sample->mSource = StringDuplicate(src);
        sample->mSample = loaded;
        group->mSamples.Add(sample);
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
    return true;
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
    piece->mLoopsLeft = event.mLoops;
    piece->mLength = voice->GetLength();
    mPlaying.Add(piece);
}

void WorldMusic::Update(float dt)
{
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
            do
            {
                piece->mPosition -= piece->mLength;
                --piece->mLoopsLeft;
            } while (piece->mPosition > piece->mLength && piece->mLoopsLeft > 0);
            if (piece->mLoopsLeft <= 0)
            {
                // Its voice plays out by itself.
                delete piece;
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
    for (unsigned i = 0; i < mEvents.Size(); ++i)
    {
        const Event* event = mEvents[i];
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
        if (piece->mVoice != nullptr)
        {
            piece->mVoice->SetVolume(volume);
        }
    }
}
