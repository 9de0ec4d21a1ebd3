/*
 * Redirects part of the damage dealt to creatures near the relic to the one standing closest to
 * it. Update tracks who is in range, hangs one shared modifier on the affected creatures and picks
 * the nearest as absorber; the modifier's OnAction then moves a share of each hit. Because the
 * modifier is shared, changing its absorber or fraction takes effect for all of its carriers at
 * once. Removal from the world takes the modifier off again and clears the absorber.
 */
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "server/relic.h"
#include "util/xmlDocument.h"
#include "world/world.h"

#include <algorithm>

namespace
{
// Set while an absorbed share is being dealt: that damage is not absorbed
// again, or two absorbers standing in each other's range would hand one hit
// back and forth without end.
thread_local bool tAbsorbing = false;
} // namespace

// Starts without effect: OnAction returns while there is no absorber, and a fraction of zero would
// move nothing.
AbsorbDamageActionModifier::AbsorbDamageActionModifier()
    : ActionModifier("AbsorbDamageActionModifier"), mAbsorber(nullptr), mFraction(0.0f)
{
}

void AbsorbDamageActionModifier::OnAction(Creature* creature, int event, Action*, void* data)
{
    if (event != MODIFIER_DAMAGE_IN || mAbsorber == nullptr || data == nullptr || tAbsorbing)
    {
        return;
    }
    Damage* incoming = static_cast<Damage*>(data);
    // Pure damage is left whole with its victim.
    if (incoming->mKind == DAMAGE_PURE)
    {
        return;
    }
    // The share is moved, not copied: the victim keeps the rest.
    Damage share;
    share.ClearAmounts();
    share.mLethal = true;
    share.mKind = DAMAGE_WEAPON;
    // The total must be read before Scale reduces it. For a hit of 80 and a fraction of 0.25, the
    // absorber takes 20 and the victim keeps 80 * 0.75 = 60. The share arrives as magic damage
    // whatever the hit was made of.
    share.mMagic = incoming->Total() * mFraction;
    incoming->Scale(1.0f - mFraction);
    // A local copy, so the script below names the creature that took the share even if TakeDamage
    // leads to a change of mAbsorber.
    Creature* absorber = mAbsorber;
    tAbsorbing = true;
    absorber->TakeDamage(share, nullptr, nullptr, nullptr);
    tAbsorbing = false;

    // The script plays on the victim and is aimed at the absorber.
    ActionTarget target;
    target.mKind = TARGET_ENEMY;
    target.mCreature = absorber;
    PlayRelicScript(creature, "AbsorbedDamage", target);
}

SympathyRelic::SympathyRelic(World* world, WorldObject* holder)
    : Relic(world, holder), mModifier(new AbsorbDamageActionModifier())
{
    if (mCarrier.Get() != nullptr)
    {
        SympathyRelic::OnPickedUp();
    }
}

SympathyRelic::~SympathyRelic()
{
    // Creatures may still hold references to the modifier, so it can outlive the relic. Without an
    // absorber it then does nothing.
    mModifier->mAbsorber = nullptr;
    mModifier->Release();
}

void SympathyRelic::OnPickedUp()
{
    MarkCarrier("SympathyRelic");
}

bool SympathyRelic::LoadSettings(XMLNode& element)
{
    mAffectsAllies = element.GetAttributeBool("affectsAllies");
    mAffectsEnemies = element.GetAttributeBool("affectsEnemies");
    mPercentDamageAbsorbed = element.GetAttributeFloat("percentDamageAbsorbed");
    mRange = element.GetAttributeFloat("range");
    // The modifier has its own copy of the fraction, as it does not know the relic.
    mModifier->mFraction = mPercentDamageAbsorbed;
    return true;
}

bool SympathyRelic::IsAffected(Creature* creature)
{
    if (!creature->IsAlive())
    {
        return false;
    }
    Creature* absorber = mAbsorber.Get();
    // Before there is an absorber, sides cannot be compared, so any living creature qualifies.
    // This is how the first absorber gets chosen.
    if (absorber == nullptr)
    {
        return true;
    }
    // With both flags set, all living creatures count, neutral ones included; with one flag, only
    // that side as seen from the current absorber.
    return (mAffectsAllies && (mAffectsEnemies || creature->IsAlly(absorber))) ||
           (mAffectsEnemies && creature->IsEnemy(absorber));
}

void SympathyRelic::RemoveAffected(Creature* creature)
{
    for (auto it = mAffected.begin(); it != mAffected.end(); ++it)
    {
        if (it->Get() == creature)
        {
            // The copy keeps the creature alive after erase has dropped the list's reference.
            // Erase also invalidates the iterator, hence the return right after it.
            SmartPointer<Creature> held = *it;
            mAffected.erase(it);
            // A creature that left the world has let go of its hooks already.
            if (held->HasActionModifier(mModifier))
            {
                held->RemoveActionModifier(mModifier);
            }
            return;
        }
    }
}

bool SympathyRelic::Update(float)
{
    const Vector3 centre = GetRelicPosition();
    mTracker.Update(mWorld, mRange, centre.x, centre.y, centre.z);
    // Works on a copy, so that newcomers can be added without changing the tracker's own list.
    Array<Creature*> inside = mTracker.mInside;
    for (Creature* creature : mTracker.mEntered)
    {
        inside.Add(creature);
    }
    Creature* nearest = nullptr;
    float nearestDistance = 1e8f;
    for (Creature* creature : inside)
    {
        // Sides are judged against the absorber of the previous update, since mAbsorber changes
        // only after this loop.
        if (!IsAffected(creature))
        {
            continue;
        }
        const float distance = RelicDistance(creature->mPosition, centre);
        if (distance < nearestDistance)
        {
            nearestDistance = distance;
            nearest = creature;
        }
        // A creature is listed once at most, so it gets the modifier once and a hit is not split
        // twice.
        const bool listed =
            std::any_of(mAffected.begin(), mAffected.end(),
                        [creature](const SmartPointer<Creature>& held) { return held.Get() == creature; });
        if (!listed)
        {
            mAffected.emplace_back(creature);
            creature->AddActionModifier(mModifier);
        }
    }
    for (Creature* creature : mTracker.mLeft)
    {
        RemoveAffected(creature);
    }
    // Null when nobody qualified, which also turns the shared modifier off below. The new absorber
    // may have received the modifier in the loop above, so it can be taken off only now.
    mAbsorber = nearest;
    // The absorber never carries the modifier itself.
    if (nearest != nullptr)
    {
        RemoveAffected(nearest);
    }
    mModifier->mAbsorber = mAbsorber.Get();
    return true;
}

void SympathyRelic::OnRemovedFromWorld()
{
    Relic::OnRemovedFromWorld();
    std::vector<SmartPointer<Creature>> affected;
    // The swap empties the relic's list before any hook is removed, while the local smart pointers
    // keep the creatures valid until the loop is done.
    affected.swap(mAffected);
    for (SmartPointer<Creature>& creature : affected)
    {
        if (creature->HasActionModifier(mModifier))
        {
            creature->RemoveActionModifier(mModifier);
        }
    }
    mAbsorber = nullptr;
    mModifier->mAbsorber = nullptr;
}
