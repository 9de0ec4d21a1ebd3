#pragma once

// The humanoid creatures' binary content, made from code: the shared
// skeleton and animations (humanoidRig.h), one skinned body mesh per look,
// its diffuse texture per team and its normal and specular maps, and the
// weapon meshes with their texture. Every output is a function of fixed
// numbers and seeds, so making it again gives the same bytes. makeCreatures
// writes the set into the game folder; the tests make it again to check that
// the shipped files are current.
//
// Bodies are lathes (rings of an elliptical cross-section along an axis)
// round the rest-pose bones, weighted to the bones they follow and blended
// across the joints. Each texture is eight horizontal bands, one material
// each (skin, main garment, second garment, metal, leather, hair or fur,
// face, accent); a lathe maps its circumference to u and its length to v
// inside its material's band, so a body's colours are the band painter's.

#include "tools/content/contentFiles.h"
#include "tools/content/meshBuilder.h"
#include "tools/content/textureSet.h"
#include "util/math/vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ContentCreatures
{
using ContentTextures::Colour;

constexpr const char* kHumanoidFolder = "data/creatures/humanoid/";

constexpr int kBands = 8;

enum Material
{
    kSkin,
    kMain,
    kSecond,
    kMetal,
    kLeather,
    kHair,
    kFace,
    kAccent
};

using ContentFiles::OutputFile;

struct Influences
{
    int mBone[3] = {-1, -1, -1};
    float mWeight[3] = {0, 0, 0};
};

Influences Rigid(int bone);

using WeightFunction = std::function<Influences(const Vector3& position, float t)>;

struct Ring
{
    float mT;              // 0 at the lathe's start, 1 at its end
    float mRadiusSide;     // along the side direction
    float mRadiusDepth;    // across it
    float mShiftSide = 0;  // the ring's centre moved off the axis, along the side
    float mShiftDepth = 0; // and along axis x side (-z for an upright axis with side +x)
};

using MeshVertex = MeshBuilder::PlainVertex;

struct LatheMesh
{
    std::vector<MeshVertex> mVertices;
    std::vector<Influences> mWeights;
    std::vector<uint16_t> mIndices;

    // A lathe from a to b. side fixes which way the first radius points
    // (+x unless the axis runs along x); sides is the number of edges round
    // the ring; the texture band is the material's.
    void Lathe(const Vector3& a, const Vector3& b, const std::vector<Ring>& rings, int material,
               const WeightFunction& weights, int sides = 10, Vector3 side = Vector3(1, 0, 0), float uOffset = 0);

    // Turns everything built so far about the x axis through the origin;
    // positive degrees lower what points forward.
    void Tilt(float degrees);

    Vector3 Position(size_t i) const;

    // Vertex normals of the piece just added: the sum of its faces' normals,
    // the seam's two columns joined so that it does not show.
    void SmoothNormals(size_t firstVertex, size_t firstIndex);

    // The mesh file; with skinned, the bone weights follow the vertices.
    std::vector<uint8_t> Save(bool skinned) const;
};

enum Pattern
{
    kPlain,
    kCloth,
    kPlate,
    kLeatherGrain,
    kFur,
    kScales,
    kFaceSkin
};

struct BandLook
{
    Colour mColour;
    Pattern mPattern;
    float mSpecular;
};

// What sets a body apart: its build and the pieces it wears. Everything
// else is the shared figure.
struct BodyShape
{
    float mBulk = 1.0f;      // width of torso and limbs
    float mShoulders = 1.0f; // width of the chest
    int mTorsoMaterial = kMain;
    int mArmMaterial = kSecond;
    int mForearmMaterial = kSecond;
    int mHandMaterial = kSkin;
    int mLegMaterial = kSecond;
    int mShinMaterial = kLeather;
    bool mHelmet = false; // a metal helmet with a crest
    bool mHorns = false;
    float mPauldrons = 0; // radius of shoulder plates, 0 for none
    bool mSpikes = false; // spikes on the pauldrons
    bool mRobe = false;   // a long skirt to the ankles
    bool mPointedHat = false;
    bool mHood = false;
    bool mMask = false; // a scarf over the lower face
    bool mQuiver = false;
    bool mEars = false; // pointed beast ears
    bool mTail = false;
    bool mMuzzle = false;
    bool mMane = false;
    bool mBelt = true;
    bool mLoincloth = false;
    bool mCape = false;
};

struct TeamLook
{
    const char* mSuffix; // "light", "dark", or "" for a body of no team
    std::array<BandLook, kBands> mBands;
};

struct CreatureLook
{
    const char* mName; // file stem: data/creatures/humanoid/<name>.itlb ...
    BodyShape mShape;
    std::vector<TeamLook> mTeams;
    uint32_t mSeed;
};

std::vector<CreatureLook> Looks();

std::string TextureName(const CreatureLook& look, const TeamLook& team);

std::vector<OutputFile> MakeAll();
} // namespace ContentCreatures
