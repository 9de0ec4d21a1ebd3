// The senders of action starts, ends and cooldowns, creature pools and
// combat texts.
#include "creatures/action.h"
#include "creatures/creature.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/server.h"
#include "util/crc32.h"

namespace
{
// Follows the creature to its player record and from there to the connection. The result is null
// when either link is missing, so callers must test it, and the creature itself must not be null.
NetPlayer* OwnerOf(const Creature* creature)
{
    return creature->mPlayer != nullptr ? creature->mPlayer->mPlayer : nullptr;
}
} // namespace

bool Server::SendUnqueueAction(Creature* creature)
{
    // Only a player has a queued action to clear, and only its own client
    // may hear of it: a record without a connection hears nothing.
    NetPlayer* owner = OwnerOf(creature);
    if (owner == nullptr)
    {
        return false;
    }
    // The senders here all fill the one mSendPacket, so no other packet may be started between
    // StartPacket and the final Send or Broadcast.
    StartPacket(PACKET_UNQUEUE_ACTION);
    mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
    Send(owner, &mSendPacket);
    return true;
}

void Server::SendStartAction(Creature* creature, Action* action, const ActionTarget& target)
{
    StartPacket(PACKET_START_ACTION);
    mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
    mSendPacket.WriteUInt32(Crc32(action->GetName()));
    // SendActionEnded writes the same creature id, name hash and instance id in the same order, so
    // an end can be matched to its start.
    mSendPacket.WriteUInt32(uint32_t(action->mInstanceId));
    mSendPacket.WriteVector3(creature->GetPosition());
    mSendPacket.WriteFloat(creature->mRotation);
    mSendPacket.WriteUInt8(uint8_t(target.mKind));
    // The fields after the kind byte differ: a creature target gives id, position and rotation,
    // any other target gives position and radius. A reader has to branch the same way.
    if (Creature* targetCreature = target.GetCreature())
    {
        mSendPacket.WriteUInt32(targetCreature->mWorldId.GetValue());
        mSendPacket.WriteVector3(targetCreature->GetPosition());
        mSendPacket.WriteFloat(targetCreature->mRotation);
    }
    else
    {
        mSendPacket.WriteVector3(target.GetPosition());
        mSendPacket.WriteFloat(target.mRadius);
    }
    Broadcast(&mSendPacket);
}

void Server::SendActionEnded(Creature* creature, Action* action)
{
    StartPacket(PACKET_ACTION_ENDED);
    mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
    mSendPacket.WriteUInt32(Crc32(action->GetName()));
    mSendPacket.WriteUInt32(uint32_t(action->mInstanceId));
    Broadcast(&mSendPacket);
}

void Server::SendRemainingCooldown(Action* action, float cooldown)
{
    Creature* executor = action->GetExecutor();
    // The packet names the cooldown by its executor, so an action without one sends nothing.
    if (executor == nullptr)
    {
        return;
    }
    StartPacket(PACKET_SET_COOLDOWN);
    mSendPacket.WriteUInt32(executor->mWorldId.GetValue());
    mSendPacket.WriteUInt32(Crc32(action->GetName()));
    mSendPacket.WriteFloat(cooldown);
    Broadcast(&mSendPacket);
}

void Server::SendCreaturePools(NetPlayer* player, Creature* creature)
{
    StartPacket(PACKET_CREATURE_POOLS);
    mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
    mSendPacket.WriteFloat(creature->mHealth.maximum);
    mSendPacket.WriteFloat(creature->mMana.maximum);
    mSendPacket.WriteFloat(creature->mStamina.maximum);
    mSendPacket.WriteFloat(creature->mBonuses.manaCostMultiplier);
    // Current values travel as one-byte fractions of the maximums written above, which a reader
    // needs to turn them back into amounts.
    mSendPacket.WriteUInt8(PackFraction(creature->mHealth.current, creature->mHealth.maximum));
    mSendPacket.WriteUInt8(PackFraction(creature->mMana.current, creature->mMana.maximum));
    mSendPacket.WriteUInt8(PackFraction(creature->mStamina.current, creature->mStamina.maximum));
    Send(player, &mSendPacket);
}

void Server::SendCombatText(Creature* recipient, Creature* subject, uint8_t kind, const char* word, bool flag)
{
    // A floating word is the recipient's own; a null player would mean
    // everyone.
    NetPlayer* owner = OwnerOf(recipient);
    // A removed time of -1 marks a creature that is still in play. OwnerOf has already read the
    // recipient, so it cannot be null here.
    if (recipient->mRemovedTime != -1.0f || owner == nullptr)
    {
        return;
    }
    StartPacket(PACKET_COMBAT_TEXT);
    mSendPacket.WriteUInt32(subject->mWorldId.GetValue());
    mSendPacket.WriteUInt8(kind);
    // A null word is sent as an empty string, so the field is present in either case.
    mSendPacket.WriteString(word != nullptr ? word : "");
    mSendPacket.WriteUInt8(flag ? 1 : 0);
    Send(owner, &mSendPacket);
}
