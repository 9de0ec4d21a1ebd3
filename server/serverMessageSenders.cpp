// The senders of creature appearance and state, texts, timers, popups, skill
// buttons, pings and the disconnect message.
#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "server/server.h"
#include "util/crc32.h"
#include "world/playerConnection.h"
#include "world/world.h"

namespace
{
// The network player of a player's creature; null for any other.
NetPlayer* PlayerOf(const Creature* creature)
{
    // Two links can be missing: the creature may have no connection object, and that object may
    // hold no network player. Both cases give null, so callers need a single test before they
    // send.
    return creature != nullptr && creature->mPlayer != nullptr ? creature->mPlayer->mPlayer : nullptr;
}

// Lets the senders below accept a null text or name, which goes out as an empty string and never
// reaches a message as a null pointer.
const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

// Gathers what describes a creature into one message for the given player. The creature must not
// be null, but its file name, team and name may be: each then travels as empty text.
void Server::SendCreateCreature(NetPlayer* player, Creature* creature)
{
    CreateCreatureMessage message;
    message.mId = creature->mWorldId.GetValue();
    message.mFile = TextOrEmpty(creature->mFileName);
    message.mTeam = creature->mTeam != nullptr ? TextOrEmpty(creature->mTeam->GetName()) : "";
    message.mPosition = PackedPosition::From(creature->mPosition, creature->mRotation);
    // Folds the active set into 0 or 1: set 0 stays 0, and any other value, say 3, is sent as 1.
    message.mWeaponSet = uint8_t(creature->mActiveWeaponSet != 0 ? 1 : 0);
    message.mLifetime = creature->mRemovalCountdown;
    // Two status bytes are filled by two calls, and this one must hold 0x08 before its call. Both
    // calls get the same health, mana and stamina fields, so what the later call stores there is
    // what goes out.
    uint8_t second = 0x08;
    WriteCreatureStatus(creature, &message.mStatusFirst, &message.mHealth, &message.mMana, &message.mStamina);
    WriteCreatureStatus(creature, &second, &message.mHealth, &message.mMana, &message.mStamina);
    message.mStatusSecond = second;
    // The player test comes first, so a creature with both flags set is sent as a player.
    // Experience is filled in for players only.
    if (creature->mIsPlayer)
    {
        message.mKind = CreateCreatureMessage::kPlayer;
        message.mExperience = uint32_t(creature->mExperience);
    }
    else if (creature->mIsBot)
    {
        message.mKind = CreateCreatureMessage::kBot;
    }
    // Players and bots carry their name; for a creature of kind kOther the name field is left as
    // constructed.
    if (message.mKind != CreateCreatureMessage::kOther)
    {
        message.mName = TextOrEmpty(creature->mName);
    }
    message.Write(mSendPacket);
    Send(player, &mSendPacket);
}

// Shares its layout with BroadcastSay, the whisper and the timer removal: an id and a text. Only
// the packet type passed to Write tells them apart.
void Server::BroadcastTeamSay(Creature* creature, const char* text)
{
    IdTextMessage{creature->mWorldId.GetValue(), TextOrEmpty(text)}.Write(mSendPacket, PACKET_TEAM_SAY);
    Broadcast(&mSendPacket);
}

void Server::BroadcastSay(Creature* creature, const char* text)
{
    IdTextMessage{creature->mWorldId.GetValue(), TextOrEmpty(text)}.Write(mSendPacket, PACKET_SAY);
    Broadcast(&mSendPacket);
}

// Sends the current health, stamina and mana without their maxima, and the life state cut to one
// byte.
void Server::SendCreatureState(Creature* creature)
{
    CreatureStateMessage message;
    message.mId = creature->mWorldId.GetValue();
    message.mPosition = creature->mPosition;
    message.mRotation = creature->mRotation;
    message.mLifeState = uint8_t(creature->mState);
    message.mHealth = creature->mHealth.current;
    message.mStamina = creature->mStamina.current;
    message.mMana = creature->mMana.current;
    message.Write(mSendPacket);
    Broadcast(&mSendPacket);
}

void Server::SendProjectile(Creature* source, const ActionTarget& target, float arrivalTime, const char* file)
{
    SpawnProjectileMessage message;
    message.mSource = source->mWorldId.GetValue();
    message.mTarget = target;
    message.mArrivalTime = arrivalTime;
    message.mFile = TextOrEmpty(file);
    // Unlike most messages here, this one also needs mWorld to write itself, because it carries an
    // action target.
    message.Write(mWorld, mSendPacket);
    Broadcast(&mSendPacket);
}

void Server::SendCreatureMessage(Creature* creature, uint32_t colour, const char* text)
{
    // Sending to a null player would tell everyone what was meant for one.
    NetPlayer* player = PlayerOf(creature);
    if (player == nullptr)
    {
        return;
    }
    SendPlayerMessage(player, colour, text);
}

// The player goes to Send unchecked, and a null one would reach everyone. Callers that start from
// a creature should use SendCreatureMessage, which filters that case.
void Server::SendPlayerMessage(NetPlayer* player, uint32_t colour, const char* text)
{
    SystemMessage{colour, TextOrEmpty(text)}.Write(mSendPacket);
    Send(player, &mSendPacket);
}

void Server::BroadcastMessage(uint32_t colour, const char* text)
{
    SystemMessage{colour, TextOrEmpty(text)}.Write(mSendPacket);
    Broadcast(&mSendPacket);
}

// The set is taken from the argument, not from the creature, and is sent as given, without the
// folding to 0 or 1 done in SendCreateCreature.
void Server::SendWeaponSet(Creature* creature, uint32_t weaponSet)
{
    WeaponSetMessage{creature->mWorldId.GetValue(), weaponSet}.Write(mSendPacket);
    Broadcast(&mSendPacket);
}

void Server::SendOpenPopup(NetPlayer* player, const char* key, const char* text)
{
    TwoTextMessage{TextOrEmpty(key), TextOrEmpty(text)}.Write(mSendPacket, PACKET_ADD_OPTION);
    Send(player, &mSendPacket);
}

// Only the key is sent, so it must be the one given to SendOpenPopup.
void Server::SendClosePopup(NetPlayer* player, const char* key)
{
    TextMessage{TextOrEmpty(key)}.Write(mSendPacket, PACKET_REMOVE_OPTION);
    Send(player, &mSendPacket);
}

void Server::BroadcastAddTimer(Creature* creature, const char* timerKey, const char* textKey, float endTime)
{
    AddTimerMessage{creature->mWorldId.GetValue(), TextOrEmpty(timerKey), TextOrEmpty(textKey), endTime}.Write(
        mSendPacket);
    Broadcast(&mSendPacket);
}

// The timer is named by creature id and key together, so both must match those passed to
// BroadcastAddTimer.
void Server::SendRemoveTimer(Creature* creature, const char* timerKey)
{
    IdTextMessage{creature->mWorldId.GetValue(), TextOrEmpty(timerKey)}.Write(mSendPacket, PACKET_REMOVE_TIMER);
    Broadcast(&mSendPacket);
}

void Server::SendActionCooldown(Action* action, float remaining, float total)
{
    Creature* executor = action->GetExecutor();
    NetPlayer* player = PlayerOf(executor);
    if (player == nullptr)
    {
        return;
    }
    // The action is identified by the CRC-32 of its name, so the receiver must hash the same
    // spelling to find it. A null name is hashed as empty text.
    ActionTimerMessage::Cooldown(executor->mWorldId.GetValue(), Crc32(TextOrEmpty(action->GetName())), remaining, total)
        .Write(mSendPacket);
    Send(player, &mSendPacket);
}

void Server::SendActionCharges(Action* action, uint16_t first, uint16_t second)
{
    Creature* executor = action->GetExecutor();
    NetPlayer* player = PlayerOf(executor);
    if (player == nullptr)
    {
        return;
    }
    ActionTimerMessage message;
    message.mId = executor->mWorldId.GetValue();
    message.mHash = Crc32(TextOrEmpty(action->GetName()));
    // Charges and cooldowns share one message type; the kind says how the two values are to be
    // read.
    message.mKind = ActionTimerMessage::kCharges;
    message.mFirst = first;
    message.mSecond = second;
    message.Write(mSendPacket);
    Send(player, &mSendPacket);
}

void Server::SendActionCastingTime(Action* action, float castingTime)
{
    // The server's own clone uses the time whoever controls the creature.
    action->mCastingTime = castingTime;
    Creature* executor = action->GetExecutor();
    NetPlayer* player = PlayerOf(executor);
    // Returning here drops only the message: the new casting time is already stored in the action.
    if (player == nullptr)
    {
        return;
    }
    SetActionTimeMessage{executor->mWorldId.GetValue(), Crc32(TextOrEmpty(action->GetName())), castingTime}.Write(
        mSendPacket);
    Send(player, &mSendPacket);
}

void Server::SendMapPing(NetPlayer* player, Creature* creature, const Vector3& position, uint8_t kind)
{
    MapPingMessage{creature->mWorldId.GetValue(), position, kind}.Write(mSendPacket);
    Send(player, &mSendPacket);
}

// The recipient only decides where the packet goes; the id inside is the sender's, so the sender
// must not be null. A recipient without a network player, such as a bot, gets nothing.
void Server::SendWhisper(Creature* recipient, Creature* sender, const char* text)
{
    NetPlayer* player = PlayerOf(recipient);
    if (player == nullptr)
    {
        return;
    }
    IdTextMessage{sender->mWorldId.GetValue(), TextOrEmpty(text)}.Write(mSendPacket, PACKET_WHISPER);
    Send(player, &mSendPacket);
}
