/*
 * Builds, multiplies and inverts 4 x 4 matrices for row vectors: the translation sits in the
 * fourth row, and in a product the left matrix acts first. Results go through the out pointer,
 * which is also returned so that calls can be nested; MatrixInverse returns null instead when
 * there is no inverse. The determinant and the inverse share one set of minors computed in double.
 * The rotation, view and projection builders write their elements from closed formulas.
 */
#include "util/math/matrix.h"

#include <cmath>

Matrix& Matrix::operator*=(const Matrix& other)
{
    // Using this as both output and left factor works because MatrixMultiply finishes its result
    // in a local first.
    MatrixMultiply(this, this, &other);
    return *this;
}

Matrix Matrix::operator*(const Matrix& other) const
{
    Matrix result;
    MatrixMultiply(&result, this, &other);
    return result;
}

Matrix* MatrixIdentity(Matrix* out)
{
    *out = Matrix();
    out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
    return out;
}

bool MatrixIsIdentity(const Matrix* m)
{
    // The comparison is exact: a matrix that is off by rounding alone is not the identity, nor is
    // one holding a NaN.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (m->m[row][column] != (row == column ? 1.0f : 0.0f))
                return false;
    return true;
}

namespace
{
// The 2 x 2 minors of the lower two rows and of the upper two rows, shared by
// the determinant and the inverse.
struct Minors
{
    // Both sets number the column pairs alike: 0 is columns 1 and 2, 1 is 1 and 3, 2 is 1 and 4, 3
    // is 2 and 3, 4 is 2 and 4, 5 is 3 and 4.
    double s0, s1, s2, s3, s4, s5; // upper rows
    double c0, c1, c2, c3, c4, c5; // lower rows
};

Minors ComputeMinors(const Matrix& a)
{
    Minors r;
    // Widening one factor makes the whole expression double, where the product of two floats is
    // exact; only the subtraction can round.
    r.s0 = double(a._11) * a._22 - double(a._21) * a._12;
    r.s1 = double(a._11) * a._23 - double(a._21) * a._13;
    r.s2 = double(a._11) * a._24 - double(a._21) * a._14;
    r.s3 = double(a._12) * a._23 - double(a._22) * a._13;
    r.s4 = double(a._12) * a._24 - double(a._22) * a._14;
    r.s5 = double(a._13) * a._24 - double(a._23) * a._14;
    r.c5 = double(a._33) * a._44 - double(a._43) * a._34;
    r.c4 = double(a._32) * a._44 - double(a._42) * a._34;
    r.c3 = double(a._32) * a._43 - double(a._42) * a._33;
    r.c2 = double(a._31) * a._44 - double(a._41) * a._34;
    r.c1 = double(a._31) * a._43 - double(a._41) * a._33;
    r.c0 = double(a._31) * a._42 - double(a._41) * a._32;
    return r;
}

double Determinant(const Minors& r)
{
    // Each upper minor meets the lower minor of the two other columns, with alternating signs from
    // the expansion. For the diagonal 2, 3, 4, 5 only s0 * c5 = 6 * 20 = 120 remains.
    return r.s0 * r.c5 - r.s1 * r.c4 + r.s2 * r.c3 + r.s3 * r.c2 - r.s4 * r.c1 + r.s5 * r.c0;
}
} // namespace

float MatrixDeterminant(const Matrix* m)
{
    return float(Determinant(ComputeMinors(*m)));
}

Matrix* MatrixMultiply(Matrix* out, const Matrix* m1, const Matrix* m2)
{
    // Collected apart from the inputs, so out may be m1 or m2; writing straight into it would feed
    // finished elements into later sums.
    Matrix result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[row][column] = m1->m[row][0] * m2->m[0][column] + m1->m[row][1] * m2->m[1][column] +
                                    m1->m[row][2] * m2->m[2][column] + m1->m[row][3] * m2->m[3][column];
    *out = result;
    return out;
}

Matrix* MatrixMultiplyTranspose(Matrix* out, const Matrix* m1, const Matrix* m2)
{
    MatrixMultiply(out, m1, m2);
    // Transposing in place works because MatrixTranspose also fills a local before it writes out.
    return MatrixTranspose(out, out);
}

Matrix* MatrixTranspose(Matrix* out, const Matrix* m)
{
    Matrix result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[row][column] = m->m[column][row];
    *out = result;
    return out;
}

Matrix* MatrixInverse(Matrix* out, float* determinant, const Matrix* m)
{
    const Matrix& a = *m;
    const Minors r = ComputeMinors(a);
    const double det = Determinant(r);
    // Set before the singular test, so the caller learns the determinant of a refused matrix too;
    // out is left untouched in that case.
    if (determinant)
        *determinant = float(det);
    // Only an exactly singular matrix is refused; the determinant is computed
    // in double so that small but valid scales are not lost to rounding.
    if (det == 0.0 || !std::isfinite(det))
        return nullptr;
    const double inv = 1.0 / det;

    Matrix b;
    // Each element is a cofactor divided by the determinant. The first two columns draw on the
    // lower minors, the last two on the upper ones. For the diagonal 2, 3, 4, 5 this element is 3
    // * 20 / 120 = 0.5. The inverse is gathered in b because m may be the same matrix as out.
    b._11 = float((a._22 * r.c5 - a._23 * r.c4 + a._24 * r.c3) * inv);
    b._12 = float((-a._12 * r.c5 + a._13 * r.c4 - a._14 * r.c3) * inv);
    b._13 = float((a._42 * r.s5 - a._43 * r.s4 + a._44 * r.s3) * inv);
    b._14 = float((-a._32 * r.s5 + a._33 * r.s4 - a._34 * r.s3) * inv);

    b._21 = float((-a._21 * r.c5 + a._23 * r.c2 - a._24 * r.c1) * inv);
    b._22 = float((a._11 * r.c5 - a._13 * r.c2 + a._14 * r.c1) * inv);
    b._23 = float((-a._41 * r.s5 + a._43 * r.s2 - a._44 * r.s1) * inv);
    b._24 = float((a._31 * r.s5 - a._33 * r.s2 + a._34 * r.s1) * inv);

    b._31 = float((a._21 * r.c4 - a._22 * r.c2 + a._24 * r.c0) * inv);
    b._32 = float((-a._11 * r.c4 + a._12 * r.c2 - a._14 * r.c0) * inv);
    b._33 = float((a._41 * r.s4 - a._42 * r.s2 + a._44 * r.s0) * inv);
    b._34 = float((-a._31 * r.s4 + a._32 * r.s2 - a._34 * r.s0) * inv);

    b._41 = float((-a._21 * r.c3 + a._22 * r.c1 - a._23 * r.c0) * inv);
    b._42 = float((a._11 * r.c3 - a._12 * r.c1 + a._13 * r.c0) * inv);
    b._43 = float((-a._41 * r.s3 + a._42 * r.s1 - a._43 * r.s0) * inv);
    b._44 = float((a._31 * r.s3 - a._32 * r.s1 + a._33 * r.s0) * inv);

    *out = b;
    return out;
}

Matrix* MatrixScaling(Matrix* out, float sx, float sy, float sz)
{
    *out = Matrix();
    // Only the diagonal is written, so Matrix() has to supply zeros for the rest. A scale of 0
    // gives a matrix that MatrixInverse refuses.
    out->_11 = sx;
    out->_22 = sy;
    out->_33 = sz;
    out->_44 = 1.0f;
    return out;
}

Matrix* MatrixTranslation(Matrix* out, float x, float y, float z)
{
    MatrixIdentity(out);
    // A row vector with w = 1 picks up this row in full and is moved; a direction with w = 0 is
    // not.
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

Matrix* MatrixRotationX(Matrix* out, float angle)
{
    const float s = std::sin(angle), c = std::cos(angle);
    MatrixIdentity(out);
    // Angles are in radians. A positive quarter turn takes the y axis to the z axis.
    out->_22 = c;
    out->_23 = s;
    out->_32 = -s;
    out->_33 = c;
    return out;
}

Matrix* MatrixRotationY(Matrix* out, float angle)
{
    const float s = std::sin(angle), c = std::cos(angle);
    MatrixIdentity(out);
    // The minus sign sits above the diagonal here, unlike in the X and Z rotations, because a
    // positive turn takes z to x.
    out->_11 = c;
    out->_13 = -s;
    out->_31 = s;
    out->_33 = c;
    return out;
}

Matrix* MatrixRotationZ(Matrix* out, float angle)
{
    const float s = std::sin(angle), c = std::cos(angle);
    MatrixIdentity(out);
    out->_11 = c;
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

Matrix* MatrixRotationAxis(Matrix* out, const Vector3* axis, float angle)
{
    Vector3 v;
    // The formula below holds only for a unit axis, so a normalized copy is used. For the axis (0,
    // 0, 1) it reduces to MatrixRotationZ.
    Vec3Normalize(&v, axis);
    const float s = std::sin(angle), c = std::cos(angle), t = 1.0f - c;
    MatrixIdentity(out);
    out->_11 = t * v.x * v.x + c;
    out->_12 = t * v.x * v.y + s * v.z;
    out->_13 = t * v.x * v.z - s * v.y;
    out->_21 = t * v.x * v.y - s * v.z;
    out->_22 = t * v.y * v.y + c;
    out->_23 = t * v.y * v.z + s * v.x;
    out->_31 = t * v.x * v.z + s * v.y;
    out->_32 = t * v.y * v.z - s * v.x;
    out->_33 = t * v.z * v.z + c;
    return out;
}

Matrix* MatrixRotationYawPitchRoll(Matrix* out, float yaw, float pitch, float roll)
{
    // The product RotationZ(roll) x RotationX(pitch) x RotationY(yaw) written out.
    const float sy = std::sin(yaw), cy = std::cos(yaw);
    const float sp = std::sin(pitch), cp = std::cos(pitch);
    const float sr = std::sin(roll), cr = std::cos(roll);
    MatrixIdentity(out);
    // A row vector is rolled first, then pitched, then turned by the yaw, the reverse of the
    // parameter order. With yaw and roll 0 this is MatrixRotationX.
    out->_11 = cr * cy + sr * sp * sy;
    out->_12 = sr * cp;
    out->_13 = sr * sp * cy - cr * sy;
    out->_21 = cr * sp * sy - sr * cy;
    out->_22 = cr * cp;
    out->_23 = sr * sy + cr * sp * cy;
    out->_31 = cp * sy;
    out->_32 = -sp;
    out->_33 = cp * cy;
    return out;
}

Matrix* MatrixRotationQuaternion(Matrix* out, const Quaternion* q)
{
    // The quaternion must have unit length; it is not normalized here. With z = w = 0.7071, _11
    // becomes 0 and _12 becomes 1, a quarter turn about z. Negating all four components gives the
    // same matrix.
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    MatrixIdentity(out);
    out->_11 = 1.0f - 2.0f * (y * y + z * z);
    out->_12 = 2.0f * (x * y + z * w);
    out->_13 = 2.0f * (x * z - y * w);
    out->_21 = 2.0f * (x * y - z * w);
    out->_22 = 1.0f - 2.0f * (x * x + z * z);
    out->_23 = 2.0f * (y * z + x * w);
    out->_31 = 2.0f * (x * z + y * w);
    out->_32 = 2.0f * (y * z - x * w);
    out->_33 = 1.0f - 2.0f * (x * x + y * y);
    return out;
}

namespace
{
Matrix* LookAt(Matrix* out, const Vector3& eye, const Vector3& zAxis, const Vector3& up)
{
    Vector3 xAxis, yAxis;
    // zAxis arrives normalized and must not be parallel to up, or this product has no direction.
    // The axes become columns and the fourth row holds negated dot products, which together undo
    // the camera's placement and bring the eye to the origin.
    Vec3Cross(&xAxis, &up, &zAxis);
    Vec3Normalize(&xAxis, &xAxis);
    // Needs no normalizing, being the product of two perpendicular unit vectors.
    Vec3Cross(&yAxis, &zAxis, &xAxis);
    *out = Matrix(xAxis.x, yAxis.x, zAxis.x, 0.0f, //
                  xAxis.y, yAxis.y, zAxis.y, 0.0f, //
                  xAxis.z, yAxis.z, zAxis.z, 0.0f, //
                  -Vec3Dot(&xAxis, &eye), -Vec3Dot(&yAxis, &eye), -Vec3Dot(&zAxis, &eye), 1.0f);
    return out;
}
} // namespace

Matrix* MatrixLookAtLH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up)
{
    // The z axis points at the target, so what the camera sees has positive z: from (0, 0, -5) the
    // origin lands at z = 5.
    Vector3 zAxis = *at - *eye;
    Vec3Normalize(&zAxis, &zAxis);
    return LookAt(out, *eye, zAxis, *up);
}

Matrix* MatrixLookAtRH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up)
{
    // The reversed difference is what makes this right-handed: the same origin lands at z = -5.
    Vector3 zAxis = *eye - *at;
    Vec3Normalize(&zAxis, &zAxis);
    return LookAt(out, *eye, zAxis, *up);
}

Matrix* MatrixPerspectiveFovLH(Matrix* out, float fovY, float aspect, float zNear, float zFar)
{
    // fovY is the full vertical angle in radians; 90 degrees give a scale of 1.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    *out = Matrix();
    out->_11 = xScale;
    out->_22 = yScale;
    out->_33 = zFar / (zFar - zNear);
    // Copies the view z into w. After the division by w, depth runs from 0 at zNear to 1 at zFar:
    // with 1 and 5, _33 is 1.25 and _43 is -1.25, so z = 5 gives (6.25 - 1.25) / 5 = 1.
    out->_34 = 1.0f;
    out->_43 = -zNear * zFar / (zFar - zNear);
    return out;
}

Matrix* MatrixPerspectiveLH(Matrix* out, float width, float height, float zNear, float zFar)
{
    *out = Matrix();
    // width and height are measured on the near plane: a point there at x = width / 2 ends at 1
    // after the division by w.
    out->_11 = 2.0f * zNear / width;
    out->_22 = 2.0f * zNear / height;
    out->_33 = zFar / (zFar - zNear);
    out->_34 = 1.0f;
    out->_43 = zNear * zFar / (zNear - zFar);
    return out;
}

Matrix* MatrixOrthoLH(Matrix* out, float width, float height, float zNear, float zFar)
{
    MatrixIdentity(out);
    out->_11 = 2.0f / width;
    out->_22 = 2.0f / height;
    // w stays 1, so depth is linear: with planes 1 and 5, z = 3 gives 0.75 - 0.25 = 0.5.
    out->_33 = 1.0f / (zFar - zNear);
    out->_43 = zNear / (zNear - zFar);
    return out;
}

Matrix* MatrixOrthoOffCenterLH(Matrix* out, float left, float right, float bottom, float top, float zNear, float zFar)
{
    MatrixIdentity(out);
    out->_11 = 2.0f / (right - left);
    out->_22 = 2.0f / (top - bottom);
    out->_33 = 1.0f / (zFar - zNear);
    // Moves the middle of the range to 0: for left 0 and right 800, x = 0 gives -1 and x = 800
    // gives 1. Passing a bottom larger than top makes y run downwards.
    out->_41 = (left + right) / (left - right);
    out->_42 = (top + bottom) / (bottom - top);
    out->_43 = zNear / (zNear - zFar);
    return out;
}
