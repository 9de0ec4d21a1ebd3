/*
 * Builds and sends the mode's network messages on the server, reads them on the client and draws
 * what they brought onto the map. A sender fills a PACKET_GAME_MODE packet whose first byte tells
 * the kind and hands it to SendGameModePacket. The readers check the length or the read error
 * before they change anything, so field order and sizes must change on both sides together.
 * HandlePacket is the common entry: a server world takes requests such as a spawn choice, a client
 * world takes state. The relics, spawn groups and drop points stored by the client are what
 * DrawMapMarkers reads.
 */
#include "creatures/creature.h"
#include "creatures/team.h"
#include "platform/net/netPacket.h"
#include "platform/net/netServerInterface.h"
#include "server/gameModeSupport.h"
#include "server/guiRelicConquestWindowInterface.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/relic.h"
#include "server/relicConquest.h"
#include "server/server.h"
#include "util/log.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/mapWindowInterface.h"
#include "world/playerConnection.h"
#include "world/world.h"

#include <cstring>

namespace
{
// A null creature and a creature without a connection both give null. Callers must keep that apart
// from the null they pass to SendGameModePacket on purpose.
NetPlayer* NetPlayerOf(Creature* creature)
{
    return creature != nullptr && creature->mPlayer != nullptr ? creature->mPlayer->mPlayer : nullptr;
}

// Teams travel as 1 for mTeams[0] and 2 for mTeams[1], with 0 for no owner. ReadSpawnGroups turns
// these back into 0, 1 and -1, so the two mappings must stay in step.
uint8_t OwnerByte(RelicConquest* mode, RelicConquestTeam* owner)
{
    return owner == &mode->mTeams[0] ? 1 : owner == &mode->mTeams[1] ? 2 : 0;
}

// Left squared to spare the root, so a limit compared with it must be squared too: 96 units become
// 9216.
float DistanceSquared(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Tries each position of the text as a start and compares onward until the word ends, so "light"
// is found in "OldLighthouse" at the fourth character. Only A to Z are folded. A null text
// contains nothing, which lets callers pass an object's name unchecked.
bool ContainsNoCase(const char* text, const char* word)
{
    if (text == nullptr)
    {
        return false;
    }
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (const char* p = text; *p != '\0'; ++p)
    {
        const char* a = p;
        const char* b = word;
        // Stops at the end of either string, so a word longer than the rest of the text fails
        // without reading past the terminator.
        while (*a != '\0' && *b != '\0' && lower(*a) == lower(*b))
        {
            ++a;
            ++b;
        }
        if (*b == '\0')
        {
            return true;
        }
    }
    return false;
}
} // namespace

// Returns quietly when there is no server or no net interface, so the senders need no check of
// their own.
void RelicConquest::SendGameModePacket(NetPlayer* player, NetPacket& packet, unsigned flags)
{
    Server* server = GetGameServer();
    if (server == nullptr || server->mNet == nullptr)
    {
        return;
    }
    // Everything queued before must reach the players first.
    server->FlushMergePacket();
    server->mNet->Send(player, packet, flags, 0);
}

// After the kind byte come two capture counts and the relic count, then five bytes per relic and
// ten per member. ReadState works out the number of members from the length alone, so nothing may
// be added at the end without changing its check. Capture counts are cut to eight bits and scores
// to sixteen. The relic list must stay at 255 entries or fewer, or the count would not match what
// follows it.
void RelicConquest::SendState()
{
    NetPacket packet(PACKET_GAME_MODE);
    packet.WriteUInt8(RC_MESSAGE_STATE);
    packet.WriteUInt8(uint8_t(mTeams[0].mCaptured));
    packet.WriteUInt8(uint8_t(mTeams[1].mCaptured));
    packet.WriteUInt8(uint8_t(mRelics.size()));
    for (std::unique_ptr<RelicState>& relic : mRelics)
    {
        // A relic that fits none of the first three cases below goes out as dropped, and the id
        // stays at all ones when no object stands for the relic.
        uint8_t state = RELIC_DROPPED;
        uint32_t id = 0xFFFFFFFFu;
        // The order of the tests decides: a carrier outweighs a capture and a capture outweighs a
        // spawn point, so a relic with several of these set is reported by the first that applies.
        if (relic->mCarrier.Get() != nullptr)
        {
            state = RELIC_CARRIED;
            id = relic->mCarrier->mWorldId.GetValue();
        }
        else if (relic->mCapturedAt != nullptr)
        {
            state = RELIC_CAPTURED;
            id = relic->mGroundObject.Get() != nullptr ? relic->mGroundObject->mWorldId.GetValue() : id;
        }
        else if (relic->mSpawnPoint != nullptr)
        {
            state = RELIC_AT_SPAWN_POINT;
            id = relic->mSpawnPoint->mDisplay.Get() != nullptr ? relic->mSpawnPoint->mDisplay->mWorldId.GetValue() : id;
        }
        else if (relic->mGroundObject.Get() != nullptr)
        {
            id = relic->mGroundObject->mWorldId.GetValue();
        }
        packet.WriteUInt8(state);
        packet.WriteUInt32(id);
    }
    for (RelicConquestTeam& team : mTeams)
    {
        for (std::unique_ptr<RelicConquestMember>& member : team.mMembers)
        {
            packet.WriteUInt32(member->mCreatureId);
            packet.WriteUInt16(uint16_t(member->mKills));
            packet.WriteUInt16(uint16_t(member->mDeaths));
            packet.WriteUInt16(uint16_t(member->mCaptures));
        }
    }
    SendGameModePacket(nullptr, packet, kSendGameMode);
}

// With a null creature the message goes out with a null player, as in SendState; otherwise it goes
// to that creature's player. A creature without a connection has to return early, since its null
// player would look just like the first case.
void RelicConquest::SendRoundEnd(Creature* creature)
{
    NetPlayer* player = nullptr;
    if (creature != nullptr)
    {
        player = NetPlayerOf(creature);
        if (player == nullptr)
        {
            return;
        }
    }
    NetPacket packet(PACKET_GAME_MODE);
    packet.WriteUInt8(RC_MESSAGE_ROUND_END);
    // This is a point in time, not the time left: a start at 120 with a limit of 900 sends 1020,
    // and the client stores that value as it is.
    packet.WriteFloat(mRoundStartTime + mSettings.mRoundTimeLimit);
    SendGameModePacket(player, packet, kSendGameMode);
}

// Each group takes six bytes: four for the id, one for the owner and one for the conquerable flag.
// A group in the list must still have its object, because the id is read from it.
void RelicConquest::SendSpawnGroups()
{
    NetPacket packet(PACKET_GAME_MODE);
    packet.WriteUInt8(RC_MESSAGE_SPAWN_GROUPS);
    for (std::unique_ptr<RelicSpawnGroup>& group : mSpawnGroups)
    {
        packet.WriteUInt32(group->mObject->mWorldId.GetValue());
        packet.WriteUInt8(OwnerByte(this, group->mOwner));
        packet.WriteUInt8(group->mCanBeConquered ? 1 : 0);
    }
    SendGameModePacket(nullptr, packet, kSendGameMode);
}

// Only the drop points of the creature's own team are sent, and only to its own player. The
// connection test stands before mIsPlayer, so a null creature is sorted out before anything is
// read from it.
void RelicConquest::SendDropPoints(Creature* creature)
{
    RelicConquestMember* member = FindMember(creature);
    NetPlayer* player = NetPlayerOf(creature);
    if (member == nullptr || player == nullptr || !creature->mIsPlayer)
    {
        return;
    }
    NetPacket packet(PACKET_GAME_MODE);
    packet.WriteUInt8(RC_MESSAGE_DROP_POINTS);
    for (std::unique_ptr<RelicDropPoint>& drop : member->mTeam->mDropPoints)
    {
        packet.WriteVector3(drop->mPosition);
    }
    SendGameModePacket(player, packet, kSendGameMode);
}

// Null when there is no server or no sender. The handlers pass the result on to FindMember and
// stop when it yields no member.
Creature* RelicConquest::CreatureOfSender(NetPlayer* sender)
{
    Server* server = GetGameServer();
    return server != nullptr && sender != nullptr ? server->FindCreatureOfPlayer(sender) : nullptr;
}

// Runs on both sides. A server world takes just the three requests below, so a state message sent
// to it changes nothing. A client ignores kinds it does not know, and a world that is neither does
// nothing.
void RelicConquest::HandlePacket(NetPlayer* sender, NetPacket* packet)
{
    if (packet == nullptr)
    {
        return;
    }
    const unsigned type = packet->GetType();
    if (IsServerWorld())
    {
        if (type == PACKET_CHAT_LINE)
        {
            HandleChatLine(sender, packet);
        }
        else if (type == RC_MESSAGE_CHOOSE_SPAWN)
        {
            HandleSpawnChoice(sender, packet);
        }
        else if (type == PACKET_OPTION_CHOSEN)
        {
            HandleOptionChosen(sender, packet);
        }
        return;
    }
    if (!IsClientWorld())
    {
        return;
    }
    switch (type)
    {
    case RC_MESSAGE_DROP_POINTS:
    {
        // Whole positions only: a cut message changes nothing.
        if (packet->GetRemaining() % 12 != 0)
        {
            LogWarning("RelicConquest: drop point message of %u bytes refused", packet->GetRemaining());
            return;
        }
        // The message replaces the list as a whole, and one without positions leaves it empty.
        mDropPointPositions.clear();
        while (packet->GetRemaining() >= 12)
        {
            Vector3 position;
            packet->ReadVector3(position);
            mDropPointPositions.push_back(position);
        }
        break;
    }
    case RC_MESSAGE_SPAWN_GROUPS:
        ReadSpawnGroups(packet);
        break;
    case RC_MESSAGE_SPAWN_CHOICE:
    {
        // Read into a local first, so that a short message leaves the earlier marker as it was.
        Vector3 position;
        packet->ReadVector3(position);
        if (packet->HasError())
        {
            LogWarning("RelicConquest: short spawn choice message refused");
            return;
        }
        mChosenSpawnMarker = position;
        break;
    }
    case RC_MESSAGE_ROUND_END:
    {
        const float end = packet->ReadFloat();
        if (packet->HasError())
        {
            LogWarning("RelicConquest: short round end message refused");
            return;
        }
        mRoundEndTime = end;
        break;
    }
    case RC_MESSAGE_STATE:
        ReadState(packet);
        break;
    default:
        break;
    }
}

// The sixteen characters compared are the whole command, so this is a prefix test and text after
// the command is accepted. The read error is tested before the text is looked at.
void RelicConquest::HandleChatLine(NetPlayer* sender, NetPacket* packet)
{
    const char* text = packet->ReadString();
    if (packet->HasError() || std::strncmp(text, "/unlockNextRelic", 16) != 0)
    {
        return;
    }
    Server* server = GetGameServer();
    PlayerRecord* record = server != nullptr && sender != nullptr ? server->FindPlayerRecord(sender) : nullptr;
    if (record == nullptr || !record->mAuthenticated)
    {
        return;
    }
    // mNextUnlock holds the seconds left, as the text in OnPlayerJoin shows, so zero leaves no
    // wait.
    mNextUnlock = 0.0f;
    server->SendPlayerMessage(sender, 0xFFFFFFFFu, "Unlock command accepted");
}

// The request names a spawn group by the id of its object, or sends 0 to take the choice back. A
// choice counts only for a group that the sender's team owns at this moment; otherwise the earlier
// choice stands.
void RelicConquest::HandleSpawnChoice(NetPlayer* sender, NetPacket* packet)
{
    Creature* creature = CreatureOfSender(sender);
    RelicConquestMember* member = FindMember(creature);
    if (member == nullptr)
    {
        return;
    }
    const uint32_t id = packet->ReadUInt32();
    if (packet->HasError())
    {
        Server* server = GetModeServer(mWorld);
        // The server may hold this line back, so that repeated bad messages from clients do not
        // fill the log.
        if (server == nullptr || server->MayLogClientLine())
        {
            LogWarning("RelicConquest: short spawn choice refused");
        }
        return;
    }
    if (id == 0)
    {
        // Only the flag is cleared and mChosenGroup stays. UpdateRespawns waits for the flag, so a
        // dead player stays down until a new choice arrives.
        member->mState.mSpawnChosen = false;
        return;
    }
    WorldObject* object = mWorld->GetObject(WorldId(id));
    if (object == nullptr)
    {
        return;
    }
    for (std::unique_ptr<RelicSpawnGroup>& group : mSpawnGroups)
    {
        if (group->mObject.Get() == object && group->mOwner == member->mTeam)
        {
            member->mState.mChosenGroup = group.get();
            member->mState.mSpawnChosen = true;
        }
    }
}

// Answers the popup that UpdatePlayerInteraction opens for a carrier under the same key, so the
// two strings must stay equal. If the creature has lost its relic by the time the answer comes, no
// carrier matches below and nothing happens.
void RelicConquest::HandleOptionChosen(NetPlayer* sender, NetPacket* packet)
{
    Creature* creature = CreatureOfSender(sender);
    const char* key = packet->ReadString();
    if (creature == nullptr || FindMember(creature) == nullptr || packet->HasError() ||
        std::strcmp(key, "relicConquest.drop") != 0 || !mActive)
    {
        return;
    }
    for (std::unique_ptr<RelicState>& relic : mRelics)
    {
        if (relic->mCarrier.Get() == creature)
        {
            DropRelic(relic.get());
        }
    }
}

// Updates known groups and adds new ones; groups the message does not mention are kept. With six
// bytes per entry, 18 bytes make three groups, while 20 are refused before anything changes.
void RelicConquest::ReadSpawnGroups(NetPacket* packet)
{
    if (packet->GetRemaining() % 6 != 0)
    {
        LogWarning("RelicConquest: spawn group message of %u bytes refused", packet->GetRemaining());
        return;
    }
    while (packet->GetRemaining() >= 6)
    {
        const uint32_t id = packet->ReadUInt32();
        const uint8_t owner = packet->ReadUInt8();
        const uint8_t conquerable = packet->ReadUInt8();
        // Looked up afresh for each entry, because emplace_back may move the list and leave an
        // older pointer dangling.
        ClientSpawnGroup* group = nullptr;
        for (ClientSpawnGroup& known : mClientSpawnGroups)
        {
            if (known.mObject.Get() != nullptr && known.mObject->mWorldId.GetValue() == id)
            {
                group = &known;
            }
        }
        if (group == nullptr)
        {
            WorldObject* object = mWorld->GetObject(WorldId(id));
            // An object this client does not know ends the message here.
            if (object == nullptr)
            {
                return;
            }
            mClientSpawnGroups.emplace_back();
            group = &mClientSpawnGroups.back();
            group->mObject = object;
        }
        group->mCanBeConquered = conquerable == 1;
        group->mOwner = owner == 1 ? 0 : owner == 2 ? 1 : -1;
    }
}

// Brings the client's relics, teams and overlay in line with the server. The relics must be read
// first, because they fill mCarriers, from which each member's carrier flag is worked out
// afterwards.
void RelicConquest::ReadState(NetPacket* packet)
{
    // Checked whole before anything changes: the three counts, the relics,
    // then members of ten bytes each to the end.
    const unsigned remaining = packet->GetRemaining();
    if (remaining < 3)
    {
        LogWarning("RelicConquest: short state message refused");
        return;
    }
    const unsigned start = packet->GetReadPosition();
    const uint8_t lightCaptured = packet->ReadUInt8();
    const uint8_t darkCaptured = packet->ReadUInt8();
    const unsigned count = packet->ReadUInt8();
    // Two relics and three members make 3 + 10 + 30 = 43 bytes; 43 - 13 = 30 divides by ten and
    // passes. The first test must stay in front, as the unsigned subtraction would wrap for a
    // message too short for its relics.
    if (remaining < 3 + count * 5 || (remaining - 3 - count * 5) % 10 != 0)
    {
        LogWarning("RelicConquest: state message of %u bytes for %u relics refused", remaining, count);
        packet->SetReadPosition(start);
        return;
    }

    // Starts with each member known so far. Those the message confirms are struck off, and whoever
    // is left at the end is removed.
    std::vector<RelicConquestMember*> scratch;
    for (RelicConquestTeam& team : mTeams)
    {
        for (std::unique_ptr<RelicConquestMember>& member : team.mMembers)
        {
            scratch.push_back(member.get());
        }
    }
    mCarriers.clear();
    mCapturedCounts[0] = lightCaptured;
    mCapturedCounts[1] = darkCaptured;
    mTeams[0].mCaptured = lightCaptured;
    mTeams[1].mCaptured = darkCaptured;
    if (mClientRelics.size() < count)
    {
        mClientRelics.resize(count);
    }
    if (mOverlay != nullptr)
    {
        mOverlay->mRelicCount = int(count);
        mOverlay->mLightCaptured = lightCaptured;
        mOverlay->mDarkCaptured = darkCaptured;
        // Both carrier counts start from zero, because the member loop below counts the carriers
        // again one by one.
        mOverlay->mLightCarriers = 0;
        mOverlay->mDarkCarriers = 0;
    }
    for (unsigned i = 0; i < count; ++i)
    {
        const uint8_t state = packet->ReadUInt8();
        const uint32_t id = packet->ReadUInt32();
        ClientRelic& relic = mClientRelics[i];
        if (state != RELIC_CARRIED)
        {
            relic.mCaptured = state == RELIC_CAPTURED;
            relic.mAtSpawnPoint = state == RELIC_AT_SPAWN_POINT;
            relic.mCarrier = nullptr;
            relic.mObject = mWorld->GetObject(WorldId(id));
            continue;
        }
        WorldObject* found = mWorld->GetObject(WorldId(id));
        // The type is checked before the cast, since an id may name another kind of object. When
        // the creature is not known here, the entry keeps what it held before this message.
        if (found != nullptr && found->mWorldId.GetType() == WorldId::CREATURE)
        {
            Creature* carrier = static_cast<Creature*>(found);
            mCarriers.emplace_back(carrier);
            relic.mCaptured = false;
            relic.mAtSpawnPoint = false;
            relic.mCarrier = carrier;
            relic.mObject = nullptr;
        }
    }
    while (packet->GetRemaining() >= 10)
    {
        const uint32_t id = packet->ReadUInt32();
        const uint16_t kills = packet->ReadUInt16();
        const uint16_t deaths = packet->ReadUInt16();
        const uint16_t captures = packet->ReadUInt16();
        WorldObject* found = mWorld->GetObject(WorldId(id));
        // Skipping here leaves an already known member in scratch, so a member whose creature is
        // not in this client's world is removed below.
        if (found == nullptr || found->mWorldId.GetType() != WorldId::CREATURE)
        {
            continue;
        }
        Creature* creature = static_cast<Creature*>(found);
        // The slot indexes mTeams directly, so SlotOfTeamName has to give 0 or 1 for a creature
        // without a team as well.
        const int slot = SlotOfTeamName(creature->mTeam != nullptr ? creature->mTeam->GetName() : "");
        RelicConquestTeam& team = mTeams[slot];
        RelicConquestMember* member = FindMemberById(WorldId(id));
        if (member != nullptr)
        {
            for (auto it = scratch.begin(); it != scratch.end(); ++it)
            {
                if (*it == member)
                {
                    scratch.erase(it);
                    break;
                }
            }
            if (member->mTeam != &team)
            {
                // Moves between the teams' lists.
                std::vector<std::unique_ptr<RelicConquestMember>>& from = member->mTeam->mMembers;
                for (auto it = from.begin(); it != from.end(); ++it)
                {
                    if (it->get() == member)
                    {
                        // Ownership is taken out before the erase, or erasing the entry would
                        // destroy the member that is still written to further down. The erase also
                        // invalidates the iterator, hence the break.
                        std::unique_ptr<RelicConquestMember> moved = std::move(*it);
                        from.erase(it);
                        moved->mTeam = &team;
                        team.mMembers.push_back(std::move(moved));
                        break;
                    }
                }
            }
        }
        else
        {
            auto created = std::make_unique<RelicConquestMember>();
            created->mCreatureId = id;
            created->mTeam = &team;
            member = created.get();
            team.mMembers.push_back(std::move(created));
        }
        member->mKills = kills;
        member->mDeaths = deaths;
        member->mCaptures = captures;
        member->mCarrier = false;
        for (SmartPointer<Creature>& carrier : mCarriers)
        {
            member->mCarrier = member->mCarrier || carrier.Get() == creature;
        }
        if (member->mCarrier && mOverlay != nullptr)
        {
            ++(slot == 0 ? mOverlay->mLightCarriers : mOverlay->mDarkCarriers);
        }
    }
    for (RelicConquestMember* gone : scratch)
    {
        for (RelicConquestTeam& team : mTeams)
        {
            for (auto it = team.mMembers.begin(); it != team.mMembers.end(); ++it)
            {
                if (it->get() == gone)
                {
                    team.mMembers.erase(it);
                    break;
                }
            }
        }
    }
}

void RelicConquest::ShowOverlay()
{
    if (mOverlay != nullptr)
    {
        mOverlay->Show();
    }
}

void RelicConquest::HideOverlay()
{
    if (mOverlay != nullptr)
    {
        mOverlay->Hide();
    }
}

// mMarkers is indexed by the enum below, so its entries must keep the order of these names.
void RelicConquest::DrawMapMarkers(MapWindowInterface* mapWindow)
{
    if (mapWindow == nullptr)
    {
        return;
    }
    enum
    {
        kDropped,
        kAtSpawn,
        kFriendCarrier,
        kEnemyCarrier,
        kOpenGroup,
        kEnemyGroup,
        kOwnGroup,
        kLightEmblem,
        kDarkEmblem,
        kDropPoint,
    };
    const uint32_t white = 0xFFFFFFFFu;
    for (const Vector3& position : mDropPointPositions)
    {
        mapWindow->AddPing(position.x, position.y, position.z, &mMarkers[kDropPoint], 24.0f, 0.5f, white, nullptr,
                           mDropPointLabel.GetText());
    }
    Creature* player = gGlobalState.playerCharacter;
    const char* playerTeam = player != nullptr && player->mTeam != nullptr ? player->mTeam->GetName() : "";
    for (ClientSpawnGroup& group : mClientSpawnGroups)
    {
        // Only an object of type 'O' may be cast to CompoundObject, so the type test has to come
        // before the cast.
        if (!group.mCanBeConquered || group.mObject.Get() == nullptr || group.mObject->mWorldId.GetType() != 'O')
        {
            continue;
        }
        CompoundObject* object = static_cast<CompoundObject*>(group.mObject.Get());
        // "Light" is tried first, so a name with both words gets that emblem. A name with neither
        // word, or no name at all, gets none.
        const TextureRect* emblem = ContainsNoCase(object->mName, "Light")  ? &mMarkers[kLightEmblem]
                                    : ContainsNoCase(object->mName, "Dark") ? &mMarkers[kDarkEmblem]
                                                                            : nullptr;
        // Stays in use for a group without an owner, and also when there is no local character
        // whose side could be compared.
        const TextureRect* image = &mMarkers[kOpenGroup];
        if (group.mOwner != -1 && player != nullptr)
        {
            const bool own = (group.mOwner == 0 && std::strcmp(playerTeam, "Light") == 0) ||
                             (group.mOwner == 1 && std::strcmp(playerTeam, "Dark") == 0);
            image = own ? &mMarkers[kOwnGroup] : &mMarkers[kEnemyGroup];
        }
        const Vector3 at = object->mPosition;
        const char* label = object->mName != nullptr ? object->mName : "";
        mapWindow->AddPing(at.x, at.y, at.z, image, 24.0f, 0.5f, white, nullptr, label);
        if (emblem != nullptr)
        {
            mapWindow->AddPing(at.x, at.y, at.z, emblem, 24.0f, 0.6f, white, nullptr, label);
        }
    }
    for (ClientRelic& relic : mClientRelics)
    {
        const char* label = mRelicLabel.GetText();
        Creature* carrier = relic.mCarrier.Get();
        // Without a carrier the relic is marked where its object is; with no object either, there
        // is no place to mark.
        if (carrier == nullptr)
        {
            if (relic.mObject.Get() == nullptr)
            {
                continue;
            }
            const Vector3 at = relic.mObject->GetPosition();
            const bool placed = relic.mAtSpawnPoint || relic.mCaptured;
            mapWindow->AddPing(at.x, at.y, at.z, &mMarkers[placed ? kAtSpawn : kDropped], 24.0f, 0.5f, white, nullptr,
                               label);
            continue;
        }
        if (carrier == player)
        {
            continue;
        }
        const Vector3 at = carrier->mPosition;
        // Without a local character there are no enemies to tell apart, so the carrier is drawn as
        // a friend.
        if (player == nullptr || carrier->IsAlly(player))
        {
            mapWindow->AddPing(at.x, at.y, at.z, &mMarkers[kFriendCarrier], 24.0f, 0.5f, white, nullptr, label);
            continue;
        }
        // An enemy carrier shows only where someone of ours can see it.
        bool seen = DistanceSquared(at, player->mPosition) < 9216.0f;
        // The limits are 96 units from the player and 32 from a pinged creature, squared to 9216
        // and 1024. A carrier 100 units away gives 10000 and fails the first test, but a pinged
        // creature 30 units from it gives 900 and reveals it. The loop ends at the first sighting.
        for (int i = 0; i < mapWindow->GetPingedCreatureCount() && !seen; ++i)
        {
            Creature* pinged = mapWindow->GetPingedCreature(i);
            seen = pinged != nullptr && DistanceSquared(at, pinged->mPosition) < 1024.0f;
        }
        if (seen)
        {
            mapWindow->AddPing(at.x, at.y, at.z, &mMarkers[kEnemyCarrier], 24.0f, 0.5f, white, nullptr, label);
        }
    }
}
