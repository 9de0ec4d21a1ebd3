#pragma once

#include "util/array.h"

class AudioSample;
class AudioVoice;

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
    // has no script.
    bool Load(const char* path);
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
    void PlayEvent(const Event& event);
};
