/*
 * Roots a creature to the spot and hurts it until the effect finishes. The constructor raises the
 * creature's mImmobilized count on the server, Update deals the damage and watches the distance
 * from the anchor, and LetGo lowers the count from Update or the destructor, whichever comes
 * first.
 */
#include "skills/witch/ensnareEffect.h"

#include "creatures/creature.h"
#include "creatures/damage.h"

EnsnareEffect::EnsnareEffect(Creature* creature, Action* source)
    : Effect("Ensnare", creature, source), mAnchor(creature->mPosition)
{
    if (!IsRunningOnServer())
    {
        return;
    }
    ++creature->mImmobilized;
    mHolding = true;
    creature->PlayAnimationScriptByName("EnsnareEffect", 1.0f);
}

EnsnareEffect::~EnsnareEffect()
{
    LetGo();
}

void EnsnareEffect::LetGo()
{
    Creature* creature = mCreature.Get();
    // mImmobilized is a count, so lowering it twice would undo a hold that something else had
    // placed; mHolding pairs one lowering with one raising.
    if (!mHolding || creature == nullptr)
    {
        return;
    }
    --creature->mImmobilized;
    mHolding = false;
}

bool EnsnareEffect::Update(float dt)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return !mFinished;
    }
    if (!mFinished)
    {
        const Vector3 offset = creature->mPosition - mAnchor;
        // Squared distance against 0.5 squared: a shift of 0.3 on two axes gives 0.18 and holds,
        // 0.4 on both gives 0.32 and frees.
        if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z > 0.25f)
        {
            mFinished = true;
        }
        else if (mDamagePerSecond > 0.0f && dt > 0.0f)
        {
            Damage damage;
            // The damage is split evenly over three components: 30 per second over 0.1 seconds
            // gives 1 + 1 + 1 = 3.
            const float part = dt * mDamagePerSecond * 0.33333334f;
            damage.mPhysical = Vector3(part, part, part);
            damage.mLethal = true;
            damage.mKind = DAMAGE_PURE;
            creature->TakeDamage(damage, nullptr, mSource.Get(), nullptr);
        }
    }
    if (mFinished)
    {
        // Once only: a finished effect may be updated again when dispelled.
        if (mHolding)
        {
            LetGo();
            creature->StopAnimationScript("EnsnareEffect");
        }
        return false;
    }
    return true;
}
