/*
 * Carries a player from connection to departure on the server. A join creates a record and sends
 * the current world to the client; after that the level-loaded message and the master server's
 * character reply may come in either order, and whichever completes the pair calls AcceptPlayer,
 * which builds the creature. The record, its creature and the NetPlayer's user pointer refer to
 * one another, so leaving has to undo these links before the record is deleted. Outgoing messages
 * are built in the shared mSendPacket, so each must be sent before the next one is started.
 */
#include "server/server.h"

#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "creatures/orderController.h"
#include "creatures/team.h"
#include "masterserver/characterSummary.h"
#include "platform/net/netPlayer.h"
#include "platform/net/netServerInterface.h"
#include "server/characterApplication.h"
#include "server/gameModeSupport.h"
#include "server/masterServerCommands.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "util/log.h"
#include "util/random.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/compoundObjectAnimationScript.h"
#include "world/gameMode.h"
#include "world/world.h"

#include <algorithm>
#include <cstring>

namespace
{
// Texts longer than this in a join are not a session key: the message is
// dropped rather than stored and forwarded to the master server.
constexpr size_t kMaxSessionKeyLength = 128;
// A character description is a few kilobytes; one far beyond that could not
// travel back to its player in one message.
constexpr unsigned kMaxCharacterXmlLength = 64 * 1024;

// Accepts ASCII letters and digits only. A key of exactly 128 characters passes and one of 129
// does not; an empty key passes too, because the loop finds nothing to reject.
bool IsSessionKeyText(const char* key)
{
    const size_t length = strlen(key);
    if (length > kMaxSessionKeyLength)
    {
        return false;
    }
    for (size_t i = 0; i < length; ++i)
    {
        const char c = key[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
        {
            return false;
        }
    }
    return true;
}
} // namespace

// The reason is optional: with null the packet ends after the reconnect byte. This only sends the
// message; ending the connection is left to the caller, as HandleJoin and Kick do right
// afterwards.
void Server::SendDisconnect(NetPlayer* player, bool reconnect, const char* reason)
{
    StartPacket(PACKET_DISCONNECT);
    mSendPacket.WriteUInt8(reconnect ? 1 : 0);
    if (reason != nullptr)
    {
        mSendPacket.WriteString(reason);
    }
    // Never merged: the client must see it before the connection ends.
    FlushMergePacket();
    if (mNet != nullptr)
    {
        mNet->Send(player, mSendPacket, kSendReliable, 0);
    }
}

void Server::OnConnect(NetPlayer* player)
{
    ScopedLock hold(mLock);
    if (MayLogClientLine())
    {
        LogInfo("Server got a client connection from %s", player->GetAddressText());
    }
    StartPacket(PACKET_PROTOCOL_VERSION);
    mSendPacket.WriteUInt32(kProtocolVersion);
    Send(player, &mSendPacket);
}

void Server::HandlePacket(NetPacket* packet)
{
    NetPlayer* sender = packet->GetSender();
    // The order matters: CountTickMessage runs last, so messages from senders already dropped are
    // not counted. A message that fails any of the tests is ignored without an answer.
    if (sender == nullptr || mDroppedSenders.Contains(sender) || !CountTickMessage(sender))
    {
        return;
    }
    switch (packet->GetType())
    {
    case PACKET_JOIN:
        HandleJoin(packet);
        break;
    case PACKET_LEVEL_LOADED:
        HandleLevelLoaded(sender);
        break;
    default:
        HandleClientMessage(packet);
        break;
    }
}

// Checks everything that can refuse the client before it creates the record, so the early returns
// have nothing to clean up. The creature is not made here; that waits for both the loaded level
// and the character.
void Server::HandleJoin(NetPacket* packet)
{
    NetPlayer* sender = packet->GetSender();
    if (mWorld == nullptr)
    {
        LogWarning("Got join package without World");
        return;
    }
    // One record per connection: a second join would leave two records
    // pointing at one NetPlayer, and two creatures for one client.
    if (FindPlayerRecord(sender) != nullptr)
    {
        if (MayLogClientLine())
        {
            LogWarning("Refused a second join from %s", sender->GetAddressText());
        }
        return;
    }
    // The three fields are read in the order they were sent, and one HasError check covers them
    // all. It stands before the key test, so the key's text is not examined after a failed read.
    const uint32_t playerId = packet->ReadUInt32();
    const uint32_t characterId = packet->ReadUInt32();
    const char* key = packet->ReadString();
    if (packet->HasError() || !IsSessionKeyText(key))
    {
        if (MayLogClientLine())
        {
            LogWarning("Malformed join from %s, disconnecting it", sender->GetAddressText());
        }
        if (mNet != nullptr)
        {
            mNet->Disconnect(sender);
        }
        return;
    }

    // The allow lists count only when both have entries. If just one is filled, nobody is turned
    // away here, and AcceptPlayer applies the same condition before it assigns teams from them.
    if (!mLightTeamPlayers.IsEmpty() && !mDarkTeamPlayers.IsEmpty() && !mLightTeamPlayers.Contains(playerId) &&
        !mDarkTeamPlayers.Contains(playerId))
    {
        SendDisconnect(sender, false, "%game.joinNotAllowed%");
        LogInfo("Server disconnected player who was not in the allowed players list");
        if (mNet != nullptr)
        {
            mNet->Disconnect(sender);
        }
        return;
    }

    PlayerRecord* record = new PlayerRecord(this, sender);
    record->mPlayerId = playerId;
    record->mCharacterId = characterId;
    const size_t keyLength = strlen(key);
    // The record gets its own copy, with one byte more for the terminator that memcpy takes along,
    // so the key does not depend on the packet's text.
    record->mPlayerSessionKey = new char[keyLength + 1];
    memcpy(record->mPlayerSessionKey, key, keyLength + 1);
    // A fresh number for each record, by which FindRecordBySerial can look it up without anyone
    // keeping a pointer that DeleteRecord might invalidate.
    record->mSerial = ++mNextRecordSerial;

    // The level name goes out ahead of the creatures and objects that follow, since they belong to
    // that level. A world without a name sends an empty string, because WriteString needs a text.
    StartPacket(PACKET_LOAD_LEVEL);
    mSendPacket.WriteString(mWorld->mLevelName != nullptr ? mWorld->mLevelName : "");
    Send(sender, &mSendPacket);

    for (Creature* creature : mWorld->mCreatures)
    {
        // A removed time of -1 marks a creature still in play. RemovePlayer stamps the world time
        // on a leaver's creature, so a newcomer is not told about it while it waits for removal.
        if (creature->mRemovedTime == -1.0f)
        {
            SendCreateCreature(sender, creature);
        }
    }
    // A second pass, so that all creatures have been announced before any running script is sent;
    // a script message may then refer to any of them.
    for (Creature* creature : mWorld->mCreatures)
    {
        if (creature->mRemovedTime != -1.0f)
        {
            continue;
        }
        for (AnimationScript* script : creature->mPlayingScripts)
        {
            SendPlayAnimationScript(sender, creature, script, script->GetSpeed());
        }
    }
    for (WorldObject* object : mWorld->mObjects)
    {
        if (object->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
        {
            continue;
        }
        CompoundObject* compound = static_cast<CompoundObject*>(object);
        // Only objects added while the game runs are described in full. The others get a message
        // only if they have running scripts, and then the id assignment goes first so that the
        // animations have something to refer to.
        if (compound->mAddedAtRunTime)
        {
            SendCreateObject(sender, compound);
        }
        if (!compound->mRunningScripts.IsEmpty())
        {
            SendAssignObjectId(sender, compound);
            for (CompoundObjectAnimationScript* script : compound->mRunningScripts)
            {
                SendCompoundObjectAnimation(sender, compound, script->GetHash(), script->mTime);
            }
        }
    }

    // From here FindPlayerRecord finds the client, which makes a second join fail and lets
    // HandleLevelLoaded succeed. The record also waits in mPendingCheckouts for its character.
    mPlayers.Add(record);
    mPendingCheckouts.Add(record);
}

void Server::HandleLevelLoaded(NetPlayer* player)
{
    PlayerRecord* record = FindPlayerRecord(player);
    if (record == nullptr)
    {
        if (MayLogClientLine())
        {
            LogWarning("Level loaded from %s, which never joined, disconnecting it", player->GetAddressText());
        }
        if (mNet != nullptr)
        {
            mNet->Disconnect(player);
        }
        return;
    }
    record->mLevelLoaded = true;
    // The creature test keeps a repeated level-loaded message from accepting the player twice. If
    // the character has not come yet, OnCharacterCheckout finds mLevelLoaded set and accepts the
    // player instead.
    if (record->mCheckedOut && record->mCreature == nullptr)
    {
        AcceptPlayer(record);
    }
}

// The counterpart of HandleLevelLoaded for the master server's answer. Any result other than a
// character gets the client kicked with the refusal text; the record itself stays until
// OnDisconnect deletes it.
void Server::OnCharacterCheckout(PlayerRecord* record, const char* reply)
{
    ScopedLock hold(mLock);
    String characterXml;
    String refusal;
    if (ReadCharacterCheckoutReply(reply, characterXml, refusal) == CheckoutReply::Character)
    {
        record->mCheckedOut = true;
        record->mCharacterXml.Set(characterXml);
        if (record->mLevelLoaded && record->mCreature == nullptr)
        {
            AcceptPlayer(record);
        }
        return;
    }
    LogError("Failed to checkout a character from the master server");
    Kick(record->mPlayer, refusal.GetText());
}

// Expects a record that is checked out, has its level loaded and has no creature yet; both callers
// test this. Each failure ends the connection and returns before record->mCreature is set, so
// RemovePlayer later has nothing to announce for that player.
void Server::AcceptPlayer(PlayerRecord* record)
{
    NetPlayer* player = record->mPlayer;
    if (mWorld == nullptr || player == nullptr)
    {
        return;
    }
    delete record->mCharacter;
    record->mCharacter = new CharacterSummary();
    // The length is tested before the parser sees the text, and the class name is checked before
    // it becomes part of a file path below.
    if (record->mCharacterXml.GetLength() > kMaxCharacterXmlLength ||
        !record->mCharacter->Parse(record->mCharacterXml.GetText()) ||
        !IsKnownCharacterClass(record->mCharacter->mClassName.GetText()))
    {
        // The character text came from outside: its length is logged, not
        // the text, which may carry anything.
        LogError("Server failed to load character from XML (%u bytes)", unsigned(record->mCharacterXml.GetLength()));
        Kick(player, "%game.failedToLoadCharacter%");
        return;
    }
    if (mBannedPlayerIds.Contains(record->mPlayerId))
    {
        LogInfo("Kicked player trying to join server, kicking again.");
        Kick(player, "%game.kickedDueToTemporaryBan%");
        return;
    }
    // Negative ratings become 0 first, because the conversion to unsigned would turn -5 into
    // 4294967291.
    record->mRating = uint32_t(std::max(record->mCharacter->mRating, 0));
    // With both lists filled, the list decides the side: 0 is Light and 1 is Dark. A player in
    // neither is only logged and keeps the previous mTeam, which PickTeam then handles like any
    // other.
    if (!mLightTeamPlayers.IsEmpty() && !mDarkTeamPlayers.IsEmpty())
    {
        if (mLightTeamPlayers.Contains(record->mPlayerId))
        {
            record->mTeam = 0;
        }
        else if (mDarkTeamPlayers.Contains(record->mPlayerId))
        {
            record->mTeam = 1;
        }
        else
        {
            LogError("Player not accepted in either team");
        }
    }

    String path("data/creatures/");
    path.Append(record->mCharacter->mClassName.GetText());
    path.Append(".xml");
    // The record keeps the reference the creature is made with; the world
    // takes its own.
    Creature* creature = new Creature(mWorld);
    if (!creature->Load(path.GetText()))
    {
        LogError("Server: Failed to load creature");
        // This gives back the only reference, as neither the record nor the world has the creature
        // yet.
        creature->Release();
        if (mNet != nullptr)
        {
            mNet->Disconnect(player);
        }
        return;
    }
    creature->mExperience = record->mCharacter->mExperience;
    creature->mRating = record->mCharacter->mRating;
    // Must be set before PickTeam, which reads the creature's class from the record to weigh
    // members of the same class.
    record->mCreature = creature;
    // The creature file's faction put it in a team already: it must not
    // weigh on the side it is about to be placed on.
    creature->SetTeam(nullptr);
    PickTeam(record);
    creature->SetTeam(mWorld->GetTeam(record->mTeam == 1 ? "Dark" : "Light"));
    ApplyCharacterToCreature(*record->mCharacter, creature);
    creature->SetRotation(0.0f);
    creature->SetPosition(Vector3(0, 0, 0));
    creature->mDestination = Vector3(0, 0, 0);
    creature->mHasDestination = true;
    creature->Update(0.0f);
    // The creature may already have a controller from loading; it is deleted before an
    // order-driven one takes its place, as the pointer is owned.
    delete creature->mController;
    creature->mController = new OrderController(creature);
    creature->mIsPlayer = true;
    // With mPlayer here and the user pointer below, the creature leads to the record and the
    // connection leads to the creature. RemovePlayer and RemovePlayerReferences clear both.
    creature->mPlayer = record;
    creature->mCharacterId = int(record->mCharacterId);
    mWorld->AddObject(creature);
    player->SetUserPointer(creature);

    // The creature is announced before the joined and this-is-you messages, because both name it
    // by its world id. The player's own client gets its character text last, and the game mode is
    // told once all of that is sent.
    SendCreateCreature(nullptr, creature);
    StartPacket(PACKET_PLAYER_JOINED);
    mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
    mSendPacket.WriteString(creature->mName != nullptr ? creature->mName : "");
    Broadcast(&mSendPacket);
    StartPacket(PACKET_THIS_IS_YOU);
    mSendPacket.WriteFloat(float(mWorld->mTime));
    mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
    mSendPacket.WriteString(record->mCharacterXml.GetText());
    Send(player, &mSendPacket);
    if (mWorld->mGameMode != nullptr)
    {
        mWorld->mGameMode->OnPlayerJoin(creature);
    }
}

// Sets mTeam to 0 (Light) or 1 (Dark). Tutorial and co-op games put everyone in Light, even a
// player whom the lists gave to Dark; otherwise a team already chosen is kept, and 255 means none
// has been.
void Server::PickTeam(PlayerRecord* record)
{
    const char* mode = mWorld != nullptr && mWorld->mGameMode != nullptr ? mWorld->mGameMode->mName : nullptr;
    if ((mode != nullptr && String::TextEqualsNoCase(mode, "Tutorial")) || mCoOp)
    {
        record->mTeam = 0;
        return;
    }
    if (record->mTeam != 255)
    {
        return;
    }
    const char* classId = record->mCreature != nullptr ? record->mCreature->mId : nullptr;
    const float dark = GetTeamStrength("Dark", classId);
    const float light = GetTeamStrength("Light", classId);
    // The weaker side gets the player. Only exactly equal strengths are left to chance, for
    // example two empty teams.
    if (light < dark)
    {
        record->mTeam = 0;
    }
    else if (light > dark)
    {
        record->mTeam = 1;
    }
    else
    {
        record->mTeam = RandomInt(2) == 0 ? 1 : 0;
    }
}

// Scores a team so that head count outweighs everything else: a member is worth a million, while
// experience and rating add at most 500 and 2000. A player with 3000 experience and 1500 rating
// counts 1000000 + 300 + 1500 = 1001800. creatureId may be null, which leaves class out of the
// score.
float Server::GetTeamStrength(const char* teamName, const char* creatureId)
{
    if (mWorld == nullptr)
    {
        return 0.0f;
    }
    Team* team = mWorld->GetTeam(teamName);
    float strength = 0.0f;
    float classPenalty = 0.0f;
    unsigned count = 0;
    for (Creature* member : team->GetMembers())
    {
        if (member->mInanimate || (member->mId != nullptr && String::TextEqualsNoCase(member->mId, "ProwlerPet")) ||
            member->mTeam == nullptr || strcmp(member->mTeam->GetName(), teamName) != 0)
        {
            continue;
        }
        ++count;
        const float experience = std::min(float(unsigned(member->mExperience)) * 0.1f, 500.0f);
        const float rating = std::min(float(unsigned(member->mRating)), 2000.0f);
        strength += 1000000.0f + experience + rating;
        if (member->mIsBot)
        {
            // A bot weighs a tenth of a member less, so between teams of equal size a new player
            // tends to join the one with more bots.
            strength -= 100000.0f;
        }
        if (creatureId != nullptr && member->mId != nullptr && String::TextEqualsNoCase(creatureId, member->mId))
        {
            strength += 2000.0f;
            classPenalty += 2000.0f;
        }
    }
    // A team that holds exactly half the maximum counts as if it had one member more, which steers
    // newcomers to the other side. With ten players at most, this happens at five members.
    if (count == mMaxPlayers / 2)
    {
        strength += 1000000.0f;
    }
    // Caps what members of the same class add at 5000. Two of them add 4000 and stay as they are;
    // four add 8000, of which 8000 is taken off and 5000 put back.
    if (classPenalty > 5000.0f)
    {
        strength = strength - classPenalty + 5000.0f;
    }
    // The lead outweighs ordinary differences in experience and class, but stays well below the
    // 100000 of a bot or the million of a member.
    if (mWorld->mGameMode != nullptr && mWorld->mGameMode->IsTeamAhead(team))
    {
        strength += 25000.0f;
    }
    return strength;
}

// Takes the player's creature out of the game and tells the clients, but keeps the record. A
// record without a creature returns at once, so a client that never finished joining leaves
// without a message.
void Server::RemovePlayer(PlayerRecord* record)
{
    Creature* creature = record->mCreature;
    if (creature == nullptr)
    {
        return;
    }
    // The game mode hears of it first, while the creature is still alive and linked to its player.
    if (mWorld != nullptr && mWorld->mGameMode != nullptr)
    {
        mWorld->mGameMode->OnPlayerLeave(creature);
    }
    SendDestroyCreature(nullptr, creature);
    // The name is a player's own text: its bars and percent signs would end
    // the parameter or the key early.
    String text("%game.leave|name=");
    AppendNameParameter(text, creature);
    text.Append("%");
    BroadcastMessage(0xFFFFFFFF, text.GetText());
    creature->Die();
    if (mWorld != nullptr)
    {
        creature->mRemovedTime = float(mWorld->mTime);
    }
    // The world removes the creature later; from now on it belongs to no
    // player, so nothing reaches the record through it.
    creature->mPlayer = nullptr;
    if (record->mPlayer != nullptr && record->mPlayer->GetUserPointer() == creature)
    {
        record->mPlayer->SetUserPointer(nullptr);
    }
    // The pointer is cleared before the record's reference is given back, so
    // RemovePlayerReferences will not release it a second time.
    record->mCreature = nullptr;
    creature->Release();
}

// A null player or a null reason does nothing at all, so a caller that wants the connection ended
// must pass a text. The record is not touched; OnDisconnect takes care of it.
void Server::Kick(NetPlayer* player, const char* reason)
{
    if (player == nullptr || reason == nullptr)
    {
        return;
    }
    // The message goes out (the batch flushed before it) ahead of the end of
    // the connection, which the transport closes only once what was sent
    // has left: a client that ignores the message is gone all the same.
    SendDisconnect(player, false, reason);
    if (mNet != nullptr)
    {
        mNet->Disconnect(player);
    }
}

void Server::OnDisconnect(NetPlayer* player)
{
    if (player->GetUserPointer() != nullptr)
    {
        LogInfo("Server got a client disconnect from %s", player->GetAddressText());
    }
    else if (MayLogClientLine())
    {
        LogInfo("Server got a client disconnect from %s (Non Player Client)", player->GetAddressText());
    }
    ScopedLock hold(mLock);
    // Cleared even when there is no world, so that neither the dropped mark nor the message budget
    // outlives the connection.
    mDroppedSenders.Remove(player);
    mBudget.Forget(player->GetSerial());
    if (mWorld == nullptr)
    {
        return;
    }
    // Runs backwards because DeleteRecord takes the entry out of mPlayers: the indexes still to be
    // visited lie below it and do not shift.
    for (unsigned i = mPlayers.Size(); i-- > 0;)
    {
        PlayerRecord* record = mPlayers[i];
        if (record->mPlayer != player)
        {
            continue;
        }
        // RemovePlayer comes first because it announces the departure; DeleteRecord alone would
        // cut the links without telling any client.
        RemovePlayer(record);
        DeleteRecord(record);
    }
}

// Pointers to the record and its list entries go before the delete, so nothing cleared here is
// left pointing at freed memory.
void Server::DeleteRecord(PlayerRecord* record)
{
    RemovePlayerReferences(record);
    mPendingCheckouts.Remove(record);
    mPlayers.Remove(record);
    delete record;
}

void Server::RemovePlayerReferences(PlayerRecord* record)
{
    // The network player outlives the record until its connection ends:
    // it must not keep pointing at a creature that goes with the world.
    if (record->mPlayer != nullptr)
    {
        record->mPlayer->SetUserPointer(nullptr);
    }
    // Applies when RemovePlayer has not run. The creature is only let go: it does not die and no
    // message is sent.
    if (record->mCreature != nullptr)
    {
        record->mCreature->mPlayer = nullptr;
        record->mCreature->Release();
        record->mCreature = nullptr;
    }
    // Also catches any creature in the world that points at this record without being its current
    // mCreature.
    if (mWorld != nullptr)
    {
        for (Creature* creature : mWorld->mCreatures)
        {
            if (creature->mPlayer == record)
            {
                creature->mPlayer = nullptr;
            }
        }
    }
}

PlayerRecord* Server::FindPlayerRecord(NetPlayer* player)
{
    for (PlayerRecord* record : mPlayers)
    {
        if (record->mPlayer == player)
        {
            return record;
        }
    }
    return nullptr;
}

PlayerRecord* Server::FindRecordBySerial(uint32_t serial)
{
    for (PlayerRecord* record : mPlayers)
    {
        if (record->mSerial == serial)
        {
            return record;
        }
    }
    return nullptr;
}

// Searches the world's creatures rather than the records. A leaver's creature is not found even
// while it is still in the world, as RemovePlayer has cleared its mPlayer.
Creature* Server::FindCreatureOfPlayer(NetPlayer* player)
{
    if (mWorld == nullptr)
    {
        return nullptr;
    }
    for (Creature* creature : mWorld->mCreatures)
    {
        if (creature->mPlayer != nullptr && creature->mPlayer->mPlayer == player)
        {
            return creature;
        }
    }
    return nullptr;
}

// Replaces the contents of out. Players who have joined but have no creature yet are included,
// since their records are listed from the join on.
void Server::GetPlayerIds(Array<uint32_t>& out) const
{
    out.Clear();
    for (const PlayerRecord* record : mPlayers)
    {
        out.Add(record->mPlayerId);
    }
}
