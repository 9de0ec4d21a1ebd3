/*
 * Parses the name of an attraction place, binds it to a live object, and later copies that
 * object's position and rotation into fields the caller points it at. Init runs Parse first, then
 * fills the reference the parsed kind needs: a creature, pointers into an area target, or a
 * counted particle system. Update picks among these by mSourceKind and mSourcePart and writes
 * through mPointToUpdate, so that pointer must be set before the first Update.
 */
#include "world/particleAttractionSource.h"

#include "creatures/actionTarget.h"
#include "creatures/creature.h"
#include "creatures/creatureModel.h"
#include "platform/rigging/bone.h"
#include "platform/rigging/model.h"
#include "platform/rigging/skeleton.h"
#include "util/math/matrix.h"
#include "util/string.h"
#include "world/particleSystem.h"

#include <cassert>
#include <cstring>

namespace
{
bool StartsWith(const char* text, const char* prefix, size_t length)
{
    return std::strncmp(text, prefix, length) == 0;
}

bool IsInWorld(Creature* creature)
{
    // A removal time of exactly -1 marks a creature that has not been removed, so the exact float
    // comparison is intended.
    return creature && creature->mRemovedTime == -1.0f;
}
} // namespace

ParticleAttractionSource::~ParticleAttractionSource()
{
    delete[] mBoneName;
    mCreature = nullptr;
    if (mParticleSystem)
        mParticleSystem->Release();
}

// The text is a kind followed by a part: "executorBoneHand" gives KIND_EXECUTOR, PART_BONE and the
// bone name "Hand". The kind is stored before the part is checked, so the fields are meaningful
// only after a true result.
bool ParticleAttractionSource::Parse(const char* text)
{
    if (!text)
        return false;
    const char* rest;
    if (StartsWith(text, "target", 6))
    {
        mSourceKind = KIND_TARGET;
        rest = text + 6;
    }
    else if (StartsWith(text, "executor", 8))
    {
        mSourceKind = KIND_EXECUTOR;
        rest = text + 8;
    }
    else if (StartsWith(text, "particleSystem", 14))
    {
        // Whatever follows this prefix is ignored, and the part is fixed to the position.
        mSourceKind = KIND_PARTICLE_SYSTEM;
        mSourcePart = PART_POSITION;
        return true;
    }
    else
        return false;

    if (std::strcmp(rest, "Position") == 0)
    {
        mSourcePart = PART_POSITION;
        return true;
    }
    if (StartsWith(rest, "Bone", 4))
    {
        mSourcePart = PART_BONE;
        // Frees the name of an earlier Parse; on the first call the pointer is null and delete[]
        // does nothing.
        delete[] mBoneName;
        mBoneName = StringDuplicate(rest + 4);
        return true;
    }
    return false;
}

bool ParticleAttractionSource::Init(const char* text, ParticleSystem* system, Creature* executor, ActionTarget* target)
{
    if (!Parse(text))
        return false;
    switch (mSourceKind)
    {
    case KIND_PARTICLE_SYSTEM:
        return HoldAtSystem(system);
    case KIND_EXECUTOR:
        if (!IsInWorld(executor))
            return false;
        mCreature = executor;
        return mSourcePart == PART_BONE ? FindBone() : true;
    case KIND_TARGET:
        if (!target || target->mKind == TARGET_POSITION)
            return false;
        if (target->mKind == TARGET_AREA)
        {
            if (mSourcePart != PART_POSITION)
                return false;
            // These point into the target itself, so later changes to the area are seen by Update.
            // The target must stay alive as long as this source is updated.
            mTargetPosition = &target->mPosition;
            mTargetDirection = &target->mDirection;
            return true;
        }
        if (!IsInWorld(target->GetCreature()))
            return false;
        // The target's creature goes into the same field as an executor, so Update treats both
        // alike from here on.
        mCreature = target->GetCreature();
        return mSourcePart == PART_BONE ? FindBone() : true;
    default:
        return false;
    }
}

bool ParticleAttractionSource::HoldAtSystem(ParticleSystem* system)
{
    if (!system)
        return false;
    // Taken before the old hold is released: if both are the same system, releasing first could
    // drop its last reference.
    system->AddRef();
    if (mParticleSystem)
        mParticleSystem->Release();
    mParticleSystem = system;
    mSourceKind = KIND_PARTICLE_SYSTEM;
    mSourcePart = PART_POSITION;
    mBone = nullptr;
    return true;
}

bool ParticleAttractionSource::FindBone()
{
    Creature* creature = mCreature.Get();
    assert("ParticleAttractionSource::FindBone called without a creature reference" && creature);
    if (!creature || !creature->mModel || !creature->mModel->mModel || !mBoneName)
        return false;
    mBone = creature->mModel->mModel->GetSkeleton()->GetBone(mBoneName);
    return mBone != nullptr;
}

void ParticleAttractionSource::Update()
{
    assert(mPointToUpdate && "ParticleAttractionSource::Update, no point to update");
    if (!mPointToUpdate)
        return;
    if (mSourceKind == KIND_PARTICLE_SYSTEM)
    {
        if (mParticleSystem)
            *mPointToUpdate = mParticleSystem->GetPosition();
        return;
    }
    if (mSourceKind != KIND_TARGET && mSourceKind != KIND_EXECUTOR)
        return;

    // An area target never fills mCreature, so a null here leads on to the target branch at the
    // end.
    Creature* creature = mCreature.Get();
    if (creature)
    {
        Quaternion yaw;
        QuaternionRotationYawPitchRoll(&yaw, creature->mRotation, 0, 0);
        if (mSourcePart == PART_BONE && mBone)
        {
            // The bone's position is relative to the creature, so the world matrix has to be
            // brought to the current mPosition before the point is carried through it.
            creature->mPosition3D.SetPosition(creature->mPosition);
            Matrix world;
            creature->mPosition3D.GetWorldMatrix(&world);
            Vec3TransformCoord(mPointToUpdate, &mBone->GetPosition(), &world);
            if (mRotationToUpdate)
                QuaternionMultiply(mRotationToUpdate, &mBone->GetRotationQuaternion(), &yaw);
        }
        else if (mSourcePart == PART_POSITION)
        {
            *mPointToUpdate = creature->GetPosition();
            if (mRotationToUpdate)
                *mRotationToUpdate = yaw;
        }
        // Held counted, the creature outlives its removal; the effect must
        // not keep following a body that is no longer in the world.
        if (creature->mRemovedTime != -1.0f)
        {
            // This comes after the copy, so the field gets the creature's place one last time. The
            // kind must change too: with mCreature cleared, KIND_TARGET would fall through to the
            // area branch and its assert.
            mCreature = nullptr;
            mBone = nullptr;
            mSourceKind = KIND_INERT;
        }
        return;
    }
    if (mSourceKind == KIND_TARGET)
    {
        assert(mTargetPosition && "ParticleAttractionSource::Update, no target");
        if (!mTargetPosition)
            return;
        *mPointToUpdate = *mTargetPosition;
        if (mRotationToUpdate)
            QuaternionRotationYawPitchRoll(mRotationToUpdate, mTargetDirection ? *mTargetDirection : 0.0f, 0, 0);
    }
}
