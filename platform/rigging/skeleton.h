#pragma once

#include "platform/rigging/bone.h"

#include <memory>
#include <vector>

struct RiggingSkeletonData;

// The bones of one model, parents before their children.
class Skeleton
{
public:
    Skeleton() = default;
    explicit Skeleton(const RiggingSkeletonData* data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    // Null when there is no bone of that name (names match without regard to case).
    Bone* GetBone(const char* name) const;
    int GetBoneId(const char* name) const;
    Bone* GetBone(int id) const;
    // Every bone in file order (the order of the skinning matrices).
    const std::vector<Bone*>& GetVectorBone() const { return mBoneList; }

    // The rest pose of the file.
    void ResetToRestPose();
    // Sets one bone's pose relative to its parent; CalculateState then
    // brings the model-space and bone-space values up to date.
    void SetLocalPose(int id, const Vector3& translation, const Quaternion& rotation);
    void CalculateState();

private:
    std::vector<std::unique_ptr<Bone>> mBones;
    std::vector<Bone*> mBoneList;
    std::vector<Vector3> mRestTranslations;
    std::vector<Quaternion> mRestRotations;
};
