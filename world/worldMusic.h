#pragma once

#include "util/array.h"

#include <memory>
#include <string>
#include <vector>

class AudioSample;
class AudioVoice;
struct MusicDecoding;

// A level's music: named groups of samples and a looping script of timed
// events, each of which plays a random sample of its group a number of times
// back to back. Only a client world of a network game with music switched on
// has one.
class WorldMusic
{
public:
    struct Event
    {
        float mTime = 0.0f;
        char* mGroupName = nullptr;
        // How many times the chosen sample plays in a row.
        int mLoops = 1;
    };
    struct Sample
    {
        char* mSource = nullptr;
        // Counted.
        AudioSample* mSample = nullptr;
    };
    struct Group
    {
        char* mName = nullptr;
        Array<Sample*> mSamples;
        // The sample played last, so that a group of two or more never plays
        // the same one twice in a row.
        int mLast = 0;
    };
    struct Voice
    {
        AudioVoice* mVoice = nullptr;
        // Not counted: the group holds the sample.
        AudioSample* mSample = nullptr;
        float mPosition = 0.0f;
        float mLength = 0.0f;
        int mLoopsLeft = 0;
    };

    WorldMusic();
    ~WorldMusic();
    WorldMusic(const WorldMusic&) = delete;
    WorldMusic& operator=(const WorldMusic&) = delete;

    // Reads music.xml; false (with a log line) when the file does not load or
    // has no script. The pieces are decoded on a thread of their own, so that
    // a level's load does not wait for its music: until they are, the music
    // has no groups and its script does not run.
    bool Load(const char* path);
    // Waits for the pieces Load started decoding and makes their samples;
    // nothing when none are pending. Update does this by itself once the
    // decoding has finished, without waiting.
    void FinishLoading();
    bool IsDecoding() const { return mDecoding != nullptr; }
    void Update(float dt);
    // Applies the current music volume to every playing piece.
    void SetVolume();

    // The setting musicVolume times masterVolume.
    static float GetMusicVolume();

    Array<Event*> mEvents;
    Array<Group*> mGroups;
    Array<Voice*> mPlaying;
    float mScriptTime;
    float mDuration;

private:
    Group* FindGroup(const char* name);
    // The sounds of the file in its order, kept until they are decoded.
    struct Sound
    {
        std::string mName;
        std::string mSource;
    };
    std::vector<Sound> mSounds;
    std::unique_ptr<MusicDecoding> mDecoding;
    void PlayEvent(const Event& event);
};
