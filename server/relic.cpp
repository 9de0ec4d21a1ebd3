/*
 * Tracks who or what holds a relic and keeps the marker effect on a carrier in step with that. A
 * relic has a carrier or a ground object, and SetCarrierOrGround swaps one for the other, calling
 * OnDropped while the old carrier is still known and OnPickedUp once the new one is. The free
 * functions serve the kinds: they build a kind from its id, pick a creature to play scripts, draw
 * random values and prolong effects.
 */
#include "server/relic.h"

#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "skills/skillFactories.h"
#include "util/random.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/liveCounts.h"
#include "world/world.h"

#include <cassert>
#include <cmath>

Relic::Relic(World* world, WorldObject* holder) : WorldObject(world), mMarkerEffect(nullptr)
{
    mWorldId.SetType(WorldId::RELIC);
    ++gLiveRelics;
    if (holder == nullptr)
    {
        return;
    }
    if (holder->mWorldId.GetType() == WorldId::CREATURE)
    {
        mCarrier = static_cast<Creature*>(holder);
    }
    else if (holder->mWorldId.GetType() == WorldId::COMPOUND_OBJECT)
    {
        mGroundObject = static_cast<CompoundObject*>(holder);
    }
}

// Gives up only the relic's own reference to the marker. Taking the effect off the carrier is left
// to OnDropped, which needs a carrier that is still set.
Relic::~Relic()
{
    if (mMarkerEffect != nullptr)
    {
        mMarkerEffect->Release();
        mMarkerEffect = nullptr;
    }
    mCarrier = nullptr;
    mGroundObject = nullptr;
    --gLiveRelics;
}

bool Relic::Update(float)
{
    return false;
}

void Relic::OnRemovedFromWorld()
{
    // OnDropped finds the marked creature through mCarrier, so the pointer is cleared only
    // afterwards.
    if (mCarrier.Get() != nullptr)
    {
        OnDropped();
        mCarrier = nullptr;
    }
    mGroundObject = nullptr;
}

void Relic::OnDropped()
{
    if (mMarkerEffect == nullptr)
    {
        return;
    }
    // The effect may already have gone with its creature's death.
    if (mCarrier.Get() != nullptr && mCarrier->HasEffect(mMarkerEffect))
    {
        mCarrier->RemoveEffect(mMarkerEffect);
    }
    // The relic's own reference goes whether or not the creature still had the effect; the null
    // keeps the destructor from releasing it twice.
    mMarkerEffect->Release();
    mMarkerEffect = nullptr;
}

void Relic::MarkCarrier(const char* name)
{
    if (mCarrier.Get() == nullptr)
    {
        return;
    }
    if (mMarkerEffect != nullptr)
    {
        mMarkerEffect->Release();
    }
    mMarkerEffect = CreateEffect(name, mCarrier.Get());
    if (mMarkerEffect != nullptr)
    {
        // The relic keeps its reference from CreateEffect next to whatever the creature holds, so
        // OnDropped can still compare the pointer after the creature has lost the effect.
        mCarrier->AddEffect(mMarkerEffect);
    }
}

void Relic::SetCarrierOrGround(WorldObject* holder)
{
    if (mCarrier.Get() != nullptr)
    {
        // A carried relic can only go to a compound object. To pass from one creature to another
        // it has to lie on the ground in between, because the cast below relies on this type.
        assert(holder != nullptr && holder->mWorldId.GetType() == WorldId::COMPOUND_OBJECT &&
               "wo->IsCompoundObject() && \"SetCarrierOrGround\"");
        mGroundObject = static_cast<CompoundObject*>(holder);
        // The marker leaves the carrier while it is still known.
        OnDropped();
        mCarrier = nullptr;
    }
    else if (mGroundObject.Get() != nullptr)
    {
        assert(holder != nullptr && holder->mWorldId.GetType() == WorldId::CREATURE &&
               "wo->IsCreature() && \"SetCarrierOrGround\"");
        mCarrier = static_cast<Creature*>(holder);
        // The carrier is set first because MarkCarrier does nothing without one.
        OnPickedUp();
        mGroundObject = nullptr;
    }
}

Vector3 Relic::GetRelicPosition()
{
    if (mCarrier.Get() != nullptr)
    {
        return mCarrier->mPosition;
    }
    if (mGroundObject.Get() != nullptr)
    {
        return mGroundObject->mPosition;
    }
    return WorldObject::GetPosition();
}

Creature* GetRelicScriptCreature(Relic* relic)
{
    if (relic->mCarrier.Get() != nullptr)
    {
        return relic->mCarrier.Get();
    }
    // Without a carrier any creature still in the world will do. The result is null when there is
    // none, which PlayRelicScript accepts.
    for (Creature* creature : relic->mWorld->mCreatures)
    {
        if (creature->mRemovedTime == -1.0f)
        {
            return creature;
        }
    }
    return nullptr;
}

void PlayRelicScript(Creature* creature, const char* name, const ActionTarget& target)
{
    if (creature == nullptr)
    {
        return;
    }
    AnimationScript* script = creature->GetAnimationScript(name, true);
    if (script == nullptr)
    {
        return;
    }
    script->SetTarget(target);
    creature->PlayAnimationScript(script, 1.0f);
}

// The ids are the settings' words for an effect and differ from the class names: "StunPulse" gives
// a ShockRelic, "AbsorbDamage" a SympathyRelic. The caller owns the new relic's first reference
// and has to release it.
Relic* CreateRelicKind(const char* id, World* world, WorldObject* holder)
{
    if (id == nullptr)
    {
        return nullptr;
    }
    if (String::TextEqualsNoCase(id, "StunPulse"))
    {
        return new ShockRelic(world, holder);
    }
    if (String::TextEqualsNoCase(id, "Burning"))
    {
        return new FireRelic(world, holder);
    }
    if (String::TextEqualsNoCase(id, "AbsorbDamage"))
    {
        return new SympathyRelic(world, holder);
    }
    if (String::TextEqualsNoCase(id, "Earthquake"))
    {
        return new EarthRelic(world, holder);
    }
    if (String::TextEqualsNoCase(id, "Summoning"))
    {
        return new SummoningRelic(world, holder);
    }
    return nullptr;
}

float RelicDraw(float minimum, float maximum)
{
    const float u = float(Rand15()) * (1.0f / 32768.0f);
    // With 10 and 20, a draw of 16384 gives u = 0.5 and the result 15.
    return minimum + u * (maximum - minimum);
}

Effect* ExtendRelicEffect(Creature* creature, const char* name, float seconds)
{
    Effect* effect = creature->GetEffect(name, nullptr);
    if (effect == nullptr)
    {
        Effect* created = CreateEffect(name, creature);
        if (created == nullptr)
        {
            return nullptr;
        }
        creature->AddEffect(created);
        // The creature may not keep the effect. This is asked before the release, since without
        // the creature's hold the effect could be gone after it.
        const bool kept = creature->HasEffect(created);
        created->Release();
        if (!kept)
        {
            return nullptr;
        }
        effect = created;
    }
    effect->mFinished = false;
    // Time is counted from the effect's start: 3 seconds elapsed plus 2 asked for makes 5, so a
    // duration of 4 grows to 5 while one of 10 stays.
    const float until = effect->mElapsed + seconds;
    if (until > effect->mDuration)
    {
        effect->mDuration = until;
    }
    return effect;
}

float RelicDistance(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
