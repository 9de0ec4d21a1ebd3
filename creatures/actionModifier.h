#pragma once

#include "util/sharedObject.h"

class Action;
class Creature;

// What an action modifier is told about; the data pointer's meaning is fixed
// by the code.
enum ActionModifierEvent
{
    // On the user, once a started action's clone plays. Data: null.
    MODIFIER_ACTION_STARTED = 0,
    // On the attacker, when a swing's hit factor is not 0. Data: null.
    MODIFIER_ATTACK_HIT = 2,
    // On the defender, right after MODIFIER_ATTACK_HIT. Data: null.
    MODIFIER_HIT_TAKEN = 3,
    // On the attacker, when the hit factor is 0. Data: null.
    MODIFIER_ATTACK_MISSED = 4,
    // On the defender, right after MODIFIER_ATTACK_MISSED. Data: null.
    MODIFIER_MISS_TAKEN = 5,
    // On the attacker, before the defender's defence. Data: Damage*, may be changed.
    MODIFIER_DAMAGE_OUT = 6,
    // On the defender, after its defence. Data: Damage*, may be changed.
    MODIFIER_DAMAGE_IN = 7,
    // On the attacker, after MODIFIER_DAMAGE_IN. Data: Damage*.
    MODIFIER_DAMAGE_DEALT = 8,
};

// A hook that hears of its creature's action starts, attacks and damage and
// may change the damage or an attack's hit factor on the way. The virtual
// order after SharedObject's two slots is OnAction.
class ActionModifier : public SharedObject
{
public:
    // The name is the class's fixed text; it is not copied.
    explicit ActionModifier(const char* name) : mName(name) {}

    virtual void OnAction(Creature* creature, int event, Action* action, void* data) = 0;

    const char* GetName() const { return mName; }

    const char* mName;
};
