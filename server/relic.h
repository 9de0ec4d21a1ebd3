#pragma once

#include "creatures/actionModifier.h"
#include "util/math/vector3.h"
#include "util/sharedObject.h"
#include "util/string.h"
#include "world/creatureAreaTracker.h"
#include "world/worldObject.h"

#include <vector>

class ActionTarget;
class CompoundObject;
class Creature;
class Effect;
class XMLNode;

// The power of one RelicConquest relic on the server (type letter 'R'; the
// clients never hear of it). It is carried by a creature, which it marks with
// an effect named after its kind, or lies on a compound object (the dropped
// or captured model); every tick its kind works on the creatures around that
// point, friend or foe. The mode creates it on the relic's first pickup and
// removes it when the relic is captured.
//
// The virtual order after WorldObject's nine slots: OnDropped, OnPickedUp,
// LoadSettings.
class Relic : public WorldObject
{
public:
    // A creature holder becomes the carrier, a compound object the ground
    // object; anything else is ignored. The kinds mark a creature holder
    // themselves, since this constructor cannot reach their OnPickedUp.
    Relic(World* world, WorldObject* holder);
    ~Relic() override;

    // The base wants to leave; every kind stays.
    bool Update(float dt) override;
    // A carried relic first takes its marker off the carrier.
    void OnRemovedFromWorld() override;
    // Takes the marker off the carrier.
    virtual void OnDropped();
    // Marks the carrier.
    virtual void OnPickedUp() = 0;
    // Reads the kind's keys from the relic's carrierEffect element.
    virtual bool LoadSettings(XMLNode& element) = 0;

    // From a carrier to a compound object, or from the ground to a creature;
    // nothing while the relic has neither.
    void SetCarrierOrGround(WorldObject* holder);
    // The point every range is measured from: the carrier, else the ground
    // object, else the relic's own place.
    Vector3 GetRelicPosition();
    // A relic is where its relic point is, so that effects measuring from
    // it follow the carrier.
    Vector3 GetPosition() override { return GetRelicPosition(); }

    SmartPointer<Creature> mCarrier;
    SmartPointer<CompoundObject> mGroundObject;
    // One reference; null while not carried or when the effect catalogue has
    // no effect of the marker's name.
    Effect* mMarkerEffect;

protected:
    // The kinds' OnPickedUp: the marker of that name, from the effect
    // catalogue, on the carrier.
    void MarkCarrier(const char* name);
};

// The creature that plays a relic's area scripts: the carrier, else the
// first creature of the world that is not being removed.
Creature* GetRelicScriptCreature(Relic* relic);

// The creature plays its script of that name (warning when it has none) at
// speed 1 with that target.
void PlayRelicScript(Creature* creature, const char* name, const ActionTarget& target);

// Shakes the ground around the relic, and now and then throws up the earth
// at a random point near it, knocking down everyone there.
class EarthRelic : public Relic
{
public:
    EarthRelic(World* world, WorldObject* holder);
    bool Update(float dt) override;
    // The quake ends with the relic: nobody stays slowed by it.
    void OnRemovedFromWorld() override;
    void OnPickedUp() override;
    bool LoadSettings(XMLNode& element) override;
    void Erupt();
    // While quaking, every living creature around the relic is slowed, and
    // one that walks out is slowed no more; once the quake is over nobody
    // is.
    void UpdateSlowedCreatures();
    // Its "SlowedByEarthquake" effect ends; the list's reference is the
    // caller's to drop.
    static void StopSlowing(Creature* creature);
    bool IsSlowed(const Creature* creature) const;

    float mQuakeIntervalMin = 0.0f;
    float mQuakeIntervalMax = 0.0f;
    float mQuakeDuration = 0.0f;
    float mRange = 0.0f;
    float mSlowPercentMin = 0.0f;
    float mSlowPercentMax = 0.0f;
    float mNukeIntervalMin = 0.0f;
    float mNukeIntervalMax = 0.0f;
    float mNukeRangeMin = 0.0f;
    float mNukeRangeMax = 0.0f;
    float mNukeKnockdownRange = 0.0f;
    float mNukeKnockdownDuration = 0.0f;

    // 0: not drawn yet.
    float mNextQuake = 0.0f;
    float mQuakeTime = 0.0f;
    float mNextEruption = 0.0f;
    float mEruptionTime = 0.0f;
    bool mQuaking = false;
    float mQuakeLeft = 0.0f;
    CreatureAreaTracker mTracker;
    std::vector<SmartPointer<Creature>> mSlowed;
};

// Sets every creature around it on fire; the closer, the more it hurts, and
// a carrier that moves burns more.
class FireRelic : public Relic
{
public:
    FireRelic(World* world, WorldObject* holder);
    bool Update(float dt) override;
    void OnRemovedFromWorld() override;
    void OnPickedUp() override;
    bool LoadSettings(XMLNode& element) override;
    // Its "Burning" effect ends now; the list's reference goes.
    void StopBurning(Creature* creature);

    // Read and kept, but the burn is the area figures alone.
    float mDamage = 0.0f;
    float mDamageOnMove = 0.0f;
    float mAreaMinDamage = 0.0f;
    float mAreaMaxDamage = 0.0f;
    float mRange = 0.0f;

    CreatureAreaTracker mTracker;
    std::vector<SmartPointer<Creature>> mBurning;
    Vector3 mLastCarrierPosition;
};

// Sends stun pulses: two seconds of warning, then, when the pulse was drawn
// to stun, everyone around it is stunned, longer the closer they stand.
class ShockRelic : public Relic
{
public:
    ShockRelic(World* world, WorldObject* holder);
    bool Update(float dt) override;
    void OnPickedUp() override;
    bool LoadSettings(XMLNode& element) override;

    float mPulseMinInterval = 0.0f;
    float mPulseMaxInterval = 0.0f;
    float mStunMinDuration = 0.0f;
    float mStunMaxDuration = 0.0f;
    // A fraction, 0 to 1.
    float mPercentStunChance = 0.0f;
    float mRange = 0.0f;

    bool mArmed = true;
    bool mStunThisPulse = false;
    float mNextPulse = 0.0f;
    float mTime = 0.0f;
};

// Calls a short-lived creature to a walkable point near it now and then.
class SummoningRelic : public Relic
{
public:
    SummoningRelic(World* world, WorldObject* holder);
    bool Update(float dt) override;
    void OnPickedUp() override;
    bool LoadSettings(XMLNode& element) override;
    void Summon();

    float mSummoningIntervalMin = 0.0f;
    float mSummoningIntervalMax = 0.0f;
    float mSummoningRangeMin = 0.0f;
    float mSummoningRangeMax = 0.0f;
    String mSummonCreatureFile;
    // Empty: the summoned creature joins no team.
    String mSummonFaction;

    float mTime = 0.0f;
    float mNextSummoning = 0.0f;
};

// Moves a share of the damage that the creatures near the absorber take
// onto the absorber. Damage dealt by an absorption is never absorbed again,
// so two absorbers near each other cannot bounce a hit between them.
class AbsorbDamageActionModifier : public ActionModifier
{
public:
    AbsorbDamageActionModifier();
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    // Set by its relic every tick; the relic holds the reference.
    Creature* mAbsorber;
    float mFraction;
};

// The creature nearest to the relic takes a share of what the others around
// it suffer.
class SympathyRelic : public Relic
{
public:
    SympathyRelic(World* world, WorldObject* holder);
    ~SympathyRelic() override;
    bool Update(float dt) override;
    void OnRemovedFromWorld() override;
    void OnPickedUp() override;
    bool LoadSettings(XMLNode& element) override;
    bool IsAffected(Creature* creature);
    void RemoveAffected(Creature* creature);

    bool mAffectsAllies = false;
    bool mAffectsEnemies = false;
    float mPercentDamageAbsorbed = 0.0f;
    float mRange = 0.0f;

    CreatureAreaTracker mTracker;
    std::vector<SmartPointer<Creature>> mAffected;
    // One reference.
    AbsorbDamageActionModifier* mModifier;
    SmartPointer<Creature> mAbsorber;
};

// The kind a carrierEffect id names (without regard to case), built on the
// world with the holder; null for an id that names no kind.
Relic* CreateRelicKind(const char* id, World* world, WorldObject* holder);

// One draw between a minimum and a maximum: min + u x (max - min), u from
// the game's 0..32767 generator scaled to [0, 1).
float RelicDraw(float minimum, float maximum);
// An effect of that name on the creature (an existing one, else a new one
// from the effect catalogue) lasting at least seconds from now; durations
// never shrink. Null when the catalogue has no such effect.
Effect* ExtendRelicEffect(Creature* creature, const char* name, float seconds);
// Euclidean, in three dimensions.
float RelicDistance(const Vector3& a, const Vector3& b);
