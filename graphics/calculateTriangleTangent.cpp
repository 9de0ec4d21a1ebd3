/*
 * Two passes over the list build the tangents. The first adds each triangle's u and v directions
 * to sums kept per vertex index, outside the vertex data; the second turns each sum into a unit
 * tangent and a sign and writes them into the vertices. Nothing is written before all triangles
 * are summed, and vertices that share a position but not an index keep separate sums.
 */
#include "graphics/calculateTriangleTangent.h"

#include "platform/graphics/triangleList.h"
#include "util/math/vector3.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Vertex data is raw bytes at any offset, so the floats are copied out rather than read through a
// cast pointer.
Vector3 ReadVector3(const uint8_t* at)
{
    Vector3 v;
    memcpy(&v, at, sizeof v);
    return v;
}

void ReadPair(const uint8_t* at, float& u, float& v)
{
    memcpy(&u, at, sizeof u);
    memcpy(&v, at + 4, sizeof v);
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Some unit vector perpendicular to n: n crossed with the axis it is least
// aligned with. (1, 0, 0) for a zero normal.
Vector3 AnyPerpendicular(const Vector3& n)
{
    Vector3 unit;
    Vec3Normalize(&unit, &n);
    if (Vec3LengthSq(&unit) == 0.0f || !IsFinite(unit))
        return Vector3(1.0f, 0.0f, 0.0f);
    float ax = std::fabs(unit.x), ay = std::fabs(unit.y), az = std::fabs(unit.z);
    // The smallest component wins, ties going to x and then y. For n = (0, 1, 0) that is the x
    // axis, and the cross product gives (0, 0, -1). An axis close to n would leave a cross product
    // too short to normalise well.
    Vector3 axis = ax <= ay && ax <= az ? Vector3(1, 0, 0) : (ay <= az ? Vector3(0, 1, 0) : Vector3(0, 0, 1));
    Vector3 side;
    Vec3Cross(&side, &unit, &axis);
    Vec3Normalize(&side, &side);
    return side;
}
} // namespace

void CalculateTriangleTangent(TriangleList* list)
{
    const int positionOffset = list->GetVertexComponentOffset("position");
    const int normalOffset = list->GetVertexComponentOffset("normal");
    const int texCoordOffset = list->GetVertexComponentOffset("textureCoordinate");
    const int tangentOffset = list->GetVertexComponentOffset("tangent");
    assert(positionOffset != -1);
    assert(normalOffset != -1);
    assert(texCoordOffset != -1);
    assert(tangentOffset != -1);
    // Assertions vanish in a build with NDEBUG; this return then keeps -1 from being used as an
    // offset.
    if (positionOffset == -1 || normalOffset == -1 || texCoordOffset == -1 || tangentOffset == -1)
        return;

    const VertexLayout& layout = list->GetLayout();
    // With only three floats in the tangent, a fourth would overwrite whatever follows it in the
    // vertex.
    const bool hasHandedness = layout.mTangentSet >= 0 && layout.mSetFloats[layout.mTangentSet] >= 4;
    const unsigned stride = list->mVertexStride;
    const unsigned vertexCount = list->mNumVertices;
    const uint8_t* vertices = list->mVertices;

    std::vector<Vector3> alongU(vertexCount), alongV(vertexCount);
    for (unsigned t = 0; t < list->mNumTriangles; ++t)
    {
        const uint16_t* triangle = list->mTriangles + size_t(t) * 3;
        const unsigned i1 = triangle[0], i2 = triangle[1], i3 = triangle[2];
        if (i1 >= vertexCount || i2 >= vertexCount || i3 >= vertexCount)
            continue;
        const uint8_t* v1 = vertices + size_t(i1) * stride;
        const uint8_t* v2 = vertices + size_t(i2) * stride;
        const uint8_t* v3 = vertices + size_t(i3) * stride;
        const Vector3 p1 = ReadVector3(v1 + positionOffset);
        const Vector3 e1 = ReadVector3(v2 + positionOffset) - p1;
        const Vector3 e2 = ReadVector3(v3 + positionOffset) - p1;
        float u1, w1, u2, w2, u3, w3;
        ReadPair(v1 + texCoordOffset, u1, w1);
        ReadPair(v2 + texCoordOffset, u2, w2);
        ReadPair(v3 + texCoordOffset, u3, w3);
        const float s1 = u2 - u1, s2 = u3 - u1, t1 = w2 - w1, t2 = w3 - w1;
        const float area = s1 * t2 - s2 * t1;
        // A triangle whose texture coordinates span no area has no u or v
        // direction; its infinities would spoil every vertex it shares.
        if (area == 0.0f || !std::isfinite(area))
            continue;
        const float r = 1.0f / area;
        // Solves e1 = s1 * sdir + t1 * tdir and e2 = s2 * sdir + t2 * tdir. With s1 = t2 = 2 and
        // s2 = t1 = 0 the area is 4, so sdir is e1 / 2 and tdir is e2 / 2. The results keep their
        // length, so triangles with a more stretched texture weigh more in the sums.
        const Vector3 sdir = r * (t2 * e1 - t1 * e2);
        const Vector3 tdir = r * (s1 * e2 - s2 * e1);
        // A tiny area can still overflow the reciprocal, so the products are tested too.
        if (!IsFinite(sdir) || !IsFinite(tdir))
            continue;
        alongU[i1] += sdir;
        alongU[i2] += sdir;
        alongU[i3] += sdir;
        alongV[i1] += tdir;
        alongV[i2] += tdir;
        alongV[i3] += tdir;
    }

    uint8_t* out = list->mVertices;
    for (unsigned k = 0; k < vertexCount; ++k)
    {
        uint8_t* vertex = out + size_t(k) * stride;
        const Vector3 n = ReadVector3(vertex + normalOffset);
        const Vector3& a = alongU[k];
        // Taking away the part along n leaves a perpendicular vector only if the stored normal has
        // unit length.
        const Vector3 projected = a - n * Vec3Dot(&n, &a);
        Vector3 tangent;
        Vec3Normalize(&tangent, &projected);
        if (Vec3LengthSq(&tangent) == 0.0f || !IsFinite(tangent))
            tangent = AnyPerpendicular(n);
        Vector3 side;
        // The unprojected sum serves here, since its part along n adds nothing to the cross
        // product. With n = (0, 0, 1) and a = (1, 0, 0), side is (0, 1, 0), and a v sum of (0, -1,
        // 0) gives -1, a mirrored mapping.
        Vec3Cross(&side, &n, &a);
        // Negative only on an ordered "less than"; NaN comparisons give +1.
        const float w = Vec3Dot(&side, &alongV[k]) < 0.0f ? -1.0f : 1.0f;
        memcpy(vertex + tangentOffset, &tangent, sizeof tangent);
        if (hasHandedness)
            memcpy(vertex + tangentOffset + 12, &w, sizeof w);
    }
}
