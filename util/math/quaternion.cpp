/*
 * Composes, inverts, interpolates and converts rotation quaternions, whose vector part carries the
 * sine of half the angle and whose w carries the cosine. Both product operators go through
 * QuaternionMultiply, which fixes the order as left operand first. The conversions use the
 * row-vector convention of Matrix, so the signs of its off-diagonal differences matter.
 * Normalising and inverting return all zeros for a zero quaternion instead of dividing by zero.
 */
#include "util/math/quaternion.h"

#include "util/math/matrix.h"

#include <cmath>

Quaternion& Quaternion::operator*=(const Quaternion& q)
{
    // this is both output and first operand, which works because QuaternionMultiply copies its
    // operands before writing.
    QuaternionMultiply(this, this, &q);
    return *this;
}

Quaternion Quaternion::operator*(const Quaternion& q) const
{
    Quaternion result;
    QuaternionMultiply(&result, this, &q);
    return result;
}

Quaternion* QuaternionNormalize(Quaternion* out, const Quaternion* q)
{
    const float length = QuaternionLength(q);
    if (length == 0.0f)
    {
        *out = Quaternion();
        return out;
    }
    const Quaternion copy = *q;
    out->x = copy.x / length;
    out->y = copy.y / length;
    out->z = copy.z / length;
    out->w = copy.w / length;
    return out;
}

Quaternion* QuaternionInverse(Quaternion* out, const Quaternion* q)
{
    const float lengthSq = QuaternionLengthSq(q);
    if (lengthSq == 0.0f)
    {
        *out = Quaternion();
        return out;
    }
    const Quaternion copy = *q;
    // For a unit quaternion lengthSq is 1 and this is just the conjugate. Otherwise the division
    // also undoes the scale: (0, 0, 0, 2) gives w = 2 / 4 = 0.5.
    out->x = -copy.x / lengthSq;
    out->y = -copy.y / lengthSq;
    out->z = -copy.z / lengthSq;
    out->w = copy.w / lengthSq;
    return out;
}

Quaternion* QuaternionMultiply(Quaternion* out, const Quaternion* q1, const Quaternion* q2)
{
    // q1 acts first, so this is the Hamilton product q2 q1.
    const Quaternion a = *q2, b = *q1;
    out->x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    out->y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
    out->z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
    out->w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    return out;
}

Quaternion* QuaternionRotationAxis(Quaternion* out, const Vector3* axis, float angle)
{
    Vector3 v;
    Vec3Normalize(&v, axis);
    // Half the angle goes in: a quarter turn about y gives about (0, 0.707, 0, 0.707).
    const float s = std::sin(angle * 0.5f);
    out->x = v.x * s;
    out->y = v.y * s;
    out->z = v.z * s;
    out->w = std::cos(angle * 0.5f);
    // Vec3Normalize leaves a zero axis at zero, which would otherwise yield (0, 0, 0, cos(angle /
    // 2)), generally not a unit quaternion.
    if (v == Vector3())
        QuaternionIdentity(out);
    return out;
}

Quaternion* QuaternionRotationYawPitchRoll(Quaternion* out, float yaw, float pitch, float roll)
{
    // The product of the three half-angle rotations, roll first, written out.
    const float sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
    const float sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
    const float sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
    out->x = cy * sp * cr + sy * cp * sr;
    out->y = sy * cp * cr - cy * sp * sr;
    out->z = cy * cp * sr - sy * sp * cr;
    out->w = cy * cp * cr + sy * sp * sr;
    return out;
}

Quaternion* QuaternionRotationMatrix(Quaternion* out, const Matrix* m)
{
    // Take the square root of the largest of the four diagonal sums so that the
    // divisor stays far from zero.
    const float trace = m->_11 + m->_22 + m->_33;
    if (trace > 0.0f)
    {
        // For a pure rotation trace + 1 is 4 w w, so s is 4 w and each difference below is 4 w
        // times a component. The identity has trace 3, giving s = 4 and w = 1.
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        out->w = 0.25f * s;
        out->x = (m->_23 - m->_32) / s;
        out->y = (m->_31 - m->_13) / s;
        out->z = (m->_12 - m->_21) / s;
    }
    else if (m->_11 > m->_22 && m->_11 > m->_33)
    {
        // Here s is 4 x, and the sums hold 4 x y and 4 x z. A half turn about x has the diagonal
        // 1, -1, -1, so s = 4, x = 1 and the rest are 0.
        const float s = 2.0f * std::sqrt(1.0f + m->_11 - m->_22 - m->_33);
        out->x = 0.25f * s;
        out->y = (m->_12 + m->_21) / s;
        out->z = (m->_13 + m->_31) / s;
        out->w = (m->_23 - m->_32) / s;
    }
    else if (m->_22 > m->_33)
    {
        const float s = 2.0f * std::sqrt(1.0f + m->_22 - m->_11 - m->_33);
        out->x = (m->_12 + m->_21) / s;
        out->y = 0.25f * s;
        out->z = (m->_23 + m->_32) / s;
        out->w = (m->_31 - m->_13) / s;
    }
    else
    {
        // Reached when _33 is at least as large as the other two diagonal entries, ties included.
        const float s = 2.0f * std::sqrt(1.0f + m->_33 - m->_11 - m->_22);
        out->x = (m->_13 + m->_31) / s;
        out->y = (m->_23 + m->_32) / s;
        out->z = 0.25f * s;
        out->w = (m->_12 - m->_21) / s;
    }
    return out;
}

Quaternion* QuaternionSlerp(Quaternion* out, const Quaternion* q1, const Quaternion* q2, float t)
{
    const Quaternion a = *q1;
    Quaternion b = *q2;
    float cosine = QuaternionDot(&a, &b);
    // q and -q are the same rotation: go the short way round.
    if (cosine < 0.0f)
    {
        // The cosine must change sign together with b, or the weights below would belong to the
        // longer arc.
        cosine = -cosine;
        b = -b;
    }
    // These linear weights stay in use when the cosine is 0.9999 or more; the result is not
    // renormalised.
    float weightA = 1.0f - t, weightB = t;
    // Nearly equal rotations: sin(angle) would be too small to divide by, and
    // rounding may have pushed the cosine past 1.
    if (cosine < 0.9999f)
    {
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        // With unit inputs these weights keep the result at unit length: at a cosine of 0.5 and t
        // = 0.5 both are sin 30 / sin 60, about 0.577.
        weightA = std::sin((1.0f - t) * angle) / sine;
        weightB = std::sin(t * angle) / sine;
    }
    out->x = weightA * a.x + weightB * b.x;
    out->y = weightA * a.y + weightB * b.y;
    out->z = weightA * a.z + weightB * b.z;
    out->w = weightA * a.w + weightB * b.w;
    return out;
}

void QuaternionToAxisAngle(const Quaternion* q, Vector3* axis, float* angle)
{
    // Either output may be null when the caller does not need it.
    if (axis)
        *axis = Vector3(q->x, q->y, q->z);
    if (angle)
    {
        // Rounding can push w slightly past 1 or -1, where acos would return NaN.
        const float w = q->w > 1.0f ? 1.0f : (q->w < -1.0f ? -1.0f : q->w);
        *angle = 2.0f * std::acos(w);
    }
}
