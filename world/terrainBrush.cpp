/*
 * Applies one stroke of a square stamp to the sample layers of a terrain and then brings up to
 * date what depends on them. The point becomes a sample, the region around it is clipped to the
 * grid, and the undo action is made before a sample changes. The brush type then decides which
 * layer is edited in place. Patches are refreshed next, then shadows, and objects and creatures
 * come last because their new heights are read from the finished samples.
 */
#include "world/terrainBrush.h"

#include "creatures/creature.h"
#include "platform/system/debug.h"
#include "world/compoundObject.h"
#include "world/editorAction.h"
#include "world/levelEditor.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/world.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Heights stop at the ends of their 16-bit range instead of wrapping round
// to the other end.
int16_t ClampHeight(int value)
{
    return int16_t(std::clamp(value, -32768, 32767));
}

// Moves the height towards the target by at most strength and stops there, so repeated strokes
// settle instead of swinging round it: from 100 towards 90 with strength 15, max(85, 90) gives 90.
int16_t Flatten(int16_t height, int16_t target, int strength)
{
    if (target < height)
    {
        return int16_t(std::max(height - strength, int(target)));
    }
    if (height < target)
    {
        return int16_t(std::min(height + strength, int(target)));
    }
    return height;
}
} // namespace

void ApplyTerrainBrush(Terrain* terrain, const Vector3* point, int brushType)
{
    LevelEditor& editor = gLevelEditor;
    if (editor.mBrushPause > 0.0f || terrain == nullptr || terrain->mHeights == nullptr)
    {
        return;
    }
    uint32_t hx, hz;
    if (!terrain->WorldToSample(*point, &hx, &hz))
    {
        OutputDebugText("Missed with ray test\n");
        return;
    }
    // The region is half open: 15 samples before the centre, 14 after it. The test precedes the
    // subtraction because hx is unsigned: at hx = 3 the difference would wrap to a huge number,
    // while the region should be 0 to 17.
    const uint32_t x0 = hx >= 15 ? hx - 15 : 0;
    const uint32_t x1 = std::min(terrain->sizeX, hx + 15);
    const uint32_t z0 = hz >= 15 ? hz - 15 : 0;
    const uint32_t z1 = std::min(terrain->sizeZ, hz + 15);

    editor.mUndoStack.Push(new HeightMapEditAction(terrain, x0, z0, x1, z1));

    const BrushStamp* stamp = editor.mCurrentStamp != nullptr ? editor.mCurrentStamp : &editor.mStamps[0];
    const uint32_t size = std::min(stamp->mSize, 3u);
    int16_t* heights = terrain->mHeights;
    for (uint32_t z = z0; z < z1; ++z)
    {
        for (uint32_t x = x0; x < x1; ++x)
        {
            // x - hx may wrap below zero, but adding 15 brings it back into 0 to 29. A clipped
            // region keeps the stamp centred: with hx = 3, column 0 reads stamp index 12.
            const int s = stamp->mLevels[size][x - hx + 15][z - hz + 15];
            const uint32_t i = terrain->SampleIndex(x, z);
            int16_t& h = heights[i];
            switch (brushType)
            {
            case BRUSH_RAISE:
                h = ClampHeight(h + s);
                break;
            case BRUSH_LOWER:
                h = ClampHeight(h - s);
                break;
            case BRUSH_SMOOTH:
            {
                // Neighbours outside the region count as the sample itself.
                const int left = x > x0 ? heights[i - 1] : h;
                const int right = x + 1 < x1 ? heights[i + 1] : h;
                const int up = z > z0 ? heights[i - terrain->sizeX] : h;
                const int down = z + 1 < z1 ? heights[i + terrain->sizeX] : h;
                // Samples are smoothed in place, so left and up are already changed while right
                // and down are still old. The average also stays in mFlattenHeight, which
                // BRUSH_FLATTEN uses as its target.
                editor.mFlattenHeight = int16_t((h + left + right + up + down) / 5);
                h = Flatten(h, editor.mFlattenHeight, s);
                break;
            }
            case BRUSH_FLATTEN:
                h = Flatten(h, editor.mFlattenHeight, s);
                break;
            case BRUSH_PAINT_COLOUR_AND_MATERIAL:
                if (s > 1)
                {
                    terrain->mColors[i] = editor.mColourIndex;
                    terrain->mMaterials[i] = editor.mMaterial;
                }
                break;
            case BRUSH_PAINT_COLOUR:
                if (s > 1)
                    terrain->mColors[i] = editor.mColourIndex;
                break;
            case BRUSH_WALKABLE:
                if (s > 1)
                    terrain->mWalkable[i] = 1;
                break;
            case BRUSH_NOT_WALKABLE:
                if (s > 1)
                    terrain->mWalkable[i] = 0;
                break;
            default:
                break;
            }
        }
    }
    // Painting follows the mouse every frame; height strokes pause so that a
    // held button does not raise a spike.
    const bool painting = brushType == BRUSH_PAINT_COLOUR_AND_MATERIAL || brushType == BRUSH_PAINT_COLOUR;
    editor.mBrushPause = painting ? 0.0f : LevelEditor::kStrokePause;

    if (x1 > x0 && z1 > z0)
    {
        // The list belongs to the terrain and the next call refills it, so nothing in this loop
        // may ask for another region.
        for (TerrainPatch* patch : terrain->GetPatchesInRegion(x0, z0, x1, z1))
        {
            patch->ReleaseSlot();
            patch->UpdateMaterialFlags();
            patch->ComputeNormals();
            patch->UpdateBounds();
            patch->ReheightDetails();
        }
    }

    World* world = terrain->GetWorld();
    terrain->ComputeShadows(x0, x1, world != nullptr ? world->mLightDirection : Vector3(0.0f, -1.0f, 0.0f));
    if (world == nullptr)
    {
        return;
    }
    for (WorldObject* object : world->mObjects)
    {
        if (object->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
        {
            continue;
        }
        auto* compound = static_cast<CompoundObject*>(object);
        if (compound->mPositionLocked)
        {
            continue;
        }
        Vector3 position = compound->GetPosition();
        // Off the grid GetHeight leaves y as it was, so such an object keeps its height.
        terrain->GetHeight(&position, &position.y);
        compound->SetPosition(position.x, position.y, position.z);
    }
    for (Creature* creature : world->mCreatures)
    {
        Vector3 position = creature->GetPosition();
        terrain->GetHeight(&position, &position.y);
        creature->SetPosition(position);
    }
}
