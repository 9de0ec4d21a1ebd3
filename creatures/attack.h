#pragma once

#include "creatures/action.h"
#include "creatures/damage.h"
#include "util/math/vector3.h"

// The weapon swing every creature owns, and the base of the weapon skills.
// The prototype's start fixes the swing time and when the blows land; the
// clone rolls how much of each blow lands on its first update, then delivers
// one blow (two for an ambidextrous creature with a weapon in each hand, or
// none) at its hit times and ends after the last. A client only mirrors the
// swing: its clone ends in its first update and computes no damage.
class Attack : public Action
{
public:
    explicit Attack(const char* name = "Attack");

    // "Attack" or "Action", exactly.
    bool IsA(const char* typeName) const override;
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    // Within reach (three dimensions) and facing the target closely.
    bool IsInRange(const ActionTarget& target) override;
    // The weapons' reach when the attack has no range of its own, else the
    // executor's radius plus that range.
    float GetRange() override;

    void CopyTo(Attack& clone) const;
    // The swing's damage; the first active weapon's while none is set.
    Damage& GetDamage();
    // The swing's attack rating; the executor's while none is set.
    float GetAttackRating();

    // Stores the share of one blow that lands on the defender in mHitFactor:
    // from the attack rating against the defender's defence, which drops
    // (to a quarter straight from behind) outside its front arc when the
    // attack uses the arc.
    static void RollDamageFactor(Attack* attack, Creature* defender);

    // The defender's front arc lowers its defence.
    bool mUsesFrontArc;
    // -1 until first asked.
    float mAttackRating;
    // Seconds after the start when the (first) blow lands.
    float mHitTime;
    // The second blow of a two-weapon swing; -1 for a single blow.
    float mSecondHitTime;
    // The share of each blow that lands (0 = miss).
    float mHitFactor;
    float mSecondHitFactor;
    // Unset while its physical parts sum to less than 0.
    Damage mDamage;
    // For the weapon skills' own use.
    Vector3 mRecordedPosition;

private:
    // The clone rolled its factors.
    bool mRolled;
};

// Lands one blow of an attack on its defender (server only): the modifiers
// of both sides hear of the hit or the miss and may change the factor; a
// blow that lands goes through the defender's damage and tires its defence.
void DeliverAttack(Attack* attack, Creature* defender);

// The creature is the prowler's pet (by id, without regard to case).
bool IsProwlerPet(Creature* creature);
