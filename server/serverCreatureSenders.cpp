/*
 * Announces a creature's effects and animation scripts over the network. Each sender fills the one
 * shared mSendPacket and hands it on before returning, so two senders must not overlap, and the
 * order of the writes is the layout a reader has to follow. Creatures travel as world ids, effects
 * as names.
 */
#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "server/packetType.h"
#include "server/server.h"

void Server::SendAddEffect(Creature* creature, Effect* effect)
{
    // Any value but exactly -1 counts as removed, and nothing is sent for such a creature.
    if (creature->mRemovedTime != -1.0f)
    {
        return;
    }
    mSendPacket.Reset(PACKET_ADD_EFFECT);
    mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
    mSendPacket.WriteString(effect->GetName());
    Broadcast(&mSendPacket);
}

void Server::SendRemoveEffect(Creature* creature, Effect* effect)
{
    if (creature->mRemovedTime != -1.0f)
    {
        return;
    }
    mSendPacket.Reset(PACKET_REMOVE_EFFECT);
    mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
    mSendPacket.WriteString(effect->GetName());
    Broadcast(&mSendPacket);
}

void Server::SendPlayAnimationScript(NetPlayer* player, Creature* creature, AnimationScript* script, float speed)
{
    // The base script is not sent as a played one; SendBaseAnimationScript announces base scripts
    // by name.
    if (script == nullptr || script == creature->mBaseScript)
    {
        return;
    }
    StartPacket(PACKET_PLAY_ANIMATION_SCRIPT);
    mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
    mSendPacket.WriteUInt32(script->GetNameHash());
    mSendPacket.WriteFloat(speed);
    mSendPacket.WriteFloat(script->GetTime());
    mSendPacket.WriteVector3(creature->mPosition);
    // With a TARGET_POSITION target the packet ends after the creature's position, and no target
    // is written.
    if (script->GetTarget().mKind != TARGET_POSITION)
    {
        script->GetTarget().Write(mWorld, mSendPacket);
    }
    Send(player, &mSendPacket);
}

void Server::SendBaseAnimationScript(Creature* creature, const char* which, const char* scriptName)
{
    if (creature == nullptr || which == nullptr || scriptName == nullptr || creature->mRemovedTime != -1.0f)
    {
        return;
    }
    mSendPacket.Reset(PACKET_SET_BASE_ANIMATION_SCRIPT);
    mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
    mSendPacket.WriteString(which);
    mSendPacket.WriteString(scriptName);
    Broadcast(&mSendPacket);
}
