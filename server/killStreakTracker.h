#pragma once

#include "util/array.h"
#include "util/string.h"
#include "world/worldId.h"

#include <cstdint>

class World;

// Announces quick successive kills by one creature: two kills within the
// window give "DoubleKill", three or more "MultiKill", each as an animation
// script on the killer for every player and a system line to everyone. A
// game mode owns one, tells it of every kill by a team member and updates
// it at the start of its own update.
//
// The announcement waits a quarter of a second after the last kill of a
// series, so that a quick third kill turns a double into a multi kill.
class KillStreakTracker
{
public:
    struct Entry
    {
        WorldId killer;
        uint32_t kills = 0;
        // World time of the last kill.
        float lastKillTime = 0.0f;
        // Seconds until the announcement; -1 when nothing is pending.
        float countdown = -1.0f;
    };

    static constexpr float kAnnounceDelay = 0.25f;

    void RecordKill(float worldTime, WorldId killer);
    // Expires old series and makes the announcements that are due. The
    // window within which kills count together is the multiKillTime
    // setting.
    void Update(float dt, World* world);
    // The killer's script of that name to every player and the line to
    // everyone; nothing when the killer is no creature of the world.
    void Announce(World* world, WorldId killer, const char* name);
    void RemoveAt(unsigned index);

    Array<Entry> mEntries;
    String mText;
};
