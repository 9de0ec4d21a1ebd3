/*
 * Burns the creatures around a relic for as long as they stay in range. Each Update first brings
 * mBurning in line with the range tracker, starting and ending the visible effect, and then deals
 * fire damage to everyone on that list, more the closer they are. A carrier who moves takes extra.
 * Leaving the range or removing the relic from the world ends the burning.
 */
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "creatures/effect.h"
#include "server/relic.h"
#include "skills/skillFactories.h"
#include "util/xmlDocument.h"
#include "world/world.h"

#include <algorithm>

FireRelic::FireRelic(World* world, WorldObject* holder) : Relic(world, holder)
{
    if (mCarrier.Get() != nullptr)
    {
        // Gives the movement test in Update a starting point, so that a carrier who has not moved
        // since creation does not pay for moving in the first update.
        mLastCarrierPosition = mCarrier->mPosition;
        FireRelic::OnPickedUp();
    }
}

void FireRelic::OnPickedUp()
{
    MarkCarrier("FireRelic");
}

bool FireRelic::LoadSettings(XMLNode& element)
{
    mDamage = element.GetAttributeFloat("damage");
    mDamageOnMove = element.GetAttributeFloat("damageOnMove");
    mAreaMinDamage = element.GetAttributeFloat("areaMinDamage");
    mAreaMaxDamage = element.GetAttributeFloat("areaMaxDamage");
    mRange = element.GetAttributeFloat("range");
    return true;
}

void FireRelic::StopBurning(Creature* creature)
{
    Effect* burning = creature->GetEffect("Burning", nullptr);
    if (burning != nullptr)
    {
        burning->mFinished = true;
        // Gives the finished effect an update of zero seconds right away, without waiting for its
        // next regular one.
        burning->Update(0.0f);
    }
}

bool FireRelic::Update(float dt)
{
    const Vector3 centre = GetRelicPosition();
    mTracker.Update(mWorld, mRange, centre.x, centre.y, centre.z);
    auto burning = [this](Creature* creature)
    {
        return std::any_of(mBurning.begin(), mBurning.end(),
                           [creature](const SmartPointer<Creature>& held) { return held.Get() == creature; });
    };
    Array<Creature*> inside = mTracker.mInside;
    for (Creature* creature : mTracker.mEntered)
    {
        // A creature that the tracker lists in both places does no harm here: after its first turn
        // in the loop below it is on mBurning and is skipped the second time.
        inside.Add(creature);
    }
    for (Creature* creature : inside)
    {
        if (!creature->IsAlive() || burning(creature))
        {
            continue;
        }
        Effect* effect = CreateEffect("Burning", creature);
        if (effect != nullptr)
        {
            creature->AddEffect(effect);
            effect->Release();
        }
        // Added even when no effect could be created, because this list also decides who takes
        // damage.
        mBurning.emplace_back(creature);
    }
    for (Creature* creature : mTracker.mLeft)
    {
        for (auto it = mBurning.begin(); it != mBurning.end(); ++it)
        {
            if (it->Get() == creature)
            {
                // Keeps the creature alive after the erase has dropped the list's reference to it.
                SmartPointer<Creature> held = *it;
                mBurning.erase(it);
                StopBurning(held.Get());
                break;
            }
        }
    }
    // Taking damage may kill and so change lists: work on a copy.
    std::vector<SmartPointer<Creature>> victims = mBurning;
    for (SmartPointer<Creature>& victim : victims)
    {
        Creature* creature = victim.Get();
        const float distance = RelicDistance(creature->mPosition, centre);
        // A range of zero counts as fully close, which avoids dividing by zero. With range 10 and
        // distance 4 the closeness is 0.6; with area damage from 10 to 50 that makes 10 + 0.6 * 40
        // = 34 per second, or 3.4 for an update of 0.1 seconds. The lower clamp means that a
        // creature at the very edge takes 14 per second in this example, not 10.
        float closeness = mRange > 0.0f ? 1.0f - distance / mRange : 1.0f;
        closeness = std::clamp(closeness, 0.1f, 1.0f);
        float amount = (mAreaMinDamage + closeness * (mAreaMaxDamage - mAreaMinDamage)) * dt;
        if (creature == mCarrier.Get())
        {
            const Vector3 now = creature->mPosition;
            // Any change of position since the last update counts as moving, however small, and
            // the surcharge depends on the time passed, not on the distance covered.
            if (now.x != mLastCarrierPosition.x || now.y != mLastCarrierPosition.y || now.z != mLastCarrierPosition.z)
            {
                mLastCarrierPosition = now;
                amount += dt * mDamageOnMove;
            }
        }
        Damage damage;
        damage.ClearAmounts();
        damage.mFire = amount;
        damage.mLethal = true;
        damage.mCritical = false;
        damage.mKind = 2;
        creature->TakeDamage(damage, nullptr, nullptr, nullptr);
    }
    return true;
}

void FireRelic::OnRemovedFromWorld()
{
    Relic::OnRemovedFromWorld();
    std::vector<SmartPointer<Creature>> burning;
    // The member list is emptied before the effects are ended, so code that runs while they end
    // finds nobody burning.
    burning.swap(mBurning);
    for (SmartPointer<Creature>& creature : burning)
    {
        StopBurning(creature.Get());
    }
}
