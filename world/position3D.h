#pragma once

#include "util/math/matrix.h"
#include "util/math/vector3.h"

#include <cstdint>

// The rotation of a Position3D, with its forward, up and left directions
// cached: each is computed at most once per change of the rotation. Even
// reading a direction writes the cache, so an instance belongs to one thread.
class Orientation3D
{
public:
    Orientation3D();
    virtual ~Orientation3D() = default;

    virtual void GetForward(Vector3* out);
    virtual void GetBackward(Vector3* out);
    virtual void GetUp(Vector3* out);
    virtual void GetDown(Vector3* out);
    virtual void GetLeft(Vector3* out);
    virtual void GetRight(Vector3* out);
    virtual void SetRotationMatrix(const Matrix* m);
    virtual void SetYawPitchRoll(float yaw, float pitch, float roll);
    // The same with the three angles in one vector (yaw, pitch, roll).
    virtual void SetYawPitchRoll(const Vector3& angles);
    virtual void RotateAxis(const Vector3* axis, float angle);
    // rotation = m x rotation: m turns the object about its own axes.
    virtual void Rotate(const Matrix* m);
    virtual void RotateYawPitchRoll(float yaw, float pitch, float roll);
    virtual void RotateYawPitchRoll(const Vector3& angles);

    const Matrix& GetRotationMatrix() const { return mRotationMatrix; }

    uint8_t mChanged;
    uint8_t mForwardValid;
    uint8_t mLeftValid;
    uint8_t mUpValid;
    Vector3 mForwardVector;
    Vector3 mLeftVector;
    Vector3 mUpVector;
    Matrix mRotationMatrix;

private:
    void OnRotationChanged();
};

// The scale of a Position3D.
class Scale3D
{
public:
    Scale3D();
    virtual ~Scale3D() = default;

    virtual void SetScale(float x, float y, float z);
    virtual void GetScale(float* x, float* y, float* z);

    float mFactors[3];
    Matrix mScalingMatrix;
    uint8_t mRebuild;
};

// The transform of everything drawn or heard at a place with a facing:
// position, orientation and scale, and the world matrix composed of them
// (scale, then rotation, then translation; row vectors, left-handed).
class Position3D
{
public:
    Position3D();
    virtual void SetPosition(Vector3 position);
    virtual Vector3 GetPosition();
    virtual ~Position3D() = default;
    // Stores m; the next ComputeWorldMatrix replaces it.
    virtual void SetWorldMatrix(const Matrix* m);
    virtual Matrix* ComputeWorldMatrix();
    // Composes first, then copies.
    virtual void GetWorldMatrix(Matrix* out);

    void MoveTo(float x, float y, float z);
    // The translation of the current position.
    Matrix* GetPositionMatrix();

    Orientation3D mOrientationPart;
    Scale3D mScalingPart;
    Matrix mWorldMatrix;

private:
    Vector3 mPosition;
    Matrix mPositionMatrix;
};
