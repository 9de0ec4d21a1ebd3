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
struct Vector3;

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
    // The skill button of the executor's owner: remaining of total seconds,
    // or two counts; nothing for a creature without a player.
    virtual void SendActionCooldown(Action* action, float remaining, float total) = 0;
    virtual void SendActionCharges(Action* action, uint16_t first, uint16_t second) = 0;
    // Stores the casting time on the action and tells the executor's owner.
    virtual void SendActionCastingTime(Action* action, float castingTime) = 0;

    // Creatures that appear, their state and weapon set, projectiles.
    virtual void SendCreateCreature(NetPlayer* player, Creature* creature) = 0;
    virtual void SendCreatureState(Creature* creature) = 0;
    virtual void SendWeaponSet(Creature* creature, uint32_t weaponSet) = 0;
    // The arrival time is the world time at which the projectile lands.
    virtual void SendProjectile(Creature* source, const ActionTarget& target, float arrivalTime, const char* file) = 0;
    // A system line to the creature's player; nothing without one.
    virtual void SendCreatureMessage(Creature* creature, uint32_t colour, const char* text) = 0;
    virtual void SendClosePopup(NetPlayer* player, const char* key) = 0;
    virtual void SendRemoveTimer(Creature* creature, const char* timerKey) = 0;
};
