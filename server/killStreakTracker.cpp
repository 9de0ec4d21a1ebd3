/*
 * Counts each killer's kills in a running series and announces double and multi kills after a
 * short delay. RecordKill opens or extends the killer's entry; Update drops expired entries, runs
 * the countdowns and calls Announce. Killers are held by world id and looked up only when
 * announcing.
 */
#include "server/killStreakTracker.h"

#include "app/settings.h"
#include "creatures/creature.h"
#include "server/gameModeSupport.h"
#include "server/server.h"
#include "world/world.h"

void KillStreakTracker::RecordKill(float worldTime, WorldId killer)
{
    for (Entry& entry : mEntries)
    {
        if (entry.killer == killer)
        {
            ++entry.kills;
            entry.lastKillTime = worldTime;
            // Each kill restarts the delay, so quick kills are announced once with their final
            // count: three in a row give only "MultiKill".
            entry.countdown = kAnnounceDelay;
            return;
        }
    }
    Entry entry;
    entry.killer = killer;
    entry.kills = 1;
    entry.lastKillTime = worldTime;
    entry.countdown = kAnnounceDelay;
    mEntries.Add(entry);
}

void KillStreakTracker::Update(float dt, World* world)
{
    const double now = world != nullptr ? world->mTime : 0.0;
    for (unsigned i = 0; i < mEntries.Size();)
    {
        Entry& entry = mEntries[i];
        // Expiry is tested before the countdown. With a setting of 10 and a last kill at 100, the
        // entry goes once the time passes 110, announced or not.
        if (double(gSettings.mMultiKillTime) + double(entry.lastKillTime) < now)
        {
            RemoveAt(i);
            continue;
        }
        // Exactly -1 marks a double kill already announced; the next kill sets the countdown
        // again.
        if (entry.countdown != -1.0f)
        {
            entry.countdown -= dt;
            if (entry.countdown <= 0.0f)
            {
                if (entry.kills == 2)
                {
                    // The series stays open: a third kill within the window
                    // still makes it a multi kill.
                    entry.countdown = -1.0f;
                    Announce(world, entry.killer, "DoubleKill");
                }
                else if (entry.kills > 2)
                {
                    // Copied first because entry refers into the array and is not valid after
                    // RemoveAt. The index then stays, since another entry may now fill this slot.
                    const WorldId killer = entry.killer;
                    RemoveAt(i);
                    Announce(world, killer, "MultiKill");
                    continue;
                }
            }
        }
        ++i;
    }
}

void KillStreakTracker::Announce(World* world, WorldId killer, const char* name)
{
    if (world == nullptr)
    {
        return;
    }
    // A killer no longer in the world is not announced.
    WorldObject* object = world->GetObject(killer);
    if (object == nullptr || object->mWorldId.GetType() != WorldId::CREATURE)
    {
        return;
    }
    Creature* creature = static_cast<Creature*>(object);
    // Only a game server hosts a world whose modes announce kills.
    Server* server = dynamic_cast<Server*>(world->GetServer());
    if (server == nullptr)
    {
        return;
    }
    if (AnimationScript* script = creature->GetAnimationScript(name, true))
    {
        server->SendPlayAnimationScript(nullptr, creature, script, 1.0f);
    }
    mText.Set("%game.");
    mText.Append(name);
    mText.Append("|killer=");
    // Like every kill text, a name cannot end its field.
    AppendNameParameter(mText, creature);
    mText.Append("%");
    server->BroadcastMessage(0xFFFFFFFF, mText.GetText());
}

void KillStreakTracker::RemoveAt(unsigned index)
{
    mEntries.RemoveAt(index);
}
