/*
 * Plain-format meshes come from three sources: OBJ text, a sky-like half sphere seen from inside,
 * and a box. Each function fills a PlainMesh with vertices and 16-bit triangle indices, starting
 * from an empty one. ObjMesh and DomeMesh can fail, returning false with a message in error;
 * BoxMesh cannot.
 */
#include "tools/content/meshFiles.h"

#include "tools/content/meshBuilder.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace MeshFiles
{
namespace
{
using Vertex = MeshBuilder::PlainVertex;
} // namespace

// Read line by line in one pass, so a face can only name elements that stand above it. Lines of
// other kinds are skipped, and input without faces succeeds with an empty mesh. After a failure
// the mesh holds what was built up to the bad face.
bool ObjMesh(std::istream& in, PlainMesh& mesh, std::string& error)
{
    mesh = {};
    std::vector<std::array<float, 3>> positions, normals;
    std::vector<std::array<float, 2>> uvs;
    // OBJ numbers positions, texture coordinates and normals separately, while a vertex here
    // carries all three. Each distinct triple becomes one vertex, and corners that repeat it share
    // the index; a position used with two normals becomes two vertices.
    std::map<std::tuple<int, int, int>, uint16_t> known;
    std::vector<Vertex>& vertices = mesh.mVertices;
    std::vector<uint16_t>& indices = mesh.mIndices;
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v")
        {
            std::array<float, 3> p{};
            words >> p[0] >> p[1] >> p[2];
            positions.push_back(p);
        }
        else if (kind == "vn")
        {
            std::array<float, 3> n{};
            words >> n[0] >> n[1] >> n[2];
            normals.push_back(n);
        }
        else if (kind == "vt")
        {
            std::array<float, 2> t{};
            words >> t[0] >> t[1];
            uvs.push_back({t[0], 1.0f - t[1]}); // top-left origin
        }
        else if (kind == "f")
        {
            std::vector<uint16_t> face;
            std::string corner;
            while (words >> corner)
            {
                int p = 0, t = 0, n = 0;
                // Both "5/2/3" and "5/2" are read by the first pattern, and a bare "5" leaves t
                // and n at 0. OBJ counts from 1, so 0 can stand for not given. A word that does
                // not begin with a number is passed over.
                if (sscanf(corner.c_str(), "%d/%d/%d", &p, &t, &n) < 1 && sscanf(corner.c_str(), "%d//%d", &p, &n) < 1)
                    continue;
                // For "5//3" the first pattern stops after the 5, so the normal is read again
                // here.
                if (corner.find("//") != std::string::npos)
                    sscanf(corner.c_str(), "%d//%d", &p, &n), t = 0;
                // Index 1 becomes 0. Negative indices count back from the newest element so far:
                // with 8 positions, -1 becomes 7.
                auto resolve = [](int index, size_t count) { return index < 0 ? int(count) + index : index - 1; };
                p = resolve(p, positions.size());
                t = t != 0 ? resolve(t, uvs.size()) : -1;
                n = n != 0 ? resolve(n, normals.size()) : -1;
                if (p < 0 || size_t(p) >= positions.size() || (t >= 0 && size_t(t) >= uvs.size()) ||
                    (n >= 0 && size_t(n) >= normals.size()))
                {
                    error = "a face names a missing element: " + line;
                    return false;
                }
                auto key = std::make_tuple(p, t, n);
                auto found = known.find(key);
                if (found == known.end())
                {
                    // The new vertex takes the current size as its index, and 65535 is the last
                    // that fits in 16 bits.
                    if (vertices.size() >= 65536)
                    {
                        error = "more than 65536 vertices";
                        return false;
                    }
                    // A corner without a normal or texture coordinate keeps zeros there.
                    Vertex v{};
                    memcpy(v.mPosition, positions[size_t(p)].data(), 12);
                    if (n >= 0)
                        memcpy(v.mNormal, normals[size_t(n)].data(), 12);
                    if (t >= 0)
                        memcpy(v.mUv, uvs[size_t(t)].data(), 8);
                    v.mColour = 0xFFFFFFFF;
                    found = known.emplace(key, uint16_t(vertices.size())).first;
                    vertices.push_back(v);
                }
                face.push_back(found->second);
            }
            // A fan from the first corner: four corners give (0, 1, 2) and (0, 2, 3), in the
            // file's winding. This suits convex faces; fewer than three corners give no triangle.
            for (size_t i = 2; i < face.size(); ++i)
                indices.insert(indices.end(), {face[0], face[i - 1], face[i]});
        }
    }
    return true;
}

bool DomeMesh(float radius, int rings, int segments, PlainMesh& mesh, std::string& error)
{
    mesh = {};
    // Written as !(radius > 0) so that NaN is refused too, which radius <= 0 would let through.
    if (rings < 1 || segments < 3 || rings * (segments + 1) > 65000 || !(radius > 0))
    {
        error = "dome needs a radius above 0, rings >= 1 and segments >= 3";
        return false;
    }
    std::vector<Vertex>& vertices = mesh.mVertices;
    std::vector<uint16_t>& indices = mesh.mIndices;
    const float pi = 3.14159265358979f;
    for (int ring = 0; ring <= rings; ++ring)
    {
        // With 4 rings, ring 2 stands at 45 degrees. The last ring has all its points at the
        // zenith, and nothing closes the dome below.
        float elevation = pi / 2 * float(ring) / float(rings); // 0 at the horizon
        for (int segment = 0; segment <= segments; ++segment)
        {
            // The column at segment == segments lies on the first one again but has u = 1, so the
            // texture does not run backwards across the last strip.
            float azimuth = 2 * pi * float(segment) / float(segments);
            Vertex v{};
            float x = std::cos(elevation) * std::sin(azimuth), y = std::sin(elevation),
                  z = std::cos(elevation) * std::cos(azimuth);
            v.mPosition[0] = x * radius;
            v.mPosition[1] = y * radius;
            v.mPosition[2] = z * radius;
            // Normals face the viewer inside.
            v.mNormal[0] = -x;
            v.mNormal[1] = -y;
            v.mNormal[2] = -z;
            v.mColour = 0xFFFFFFFF;
            v.mUv[0] = float(segment) / float(segments);
            // The top of the texture (v = 0) is at the zenith and its bottom edge at the horizon.
            v.mUv[1] = 1.0f - float(ring) / float(rings);
            vertices.push_back(v);
        }
    }
    for (int ring = 0; ring < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment)
        {
            // a and b lie on the lower ring, c and d above them. In the topmost row c and d meet
            // at the zenith, so the second triangle there has no area.
            uint16_t a = uint16_t(ring * (segments + 1) + segment), b = uint16_t(a + 1);
            uint16_t c = uint16_t(a + segments + 1), d = uint16_t(c + 1);
            // Clockwise as seen from the centre.
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    return true;
}

// The box is centred on the origin, with sx, sy and sz as its full edge lengths. Each face has
// four vertices of its own, 24 in all, because a corner needs a different normal on each of the
// three faces that meet there.
PlainMesh BoxMesh(float sx, float sy, float sz)
{
    PlainMesh mesh;
    std::vector<Vertex>& vertices = mesh.mVertices;
    std::vector<uint16_t>& indices = mesh.mIndices;
    const float h[3] = {sx / 2, sy / 2, sz / 2};
    // Each face: normal axis, sign; its corners clockwise seen from outside.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2)
        {
            // The other two axes follow in cyclic order (x, y, z, x), so u cross v points along
            // the positive face axis for all three.
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            uint16_t base = uint16_t(vertices.size());
            const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
            for (const auto& corner : corners)
            {
                Vertex vertex{};
                vertex.mPosition[axis] = float(sign) * h[axis];
                // Multiplying by sign mirrors the corners on the negative faces, which lets one
                // index pattern wind both sides outwards. For a 2 by 4 by 6 box, the first corner
                // of the -x face is (-1, 2, 3).
                vertex.mPosition[u] = corner[0] * h[u] * float(sign);
                vertex.mPosition[v] = corner[1] * h[v];
                vertex.mNormal[axis] = float(sign);
                vertex.mColour = 0xFFFFFFFF;
                vertex.mUv[0] = (corner[0] + 1) / 2;
                vertex.mUv[1] = (1 - corner[1]) / 2;
                vertices.push_back(vertex);
            }
            indices.insert(indices.end(), {base, uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 1),
                                           uint16_t(base + 2), uint16_t(base + 3)});
        }
    return mesh;
}
} // namespace MeshFiles
