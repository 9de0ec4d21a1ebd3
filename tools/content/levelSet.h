#pragma once

// The shipped levels, made from code by one generator from a short
// description each: a valley closed by a ring of cliffs, a river from a
// spring in the north to a lake in the south, two team camps on either side
// joined by bridges, woods, rocks, paths and, where the game mode fights
// over places, outposts. "vale" is a Deathmatch valley with two bridges;
// "crossing" a Domination valley whose river bends like an S, with three
// bridges and six outposts to conquer; "shrines" the RelicConquest valley
// on the crossing's river, with relic shrines on both banks and drop points
// in front of the camps; "lobby" and "lounge" are the small valleys of the
// two waiting rooms, a camp per team. makeLevel writes levels/<name>/
// (heightMap.hm, walkable.dds, map.dds, world.xml, music.xml); the tests
// make them again to check that the shipped files are current.
//
// Everything below is in sample coordinates (sx, sz) unless it says world:
// sample (sx, sz) lies at world (2 sx, height, -2 sz).

#include "tools/content/contentFiles.h"
#include "tools/content/textureSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ContentLevel
{
using ContentFiles::OutputFile;

using ContentTextures::Clamp;

using ContentTextures::Mix;

// The walkability image's values: blocked, decided by the object meshes and
// the terrain's walkable layer, and open.
constexpr uint8_t kBlocked = 0;

constexpr uint8_t kDeferred = 128;

constexpr uint8_t kOpen = 255;

// A placed object, in world units and radians.
struct Placement
{
    const char* mSource;
    float mX, mZ;
    float mRotation;
    // Radius round it in which the object's collision meshes decide
    // walkability (0: nothing blocks).
    float mBlockRadius;
    // A height the object keeps (bridges); NaN lands it on the ground.
    float mLockedY = NAN;
};

struct Camp
{
    float mX, mZ; // world
    bool mLight;
};

// The river: its centre line wanders as the sum of two waves, from a spring
// pool at row mTop to a lake at row mBottom, in samples.
struct River
{
    float mCentre;
    float mAmplitude1, mFrequency1, mPhase1;
    float mAmplitude2, mFrequency2, mPhase2;
    float mTop, mBottom;
    float mHalfWidth, mSpringRadius, mLakeRadius;

    // x of the channel at row sz.
    float Centre(float sz) const
    {
        return mCentre + mAmplitude1 * std::sin(sz * mFrequency1 + mPhase1) +
               mAmplitude2 * std::sin(sz * mFrequency2 + mPhase2);
    }
    float LakeX() const { return Centre(mBottom); }
};

// An outpost by the river: at row mRow, mOffset world units across from the
// river's centre line (negative: the Light bank) and mShiftZ along the
// world's z from the row. Its file names it.
struct Outpost
{
    const char* mSource;
    float mRow;
    float mOffset;
    float mShiftZ = 0;
};

// A monster placed on the ground, once its file is shipped.
struct Monster
{
    bool mShipped;
    const char* mSource;
    float mX, mZ, mRotation; // world
};

// An object placed where the level's mode needs it (a RelicConquest shrine
// or drop point), in world units.
struct Site
{
    const char* mSource;
    float mX, mZ;
};

// What makes one level differ from another: everything else is the same
// code for every level.
struct LevelDescription
{
    const char* mName; // the folder below levels/
    const char* mGameVariant;
    uint32_t mPatches; // terrain patches per side
    uint32_t mSeed;    // base of the noise seeds
    River mRiver;
    std::vector<float> mBridgeRows;
    std::vector<float> mRiverSoundRows;
    std::vector<Camp> mCamps;
    std::vector<Outpost> mOutposts;
    std::vector<Monster> mMonsters;
    std::vector<Site> mSites = {};

    int Size() const { return int(mPatches) * 8; } // samples per side
};

// Every shipped level, in the order makeLevel writes them.
std::vector<LevelDescription> Levels();

// Horizontal distance in samples from a point to open water (negative
// inside the water): the river, the spring pool and the lake.
float WaterDistance(const River& river, float sx, float sz);

void OutpostPosition(const LevelDescription& d, const Outpost& outpost, float* x, float* z);

// The bridge's walkable deck top and its rails, as the object tool builds
// them (in the bridge's frame, the deck along x).
constexpr float kBridgeWalkHalfLength = 12.5f;
constexpr float kBridgeWalkHalfWidth = 1.3f;
constexpr float kBridgeRailHalfLength = 12.0f;

// One box of an object's collision mesh, seen from above, in the object's
// frame.
struct CollisionBox
{
    float mX, mZ, mHalfX, mHalfZ;
};

// The collision boxes of the objects that block, as the object tool builds
// them; objects without any give none.
std::vector<CollisionBox> CollisionBoxes(const std::string& source);

struct Level
{
    int mSize = 0;               // samples per side
    std::vector<float> mHeights; // world units, per sample
    std::vector<uint8_t> mMaterials;
    std::vector<uint8_t> mColors;
    std::vector<uint8_t> mWalkable; // the terrain's layer: 1 walkable
    std::vector<uint8_t> mGrid;     // walkable.dds
    std::vector<Placement> mPlacements;

    size_t Index(int sx, int sz) const { return size_t(sx) + size_t(sz) * size_t(mSize); }
    float Height(int sx, int sz) const
    {
        return mHeights[Index(std::clamp(sx, 0, mSize - 1), std::clamp(sz, 0, mSize - 1))];
    }
    // The ground between samples, as the terrain interpolates it.
    float HeightAt(float sx, float sz) const
    {
        sx = Clamp(sx, 0, float(mSize - 1));
        sz = Clamp(sz, 0, float(mSize - 1));
        const int x0 = int(sx), z0 = int(sz);
        const float fx = sx - float(x0), fz = sz - float(z0);
        return Mix(Mix(Height(x0, z0), Height(x0 + 1, z0), fx), Mix(Height(x0, z0 + 1), Height(x0 + 1, z0 + 1), fx),
                   fz);
    }
    // The steepest rise to a neighbour, in height per world unit.
    float Slope(int sx, int sz) const
    {
        const float h = Height(sx, sz);
        const float rise = std::max({std::fabs(Height(sx + 1, sz) - h), std::fabs(Height(sx - 1, sz) - h),
                                     std::fabs(Height(sx, sz + 1) - h), std::fabs(Height(sx, sz - 1) - h)});
        return rise * 0.5f;
    }
};

Level MakeLevel(const LevelDescription& d);

// The files of every shipped level, level by level.
std::vector<OutputFile> MakeAll();
} // namespace ContentLevel
