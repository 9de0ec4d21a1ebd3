#pragma once

#include "util/math/matrix.h"

#include <string>

// One bone of a model's skeleton, in its current pose. Model space is the
// space the skeleton file's rest pose is given in; "bone space" values say
// how the bone has moved away from its rest pose, which is what skinning and
// rigid attachments need: a model-space point p of the rest pose goes to
// p x GetRotationMatrix() + GetTranslationBoneSpace().
class Bone
{
public:
    const char* GetName() const { return mName.c_str(); }
    int GetId() const { return mId; }
    int GetParentId() const { return mParent; }

    // Relative to the parent.
    const Vector3& GetTranslation() const { return mTranslation; }
    const Quaternion& GetRotation() const { return mRotation; }
    // Model space.
    const Vector3& GetTranslationAbsolute() const { return mTranslationAbsolute; }
    const Quaternion& GetRotationAbsolute() const { return mRotationAbsolute; }
    // The bone's position in model space.
    const Vector3& GetPosition() const { return mTranslationAbsolute; }
    // The turn from the rest pose, as a quaternion and as a matrix.
    const Quaternion& GetRotationQuaternion() const { return mRotationBoneSpace; }
    const Matrix& GetRotationMatrix() const { return mRotationMatrix; }
    const Vector3& GetTranslationBoneSpace() const { return mTranslationBoneSpace; }

private:
    friend class Skeleton;

    std::string mName;
    int mId = 0;
    int mParent = -1;
    Vector3 mTranslation;
    Quaternion mRotation = Quaternion(0, 0, 0, 1);
    Vector3 mTranslationAbsolute;
    Quaternion mRotationAbsolute = Quaternion(0, 0, 0, 1);
    Quaternion mRotationBoneSpace = Quaternion(0, 0, 0, 1);
    Matrix mRotationMatrix;
    Vector3 mTranslationBoneSpace;
    // The rest pose in model space, inverted: what bone space starts from.
    Quaternion mRestRotationInverse = Quaternion(0, 0, 0, 1);
    Vector3 mRestTranslationAbsolute;
};
