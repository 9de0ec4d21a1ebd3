#pragma once

#include "server/gameModeSupport.h"
#include "util/array.h"
#include "util/sharedObject.h"
#include "world/gameMode.h"

#include <cstdint>

class CompoundObject;
class Creature;

// One joined player of a waiting room. On the server it holds its creature;
// on a client only the id.
struct WaitingRoomPlayer
{
    uint32_t mCreatureId = 0;
    struct WaitingRoomTeam* mTeam = nullptr;
    SmartPointer<Creature> mCreature;
    // Lobby only: the player has said it is ready.
    bool mOkToStart = false;
};

// A team's name and its records (owned).
struct WaitingRoomTeam
{
    ~WaitingRoomTeam();
    void Clear();
    WaitingRoomPlayer* Find(uint32_t creatureId) const;
    bool Remove(WaitingRoomPlayer* player);

    const char* mName = nullptr;
    Array<WaitingRoomPlayer*> mPlayers;
};

// A compound object of the level with a spawn group, and its points.
struct WaitingRoomSpawnGroup
{
    // Null when the group names neither team.
    WaitingRoomTeam* mTeam = nullptr;
    Array<ModeSpawnPoint> mPoints;
    SmartPointer<CompoundObject> mObject;
};

// What the two waiting-room modes, Lobby and Lounge, share: the two player
// lists, the spawn groups and where a joining player is put. They keep no
// log and no score.
class WaitingRoom : public GameMode
{
public:
    WaitingRoom(World* world, const char* name);
    ~WaitingRoom() override;

    void OnCreatureKilled(Creature* victim, Creature* killer, Action* action) override;
    void OnCreatureRevived(Creature* creature, Creature* reviver) override;
    bool StartInteraction(Creature* creature, CompoundObject* object) override;
    // Nothing a creature casts is ever interrupted here.
    bool CancelInteraction(Creature* creature) override;
    // The last group of the creature's team that has points decides; the
    // outputs stay unchanged without a record or without such a group.
    void GetStartingPosition(Creature* creature, Vector3* position, float* rotation) override;
    // Plays the spawn script (the spawn invulnerability is not given yet).
    virtual void OnSpawn(Creature* creature);

    // The record of a creature id, light list first; null when none.
    WaitingRoomPlayer* FindPlayer(uint32_t creatureId) const;
    WaitingRoomTeam& TeamOf(const Creature* creature) { return IsInLightTeam(creature) ? mLight : mDark; }

    WaitingRoomTeam mLight;
    WaitingRoomTeam mDark;
    Array<WaitingRoomSpawnGroup*> mSpawnGroups;
    Array<WaitingRoomPlayer*> mScratch;

protected:
    // The server's records: a new one for a joining creature, removal of a
    // leaving one's.
    WaitingRoomPlayer* AddPlayer(Creature* creature);
    void RemovePlayer(Creature* creature);
    // The joining player is told of every spawn group's object, which it may
    // not use; then the creature spawns and is placed.
    void TellSpawnGroupsAndPlace(Creature* creature);
    // The server's list message of that sub-type to everyone: every record's
    // id, light list first (with ok flags, each followed by one byte, 1 for
    // ok). Nothing without a server.
    void SendPlayerList(uint8_t subType, bool withOkFlags);
    // The client's list message: ids (and, with ok flags, one byte each) to
    // the end. False, with nothing changed, for a message that does not read
    // to its end.
    bool ReadPlayerList(NetPacket* packet, bool withOkFlags);

private:
    void FindSpawnGroups();
};
