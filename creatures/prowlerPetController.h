#pragma once

#include "creatures/actionModifier.h"
#include "creatures/creatureController.h"
#include "util/array.h"
#include "util/math/vector3.h"
#include "util/sharedObject.h"

class Creature;

// Carried by the pet: each bite of its "Attack" deepens a daze on the victim
// up to a cap.
class ProwlerPetOnDamageActionModifier : public ActionModifier
{
public:
    ProwlerPetOnDamageActionModifier(float perHit, float max, float duration);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    float mPerHit;
    float mMax;
    float mDuration;
};

// A Prowler's companion animal: stays at its master, circles it when the
// master stands still, and bites the first enemy that comes near the master.
class ProwlerPetController : public CreatureController
{
public:
    // The pet-calling skill's way in: a pet needs a master to follow, so
    // without one (or without a pet) nothing is made and the refusal logged.
    static ProwlerPetController* Create(Creature* pet, Creature* master);

    explicit ProwlerPetController(Creature* pet);
    ~ProwlerPetController() override;

    void Update(float dt) override;
    // The pet does not answer being hit.
    void OnAttacked(Action*) override {}

    // The first creature in the world's list that is alive, not the pet's
    // ally and within the attack range of the master, or null.
    Creature* FindPrey(Creature* master);

    float mAttackRange;
    float mAttackInterval;
    float mAttackTimer;
    float mOrbitAngle;
    float mDazeEffectPerHit;
    float mDazeEffectMax;
    // 0: the bites do not daze.
    float mDazeDuration;
    Vector3 mMasterPosition;
    float mIdleTime;
    SmartPointer<Creature> mMaster;
    // One reference held; made at the first update with a daze duration.
    ProwlerPetOnDamageActionModifier* mModifier;
    // Not counted; the creatures near the master while the pet looks for prey.
    Array<Creature*> mNearby;
};
