#pragma once

// Building meshes from code for the game's content: vertices of the lit,
// textured object format (position, normal, colour, tangent, texture
// coordinate) put together from boxes, prisms, tubes, bumpy spheres and
// cards, then written in the game's mesh format. Everything is plain
// arithmetic on fixed inputs, so a mesh built twice has the same bytes.

#include <cmath>
#include <cstdint>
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

inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vec3 operator*(Vec3 a, float k)
{
    return {a.x * k, a.y * k, a.z * k};
}

inline Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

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

    uint16_t AddVertex(Vec3 position, Vec3 normal, float u, float v, Vec3 tangent = {1, 0, 0},
                       uint32_t colour = 0xFFFFFFFF);

    void AddTriangle(uint16_t a, uint16_t b, uint16_t c);

    // A flat four-cornered face, corners clockwise as seen from its front
    // (the side it is drawn from), with the texture rectangle (u0, v0) at
    // the first corner to (u1, v1) at the third.
    void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1,
                 uint32_t colour = 0xFFFFFFFF);

    // A card seen from both sides (leaves, cloth).
    void AddCard(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1,
                 uint32_t colour = 0xFFFFFFFF);

    // An axis-aligned box from min to max; the texture repeats once every
    // textureScale units on each face.
    void AddBox(Vec3 min, Vec3 max, float textureScale = 1.0f, bool withBottom = false);

    // A gabled roof over the rectangle [x0, x1] x [z0, z1] from height y0
    // up to the ridge at y1, the ridge running along x, overhanging by
    // overhang on every side.
    void AddGableRoof(float x0, float x1, float z0, float z1, float y0, float y1, float overhang, float textureScale);

    // An upright tube from radius r0 at height y0 to r1 at y1, of so many
    // sides, round (cx, cz); capped on top when asked. The texture goes
    // round once and repeats every textureScale units up.
    void AddTube(float cx, float cz, float y0, float y1, float r0, float r1, int sides, float textureScale, bool capTop,
                 const std::function<float(int, int)>& wobble = nullptr);

    // A sphere of radius 1 scaled by (sx, sy, sz) round centre, each point
    // pushed out by displace(direction) (1 keeps it): rocks and leaf crowns.
    void AddSphere(Vec3 centre, Vec3 scale, int rings, int segments, const std::function<float(Vec3)>& displace,
                   float textureRepeat = 1.0f);

    // Every vertex moved by (dx, dy, dz).
    void Translate(Vec3 offset);

    // The other mesh's triangles added to this one.
    void Append(const Mesh& other);
};

// The bytes of a mesh file in the game's format (platform/graphics/README.md)
// for vertices of the given format and stride; false when the counts do not
// fit the format.
bool EncodeMesh(uint32_t format, const void* vertices, size_t vertexCount, const std::vector<uint16_t>& indices,
                std::vector<uint8_t>& bytes, std::string& error);

bool EncodeMesh(const Mesh& mesh, std::vector<uint8_t>& bytes, std::string& error);
} // namespace MeshBuilder
