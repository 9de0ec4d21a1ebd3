/*
 * Grants bonus damage in two steps: when a plain attack starts on the server, it is listed if mana
 * and stamina suffice, and when that same attack deals damage, the bonus is added and the entry
 * removed. Actions with other names are ignored.
 */
#include "skills/prowler/prowlActionModifier.h"

#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "util/string.h"

#include <algorithm>

ProwlActionModifier::ProwlActionModifier(float manaCostPerShot, float staminaCostPerShot, float damageBonus)
    : ActionModifier("ProwlActionModifier"), mManaCostPerShot(manaCostPerShot), mStaminaCostPerShot(staminaCostPerShot),
      mDamageBonus(damageBonus)
{
}

void ProwlActionModifier::OnAction(Creature* creature, int event, Action* action, void* data)
{
    if (action == nullptr || creature == nullptr || !String::TextEqualsNoCase(action->GetName(), "Attack"))
    {
        return;
    }
    // Shots that are over keep no place in the list.
    std::erase_if(mStrongShots, [](const SmartPointer<Action>& shot) { return shot->HasEnded(); });
    if (event == MODIFIER_ACTION_STARTED && action->IsRunningOnServer())
    {
        // The shot has paid for itself already: what is left must cover one
        // more.
        if (creature->mMana.current >= mManaCostPerShot && creature->mStamina.current >= mStaminaCostPerShot)
        {
            mStrongShots.emplace_back(action);
        }
        return;
    }
    // Only for this event is data treated as a Damage below.
    if (event != MODIFIER_DAMAGE_OUT || data == nullptr)
    {
        return;
    }
    auto strong = std::find_if(mStrongShots.begin(), mStrongShots.end(),
                               [action](const SmartPointer<Action>& shot) { return shot.Get() == action; });
    if (strong == mStrongShots.end())
    {
        return;
    }
    static_cast<Damage*>(data)->AddPhysical(mDamageBonus);
    // Removing the entry limits the bonus to the first damage of the shot.
    mStrongShots.erase(strong);
}
