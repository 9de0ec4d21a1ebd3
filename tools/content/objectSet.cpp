#include "tools/content/objectSet.h"

#include "tools/content/contentFiles.h"
#include "tools/content/meshBuilder.h"
#include "tools/content/textureSet.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace ContentObjects
{
namespace
{
using ContentTextures::Canvas;
using ContentTextures::Colour;
using ContentTextures::FractalNoise;
using ContentTextures::LatticeValue;
using ContentTextures::MixColour;
using ContentTextures::Scale;
using ContentTextures::SmoothStep;
using ContentTextures::ToArgb;
using MeshBuilder::Mesh;
using MeshBuilder::Vec3;

using ContentFiles::TextBytes;

// ------------------------------------------------------------- textures

constexpr unsigned kTextureSize = 128;

float Fraction(float x)
{
    return x - std::floor(x);
}

// Boards running across, each of its own shade, with grain and dark seams.
Canvas PlanksCanvas()
{
    Canvas canvas(kTextureSize, kTextureSize);
    for (unsigned y = 0; y < kTextureSize; ++y)
        for (unsigned x = 0; x < kTextureSize; ++x)
        {
            const float s = (float(x) + 0.5f) / kTextureSize, t = (float(y) + 0.5f) / kTextureSize;
            const float board = std::floor(t * 6);
            const float across = Fraction(t * 6);
            const float shade = 0.8f + 0.2f * LatticeValue(int(board), 0, 1 << 20, 8101u);
            const float grain = FractalNoise(s, t * 6, 4, 4, 8111u + unsigned(board));
            const float streaks = 0.5f + 0.5f * std::sin((s * 40 + grain * 6) * 1.0f);
            Colour c = MixColour({0.36f, 0.24f, 0.13f, 1}, {0.55f, 0.39f, 0.22f, 1}, grain * 0.6f + streaks * 0.4f);
            c = Scale(c, shade * (0.55f + 0.45f * SmoothStep(0.0f, 0.08f, std::min(across, 1 - across))));
            canvas.At(x, y) = ToArgb(c);
        }
    return canvas;
}

// Courses of dressed stone with light mortar; each course is offset by half
// a block, and every block has its own shade.
Canvas StoneBlocksCanvas()
{
    Canvas canvas(kTextureSize, kTextureSize);
    for (unsigned y = 0; y < kTextureSize; ++y)
        for (unsigned x = 0; x < kTextureSize; ++x)
        {
            const float s = (float(x) + 0.5f) / kTextureSize, t = (float(y) + 0.5f) / kTextureSize;
            const float row = std::floor(t * 4);
            const float u = s * 2 + (int(row) % 2) * 0.5f;
            const float du = Fraction(u), dv = Fraction(t * 4);
            const float edge = std::min(std::min(du * 2, (1 - du) * 2), std::min(dv, 1 - dv));
            const float stone = SmoothStep(0.03f, 0.08f, edge);
            const float shade = 0.75f + 0.25f * LatticeValue(int(std::floor(u)) % 2, int(row), 1 << 20, 8201u);
            const float grit = FractalNoise(s, t, 8, 4, 8211u);
            const Colour block = Scale(MixColour({0.42f, 0.41f, 0.39f, 1}, {0.62f, 0.60f, 0.56f, 1}, grit), shade);
            canvas.At(x, y) = ToArgb(MixColour({0.70f, 0.68f, 0.62f, 1}, block, stone));
        }
    return canvas;
}

// Bark: dark vertical furrows over brown, repeating round the trunk.
Canvas BarkCanvas()
{
    Canvas canvas(kTextureSize, kTextureSize);
    for (unsigned y = 0; y < kTextureSize; ++y)
        for (unsigned x = 0; x < kTextureSize; ++x)
        {
            const float s = (float(x) + 0.5f) / kTextureSize, t = (float(y) + 0.5f) / kTextureSize;
            const float warp = FractalNoise(s, t, 4, 3, 8301u);
            const float furrow = std::fabs(std::sin((s * 10 + warp * 1.5f) * 3.14159265f));
            const float fine = FractalNoise(s, t, 16, 3, 8311u);
            const Colour c = MixColour({0.16f, 0.11f, 0.07f, 1}, {0.42f, 0.32f, 0.22f, 1},
                                       SmoothStep(0.2f, 0.9f, furrow) * (0.7f + 0.3f * fine));
            canvas.At(x, y) = ToArgb(c);
        }
    return canvas;
}

// A cluster of leaves with alpha: pointed ovals at places drawn from the
// seed, each of its own green, transparent between them. Leaf cards show the
// whole picture; the edge stays clear so that the cards do not show a frame.
Canvas LeavesCanvas(uint32_t seed, const Colour& dark, const Colour& light)
{
    Canvas canvas(kTextureSize, kTextureSize, 0x00000000);
    const int leaves = 70;
    for (int i = 0; i < leaves; ++i)
    {
        const float cx = 0.12f + 0.76f * LatticeValue(i, 1, 1 << 20, seed);
        const float cy = 0.12f + 0.76f * LatticeValue(i, 2, 1 << 20, seed);
        const float angle = 6.2831853f * LatticeValue(i, 3, 1 << 20, seed);
        const float length = 0.07f + 0.05f * LatticeValue(i, 4, 1 << 20, seed);
        const float tone = LatticeValue(i, 5, 1 << 20, seed);
        const float c = std::cos(angle), s = std::sin(angle);
        const int x0 = std::max(0, int((cx - length) * kTextureSize)),
                  x1 = std::min(int(kTextureSize) - 1, int((cx + length) * kTextureSize));
        const int y0 = std::max(0, int((cy - length) * kTextureSize)),
                  y1 = std::min(int(kTextureSize) - 1, int((cy + length) * kTextureSize));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                const float dx = (float(x) + 0.5f) / kTextureSize - cx, dy = (float(y) + 0.5f) / kTextureSize - cy;
                const float along = (dx * c + dy * s) / length, across = (-dx * s + dy * c) / (length * 0.45f);
                // A pointed oval: narrower towards both tips.
                const float width = 1 - along * along;
                if (width <= 0 || std::fabs(across) > width)
                    continue;
                const float vein = SmoothStep(0.0f, 0.12f, std::fabs(across));
                Colour colour = MixColour(dark, light, tone * 0.7f + 0.3f * (1 - std::fabs(along)));
                colour = Scale(colour, 0.8f + 0.2f * vein);
                canvas.At(unsigned(x), unsigned(y)) = ToArgb(colour) | 0xFF000000u;
            }
    }
    return canvas;
}

// Rows of rounded clay tiles, each row overlapping the one below.
Canvas RoofTilesCanvas()
{
    Canvas canvas(kTextureSize, kTextureSize);
    for (unsigned y = 0; y < kTextureSize; ++y)
        for (unsigned x = 0; x < kTextureSize; ++x)
        {
            const float s = (float(x) + 0.5f) / kTextureSize, t = (float(y) + 0.5f) / kTextureSize;
            const float row = std::floor(t * 8);
            const float u = Fraction(s * 8 + (int(row) % 2) * 0.5f), v = Fraction(t * 8);
            const float round = std::sqrt(std::max(0.0f, 1 - (u * 2 - 1) * (u * 2 - 1)));
            const float lower = SmoothStep(0.0f, 0.25f, v) * (0.6f + 0.4f * round);
            const float shade =
                0.8f + 0.2f * LatticeValue(int(std::floor(s * 8 + (int(row) % 2) * 0.5f)), int(row), 1 << 20, 8401u);
            const Colour tile = Scale(
                MixColour({0.45f, 0.16f, 0.10f, 1}, {0.70f, 0.32f, 0.20f, 1}, FractalNoise(s, t, 8, 3, 8411u)), shade);
            canvas.At(x, y) = ToArgb(Scale(tile, 0.35f + 0.65f * lower));
        }
    return canvas;
}

// Woven cloth of a team's colours with a simple emblem in the middle: a sun
// for Light, a crescent for Dark.
Canvas BannerCanvas(bool light)
{
    Canvas canvas(kTextureSize, kTextureSize);
    const Colour field = light ? Colour{0.92f, 0.88f, 0.74f, 1} : Colour{0.22f, 0.12f, 0.30f, 1};
    const Colour emblem = light ? Colour{0.86f, 0.62f, 0.12f, 1} : Colour{0.62f, 0.70f, 0.86f, 1};
    const Colour border = light ? Colour{0.70f, 0.50f, 0.10f, 1} : Colour{0.08f, 0.05f, 0.10f, 1};
    for (unsigned y = 0; y < kTextureSize; ++y)
        for (unsigned x = 0; x < kTextureSize; ++x)
        {
            const float s = (float(x) + 0.5f) / kTextureSize, t = (float(y) + 0.5f) / kTextureSize;
            const float weave = 0.92f + 0.08f * ((x / 2 + y / 2) % 2);
            const float dx = s - 0.5f, dy = t - 0.42f, r = std::sqrt(dx * dx + dy * dy);
            float mark = 0;
            if (light)
            {
                const float rays = 0.5f + 0.5f * std::cos(std::atan2(dy, dx) * 12);
                mark = std::max(1 - SmoothStep(0.14f, 0.16f, r),
                                (1 - SmoothStep(0.2f + 0.08f * rays, 0.22f + 0.08f * rays, r)) * rays);
            }
            else
            {
                const float ox = dx - 0.07f, inner = std::sqrt(ox * ox + dy * dy);
                mark = (1 - SmoothStep(0.2f, 0.22f, r)) * SmoothStep(0.16f, 0.18f, inner);
            }
            Colour c = MixColour(field, emblem, mark);
            const float edge = std::min(std::min(s, 1 - s), std::min(t, 1 - t));
            c = MixColour(border, c, SmoothStep(0.05f, 0.07f, edge));
            canvas.At(x, y) = ToArgb(Scale(c, weave));
        }
    return canvas;
}

// Weathered rock for the boulders, repeating in both directions.
Canvas RockCanvas()
{
    Canvas canvas(kTextureSize, kTextureSize);
    for (unsigned y = 0; y < kTextureSize; ++y)
        for (unsigned x = 0; x < kTextureSize; ++x)
        {
            const float s = (float(x) + 0.5f) / kTextureSize, t = (float(y) + 0.5f) / kTextureSize;
            const float coarse = FractalNoise(s, t, 4, 4, 8501u);
            const float cracks = std::fabs(FractalNoise(s, t, 8, 3, 8511u) * 2 - 1);
            const float moss = SmoothStep(0.6f, 0.75f, FractalNoise(s, t, 2, 3, 8521u));
            Colour c = MixColour({0.34f, 0.33f, 0.31f, 1}, {0.60f, 0.58f, 0.55f, 1}, coarse);
            c = Scale(c, 0.7f + 0.3f * SmoothStep(0.0f, 0.15f, cracks));
            c = MixColour(c, {0.26f, 0.36f, 0.16f, 1}, moss * 0.7f);
            canvas.At(x, y) = ToArgb(c);
        }
    return canvas;
}

// The grass details' 4 x 4 atlas: each cell a tuft of blades rising from
// its bottom edge, opaque on the blades and clear between them.
Canvas GrassCanvas()
{
    const unsigned size = 256, cell = 64;
    Canvas canvas(size, size, 0x00000000);
    for (unsigned index = 0; index < 16; ++index)
    {
        const unsigned ox = (index % 4) * cell, oy = (index / 4) * cell;
        const int blades = 9 + int(index % 5);
        for (int b = 0; b < blades; ++b)
        {
            const uint32_t seed = 8601u + index * 37u;
            const float root = 0.15f + 0.7f * LatticeValue(b, 1, 1 << 20, seed);
            const float lean = (LatticeValue(b, 2, 1 << 20, seed) - 0.5f) * 0.5f;
            const float height = 0.55f + 0.4f * LatticeValue(b, 3, 1 << 20, seed);
            const float tone = LatticeValue(b, 4, 1 << 20, seed);
            const bool dry = index >= 12;
            const Colour base = dry ? Colour{0.40f, 0.38f, 0.16f, 1} : Colour{0.16f, 0.32f, 0.08f, 1};
            const Colour tip = dry ? Colour{0.72f, 0.66f, 0.36f, 1} : Colour{0.46f, 0.66f, 0.24f, 1};
            for (unsigned y = 2; y < cell; ++y)
            {
                const float up = 1 - (float(y) + 0.5f) / cell; // 0 at the bottom
                if (up > height)
                    continue;
                const float k = up / height;
                const float centre = root + lean * k * k;
                const float halfWidth = 0.035f * (1 - k) + 0.004f;
                for (unsigned x = 2; x + 2 < cell; ++x)
                {
                    const float s = (float(x) + 0.5f) / cell;
                    if (std::fabs(s - centre) <= halfWidth)
                        canvas.At(ox + x, oy + y) =
                            ToArgb(Scale(MixColour(base, tip, k), 0.85f + 0.3f * tone)) | 0xFF000000u;
                }
            }
        }
    }
    return canvas;
}

// ---------------------------------------------------------------- meshes

// A random number in [0, 1) of the seed and two counters.
float Random(uint32_t seed, int a, int b = 0)
{
    return LatticeValue(a, b, 1 << 20, seed);
}

// The bumpy radius of a rock in a direction: noise over the three planes
// of the direction, so that nearby directions bulge together and no
// direction is favoured; a few flat facets cut it like broken stone.
float RockBulge(Vec3 direction, uint32_t seed)
{
    const float x = direction.x * 0.5f + 0.5f, y = direction.y * 0.5f + 0.5f, z = direction.z * 0.5f + 0.5f;
    const float noise =
        (FractalNoise(x, y, 3, 3, seed) + FractalNoise(y, z, 3, 3, seed + 1) + FractalNoise(z, x, 3, 3, seed + 2)) / 3;
    float radius = 0.8f + 0.5f * (noise - 0.5f) * 2;
    for (int facet = 0; facet < 5; ++facet)
    {
        const Vec3 normal = MeshBuilder::Normalised(
            {Random(seed, facet, 1) * 2 - 1, Random(seed, facet, 2) * 1.2f - 0.4f, Random(seed, facet, 3) * 2 - 1});
        const float cut = 0.72f + 0.15f * Random(seed, facet, 4);
        const float along = MeshBuilder::Dot(direction, normal);
        if (along > 0)
            radius = std::min(radius, cut / along);
    }
    return radius;
}

Mesh RockMesh(float radius, uint32_t seed)
{
    Mesh mesh;
    mesh.AddSphere(
        {0, radius * 0.45f, 0}, {radius, radius * 0.7f, radius * 0.9f}, 8, 12,
        [seed](Vec3 d) { return RockBulge(d, seed); }, 2.0f);
    return mesh;
}

// A collision shape for a mesh: a box over its footprint, as high as it is.
Mesh FootprintBox(Vec3 min, Vec3 max)
{
    Mesh mesh;
    mesh.AddBox(min, max, 1.0f, true);
    return mesh;
}

// Crossed leaf cards round a point: a crown of so many cards, each turned,
// tilted and placed by the seed.
Mesh LeafCrown(Vec3 centre, float radius, float height, int cards, uint32_t seed)
{
    Mesh mesh;
    for (int i = 0; i < cards; ++i)
    {
        const float yaw = 3.14159265f * (float(i) / float(cards)) + Random(seed, i, 1) * 0.4f;
        const float size = radius * (0.7f + 0.4f * Random(seed, i, 2));
        const Vec3 offset{(Random(seed, i, 3) - 0.5f) * radius * 0.8f, (Random(seed, i, 4) - 0.5f) * height * 0.6f,
                          (Random(seed, i, 5) - 0.5f) * radius * 0.8f};
        const Vec3 c = centre + offset;
        const Vec3 across = MeshBuilder::Yawed({size, 0, 0}, yaw);
        const float half = height * 0.5f * (0.8f + 0.4f * Random(seed, i, 6));
        mesh.AddCard(c - across + Vec3{0, -half, 0}, c - across + Vec3{0, half, 0}, c + across + Vec3{0, half, 0},
                     c + across + Vec3{0, -half, 0});
    }
    // A few flat cards on top so that the crown is closed from above.
    for (int i = 0; i < 3; ++i)
    {
        const float yaw = 2.0f * float(i) + Random(seed, i, 7);
        const float size = radius * 0.8f;
        const Vec3 a = MeshBuilder::Yawed({-size, 0, -size}, yaw), b = MeshBuilder::Yawed({-size, 0, size}, yaw);
        const Vec3 top = centre + Vec3{0, height * (0.2f + 0.1f * float(i)), 0};
        mesh.AddCard(top + a, top + b, top - a, top - b);
    }
    return mesh;
}

struct TreeMeshes
{
    Mesh mTrunk;
    Mesh mLeaves;
    Mesh mCollision;
};

// A broad-leaved tree: a tapering trunk with two boughs and layered crowns.
TreeMeshes BroadTree(float height, uint32_t seed)
{
    TreeMeshes tree;
    const float trunkRadius = height * 0.05f;
    tree.mTrunk.AddTube(0, 0, -0.3f, height * 0.65f, trunkRadius, trunkRadius * 0.55f, 8, 2.0f, true,
                        [seed](int side, int ring) { return 0.9f + 0.2f * Random(seed, side, ring); });
    for (int bough = 0; bough < 2; ++bough)
    {
        const float yaw = 2.2f * float(bough) + Random(seed, bough, 9);
        const Vec3 dir = MeshBuilder::Yawed({1, 0, 0}, yaw);
        const float y = height * (0.45f + 0.1f * float(bough));
        Mesh limb;
        limb.AddTube(0, 0, 0, height * 0.3f, trunkRadius * 0.45f, trunkRadius * 0.2f, 6, 2.0f, true);
        // Lean the limb outwards: shear its points along dir by their height.
        for (MeshBuilder::Vertex& v : limb.mVertices)
        {
            const float up = v.mPosition[1];
            v.mPosition[0] += dir.x * up * 0.9f;
            v.mPosition[2] += dir.z * up * 0.9f;
            v.mPosition[1] = y + up * 0.7f;
        }
        tree.mTrunk.Append(limb);
    }
    const float crown = height * 0.3f;
    tree.mLeaves.Append(LeafCrown({0, height * 0.72f, 0}, crown, crown * 1.1f, 7, seed + 1));
    tree.mLeaves.Append(LeafCrown({crown * 0.4f, height * 0.58f, crown * 0.2f}, crown * 0.8f, crown, 5, seed + 2));
    tree.mLeaves.Append(LeafCrown({-crown * 0.35f, height * 0.6f, -crown * 0.3f}, crown * 0.8f, crown, 5, seed + 3));
    tree.mCollision = FootprintBox({-trunkRadius, 0, -trunkRadius}, {trunkRadius, height * 0.6f, trunkRadius});
    return tree;
}

// A conifer: a straight trunk with tiers of drooping cards narrowing
// upwards.
TreeMeshes Conifer(float height, uint32_t seed)
{
    TreeMeshes tree;
    const float trunkRadius = height * 0.035f;
    tree.mTrunk.AddTube(0, 0, -0.3f, height * 0.95f, trunkRadius, trunkRadius * 0.2f, 7, 2.0f, true);
    const int tiers = 5;
    for (int tier = 0; tier < tiers; ++tier)
    {
        const float k = float(tier) / float(tiers);
        const float y = height * (0.25f + 0.65f * k);
        const float reach = height * 0.28f * (1 - k * 0.8f);
        const int cards = 5;
        for (int i = 0; i < cards; ++i)
        {
            const float yaw = 6.2831853f * float(i) / float(cards) + Random(seed, tier, i) * 0.6f;
            const Vec3 out = MeshBuilder::Yawed({0, 0, reach}, yaw),
                       side = MeshBuilder::Yawed({reach * 0.5f, 0, 0}, yaw);
            const Vec3 root{0, y + height * 0.06f, 0};
            const Vec3 tip = out + Vec3{0, y - height * 0.06f, 0};
            tree.mLeaves.AddCard(root - side, tip - side, tip + side, root + side);
        }
    }
    tree.mCollision = FootprintBox({-trunkRadius, 0, -trunkRadius}, {trunkRadius, height * 0.6f, trunkRadius});
    return tree;
}

// ----------------------------------------------------------- object files

// One part element of an object file, as attribute text.
std::string MeshPartText(const std::string& mesh, const std::string& diffuse, bool vegetation,
                         const std::string& collision = "", const std::string& walkable = "",
                         const std::string& extra = "")
{
    std::string text = "  <object type=\"mesh\" mesh=\"" + mesh + "\" shader=\"" +
                       (vegetation ? "vegetation" : "default") + "\" shaderDiffuse=\"" + diffuse + "\"";
    if (!collision.empty())
        text += " collisionMesh=\"" + collision + "\"";
    if (!walkable.empty())
        text += " walkableMesh=\"" + walkable + "\" isWalkable=\"true\"";
    text += vegetation ? " isAffectedByWind=\"true\"" : " isAffectedByWind=\"false\"";
    return text + extra + " />\n";
}

std::string ParticlePartText(const std::string& file, float x, float y, float z)
{
    char text[256];
    snprintf(text, sizeof(text),
             "  <object type=\"particleSystem\" file=\"%s\" positionX=\"%g\" positionY=\"%g\" positionZ=\"%g\" />\n",
             file.c_str(), double(x), double(y), double(z));
    return text;
}

// An ambient sound, full up to fullRange and silent from muteRange: a
// seamless loop started at a random point, or a call now and then (between
// 4 and 12 seconds apart).
std::string SoundPartText(const std::string& file, float y, float fullRange, float muteRange, bool looping = true)
{
    char text[384];
    if (looping)
        snprintf(text, sizeof(text),
                 "  <object type=\"soundEmitter\" file=\"%s\" positionY=\"%g\" loop=\"0\" fullVolumeRange=\"%g\" "
                 "muteRange=\"%g\" playRange=\"%g\" stopRange=\"%g\" minSeek=\"0\" maxSeek=\"2\" />\n",
                 file.c_str(), double(y), double(fullRange), double(muteRange), double(muteRange),
                 double(muteRange + 5));
    else
        snprintf(text, sizeof(text),
                 "  <object type=\"soundEmitter\" file=\"%s\" positionY=\"%g\" loop=\"1\" fullVolumeRange=\"%g\" "
                 "muteRange=\"%g\" playRange=\"%g\" stopRange=\"%g\" minReplayDelay=\"4\" maxReplayDelay=\"12\" />\n",
                 file.c_str(), double(y), double(fullRange), double(muteRange), double(muteRange),
                 double(muteRange + 5));
    return text;
}

std::string ObjectFile(const std::string& name, const std::string& parts)
{
    return "<compoundObject name=\"" + name + "\">\n" + parts + "</compoundObject>\n";
}

// Where the objects' meshes and textures go.
const std::string kMeshes = "data/objects/meshes/", kTextures = "data/objects/textures/";

// What each object's maker adds to: the files made so far, the shared files
// it may name, and the reason when a mesh does not encode.
struct ObjectFiles
{
    const SharedFiles& mShared;
    std::vector<OutputFile>& mFiles;
    std::string& mError;

    // Encodes the mesh as data/objects/meshes/<name>; false with the reason.
    bool AddMesh(const std::string& name, const Mesh& m)
    {
        std::vector<uint8_t> bytes;
        if (!MeshBuilder::EncodeMesh(m, bytes, mError))
        {
            mError = name + ": " + mError;
            return false;
        }
        mFiles.push_back({kMeshes + name, std::move(bytes)});
        return true;
    }
};

// The merger gives object textures their levels; the grass is drawn
// directly, so it carries its own.
void AddTextures(std::vector<OutputFile>& files)
{
    auto texture = [&](const char* path, uint32_t format, const Canvas& canvas) {
        files.push_back({path, WriteDds(ContentTextures::Encode(path, format, canvas, false).mImage)});
    };
    texture("data/objects/textures/planks.dds", TextureFormat::R8G8B8, PlanksCanvas());
    texture("data/objects/textures/stoneBlocks.dds", TextureFormat::R8G8B8, StoneBlocksCanvas());
    texture("data/objects/textures/bark.dds", TextureFormat::R8G8B8, BarkCanvas());
    texture("data/objects/textures/leaves.dds", TextureFormat::A8R8G8B8,
            LeavesCanvas(8001u, {0.12f, 0.28f, 0.08f, 1}, {0.38f, 0.58f, 0.18f, 1}));
    texture("data/objects/textures/needles.dds", TextureFormat::A8R8G8B8,
            LeavesCanvas(8031u, {0.06f, 0.20f, 0.10f, 1}, {0.18f, 0.36f, 0.16f, 1}));
    texture("data/objects/textures/roofTiles.dds", TextureFormat::R8G8B8, RoofTilesCanvas());
    texture("data/objects/textures/bannerLight.dds", TextureFormat::R8G8B8, BannerCanvas(true));
    texture("data/objects/textures/bannerDark.dds", TextureFormat::R8G8B8, BannerCanvas(false));
    texture("data/objects/textures/rock.dds", TextureFormat::R8G8B8, RockCanvas());
    files.push_back(
        {"data/textures/grass.dds",
         WriteDds(
             ContentTextures::Encode("data/textures/grass.dds", TextureFormat::A8R8G8B8, GrassCanvas(), true).mImage)});
}

// The house: stone walls of 8 x 6 and 3.5 high, a plank door, a tiled
// gable roof. The walls block; the footprint box is their collision.
bool MakeHouse(ObjectFiles& out)
{
    Mesh walls;
    walls.AddBox({-4, -0.5f, -3}, {4, 3.5f, 3}, 2.0f);
    Mesh door;
    door.AddQuad({-0.7f, 0, -3.02f}, {-0.7f, 2.2f, -3.02f}, {0.7f, 2.2f, -3.02f}, {0.7f, 0, -3.02f}, 0, 0, 1, 1);
    for (int w = 0; w < 2; ++w)
    {
        const float x = w == 0 ? -2.6f : 2.6f;
        door.AddQuad({x - 0.5f, 1.2f, -3.02f}, {x - 0.5f, 2.2f, -3.02f}, {x + 0.5f, 2.2f, -3.02f},
                     {x + 0.5f, 1.2f, -3.02f}, 0, 0, 0.5f, 0.5f);
    }
    Mesh roof;
    roof.AddGableRoof(-4, 4, -3, 3, 3.5f, 6.0f, 0.5f, 2.0f);
    Mesh chimney;
    chimney.AddBox({2.0f, 4.0f, 0.8f}, {2.8f, 6.6f, 1.6f}, 2.0f);
    if (!out.AddMesh("houseWalls.itlb", walls) || !out.AddMesh("houseDoor.itlb", door) ||
        !out.AddMesh("houseRoof.itlb", roof) || !out.AddMesh("houseChimney.itlb", chimney) ||
        !out.AddMesh("houseCollision.itlb", FootprintBox({-4.2f, 0, -3.2f}, {4.2f, 3.5f, 3.2f})))
        return false;
    std::string parts = MeshPartText(kMeshes + "houseWalls.itlb", kTextures + "stoneBlocks.dds", false,
                                     kMeshes + "houseCollision.itlb") +
                        MeshPartText(kMeshes + "houseDoor.itlb", kTextures + "planks.dds", false) +
                        MeshPartText(kMeshes + "houseRoof.itlb", kTextures + "roofTiles.dds", false) +
                        MeshPartText(kMeshes + "houseChimney.itlb", kTextures + "stoneBlocks.dds", false);
    if (out.mShared.mChimneySmoke)
        parts += ParticlePartText("data/particles/chimney_smoke.xml", 2.4f, 6.7f, 1.2f);
    out.mFiles.push_back({"data/objects/house.cmp", TextBytes(ObjectFile("House", parts))});
    return true;
}

// The watchtower: four posts, a plank platform with a parapet at 5 and a
// small roof. Only the posts block.
bool MakeWatchtower(ObjectFiles& out)
{
    Mesh frame;
    Mesh collision;
    for (int post = 0; post < 4; ++post)
    {
        const float x = post % 2 == 0 ? -1.4f : 1.4f, z = post / 2 == 0 ? -1.4f : 1.4f;
        frame.AddBox({x - 0.2f, -0.5f, z - 0.2f}, {x + 0.2f, 8.0f, z + 0.2f}, 2.0f);
        collision.AddBox({x - 0.3f, 0, z - 0.3f}, {x + 0.3f, 5.0f, z + 0.3f}, 1.0f, true);
    }
    frame.AddBox({-1.9f, 4.8f, -1.9f}, {1.9f, 5.1f, 1.9f}, 2.0f, true);
    for (int side = 0; side < 4; ++side)
    {
        const float a = side < 2 ? -1.9f : 1.7f, b = side < 2 ? -1.7f : 1.9f;
        if (side % 2 == 0)
            frame.AddBox({-1.9f, 5.1f, a}, {1.9f, 6.1f, b}, 2.0f);
        else
            frame.AddBox({a, 5.1f, -1.9f}, {b, 6.1f, 1.9f}, 2.0f);
    }
    Mesh roof;
    roof.AddGableRoof(-1.9f, 1.9f, -1.9f, 1.9f, 8.0f, 9.4f, 0.4f, 2.0f);
    if (!out.AddMesh("towerFrame.itlb", frame) || !out.AddMesh("towerRoof.itlb", roof) ||
        !out.AddMesh("towerCollision.itlb", collision))
        return false;
    std::string parts =
        MeshPartText(kMeshes + "towerFrame.itlb", kTextures + "planks.dds", false, kMeshes + "towerCollision.itlb") +
        MeshPartText(kMeshes + "towerRoof.itlb", kTextures + "roofTiles.dds", false);
    if (out.mShared.mWindLoop)
        parts += SoundPartText("data/audio/ambient/wind_loop.ogg", 6, 4, 20);
    out.mFiles.push_back({"data/objects/watchtower.cmp", TextBytes(ObjectFile("Watchtower", parts))});
    return true;
}

// The bridge: a plank deck of 24 x 3 along x with its top at the
// object's height, rails, and piles into the water. The deck's top is
// its walkable mesh; the rails block.
bool MakeBridge(ObjectFiles& out)
{
    Mesh deck;
    deck.AddBox({-12, -0.35f, -1.5f}, {12, 0, 1.5f}, 2.0f, true);
    for (int pile = 0; pile < 5; ++pile)
    {
        const float x = -8.0f + 4.0f * float(pile);
        for (float z : {-1.3f, 1.3f})
            deck.AddTube(x, z, -3.0f, -0.35f, 0.18f, 0.18f, 6, 2.0f, false);
    }
    Mesh rails;
    Mesh collision;
    for (float z : {-1.45f, 1.45f})
    {
        rails.AddBox({-12, 0.9f, z - 0.08f}, {12, 1.05f, z + 0.08f}, 2.0f, true);
        for (int post = 0; post <= 8; ++post)
        {
            const float x = -12.0f + 3.0f * float(post);
            rails.AddBox({x - 0.08f, 0, z - 0.08f}, {x + 0.08f, 0.9f, z + 0.08f}, 2.0f);
        }
        collision.AddBox({-12, 0, z - 0.15f}, {12, 1.05f, z + 0.15f}, 1.0f, true);
    }
    Mesh walk;
    // The deck's top, a little longer than the deck so that the banks
    // meet it.
    walk.AddQuad({-12.5f, 0, -1.3f}, {-12.5f, 0, 1.3f}, {12.5f, 0, 1.3f}, {12.5f, 0, -1.3f}, 0, 0, 1, 1);
    if (!out.AddMesh("bridgeDeck.itlb", deck) || !out.AddMesh("bridgeRails.itlb", rails) ||
        !out.AddMesh("bridgeWalkable.itlb", walk) || !out.AddMesh("bridgeCollision.itlb", collision))
        return false;
    std::string parts =
        MeshPartText(kMeshes + "bridgeDeck.itlb", kTextures + "planks.dds", false, "",
                     kMeshes + "bridgeWalkable.itlb") +
        MeshPartText(kMeshes + "bridgeRails.itlb", kTextures + "planks.dds", false, kMeshes + "bridgeCollision.itlb");
    if (out.mShared.mWaterLoop)
        parts += SoundPartText("data/audio/ambient/water_loop.ogg", -0.5f, 5, 24);
    out.mFiles.push_back({"data/objects/bridge.cmp", TextBytes(ObjectFile("Bridge", parts))});
    return true;
}

// A stretch of stone wall 8 long, 2.6 high and 1 thick, with a coping.
bool MakeWall(ObjectFiles& out)
{
    Mesh wall;
    wall.AddBox({-4, -0.5f, -0.5f}, {4, 2.4f, 0.5f}, 2.0f);
    wall.AddBox({-4.1f, 2.4f, -0.6f}, {4.1f, 2.6f, 0.6f}, 2.0f, true);
    if (!out.AddMesh("wall.itlb", wall) ||
        !out.AddMesh("wallCollision.itlb", FootprintBox({-4.1f, 0, -0.6f}, {4.1f, 2.6f, 0.6f})))
        return false;
    out.mFiles.push_back(
        {"data/objects/wall.cmp",
         TextBytes(ObjectFile("Wall", MeshPartText(kMeshes + "wall.itlb", kTextures + "stoneBlocks.dds", false,
                                                   kMeshes + "wallCollision.itlb")))});
    return true;
}

// Rocks of three sizes; the two larger ones block.
bool MakeRocks(ObjectFiles& out)
{
    const struct
    {
        const char* name;
        const char* title;
        float radius;
        uint32_t seed;
        bool blocks;
    } rocks[] = {{"rockSmall", "Small rock", 0.6f, 8701u, false},
                 {"rockMedium", "Rock", 1.4f, 8711u, true},
                 {"rockLarge", "Boulder", 3.0f, 8721u, true}};
    for (const auto& rock : rocks)
    {
        const std::string file = std::string(rock.name) + ".itlb";
        if (!out.AddMesh(file, RockMesh(rock.radius, rock.seed)))
            return false;
        std::string collision;
        if (rock.blocks)
        {
            const float r = rock.radius * 0.8f;
            if (!out.AddMesh(std::string(rock.name) + "Collision.itlb",
                             FootprintBox({-r, 0, -r * 0.9f}, {r, rock.radius, r * 0.9f})))
                return false;
            collision = kMeshes + rock.name + "Collision.itlb";
        }
        out.mFiles.push_back({std::string("data/objects/") + rock.name + ".cmp",
                              TextBytes(ObjectFile(rock.title, MeshPartText(kMeshes + file, kTextures + "rock.dds",
                                                                            false, collision)))});
    }
    return true;
}

// Trees and a bush: bark trunks that block, leaf cards that sway.
bool MakeTrees(ObjectFiles& out)
{
    const TreeMeshes oak = BroadTree(9.0f, 8801u);
    const TreeMeshes pine = Conifer(11.0f, 8811u);
    if (!out.AddMesh("oakTrunk.itlb", oak.mTrunk) || !out.AddMesh("oakLeaves.itlb", oak.mLeaves) ||
        !out.AddMesh("oakCollision.itlb", oak.mCollision) || !out.AddMesh("pineTrunk.itlb", pine.mTrunk) ||
        !out.AddMesh("pineNeedles.itlb", pine.mLeaves) || !out.AddMesh("pineCollision.itlb", pine.mCollision))
        return false;
    std::string oakParts =
        MeshPartText(kMeshes + "oakTrunk.itlb", kTextures + "bark.dds", false, kMeshes + "oakCollision.itlb") +
        MeshPartText(kMeshes + "oakLeaves.itlb", kTextures + "leaves.dds", true, "", "",
                     " castsShadow=\"true\" fades=\"true\"");
    out.mFiles.push_back({"data/objects/oak.cmp", TextBytes(ObjectFile("Oak", oakParts))});
    // A few oaks of a wood shed leaves and have birds in them; not every
    // one, as each falling leaf costs every frame and a wood full of
    // the same song would drown the game.
    std::string shedding = oakParts;
    if (out.mShared.mLeafFall)
        shedding += ParticlePartText("data/particles/leaf_fall.xml", 0, 5.5f, 0);
    if (out.mShared.mBirds)
        shedding += SoundPartText("data/audio/ambient/birds_1.ogg", 6, 6, 22, false);
    if (out.mShared.mLeafFall || out.mShared.mBirds)
        out.mFiles.push_back({"data/objects/oakShedding.cmp", TextBytes(ObjectFile("Oak", shedding))});
    out.mFiles.push_back(
        {"data/objects/pine.cmp",
         TextBytes(ObjectFile("Pine", MeshPartText(kMeshes + "pineTrunk.itlb", kTextures + "bark.dds", false,
                                                   kMeshes + "pineCollision.itlb") +
                                          MeshPartText(kMeshes + "pineNeedles.itlb", kTextures + "needles.dds", true,
                                                       "", "", " castsShadow=\"true\" fades=\"true\"")))});
    Mesh bush = LeafCrown({0, 0.7f, 0}, 1.1f, 1.3f, 6, 8821u);
    if (!out.AddMesh("bush.itlb", bush))
        return false;
    out.mFiles.push_back({"data/objects/bush.cmp",
                          TextBytes(ObjectFile("Bush", MeshPartText(kMeshes + "bush.itlb", kTextures + "leaves.dds",
                                                                    true, "", "", " castsShadow=\"false\"")))});
    return true;
}

// A torch on a post and a campfire of logs in a ring of stones, each with
// its fire and its crackle once those are shipped.
bool MakeFires(ObjectFiles& out)
{
    Mesh torch;
    torch.AddTube(0, 0, -0.3f, 2.0f, 0.07f, 0.06f, 6, 1.0f, false);
    torch.AddTube(0, 0, 2.0f, 2.35f, 0.12f, 0.16f, 8, 0.5f, true);
    if (!out.AddMesh("torch.itlb", torch))
        return false;
    std::string torchParts =
        MeshPartText(kMeshes + "torch.itlb", kTextures + "planks.dds", false, "", "", " castsShadow=\"false\"");
    if (out.mShared.mTorchFire)
        torchParts += ParticlePartText("data/particles/torch_fire.xml", 0, 2.4f, 0);
    if (out.mShared.mFireLoop)
        torchParts += SoundPartText("data/audio/ambient/fire_loop.ogg", 2.3f, 2, 10);
    out.mFiles.push_back({"data/objects/torch.cmp", TextBytes(ObjectFile("Torch", torchParts))});

    Mesh stones;
    for (int i = 0; i < 9; ++i)
    {
        const float angle = 6.2831853f * float(i) / 9.0f;
        Mesh stone = RockMesh(0.22f + 0.06f * Random(8901u, i), 8911u + unsigned(i));
        stone.Translate({std::sin(angle) * 0.95f, -0.05f, std::cos(angle) * 0.95f});
        stones.Append(stone);
    }
    Mesh logs;
    for (int i = 0; i < 3; ++i)
    {
        Mesh log;
        log.AddTube(0, 0, 0, 1.4f, 0.09f, 0.08f, 6, 1.0f, true);
        // Lay the log down: tilt it 70 degrees about x (a rotation, so
        // that its faces keep their winding), then turn it into place.
        const float yaw = 2.0943951f * float(i), c = std::cos(1.2217305f), s = std::sin(1.2217305f);
        auto tilt = [&](const float* in, float* out, bool move)
        {
            Vec3 p{in[0], in[1] * c - in[2] * s, in[1] * s + in[2] * c};
            if (move)
                p = p + Vec3{0, 0.12f, -0.65f};
            p = MeshBuilder::Yawed(p, yaw);
            out[0] = p.x;
            out[1] = p.y;
            out[2] = p.z;
        };
        for (MeshBuilder::Vertex& v : log.mVertices)
        {
            const MeshBuilder::Vertex before = v;
            tilt(before.mPosition, v.mPosition, true);
            tilt(before.mNormal, v.mNormal, false);
            tilt(before.mTangent, v.mTangent, false);
        }
        logs.Append(log);
    }
    if (!out.AddMesh("campfireStones.itlb", stones) || !out.AddMesh("campfireLogs.itlb", logs))
        return false;
    std::string fireParts =
        MeshPartText(kMeshes + "campfireStones.itlb", kTextures + "rock.dds", false, "", "", " castsShadow=\"false\"") +
        MeshPartText(kMeshes + "campfireLogs.itlb", kTextures + "bark.dds", false, "", "", " castsShadow=\"false\"");
    if (out.mShared.mTorchFire)
        fireParts += ParticlePartText("data/particles/torch_fire.xml", 0, 0.3f, 0);
    if (out.mShared.mFireLoop)
        fireParts += SoundPartText("data/audio/ambient/fire_loop.ogg", 0.3f, 3, 14);
    out.mFiles.push_back({"data/objects/campfire.cmp", TextBytes(ObjectFile("Campfire", fireParts))});
    return true;
}

// The sound of running water, placed along the river: no mesh, only
// the sound.
bool MakeRiverSound(ObjectFiles& out)
{
    if (out.mShared.mWaterLoop)
        out.mFiles.push_back(
            {"data/objects/riverSound.cmp",
             TextBytes(ObjectFile("River", SoundPartText("data/audio/ambient/water_loop.ogg", 0, 6, 28)))});
    return true;
}

// An outpost for the modes in which the teams fight over places: a
// round stone plinth with a standing stone, a spawn group that belongs
// to nobody at first and can be conquered, four spawn points round it,
// and the stone as the box a creature interacts with to take it.
bool MakeOutposts(ObjectFiles& out)
{
    Mesh plinth;
    plinth.AddTube(0, 0, -0.4f, 0.35f, 2.6f, 2.4f, 16, 1.0f, true);
    Mesh stone;
    stone.AddTube(0, 0, 0.3f, 4.2f, 0.55f, 0.3f, 4, 2.0f, true);
    if (!out.AddMesh("outpostPlinth.itlb", plinth) || !out.AddMesh("outpostStone.itlb", stone) ||
        !out.AddMesh("outpostCollision.itlb", FootprintBox({-0.6f, 0, -0.6f}, {0.6f, 4.2f, 0.6f})))
        return false;
    // The stone comes first: the world asks an object's parts in order
    // and the first that decides wins, so the plinth's floor would
    // otherwise let walkers through the stone.
    std::string parts =
        MeshPartText(kMeshes + "outpostStone.itlb", kTextures + "rock.dds", false, kMeshes + "outpostCollision.itlb") +
        MeshPartText(kMeshes + "outpostPlinth.itlb", kTextures + "stoneBlocks.dds", false, "",
                     kMeshes + "outpostPlinth.itlb");
    parts += "  <object type=\"relicConquestSpawnGroup\" id=\"outpost\" canBeConquered=\"true\" />\n";
    parts += "  <object type=\"interactionBox\" id=\"stone\" isInteractive=\"true\" interactionBoxOffsetY=\"2\" "
             "interactionBoxSizeX=\"2\" interactionBoxSizeY=\"4\" interactionBoxSizeZ=\"2\" />\n";
    const float points[4][3] = {{5, 0, 90}, {0, 5, 0}, {-5, 0, 270}, {0, -5, 180}};
    for (const auto& point : points)
    {
        char text[200];
        // Every point faces away from the stone.
        snprintf(text, sizeof(text),
                 "  <object type=\"relicConquestSpawnPoint\" positionX=\"%g\" positionZ=\"%g\" "
                 "positionType=\"independent\" rotation=\"%g\" />\n",
                 double(point[0]), double(point[1]), double(point[2]));
        parts += text;
    }
    // What the game mode plays on the stone: a glow while someone takes it,
    // a burst in the new holder's colour once it is taken.
    parts += "  <animationScript id=\"StartConquest\" isLooping=\"true\">\n"
             "    <event type=\"playParticleSystem\" time=\"0\" src=\"data/particles/aura_glow.xml\" "
             "positionY=\"2\" />\n"
             "  </animationScript>\n"
             "  <animationScript id=\"ConqueredByLight\">\n"
             "    <event type=\"playParticleSystem\" time=\"0\" src=\"data/particles/cast_light.xml\" "
             "positionY=\"3\" />\n"
             "  </animationScript>\n"
             "  <animationScript id=\"ConqueredByDark\">\n"
             "    <event type=\"playParticleSystem\" time=\"0\" src=\"data/particles/cast_dark.xml\" "
             "positionY=\"3\" />\n"
             "  </animationScript>\n";
    out.mFiles.push_back({"data/objects/outpost.cmp", TextBytes(ObjectFile("Outpost", parts))});
    // The outposts of the four gods are the same stone; the mode knows
    // them by the object's name, which comes from the file, so each god
    // has a file of its own.
    const struct
    {
        const char* mFile;
        const char* mName;
    } gods[] = {{"outpostOshtar.cmp", "Oshtar"},
                {"outpostThamra.cmp", "Thamra"},
                {"outpostVulmek.cmp", "Vulmek"},
                {"outpostSelAurin.cmp", "Sel Aurin"}};
    for (const auto& god : gods)
        out.mFiles.push_back({std::string("data/objects/") + god.mFile, TextBytes(ObjectFile(god.mName, parts))});
    return true;
}

// The team banners: a pole with a cloth of the team's colours. Each marks
// its team's spawn group, with four spawn points round it facing the
// valley (the game modes read them).
bool MakeBanners(ObjectFiles& out)
{
    Mesh pole;
    pole.AddTube(0, 0, -0.3f, 5.0f, 0.08f, 0.06f, 6, 1.0f, true);
    pole.AddBox({-0.06f, 4.6f, -0.9f}, {0.06f, 4.7f, 0.9f}, 1.0f, true);
    Mesh cloth;
    cloth.AddCard({0, 2.2f, -0.85f}, {0, 4.6f, -0.85f}, {0, 4.6f, 0.85f}, {0, 2.2f, 0.85f});
    if (!out.AddMesh("bannerPole.itlb", pole) || !out.AddMesh("bannerCloth.itlb", cloth))
        return false;
    for (int team = 0; team < 2; ++team)
    {
        const bool light = team == 0;
        std::string parts =
            MeshPartText(kMeshes + "bannerPole.itlb", kTextures + "planks.dds", false) +
            MeshPartText(kMeshes + "bannerCloth.itlb", kTextures + (light ? "bannerLight.dds" : "bannerDark.dds"), true,
                         "", "", " castsShadow=\"false\"");
        parts += std::string("  <object type=\"relicConquestSpawnGroup\" id=\"spawn") + (light ? "Light" : "Dark") +
                 "\" initiallyOwnedBy=\"" + (light ? "Light" : "Dark") + "\" canBeConquered=\"false\" />\n";
        const float points[4][2] = {{3, -3}, {3, 3}, {-3, 3}, {-3, -3}};
        for (const auto& point : points)
        {
            char text[200];
            // Every point faces along the banner's +x, into the valley.
            snprintf(text, sizeof(text),
                     "  <object type=\"relicConquestSpawnPoint\" positionX=\"%g\" positionZ=\"%g\" "
                     "positionType=\"independent\" rotation=\"90\" />\n",
                     double(point[0]), double(point[1]));
            parts += text;
        }
        out.mFiles.push_back({std::string("data/objects/banner") + (light ? "Light" : "Dark") + ".cmp",
                              TextBytes(ObjectFile(light ? "Banner of Light" : "Banner of Dark", parts))});
    }
    return true;
}

// The RelicConquest pieces. A shrine stone marks where a relic waits (its
// file name ends with the settings' spawn-point suffix) and each team's
// drop points (ending with the team's suffix); each relic has three looks:
// on its shrine, dropped on the ground and captured at a drop point. Every
// piece can be used: its interaction box is where a creature stands to
// reach it.
std::string RelicScript(const char* id, bool looping, const char* particle, float y)
{
    char text[320];
    snprintf(text, sizeof(text),
             "  <animationScript id=\"%s\" isLooping=\"%s\">\n"
             "    <event type=\"playParticleSystem\" time=\"0\" src=\"data/particles/%s\" positionY=\"%g\" />\n"
             "  </animationScript>\n",
             id, looping ? "true" : "false", particle, double(y));
    return text;
}

const char* const kRelicInteraction =
    "  <object type=\"interactionBox\" id=\"relic\" isInteractive=\"true\" interactionBoxOffsetY=\"1\" "
    "interactionBoxSizeX=\"3\" interactionBoxSizeY=\"2\" interactionBoxSizeZ=\"3\" />\n";

bool MakeRelicObjects(ObjectFiles& out)
{
    Mesh shrine;
    shrine.AddTube(0, 0, -0.3f, 0.6f, 1.4f, 1.2f, 8, 1.0f, true);
    Mesh dropStone;
    dropStone.AddTube(0, 0, -0.3f, 0.4f, 1.0f, 0.9f, 6, 1.0f, true);
    dropStone.AddTube(0, 0, 0.4f, 1.6f, 0.25f, 0.15f, 4, 1.0f, true);
    Mesh gem;
    gem.AddTube(0, 0, 0.8f, 1.4f, 0.05f, 0.35f, 5, 1.0f, false);
    gem.AddTube(0, 0, 1.4f, 2.0f, 0.35f, 0.05f, 5, 1.0f, true);
    Mesh fallen;
    fallen.AddTube(0, 0, 0.0f, 0.4f, 0.3f, 0.05f, 5, 1.0f, true);
    if (!out.AddMesh("relicShrine.itlb", shrine) || !out.AddMesh("relicDropStone.itlb", dropStone) ||
        !out.AddMesh("relicGem.itlb", gem) || !out.AddMesh("relicFallen.itlb", fallen))
        return false;

    const std::string shrineParts = MeshPartText(kMeshes + "relicShrine.itlb", kTextures + "stoneBlocks.dds", false, "",
                                                 kMeshes + "relicShrine.itlb");
    out.mFiles.push_back({"data/objects/shrineRelicSpawn.cmp", TextBytes(ObjectFile("Relic Shrine", shrineParts))});
    for (int team = 0; team < 2; ++team)
    {
        const bool light = team == 0;
        const std::string parts =
            MeshPartText(kMeshes + "relicDropStone.itlb", kTextures + "rock.dds", false) + kRelicInteraction;
        out.mFiles.push_back({std::string("data/objects/shrineRelicDrop") + (light ? "Light" : "Dark") + ".cmp",
                              TextBytes(ObjectFile(light ? "Light Drop Point" : "Dark Drop Point", parts))});
    }

    const struct
    {
        const char* mFile;
        const char* mName;
        const char* mParticle;
    } relics[] = {{"earth", "Earth Relic", "rock_debris.xml"},
                  {"fire", "Fire Relic", "torch_fire.xml"},
                  {"shock", "Shock Relic", "spark_hit.xml"},
                  {"summoning", "Summoning Relic", "cast_dark.xml"},
                  {"sympathy", "Sympathy Relic", "heal.xml"}};
    for (const auto& relic : relics)
    {
        const std::string folder = std::string("data/objects/relics/") + relic.mFile;
        const std::string gemPart = MeshPartText(kMeshes + "relicGem.itlb", kTextures + "rock.dds", false);
        std::string display = gemPart + kRelicInteraction;
        display += RelicScript("RelicLocked", true, "ground_rune.xml", 0.1f);
        display += RelicScript("RelicUnlock", false, "explosion.xml", 1.4f);
        display += RelicScript("RelicUnlocked", true, relic.mParticle, 1.4f);
        display += RelicScript("RelicPickedUp", false, "cast_light.xml", 1.4f);
        out.mFiles.push_back({folder + ".cmp", TextBytes(ObjectFile(relic.mName, display))});

        std::string dropped =
            MeshPartText(kMeshes + "relicFallen.itlb", kTextures + "rock.dds", false) + kRelicInteraction;
        dropped += RelicScript("Idle", true, relic.mParticle, 0.4f);
        dropped += RelicScript("StunPulse", false, "spark_hit.xml", 0.4f);
        out.mFiles.push_back({folder + "Dropped.cmp", TextBytes(ObjectFile(relic.mName, dropped))});

        std::string captured = gemPart + kRelicInteraction;
        captured += RelicScript("Idle", true, "aura_glow.xml", 1.4f);
        captured += RelicScript("StunPulse", false, "spark_hit.xml", 1.4f);
        out.mFiles.push_back({folder + "Captured.cmp", TextBytes(ObjectFile(relic.mName, captured))});
    }
    return true;
}

// The Witch's gate: two leaning pillars under a lintel with a dark swirl
// between them, interactive so that creatures can step in; and the rift at
// the far end, a dark rune on the ground.
bool MakeNetherObjects(ObjectFiles& out)
{
    Mesh gate;
    gate.AddTube(-1.0f, 0, -0.3f, 2.6f, 0.22f, 0.16f, 6, 1.0f, true);
    gate.AddTube(1.0f, 0, -0.3f, 2.6f, 0.22f, 0.16f, 6, 1.0f, true);
    gate.AddTube(0, 0, 2.5f, 2.9f, 1.3f, 1.1f, 4, 0.5f, true);
    if (!out.AddMesh("netherGate.itlb", gate))
        return false;
    std::string gateParts = MeshPartText(kMeshes + "netherGate.itlb", kTextures + "rock.dds", false);
    gateParts += "  <object type=\"interactionBox\" id=\"gate\" isInteractive=\"true\" interactionBoxOffsetY=\"1.3\" "
                 "interactionBoxSizeX=\"2.4\" interactionBoxSizeY=\"2.6\" interactionBoxSizeZ=\"1.2\" />\n";
    gateParts += ParticlePartText("data/particles/cast_dark.xml", 0, 1.3f, 0);
    out.mFiles.push_back({"data/objects/netherGate.cmp", TextBytes(ObjectFile("Nether Gate", gateParts))});
    const std::string riftParts = ParticlePartText("data/particles/ground_rune.xml", 0, 0.1f, 0) +
                                  ParticlePartText("data/particles/cast_dark.xml", 0, 0.8f, 0);
    out.mFiles.push_back({"data/objects/netherRift.cmp", TextBytes(ObjectFile("Nether Rift", riftParts))});
    return true;
}

} // namespace

bool MakeAll(const SharedFiles& shared, std::vector<OutputFile>& files, std::string& error)
{
    files.clear();
    AddTextures(files);
    ObjectFiles out{shared, files, error};
    return MakeHouse(out) && MakeWatchtower(out) && MakeBridge(out) && MakeWall(out) && MakeRocks(out) &&
           MakeTrees(out) && MakeFires(out) && MakeRiverSound(out) && MakeOutposts(out) && MakeBanners(out) &&
           MakeRelicObjects(out) && MakeNetherObjects(out);
}

SharedFiles FindSharedFiles(const std::filesystem::path& gameFolder)
{
    auto has = [&](const char* path) { return std::filesystem::exists(gameFolder / path); };
    SharedFiles shared;
    shared.mTorchFire = has("data/particles/torch_fire.xml");
    shared.mChimneySmoke = has("data/particles/chimney_smoke.xml");
    shared.mLeafFall = has("data/particles/leaf_fall.xml");
    shared.mFireLoop = has("data/audio/ambient/fire_loop.ogg");
    shared.mWindLoop = has("data/audio/ambient/wind_loop.ogg");
    shared.mWaterLoop = has("data/audio/ambient/water_loop.ogg");
    shared.mBirds = has("data/audio/ambient/birds_1.ogg");
    return shared;
}

bool WriteFiles(const std::filesystem::path& gameFolder, const std::vector<OutputFile>& files, std::string& error)
{
    return ContentFiles::WriteOutputFiles(gameFolder, files, error);
}
} // namespace ContentObjects
