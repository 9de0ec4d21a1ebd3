/*
 * Shapes become vertices and 16-bit indices of one indexed triangle list, which EncodeMesh turns
 * into bytes. The shape methods append to the mesh they are called on, so calls build up one
 * object piece by piece. Boxes, cards and roof slopes go through AddQuad, and new vertices through
 * AddVertex, which settles normal and tangent. Triangles run clockwise as seen from the side they
 * face, and a new shape must keep to that. Translate moves whatever the mesh holds at that moment,
 * so a part is placed before Append joins it to a larger mesh.
 */
#include "tools/content/meshBuilder.h"

#include "platform/graphics/triangleList.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace MeshBuilder
{

bool EncodeMesh(uint32_t format, const void* vertices, size_t vertexCount, const std::vector<uint16_t>& indices,
                std::vector<uint8_t>& bytes, std::string& error)
{
    // Indices are 16 bits wide, so 65536 vertices (indices 0 to 65535) are the most they can
    // reach. An index count that is not a multiple of three would leave a broken last triangle. No
    // indices at all still pass. The index values are not looked at: the caller keeps them below
    // vertexCount.
    if (vertexCount == 0 || vertexCount > 65536 || indices.size() % 3 != 0)
    {
        error = std::to_string(vertexCount) + " vertices and " + std::to_string(indices.size()) +
                " indices do not make a mesh";
        return false;
    }
    TriangleList list(unsigned(indices.size() / 3), unsigned(vertexCount), format);
    // The copy is sized by the list's stride for the format, so the caller's vertex struct must be
    // packed to exactly that size; the static_asserts beside the structs hold them to it.
    memcpy(list.mVertices, vertices, vertexCount * list.mVertexStride);
    memcpy(list.mTriangles, indices.data(), indices.size() * 2);
    list.mNumVertices = unsigned(vertexCount);
    list.mNumTriangles = unsigned(indices.size() / 3);
    if (!list.SaveToMemory(bytes))
    {
        error = "the mesh does not encode";
        return false;
    }
    return true;
}

bool EncodeMesh(const Mesh& mesh, std::vector<uint8_t>& bytes, std::string& error)
{
    return EncodeMesh(kObjectFormat, mesh.mVertices.data(), mesh.mVertices.size(), mesh.mIndices, bytes, error);
}

// The returned index is what AddTriangle expects. It wraps to 0 after 65536 vertices, a count at
// which EncodeMesh still accepts the mesh; one vertex more and it refuses.
uint16_t Mesh::AddVertex(Vec3 position, Vec3 normal, float u, float v, Vec3 tangent, uint32_t colour)
{
    Vertex vertex{};
    const Vec3 n = Normalised(normal);
    // The tangent is kept in the surface: what of it lies along the
    // normal is taken away.
    Vec3 t = tangent - n * Dot(tangent, n);
    // A tangent along the normal leaves nothing after the subtraction, so another direction is
    // taken: for a normal of (0, 1, 0) the cross product gives (1, 0, 0). For a normal along z the
    // product is zero too, and Normalised then returns (0, 1, 0), which is still perpendicular.
    t = Dot(t, t) > 1e-8f ? Normalised(t) : Normalised(Cross(n, Vec3{0, 0, 1}));
    const float values[3][3] = {{position.x, position.y, position.z}, {n.x, n.y, n.z}, {t.x, t.y, t.z}};
    memcpy(vertex.mPosition, values[0], 12);
    memcpy(vertex.mNormal, values[1], 12);
    memcpy(vertex.mTangent, values[2], 12);
    vertex.mTangent[3] = 1.0f;
    vertex.mColour = colour;
    vertex.mUv[0] = u;
    vertex.mUv[1] = v;
    mVertices.push_back(vertex);
    return uint16_t(mVertices.size() - 1);
}

void Mesh::AddTriangle(uint16_t a, uint16_t b, uint16_t c)
{
    mIndices.insert(mIndices.end(), {a, b, c});
}

void Mesh::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float u0, float v0, float u1, float v1, uint32_t colour)
{
    // For a = (0, 0, 0), b = (0, 1, 0), c = (1, 1, 0) this gives (0, 0, -1), towards the side from
    // which a, b, c run clockwise. The four corners are taken to lie in one plane, as d has no say
    // in the normal.
    const Vec3 normal = Cross(b - a, c - a);
    const Vec3 tangent = c - b;
    // Texture (u0, v0) lands on b and (u1, v1) on d: u grows from b to c, v from b to a. With b
    // and c as the upper corners the picture stands upright.
    const uint16_t ia = AddVertex(a, normal, u0, v1, tangent, colour);
    const uint16_t ib = AddVertex(b, normal, u0, v0, tangent, colour);
    const uint16_t ic = AddVertex(c, normal, u1, v0, tangent, colour);
    const uint16_t id = AddVertex(d, normal, u1, v1, tangent, colour);
    AddTriangle(ia, ib, ic);
    AddTriangle(ia, ic, id);
}

void Mesh::AddCard(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float u0, float v0, float u1, float v1, uint32_t colour)
{
    AddQuad(a, b, c, d, u0, v0, u1, v1, colour);
    // The same corners in reverse order face the other way. Swapping u0 and u1 gives each corner
    // the texture coordinate it has on the front, so both sides show the picture in the same
    // place.
    AddQuad(d, c, b, a, u1, v0, u0, v1, colour);
}

void Mesh::AddBox(Vec3 min, Vec3 max, float textureScale, bool withBottom)
{
    // A face 2 units wide with a textureScale of 0.5 gets 4 repeats. min must lie below max on
    // each axis: with one pair swapped, the faces would turn inwards.
    const float k = 1.0f / textureScale;
    const Vec3 p[8] = {{min.x, min.y, min.z}, {max.x, min.y, min.z}, {max.x, max.y, min.z}, {min.x, max.y, min.z},
                       {min.x, min.y, max.z}, {max.x, min.y, max.z}, {max.x, max.y, max.z}, {min.x, max.y, max.z}};
    const float sx = (max.x - min.x) * k, sy = (max.y - min.y) * k, sz = (max.z - min.z) * k;
    AddQuad(p[0], p[3], p[2], p[1], 0, 0, sx, sy); // -z face
    AddQuad(p[5], p[6], p[7], p[4], 0, 0, sx, sy); // +z
    AddQuad(p[4], p[7], p[3], p[0], 0, 0, sz, sy); // -x
    AddQuad(p[1], p[2], p[6], p[5], 0, 0, sz, sy); // +x
    AddQuad(p[3], p[7], p[6], p[2], 0, 0, sx, sz); // top
    if (withBottom)
    {
        AddQuad(p[4], p[0], p[1], p[5], 0, 0, sx, sz);
    }
}

void Mesh::AddGableRoof(float x0, float x1, float z0, float z1, float y0, float y1, float overhang, float textureScale)
{
    const float zm = (z0 + z1) * 0.5f;
    const float slope = (y1 - y0) / (zm - z0);
    const float ox0 = x0 - overhang, ox1 = x1 + overhang;
    // The eaves drop as far as the slope falls over the overhang, so the roof still passes through
    // the wall tops. With z from 0 to 4, y from 3 to 5 and an overhang of 0.5, the slope is 1 and
    // the eaves lie at 2.5. z1 must differ from z0, or the slope divides by zero.
    const float oz0 = z0 - overhang, oz1 = z1 + overhang, oy = y0 - overhang * slope;
    const float k = 1.0f / textureScale;
    const float length = (ox1 - ox0) * k, run = std::sqrt((zm - oz0) * (zm - oz0) + (y1 - oy) * (y1 - oy)) * k;
    // The two slopes, front and back.
    AddQuad({ox0, oy, oz0}, {ox0, y1, zm}, {ox1, y1, zm}, {ox1, oy, oz0}, 0, 0, length, run);
    AddQuad({ox1, oy, oz1}, {ox1, y1, zm}, {ox0, y1, zm}, {ox0, oy, oz1}, 0, 0, length, run);
    // Their undersides, so that the overhang is not open from below.
    AddQuad({ox1, oy, oz0}, {ox1, y1, zm}, {ox0, y1, zm}, {ox0, oy, oz0}, 0, 0, length, run);
    AddQuad({ox0, oy, oz1}, {ox0, y1, zm}, {ox1, y1, zm}, {ox1, oy, oz1}, 0, 0, length, run);
    // The gable ends under the ridge.
    const uint32_t white = 0xFFFFFFFF;
    for (int side = 0; side < 2; ++side)
    {
        // The gables stand on the walls, without the overhang. The two ends face opposite ways, so
        // their winding is swapped as well as their normal.
        const float x = side == 0 ? x0 : x1;
        const Vec3 normal{side == 0 ? -1.0f : 1.0f, 0, 0};
        const uint16_t a = AddVertex({x, y0, z0}, normal, 0, (y1 - y0) * k, {0, 0, 1}, white);
        const uint16_t b = AddVertex({x, y1, zm}, normal, (zm - z0) * k, 0, {0, 0, 1}, white);
        const uint16_t c = AddVertex({x, y0, z1}, normal, (z1 - z0) * k, (y1 - y0) * k, {0, 0, 1}, white);
        if (side == 0)
            AddTriangle(a, c, b);
        else
            AddTriangle(a, b, c);
    }
}

void Mesh::AddTube(float cx, float cz, float y0, float y1, float r0, float r1, int sides, float textureScale,
                   bool capTop, const std::function<float(int, int)>& wobble)
{
    const float pi = 3.14159265358979f;
    // Taken before any vertex is added: the bottom ring starts here and the top ring sides + 1
    // further on. Each ring repeats its first point at the end, so that the texture can reach u =
    // 1 there instead of running back to 0.
    const uint16_t base = uint16_t(mVertices.size());
    for (int ring = 0; ring < 2; ++ring)
        for (int s = 0; s <= sides; ++s)
        {
            const float angle = 2 * pi * float(s) / float(sides);
            float r = ring == 0 ? r0 : r1;
            if (wobble)
                r *= wobble(s % sides, ring);
            // wobble gets s % sides, so the repeated point receives the same radius as the first
            // and the seam stays shut.
            const float y = ring == 0 ? y0 : y1;
            // The y part tilts the normal up where the tube narrows: from radius 1 to 0.5 over a
            // height of 2 it is 0.25. The floor of 0.01 keeps a tube without height from dividing
            // by zero.
            const Vec3 out{std::sin(angle), (r0 - r1) / std::max(0.01f, y1 - y0), std::cos(angle)};
            AddVertex({cx + out.x * r, y, cz + out.z * r}, out, float(s) / float(sides), (y1 - y) / textureScale,
                      {std::cos(angle), 0, -std::sin(angle)});
        }
    for (int s = 0; s < sides; ++s)
    {
        const uint16_t a = uint16_t(base + s), b = uint16_t(base + s + 1);
        const uint16_t c = uint16_t(a + sides + 1), d = uint16_t(b + sides + 1);
        // Clockwise from outside: bottom, next top, top.
        AddTriangle(a, d, c);
        AddTriangle(a, b, d);
    }
    if (capTop)
    {
        // Only the centre is new; the fan borrows the top ring's vertices.
        const uint16_t centre = AddVertex({cx, y1, cz}, {0, 1, 0}, 0.5f, 0.5f);
        for (int s = 0; s < sides; ++s)
            AddTriangle(centre, uint16_t(base + sides + 1 + s), uint16_t(base + sides + 1 + s + 1));
    }
}

void Mesh::AddSphere(Vec3 centre, Vec3 scale, int rings, int segments, const std::function<float(Vec3)>& displace,
                     float textureRepeat)
{
    const float pi = 3.14159265358979f;
    const uint16_t base = uint16_t(mVertices.size());
    auto point = [&](int ring, int segment)
    {
        const float polar = pi * float(ring) / float(rings);
        // The modulo makes the last column coincide with the first and lets neighbours wrap round,
        // so displace cannot open a crack at the seam.
        const float azimuth = 2 * pi * float(segment % segments) / float(segments);
        const Vec3 direction{std::sin(polar) * std::sin(azimuth), std::cos(polar), std::sin(polar) * std::cos(azimuth)};
        const float d = displace ? displace(direction) : 1.0f;
        return Vec3{direction.x * scale.x * d, direction.y * scale.y * d, direction.z * scale.z * d};
    };
    for (int ring = 0; ring <= rings; ++ring)
        for (int segment = 0; segment <= segments; ++segment)
        {
            const Vec3 p = point(ring, segment);
            // The normal from the neighbouring points, so that bumps shade.
            const Vec3 east = point(ring, segment + 1) - point(ring, segment + segments - 1);
            const Vec3 south = point(std::min(rings, ring + 1), segment) - point(std::max(0, ring - 1), segment);
            Vec3 normal = Cross(south, east);
            // The normal is turned to point away from the centre, whichever way the cross product
            // came out.
            if (Dot(normal, p) < 0)
                normal = normal * -1.0f;
            // All points of a pole's ring fall together, so there are no usable neighbours to
            // derive a normal from and it is set straight up or down.
            if (ring == 0 || ring == rings)
                normal = {0, ring == 0 ? 1.0f : -1.0f, 0};
            AddVertex(centre + p, normal, float(segment) / float(segments) * textureRepeat,
                      float(ring) / float(rings) * textureRepeat * 0.5f, east);
        }
    for (int ring = 0; ring < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment)
        {
            const uint16_t a = uint16_t(base + ring * (segments + 1) + segment), b = uint16_t(a + 1);
            const uint16_t c = uint16_t(a + segments + 1), d = uint16_t(c + 1);
            // At the poles one of the two is a sliver of no area.
            if (ring > 0)
                AddTriangle(a, d, b);
            // With 4 rings and 6 segments this makes 36 triangles: 6 at each pole and 12 in each
            // of the two rows between.
            if (ring < rings - 1)
                AddTriangle(a, c, d);
        }
}

void Mesh::Translate(Vec3 offset)
{
    // Normals and tangents are directions, which a move leaves as they are.
    for (Vertex& v : mVertices)
    {
        v.mPosition[0] += offset.x;
        v.mPosition[1] += offset.y;
        v.mPosition[2] += offset.z;
    }
}

void Mesh::Append(const Mesh& other)
{
    // The other mesh's indices count from its own first vertex, so they are shifted by the number
    // already here. The total must stay within 65536 or they wrap. other must not be this mesh, as
    // it is read while this one grows.
    const uint16_t base = uint16_t(mVertices.size());
    mVertices.insert(mVertices.end(), other.mVertices.begin(), other.mVertices.end());
    for (uint16_t index : other.mIndices)
        mIndices.push_back(uint16_t(base + index));
}

} // namespace MeshBuilder
