/*
 * Rebuilds a mesh so that faces with different normals no longer share vertices, and joins them
 * along their common edges with extra triangles that have no area yet. Triangles are taken in
 * order: each looks for its reversed edges among those left by earlier ones, takes or creates its
 * vertices, stitches the matched edges and leaves the others for later triangles. Edges are
 * matched by position, not by index, so vertices duplicated in the source still connect.
 */
#include "graphics/shadowVolume.h"

#include "platform/graphics/triangleList.h"

#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

// Compares x, then y, then z, and a difference of up to 0.001 counts as a tie. (1.0005, 2, 0) is
// less than (1, 3, 0), because x ties and y decides.
bool ShadowVolumePointLess(const Vector3& a, const Vector3& b)
{
    const float d[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    for (float component : d)
    {
        if (component < -0.001f)
            return true;
        if (component > 0.001f)
            return false;
    }
    return false;
}

// Two different points that tie within the tolerance are each "after" the other.
bool ShadowVolumePointAfter(const Vector3& a, const Vector3& b)
{
    const bool differ = a.x != b.x || a.y != b.y || a.z != b.z;
    return differ && !ShadowVolumePointLess(a, b);
}

// The second points are consulted only when the first points are exactly equal.
bool ShadowVolumeEdgeLess(const Vector3& aFirst, const Vector3& aSecond, const Vector3& bFirst, const Vector3& bSecond)
{
    if (ShadowVolumePointLess(aFirst, bFirst))
        return true;
    const bool sameFirst = aFirst.x == bFirst.x && aFirst.y == bFirst.y && aFirst.z == bFirst.z;
    return sameFirst && ShadowVolumePointLess(aSecond, bSecond);
}

namespace
{
// An edge has a direction: A to B and B to A are different keys, which the search for a reversed
// edge relies on.
struct Edge
{
    Vector3 mFirst;
    Vector3 mSecond;
    bool operator<(const Edge& other) const
    {
        return ShadowVolumeEdgeLess(mFirst, mSecond, other.mFirst, other.mSecond);
    }
};

// What the first triangle of an edge left for its partner: its normal and
// its output vertices at the edge's first and second point.
struct EdgeOwner
{
    Vector3 mNormal;
    uint16_t mFirst;
    uint16_t mSecond;
};

struct OutputVertex
{
    Vector3 mPosition;
    Vector3 mNormal;
};
static_assert(sizeof(OutputVertex) == 24, "format 18 is a position and a normal");
} // namespace

// The caller owns the returned list. A null mesh, one without triangles, one whose position is not
// at offset 0 or one needing too many vertices gives nullptr, and edgesLeft is then not written.
// An axis-aligned cube of 12 consistently wound triangles gives 24 vertices, 36 triangles (two
// more for each of its 12 edges) and 0 edges left.
TriangleList* BuildShadowVolumeMesh(const TriangleList* mesh, unsigned* edgesLeft)
{
    if (mesh == nullptr || mesh->mNumTriangles == 0 || mesh->GetVertexComponentOffset("position") != 0)
        return nullptr;
    const unsigned stride = mesh->GetLayout().mStride;
    auto position = [&](uint16_t index)
    {
        Vector3 p;
        memcpy(&p, mesh->mVertices + size_t(index) * stride, sizeof p);
        return p;
    };
    std::vector<OutputVertex> vertices;
    std::vector<uint16_t> indices;
    // A multimap, since several triangles may leave the same directed edge and each must stay
    // available to a partner.
    std::multimap<Edge, EdgeOwner> edges;
    for (unsigned t = 0; t < mesh->mNumTriangles; ++t)
    {
        const uint16_t* corner = mesh->mTriangles + 3 * t;
        if (corner[0] >= mesh->mNumVertices || corner[1] >= mesh->mNumVertices || corner[2] >= mesh->mNumVertices)
            continue;
        const Vector3 p[3] = {position(corner[0]), position(corner[1]), position(corner[2])};
        Vector3 n, u = p[1] - p[0], v = p[2] - p[0];
        Vec3Cross(&n, &u, &v);
        Vec3Normalize(&n, &n);
        // The partner of each edge (its reversed edge), taken out of the map.
        bool matched[3] = {false, false, false}, differs[3] = {false, false, false};
        EdgeOwner partner[3];
        // Neighbours with the same winding run along their common edge in opposite directions. All
        // three searches come before this triangle stores its own edges, so it cannot match
        // itself, and erasing a match keeps a third face from using it.
        for (int i = 0; i < 3; ++i)
        {
            auto found = edges.find(Edge{p[(i + 1) % 3], p[i]});
            if (found == edges.end())
                continue;
            matched[i] = true;
            partner[i] = found->second;
            // There is no tolerance here: a dot product just under 1 already counts as a different
            // normal.
            differs[i] = Vec3Dot(&n, &partner[i].mNormal) < 1.0f;
            edges.erase(found);
        }
        // A corner on an edge shared with a face of the same normal reuses
        // the vertex that face gave the same point.
        uint16_t out[3];
        for (int i = 0; i < 3; ++i)
        {
            const int before = (i + 2) % 3; // edge (p[before], p[i])
            int reuse = -1;
            // The partner ran the other way, so its second point is this edge's first, p[i]. On
            // the edge before, p[i] is the partner's first point.
            if (matched[i] && !differs[i])
                reuse = partner[i].mSecond; // the partner's vertex at p[i]
            else if (matched[before] && !differs[before])
                reuse = partner[before].mFirst;
            if (reuse >= 0)
                out[i] = uint16_t(reuse);
            else
            {
                vertices.push_back(OutputVertex{p[i], n});
                out[i] = uint16_t(vertices.size() - 1);
            }
        }
        indices.insert(indices.end(), out, out + 3);
        for (int i = 0; i < 3; ++i)
        {
            const uint16_t a = out[i], b = out[(i + 1) % 3];
            if (!matched[i])
            {
                edges.emplace(Edge{p[i], p[(i + 1) % 3]}, EdgeOwner{n, a, b});
                continue;
            }
            // The partner's vertex at this edge's second point and at its first.
            const uint16_t c = partner[i].mFirst, d = partner[i].mSecond;
            // When neither end is shared, two triangles (b, a, c) and (d, c, a) fill the gap. They
            // run b to a and d to c, against both faces' own edges, so the winding stays
            // consistent. One shared end leaves a single triangle, and two leave nothing to fill.
            if (d != a && c != b)
            {
                const uint16_t quad[6] = {b, a, c, d, c, a};
                indices.insert(indices.end(), quad, quad + 6);
            }
            else if (d == a && c != b)
            {
                const uint16_t triangle[3] = {b, a, c};
                indices.insert(indices.end(), triangle, triangle + 3);
            }
            else if (c == b && d != a)
            {
                const uint16_t triangle[3] = {b, a, d};
                indices.insert(indices.end(), triangle, triangle + 3);
            }
        }
        // A triangle adds at most three vertices, so starting from 65533 or fewer the highest
        // index is 65535, the last that 16 bits hold.
        if (vertices.size() > 65536 - 3)
            return nullptr;
    }
    // Zero means that every edge found a partner, so the surface is closed.
    if (edgesLeft != nullptr)
        *edgesLeft = unsigned(edges.size());
    const unsigned triangleCount = unsigned(indices.size() / 3);
    TriangleList* result = new TriangleList(triangleCount, unsigned(vertices.size()), 18);
    memcpy(result->mTriangles, indices.data(), indices.size() * sizeof(uint16_t));
    memcpy(result->mVertices, vertices.data(), vertices.size() * sizeof(OutputVertex));
    result->mNumTriangles = triangleCount;
    result->mNumVertices = unsigned(vertices.size());
    return result;
}
