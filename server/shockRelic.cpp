/*
 * Stuns creatures around the relic in pulses at random intervals. Each cycle of Update decides
 * shortly before the pulse whether it will stun, plays the warning animation if so, and at the
 * pulse applies a stun that is longer the closer a creature stands. The mArmed flag keeps that
 * decision to one per cycle, and mStunThisPulse carries it to the pulse.
 */
#include "creatures/creature.h"
#include "server/relic.h"
#include "util/random.h"
#include "util/xmlDocument.h"
#include "world/compoundObject.h"
#include "world/world.h"

#include <algorithm>

ShockRelic::ShockRelic(World* world, WorldObject* holder) : Relic(world, holder)
{
    if (mCarrier.Get() != nullptr)
    {
        // A relic created in a carrier's hands is marked at once. The qualified name calls this
        // class's version directly.
        ShockRelic::OnPickedUp();
    }
}

void ShockRelic::OnPickedUp()
{
    MarkCarrier("ShockRelic");
}

bool ShockRelic::LoadSettings(XMLNode& element)
{
    mPulseMinInterval = element.GetAttributeFloat("pulseMinInterval");
    mPulseMaxInterval = element.GetAttributeFloat("pulseMaxInterval");
    mStunMinDuration = element.GetAttributeFloat("stunMinDuration");
    mStunMaxDuration = element.GetAttributeFloat("stunMaxDuration");
    // Compared with a random fraction in Update, so despite its name the value is a fraction: 0.25
    // means one pulse in four.
    mPercentStunChance = element.GetAttributeFloat("percentStunChance");
    mRange = element.GetAttributeFloat("range");
    return true;
}

bool ShockRelic::Update(float dt)
{
    // Zero means that no interval has been drawn yet. It is drawn here and not in the constructor,
    // because LoadSettings supplies the bounds later.
    if (mNextPulse == 0.0f)
    {
        mNextPulse = RelicDraw(mPulseMinInterval, mPulseMaxInterval);
    }
    mTime += dt;
    // The warning two seconds ahead decides whether the pulse stuns, so the
    // clients see it coming.
    if (mArmed && mTime >= mNextPulse - 2.0f)
    {
        mArmed = false;
        mStunThisPulse = float(Rand15()) * (1.0f / 32768.0f) < mPercentStunChance;
        if (mStunThisPulse)
        {
            if (mCarrier.Get() != nullptr)
            {
                mCarrier->PlayAnimationScriptByName("StunPulse", 1.0f);
            }
            else if (mGroundObject.Get() != nullptr)
            {
                mGroundObject->StartAnimationByName("StunPulse", 0.0f);
            }
        }
    }
    if (mTime >= mNextPulse)
    {
        mTime = 0.0f;
        mNextPulse = RelicDraw(mPulseMinInterval, mPulseMaxInterval);
        mArmed = true;
        if (mStunThisPulse)
        {
            const Vector3 centre = GetRelicPosition();
            Array<Creature*> found = mWorld->GetCreaturesInRange(Sphere(centre, mRange), nullptr);
            for (Creature* creature : found)
            {
                if (!creature->IsAlive() || creature->mStatic || creature->ResistsStun("ShockRelic"))
                {
                    continue;
                }
                // Closeness is 1 at the centre and 0 at the edge. With a range of 10, a creature
                // 2.5 away gets 0.75; between durations of 1 and 3 seconds that makes 1 + 0.75 * 2
                // = 2.5. A range of zero skips the division, and the clamp keeps the duration
                // within its bounds for creatures beyond the edge.
                float closeness = mRange > 0.0f ? 1.0f - RelicDistance(creature->mPosition, centre) / mRange : 1.0f;
                closeness = std::clamp(closeness, 0.0f, 1.0f);
                ExtendRelicEffect(creature, "Stun",
                                  mStunMinDuration + closeness * (mStunMaxDuration - mStunMinDuration));
            }
        }
    }
    return true;
}
