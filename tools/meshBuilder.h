#pragma once

// Building meshes from code for the game's content: vertices of the lit,
// textured object format (position, normal, colour, tangent, texture
// coordinate) put together from boxes, prisms, tubes, bumpy spheres and
// cards, then written in the game's mesh format. Everything is plain
// arithmetic on fixed inputs, so a mesh built twice has the same bytes.

#include "platform/graphics/triangleList.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace MeshBuilder
{
// The vertex format every object's render mesh must have: position, normal,
// diffuse colour, a four-float tangent and a two-float texture coordinate.
constexpr uint32_t kObjectFormat = 0x20252;

// The plain vertex format of skinned bodies, weapons and mesh particles:
// position, normal, diffuse colour and one two-float texture coordinate.
constexpr uint32_t kPlainFormat = 0x152;

struct PlainVertex
{
    float mPosition[3];
    float mNormal[3];
    uint32_t mColour;
    float mUv[2];
};
static_assert(sizeof(PlainVertex) == 36, "the plain vertex is 36 bytes");

struct Vec3
{
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Normalised(Vec3 a)
{
    const float length = std::sqrt(Dot(a, a));
    return length > 0 ? a * (1.0f / length) : Vec3{0, 1, 0};
}
// Turned by an angle (radians) about the vertical axis, the way the game
// turns an object by its yaw.
inline Vec3 Yawed(Vec3 a, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {a.x * c + a.z * s, a.y, -a.x * s + a.z * c};
}

#pragma pack(push, 1)
struct Vertex
{
    float mPosition[3];
    float mNormal[3];
    uint32_t mColour;
    float mTangent[4];
    float mUv[2];
};
#pragma pack(pop)
static_assert(sizeof(Vertex) == 52, "the object vertex is 52 bytes");

class Mesh
{
public:
    std::vector<Vertex> mVertices;
    std::vector<uint16_t> mIndices;

    uint16_t AddVertex(Vec3 position, Vec3 normal, float u, float v, Vec3 tangent = {1, 0, 0}, uint32_t colour = 0xFFFFFFFF)
    {
        Vertex vertex{};
        const Vec3 n = Normalised(normal);
        // The tangent is kept in the surface: what of it lies along the
        // normal is taken away.
        Vec3 t = tangent - n * Dot(tangent, n);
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

    void AddTriangle(uint16_t a, uint16_t b, uint16_t c) { mIndices.insert(mIndices.end(), {a, b, c}); }

    // A flat four-cornered face, corners clockwise as seen from its front
    // (the side it is drawn from), with the texture rectangle (u0, v0) at
    // the first corner to (u1, v1) at the third.
    void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1, uint32_t colour = 0xFFFFFFFF)
    {
        const Vec3 normal = Cross(b - a, c - a);
        const Vec3 tangent = c - b;
        const uint16_t ia = AddVertex(a, normal, u0, v1, tangent, colour);
        const uint16_t ib = AddVertex(b, normal, u0, v0, tangent, colour);
        const uint16_t ic = AddVertex(c, normal, u1, v0, tangent, colour);
        const uint16_t id = AddVertex(d, normal, u1, v1, tangent, colour);
        AddTriangle(ia, ib, ic);
        AddTriangle(ia, ic, id);
    }

    // A card seen from both sides (leaves, cloth).
    void AddCard(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1, uint32_t colour = 0xFFFFFFFF)
    {
        AddQuad(a, b, c, d, u0, v0, u1, v1, colour);
        AddQuad(d, c, b, a, u1, v0, u0, v1, colour);
    }

    // An axis-aligned box from min to max; the texture repeats once every
    // textureScale units on each face.
    void AddBox(Vec3 min, Vec3 max, float textureScale = 1.0f, bool withBottom = false)
    {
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

    // A gabled roof over the rectangle [x0, x1] x [z0, z1] from height y0
    // up to the ridge at y1, the ridge running along x, overhanging by
    // overhang on every side.
    void AddGableRoof(float x0, float x1, float z0, float z1, float y0, float y1, float overhang, float textureScale)
    {
        const float zm = (z0 + z1) * 0.5f;
        const float slope = (y1 - y0) / (zm - z0);
        const float ox0 = x0 - overhang, ox1 = x1 + overhang;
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

    // An upright tube from radius r0 at height y0 to r1 at y1, of so many
    // sides, round (cx, cz); capped on top when asked. The texture goes
    // round once and repeats every textureScale units up.
    void AddTube(float cx, float cz, float y0, float y1, float r0, float r1, int sides, float textureScale, bool capTop,
                 const std::function<float(int, int)>& wobble = nullptr)
    {
        const float pi = 3.14159265358979f;
        const uint16_t base = uint16_t(mVertices.size());
        for (int ring = 0; ring < 2; ++ring)
            for (int s = 0; s <= sides; ++s)
            {
                const float angle = 2 * pi * float(s) / float(sides);
                float r = ring == 0 ? r0 : r1;
                if (wobble)
                    r *= wobble(s % sides, ring);
                const float y = ring == 0 ? y0 : y1;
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
            const uint16_t centre = AddVertex({cx, y1, cz}, {0, 1, 0}, 0.5f, 0.5f);
            for (int s = 0; s < sides; ++s)
                AddTriangle(centre, uint16_t(base + sides + 1 + s), uint16_t(base + sides + 1 + s + 1));
        }
    }

    // A sphere of radius 1 scaled by (sx, sy, sz) round centre, each point
    // pushed out by displace(direction) (1 keeps it): rocks and leaf crowns.
    void AddSphere(Vec3 centre, Vec3 scale, int rings, int segments, const std::function<float(Vec3)>& displace,
                   float textureRepeat = 1.0f)
    {
        const float pi = 3.14159265358979f;
        const uint16_t base = uint16_t(mVertices.size());
        auto point = [&](int ring, int segment) {
            const float polar = pi * float(ring) / float(rings);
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
                if (Dot(normal, p) < 0)
                    normal = normal * -1.0f;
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
                if (ring < rings - 1)
                    AddTriangle(a, c, d);
            }
    }

    // Every vertex moved by (dx, dy, dz).
    void Translate(Vec3 offset)
    {
        for (Vertex& v : mVertices)
        {
            v.mPosition[0] += offset.x;
            v.mPosition[1] += offset.y;
            v.mPosition[2] += offset.z;
        }
    }

    // The other mesh's triangles added to this one.
    void Append(const Mesh& other)
    {
        const uint16_t base = uint16_t(mVertices.size());
        mVertices.insert(mVertices.end(), other.mVertices.begin(), other.mVertices.end());
        for (uint16_t index : other.mIndices)
            mIndices.push_back(uint16_t(base + index));
    }
};

// The bytes of a mesh file in the game's format (platform/graphics/README.md)
// for vertices of the given format and stride; false when the counts do not
// fit the format.
inline bool EncodeMesh(uint32_t format, const void* vertices, size_t vertexCount, const std::vector<uint16_t>& indices,
                       std::vector<uint8_t>& bytes, std::string& error)
{
    if (vertexCount == 0 || vertexCount > 65536 || indices.size() % 3 != 0)
    {
        error = std::to_string(vertexCount) + " vertices and " + std::to_string(indices.size()) + " indices do not make a mesh";
        return false;
    }
    TriangleList list(unsigned(indices.size() / 3), unsigned(vertexCount), format);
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

inline bool EncodeMesh(const Mesh& mesh, std::vector<uint8_t>& bytes, std::string& error)
{
    return EncodeMesh(kObjectFormat, mesh.mVertices.data(), mesh.mVertices.size(), mesh.mIndices, bytes, error);
}
} // namespace MeshBuilder
