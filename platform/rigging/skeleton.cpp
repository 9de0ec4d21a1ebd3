/*
 * Builds a model's bones from skeleton data and keeps their derived transforms in step with the
 * local pose. The constructor records the rest pose both relative to the parent and in model
 * space; later, SetLocalPose changes local values and CalculateState works out the rest in one
 * pass over the list. That single pass relies on parents standing before their children, and on a
 * bone's id being its index in every vector.
 */
#include "platform/rigging/skeleton.h"

#include "platform/rigging/riggingFile.h"

#include <strings.h>

namespace
{
Vector3 Rotate(const Vector3& v, const Quaternion& q)
{
    Matrix rotation;
    MatrixRotationQuaternion(&rotation, &q);
    Vector3 out;
    Vec3TransformNormal(&out, &v, &rotation);
    return out;
}
} // namespace

Skeleton::Skeleton(const RiggingSkeletonData* data)
{
    if (!data)
        return;
    const int count = static_cast<int>(data->mBones.size());
    for (int i = 0; i < count; ++i)
    {
        const RiggingBoneData& source = data->mBones[static_cast<size_t>(i)];
        auto bone = std::make_unique<Bone>();
        bone->mName = source.mName;
        bone->mId = i;
        // A parent that does not come earlier turns the bone into a root, since CalculateState
        // would otherwise read a parent not yet computed.
        bone->mParent = source.mParent < i ? source.mParent : -1;
        mRestTranslations.push_back(source.mTranslation);
        mRestRotations.push_back(source.mRotation);
        mBoneList.push_back(bone.get());
        mBones.push_back(std::move(bone));
    }
    // Fills the model-space values that the loop below records as the rest pose. The bone-space
    // values become meaningful only with the second CalculateState, once the inverses exist.
    ResetToRestPose();
    for (Bone* bone : mBoneList)
    {
        QuaternionInverse(&bone->mRestRotationInverse, &bone->mRotationAbsolute);
        bone->mRestTranslationAbsolute = bone->mTranslationAbsolute;
    }
    CalculateState();
}

Bone* Skeleton::GetBone(const char* name) const
{
    const int id = GetBoneId(name);
    return id < 0 ? nullptr : mBoneList[static_cast<size_t>(id)];
}

int Skeleton::GetBoneId(const char* name) const
{
    if (!name)
        return -1;
    // With duplicate names the bone earliest in the list wins.
    for (const Bone* bone : mBoneList)
        if (strcasecmp(bone->mName.c_str(), name) == 0)
            return bone->mId;
    return -1;
}

Bone* Skeleton::GetBone(int id) const
{
    return id >= 0 && id < static_cast<int>(mBoneList.size()) ? mBoneList[static_cast<size_t>(id)] : nullptr;
}

void Skeleton::ResetToRestPose()
{
    for (Bone* bone : mBoneList)
    {
        bone->mTranslation = mRestTranslations[static_cast<size_t>(bone->mId)];
        bone->mRotation = mRestRotations[static_cast<size_t>(bone->mId)];
    }
    CalculateState();
}

void Skeleton::SetLocalPose(int id, const Vector3& translation, const Quaternion& rotation)
{
    if (Bone* bone = GetBone(id))
    {
        bone->mTranslation = translation;
        bone->mRotation = rotation;
    }
}

void Skeleton::CalculateState()
{
    for (Bone* bone : mBoneList)
    {
        if (bone->mParent >= 0)
        {
            const Bone* parent = mBoneList[static_cast<size_t>(bone->mParent)];
            // The bone's turn happens inside its parent's frame.
            QuaternionMultiply(&bone->mRotationAbsolute, &bone->mRotation, &parent->mRotationAbsolute);
            bone->mTranslationAbsolute =
                Rotate(bone->mTranslation, parent->mRotationAbsolute) + parent->mTranslationAbsolute;
        }
        else
        {
            bone->mRotationAbsolute = bone->mRotation;
            bone->mTranslationAbsolute = bone->mTranslation;
        }
        // Undo the rest pose first, then apply the current one.
        QuaternionMultiply(&bone->mRotationBoneSpace, &bone->mRestRotationInverse, &bone->mRotationAbsolute);
        MatrixRotationQuaternion(&bone->mRotationMatrix, &bone->mRotationBoneSpace);
        Vector3 restMoved;
        Vec3TransformNormal(&restMoved, &bone->mRestTranslationAbsolute, &bone->mRotationMatrix);
        // Makes the bone-space transform carry a rest-pose point to its current place. A bone
        // resting at (0, 1, 0) and moved to (0, 3, 0) without turning gets (0, 2, 0); in the rest
        // pose itself the result is zero.
        bone->mTranslationBoneSpace = bone->mTranslationAbsolute - restMoved;
    }
}
