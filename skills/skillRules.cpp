/*
 * Holds the checks and small steps that skill code shares: guarded arithmetic, effect renewal,
 * usability and range tests, modifier removal, and the opening moves of a blow. The functions keep
 * no state of their own; they work on the action, creature or effect passed in. AngelicArcAction
 * shows a typical path: its range comes from GetArcRange and IsInArcRange, it starts through
 * StartWithOwnScript, and its updates begin with BeginBlowUpdate.
 */
#include "skills/skillRules.h"

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/bonusModifier.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "creatures/item.h"
#include "util/mathHelpers.h"
#include "util/random.h"
#include "util/string.h"
#include "world/world.h"

#include <cmath>

float SafeDivide(float numerator, float denominator, float fallback)
{
    if (denominator == 0.0f || std::isnan(denominator))
    {
        return fallback;
    }
    const float result = numerator / denominator;
    // A tiny denominator can pass the zero test and still overflow to infinity, and a NaN
    // numerator gets this far too.
    return std::isfinite(result) ? result : fallback;
}

uint8_t PackFractionByte(float part, float whole)
{
    // Written as a negation so that a NaN whole fails the test and yields 0.
    if (!(whole > 0.0f))
    {
        return 0;
    }
    // A part of 50 in a whole of 200 scales to 63.75; a part above the whole is held at 255.
    return uint8_t(ClampToUnsigned(part / whole * 255.0f, 255.0f));
}

float RandomFraction()
{
    return float(Rand15()) * (1.0f / 32768.0f);
}

int RandomIndex(int n)
{
    return RandomInt(n);
}

std::vector<SmartPointer<Creature>> CopyCreaturesInRange(World& world, const Sphere& sphere, const char* teamName)
{
    std::vector<SmartPointer<Creature>> copy;
    for (Creature* creature : world.GetCreaturesInRange(sphere, teamName))
    {
        copy.emplace_back(creature);
    }
    return copy;
}

void RenewEffect(Effect* effect, float duration)
{
    if (effect == nullptr)
    {
        return;
    }
    // A duration of -1 marks an effect without end. At 3 seconds elapsed with a duration of 5,
    // renewing for 4 moves the end to 7, while renewing for 1 would give 4 and leaves the 5 alone.
    if (effect->mDuration != -1.0f && effect->mDuration < effect->mElapsed + duration)
    {
        effect->mDuration = effect->mElapsed + duration;
    }
    effect->mFinished = false;
}

Effect* RenewExistingEffect(Creature* creature, const char* name, Action* source, float duration)
{
    Effect* effect = creature != nullptr ? creature->GetEffect(name, source) : nullptr;
    RenewEffect(effect, duration);
    return effect;
}

bool IsPlayingOn(Action* action, Creature* creature)
{
    return creature != nullptr && creature->HasPlayingAction(action->GetName());
}

bool IsUsableWhenNotPlaying(Action* action, Creature* creature)
{
    if (creature == nullptr || creature->HasPlayingAction(action->GetName()))
    {
        return false;
    }
    return action->CanUseBase(creature);
}

bool IsUsableWithMeleeWeapon(Action* action, Creature* creature)
{
    if (creature == nullptr)
    {
        return false;
    }
    Weapon* first = AsWeapon(creature->GetActiveWeapons().first);
    if (first == nullptr || first->mType == WEAPON_RANGED)
    {
        return false;
    }
    return action->CanUseBase(creature);
}

float GetArcRange(Action* action)
{
    return action->mRange - 2.0f;
}

bool IsInArcRange(Action* action, const ActionTarget& target, float range)
{
    Creature* executor = action->GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    Creature* targetCreature = target.GetCreature();
    const Vector3 targetPosition = target.GetPosition();
    const float targetRadius = targetCreature != nullptr ? targetCreature->GetRadius() : target.mRadius;
    Vector3 offset = targetPosition - executor->mPosition;
    const float reach = targetRadius + range;
    if (!(reach * reach > offset.x * offset.x + offset.y * offset.y + offset.z * offset.z))
    {
        return false;
    }
    // Height is dropped after the distance test, so a height difference counts towards the reach
    // but not towards the angle.
    offset.y = 0.0f;
    const float length = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    if (!(length > 0.0f))
    {
        // No direction to compare with the facing.
        return false;
    }
    Vector3 facing = executor->GetDirection();
    facing.y = 0.0f;
    const float facingLength = std::sqrt(facing.x * facing.x + facing.z * facing.z);
    if (!(facingLength > 0.0f))
    {
        return false;
    }
    // The flattened facing may be shorter than 1, hence the division by both lengths. The clamp
    // keeps a rounded cosine such as 1.0000001 from making acos return NaN.
    const float cosine = (offset.x * facing.x + offset.z * facing.z) / (length * facingLength);
    return std::acos(Clamp(cosine, -1.0f, 1.0f)) < 0.1f;
}

bool IsIdlePet(Creature* creature)
{
    if (creature == nullptr || creature->mAi == nullptr || !String::TextEqualsNoCase(creature->mAi, "ProwlerPet"))
    {
        return false;
    }
    return !creature->HasPlayingAction("Attack") && !creature->IsAnimationScriptPlaying("Shriek");
}

bool MirrorChannelOnClient(Action* action, Creature* executor)
{
    if (!action->mEnded && action->mElapsed > action->mCastingTime)
    {
        executor->SetChannelingAction(action);
    }
    // Cleared when this action is the one recorded, so that ending an old channel leaves a newer
    // one in place.
    if (action->mEnded && executor->mChannelingAction == action)
    {
        executor->SetChannelingAction(nullptr);
    }
    return !action->mEnded;
}

void DropBonusModifier(Creature* creature, BonusModifier* modifier)
{
    // The creature may have lost the modifier already, so removal is conditional, but the caller's
    // reference is given up either way.
    if (creature != nullptr && creature->HasBonusModifier(modifier))
    {
        creature->RemoveBonusModifier(modifier);
    }
    modifier->Release();
}

void DropActionModifier(Creature* creature, ActionModifier* modifier)
{
    if (creature != nullptr && creature->HasActionModifier(modifier))
    {
        creature->RemoveActionModifier(modifier);
    }
    modifier->Release();
}

bool StartWithOwnScript(Action& action, Creature* executor, const ActionTarget& target)
{
    if (!action.IsRunningOnServer())
    {
        return true;
    }
    if (!action.StartBase(executor, target))
    {
        return false;
    }
    executor->PlayAnimationScriptByName(action.GetName(), 1.0f);
    return true;
}

Creature* BeginBlowUpdate(Action& action)
{
    Creature* executor = action.GetExecutor();
    if (!action.IsRunningOnServer() || executor == nullptr)
    {
        return nullptr;
    }
    // CheckTargetLost may end the action, so callers test mEnded after this returns.
    if (!action.mEnded && action.mElapsed < action.mCastingTime)
    {
        action.CheckTargetLost();
    }
    return executor;
}
