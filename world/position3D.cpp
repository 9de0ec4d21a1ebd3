/*
 * Holds an object's place as three parts, scale, orientation and position, and joins them into a
 * world matrix on request. The orientation keeps a rotation matrix and derives its direction
 * vectors from it when first asked, so each change of the matrix must go through
 * OnRotationChanged. ComputeWorldMatrix rebuilds the result from the parts on every call.
 */
#include "world/position3D.h"

Orientation3D::Orientation3D()
    : mChanged(1), mForwardValid(0), mLeftValid(0), mUpValid(0), mForwardVector(0, 0, 1), mLeftVector(-1, 0, 0),
      mUpVector(0, 1, 0)
{
    MatrixRotationYawPitchRoll(&mRotationMatrix, 0.0f, 0.0f, 0.0f);
}

void Orientation3D::OnRotationChanged()
{
    mChanged = 1;
    mForwardValid = 0;
    mLeftValid = 0;
    mUpValid = 0;
}

// Turns the model's own forward axis by the rotation and keeps the result until the rotation
// changes. GetUp and GetLeft work the same way, and the three opposite directions negate these.
void Orientation3D::GetForward(Vector3* out)
{
    if (!mForwardValid)
    {
        const Vector3 axis(0, 0, 1);
        Vec3TransformCoord(&mForwardVector, &axis, &mRotationMatrix);
        mForwardValid = 1;
    }
    *out = mForwardVector;
}

void Orientation3D::GetUp(Vector3* out)
{
    if (!mUpValid)
    {
        const Vector3 axis(0, 1, 0);
        Vec3TransformCoord(&mUpVector, &axis, &mRotationMatrix);
        mUpValid = 1;
    }
    *out = mUpVector;
}

void Orientation3D::GetLeft(Vector3* out)
{
    if (!mLeftValid)
    {
        const Vector3 axis(-1, 0, 0);
        Vec3TransformCoord(&mLeftVector, &axis, &mRotationMatrix);
        mLeftValid = 1;
    }
    *out = mLeftVector;
}

void Orientation3D::GetBackward(Vector3* out)
{
    GetForward(out);
    *out = -*out;
}

void Orientation3D::GetDown(Vector3* out)
{
    GetUp(out);
    *out = -*out;
}

void Orientation3D::GetRight(Vector3* out)
{
    GetLeft(out);
    *out = -*out;
}

// The matrix should hold a rotation only: the getters transform their axes as points, so a
// translation in it would shift the directions.
void Orientation3D::SetRotationMatrix(const Matrix* m)
{
    mRotationMatrix = *m;
    OnRotationChanged();
}

void Orientation3D::SetYawPitchRoll(float yaw, float pitch, float roll)
{
    MatrixRotationYawPitchRoll(&mRotationMatrix, yaw, pitch, roll);
    OnRotationChanged();
}

// x is the yaw, y the pitch and z the roll, all in radians.
void Orientation3D::SetYawPitchRoll(const Vector3& angles)
{
    SetYawPitchRoll(angles.x, angles.y, angles.z);
}

void Orientation3D::Rotate(const Matrix* m)
{
    Matrix result;
    // The new turn stands on the left and so acts before the present rotation: it is made about
    // the object's own axes, not the world's.
    MatrixMultiply(&result, m, &mRotationMatrix);
    mRotationMatrix = result;
    OnRotationChanged();
}

void Orientation3D::RotateAxis(const Vector3* axis, float angle)
{
    Matrix m;
    MatrixRotationAxis(&m, axis, angle);
    Rotate(&m);
}

void Orientation3D::RotateYawPitchRoll(float yaw, float pitch, float roll)
{
    Matrix m;
    MatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
    Rotate(&m);
}

void Orientation3D::RotateYawPitchRoll(const Vector3& angles)
{
    RotateYawPitchRoll(angles.x, angles.y, angles.z);
}

Scale3D::Scale3D() : mFactors{1.0f, 1.0f, 1.0f}, mRebuild(1)
{
    MatrixIdentity(&mScalingMatrix);
}

void Scale3D::SetScale(float x, float y, float z)
{
    mFactors[0] = x;
    mFactors[1] = y;
    mFactors[2] = z;
    mRebuild = 1;
}

void Scale3D::GetScale(float* x, float* y, float* z)
{
    *x = mFactors[0];
    *y = mFactors[1];
    *z = mFactors[2];
}

Position3D::Position3D() : mPosition(0, 0, 0)
{
    MatrixIdentity(&mPositionMatrix);
    MoveTo(0.0f, 0.0f, 0.0f);
    mOrientationPart.SetYawPitchRoll(0.0f, 0.0f, 0.0f);
    mScalingPart.SetScale(1.0f, 1.0f, 1.0f);
    MatrixIdentity(&mWorldMatrix);
}

void Position3D::SetPosition(Vector3 position)
{
    MoveTo(position.x, position.y, position.z);
}

Vector3 Position3D::GetPosition()
{
    return mPosition;
}

// Sets the vector and the matrix together; ComputeWorldMatrix reads only the matrix and
// GetPosition only the vector.
void Position3D::MoveTo(float x, float y, float z)
{
    mPosition = Vector3(x, y, z);
    MatrixTranslation(&mPositionMatrix, x, y, z);
}

Matrix* Position3D::GetPositionMatrix()
{
    return &mPositionMatrix;
}

// Leaves the parts as they are, so the next ComputeWorldMatrix replaces what is set here.
void Position3D::SetWorldMatrix(const Matrix* m)
{
    mWorldMatrix = *m;
}

Matrix* Position3D::ComputeWorldMatrix()
{
    Matrix w;
    MatrixIdentity(&w);
    const float* f = mScalingPart.mFactors;
    if (f[0] != 1.0f || f[1] != 1.0f || f[2] != 1.0f)
    {
        if (mScalingPart.mRebuild)
        {
            MatrixScaling(&mScalingPart.mScalingMatrix, f[0], f[1], f[2]);
        }
        MatrixMultiply(&w, &w, &mScalingPart.mScalingMatrix);
    }
    MatrixMultiply(&w, &w, &mOrientationPart.mRotationMatrix);
    // Scale, then rotation, then position: with scale 2, no rotation and a position of x = 5, a
    // point at x = 1 lands at 7. Moving first would give 12.
    MatrixMultiply(&w, &w, GetPositionMatrix());
    mWorldMatrix = w;
    return &mWorldMatrix;
}

void Position3D::GetWorldMatrix(Matrix* out)
{
    *out = *ComputeWorldMatrix();
}
