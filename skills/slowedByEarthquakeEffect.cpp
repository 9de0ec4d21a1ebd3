/*
 * Keeps a creature's movement slow matched to its distance from a quake. On the server, Update
 * makes the modifier, asks ComputeSlow for the present value and refreshes the creature's
 * attributes when that value changes. Once the effect is finished, or when it is destroyed, Detach
 * takes the modifier off and drops the quake.
 */
#include "skills/slowedByEarthquakeEffect.h"

#include "creatures/creature.h"
#include "skills/skillRules.h"
#include "skills/slowBonusModifier.h"
#include "util/mathHelpers.h"

#include <cmath>

SlowedByEarthquakeEffect::SlowedByEarthquakeEffect(Creature* creature, Action* source)
    : Effect("SlowedByEarthquake", creature, source), mModifier(nullptr), mRadius(0.0f), mCentreSlow(0.0f),
      mEdgeSlow(0.0f)
{
}

SlowedByEarthquakeEffect::~SlowedByEarthquakeEffect()
{
    Detach();
}

void SlowedByEarthquakeEffect::Detach()
{
    if (mModifier != nullptr)
    {
        Creature* creature = mCreature.Get();
        if (creature != nullptr && creature->HasBonusModifier(mModifier))
        {
            creature->RemoveBonusModifier(mModifier);
        }
        mModifier->Release();
        mModifier = nullptr;
    }
    mQuake = nullptr;
}

float SlowedByEarthquakeEffect::ComputeSlow(float distance, bool hasEarthquake) const
{
    if (hasEarthquake)
    {
        return mEdgeSlow * 0.5f;
    }
    // A quake without a radius slows as at its edge.
    const float f = Saturate(SafeDivide(distance, mRadius, 1.0f));
    // Blends linearly from centre to edge: with slows of 0.6 and 0.2 and a radius of 10, a
    // distance of 5 gives f = 0.5 and a slow of 0.4.
    return mCentreSlow + f * (mEdgeSlow - mCentreSlow);
}

bool SlowedByEarthquakeEffect::Update(float)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer())
    {
        return !mFinished;
    }
    if (mFinished)
    {
        Detach();
        return false;
    }
    if (mModifier == nullptr)
    {
        mModifier = new SlowBonusModifier("SlowedByEarthquakeBonusModifier", 0.0f);
        creature->AddBonusModifier(mModifier);
    }
    // Without a quake the distance stays 0, which reads as its centre.
    float distance = 0.0f;
    if (WorldObject* quake = mQuake.Get())
    {
        const Vector3 offset = quake->GetPosition() - creature->mPosition;
        distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    }
    const float slow = ComputeSlow(distance, creature->GetEffect("Earthquake", nullptr) != nullptr);
    // Recalculating is skipped while the slow is unchanged, as for a creature standing still.
    if (slow != mModifier->mValue)
    {
        mModifier->mValue = slow;
        creature->RecalculateAttributes();
    }
    return true;
}
