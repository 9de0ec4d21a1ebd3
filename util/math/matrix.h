#pragma once

#include "util/math/quaternion.h"
#include "util/math/vector2.h"
#include "util/math/vector3.h"
#include "util/math/vector4.h"

// A 4 x 4 float matrix, row-major: _RC is row R, column C, also m[R - 1][C - 1].
// Points are row vectors: p becomes p x M, the translation sits in the fourth
// row, and in A x B the transform A acts first. The frame is left-handed.
struct Matrix
{
    union
    {
        struct
        {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };

    Matrix() : m{} {}
    Matrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31, float m32,
           float m33, float m34, float m41, float m42, float m43, float m44)
        : _11(m11), _12(m12), _13(m13), _14(m14), _21(m21), _22(m22), _23(m23), _24(m24), _31(m31), _32(m32), _33(m33),
          _34(m34), _41(m41), _42(m42), _43(m43), _44(m44)
    {
    }
    explicit Matrix(const float* values)
    {
        for (int i = 0; i < 16; ++i)
            (&_11)[i] = values[i];
    }

    float& operator()(unsigned row, unsigned column) { return m[row][column]; }
    float operator()(unsigned row, unsigned column) const { return m[row][column]; }

    operator float*() { return &_11; }
    operator const float*() const { return &_11; }

    Matrix& operator*=(const Matrix& other);
    Matrix& operator+=(const Matrix& other)
    {
        for (int i = 0; i < 16; ++i)
            (&_11)[i] += (&other._11)[i];
        return *this;
    }
    Matrix& operator-=(const Matrix& other)
    {
        for (int i = 0; i < 16; ++i)
            (&_11)[i] -= (&other._11)[i];
        return *this;
    }
    Matrix& operator*=(float f)
    {
        for (int i = 0; i < 16; ++i)
            (&_11)[i] *= f;
        return *this;
    }
    Matrix& operator/=(float f) { return *this *= 1.0f / f; }

    Matrix operator+() const { return *this; }
    Matrix operator-() const { return *this * -1.0f; }
    // this first, then other (MatrixMultiply order).
    Matrix operator*(const Matrix& other) const;
    Matrix operator+(const Matrix& other) const { return Matrix(*this) += other; }
    Matrix operator-(const Matrix& other) const { return Matrix(*this) -= other; }
    Matrix operator*(float f) const { return Matrix(*this) *= f; }
    Matrix operator/(float f) const { return Matrix(*this) /= f; }
    friend Matrix operator*(float f, const Matrix& matrix) { return matrix * f; }

    bool operator==(const Matrix& other) const
    {
        for (int i = 0; i < 16; ++i)
            if ((&_11)[i] != (&other._11)[i])
                return false;
        return true;
    }
    bool operator!=(const Matrix& other) const { return !(*this == other); }
};
static_assert(sizeof(Matrix) == 64, "Matrix is sixteen packed floats");

// Every function writes its result to out and returns out. Unless said
// otherwise out may be one of the inputs.

Matrix* MatrixIdentity(Matrix* out);
bool MatrixIsIdentity(const Matrix* m);
float MatrixDeterminant(const Matrix* m);
// out = m1 x m2: m1 acts first.
Matrix* MatrixMultiply(Matrix* out, const Matrix* m1, const Matrix* m2);
// out = transpose(m1 x m2) (for shader constants).
Matrix* MatrixMultiplyTranspose(Matrix* out, const Matrix* m1, const Matrix* m2);
Matrix* MatrixTranspose(Matrix* out, const Matrix* m);
// Returns null and leaves out untouched when m is singular (determinant 0).
// determinant, when not null, receives the determinant in either case.
Matrix* MatrixInverse(Matrix* out, float* determinant, const Matrix* m);

Matrix* MatrixScaling(Matrix* out, float sx, float sy, float sz);
Matrix* MatrixTranslation(Matrix* out, float x, float y, float z);
// Rotations by angle radians, clockwise when looking along the axis towards
// the origin: y to z about x, z to x about y, x to y about z.
Matrix* MatrixRotationX(Matrix* out, float angle);
Matrix* MatrixRotationY(Matrix* out, float angle);
Matrix* MatrixRotationZ(Matrix* out, float angle);
// Rotation about axis (normalised here) by angle radians.
Matrix* MatrixRotationAxis(Matrix* out, const Vector3* axis, float angle);
// Roll about z first, then pitch about x, then yaw about y:
// RotationZ(roll) x RotationX(pitch) x RotationY(yaw).
Matrix* MatrixRotationYawPitchRoll(Matrix* out, float yaw, float pitch, float roll);
// The rotation of a unit quaternion.
Matrix* MatrixRotationQuaternion(Matrix* out, const Quaternion* q);

// View matrices: the eye looks from eye towards at, up gives the roll.
Matrix* MatrixLookAtLH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up);
Matrix* MatrixLookAtRH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up);
// Projections to clip space with depth 0 at the near plane and 1 at the far one.
Matrix* MatrixPerspectiveFovLH(Matrix* out, float fovY, float aspect, float zNear, float zFar);
Matrix* MatrixPerspectiveLH(Matrix* out, float width, float height, float zNear, float zFar);
Matrix* MatrixOrthoLH(Matrix* out, float width, float height, float zNear, float zFar);
Matrix* MatrixOrthoOffCenterLH(Matrix* out, float left, float right, float bottom, float top, float zNear, float zFar);

// (x, y, z, 1) x m divided by the resulting w.
inline Vector3* Vec3TransformCoord(Vector3* out, const Vector3* v, const Matrix* m)
{
    const float x = v->x, y = v->y, z = v->z;
    const float w = x * m->_14 + y * m->_24 + z * m->_34 + m->_44;
    out->x = (x * m->_11 + y * m->_21 + z * m->_31 + m->_41) / w;
    out->y = (x * m->_12 + y * m->_22 + z * m->_32 + m->_42) / w;
    out->z = (x * m->_13 + y * m->_23 + z * m->_33 + m->_43) / w;
    return out;
}

// (x, y, z, 0) x m: directions ignore the translation.
inline Vector3* Vec3TransformNormal(Vector3* out, const Vector3* v, const Matrix* m)
{
    const float x = v->x, y = v->y, z = v->z;
    out->x = x * m->_11 + y * m->_21 + z * m->_31;
    out->y = x * m->_12 + y * m->_22 + z * m->_32;
    out->z = x * m->_13 + y * m->_23 + z * m->_33;
    return out;
}

// (x, y, z, 1) x m without the division.
inline Vector4* Vec3Transform(Vector4* out, const Vector3* v, const Matrix* m)
{
    const float x = v->x, y = v->y, z = v->z;
    out->x = x * m->_11 + y * m->_21 + z * m->_31 + m->_41;
    out->y = x * m->_12 + y * m->_22 + z * m->_32 + m->_42;
    out->z = x * m->_13 + y * m->_23 + z * m->_33 + m->_43;
    out->w = x * m->_14 + y * m->_24 + z * m->_34 + m->_44;
    return out;
}

inline Vector4* Vec4Transform(Vector4* out, const Vector4* v, const Matrix* m)
{
    const float x = v->x, y = v->y, z = v->z, w = v->w;
    out->x = x * m->_11 + y * m->_21 + z * m->_31 + w * m->_41;
    out->y = x * m->_12 + y * m->_22 + z * m->_32 + w * m->_42;
    out->z = x * m->_13 + y * m->_23 + z * m->_33 + w * m->_43;
    out->w = x * m->_14 + y * m->_24 + z * m->_34 + w * m->_44;
    return out;
}

// (x, y, 0, 1) x m divided by the resulting w.
inline Vector2* Vec2TransformCoord(Vector2* out, const Vector2* v, const Matrix* m)
{
    const float x = v->x, y = v->y;
    const float w = x * m->_14 + y * m->_24 + m->_44;
    out->x = (x * m->_11 + y * m->_21 + m->_41) / w;
    out->y = (x * m->_12 + y * m->_22 + m->_42) / w;
    return out;
}

// (x, y, 0, 0) x m.
inline Vector2* Vec2TransformNormal(Vector2* out, const Vector2* v, const Matrix* m)
{
    const float x = v->x, y = v->y;
    out->x = x * m->_11 + y * m->_21;
    out->y = x * m->_12 + y * m->_22;
    return out;
}
