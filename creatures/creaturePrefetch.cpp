/*
 * Turns a creature and a step number into cache hints, going one level of pointers deeper with
 * each step. A step follows pointers held in blocks that earlier steps asked for, so the steps
 * should run in rising order with other work between them. Run out of order they still change
 * nothing, but the reads here then wait for memory themselves.
 */
#include "creatures/creaturePrefetch.h"

#include "creatures/action.h"
#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "creatures/creatureController.h"
#include "creatures/creatureModel.h"
#include "creatures/effect.h"
#include "creatures/item.h"
#include "platform/rigging/model.h"
#include "platform/rigging/riggingMixer.h"

#include <cstddef>

namespace
{
// The distance between hints, matching the cache line of common processors: a block of 200 bytes
// gets four, at offsets 0, 64, 128 and 192.
constexpr size_t kLine = 64;

void PrefetchBlock(const void* block, size_t size)
{
    const char* bytes = static_cast<const char*>(block);
    for (size_t offset = 0; offset < size; offset += kLine)
        __builtin_prefetch(bytes + offset);
}

// Fetches the list's own storage, which for a list of pointers is the pointers and not what they
// point to.
template <class T> void PrefetchBuffer(const Array<T>& list)
{
    if (!list.IsEmpty())
        PrefetchBlock(list.GetData(), list.Size() * sizeof(T));
}

// Reads every pointer of the list, so PrefetchBuffer should have asked for its storage a step
// earlier.
template <class T> void PrefetchEach(const Array<T*>& list, size_t size)
{
    for (const T* element : list)
        PrefetchBlock(element, size);
}
} // namespace

void PrefetchCreatureForUpdate(const Creature* creature, int step)
{
    // Step 0 reads nothing of the creature: its block is not there yet.
    if (step == 0)
    {
        PrefetchBlock(creature, sizeof(Creature));
        return;
    }
    const CreatureModel* model = creature->mModel;
    switch (step)
    {
    case 1:
        PrefetchBuffer(creature->mOwnActions);
        PrefetchBuffer(creature->mPlayingActions);
        PrefetchBuffer(creature->mEffects);
        PrefetchBuffer(creature->mPlayingScripts);
        PrefetchBuffer(creature->mSkillActions);
        PrefetchBuffer(creature->mActionModifiers);
        // Empty slots are null. An item gets one hint, for its first line only.
        for (const Item* item : creature->mSlots)
            if (item != nullptr)
                __builtin_prefetch(item);
        if (creature->mController != nullptr)
            __builtin_prefetch(creature->mController);
        // The whole model is fetched because the next step reads the table addresses and mModel
        // inside it.
        if (model != nullptr)
            PrefetchBlock(model, sizeof(CreatureModel));
        break;
    case 2:
        // The cooldown of every prototype is counted down; the first line
        // holds what most questions about an action read.
        for (const Action* action : creature->mOwnActions)
        {
            __builtin_prefetch(action);
            // The cooldown may lie on another line than the start of the action, hence a second
            // hint.
            __builtin_prefetch(&action->mRemainingCooldown);
        }
        // Playing actions, effects and scripts are fetched whole, unlike the prototypes above,
        // which get two lines each.
        PrefetchEach(creature->mPlayingActions, sizeof(Action));
        PrefetchEach(creature->mEffects, sizeof(Effect));
        PrefetchEach(creature->mPlayingScripts, sizeof(AnimationScript));
        if (model != nullptr)
        {
            model->PrefetchLookups();
            if (model->mModel != nullptr)
                PrefetchBlock(model->mModel, sizeof(Model));
        }
        break;
    // Takes step 3 and any other number not handled above.
    default:
        // The animations the model plays, asked whether they block.
        if (model != nullptr && model->mModel != nullptr)
        {
            model->mModel->GetMixer()->AnyPlaying(
                [](const RiggingAnimation& animation)
                {
                    __builtin_prefetch(&animation);
                    // Answering false lets the walk go on to the next animation; the overall
                    // result is not used.
                    return false;
                });
        }
        break;
    }
}

// A narrower set than the full update's: two lists and the elapsed time of each entry.
void PrefetchCreatureForTimes(const Creature* creature, int step)
{
    switch (step)
    {
    case 0:
        __builtin_prefetch(&creature->mPlayingActions);
        __builtin_prefetch(&creature->mEffects);
        break;
    case 1:
        PrefetchBuffer(creature->mPlayingActions);
        PrefetchBuffer(creature->mEffects);
        break;
    case 2:
        // Only the address of mElapsed is worked out from the pointer, so the action itself is not
        // read here.
        for (const Action* action : creature->mPlayingActions)
            __builtin_prefetch(&action->mElapsed);
        for (const Effect* effect : creature->mEffects)
            __builtin_prefetch(&effect->mElapsed);
        break;
    // Step 3 has nothing left to fetch, but is accepted so that both functions can be driven with
    // the same number of steps.
    default:
        break;
    }
}
