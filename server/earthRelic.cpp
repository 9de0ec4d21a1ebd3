#include "creatures/creature.h"
#include "server/relic.h"
#include "util/xmlDocument.h"
#include "world/world.h"

EarthRelic::EarthRelic(World* world, WorldObject* holder) : Relic(world, holder)
{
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
    if (mNextQuake == 0.0f)
    {
        mNextQuake = RelicDraw(mQuakeIntervalMin, mQuakeIntervalMax);
    }
    if (mNextEruption == 0.0f)
    {
        mNextEruption = RelicDraw(mNukeIntervalMin, mNukeIntervalMax);
    }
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
            mQuaking = false;
            mQuakeTime = 0.0f;
            mNextQuake = 0.0f;
        }
        return true;
    }
    mQuakeTime += dt;
    if (mQuakeTime >= mNextQuake)
    {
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
