#include "util/mathHelpers.h"

float AngleBetween(const Vector3& a, const Vector3& b)
{
    return std::acos(Clamp(Vec3Dot(&a, &b), -1.0f, 1.0f));
}

Matrix* RotationMatrixFromAngles(Matrix* out, const Vector3& angles)
{
    return MatrixRotationYawPitchRoll(out, angles.y, angles.x, angles.z);
}

float Ease::QuartOut(float t, float b, float c, float d)
{
    // A zero duration (a missing content value) would make t / d NaN and
    // carry it into positions.
    if (!(d > 0.0f))
        return b + c;
    const float s = t / d - 1.0f;
    return b - c * (s * s * s * s - 1.0f);
}
