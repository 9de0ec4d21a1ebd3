/*
 * Finds what the camera can see and gives the visible ground room in the terrain buffers. The
 * first step tests patches against the frustum, queues the objects of those in view, gathers the
 * bounds of the shadow casters and lists the visible patches nearest first. Patches that need a
 * slot go onto the terrain's build list. The second step, which must follow it, hands out slots to
 * that list, rebuilds the geometry and copies it to the vertex and index buffers. With an empty
 * build list the buffers stay as they are.
 */
#include "app/settings.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "graphics/debugDraw.h"
#include "platform/graphics/indexBuffer.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/vertexBuffer.h"
#include "platform/system/debug.h"
#include "platform/system/time.h"
#include "util/log.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/world.h"
#include "world/worldObject.h"

#include <cmath>
#include <cstring>

VisibleSet gVisibleSet;

namespace
{
// Keeps the list sorted by squared distance, nearest first. UpdateVisibleSet relies on that order
// when it cuts the list to the number of slots.
void AddVisiblePatch(TerrainPatch* patch, const Vector3& eye)
{
    patch->mVisible = true;
    const Vector3 d = patch->mTerrainCenter - eye;
    const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
    Array<VisibleSet::Patch>& list = gVisibleSet.mPatches;
    unsigned at = 0;
    while (at < list.Size() && list[at].mDistance <= distance)
        ++at;
    list.Insert(at, VisibleSet::Patch{distance, patch});
}

// Circles face the camera, so a sphere reads as its outline.
void AddSphereOutline(const Matrix& inverseView, float radius, const Vector3& centre, uint32_t colour)
{
    // The rows of the inverse view are the camera's axes in world space: the second is up, the
    // third forward.
    const Vector3 up(inverseView._21, inverseView._22, inverseView._23);
    const Vector3 forward(inverseView._31, inverseView._32, inverseView._33);
    DebugDraw::AddCircle(radius, centre, up, forward, colour);
}

bool SameBox(const BoundingBox& a, const BoundingBox& b)
{
    return a.min == b.min && a.max == b.max;
}

// The patch's bounds in the debug lines: its content sphere or boxes, and
// the terrain's own where they differ (objects reach above the ground).
void AddPatchBounds(const Matrix& inverseView, const BoundingBox& terrainBox, const BoundingBox& contentBox,
                    float radius, const Vector3& centre, bool drawn)
{
    const int mode = gRendererState.mBoundingVolumeDebugMode;
    if (mode == 3)
    {
        AddSphereOutline(inverseView, radius, centre, 0xFFFF7700u);
        const Vector3 terrainCentre = (terrainBox.min + terrainBox.max) * 0.5f;
        const Vector3 half = (terrainBox.max - terrainBox.min) * 0.5f;
        const float terrainRadius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
        // The second circle appears only when it would differ from the first and the ground itself
        // is in view.
        if (drawn && (terrainRadius != radius || !(terrainCentre == centre)))
            AddSphereOutline(inverseView, terrainRadius, terrainCentre, 0xFFFF0000u);
    }
    else if (mode == 4)
    {
        // The colour tells whether the ground was in view; in this mode the box is shown either
        // way.
        if (!SameBox(terrainBox, contentBox))
            DebugDraw::AddBox(terrainBox, drawn ? 0xFFFF0000u : 0xFF000000u);
        DebugDraw::AddBox(contentBox, 0xFFFF7700u);
    }
}

// Takes a coordinate already halved by the caller, so a patch is 16 world units wide: x = 50 comes
// in as 25 and gives 25 / 8 = 3. The upper limit is left to the caller.
int PatchIndex(float value)
{
    // Coordinates below 0 count as 0 before the division.
    return value <= 0.0f ? 0 : int(value) / 8;
}
} // namespace

void UpdateVisibleSet(World* world, const Matrix& cullViewProjection, const Matrix& inverseView, const Vector3& eye)
{
    const uint64_t start = ReadTimeStampCounter();
    gVisibleSet.mPatches.Clear();
    SortedRenderList& list = gRenderList;
    list.mFrustum.Set(cullViewProjection);
    list.mHasFrustum = true;
    list.mReflectsObjects = gSettings.mWorldReflection > 1;
    list.mOutlinesObjects = gRendererState.mBoundingVolumeDebugMode == 2;
    // Both boxes start inverted, so the first box added sets them. If no caster is found the
    // second stays inverted, which is the form ComputeLightMatrices recognises as having no
    // casters.
    gVisibleSet.mTerrainBox = BoundingBox(Vector3(1e7f, 1e7f, 1e7f), Vector3(-1e7f, -1e7f, -1e7f));
    gVisibleSet.mShadowCasterBox = gVisibleSet.mTerrainBox;
    Terrain* terrain = world != nullptr ? world->mTerrain : nullptr;
    const Frustum& frustum = list.mFrustum;
    const bool mirrored = world != nullptr && !world->mSkyDome.mNoWater && gSettings.mWorldReflection != 0;
    const bool shadowCasters = gSettings.mUseShadowMapping && gFrameTargets.mShadowMap != nullptr;
    if (terrain != nullptr && terrain->mPatchesX > 0 && terrain->mPatchesZ > 0)
    {
        Vector3 corners[8];
        // The ground rectangle around the view's corners limits which patches are tested, so the
        // cost follows the cull distance and not the size of the map.
        GetFrustumSliceCorners(3.14159265f / 4.0f, 4.0f / 3.0f, 1.0f, list.mCullDistance, corners);
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        for (const Vector3& corner : corners)
        {
            Vector3 p;
            Vec3TransformCoord(&p, &corner, &inverseView);
            minX = p.x < minX ? p.x : minX;
            maxX = p.x > maxX ? p.x : maxX;
            minZ = p.z < minZ ? p.z : minZ;
            maxZ = p.z > maxZ ? p.z : maxZ;
        }
        const int lastX = int(terrain->mPatchesX) - 1, lastZ = int(terrain->mPatchesZ) - 1;
        auto limit = [](int value, int last) { return value > last ? last : value; };
        // Rows run towards negative z, so the largest z gives the first row. A view from z = -100
        // to -20 covers rows 1 to 6: 10 / 8 and 50 / 8, rounded down.
        int x0 = limit(PatchIndex(minX * 0.5f), lastX), x1 = limit(PatchIndex(maxX * 0.5f), lastX);
        int z0 = limit(PatchIndex(-maxZ * 0.5f), lastZ), z1 = limit(PatchIndex(-minZ * 0.5f), lastZ);
        // Every patch that holds a slot is looked at, so that one leaving the
        // view gives its slot back.
        for (TerrainPatch* slotted : terrain->mSlots)
        {
            if (slotted == nullptr)
                continue;
            const int x = int(slotted->mColumn), z = int(slotted->mRow);
            x0 = x < x0 ? x : x0;
            x1 = x > x1 ? x : x1;
            z0 = z < z0 ? z : z0;
            z1 = z > z1 ? z : z1;
        }
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
            {
                TerrainPatch* patch = terrain->GetPatch(uint32_t(x), uint32_t(z));
                if (patch == nullptr)
                    continue;
                // Last frame's answer has to be saved before it is cleared; the slot release and
                // the build list below both compare the two.
                patch->mWasVisible = patch->mVisible;
                patch->mVisible = false;
                // These are copies, so stretching them for the reflection leaves the patch's own
                // bounds alone.
                BoundingBox terrainBox = patch->mTerrainBox, contentBox = patch->mBox;
                float radius = patch->mRadius;
                Vector3 centre = patch->mCenter;
                if (mirrored)
                {
                    // What lies above the water is seen a second time below it.
                    terrainBox.min.y = std::fmin(terrainBox.min.y, -terrainBox.max.y);
                    // Only a box reaching further above 0 than below it needs stretching. Heights
                    // 2 to 10 become -10 to 10, and a sphere of radius 5 at height 6 becomes
                    // radius 11 at height 0, which holds both the sphere and its mirror image. A
                    // box from -12 to 4 already covers its reflection.
                    if (-contentBox.max.y < contentBox.min.y)
                    {
                        contentBox.min.y = -contentBox.max.y;
                        radius += centre.y;
                        centre.y = 0.0f;
                    }
                }
                // The sphere test comes first and spares the box test for patches well outside.
                // Both must pass, as either shape alone can reach into the view where the content
                // does not.
                if (frustum.ClassifySphere(radius, centre) != Frustum::kOutside &&
                    frustum.ClassifyBox(contentBox) != Frustum::kOutside)
                {
                    // The patch's own box goes in, without the reflected part.
                    ExpandBoxByBox(gVisibleSet.mTerrainBox, patch->mBox);
                    for (unsigned i = 0; i < patch->mObjects.Size(); ++i)
                    {
                        WorldObject* object = patch->mObjects[i];
                        object->QueueForRender(&list);
                        if (object->mCastsShadow)
                            ExpandBoxByBox(gVisibleSet.mShadowCasterBox, object->mBoundingBox);
                    }
                    // These casters are queued with the patch, without a frustum test of their own
                    // here, and only when there is a shadow map to draw them into.
                    if (shadowCasters)
                        for (unsigned i = 0; i < patch->mShadowCasters.Size(); ++i)
                        {
                            WorldObject* caster = patch->mShadowCasters[i];
                            ExpandBoxByBox(gVisibleSet.mShadowCasterBox, caster->mBoundingBox);
                            caster->QueueForRender(&list);
                        }
                    // Objects may be in view while the ground below them is not; such a patch has
                    // its objects queued but takes no slot.
                    const bool drawn = frustum.ClassifyBox(terrainBox) != Frustum::kOutside;
                    if (drawn)
                        AddVisiblePatch(patch, eye);
                    AddPatchBounds(inverseView, terrainBox, contentBox, radius, centre, drawn);
                }
                if (!patch->mVisible && patch->mWasVisible && patch->mVisibilityID != -1)
                    patch->ReleaseSlot();
            }
    }
    if (gRendererState.mBoundingVolumeDebugMode == 4 && terrain != nullptr)
        DebugDraw::AddBox(gVisibleSet.mTerrainBox, 0xFF00FF77u);
    // A removal time of -1 means the creature has not been removed. Creatures are tested one by
    // one here, since they belong to no patch's lists.
    if (world != nullptr)
        for (Creature* creature : world->mCreatures)
            if (creature->mRemovedTime == -1.0f && creature->mCastsShadow &&
                frustum.ClassifyBox(creature->mBoundingBox) != Frustum::kOutside)
                ExpandBoxByBox(gVisibleSet.mShadowCasterBox, creature->mBoundingBox);
    if (gRendererState.mBoundingVolumeDebugMode == 4)
        DebugDraw::AddBox(gVisibleSet.mShadowCasterBox, 0xFFFF0077u);
    if (terrain != nullptr)
    {
        Array<VisibleSet::Patch>& patches = gVisibleSet.mPatches;
        for (unsigned i = 0; i < patches.Size(); ++i)
        {
            TerrainPatch* patch = patches[i].mPatch;
            // The list runs nearest first, so the patches that lose out are the farthest. Their
            // flag is cleared so that they count as newly visible when they come back within the
            // limit.
            if (i >= Terrain::kNumSlots)
            {
                // Beyond the nearest the slots can hold: not drawn this frame.
                patch->mVisible = false;
                if (patch->mVisibilityID != -1)
                    patch->ReleaseSlot();
            }
            else if ((!patch->mWasVisible || patch->mVisibilityID == -1) && !terrain->mBuildList.Contains(patch))
                // A patch that found no slot before asks again.
                terrain->mBuildList.Add(patch);
        }
        // Trimming waits until the loop above has cleared the flags and slots of the patches that
        // are dropped.
        while (patches.Size() > Terrain::kNumSlots)
            patches.RemoveAt(patches.Size() - 1);
    }
    gPassTimes.mVisibleSet = ReadTimeStampCounter() - start;
}

void UpdateTerrainBuffers(World* world, const Vector3& eye)
{
    Terrain* terrain = world != nullptr ? world->mTerrain : nullptr;
    if (terrain == nullptr || terrain->mBuildList.Size() == 0)
        return;
    // The geometry lists must exist before the patches write to them and before their pointers are
    // read below.
    terrain->CreateGeometryLists();
    terrain->mViewerPosition = eye;
    gVisibleSet.mOutOfSlots = 0;
    for (unsigned i = 0; i < terrain->mBuildList.Size(); ++i)
    {
        TerrainPatch* patch = terrain->mBuildList[i];
        if (patch->mVisibilityID != -1)
            continue;
        // A patch goes back to its former slot if that is still free, and otherwise takes the
        // first free one. The range check also covers a patch with no earlier slot.
        int slot = patch->mPreviousVisibilityID;
        if (slot < 0 || slot >= int(Terrain::kNumSlots) || terrain->mSlots[slot] != nullptr)
        {
            slot = -1;
            for (unsigned k = 0; k < Terrain::kNumSlots && slot == -1; ++k)
                if (terrain->mSlots[k] == nullptr)
                    slot = int(k);
        }
        // The patch stays without a slot even though the build list is cleared below.
        // UpdateVisibleSet adds it again for as long as it is among the nearest visible ones.
        if (slot == -1)
        {
            OutputDebugText("WARNING : Out of slots\n");
            ++gVisibleSet.mOutOfSlots;
            continue;
        }
        terrain->mSlots[slot] = patch;
        patch->mVisibilityID = slot;
        patch->Render(0);
    }
    terrain->mBuildList.Clear();
    TriangleList* base = terrain->mBaseList;
    TriangleList* blend = terrain->mBlendList;
    TriangleList* grass = terrain->mGrassList;
    // Every slot's cells are drawn; a free slot keeps the geometry it had.
    base->mNumVertices = Terrain::kListVertices;
    base->mNumTriangles = Terrain::kListTriangles;
    // Base geometry is kept slot by slot, but the blend and grass lists are packed without gaps.
    // They are emptied here and refilled from all slotted patches, not just the new ones.
    blend->mNumVertices = blend->mNumTriangles = 0;
    grass->mNumVertices = grass->mNumTriangles = 0;
    for (TerrainPatch* patch : terrain->mSlots)
    {
        if (patch == nullptr)
            continue;
        unsigned layers = 0;
        // Counts the materials present in the patch. With exactly one there is nothing to blend,
        // so the base layer is enough and the patch is skipped.
        for (uint8_t present : patch->mMaterialPresent)
            layers += present != 0 ? 1 : 0;
        if (layers != 1)
            patch->Render(1);
    }
    for (TerrainPatch* patch : terrain->mSlots)
        if (patch != nullptr)
            patch->Render(2);
    if (terrain->mVertexBuffer == nullptr)
        return;
    // The blend vertices follow the base list's room in the same buffer, where
    // the device-lost refill puts them too.
    const unsigned total = Terrain::kListVertices + blend->mNumVertices;
    void* memory = terrain->mVertexBuffer->Lock(total);
    if (memory != nullptr)
    {
        memcpy(memory, base->mVertices, size_t(base->mNumVertices) * sizeof(TerrainVertex));
        // The offset is the base list's full room in bytes, matching the start vertex
        // RenderTerrain uses for its blend draw.
        memcpy(static_cast<uint8_t*>(memory) + size_t(Terrain::kListVertices) * sizeof(TerrainVertex), blend->mVertices,
               size_t(blend->mNumVertices) * sizeof(TerrainVertex));
        terrain->mVertexBuffer->Unlock();
    }
    else
        LogError("Failed to update terrain vertex buffer");
    // Each triangle has three indices. An empty list is not written, and the draw functions skip
    // it by its vertex count. A failed write is logged and the remaining buffers are still
    // attempted.
    if (blend->mNumTriangles > 0 && !terrain->mBlendIndexBuffer->Write(0, blend->mTriangles, 3 * blend->mNumTriangles))
        LogError("Failed to update terrain secondary index buffer");
    if (grass->mNumVertices > 0 && !terrain->mGrassVertexBuffer->Write(0, grass->mVertices, grass->mNumVertices))
        LogError("Failed to update grass vertex buffer");
    if (grass->mNumTriangles > 0 && !terrain->mGrassIndexBuffer->Write(0, grass->mTriangles, 3 * grass->mNumTriangles))
        LogError("Failed to update grass index buffer");
}
