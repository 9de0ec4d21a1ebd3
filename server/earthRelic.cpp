/*
 * Runs a relic that swings between waiting and quaking, both for times driven by its settings.
 * While it quakes, creatures in range are slowed and eruptions at random points near the relic
 * knock creatures down. Update drives the timers and calls UpdateSlowedCreatures, which adds or
 * lifts the slowing according to mQuaking and records in mSlowed who has it. Removal from the
 * world ends the quake through that same path.
 */
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "server/relic.h"
#include "skills/slowedByEarthquakeEffect.h"
#include "util/xmlDocument.h"
#include "world/world.h"

EarthRelic::EarthRelic(World* world, WorldObject* holder) : Relic(world, holder)
{
    // A relic that is created with a carrier already is marked here. The class is named in the
    // call because a virtual call in a constructor does not reach a more derived class anyway.
    if (mCarrier.Get() != nullptr)
    {
        EarthRelic::OnPickedUp();
    }
}

void EarthRelic::OnPickedUp()
{
    MarkCarrier("EarthRelic");
}

bool EarthRelic::LoadSettings(XMLNode& element)
{
    mQuakeIntervalMin = element.GetAttributeFloat("quakeIntervalMin");
    mQuakeIntervalMax = element.GetAttributeFloat("quakeIntervalMax");
    mQuakeDuration = element.GetAttributeFloat("quakeDuration");
    mRange = element.GetAttributeFloat("range");
    mSlowPercentMin = element.GetAttributeFloat("slowPercentMin");
    mSlowPercentMax = element.GetAttributeFloat("slowPercentMax");
    mNukeIntervalMin = element.GetAttributeFloat("nukeIntervalMin");
    mNukeIntervalMax = element.GetAttributeFloat("nukeIntervalMax");
    mNukeRangeMin = element.GetAttributeFloat("nukeRangeMin");
    mNukeRangeMax = element.GetAttributeFloat("nukeRangeMax");
    mNukeKnockdownRange = element.GetAttributeFloat("nukeKnockdownRange");
    mNukeKnockdownDuration = element.GetAttributeFloat("nukeKnockdownDuration");
    return true;
}

bool EarthRelic::Update(float dt)
{
    // A zero means that the next time has not been drawn yet. The code below puts both values back
    // to zero after use, which makes the following update draw new ones.
    if (mNextQuake == 0.0f)
    {
        mNextQuake = RelicDraw(mQuakeIntervalMin, mQuakeIntervalMax);
    }
    if (mNextEruption == 0.0f)
    {
        mNextEruption = RelicDraw(mNukeIntervalMin, mNukeIntervalMax);
    }
    // Eruption time runs only during a quake and is not reset when one ends, so it adds up across
    // quakes. With an eruption due after 10 seconds and quakes of 6, the first comes 4 seconds
    // into the second quake.
    if (mQuaking)
    {
        mEruptionTime += dt;
        if (mEruptionTime >= mNextEruption)
        {
            Erupt();
            mEruptionTime = 0.0f;
            mNextEruption = 0.0f;
        }
        mQuakeLeft -= dt;
        if (mQuakeLeft < 0.0f)
        {
            // The flag is cleared before UpdateSlowedCreatures runs below, so the slowing is
            // lifted in the same update that ends the quake. The wait for the next one counts from
            // here, because mQuakeTime stands still while quaking.
            mQuaking = false;
            mQuakeTime = 0.0f;
            mNextQuake = 0.0f;
        }
        UpdateSlowedCreatures();
        return true;
    }
    mQuakeTime += dt;
    if (mQuakeTime >= mNextQuake)
    {
        // The first creatures are slowed in the next update, as this branch does not reach
        // UpdateSlowedCreatures. Without a creature to play the script the quake still runs, just
        // without it.
        mQuaking = true;
        mQuakeLeft = mQuakeDuration;
        Creature* scripter = GetRelicScriptCreature(this);
        if (scripter != nullptr)
        {
            ActionTarget target;
            target.mKind = TARGET_AREA;
            target.mRadius = 0.0f;
            target.mPosition = scripter->mPosition;
            PlayRelicScript(scripter, "Earthquake", target);
        }
    }
    return true;
}

void EarthRelic::Erupt()
{
    Vector3 point = GetRelicPosition();
    point.x += RelicDraw(mNukeRangeMin, mNukeRangeMax) * 2.0f - mNukeRangeMax;
    point.z += RelicDraw(mNukeRangeMin, mNukeRangeMax) * 2.0f - mNukeRangeMax;
    // The ground height is looked up after x and z have moved, so that it belongs to the eruption
    // point and not to the relic's own place.
    point.y = mWorld->GetHeight(point);

    Creature* scripter = GetRelicScriptCreature(this);
    if (scripter != nullptr)
    {
        ActionTarget target;
        target.mKind = TARGET_AREA;
        target.mRadius = mNukeKnockdownRange;
        target.mPosition = point;
        PlayRelicScript(scripter, "DirtExplosion", target);
    }
    // The query's list is refilled by any later query: copy it first.
    Array<Creature*> found = mWorld->GetCreaturesInRange(Sphere(point, mNukeKnockdownRange), nullptr);
    for (Creature* creature : found)
    {
        if (creature->IsAlive() && !creature->ResistsStun("EarthRelic"))
        {
            ExtendRelicEffect(creature, "Knockdown", mNukeKnockdownDuration);
        }
    }
}

bool EarthRelic::IsSlowed(const Creature* creature) const
{
    for (const SmartPointer<Creature>& slowed : mSlowed)
    {
        if (slowed.Get() == creature)
        {
            return true;
        }
    }
    return false;
}

void EarthRelic::StopSlowing(Creature* creature)
{
    if (Effect* slow = creature->GetEffect("SlowedByEarthquake", nullptr))
    {
        slow->mFinished = true;
    }
}

void EarthRelic::UpdateSlowedCreatures()
{
    // With no quake running, everyone is released. The list is swapped out first, so mSlowed is
    // already empty while the effects are being ended. The tracker is not updated between quakes,
    // so its lists are cleared rather than left out of date for the next one.
    if (!mQuaking)
    {
        std::vector<SmartPointer<Creature>> slowed;
        slowed.swap(mSlowed);
        for (SmartPointer<Creature>& creature : slowed)
        {
            StopSlowing(creature.Get());
        }
        mTracker.mInside.Clear();
        mTracker.mEntered.Clear();
        mTracker.mLeft.Clear();
        return;
    }
    const Vector3 centre = GetRelicPosition();
    mTracker.Update(mWorld, mRange, centre.x, centre.y, centre.z);
    Array<Creature*> inside = mTracker.mInside;
    for (Creature* creature : mTracker.mEntered)
    {
        // Creatures that have just entered are added unless the tracker lists them as inside
        // already, so each is looked at once.
        if (!inside.Contains(creature))
        {
            inside.Add(creature);
        }
    }
    for (Creature* creature : inside)
    {
        // The whole list is gone through every update, not just the new arrivals, so a creature
        // that was dead when it came into range is slowed once it lives again. IsSlowed prevents a
        // second effect on the same creature.
        if (!creature->IsAlive() || IsSlowed(creature))
        {
            continue;
        }
        SlowedByEarthquakeEffect* slow = new SlowedByEarthquakeEffect(creature, nullptr);
        slow->mQuake = this;
        slow->mRadius = mRange;
        slow->mCentreSlow = mSlowPercentMin;
        slow->mEdgeSlow = mSlowPercentMax;
        creature->AddEffect(slow);
        // Gives back the reference that came with creating the effect, so slow must not be used
        // after this line.
        slow->Release();
        mSlowed.emplace_back(creature);
    }
    for (Creature* creature : mTracker.mLeft)
    {
        for (auto it = mSlowed.begin(); it != mSlowed.end(); ++it)
        {
            if (it->Get() == creature)
            {
                // Erasing the entry drops the list's reference, so this copy keeps the creature
                // alive until its effect has been ended. The erase also invalidates the iterator,
                // hence the break.
                SmartPointer<Creature> held = *it;
                mSlowed.erase(it);
                StopSlowing(held.Get());
                break;
            }
        }
    }
}

void EarthRelic::OnRemovedFromWorld()
{
    Relic::OnRemovedFromWorld();
    // Must come before the call below: while the flag is set, that call would go on slowing
    // creatures instead of releasing them.
    mQuaking = false;
    UpdateSlowedCreatures();
}
