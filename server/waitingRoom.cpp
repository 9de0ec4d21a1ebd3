/*
 * Keeps a waiting room's joined players in two team lists and works out where they start. On the
 * server, construction gathers the level's spawn groups, AddPlayer and RemovePlayer keep the
 * records, and SendPlayerList writes them out as a flat list. On a client, ReadPlayerList makes
 * the local records match such a list. The team is not in the message: the receiver derives it
 * from the creature through TeamOf. Each record belongs to its team's list, so a pointer from
 * FindPlayer is only borrowed.
 */
#include "server/waitingRoom.h"

#include "creatures/creature.h"
#include "platform/net/netPacket.h"
#include "server/packetType.h"
#include "server/server.h"
#include "util/log.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/relicConquestSpawnGroupPart.h"
#include "world/world.h"

WaitingRoomTeam::~WaitingRoomTeam()
{
    Clear();
}

void WaitingRoomTeam::Clear()
{
    for (WaitingRoomPlayer* player : mPlayers)
    {
        delete player;
    }
    mPlayers.Clear();
}

WaitingRoomPlayer* WaitingRoomTeam::Find(uint32_t creatureId) const
{
    for (WaitingRoomPlayer* player : mPlayers)
    {
        if (player->mCreatureId == creatureId)
        {
            return player;
        }
    }
    return nullptr;
}

bool WaitingRoomTeam::Remove(WaitingRoomPlayer* player)
{
    return mPlayers.Remove(player);
}

WaitingRoom::WaitingRoom(World* world, const char* name) : GameMode(world, name)
{
    mLight.mName = "Light";
    mDark.mName = "Dark";
    // The level is scanned once, here, so its objects must already be in the world. Without a
    // server world no groups are gathered.
    if (world != nullptr && world->mMode == World::kServer)
    {
        FindSpawnGroups();
    }
}

WaitingRoom::~WaitingRoom()
{
    // The groups go while the teams they point to still exist; the destructors of mLight and mDark
    // free the records afterwards.
    for (WaitingRoomSpawnGroup* group : mSpawnGroups)
    {
        delete group;
    }
    mSpawnGroups.Clear();
}

void WaitingRoom::FindSpawnGroups()
{
    bool light = false;
    bool dark = false;
    for (WorldObject* object : mWorld->mObjects)
    {
        if (object->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
        {
            continue;
        }
        CompoundObject* compound = static_cast<CompoundObject*>(object);
        CompoundObjectPart* part = FindSpawnGroupPart(compound);
        if (part == nullptr)
        {
            continue;
        }
        const char* owner = static_cast<RelicConquestSpawnGroupPart*>(part)->mInitiallyOwnedBy;
        // A group whose owner matches neither name is kept too: its null team matches no record
        // made here, so it places nobody, yet TellSpawnGroupsAndPlace still announces its object.
        WaitingRoomSpawnGroup* group = new WaitingRoomSpawnGroup();
        if (String::TextEqualsNoCase(owner, "Light"))
        {
            group->mTeam = &mLight;
        }
        else if (String::TextEqualsNoCase(owner, "Dark"))
        {
            group->mTeam = &mDark;
        }
        CollectSpawnPoints(compound, group->mPoints);
        group->mObject = compound;
        mSpawnGroups.Add(group);
        // A group without points cannot place anyone: the team has none.
        light = light || (group->mTeam == &mLight && !group->mPoints.IsEmpty());
        dark = dark || (group->mTeam == &mDark && !group->mPoints.IsEmpty());
    }
    // Each team needs a group with at least one point: two filled Light groups and one empty Dark
    // group still end here. The error is only logged, and the groups found stay in use.
    if (!light || !dark)
    {
        LogError("%s could not locate player spawn groups for both teams, game mode unavailable", mName);
    }
}

void WaitingRoom::OnCreatureKilled(Creature*, Creature*, Action*) {}

void WaitingRoom::OnCreatureRevived(Creature*, Creature*) {}

bool WaitingRoom::StartInteraction(Creature*, CompoundObject*)
{
    return true;
}

bool WaitingRoom::CancelInteraction(Creature*)
{
    return false;
}

WaitingRoomPlayer* WaitingRoom::FindPlayer(uint32_t creatureId) const
{
    WaitingRoomPlayer* player = mLight.Find(creatureId);
    return player != nullptr ? player : mDark.Find(creatureId);
}

void WaitingRoom::GetStartingPosition(Creature* creature, Vector3* position, float* rotation)
{
    WaitingRoomPlayer* player = creature != nullptr ? FindPlayer(creature->mWorldId.GetValue()) : nullptr;
    if (player == nullptr)
    {
        return;
    }
    for (WaitingRoomSpawnGroup* group : mSpawnGroups)
    {
        if (group->mTeam != player->mTeam || group->mPoints.IsEmpty())
        {
            continue;
        }
        // There is no break, so each matching group draws an index and overwrites the outputs.
        // With two Light groups of 3 and 4 points, the second one's draw stands.
        const ModeSpawnPoint& point = group->mPoints[DrawSpawnIndex(group->mPoints.Size())];
        *position = point.position;
        *rotation = point.rotation;
    }
}

void WaitingRoom::OnSpawn(Creature* creature)
{
    GiveSpawnInvulnerability(creature, 5.0f, false);
    PlayOnSpawn(creature);
}

WaitingRoomPlayer* WaitingRoom::AddPlayer(Creature* creature)
{
    // No existing record is looked up, so a creature must be added only once.
    WaitingRoomTeam& team = TeamOf(creature);
    WaitingRoomPlayer* player = new WaitingRoomPlayer();
    player->mCreatureId = creature->mWorldId.GetValue();
    player->mTeam = &team;
    player->mCreature = creature;
    team.mPlayers.Add(player);
    return player;
}

void WaitingRoom::RemovePlayer(Creature* creature)
{
    WaitingRoomTeam& team = TeamOf(creature);
    WaitingRoomPlayer* player = team.Find(creature->mWorldId.GetValue());
    if (player == nullptr)
    {
        return;
    }
    // Unlinked before it is freed, so that the list never holds a dead pointer.
    team.Remove(player);
    delete player;
}

void WaitingRoom::TellSpawnGroupsAndPlace(Creature* creature)
{
    Server* server = GetModeServer(mWorld);
    NetPlayer* player = GetCreaturePlayer(creature);
    if (server != nullptr)
    {
        for (WaitingRoomSpawnGroup* group : mSpawnGroups)
        {
            if (player != nullptr)
            {
                server->SendAssignObjectId(player, group->mObject);
            }
            server->SetInteractivity(group->mObject, false, creature, nullptr);
        }
    }
    OnSpawn(creature);
    PlaceCreature(this, creature, true);
}

void WaitingRoom::SendPlayerList(uint8_t subType, bool withOkFlags)
{
    Server* server = GetModeServer(mWorld);
    if (server == nullptr)
    {
        return;
    }
    NetPacket& packet = BeginModeMessage(server, subType);
    // ReadPlayerList relies on this layout: two light players and one dark one with flags make 3 *
    // 5 = 15 bytes of entries.
    for (const WaitingRoomTeam* team : {&mLight, &mDark})
    {
        for (const WaitingRoomPlayer* player : team->mPlayers)
        {
            packet.WriteUInt32(player->mCreatureId);
            if (withOkFlags)
            {
                packet.WriteUInt8(player->mOkToStart ? 1 : 0);
            }
        }
    }
    SendModeMessage(server, nullptr, kSendGameMode);
}

bool WaitingRoom::ReadPlayerList(NetPacket* packet, bool withOkFlags)
{
    // The whole message is read first: a short one changes nothing.
    struct Entry
    {
        uint32_t id;
        bool ok;
    };
    Array<Entry> entries;
    const unsigned entrySize = withOkFlags ? 5 : 4;
    // An entry is a 4-byte id plus, with flags, one byte. Twelve bytes are three plain entries,
    // but with flags 12 % 5 leaves 2 and the message is dropped. An empty message passes and
    // removes every record.
    if (packet->GetRemaining() % entrySize != 0)
    {
        LogWarning("%s dropped a player list of %u bytes", mName, packet->GetRemaining());
        return false;
    }
    while (!packet->IsAtEnd() && !packet->HasError())
    {
        Entry entry;
        entry.id = packet->ReadUInt32();
        entry.ok = withOkFlags ? packet->ReadUInt8() != 0 : false;
        entries.Add(entry);
    }
    if (packet->HasError())
    {
        return false;
    }
    // Every present record starts as a candidate for removal; the entries below take theirs out of
    // mScratch, and what remains is deleted.
    mScratch.Clear();
    for (WaitingRoomPlayer* player : mLight.mPlayers)
    {
        mScratch.Add(player);
    }
    for (WaitingRoomPlayer* player : mDark.mPlayers)
    {
        mScratch.Add(player);
    }
    for (const Entry& entry : entries)
    {
        Creature* creature = FindWorldCreature(mWorld, entry.id);
        // The team comes from the creature, so an id without one is skipped. A record already held
        // under that id stays in mScratch and is deleted.
        if (creature == nullptr)
        {
            continue;
        }
        WaitingRoomPlayer* player = FindPlayer(entry.id);
        if (player != nullptr)
        {
            mScratch.Remove(player);
        }
        else
        {
            WaitingRoomTeam& team = TeamOf(creature);
            player = new WaitingRoomPlayer();
            player->mCreatureId = entry.id;
            player->mTeam = &team;
            team.mPlayers.Add(player);
        }
        player->mOkToStart = entry.ok;
    }
    for (WaitingRoomPlayer* stale : mScratch)
    {
        // Both lists are asked, so the record is out of its team before it is freed.
        mLight.Remove(stale);
        mDark.Remove(stale);
        delete stale;
    }
    mScratch.Clear();
    return true;
}
