#include "tools/content/particleSet.h"

#include "platform/graphics/triangleList.h"
#include "tools/content/contentFiles.h"
#include "tools/content/meshBuilder.h"
#include "tools/content/textureSet.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ContentParticles
{
namespace
{
using ContentTextures::Canvas;
using ContentTextures::Clamp;
using ContentTextures::Colour;
using ContentTextures::FractalNoise;
using ContentTextures::HashLattice;
using ContentTextures::Mix;
using ContentTextures::MixColour;
using ContentTextures::SmoothStep;
using ContentTextures::ToArgb;

constexpr float kPi = 3.14159265358979f;

// ---------------------------------------------------------------- textures

// Pixel centre of (x, y) in -1..1 across a cell of the given size.
float Centred(unsigned p, unsigned size)
{
    return (float(p) + 0.5f) / float(size) * 2.0f - 1.0f;
}

// A soft round glow: full at the centre, nothing at the rim. The colour
// falls with the alpha, so that it reads the same added with or without it.
Canvas GlowCanvas()
{
    const unsigned size = 64;
    Canvas canvas(size, size);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const float dx = Centred(x, size), dy = Centred(y, size);
            const float falloff = 1.0f - SmoothStep(0.0f, 1.0f, std::sqrt(dx * dx + dy * dy));
            const float a = falloff * (0.6f + 0.4f * falloff);
            const float c = std::sqrt(a);
            canvas.At(x, y) = ToArgb({c, c, c, a});
        }
    return canvas;
}

// A spark streak along x: a white-hot middle that yellows towards its ends.
Canvas SparkCanvas()
{
    const unsigned width = 64, height = 32;
    Canvas canvas(width, height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            const float u = Centred(x, width), v = Centred(y, height);
            const float across = std::exp(-v * v * 14.0f);
            const float along = 1.0f - SmoothStep(0.15f, 1.0f, std::fabs(u));
            const float a = Clamp(across * along * 1.15f, 0, 1);
            const Colour tint = MixColour({1, 1, 1, 1}, {1.0f, 0.78f, 0.35f, 1}, std::fabs(u));
            const float c = std::sqrt(a);
            canvas.At(x, y) = ToArgb({tint.r * c, tint.g * c, tint.b * c, a});
        }
    return canvas;
}

// The side of a cell of the 2 x 2 sheets of four frames.
constexpr unsigned kSheetCell = 64;

// A sheet of 2 x 2 cells, frames left to right and top to bottom: paint gives
// the ARGB of pixel (x, y) of a frame's cell.
template <class Paint> Canvas SheetCanvas(Paint paint)
{
    Canvas canvas(2 * kSheetCell, 2 * kSheetCell);
    for (unsigned frame = 0; frame < 4; ++frame)
    {
        const unsigned ox = (frame % 2) * kSheetCell, oy = (frame / 2) * kSheetCell;
        for (unsigned y = 0; y < kSheetCell; ++y)
            for (unsigned x = 0; x < kSheetCell; ++x)
                canvas.At(ox + x, oy + y) = paint(frame, x, y);
    }
    return canvas;
}

// A sheet of 2 x 2 cells of 64 pixels: four puffs of smoke, each looser and
// fainter than the one before, for a puff that spreads as it ages. Light
// grey, so that the particle colour tints it.
Canvas SmokeSheetCanvas()
{
    return SheetCanvas(
        [](unsigned frame, unsigned x, unsigned y)
        {
            const float dx = Centred(x, kSheetCell), dy = Centred(y, kSheetCell);
            const float s = (float(x) + 0.5f) / kSheetCell, t = (float(y) + 0.5f) / kSheetCell;
            const float n = FractalNoise(s, t, 4, 4, 9100u + frame * 31u);
            const float r = std::sqrt(dx * dx + dy * dy) + (n - 0.5f) * (0.45f + 0.12f * float(frame));
            float a = (1.0f - SmoothStep(0.3f + 0.04f * float(frame), 0.95f, r)) * (0.55f + 0.45f * n);
            a *= 1.0f - 0.12f * float(frame);
            // Nothing reaches the cell's edge, so filtering never shows a neighbour.
            a *= 1.0f - SmoothStep(0.86f, 0.98f, std::max(std::fabs(dx), std::fabs(dy)));
            const float shade = Clamp(0.72f + 0.28f * n - 0.12f * dy, 0, 1);
            return ToArgb({shade, shade, shade, Clamp(a, 0, 1)});
        });
}

// Four frames of a flame tongue (2 x 2 cells of 64 pixels): the turbulence
// scrolls upwards a quarter of its repeat per frame, so the fourth frame
// leads back into the first.
Canvas FlameSheetCanvas()
{
    return SheetCanvas(
        [](unsigned frame, unsigned x, unsigned y)
        {
            const float px = Centred(x, kSheetCell), py = Centred(y, kSheetCell);
            const float s = (float(x) + 0.5f) / kSheetCell, t = (float(y) + 0.5f) / kSheetCell;
            // Height in the flame: 0 at its base, 1 at its tip.
            const float h = (0.88f - py) / 1.8f;
            float a = 0;
            float heat = 0;
            if (h > 0.0f && h < 1.0f)
            {
                const float n = FractalNoise(s, t + 0.25f * float(frame), 4, 3, 9300u);
                const float width = 0.62f * std::sqrt(Clamp(h * 5.0f, 0, 1)) * std::pow(1.0f - h, 0.8f) + 0.01f;
                const float q = std::fabs(px + (n - 0.5f) * 0.7f * h) / width + (n - 0.5f) * 0.7f;
                a = (1.0f - SmoothStep(0.55f, 1.0f, q)) * SmoothStep(0.0f, 0.1f, h);
                heat = Clamp(a * (1.1f - 0.7f * h) * (1.0f - 0.4f * std::fabs(px)), 0, 1);
            }
            Colour c{0.55f, 0.08f, 0.02f, 1};
            c = MixColour(c, {1.0f, 0.45f, 0.08f, 1}, SmoothStep(0.1f, 0.5f, heat));
            c = MixColour(c, {1.0f, 0.92f, 0.6f, 1}, SmoothStep(0.55f, 0.95f, heat));
            return ToArgb({c.r, c.g, c.b, a});
        });
}

// A splash of droplets: one large drop and a few small ones round it, near
// white with a highlight each, so that blood and water tint them.
Canvas DropletsCanvas()
{
    const unsigned size = 64;
    struct Drop
    {
        float x, y, r;
    };
    std::vector<Drop> drops{{0.0f, 0.05f, 0.4f}};
    for (unsigned i = 0; i < 6; ++i)
    {
        const float angle = float(i) / 6.0f * 2.0f * kPi + float(HashLattice(int(i), 1, 9500u) % 100) / 100.0f;
        const float distance = 0.58f + 0.25f * float(HashLattice(int(i), 2, 9500u) % 100) / 100.0f;
        const float radius = 0.07f + 0.08f * float(HashLattice(int(i), 3, 9500u) % 100) / 100.0f;
        drops.push_back({std::cos(angle) * distance, std::sin(angle) * distance, radius});
    }
    Canvas canvas(size, size);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const float px = Centred(x, size), py = Centred(y, size);
            float a = 0, light = 0;
            for (const Drop& drop : drops)
            {
                const float dx = (px - drop.x) / drop.r, dy = (py - drop.y) / drop.r;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float inside = 1.0f - SmoothStep(0.7f, 1.0f, d);
                if (inside > a)
                {
                    a = inside;
                    const float hx = dx + 0.35f, hy = dy + 0.35f;
                    light = 1.0f - SmoothStep(0.0f, 0.45f, std::sqrt(hx * hx + hy * hy));
                }
            }
            const float c = 0.78f + 0.22f * light;
            canvas.At(x, y) = ToArgb({c, c, c, a});
        }
    return canvas;
}

// A grainy puff of dust, warm and pale.
Canvas DustCanvas()
{
    const unsigned size = 64;
    Canvas canvas(size, size);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const float dx = Centred(x, size), dy = Centred(y, size);
            const float s = (float(x) + 0.5f) / size, t = (float(y) + 0.5f) / size;
            const float n = FractalNoise(s, t, 8, 4, 9700u);
            const float r = std::sqrt(dx * dx + dy * dy) + (n - 0.5f) * 0.5f;
            const float a = (1.0f - SmoothStep(0.2f, 0.95f, r)) * (0.4f + 0.6f * n) * 0.9f;
            const float k = 0.85f + 0.15f * n;
            canvas.At(x, y) = ToArgb({0.9f * k, 0.82f * k, 0.7f * k, Clamp(a, 0, 1)});
        }
    return canvas;
}

// Distance from p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float vx = bx - ax, vy = by - ay;
    const float t = Clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0, 1);
    const float dx = px - (ax + t * vx), dy = py - (ay + t * vy);
    return std::sqrt(dx * dx + dy * dy);
}

// A circle of warding marks for the ground: two rings with eight marks
// between them, an eight-pointed star inside, a small ring at the centre.
Canvas RuneCanvas()
{
    const unsigned size = 128;
    const float pixel = 2.0f / float(size);
    Canvas canvas(size, size);
    auto line = [&](float distance, float halfWidth)
    { return 1.0f - SmoothStep(halfWidth, halfWidth + 1.5f * pixel, distance); };
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const float px = Centred(x, size), py = Centred(y, size);
            const float r = std::sqrt(px * px + py * py);
            float a = 0;
            a = std::max(a, line(std::fabs(r - 0.9f), 0.025f));
            a = std::max(a, line(std::fabs(r - 0.66f), 0.015f));
            a = std::max(a, line(std::fabs(r - 0.14f), 0.015f));
            // The marks: a radial bar in each of eight sectors, with a cross
            // bar or a dot whose place the sector's hash chooses.
            float angle = std::atan2(py, px);
            if (angle < 0)
                angle += 2 * kPi;
            const float sector = 2 * kPi / 8;
            const int k = int(angle / sector) % 8;
            const float centre = (float(k) + 0.5f) * sector;
            const float along = r, across = r * std::sin(angle - centre);
            const uint32_t hash = HashLattice(k, 0, 9900u);
            if (along > 0.7f && along < 0.86f)
                a = std::max(a, line(std::fabs(across), 0.018f));
            const float barAt = 0.72f + 0.12f * float(hash % 4) / 3.0f;
            if ((hash >> 4) % 2 == 0)
                a = std::max(a, line(std::fabs(along - barAt), 0.014f) * (std::fabs(across) < 0.07f ? 1.0f : 0.0f));
            else
            {
                const float ddx = along - barAt, ddy = across - 0.06f;
                a = std::max(a, line(std::sqrt(ddx * ddx + ddy * ddy), 0.022f));
            }
            // An eight-pointed star: each point joined to the third after it.
            for (int t = 0; t < 8; ++t)
            {
                const float a0 = float(t) * kPi / 4 + kPi / 8, a1 = a0 + 3 * kPi / 4;
                const float d = SegmentDistance(px, py, 0.6f * std::cos(a0), 0.6f * std::sin(a0), 0.6f * std::cos(a1),
                                                0.6f * std::sin(a1));
                a = std::max(a, line(d, 0.012f));
            }
            // A faint glow inside the circle.
            a = std::max(a, 0.14f * (1.0f - SmoothStep(0.0f, 0.9f, r)));
            canvas.At(x, y) = ToArgb({1.0f, 0.94f, 0.76f, Clamp(a, 0, 1)});
        }
    return canvas;
}

// A four-pointed star with fainter diagonal rays: the shimmer of magic.
Canvas StarCanvas()
{
    const unsigned size = 64;
    Canvas canvas(size, size);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const float dx = Centred(x, size), dy = Centred(y, size);
            const float r = std::sqrt(dx * dx + dy * dy);
            auto ray = [](float along, float across, float sharpness)
            {
                const float fade = Clamp(1.0f - std::fabs(along), 0, 1);
                return std::exp(-std::fabs(across) * sharpness) * fade * fade;
            };
            const float u = (dx + dy) * 0.70710678f, v = (dx - dy) * 0.70710678f;
            float a =
                ray(dx, dy, 22.0f) + ray(dy, dx, 22.0f) + 0.45f * (ray(u * 1.5f, v, 30.0f) + ray(v * 1.5f, u, 30.0f));
            const float core = 1.0f - SmoothStep(0.0f, 0.3f, r);
            a = Clamp(a + core * core, 0, 1) * (1.0f - SmoothStep(0.9f, 1.0f, r));
            const float c = std::sqrt(a);
            canvas.At(x, y) = ToArgb({c, c, c, a});
        }
    return canvas;
}

// An autumn leaf, tip at the top and stem at the bottom, with a midrib and
// side veins; outside the leaf is transparent.
Canvas LeafCanvas()
{
    const unsigned size = 64;
    Canvas canvas(size, size);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const float px = Centred(x, size);
            const float s = (float(y) + 0.5f) / size; // 0 at the tip
            const float width = 0.85f * std::pow(std::sin(kPi * Clamp((s - 0.03f) / 0.87f, 0, 1)), 0.75f);
            float a = (1.0f - SmoothStep(width - 0.08f, width, std::fabs(px))) * (s < 0.9f ? 1.0f : 0.0f);
            const bool stem = s >= 0.86f && s < 0.99f && std::fabs(px) < 0.05f;
            if (stem)
                a = 1.0f;
            const float n = FractalNoise((float(x) + 0.5f) / size, s, 4, 3, 9800u);
            Colour c = MixColour({0.86f, 0.56f, 0.14f, 1}, {0.72f, 0.24f, 0.07f, 1}, SmoothStep(0.35f, 0.7f, n));
            c = MixColour(c, {0.62f, 0.62f, 0.18f, 1}, 0.5f * SmoothStep(0.6f, 0.9f, s));
            const float vein = std::fabs(std::fmod((s + std::fabs(px) * 0.55f) * 7.0f, 1.0f) - 0.5f);
            if (std::fabs(px) < 0.035f || stem)
                c = ContentTextures::Scale(c, 0.7f);
            else if (vein > 0.44f)
                c = ContentTextures::Scale(c, 0.82f);
            canvas.At(x, y) = ToArgb({c.r, c.g, c.b, Clamp(a, 0, 1)});
        }
    return canvas;
}

// Broken stone for the rock chips, opaque.
Canvas RockCanvas()
{
    const unsigned size = 64;
    Canvas canvas(size, size);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const float s = (float(x) + 0.5f) / size, t = (float(y) + 0.5f) / size;
            const float n = FractalNoise(s, t, 4, 4, 9600u);
            const float crack = std::fabs(FractalNoise(s, t, 2, 3, 9650u) * 2 - 1);
            Colour c = MixColour({0.3f, 0.29f, 0.27f, 1}, {0.58f, 0.55f, 0.5f, 1}, n);
            c = ContentTextures::Scale(c, 0.7f + 0.3f * SmoothStep(0.02f, 0.12f, crack));
            canvas.At(x, y) = ToArgb(c);
        }
    return canvas;
}

OutputFile TextureFile(const char* name, uint32_t format, const Canvas& canvas)
{
    // One level: the device makes the smaller ones of a texture that has one.
    return ContentTextures::DdsFile(std::string("data/particles/textures/") + name, format, canvas, false);
}

// ------------------------------------------------------------------ meshes

using MeshVertex = MeshBuilder::PlainVertex;

// Meshes of the particle kinds are in the particle batch's own vertex format
// (position, normal, colour, one texture coordinate), white, so that the
// particle colour alone tints them.
OutputFile MeshFile(const char* name, const std::vector<MeshVertex>& vertices, const std::vector<uint16_t>& indices)
{
    // A mesh that does not encode is left without bytes, which writing it refuses.
    OutputFile file{std::string("data/particles/meshes/") + name, {}};
    std::string error;
    if (!MeshBuilder::EncodeMesh(MeshBuilder::kPlainFormat, vertices.data(), vertices.size(), indices, file.mBytes,
                                 error))
        file.mBytes.clear();
    return file;
}

struct Point
{
    float x, y, z;
};

Point Sub(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Point Cross(Point a, Point b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Point Normalised(Point p)
{
    const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return length > 0 ? Point{p.x / length, p.y / length, p.z / length} : Point{0, 1, 0};
}

// A chip of rock: an icosahedron with every corner pushed in or out by its
// seed's hash and the whole stretched, faceted (flat normals), about 0.5
// from its centre to its corners.
OutputFile RockChipMesh(const char* name, uint32_t seed, Point stretch)
{
    const float g = 1.618034f;
    Point corners[12] = {{-1, g, 0},  {1, g, 0},  {-1, -g, 0}, {1, -g, 0}, {0, -1, g},  {0, 1, g},
                         {0, -1, -g}, {0, 1, -g}, {g, 0, -1},  {g, 0, 1},  {-g, 0, -1}, {-g, 0, 1}};
    for (int i = 0; i < 12; ++i)
    {
        const Point unit = Normalised(corners[i]);
        const float radius = 0.5f * (0.7f + 0.45f * float(HashLattice(i, 0, seed) % 1000) / 1000.0f);
        corners[i] = {unit.x * radius * stretch.x, unit.y * radius * stretch.y, unit.z * radius * stretch.z};
    }
    const int faces[20][3] = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                              {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                              {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    for (const auto& face : faces)
    {
        Point a = corners[face[0]], b = corners[face[1]], c = corners[face[2]];
        Point normal = Normalised(Cross(Sub(b, a), Sub(c, a)));
        const Point middle{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        // Clockwise seen from outside, with the normal outwards.
        if (normal.x * middle.x + normal.y * middle.y + normal.z * middle.z > 0)
        {
            std::swap(b, c);
        }
        else
        {
            normal = {-normal.x, -normal.y, -normal.z};
        }
        for (const Point& p : {a, b, c})
        {
            indices.push_back(uint16_t(vertices.size()));
            vertices.push_back(
                {{p.x, p.y, p.z}, {normal.x, normal.y, normal.z}, 0xFFFFFFFF, {p.x + 0.5f, p.z + 0.5f + 0.3f * p.y}});
        }
    }
    return MeshFile(name, vertices, indices);
}

// A leaf one unit long (z from -0.5 at the stem to 0.5 at the tip) and half
// a unit wide, bent by curl (across, raising its edges) and bend (along,
// raising its ends). Every frame has the same vertices and triangles, so the
// morphing kinds can blend one into the next.
OutputFile LeafMesh(const char* name, float curl, float bend)
{
    const int along = 6, across = 3;
    const float halfWidth = 0.26f;
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    for (int i = 0; i < along; ++i)
        for (int j = 0; j < across; ++j)
        {
            const float s = float(i) / float(along - 1), w = float(j) / float(across - 1) * 2.0f - 1.0f;
            const float x = w * halfWidth, z = s - 0.5f;
            const float y = curl * w * w + bend * 4.0f * z * z;
            // The slope of the surface gives the normal.
            const float dydx = curl * 2.0f * w / halfWidth, dydz = bend * 8.0f * z;
            const Point normal = Normalised({-dydx, 1.0f, -dydz});
            vertices.push_back({{x, y, z}, {normal.x, normal.y, normal.z}, 0xFFFFFFFF, {0.5f + 0.5f * w, 1.0f - s}});
        }
    for (int i = 0; i + 1 < along; ++i)
        for (int j = 0; j + 1 < across; ++j)
        {
            const uint16_t a = uint16_t(i * across + j), b = uint16_t(a + 1), c = uint16_t(a + across),
                           d = uint16_t(c + 1);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    return MeshFile(name, vertices, indices);
}

// ------------------------------------------------------- particle files

// An XML element with its attributes in the order they were set.
struct Element
{
    std::string mName;
    std::vector<std::pair<std::string, std::string>> mAttributes;
    std::vector<Element> mChildren;

    explicit Element(const char* name) : mName(name) {}

    Element& Set(const char* key, const char* text)
    {
        for (auto& attribute : mAttributes)
            if (attribute.first == key)
            {
                attribute.second = text;
                return *this;
            }
        mAttributes.emplace_back(key, text);
        return *this;
    }
    Element& Set(const char* key, double value)
    {
        char text[32];
        snprintf(text, sizeof(text), "%.6g", value == 0.0 ? 0.0 : value);
        return Set(key, text);
    }
    Element& Set(const char* key, int value) { return Set(key, double(value)); }
    Element& Add(Element child)
    {
        mChildren.push_back(std::move(child));
        return *this;
    }
};

void WriteElement(const Element& element, int depth, std::string& out)
{
    out.append(size_t(depth) * 2, ' ');
    out += "<" + element.mName;
    for (const auto& [key, value] : element.mAttributes)
        out += " " + key + "=\"" + value + "\"";
    if (element.mChildren.empty())
    {
        out += " />\n";
        return;
    }
    out += ">\n";
    for (const Element& child : element.mChildren)
        WriteElement(child, depth + 1, out);
    out.append(size_t(depth) * 2, ' ');
    out += "</" + element.mName + ">\n";
}

struct Rgba
{
    int r, g, b, a;
};

// A key frame of a particle's path: its time, size factor (all three axes)
// and colour; the rest is set on the result.
Element Key(double time, double size, Rgba colour)
{
    Element node("particleNode");
    node.Set("time", time).Set("sizeX", size).Set("sizeY", size).Set("sizeZ", size);
    node.Set("r", colour.r).Set("g", colour.g).Set("b", colour.b).Set("a", colour.a);
    return node;
}

Element& Position(Element& node, double x, double y, double z)
{
    return node.Set("positionX", x).Set("positionY", y).Set("positionZ", z);
}

Element& Rotation(Element& node, double x, double y, double z)
{
    return node.Set("rotationX", x).Set("rotationY", y).Set("rotationZ", z);
}

// A ballistic key frame: the particle flies under this acceleration.
Element& Falling(Element& node, double accelerationY, double accelerationX = 0, double accelerationZ = 0)
{
    return node.Set("accelerationX", accelerationX)
        .Set("accelerationY", accelerationY)
        .Set("accelerationZ", accelerationZ)
        .Set("accelerationPower", 1);
}

Element EmitterKey(double time, double x, double y, double z)
{
    Element node("emitterNode");
    node.Set("time", time);
    if (x != 0 || y != 0 || z != 0)
        node.Set("positionX", x).Set("positionY", y).Set("positionZ", z);
    return node;
}

Element RenderOf(const char* blendMode, const char* texture)
{
    Element render("render");
    render.Set("blendMode", blendMode);
    render.Add(Element("texture").Set("diffuseTexture", (std::string("data/particles/textures/") + texture).c_str()));
    return render;
}

// The frames of a 2 x 2 sheet of 64-pixel cells, frameTime apart. The last
// frame only marks the end of the cycle: an endless cycle ends on the first
// cell again, a single pass stays on the last one.
Element SheetFrames(double frameTime, bool endless)
{
    Element frames("animationFrames");
    frames.Set("loop", endless ? 0 : 1);
    for (int k = 0; k <= 4; ++k)
    {
        const int cellIndex = k < 4 ? k : (endless ? 0 : 3);
        frames.Add(Element("frame")
                       .Set("time", frameTime * k)
                       .Set("x", (cellIndex % 2) * 64)
                       .Set("y", (cellIndex / 2) * 64)
                       .Set("w", 64)
                       .Set("h", 64));
    }
    return frames;
}

// A kind of particle: spawn keys and speed; the caller adds nodes and render.
Element Kind(int maxParticles, double spawnFrequency, double spawnStart = 0, double spawnEnd = 0)
{
    Element kind("particle");
    kind.Set("maxNumParticles", maxParticles).Set("spawnFrequency", spawnFrequency);
    if (spawnStart != 0 || spawnEnd != 0)
        kind.Set("spawnStartTime", spawnStart).Set("spawnEndTime", spawnEnd);
    return kind;
}

// A burst: count particles spawned over the first window seconds. The
// window lasts a few frames and the rate is well above count / window, so
// that every slot fills at any frame rate; the slots cap the count.
Element Burst(int count, double window)
{
    window = std::max(window, 0.1);
    return Kind(count, 3.0 * count / window + 60.0, 0, window);
}

Element& Direction(Element& kind, double yaw, double pitch, double spreadYaw, double spreadPitch)
{
    return kind.Set("angleYaw", yaw)
        .Set("anglePitch", pitch)
        .Set("spreadYaw", spreadYaw)
        .Set("spreadPitch", spreadPitch);
}

Element& Speed(Element& kind, double minimum, double maximum)
{
    return kind.Set("minVelocity", minimum).Set("maxVelocity", maximum);
}

// An emitter that passes once along two nodes, time apart, at the given
// offset: the frame of a one-shot effect.
Element OneShotEmitter(double seconds, double x, double y, double z)
{
    Element emitter("emitter");
    emitter.Set("loop", 1);
    emitter.Add(EmitterKey(0, x, y, z)).Add(EmitterKey(seconds, x, y, z));
    return emitter;
}

// An emitter that never stops, standing at the offset.
Element EndlessEmitter(double x, double y, double z)
{
    Element emitter("emitter");
    emitter.Set("loop", 0);
    emitter.Add(EmitterKey(0, x, y, z));
    return emitter;
}

// Makes every node of the emitter pull it wholly to its attraction point 0.
Element& PulledTo(Element& emitter, const char* source)
{
    emitter.Set("attractionPoint0Source", source);
    for (Element& child : emitter.mChildren)
        if (child.mName == "emitterNode")
            child.Set("attractionPoint0Power", 1);
    return emitter;
}

// Appends the kind after the emitter's nodes and earlier kinds.
void AddKind(Element& emitter, Element kind)
{
    emitter.Add(std::move(kind));
}

// ---------------------------------------------------------- the effects

Element BloodHit()
{
    Element emitter = OneShotEmitter(0.12, 0, 1.2, 0);
    Element drops = Burst(18, 0.1);
    Direction(drops, 0, -25, 180, 45);
    Speed(drops, 1.2, 3.2);
    Element d0 = Key(0, 0.3, {160, 10, 10, 255}), d1 = Key(0.5, 0.22, {120, 5, 5, 230}),
            d2 = Key(0.75, 0.12, {90, 2, 2, 0});
    Falling(d0, -9.8);
    Falling(d1, -9.8);
    Falling(d2, -9.8);
    drops.Add(d0).Add(d1).Add(d2).Add(RenderOf("default", "droplets.dds"));
    AddKind(emitter, drops);

    Element mist = Burst(4, 0.06);
    Direction(mist, 0, 0, 180, 60);
    Element m0 = Key(0, 0.5, {150, 12, 12, 200}), m1 = Key(0.45, 1.1, {100, 8, 8, 0});
    Position(m1, 0, 0.05, 0.25);
    mist.Add(m0).Add(m1).Add(Element(RenderOf("default", "smoke.dds")).Add(SheetFrames(0.1, false)));
    AddKind(emitter, mist);
    return emitter;
}

Element SparkHit()
{
    Element emitter = OneShotEmitter(0.1, 0, 1.2, 0);
    Element sparks = Burst(22, 0.06);
    Direction(sparks, 0, -20, 180, 70);
    Speed(sparks, 2.5, 6.0);
    Element s0 = Key(0, 0.4, {255, 255, 220, 255}), s1 = Key(0.15, 0.32, {255, 200, 90, 240}),
            s2 = Key(0.4, 0.12, {255, 110, 30, 0});
    Rotation(s1, 0, 0, 60);
    Rotation(s2, 0, 0, 150);
    for (Element* node : {&s0, &s1, &s2})
        Falling(*node, -7.0);
    sparks.Add(s0).Add(s1).Add(s2).Add(RenderOf("addAlpha", "spark.dds"));
    AddKind(emitter, sparks);

    // The flash: colour falling to black, so the plain additive blend fades it.
    Element flash = Burst(1, 0.02);
    flash.Add(Key(0, 0.6, {255, 240, 200, 255}))
        .Add(Key(0.06, 1.4, {255, 200, 120, 255}))
        .Add(Key(0.2, 0.8, {0, 0, 0, 255}));
    flash.Add(RenderOf("additive", "glow.dds"));
    AddKind(emitter, flash);
    return emitter;
}

Element FootstepDust()
{
    Element emitter = OneShotEmitter(0.1, 0, 0.05, 0);
    Element dust = Burst(5, 0.05);
    Direction(dust, 0, 0, 180, 0);
    Element k0 = Key(0, 0.35, {150, 130, 100, 0}), k1 = Key(0.12, 0.6, {150, 130, 100, 200}),
            k2 = Key(0.8, 1.2, {160, 145, 120, 0});
    Position(k1, 0, 0.04, 0.12);
    Position(k2, 0, 0.16, 0.35);
    Rotation(k2, 0, 0, 40);
    dust.Add(k0).Add(k1).Add(k2).Add(RenderOf("default", "dust.dds"));
    AddKind(emitter, dust);
    return emitter;
}

// A spell gathering at the caster's hand: a glow that swells and fades
// there, and motes that either fly out of it (light) or in to it (dark).
Element Cast(bool light)
{
    const Rgba core = light ? Rgba{255, 235, 170, 0} : Rgba{150, 60, 220, 0};
    const Rgba mote = light ? Rgba{255, 245, 200, 0} : Rgba{190, 110, 255, 0};
    Element emitter = OneShotEmitter(0.4, 0.3, 1.3, 0.2);
    PulledTo(emitter, "executorBoneHandRight");

    Element glow = Burst(1, 0.1);
    glow.Set("lockPathsToEmitter", "true");
    glow.Add(Key(0, 0.4, core))
        .Add(Key(0.2, 1.2, {core.r, core.g, core.b, 240}))
        .Add(Key(0.45, 1.0, {core.r, core.g, core.b, 170}))
        .Add(Key(0.6, 0.3, core));
    glow.Add(RenderOf("addAlpha", "glow.dds"));
    AddKind(emitter, glow);

    Element motes = Kind(16, 48, 0, 0.35);
    Direction(motes, 0, 0, 180, 90);
    const double from = light ? 0.0 : 0.45, to = light ? 0.45 : 0.0;
    Element k0 = Key(0, light ? 0.3 : 0.1, mote), k1 = Key(0.15, 0.25, {mote.r, mote.g, mote.b, 250}),
            k2 = Key(0.5, light ? 0.08 : 0.3, mote);
    Position(k0, 0, 0, from);
    Position(k1, 0, light ? 0.05 : 0.0, from + (to - from) * 0.35);
    Position(k2, 0, light ? 0.2 : 0.0, to);
    Rotation(k2, 0, 0, 90);
    motes.Add(k0).Add(k1).Add(k2).Add(RenderOf("addAlpha", "star.dds"));
    AddKind(emitter, motes);

    if (!light)
    {
        // Dark magic draws a wisp of shadow round the hand.
        Element shadow = Kind(4, 14, 0, 0.3);
        Direction(shadow, 0, 0, 180, 40);
        Element w0 = Key(0, 0.35, {50, 12, 75, 0}), w1 = Key(0.2, 0.6, {50, 12, 75, 170}),
                w2 = Key(0.6, 0.85, {35, 6, 50, 0});
        Position(w1, 0, 0.05, 0.1);
        Position(w2, 0, 0.15, 0.05);
        Rotation(w2, 0, 0, -60);
        shadow.Add(w0).Add(w1).Add(w2).Add(Element(RenderOf("default", "smoke.dds")).Add(SheetFrames(0.15, false)));
        AddKind(emitter, shadow);
    }
    return emitter;
}

// A spell striking its target: a flash, a ring of shimmer thrown out round
// the target, and (dark) a cloud of shadow or (light) motes rising.
Element Impact(bool light)
{
    const Rgba flashColour = light ? Rgba{255, 240, 180, 255} : Rgba{170, 70, 255, 255};
    const Rgba ringColour = light ? Rgba{255, 230, 150, 255} : Rgba{200, 120, 255, 255};
    Element emitter = OneShotEmitter(0.1, 0, 1.0, 0);

    Element flash = Burst(1, 0.02);
    flash.Add(Key(0, 0.8, flashColour)).Add(Key(0.1, 2.2, {flashColour.r, flashColour.g, flashColour.b, 220}));
    flash.Add(Key(0.4, 2.6, {flashColour.r, flashColour.g, flashColour.b, 0}));
    flash.Add(RenderOf("addAlpha", "glow.dds"));
    AddKind(emitter, flash);

    Element ring = Burst(20, 0.05);
    Direction(ring, 0, 0, 180, 8);
    Element r0 = Key(0, 0.4, ringColour), r1 = Key(0.5, 0.15, {ringColour.r, ringColour.g, ringColour.b, 0});
    Position(r1, 0, light ? 0.25 : -0.1, 1.1);
    Rotation(r1, 0, 0, 120);
    ring.Add(r0).Add(r1).Add(RenderOf("addAlpha", "star.dds"));
    AddKind(emitter, ring);

    if (light)
    {
        Element motes = Burst(12, 0.1);
        Direction(motes, 0, 0, 180, 0);
        Element m0 = Key(0, 0.2, {255, 250, 210, 0}), m1 = Key(0.2, 0.25, {255, 250, 210, 240}),
                m2 = Key(0.9, 0.1, {255, 240, 180, 0});
        Position(m0, 0, -0.8, 0.35);
        Position(m1, 0, -0.5, 0.4);
        Position(m2, 0, 0.8, 0.2);
        motes.Add(m0).Add(m1).Add(m2).Add(RenderOf("addAlpha", "glow.dds"));
        AddKind(emitter, motes);
    }
    else
    {
        Element cloud = Burst(6, 0.08);
        Direction(cloud, 0, 0, 180, 50);
        Element c0 = Key(0, 0.7, {60, 18, 85, 210}), c1 = Key(0.9, 1.8, {30, 8, 45, 0});
        Position(c1, 0, 0.3, 0.6);
        Rotation(c1, 0, 0, 70);
        cloud.Add(c0).Add(c1).Add(Element(RenderOf("default", "smoke.dds")).Add(SheetFrames(0.22, false)));
        AddKind(emitter, cloud);
    }
    return emitter;
}

// Green-gold light rising round the target in a narrowing column.
Element Heal()
{
    Element emitter = OneShotEmitter(0.8, 0, 0, 0);
    Element motes = Kind(30, 36, 0, 0.8);
    Direction(motes, 0, 0, 180, 0);
    Element k0 = Key(0, 0.2, {130, 255, 140, 0}), k1 = Key(0.25, 0.32, {170, 255, 150, 240}),
            k2 = Key(1.0, 0.1, {240, 255, 170, 0});
    Position(k0, 0, 0.1, 0.5);
    Position(k1, 0.08, 0.5, 0.45);
    Position(k2, 0.15, 1.9, 0.25);
    motes.Add(k0).Add(k1).Add(k2).Add(RenderOf("addAlpha", "star.dds"));
    AddKind(emitter, motes);

    Element glow = Burst(1, 0.05);
    Element g0 = Key(0, 0.8, {120, 255, 150, 0}), g1 = Key(0.4, 2.0, {120, 255, 150, 150}),
            g2 = Key(1.2, 2.2, {120, 255, 150, 0});
    for (Element* node : {&g0, &g1, &g2})
        Position(*node, 0, 0.9, 0);
    glow.Add(g0).Add(g1).Add(g2).Add(RenderOf("addAlpha", "glow.dds"));
    AddKind(emitter, glow);
    return emitter;
}

Element Explosion()
{
    Element emitter = OneShotEmitter(0.15, 0, 0.6, 0);

    Element flash = Burst(1, 0.02);
    flash.Add(Key(0, 1.0, {255, 250, 220, 255}))
        .Add(Key(0.08, 4.0, {255, 190, 90, 255}))
        .Add(Key(0.3, 3.0, {0, 0, 0, 255}));
    flash.Add(RenderOf("additive", "glow.dds"));
    AddKind(emitter, flash);

    Element smoke = Kind(10, 60, 0.05, 0.15);
    Direction(smoke, 0, -40, 180, 40);
    Element s0 = Key(0, 1.0, {90, 85, 80, 0}), s1 = Key(0.3, 1.8, {90, 85, 80, 190}),
            s2 = Key(1.8, 3.4, {120, 115, 110, 0});
    Position(s1, 0, 0.2, 0.8);
    Position(s2, 0, 1.8, 1.5);
    Rotation(s2, 0, 0, 50);
    smoke.Add(s0).Add(s1).Add(s2).Add(Element(RenderOf("default", "smoke.dds")).Add(SheetFrames(0.45, false)));
    AddKind(emitter, smoke);

    Element fire = Burst(12, 0.08);
    Direction(fire, 0, -30, 180, 60);
    Element f0 = Key(0, 0.8, {255, 230, 160, 255}), f1 = Key(0.25, 1.6, {255, 140, 50, 220}),
            f2 = Key(0.65, 2.0, {160, 40, 10, 0});
    Position(f1, 0, 0.2, 0.9);
    Position(f2, 0, 0.6, 1.4);
    fire.Add(f0).Add(f1).Add(f2).Add(Element(RenderOf("addAlpha", "flame.dds")).Add(SheetFrames(0.08, true)));
    AddKind(emitter, fire);

    Element sparks = Burst(24, 0.05);
    Direction(sparks, 0, -45, 180, 45);
    Speed(sparks, 4.0, 9.0);
    Element k0 = Key(0, 0.4, {255, 240, 180, 255}), k1 = Key(0.7, 0.15, {255, 120, 30, 0});
    Falling(k0, -9.8);
    Falling(k1, -9.8);
    Rotation(k1, 0, 0, 180);
    sparks.Add(k0).Add(k1).Add(RenderOf("addAlpha", "spark.dds"));
    AddKind(emitter, sparks);
    return emitter;
}

Element WaterSplash()
{
    Element emitter = OneShotEmitter(0.1, 0, 0, 0);
    Element drops = Burst(20, 0.06);
    Direction(drops, 0, -72, 180, 16);
    Speed(drops, 2.0, 3.8);
    Element d0 = Key(0, 0.22, {210, 230, 255, 240}), d1 = Key(0.8, 0.1, {210, 230, 255, 0});
    Falling(d0, -9.8);
    Falling(d1, -9.8);
    drops.Add(d0).Add(d1).Add(RenderOf("default", "droplets.dds"));
    AddKind(emitter, drops);

    Element ring = Burst(12, 0.04);
    Direction(ring, 0, -20, 180, 6);
    Speed(ring, 1.2, 1.8);
    Element r0 = Key(0, 0.18, {220, 235, 255, 230}), r1 = Key(0.45, 0.1, {220, 235, 255, 0});
    Falling(r0, -9.8);
    Falling(r1, -9.8);
    ring.Add(r0).Add(r1).Add(RenderOf("default", "droplets.dds"));
    AddKind(emitter, ring);

    Element mist = Burst(5, 0.05);
    Direction(mist, 0, 0, 180, 0);
    Element m0 = Key(0, 0.5, {235, 245, 255, 180}), m1 = Key(0.7, 1.3, {235, 245, 255, 0});
    Position(m1, 0, 0.45, 0.3);
    mist.Add(m0).Add(m1).Add(Element(RenderOf("default", "smoke.dds")).Add(SheetFrames(0.17, false)));
    AddKind(emitter, mist);
    return emitter;
}

// Rock chips thrown up and tumbling down, with a puff of dust.
Element RockDebris()
{
    Element emitter = OneShotEmitter(0.1, 0, 0.2, 0);
    const char* chips[3] = {"data/particles/meshes/rockChip_1.itlb", "data/particles/meshes/rockChip_2.itlb",
                            "data/particles/meshes/rockChip_3.itlb"};
    for (int i = 0; i < 3; ++i)
    {
        Element kind = Burst(4, 0.05);
        kind.Set("type", "mesh").Set("writeZ", "true").Set("isLit", "true");
        Direction(kind, 40.0 * i, -60, 180, 25);
        Speed(kind, 2.5, 5.0);
        const double size = 0.32 - 0.05 * i;
        const double spin = i % 2 == 0 ? 1 : -1;
        for (int k = 0; k <= 4; ++k)
        {
            Element node = Key(0.28 * k, k < 4 ? size : 0.0, {255, 255, 255, 255});
            Rotation(node, 110.0 * k * spin, 70.0 * k, 40.0 * k * spin);
            Falling(node, -9.8);
            kind.Add(node);
        }
        Element render = RenderOf("none", "rock.dds");
        render.Add(Element("mesh").Set("file", chips[i]));
        kind.Add(render);
        AddKind(emitter, kind);
    }
    Element dust = Burst(6, 0.05);
    Direction(dust, 0, 0, 180, 0);
    Element k0 = Key(0, 0.5, {140, 130, 115, 200}), k1 = Key(0.9, 1.4, {150, 140, 125, 0});
    Position(k1, 0, 0.3, 0.5);
    dust.Add(k0).Add(k1).Add(RenderOf("default", "dust.dds"));
    AddKind(emitter, dust);
    return emitter;
}

// A torch flame: a thread of smoke, flickering tongues, a warm glow and
// rising embers, for ever. Smoke comes first so that the fire is drawn over it.
Element TorchFire()
{
    Element emitter = EndlessEmitter(0, 0, 0);
    Element smoke = Kind(5, 2);
    Element s0 = Key(0, 0.3, {70, 65, 60, 0}), s1 = Key(0.4, 0.5, {70, 65, 60, 90}),
            s2 = Key(1.8, 1.0, {90, 88, 85, 0});
    Position(s0, 0, 0.4, 0);
    Position(s1, 0, 0.7, 0.03);
    Position(s2, 0, 1.6, 0.15);
    Rotation(s2, 0, 0, 45);
    smoke.Add(s0).Add(s1).Add(s2).Add(Element(RenderOf("default", "smoke.dds")).Add(SheetFrames(0.45, false)));
    AddKind(emitter, smoke);
    Element flames = Kind(24, 30);
    Direction(flames, 0, 0, 180, 0);
    Element f0 = Key(0, 0.42, {255, 220, 150, 0}), f1 = Key(0.1, 0.4, {255, 220, 150, 230}),
            f2 = Key(0.35, 0.3, {255, 150, 60, 170}), f3 = Key(0.6, 0.14, {200, 60, 20, 0});
    Position(f1, 0, 0.08, 0.03);
    Position(f2, 0, 0.3, 0.02);
    Position(f3, 0, 0.55, 0);
    flames.Add(f0).Add(f1).Add(f2).Add(f3).Add(Element(RenderOf("addAlpha", "flame.dds")).Add(SheetFrames(0.08, true)));
    AddKind(emitter, flames);

    Element glow = Kind(1, 100);
    glow.Set("loop", 0).Set("lockPathsToEmitter", "true");
    Element g0 = Key(0, 0.9, {255, 170, 80, 90}), g1 = Key(0.23, 1.05, {255, 180, 90, 115}),
            g2 = Key(0.5, 0.9, {255, 170, 80, 90});
    for (Element* node : {&g0, &g1, &g2})
        Position(*node, 0, 0.12, 0);
    glow.Add(g0).Add(g1).Add(g2).Add(RenderOf("addAlpha", "glow.dds"));
    AddKind(emitter, glow);

    Element embers = Kind(6, 3);
    Direction(embers, 0, -90, 180, 25);
    Speed(embers, 0.4, 1.0);
    Element e0 = Key(0, 0.08, {255, 200, 100, 255}), e1 = Key(1.2, 0.05, {255, 120, 40, 0});
    Falling(e0, 0.5);
    Falling(e1, 0.5);
    embers.Add(e0).Add(e1).Add(RenderOf("addAlpha", "glow.dds"));
    AddKind(emitter, embers);

    return emitter;
}

// Smoke from a chimney, drifting one way in a light wind.
Element ChimneySmoke()
{
    Element emitter = EndlessEmitter(0, 0, 0);
    Element smoke = Kind(12, 2.5);
    Direction(smoke, 0, 0, 20, 0);
    Element s0 = Key(0, 0.6, {120, 118, 115, 0}), s1 = Key(0.6, 1.0, {125, 122, 120, 150}),
            s2 = Key(2.5, 2.0, {145, 143, 140, 110}), s3 = Key(4.5, 3.0, {160, 160, 160, 0});
    Position(s1, 0, 0.5, 0.1);
    Position(s2, 0, 2.2, 0.7);
    Position(s3, 0, 3.6, 1.6);
    Rotation(s2, 0, 0, 20);
    Rotation(s3, 0, 0, 40);
    smoke.Add(s0).Add(s1).Add(s2).Add(s3).Add(Element(RenderOf("default", "smoke.dds")).Add(SheetFrames(1.1, false)));
    AddKind(emitter, smoke);
    return emitter;
}

// A soft halo that follows its creature, with motes rising round it.
Element AuraGlow()
{
    Element emitter = EndlessEmitter(0, 0, 0);
    Element halo = Kind(1, 100);
    halo.Set("loop", 0).Set("lockPathsToEmitter", "true");
    Element h0 = Key(0, 2.0, {140, 200, 255, 80}), h1 = Key(0.8, 2.3, {150, 210, 255, 120}),
            h2 = Key(1.6, 2.0, {140, 200, 255, 80});
    for (Element* node : {&h0, &h1, &h2})
        Position(*node, 0, 1.0, 0);
    halo.Add(h0).Add(h1).Add(h2).Add(RenderOf("addAlpha", "glow.dds"));
    AddKind(emitter, halo);

    Element motes = Kind(16, 10);
    Direction(motes, 0, 0, 180, 0);
    Element m0 = Key(0, 0.25, {190, 225, 255, 0}), m1 = Key(0.5, 0.2, {190, 225, 255, 230}),
            m2 = Key(1.5, 0.08, {220, 240, 255, 0});
    Position(m0, 0, 0.2, 0.5);
    Position(m1, 0.3, 0.8, 0.4);
    Position(m2, 0.5, 1.7, 0);
    motes.Add(m0).Add(m1).Add(m2).Add(RenderOf("addAlpha", "star.dds"));
    AddKind(emitter, motes);
    return emitter;
}

// A slowly turning, pulsing rune circle laid on the ground. Its outer ring
// lies one unit from its centre, so that a system scaled to a range
// (SetScale) draws the ring at that range; it follows the creature that
// plays it.
Element GroundRune()
{
    Element emitter = EndlessEmitter(0, 0, 0);
    Element rune = Kind(1, 100);
    rune.Set("type", "decal").Set("loop", 0);
    // The texture's outer ring is at 0.9 of its half width.
    const double across = 2.0 / 0.9;
    for (int k = 0; k <= 4; ++k)
    {
        Element node = Key(2.0 * k, 1, {255, 230, 160, k % 2 == 0 ? 170 : 235});
        node.Set("sizeX", across).Set("sizeY", 1).Set("sizeZ", across);
        Rotation(node, 0, 0, 90.0 * k);
        rune.Add(node);
    }
    rune.Add(RenderOf("addAlpha", "rune.dds"));
    AddKind(emitter, rune);
    return emitter;
}

// The mark a move click leaves where the player sent the creature: a rune
// ring laid on the ground that closes in on the point and fades, gold for a
// place the creature can reach, red for one it cannot.
Element WalkMarker(bool reachable)
{
    const Rgba colour = reachable ? Rgba{255, 225, 120, 255} : Rgba{255, 60, 40, 255};
    Element emitter = OneShotEmitter(0.05, 0, 0.05, 0);
    Element ring = Burst(1, 0.02);
    ring.Set("type", "decal");
    const double times[3] = {0, 0.35, 0.7}, sizes[3] = {1.6, 1.0, 0.5};
    const int alphas[3] = {230, 200, 0};
    for (int k = 0; k < 3; ++k)
    {
        Element node = Key(times[k], 1, {colour.r, colour.g, colour.b, alphas[k]});
        node.Set("sizeX", sizes[k]).Set("sizeY", 1).Set("sizeZ", sizes[k]);
        Rotation(node, 0, 0, reachable ? 60.0 * k : -30.0 * k);
        ring.Add(node);
    }
    ring.Add(RenderOf("addAlpha", "rune.dds"));
    AddKind(emitter, ring);
    return emitter;
}

// Leaves drifting down from a tree's crown (the system's place), tumbling
// and curling as they fall about five units. The emitter circles through the
// crown so that the leaves start at different places.
Element LeafFall()
{
    Element emitter("emitter");
    emitter.Set("loop", 0);
    const double radius = 1.4;
    const double times[5] = {0, 1.1, 2.3, 3.2, 4.4};
    const double xs[5] = {radius, 0, -radius, 0, radius}, zs[5] = {0, radius, 0, -radius, 0};
    for (int i = 0; i < 5; ++i)
        emitter.Add(EmitterKey(times[i], xs[i], 0, zs[i]));

    Element leaves = Kind(12, 1.5, 0, 4.4);
    // A leaf is thin: lit by its one normal it would turn black whenever it
    // shows its other side, so it keeps the colour of its texture.
    leaves.Set("type", "meshMorph");
    Direction(leaves, 0, 0, 180, 0);
    struct Step
    {
        double time, x, y, z, pitch, yaw, roll;
        int alpha;
    };
    const Step steps[] = {{0, 0, 0, 0, 35, 0, 0, 0},
                          {0.4, 0.1, -0.3, 0.1, 60, 30, 20, 255},
                          {1.5, -0.25, -1.2, 0.35, 130, 120, -30, 255},
                          {3, 0.3, -2.5, 0.6, 200, 230, 40, 255},
                          {4.5, -0.2, -3.8, 0.9, 270, 320, -20, 255},
                          {6, 0.15, -5.0, 1.2, 330, 410, 0, 0}};
    for (const Step& step : steps)
    {
        Element node = Key(step.time, 0.55, {255, 255, 255, step.alpha});
        Position(node, step.x, step.y, step.z);
        Rotation(node, step.pitch, step.yaw, step.roll);
        leaves.Add(node);
    }
    Element render = RenderOf("default", "leaf.dds");
    Element morph("morphFrames");
    morph.Set("loop", 0);
    const char* frames[5] = {"leaf_1", "leaf_2", "leaf_1", "leaf_3", "leaf_1"};
    for (int i = 0; i < 5; ++i)
        morph.Add(Element("frame")
                      .Set("time", 0.4 * i)
                      .Set("file", (std::string("data/particles/meshes/") + frames[i] + ".itlb").c_str()));
    render.Add(morph);
    leaves.Add(render);
    AddKind(emitter, leaves);
    return emitter;
}

// The thrown sticky bomb: a pulsing green glob kept at the system's own
// place as the projectile carries it, trailing smoke and dripping sparks.
Element StickyBombProjectile()
{
    Element emitter = EndlessEmitter(0, 0, 0);
    Element glob = Kind(1, 100);
    glob.Set("loop", 0).Set("attractionPoint0Source", "particleSystem");
    Element b0 = Key(0, 0.7, {170, 255, 90, 230}), b1 = Key(0.15, 0.55, {200, 255, 120, 255}),
            b2 = Key(0.3, 0.7, {170, 255, 90, 230});
    for (Element* node : {&b0, &b1, &b2})
        node->Set("attractionPoint0Power", 1);
    glob.Add(b0).Add(b1).Add(b2).Add(RenderOf("addAlpha", "glow.dds"));
    AddKind(emitter, glob);

    Element trail = Kind(24, 40);
    Direction(trail, 0, 0, 180, 90);
    Element t0 = Key(0, 0.3, {150, 190, 110, 170}), t1 = Key(0.5, 0.7, {120, 150, 100, 0});
    Position(t1, 0, 0.1, 0.08);
    Rotation(t1, 0, 0, 60);
    trail.Add(t0).Add(t1).Add(Element(RenderOf("default", "smoke.dds")).Add(SheetFrames(0.12, false)));
    AddKind(emitter, trail);

    Element drips = Kind(10, 16);
    Direction(drips, 0, 0, 180, 90);
    Speed(drips, 0.3, 0.8);
    Element d0 = Key(0, 0.14, {200, 255, 110, 255}), d1 = Key(0.5, 0.06, {160, 230, 60, 0});
    Falling(d0, -4);
    Falling(d1, -4);
    drips.Add(d0).Add(d1).Add(RenderOf("addAlpha", "glow.dds"));
    AddKind(emitter, drips);
    return emitter;
}

OutputFile ParticleFile(const char* name, std::vector<Element> emitters, const char* attachTo = nullptr)
{
    Element root("particleSystem");
    if (attachTo != nullptr)
        root.Set("attachTo", attachTo);
    for (Element& emitter : emitters)
        root.Add(std::move(emitter));
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    WriteElement(root, 0, text);
    return {std::string("data/particles/") + name, ContentFiles::TextBytes(text)};
}

// ------------------------------------------------------------------ the set
} // namespace

std::vector<OutputFile> MakeAll()
{
    using TextureFormat::A8R8G8B8;
    std::vector<OutputFile> all;
    all.push_back(TextureFile("glow.dds", A8R8G8B8, GlowCanvas()));
    all.push_back(TextureFile("spark.dds", A8R8G8B8, SparkCanvas()));
    all.push_back(TextureFile("smoke.dds", A8R8G8B8, SmokeSheetCanvas()));
    all.push_back(TextureFile("flame.dds", A8R8G8B8, FlameSheetCanvas()));
    all.push_back(TextureFile("droplets.dds", A8R8G8B8, DropletsCanvas()));
    all.push_back(TextureFile("dust.dds", A8R8G8B8, DustCanvas()));
    all.push_back(TextureFile("rune.dds", A8R8G8B8, RuneCanvas()));
    all.push_back(TextureFile("star.dds", A8R8G8B8, StarCanvas()));
    all.push_back(TextureFile("leaf.dds", A8R8G8B8, LeafCanvas()));
    all.push_back(TextureFile("rock.dds", TextureFormat::R8G8B8, RockCanvas()));

    all.push_back(RockChipMesh("rockChip_1.itlb", 9011u, {1.0f, 0.7f, 0.9f}));
    all.push_back(RockChipMesh("rockChip_2.itlb", 9023u, {1.2f, 0.6f, 0.8f}));
    all.push_back(RockChipMesh("rockChip_3.itlb", 9037u, {0.8f, 0.9f, 1.1f}));
    all.push_back(LeafMesh("leaf_1.itlb", 0.04f, 0.0f));
    all.push_back(LeafMesh("leaf_2.itlb", 0.14f, 0.1f));
    all.push_back(LeafMesh("leaf_3.itlb", -0.06f, -0.08f));

    all.push_back(ParticleFile("blood_hit.xml", {BloodHit()}));
    all.push_back(ParticleFile("spark_hit.xml", {SparkHit()}));
    all.push_back(ParticleFile("footstep_dust.xml", {FootstepDust()}));
    all.push_back(ParticleFile("cast_light.xml", {Cast(true)}));
    all.push_back(ParticleFile("cast_dark.xml", {Cast(false)}));
    all.push_back(ParticleFile("impact_light.xml", {Impact(true)}));
    all.push_back(ParticleFile("impact_dark.xml", {Impact(false)}));
    all.push_back(ParticleFile("heal.xml", {Heal()}));
    all.push_back(ParticleFile("explosion.xml", {Explosion()}));
    all.push_back(ParticleFile("water_splash.xml", {WaterSplash()}));
    all.push_back(ParticleFile("rock_debris.xml", {RockDebris()}));
    all.push_back(ParticleFile("torch_fire.xml", {TorchFire()}));
    all.push_back(ParticleFile("chimney_smoke.xml", {ChimneySmoke()}));
    all.push_back(ParticleFile("aura_glow.xml", {AuraGlow()}, "executorPosition"));
    all.push_back(ParticleFile("ground_rune.xml", {GroundRune()}, "executorPosition"));
    all.push_back(ParticleFile("walk_marker.xml", {WalkMarker(true)}));
    all.push_back(ParticleFile("walk_invalid.xml", {WalkMarker(false)}));
    all.push_back(ParticleFile("leaf_fall.xml", {LeafFall()}));
    all.push_back(ParticleFile("stickyBombProjectile.xml", {StickyBombProjectile()}));
    return all;
}
} // namespace ContentParticles
