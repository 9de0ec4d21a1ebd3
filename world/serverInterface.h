#pragma once

#include <cstdint>

class Action;
class ActionTarget;
class AnimationScript;
class CompoundObject;
class Creature;
class Effect;
class NetPlayer;
class WorldObject;

// What a server world's objects tell the clients. The game server implements
// it and hands it to the world it hosts (World::SetServer); client and
// editor worlds have none. A null player means everyone.
class ServerInterface
{
public:
    virtual ~ServerInterface() = default;

    // Objects.
    virtual void SendCompoundObjectAnimation(NetPlayer* player, CompoundObject* object, unsigned scriptHash,
                                             float startTime) = 0;
    virtual void SendStopObjectAnimation(NetPlayer* player, CompoundObject* object, unsigned scriptHash) = 0;
    virtual void SendCreateObject(NetPlayer* player, CompoundObject* object) = 0;
    virtual void BroadcastCreateObject(CompoundObject* object) = 0;
    virtual void SendDestroyObject(NetPlayer* player, WorldObject* object) = 0;
    virtual void BroadcastDestroyObject(WorldObject* object) = 0;
    virtual void SendInteractivity(NetPlayer* player, CompoundObject* object, bool interactive) = 0;
    virtual void SendAssignObjectId(NetPlayer* player, CompoundObject* object) = 0;
    // Who may use the object now: the creature's player, else the named
    // team's players, else everyone.
    virtual void SetInteractivity(CompoundObject* object, bool interactive, Creature* creature,
                                  const char* teamName) = 0;

    // Creatures.
    virtual void SendSetTarget(Creature* creature, Creature* target, bool attack) = 0;
    virtual void SendDestroyCreature(NetPlayer* player, Creature* creature) = 0;
    virtual void SendCreaturePools(NetPlayer* player, Creature* creature) = 0;
    virtual void SendCombatText(Creature* recipient, Creature* subject, uint8_t kind, const char* word, bool flag) = 0;
    virtual void SendAddEffect(Creature* creature, Effect* effect) = 0;
    virtual void SendRemoveEffect(Creature* creature, Effect* effect) = 0;
    virtual void SendEquipment(Creature* creature) = 0;
    virtual void SendBaseAnimationScript(Creature* creature, const char* which, const char* scriptName) = 0;
    virtual void SendPlayAnimationScript(NetPlayer* player, Creature* creature, AnimationScript* script,
                                         float speed) = 0;
    virtual void SendStopAnimationScript(NetPlayer* player, Creature* creature, const char* name) = 0;

    // Actions.
    // False (nothing sent) without a connected owner.
    virtual bool SendUnqueueAction(Creature* creature) = 0;
    virtual void SendStartAction(Creature* creature, Action* action, const ActionTarget& target) = 0;
    virtual void SendActionEnded(Creature* creature, Action* action) = 0;
    virtual void SendRemainingCooldown(Action* action, float cooldown) = 0;
};
