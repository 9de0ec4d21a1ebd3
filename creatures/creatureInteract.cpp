#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/creatureCallback.h"
#include "world/compoundObject.h"
#include "world/gameMode.h"
#include "world/world.h"

// The interaction itself is the callbacks' business (relics, gates); this
// only decides whether the creature may start one now.
bool Creature::InteractWith(CompoundObject* object)
{
    Action* interact = GetAction("Interact");
    if (object == nullptr || interact == nullptr || !interact->CanUse(this))
    {
        return false;
    }
    if (mActionLockTime > 0.0f)
    {
        return false;
    }
    if (mWorld != nullptr && mWorld->mGameMode != nullptr && !mWorld->mGameMode->StartInteraction(this, object))
    {
        return false;
    }
    if (!object->CanInteract(this))
    {
        return false;
    }
    CompoundObject* subject = object;
    CallCreatureCallbacks(CALLBACK_INTERACT, &subject);
    return true;
}
