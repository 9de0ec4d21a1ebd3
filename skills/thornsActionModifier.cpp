/*
 * Answers incoming damage on the server: it filters out everything but close weapon attacks, then
 * sends a scaled copy plus a fixed amount to the attacker.
 */
#include "skills/thornsActionModifier.h"

#include "creatures/action.h"
#include "creatures/attack.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "creatures/item.h"

#include <initializer_list>

ThornsActionModifier::ThornsActionModifier(const char* name, Action* source) : ActionModifier(name), mSource(source) {}

void ThornsActionModifier::OnAction(Creature* creature, int event, Action* action, void* data)
{
    if (action == nullptr || data == nullptr || event != MODIFIER_DAMAGE_IN || !action->IsRunningOnServer())
    {
        return;
    }
    const Damage& incoming = *static_cast<Damage*>(data);
    if (incoming.mKind == DAMAGE_PURE || !action->IsA("Attack"))
    {
        return;
    }
    Creature* attacker = action->GetExecutor();
    if (attacker == nullptr || attacker == creature)
    {
        return;
    }
    const Creature::ActiveWeapons weapons = attacker->GetActiveWeapons();
    // A ranged weapon in either hand rules out the return, whichever hand struck.
    for (Item* item : {weapons.first, weapons.second})
    {
        const Weapon* weapon = AsWeapon(item);
        if (weapon != nullptr && weapon->mType == WEAPON_RANGED)
        {
            return;
        }
    }
    Attack* attack = static_cast<Attack*>(action);
    if (attack->GetRange() > 6.0f || attack->mDamage.mKind != DAMAGE_WEAPON)
    {
        return;
    }
    Damage returned = incoming;
    returned.mKind = DAMAGE_DIRECT;
    returned.Scale(mPercentReturned);
    // The fixed amount is split evenly over the three physical parts after scaling, so the
    // fraction does not shrink it: parts of 10 each with a fraction of 0.2 and a fixed 6 become 10
    // x 0.2 + 2 = 4 each.
    const float third = mFixedReturned / 3.0f;
    returned.mPhysical.x += third;
    returned.mPhysical.y += third;
    returned.mPhysical.z += third;
    attacker->TakeDamage(returned, creature, mSource.Get(), nullptr);
}
