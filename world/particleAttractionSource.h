#pragma once

#include "util/math/quaternion.h"
#include "util/math/vector3.h"
#include "util/sharedObject.h"

class ActionTarget;
class Bone;
class Creature;
class ParticleSystem;

// Binds one place named in a particle-system file (the creature playing the
// effect, one of its bones, the action's target, or the system itself) to a
// field of the system, and copies that place's position, and rotation where
// asked, into the field once per tick. A source whose creature leaves the
// world turns inert and leaves the field at its last value.
class ParticleAttractionSource
{
public:
    enum Kind
    {
        KIND_INERT = 0,
        KIND_TARGET = 1,
        KIND_EXECUTOR = 2,
        KIND_PARTICLE_SYSTEM = 4,
    };
    enum Part
    {
        PART_POSITION = 1,
        PART_BONE = 2,
    };

    ParticleAttractionSource() = default;
    ~ParticleAttractionSource();
    ParticleAttractionSource(const ParticleAttractionSource&) = delete;
    ParticleAttractionSource& operator=(const ParticleAttractionSource&) = delete;

    // Reads the kind, the part and the bone name; false when the text has
    // none of the known forms. Prefixes are compared with case.
    bool Parse(const char* text);
    // Parses and binds; false when the source cannot be bound (a removed or
    // missing creature, a bone on an area target, an unknown bone). The
    // caller then sets mPointToUpdate and mRotationToUpdate.
    bool Init(const char* text, ParticleSystem* system, Creature* executor, ActionTarget* target);
    // Makes the source keep its point at the system's own position, with a
    // counted hold on the system; false without one.
    bool HoldAtSystem(ParticleSystem* system);
    bool FindBone();
    void Update();

    int mSourceKind = KIND_INERT;
    int mSourcePart = PART_POSITION;
    // Owned.
    char* mBoneName = nullptr;
    Bone* mBone = nullptr;
    // Counted.
    ParticleSystem* mParticleSystem = nullptr;
    SmartPointer<Creature> mCreature;
    // Inside the target the carrier keeps.
    const Vector3* mTargetPosition = nullptr;
    const float* mTargetDirection = nullptr;
    Vector3* mPointToUpdate = nullptr;
    Quaternion* mRotationToUpdate = nullptr;
};
