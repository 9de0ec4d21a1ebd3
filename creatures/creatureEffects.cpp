/*
 * Keeps the effects acting on a creature and offers the step that moves it by an offset. AddEffect
 * takes one reference and RemoveEffect gives it back, and on a server both tell the clients.
 * Elapsed times are advanced separately by AdvanceEffectTimes.
 */
#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "util/log.h"
#include "util/string.h"
#include "world/serverInterface.h"
#include "world/world.h"

void Creature::AddEffect(Effect* effect)
{
    // An effect that already reports its end on a step of zero length is refused before a
    // reference is taken.
    if (effect == nullptr || !effect->Update(0.0f))
    {
        return;
    }
    effect->AddRef();
    mEffects.Add(effect);
    // A push shows as movement in the world snapshots; the clients need no
    // effect for it.
    if (IsRunningOnServer() && mWorld->GetServer() != nullptr && !String::TextEqualsNoCase(effect->GetName(), "Push"))
    {
        mWorld->GetServer()->SendAddEffect(this, effect);
    }
}

void Creature::RemoveEffect(Effect* effect)
{
    if (effect == nullptr)
    {
        return;
    }
    const char* id = mId != nullptr ? mId : "";
    if (!mEffects.Remove(effect))
    {
        LogWarning("Can't remove Effect \"%s\" from Creature \"%s\" (doesn't exist for this creature)",
                   effect->GetName(), id);
        return;
    }
    if (IsRunningOnServer() && mWorld->GetServer() != nullptr)
    {
        mWorld->GetServer()->SendRemoveEffect(this, effect);
    }
    // The effect gets one last step after being marked, and must then report its end; Release
    // comes last because the warning still reads its name.
    effect->mFinished = true;
    if (effect->Update(0.0f))
    {
        LogWarning("Dispelled effect returned true, Effect \"%s\" on Creature \"%s\"", effect->GetName(), id);
    }
    effect->Release();
}

// Returns the first match in list order; a null source accepts an effect from any action.
Effect* Creature::GetEffect(const char* name, Action* source)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (Effect* effect : mEffects)
    {
        if (String::TextEqualsNoCase(effect->GetName(), name) && (source == nullptr || effect->mSource.Get() == source))
        {
            return effect;
        }
    }
    return nullptr;
}

bool Creature::HasEffect(Effect* effect) const
{
    return mEffects.Contains(effect);
}

// Without a world nothing can stand in the way, so the offset is applied whole and 1 is returned.
int Creature::MoveBy(const Vector3& offset)
{
    if (mWorld == nullptr)
    {
        SetPosition(mPosition + offset);
        return 1;
    }
    return mWorld->MoveCreature(this, mPosition + offset, mWorld->mTimeStep);
}

void Creature::AdvanceEffectTimes(float dt)
{
    for (Effect* effect : mEffects)
    {
        // Saved before the addition, so both ends of the step are known: 0.9 and a step of 0.2
        // give 0.9 and 1.1.
        effect->mPreviousElapsed = effect->mElapsed;
        effect->mElapsed += dt;
    }
}
