#include "creatures/creature.h"
#include "creatures/effect.h"
#include "server/packetType.h"
#include "server/server.h"

void Server::SendAddEffect(Creature* creature, Effect* effect)
{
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

void Server::SendBaseAnimationScript(Creature* creature, const char* which, const char* scriptName)
{
    if (creature->mRemovedTime != -1.0f)
    {
        return;
    }
    mSendPacket.Reset(PACKET_SET_BASE_ANIMATION_SCRIPT);
    mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
    mSendPacket.WriteString(which != nullptr ? which : "");
    mSendPacket.WriteString(scriptName != nullptr ? scriptName : "");
    Broadcast(&mSendPacket);
}
