/*
 * Helpers that game modes call to find spawn markers, look up creatures and objects by world id,
 * place creatures and send mode messages. Placement asks the mode for the position and ends by
 * sending the creature's state. A mode message is built in the server's one send packet:
 * BeginModeMessage resets it, the caller writes its fields and SendModeMessage sends it, so one
 * message must go out before the next is begun.
 */
#include "server/gameModeSupport.h"

#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "creatures/team.h"
#include "platform/net/netPacket.h"
#include "platform/net/netServerInterface.h"
#include "server/packetType.h"
#include "server/server.h"
#include "skills/skillFactories.h"
#include "util/random.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/compoundObjectPart.h"
#include "world/gameMode.h"
#include "world/playerConnection.h"
#include "world/relicConquestSpawnPointPart.h"
#include "world/world.h"
#include "world/worldId.h"

CompoundObjectPart* FindSpawnGroupPart(CompoundObject* object)
{
    for (CompoundObjectPart* part : object->mParts)
    {
        if (part->mType == CompoundObjectPart::TYPE_RELIC_CONQUEST_SPAWN_GROUP)
        {
            return part;
        }
    }
    return nullptr;
}

// Leaves what out already holds, so a caller can gather the points of several objects into one
// list.
void CollectSpawnPoints(CompoundObject* object, Array<ModeSpawnPoint>& out)
{
    for (CompoundObjectPart* part : object->mParts)
    {
        if (part->mType != CompoundObjectPart::TYPE_RELIC_CONQUEST_SPAWN_POINT)
        {
            continue;
        }
        ModeSpawnPoint point;
        point.position = part->mWorldPosition;
        // The type test above is what makes this cast valid. The sum is not wrapped: a marker at
        // 0.5 on an object at 1.0 gives 1.5.
        point.rotation = static_cast<RelicConquestSpawnPointPart*>(part)->mRotation + object->mRotation.y;
        out.Add(point);
    }
}

unsigned DrawSpawnIndex(unsigned count)
{
    if (count == 0)
    {
        return 0;
    }
    // The added 1 keeps the largest draw in range: for count 4 the divisor is 8192 and 32767 /
    // 8192 gives 3, while 8191 would give 4.
    const unsigned index = unsigned(Rand15()) / (32767u / count + 1u);
    return index >= count ? 0 : index;
}

Server* GetModeServer(World* world)
{
    if (world == nullptr || world->mMode != World::kServer)
    {
        return nullptr;
    }
    return dynamic_cast<Server*>(world->GetServer());
}

bool IsHumanPlayer(const Creature* creature)
{
    return creature != nullptr && creature->mIsPlayer && !creature->mIsBot;
}

NetPlayer* GetCreaturePlayer(const Creature* creature)
{
    return creature != nullptr && creature->mPlayer != nullptr ? creature->mPlayer->mPlayer : nullptr;
}

bool IsInLightTeam(const Creature* creature)
{
    return creature != nullptr && creature->mTeam != nullptr &&
           String::TextEqualsNoCase(creature->mTeam->GetName(), "Light");
}

Creature* FindWorldCreature(World* world, uint32_t worldId)
{
    const WorldId id(worldId);
    // The type held in the id decides whether the unchecked cast below is valid, so an id of
    // another kind yields null before the lookup.
    if (world == nullptr || id.GetType() != WorldId::CREATURE)
    {
        return nullptr;
    }
    return static_cast<Creature*>(world->GetObject(id));
}

CompoundObject* FindWorldObject(World* world, uint32_t worldId)
{
    const WorldId id(worldId);
    if (world == nullptr || id.GetType() != WorldId::COMPOUND_OBJECT)
    {
        return nullptr;
    }
    return static_cast<CompoundObject*>(world->GetObject(id));
}

void PlaceCreature(GameMode* mode, Creature* creature, bool alive)
{
    // If the mode leaves these two unwritten, the creature stays where it is and faces 0.
    Vector3 position = creature->mPosition;
    float rotation = 0.0f;
    mode->GetStartingPosition(creature, &position, &rotation);
    creature->SetState(alive ? STATE_ALIVE : STATE_DEAD);
    creature->mHealth.current = creature->mHealth.maximum;
    creature->mMana.current = creature->mMana.maximum;
    creature->mStamina.current = creature->mStamina.maximum;
    creature->SetPosition(position);
    creature->SetRotation(rotation);
    // Reads mPosition after the move, so the destination is the new place and not the one the
    // creature came from.
    creature->SetDestination(creature->mPosition, false);
    if (ServerInterface* server = creature->GetServer())
    {
        server->SendCreatureState(creature);
    }
}

void PlayOnSpawn(Creature* creature)
{
    creature->PlayAnimationScriptByName("OnSpawn", 1.0f);
}

void GiveSpawnInvulnerability(Creature* creature, float duration, bool endsOnAction)
{
    Effect* invulnerable = CreateEffect("Invulnerable", creature);
    if (invulnerable == nullptr)
    {
        return;
    }
    // Both fields are set before the creature receives the effect, and the pointer is not used
    // after Release.
    invulnerable->mDuration = duration;
    invulnerable->mEndsOnAction = endsOnAction;
    creature->AddEffect(invulnerable);
    invulnerable->Release();
}

void PlayScriptOn(World* world, uint32_t worldId, const char* script)
{
    Creature* creature = FindWorldCreature(world, worldId);
    if (creature != nullptr)
    {
        creature->PlayAnimationScriptByName(script, 1.0f);
    }
}

void AppendNameParameter(String& out, const Creature* creature)
{
    const char* name = creature != nullptr && creature->mName != nullptr ? creature->mName : "";
    for (const char* c = name; *c != '\0'; ++c)
    {
        // A name "a|b%" is appended as "a_b_"; a missing creature or name appends nothing.
        out.AppendChar(*c == '|' || *c == '%' ? '_' : *c);
    }
}

NetPacket& BeginModeMessage(Server* server, uint8_t subType)
{
    server->mSendPacket.Reset(PACKET_GAME_MODE);
    server->mSendPacket.WriteUInt8(subType);
    return server->mSendPacket;
}

void SendModeMessage(Server* server, NetPlayer* player, unsigned flags)
{
    // Never merged: the batch goes first so that the order holds.
    server->FlushMergePacket();
    if (server->mNet != nullptr)
    {
        server->mNet->Send(player, server->mSendPacket, flags, 0);
    }
}

bool ReadToEnd(const NetPacket& packet)
{
    // Bytes left over fail the test just as a read past the end does.
    return !packet.HasError() && packet.IsAtEnd();
}
