#include "app/settings.h"
#include "client/renderer.h"
#include "graphics/debugDraw.h"
#include "world/compoundObject.h"
#include "world/compoundObjectPart.h"
#include "world/renderContext.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// A flat terrain in a client world, without graphics: the slots and lists
// are what is looked at.
struct FlatLevel
{
    explicit FlatLevel(uint32_t patches) : world(World::kClient)
    {
        world.mSkyDome.mNoWater = true;
        world.mTerrain = new Terrain(&world);
        world.mTerrain->Create(patches, patches);
        world.mTerrain->CreateGeometryLists();
        for (TerrainPatch* patch : world.mTerrain->mPatches)
            patch->UpdateBounds();
    }
    ~FlatLevel()
    {
        gRenderList.Clear();
        gRenderList.mHasFrustum = false;
        gRenderList.mCullDistance = 128.0f;
    }

    // The frame's culling and slot update from an eye looking at a point.
    void Look(const Vector3& eye, const Vector3& at, float range = 128.0f)
    {
        gRenderList.mCullDistance = range;
        Matrix view, inverse, projection, viewProjection;
        const Vector3 up(0, 1, 0);
        MatrixLookAtLH(&view, &eye, &at, &up);
        float determinant = 0;
        MatrixInverse(&inverse, &determinant, &view);
        MatrixPerspectiveFovLH(&projection, 3.14159265f / 4.0f, 4.0f / 3.0f, 1.0f, range);
        MatrixMultiply(&viewProjection, &view, &projection);
        UpdateVisibleSet(&world, viewProjection, inverse, eye);
        UpdateTerrainBuffers(&world, eye);
    }

    // Every slot holds a visible patch that knows its slot, and every
    // slotted patch is in its slot.
    void ExpectSlotsConsistent()
    {
        Terrain& terrain = *world.mTerrain;
        std::set<TerrainPatch*> seen;
        for (unsigned slot = 0; slot < Terrain::kNumSlots; ++slot)
            if (TerrainPatch* patch = terrain.mSlots[slot])
            {
                EXPECT_EQ(patch->mVisibilityID, int(slot));
                EXPECT_TRUE(patch->mVisible) << "patch " << patch->mColumn << "," << patch->mRow;
                EXPECT_TRUE(seen.insert(patch).second);
            }
        for (TerrainPatch* patch : terrain.mPatches)
        {
            if (patch->mVisibilityID != -1)
            {
                EXPECT_EQ(terrain.mSlots[patch->mVisibilityID], patch);
            }
        }
    }

    unsigned SlotsInUse() const
    {
        unsigned used = 0;
        for (TerrainPatch* patch : world.mTerrain->mSlots)
            used += patch != nullptr ? 1 : 0;
        return used;
    }

    World world;
};
} // namespace

TEST(VisibleSet, SlotsFollowAMovingCameraWithoutLeaks)
{
    FlatLevel level(32);
    // Along the level and round in a circle: patches leave and enter.
    for (int step = 0; step < 40; ++step)
    {
        SCOPED_TRACE(step);
        const float angle = float(step) * 0.3f;
        const Vector3 eye(20.0f + float(step) * 8.0f, 30.0f, -40.0f - float(step) * 6.0f);
        const Vector3 at(eye.x + 40.0f * std::cos(angle), 0.0f, eye.z + 40.0f * std::sin(angle));
        level.Look(eye, at);
        level.ExpectSlotsConsistent();
        const unsigned visible = gVisibleSet.mPatches.Size();
        EXPECT_GT(visible, 0u);
        // Every patch that is drawn holds a slot.
        EXPECT_EQ(level.SlotsInUse(), visible);
        EXPECT_EQ(gVisibleSet.mOutOfSlots, 0u);
    }
    // Looking away from the level gives every slot back.
    level.Look(Vector3(-300, 30, 300), Vector3(-400, 0, 400));
    EXPECT_EQ(level.SlotsInUse(), 0u);
}

TEST(VisibleSet, APatchTakesItsSlotBackAndTheNearestAreDrawnWhenTooManyAreSeen)
{
    FlatLevel level(48);
    const Vector3 eye(100, 20, -100), at(140, 0, -140);
    level.Look(eye, at);
    TerrainPatch* patch = gVisibleSet.mPatches[0].mPatch;
    const int slot = patch->mVisibilityID;
    ASSERT_NE(slot, -1);
    level.Look(eye, Vector3(60, 0, -60) - (at - eye) * 4.0f);
    level.Look(eye, at);
    EXPECT_EQ(patch->mVisibilityID, slot);

    // A far view along the level's diagonal (as the level map draws with):
    // far more patches than slots lie in view; the nearest get them.
    level.Look(Vector3(0, 60, 0), Vector3(380, 0, -380), 800.0f);
    level.ExpectSlotsConsistent();
    EXPECT_EQ(level.SlotsInUse(), Terrain::kNumSlots);
    EXPECT_EQ(gVisibleSet.mPatches.Size(), Terrain::kNumSlots);
    for (unsigned i = 1; i < gVisibleSet.mPatches.Size(); ++i)
        EXPECT_LE(gVisibleSet.mPatches[i - 1].mDistance, gVisibleSet.mPatches[i].mDistance);
}

TEST(VisibleSet, OutOfSlotsLeavesAPatchUndrawnAndAsksAgainLater)
{
    FlatLevel level(32);
    Terrain& terrain = *level.world.mTerrain;
    // Patches out of view hold every slot without being seen: the state a
    // leak would leave. They are not in the range the frame looks at.
    TerrainPatch* squatters[Terrain::kNumSlots];
    for (unsigned slot = 0; slot < Terrain::kNumSlots; ++slot)
    {
        squatters[slot] = terrain.mPatches[terrain.mPatches.Size() - 1 - slot];
        terrain.mSlots[slot] = squatters[slot];
        squatters[slot]->mVisibilityID = int(slot);
    }
    level.Look(Vector3(8, 20, 10), Vector3(8, 0, -30));
    EXPECT_GT(gVisibleSet.mOutOfSlots, 0u);
    TerrainPatch* near = gVisibleSet.mPatches[0].mPatch;
    EXPECT_TRUE(near->mVisible);
    EXPECT_EQ(near->mVisibilityID, -1);
    // Once the squatters are released the patches that found none get one.
    for (TerrainPatch* squatter : squatters)
        squatter->ReleaseSlot();
    level.Look(Vector3(8, 20, 10), Vector3(8, 0, -30));
    EXPECT_NE(near->mVisibilityID, -1);
    EXPECT_EQ(gVisibleSet.mOutOfSlots, 0u);
}

TEST(ShadowSplits, SlicesGrowTowardsTheFarEndAndLightBoxesHoldTheSlice)
{
    float ends[4] = {};
    ComputeShadowSplits(ends, 0.1f, 64.0f);
    EXPECT_FLOAT_EQ(ends[3], 64.0f);
    EXPECT_LT(0.1f, ends[0]);
    EXPECT_LT(ends[0], ends[1]);
    EXPECT_LT(ends[1], ends[2]);
    EXPECT_LT(ends[2], ends[3]);
    // The mean of the even and the logarithmic split at a quarter.
    EXPECT_NEAR(ends[0], (0.1f * std::pow(640.0f, 0.25f) + 0.1f + 63.9f * 0.25f) * 0.5f, 1e-4f);

    // Every corner of the camera slice lands inside the light's clip box,
    // with and without casters, and with a light along the x axis.
    struct Case
    {
        const char* what;
        float light[3];
        bool casters;
    };
    const Case cases[] = {{"slanted light, casters", {0.4f, 1.0f, 0.5f}, true},
                          {"no casters", {0.4f, 1.0f, 0.5f}, false},
                          {"light along x", {1.0f, 0.0f, 0.0f}, true}};
    const Vector3 eye(50, 10, -50), at(80, 0, -90), up(0, 1, 0);
    Matrix view, inverse;
    MatrixLookAtLH(&view, &eye, &at, &up);
    float determinant = 0;
    MatrixInverse(&inverse, &determinant, &view);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 3; ++i)
            gSettings.mLightPosition[i] = c.light[i];
        // Casters all round: the light box is then the slice's own.
        BoundingBox casters =
            c.casters ? BoundingBox(Vector3(-1000, -50, -1000), Vector3(1000, 200, 1000)) : EmptyBox();
        Matrix lightView, lightProjection, lightViewProjection;
        ComputeLightMatrices(inverse, casters, 2.0f, 20.0f, &lightView, &lightProjection, &lightViewProjection);
        Vector3 corners[8];
        GetFrustumSliceCorners(3.14159265f / 4.0f, 4.0f / 3.0f, 2.0f, 20.0f, corners);
        for (const Vector3& corner : corners)
        {
            Vector3 world, clip;
            Vec3TransformCoord(&world, &corner, &inverse);
            Vec3TransformCoord(&clip, &world, &lightViewProjection);
            EXPECT_TRUE(std::isfinite(clip.x) && std::isfinite(clip.y) && std::isfinite(clip.z));
            EXPECT_LE(std::fabs(clip.x), 1.001f);
            EXPECT_LE(std::fabs(clip.y), 1.001f);
            EXPECT_GE(clip.z, -0.001f);
            EXPECT_LE(clip.z, 1.001f);
        }
    }
    for (float& value : gSettings.mLightPosition)
        value = 0.0f;
}

TEST(Wind, TurnsAndWalksWithinItsRangeAndLongFramesStandStill)
{
    const Vector3 before = gWindDirection;
    const float strength = gWindStrength;
    UpdateWind(0.3f);
    EXPECT_EQ(gWindDirection.x, before.x);
    EXPECT_EQ(gWindDirection.y, before.y);
    EXPECT_EQ(gWindDirection.z, before.z);
    EXPECT_EQ(gWindStrength, strength);
    for (int i = 0; i < 2000; ++i)
    {
        UpdateWind(0.1f);
        ASSERT_GE(gWindStrength, 0.3f);
        ASSERT_LE(gWindStrength, 0.6f);
    }
    // 200 seconds at 2 degrees a second about the x axis: the x part stays.
    EXPECT_FLOAT_EQ(gWindDirection.x, before.x);
    EXPECT_GT(std::fabs(gWindDirection.y - before.y) + std::fabs(gWindDirection.z - before.z), 0.1f);
}

namespace
{
// The debug lines of one colour, and where the first of them starts.
unsigned LinesOfColour(uint32_t colour)
{
    unsigned count = 0;
    for (unsigned i = 0; i < DebugDraw::GetLineCount(); ++i)
        count += DebugDraw::GetLines()[i].mFromColour == colour ? 1 : 0;
    return count;
}
} // namespace

TEST(BoundingVolumes, EachModeOutlinesWhatItNames)
{
    FlatLevel level(8);
    // An object of two parts and one of a single part, both in view.
    auto addObject = [&](unsigned parts, const Vector3& at)
    {
        CompoundObject* object = new CompoundObject(&level.world);
        for (unsigned i = 0; i < parts; ++i)
            object->mParts.Add(new CompoundObjectPart(&level.world));
        object->mBoundingBox = BoundingBox(at - Vector3(1, 0, 1), at + Vector3(1, 3, 1));
        return object;
    };
    CompoundObject* pair = addObject(2, Vector3(60, 0, -60));
    CompoundObject* single = addObject(1, Vector3(64, 0, -60));

    struct Case
    {
        int mode;
        uint32_t colour;
        bool any; // some lines of the colour (or none at all)
    };
    const Case cases[] = {
        {0, 0xFFFF7700u, false}, // off: nothing
        {2, 0xFFFF0000u, true},  // the box of the object of several parts
        {3, 0xFFFF7700u, true},  // the patches' spheres
        {4, 0xFFFF7700u, true},  // the patches' boxes
        {4, 0xFF00FF77u, true},  // and the box of the visible ground
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        gRendererState.mBoundingVolumeDebugMode = c.mode;
        DebugDraw::Clear();
        ++level.world.mFrameCounter;
        level.Look(Vector3(20, 40, -20), Vector3(64, 0, -64));
        pair->QueueForRender(&gRenderList);
        single->QueueForRender(&gRenderList);
        if (c.mode == 0)
            EXPECT_EQ(DebugDraw::GetLineCount(), 0u);
        else
            EXPECT_GT(LinesOfColour(c.colour), 0u);
        if (c.mode == 2)
        {
            // One box of twelve edges, round the object of two parts only.
            EXPECT_EQ(LinesOfColour(0xFFFF0000u), 12u);
            EXPECT_EQ(DebugDraw::GetLines()[0].mFrom.x, 59.0f);
        }
        if (c.mode == 3)
        {
            // Spheres are camera-facing circles of 32 edges each.
            EXPECT_EQ(LinesOfColour(0xFFFF7700u) % 32, 0u);
            EXPECT_EQ(LinesOfColour(0xFFFF7700u) / 32, gVisibleSet.mPatches.Size());
        }
        gRenderList.Clear();
    }
    gRendererState.mBoundingVolumeDebugMode = 0;
    DebugDraw::Clear();
    pair->Release();
    single->Release();
}
