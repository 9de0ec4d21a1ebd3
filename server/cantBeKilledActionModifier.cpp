/*
 * Clears the lethal flag on damage coming in, leaving its other fields untouched.
 */
#include "server/cantBeKilledActionModifier.h"

#include "creatures/damage.h"

void CantBeKilledActionModifier::OnAction(Creature*, int event, Action*, void* data)
{
    if (event == MODIFIER_DAMAGE_IN && data != nullptr)
    {
        static_cast<Damage*>(data)->mLethal = false;
    }
}
