/*
 * Receives the packets of clients, decides whether each may act, and carries it out on the world.
 * HandleClientMessage first discards packets of dropped senders, then splits batches, then
 * separates messages that lead with a creature id from the rest. The former reach
 * HandleCreatureMessage only after the creature is proven to be the sender's own. Malformed input
 * and excessive traffic both end in DropSender, whose list of dropped senders makes later packets
 * of the same connection count for nothing. Allowances run on world time, while the log limit runs
 * on the clock behind Now.
 */
#include "server/server.h"

#include "creatures/action.h"
#include "creatures/animationScript.h"
#include "creatures/animationScriptSet.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "platform/net/netPlayer.h"
#include "platform/net/netServerInterface.h"
#include "platform/system/time.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/protocolMessages.h"
#include "util/log.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/gameMode.h"
#include "world/terrain.h"
#include "world/world.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Chat texts longer than this are cut: every client shows them, and a
// longer line would only flood the screens.
constexpr size_t kMaxChatTextLength = 200;
// The emotes a client may ask its creature to play; any other script (a
// victory, a skill's visuals) is the game's to start.
const char* const kEmotes[] = {"Wave", "Point", "Cheer"};
// Seconds that must pass between two team changes of one player.
constexpr double kTeamChangeInterval = 30.0;
// Log lines about clients per second: a client that connects again and
// again must not fill the log.
constexpr unsigned kClientLinesPerSecond = 32;
// The packed position carries x in [0, 16777.215] and z in [-16777.215, 0]:
// a world without terrain accepts destinations there.
constexpr float kPackedExtent = 16777.215f;

// The two texts of each message that names a creature: a message for
// another player's creature, and one for an id that names no creature.
struct CreatureMessageTexts
{
    unsigned char type;
    const char* refusal;
    const char* notFound;
};
// This table also steers the dispatch: a type listed here is read as starting with a creature id
// and gets the ownership check. A new creature message needs an entry here and a case in
// HandleCreatureMessage; with the entry alone it would be checked and then ignored.
const CreatureMessageTexts kCreatureMessages[] = {
    {PACKET_SET_DESIRED_POSITION, "SetDesiredPosition message recieved from player for another players Creature",
     "Creature not found for set desired position"},
    {PACKET_SET_TARGET, "SetTarget message recieved from player for another players Creature",
     "Creature not found for set target"},
    {PACKET_QUEUE_ACTION, "QueueAction message recieved from player for another players Creature",
     "Creature not found for QueueAction"},
    {PACKET_UNQUEUE_ACTION, "UnQueueAction message recieved from player for another players Creature",
     "Creature not found for UnQueueAction"},
    {PACKET_SET_QUEUED_ACTION_TARGET, "SetQueuedActionTarget message recieved from player for another players Creature",
     "Creature not found for SetQueuedActionTarget"},
    {PACKET_TEAM_SAY, "TeamSay message recieved from player for another players Creature",
     "Creature not found for TeamSay"},
    {PACKET_SAY, "Say message recieved from player for another players Creature", "Creature not found for Say"},
    {PACKET_SET_EQUIPMENT, "SetEquipment message recieved from player for another players Creature",
     "Creature not found for SetEquipment"},
    {PACKET_TERMINATE_ACTION, "TerminateAction message recieved from player for another players Creature",
     "Creature not found for TerminateAction"},
    {PACKET_CHANGE_WEAPON_SET, "ChangeWeaponSet message recieved from player for another players Creature",
     "Creature not found for ChangeWeaponSet"},
    {PACKET_STOP_CHARACTER, "StopCharacter message recieved from player for another players Creature",
     "Creature not found for StopCharacter"},
    {PACKET_EMOTE, "Emote message recieved from player for another players Creature", "Creature not found for Emote"},
    {PACKET_WHISPER, "Whisper message recieved from player for another players Creature",
     "Creature not found for Whisper"},
};

// Null is a normal answer: it tells HandleClientMessage that the type does not start with a
// creature id and belongs to its own switch.
const CreatureMessageTexts* FindCreatureMessage(unsigned char type)
{
    for (const CreatureMessageTexts& texts : kCreatureMessages)
    {
        if (texts.type == type)
        {
            return &texts;
        }
    }
    return nullptr;
}

// Cuts a chat text to its longest allowed length (never inside a UTF-8
// sequence), turns control characters into blanks and drops the bar of the
// interface's colour codes ("|c" and "|r"), so that a client can neither
// break the lines of the others nor dress its words as a system line.
std::string CleanChatText(const std::string& text)
{
    std::string clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '|' && (next == 'c' || next == 'C' || next == 'r' || next == 'R'))
        {
            continue;
        }
        clean.push_back(text[i]);
    }
    if (clean.size() > kMaxChatTextLength)
    {
        size_t cut = kMaxChatTextLength;
        // clean[cut] is the first byte to go. While it is a continuation byte (binary 10xxxxxx)
        // the cut would split a character, so it moves back to the lead byte. A three-byte
        // character at 198 to 200 moves the cut from 200 to 198 and is dropped whole.
        while (cut > 0 && (uint8_t(clean[cut]) & 0xC0) == 0x80)
        {
            --cut;
        }
        clean.resize(cut);
    }
    for (char& c : clean)
    {
        // The cast matters where char is signed: bytes of a multi-byte character would be negative
        // there, fall below 0x20 and turn into blanks.
        if (uint8_t(c) < 0x20 || c == 0x7F)
        {
            c = ' ';
        }
    }
    return clean;
}

// The name must match exactly, case included; "wave" is not an emote.
bool IsEmote(const char* name)
{
    for (const char* emote : kEmotes)
    {
        if (strcmp(emote, name) == 0)
        {
            return true;
        }
    }
    return false;
}

// Compares names rather than script objects, so any running script of that name counts.
bool IsPlaying(Creature* creature, const char* name)
{
    for (AnimationScript* script : creature->mPlayingScripts)
    {
        if (strcmp(script->GetName(), name) == 0)
        {
            return true;
        }
    }
    return false;
}

bool IsInsideLevel(World* world, const Vector3& position)
{
    // Tested first because a NaN fails every comparison and would slip past the height limit. That
    // limit holds with and without terrain.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        std::fabs(position.y) > 1000000.0f)
    {
        return false;
    }
    if (world->mTerrain != nullptr)
    {
        uint32_t x = 0;
        uint32_t z = 0;
        // The terrain alone decides here; the sample indices are required by the call and not
        // used.
        return world->mTerrain->WorldToSample(position, &x, &z);
    }
    // The edges belong to the level. With no terrain, x 100 and z -100 is inside, while x 100 and
    // z 100 is not, since z runs downwards from 0.
    return position.x >= 0.0f && position.x <= kPackedExtent && position.z <= 0.0f && position.z >= -kPackedExtent;
}

// Null means no creature or no team. Callers must test for it before they hand the name to strcmp.
const char* TeamNameOf(const Creature* creature)
{
    return creature != nullptr && creature->mTeam != nullptr ? creature->mTeam->GetName() : nullptr;
}

// Members that fight: no traps or other inanimate things, no pets.
unsigned CountFighters(Team* team, bool* hasBot)
{
    // hasBot may be null when the caller does not care. It is only ever set to true, so the caller
    // has to start it at false. A member skipped below does not count as a bot either.
    unsigned count = 0;
    for (Creature* member : team->GetMembers())
    {
        if (member->mInanimate || (member->mId != nullptr && strcmp(member->mId, "ProwlerPet") == 0))
        {
            continue;
        }
        ++count;
        if (member->mIsBot && hasBot != nullptr)
        {
            *hasBot = true;
        }
    }
    return count;
}
} // namespace

// Each call uses up one line of the current second, even if the caller then writes nothing.
// Conditions should therefore ask this last, after every other reason not to log.
bool Server::MayLogClientLine()
{
    // The limit applies to whole clock seconds, not to a sliding window, so the count starts anew
    // when the second changes.
    const int64_t second = int64_t(Now());
    if (second != mClientLogSecond)
    {
        // The summary appears with the first call in a later second, not by a timer. A count of 40
        // reports 8 lines left out.
        if (mClientLogCount > kClientLinesPerSecond)
        {
            LogWarning("%u lines about clients left out of the log in one second",
                       mClientLogCount - kClientLinesPerSecond);
        }
        mClientLogSecond = second;
        mClientLogCount = 0;
    }
    // Counts refused lines too, which is what the summary subtracts from. The 32nd call of a
    // second still gets true, the 33rd false.
    return ++mClientLogCount <= kClientLinesPerSecond;
}

double Server::Now() const
{
    // A clock that has been set replaces the system's monotonic time for everything that calls
    // Now.
    return mClock ? mClock() : MonotonicSeconds();
}

bool Server::SpendBudget(NetPlayer* sender, ClientBudget::Kind kind)
{
    // World time is used, and 0 stands in while there is no world. The share is kept under the
    // connection's serial, so each connection has its own.
    const double now = mWorld != nullptr ? mWorld->mTime : 0.0;
    return TakeBudgetVerdict(sender, mBudget.Spend(sender->GetSerial(), kind, now), "beyond its share");
}

// Counts a message of any kind against the current tick, whereas SpendBudget charges one
// particular kind. Both leave the consequences to TakeBudgetVerdict.
bool Server::CountTickMessage(NetPlayer* sender)
{
    const double now = mWorld != nullptr ? mWorld->mTime : 0.0;
    return TakeBudgetVerdict(sender, mBudget.CountMessage(sender->GetSerial(), mTickNumber, now),
                             "beyond what one tick reads from it");
}

// The common end of both budget checks: true means handle the message, false means drop it. The
// caller only has to return on false, as the logging and any disconnect are done here.
bool Server::TakeBudgetVerdict(NetPlayer* sender, ClientBudget::Verdict verdict, const char* beyond)
{
    if (verdict == ClientBudget::Verdict::Allowed)
    {
        return true;
    }
    const double now = mWorld != nullptr ? mWorld->mTime : 0.0;
    unsigned dropped = 0;
    if (verdict == ClientBudget::Verdict::Disconnect)
    {
        // Asking for the dropped sender first gives one line per disconnect and spends no log line
        // on a sender already gone.
        if (!mDroppedSenders.Contains(sender) && MayLogClientLine())
        {
            LogWarning("Disconnected %s for sending more than its share of messages", sender->GetAddressText());
        }
        DropSender(sender);
    }
    else if (mBudget.MayLogDrops(sender->GetSerial(), now, &dropped) && MayLogClientLine())
    {
        LogWarning("Dropped messages of %s %s (%u since the last line)", sender->GetAddressText(), beyond, dropped);
    }
    return false;
}

void Server::DropSender(NetPlayer* sender)
{
    if (mDroppedSenders.Contains(sender))
    {
        return;
    }
    // Entered before the disconnect, so anything that the disconnect sets off already finds the
    // sender dropped. Further calls for the same sender do nothing.
    mDroppedSenders.Add(sender);
    if (mNet != nullptr)
    {
        mNet->Disconnect(sender);
    }
}

void Server::DisconnectMalformed(NetPlayer* sender, unsigned type, const char* reason)
{
    // A sender already dropped gets no second line, for example when a batch fails after one of
    // its entries ended the connection.
    if (mDroppedSenders.Contains(sender))
    {
        return;
    }
    if (MayLogClientLine())
    {
        if (reason != nullptr)
        {
            LogWarning("Malformed client message %u from %s (%s), disconnecting it", type, sender->GetAddressText(),
                       reason);
        }
        else
        {
            LogWarning("Malformed client message %u from %s, disconnecting it", type, sender->GetAddressText());
        }
    }
    // Happens whether or not the log had room for the line above.
    DropSender(sender);
}

void Server::SendTeamSayToAllies(Creature* speaker, const char* text)
{
    const char* team = TeamNameOf(speaker);
    if (team == nullptr)
    {
        return;
    }
    // The message names the speaker by world id; the text is the same for each recipient.
    IdTextMessage message{speaker->mWorldId.GetValue(), text};
    for (PlayerRecord* record : mPlayers)
    {
        if (record->mPlayer == nullptr || record->mCreature == nullptr)
        {
            continue;
        }
        const char* other = TeamNameOf(record->mCreature);
        // Teams are compared by name. The speaker's own record passes this test as well, so the
        // speaker sees its line come back.
        if (other != nullptr && strcmp(other, team) == 0)
        {
            // mSendPacket is shared by the server's sending methods, so it is written afresh for
            // each recipient.
            message.Write(mSendPacket, PACKET_TEAM_SAY);
            Send(record->mPlayer, &mSendPacket);
        }
    }
}

void Server::HandleClientMessage(NetPacket* packet)
{
    NetPlayer* sender = packet->GetSender();
    // Packets that were already queued when the sender was dropped end here, before anything is
    // read from them.
    if (sender == nullptr || mDroppedSenders.Contains(sender))
    {
        return;
    }
    const unsigned char type = packet->GetType();
    if (mWorld == nullptr)
    {
        // Between games (or after a level that did not load) there is
        // nothing for a message to act on.
        return;
    }

    if (type == PACKET_BATCH)
    {
        // The batch's entries are handled one by one; a malformed entry ends
        // the batch and its sender's connection.
        const char* refusal = nullptr;
        const bool valid = SplitBatch(
            *packet, [this](NetPacket& entry) { HandlePacket(&entry); }, &refusal);
        if (!valid)
        {
            DisconnectMalformed(sender, type, refusal);
        }
        return;
    }

    // From here on the order is fixed: look up the type, read the id, check the object's type,
    // check the owner, and only then act.
    const CreatureMessageTexts* texts = FindCreatureMessage(type);
    if (texts != nullptr)
    {
        // The creature id leads every one of these messages.
        const unsigned start = packet->GetReadPosition();
        const uint32_t id = packet->ReadUInt32();
        if (packet->HasError())
        {
            DisconnectMalformed(sender, type);
            return;
        }
        // The id was only looked at. The handler reads its message from the beginning, id
        // included, so the position must go back.
        packet->SetReadPosition(start);
        WorldObject* object = mWorld->GetObject(WorldId(id));
        // The type check makes the cast below valid. An unknown id costs only a log line, because
        // a creature can vanish while a message about it is under way.
        if (object == nullptr || object->mWorldId.GetType() != WorldId::CREATURE)
        {
            if (MayLogClientLine())
            {
                LogWarning("%s", texts->notFound);
            }
            return;
        }
        Creature* creature = static_cast<Creature*>(object);
        // A creature without a player, such as one the server steers, belongs to no sender and is
        // refused like another player's.
        if (creature->mPlayer == nullptr || creature->mPlayer->mPlayer != sender)
        {
            // One allowance covers both lines, so the text and the disconnect appear together or
            // not at all.
            if (MayLogClientLine())
            {
                LogWarning("%s", texts->refusal);
                LogWarning("Disconnected %s for acting on a creature it does not control", sender->GetAddressText());
            }
            DropSender(sender);
            return;
        }
        HandleCreatureMessage(creature, packet);
        return;
    }

    switch (type)
    {
    case PACKET_OPTION_CHOSEN:
    {
        // Spent before the message is read, so excess messages cost no parsing. Option choices and
        // game mode messages draw on the same share.
        if (!SpendBudget(sender, ClientBudget::kModeMessage))
        {
            return;
        }
        const unsigned start = packet->GetReadPosition();
        TextMessage message;
        if (!message.Read(*packet))
        {
            DisconnectMalformed(sender, type);
            return;
        }
        Creature* creature = FindCreatureOfPlayer(sender);
        if (creature != nullptr)
        {
            // The callbacks get a pointer into the local message, which is valid only until this
            // case ends.
            creature->CallCreatureCallbacks(2, const_cast<char*>(message.mText.c_str()));
        }
        if (mWorld != nullptr && mWorld->mGameMode != nullptr)
        {
            // The callbacks were handed the text, but the mode reads the packet itself and needs
            // it back at the start.
            packet->SetReadPosition(start);
            mWorld->mGameMode->HandlePacket(sender, packet);
        }
        break;
    }
    case PACKET_CHANGE_TEAM:
        // Team changes and kick votes use up the same share.
        if (SpendBudget(sender, ClientBudget::kVote))
        {
            HandleTeamChange(sender);
        }
        break;
    case PACKET_CHAT_LINE:
        if (SpendBudget(sender, ClientBudget::kChatLine))
        {
            HandleChatLine(packet);
        }
        break;
    case PACKET_MAP_PING:
    {
        if (!SpendBudget(sender, ClientBudget::kPing))
        {
            return;
        }
        MapPingMessage message;
        if (!message.Read(*packet))
        {
            DisconnectMalformed(sender, type);
            return;
        }
        PlayerRecord* record = FindPlayerRecord(sender);
        // A ping is dropped silently if the player has no creature yet or points outside the
        // level; neither costs the connection.
        if (record == nullptr || record->mCreature == nullptr || !IsInsideLevel(mWorld, message.mPosition))
        {
            return;
        }
        Creature* creature = record->mCreature;
        for (PlayerRecord* other : mPlayers)
        {
            // Compares the team number in the player records, not the creature's team name as team
            // chat does. The sender's own record matches, so it receives its ping too.
            if (other->mTeam == record->mTeam && other->mPlayer != nullptr)
            {
                SendMapPing(other->mPlayer, creature, message.mPosition, message.mKind);
            }
        }
        break;
    }
    case PACKET_GAME_MODE:
    {
        if (!SpendBudget(sender, ClientBudget::kModeMessage))
        {
            return;
        }
        GameModeHeader header;
        if (!header.Read(*packet))
        {
            DisconnectMalformed(sender, type);
            return;
        }
        if (mWorld->mGameMode != nullptr)
        {
            // The packet takes on the subtype as its type, and its read position stays behind the
            // header. The mode thus sees an ordinary message of its own.
            packet->SetType(header.mSubType);
            mWorld->mGameMode->HandlePacket(sender, packet);
        }
        break;
    }
    default:
        // Server messages and unknown types have no meaning here.
        break;
    }
}

// Expects a creature that the sender controls; HandleClientMessage has made sure of that, and the
// handlers below do not check it again.
void Server::HandleCreatureMessage(Creature* creature, NetPacket* packet)
{
    NetPlayer* sender = packet->GetSender();
    const unsigned char type = packet->GetType();
    switch (type)
    {
    case PACKET_SET_DESIRED_POSITION:
        HandleSetDesiredPosition(creature, packet);
        break;
    case PACKET_SET_TARGET:
        HandleSetTarget(creature, packet);
        break;
    case PACKET_QUEUE_ACTION:
    {
        QueueActionMessage message;
        if (!message.Read(*packet))
        {
            DisconnectMalformed(sender, type);
            return;
        }
        // Tested after reading, so a malformed message ends the connection even when the creature
        // is dead.
        if (creature->IsAlive())
        {
            creature->SetOrder(creature->GetActionByCrc(message.mHash));
        }
        break;
    }
    case PACKET_UNQUEUE_ACTION:
    {
        // Nothing in the message is used, but reading it still exposes one that is too short.
        IdMessage message;
        if (!message.Read(*packet))
        {
            DisconnectMalformed(sender, type);
            return;
        }
        creature->ClearOrder();
        break;
    }
    case PACKET_SET_QUEUED_ACTION_TARGET:
        HandleSetQueuedActionTarget(creature, packet);
        break;
    case PACKET_TEAM_SAY:
    case PACKET_SAY:
    case PACKET_WHISPER:
    case PACKET_EMOTE:
        HandleSpeech(creature, packet);
        break;
    case PACKET_SET_EQUIPMENT:
        HandleSetEquipment(creature, packet);
        break;
    case PACKET_TERMINATE_ACTION:
        HandleTerminateAction(creature, packet);
        break;
    case PACKET_CHANGE_WEAPON_SET:
    case PACKET_STOP_CHARACTER:
    {
        IdMessage message;
        if (!message.Read(*packet))
        {
            DisconnectMalformed(sender, type);
            return;
        }
        if (type == PACKET_CHANGE_WEAPON_SET)
        {
            // The client asks for a change without naming a set; the server flips its own value (0
            // becomes 1, anything else 0) and sends out the result.
            creature->mActiveWeaponSet = creature->mActiveWeaponSet == 0 ? 1 : 0;
            SendWeaponSet(creature, uint32_t(creature->mActiveWeaponSet));
        }
        else
        {
            // Stopping is a walk to the spot where the creature already stands.
            creature->SetDestination(creature->mPosition, true);
        }
        break;
    }
    default:
        break;
    }
}

void Server::HandleSetDesiredPosition(Creature* creature, NetPacket* packet)
{
    NetPlayer* sender = packet->GetSender();
    SetDesiredPositionMessage message;
    if (!message.Read(*packet))
    {
        DisconnectMalformed(sender, packet->GetType(), message.mRefusal);
        return;
    }
    if (!creature->IsAlive())
    {
        return;
    }
    // The position comes straight from the client, so it must pass this test before it becomes a
    // destination. A refusal leaves the old destination in place.
    if (!IsInsideLevel(mWorld, message.mDestination))
    {
        if (MayLogClientLine())
        {
            LogWarning("Destination outside the level from %s refused", sender->GetAddressText());
        }
        return;
    }
    // The current target is set again with the flag off, before the new destination is given.
    creature->SetTarget(creature->mTarget.Get(), false);
    creature->SetDestination(message.mDestination, true);
    // A move order breaks off an attack in progress; without one there is nothing to end.
    if (Action* attack = creature->GetPlayingAction("Attack", -1))
    {
        attack->End(0);
    }
}

void Server::HandleSetTarget(Creature* creature, NetPacket* packet)
{
    SetTargetMessage message;
    if (!message.Read(*packet))
    {
        DisconnectMalformed(packet->GetSender(), packet->GetType());
        return;
    }
    if (!creature->IsAlive())
    {
        return;
    }
    WorldObject* target = nullptr;
    // An id of 0 skips the lookup and clears the target.
    if (message.mTarget != 0)
    {
        // A creature to attack or follow, or an object to use: nothing
        // else of the world is a client's to aim at.
        target = mWorld->GetObject(WorldId(message.mTarget));
        // A missing object is given the kind UNKNOWN, so one test refuses both a wrong type and an
        // id that names nothing. The old target then stays.
        const uint8_t kind = target != nullptr ? target->mWorldId.GetType() : uint8_t(WorldId::UNKNOWN);
        if (kind != WorldId::CREATURE && kind != WorldId::COMPOUND_OBJECT)
        {
            if (MayLogClientLine())
            {
                LogWarning("Target not found for set target");
            }
            return;
        }
    }
    creature->SetTarget(target, message.mFlag != 0);
}

void Server::HandleSetQueuedActionTarget(Creature* creature, NetPacket* packet)
{
    NetPlayer* sender = packet->GetSender();
    SetQueuedActionTargetMessage message;
    if (!message.Read(*packet))
    {
        DisconnectMalformed(sender, packet->GetType());
        return;
    }
    if (!creature->IsAlive())
    {
        return;
    }
    // Filled in locally and assigned as a whole at the end, so a refused message leaves the
    // previous order target untouched.
    ActionTarget target;
    target.mKind = message.mKind;
    if (message.mKind == TARGET_AREA)
    {
        // A radius of 0 is allowed; NaN, infinite and negative ones are not. The refusal is
        // silent, unlike that of a wrong id below.
        if (!IsInsideLevel(mWorld, message.mPosition) || !std::isfinite(message.mRadius) || message.mRadius < 0.0f)
        {
            return;
        }
        target.mPosition = message.mPosition;
        target.mRadius = message.mRadius;
    }
    else
    {
        // A creature for the creature kinds, a compound object for an
        // object; any other kind, or an id of another type, is refused.
        WorldObject* object = mWorld->GetObject(WorldId(message.mTarget));
        const uint8_t kind = object != nullptr ? object->mWorldId.GetType() : uint8_t(WorldId::UNKNOWN);
        // Relies on the creature kinds standing together in the enumeration from TARGET_SELF to
        // TARGET_ANY_CREATURE; a kind inserted between them would be accepted here with a
        // creature.
        if (message.mKind >= TARGET_SELF && message.mKind <= TARGET_ANY_CREATURE && kind == WorldId::CREATURE)
        {
            target.mCreature = static_cast<Creature*>(object);
        }
        else if (message.mKind == TARGET_OBJECT && kind == WorldId::COMPOUND_OBJECT)
        {
            target.mObject = static_cast<CompoundObject*>(object);
        }
        else
        {
            if (MayLogClientLine())
            {
                LogWarning("Target not found for SetQueuedActionTarget");
            }
            return;
        }
    }
    creature->mOrderTarget = target;
    // The accepted message goes back to its sender alone, which learns from it that the target was
    // taken over.
    message.Write(mSendPacket);
    Send(sender, &mSendPacket);
}

void Server::HandleSpeech(Creature* creature, NetPacket* packet)
{
    NetPlayer* sender = packet->GetSender();
    const unsigned char type = packet->GetType();
    // Each way of speaking has its own share, so whispers do not use up what is left for saying.
    // Emote is the last branch because the dispatcher sends only these four types here.
    const ClientBudget::Kind kind = type == PACKET_SAY        ? ClientBudget::kSay
                                    : type == PACKET_TEAM_SAY ? ClientBudget::kTeamSay
                                    : type == PACKET_WHISPER  ? ClientBudget::kWhisper
                                                              : ClientBudget::kEmote;
    if (!SpendBudget(sender, kind))
    {
        return;
    }
    IdTextMessage message;
    if (!message.Read(*packet))
    {
        DisconnectMalformed(sender, type);
        return;
    }
    if (type == PACKET_EMOTE)
    {
        // A gesture the creature lacks, or one it is still making, is
        // skipped without a word in the log: the client chose it.
        const char* name = message.mText.c_str();
        // The fixed list is asked first, so a name outside it never reaches the creature's
        // scripts. The script set may be null and is tested before it is searched.
        if (IsEmote(name) && creature->mAnimationScripts != nullptr &&
            creature->mAnimationScripts->Find(name, false) != nullptr && !IsPlaying(creature, name))
        {
            creature->PlayAnimationScriptByName(name, 1.0f);
        }
        return;
    }
    // Only spoken text is cleaned; the emote above compares the raw text with fixed names and
    // shows it to nobody.
    const std::string text = CleanChatText(message.mText);
    if (type == PACKET_TEAM_SAY)
    {
        SendTeamSayToAllies(creature, text.c_str());
    }
    else if (type == PACKET_SAY)
    {
        BroadcastSay(creature, text.c_str());
    }
    else
    {
        HandleWhisper(creature, text.c_str());
    }
}

void Server::HandleSetEquipment(Creature* creature, NetPacket* packet)
{
    NetPlayer* sender = packet->GetSender();
    if (!SpendBudget(sender, ClientBudget::kEquipment))
    {
        return;
    }
    // The creature's id, which the dispatcher's lookup has checked, comes
    // before the nine item ids.
    packet->ReadUInt32();
    // Two outcomes are kept apart: a packet that cannot be read ends the connection, while items
    // that are turned down are only counted and logged.
    unsigned refused = 0;
    if (!ReadCreatureAppearance(creature, packet, &refused))
    {
        DisconnectMalformed(sender, packet->GetType());
    }
    else if (refused > 0 && MayLogClientLine())
    {
        LogWarning("Equipment from %s named %u items it does not carry or that do not fit; those slots stay empty",
                   sender->GetAddressText(), refused);
    }
}

void Server::HandleTerminateAction(Creature* creature, NetPacket* packet)
{
    TerminateActionMessage message;
    if (!message.Read(*packet))
    {
        DisconnectMalformed(packet->GetSender(), packet->GetType());
        return;
    }
    // The hash finds the creature's action; the running one is a separate object, found by the
    // name and instance id of the first. An unknown hash, or an action that is not running, is
    // ignored.
    Action* prototype = creature->GetActionByCrc(message.mHash);
    if (prototype == nullptr)
    {
        return;
    }
    Action* clone = creature->GetPlayingAction(prototype->GetName(), prototype->mInstanceId);
    if (clone == nullptr)
    {
        return;
    }
    // The game mode may forbid the termination. Without a mode nothing objects.
    if (mWorld->mGameMode != nullptr && !mWorld->mGameMode->OnTerminateAction(creature, clone))
    {
        return;
    }
    // The code depends on whether casting had finished: with a casting time of 1.5, an elapsed 0.4
    // ends with 2, and 1.5 or more with 0.
    clone->End(clone->mElapsed < clone->mCastingTime ? 2 : 0);
}

void Server::HandleWhisper(Creature* speaker, const char* text)
{
    // The first player's creature whose name begins the text, even when the
    // name runs on into a longer word: the text carries no separator.
    Creature* recipient = nullptr;
    for (Creature* creature : mWorld->mCreatures)
    {
        // An empty name must be skipped: comparing zero characters always succeeds, so it would
        // catch every whisper.
        if (!creature->mIsPlayer || creature->mName == nullptr || creature->mName[0] == '\0')
        {
            continue;
        }
        if (strncmp(text, creature->mName, strlen(creature->mName)) == 0)
        {
            recipient = creature;
            break;
        }
    }
    if (recipient != nullptr)
    {
        // The text goes out whole, with the name still at its front, and the speaker gets a copy
        // of it.
        SendWhisper(recipient, speaker, text);
        SendWhisper(speaker, speaker, text);
        return;
    }
    // Only a speaker with a connection can be told that nobody matched.
    if (speaker->mPlayer != nullptr && speaker->mPlayer->mPlayer != nullptr)
    {
        SendPlayerMessage(speaker->mPlayer->mPlayer, 0xFFFF0000, "%game.ui.recipientNotFound%");
    }
}

// The reasons to refuse are tried in order and the first that holds is the one the player is told:
// waiting time, co-op, a leading target team, preset team lists, balance.
void Server::HandleTeamChange(NetPlayer* sender)
{
    PlayerRecord* record = FindPlayerRecord(sender);
    if (mWorld == nullptr || record == nullptr)
    {
        return;
    }
    const double now = mWorld->mTime;
    const char* refusal = nullptr;
    Creature* creature = record->mCreature;
    Team* own = nullptr;
    Team* target = nullptr;
    if (creature != nullptr)
    {
        const char* ownName = TeamNameOf(creature);
        // Any team name other than "Dark", or no team at all, is treated as "Light", which makes
        // "Dark" the target.
        const bool dark = ownName != nullptr && strcmp(ownName, "Dark") == 0;
        own = mWorld->GetTeam(dark ? "Dark" : "Light");
        target = mWorld->GetTeam(dark ? "Light" : "Dark");
    }
    // A time of 0 means no change so far and skips the wait. After a change at 100, a request at
    // 130 is still refused; a later one passes.
    if (record->mLastTeamChangeTime != 0.0f && double(record->mLastTeamChangeTime) + kTeamChangeInterval >= now)
    {
        refusal = "%game.teamChangeDeniedTime%";
    }
    else if (mCoOp)
    {
        refusal = "%game.teamChangeDeniedCoOp%";
    }
    else if (target != nullptr && mWorld->mGameMode != nullptr && mWorld->mGameMode->IsTeamAhead(target))
    {
        refusal = "%game.teamChangeDeniedWinning%";
    }
    else if (!mLightTeamPlayers.IsEmpty() || !mDarkTeamPlayers.IsEmpty())
    {
        refusal = "%game.teamChangeDenied%";
    }
    else if (creature != nullptr)
    {
        bool targetHasBot = false;
        const unsigned ownCount = CountFighters(own, nullptr);
        const unsigned targetCount = CountFighters(target, &targetHasBot);
        // The target team must be smaller or contain a bot. Going from 5 to 4 is allowed, from 5
        // to 5 is not, and from 3 to 5 only if the 5 include a bot.
        if (!targetHasBot && ownCount <= targetCount)
        {
            refusal = "%game.teamChangeDeniedUnbalanced%";
        }
    }
    if (refusal != nullptr)
    {
        SendPlayerMessage(sender, 0xFFFF0000, refusal);
        return;
    }
    // A player without a creature can pass the checks above, but there is nothing to move.
    if (creature == nullptr)
    {
        return;
    }
    // Taken out while the record still names the old team, and accepted again only after the
    // number has changed. The record itself has to outlive the removal, as it is used right after.
    RemovePlayer(record);
    record->mTeam = record->mTeam == 1 ? 0 : 1;
    AcceptPlayer(record);
    // Written last, so that neither the removal nor the new acceptance can overwrite it. A refused
    // request does not restart the wait.
    record->mLastTeamChangeTime = float(now);
}
