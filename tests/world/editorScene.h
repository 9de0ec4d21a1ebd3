#pragma once

#include "world/levelEditor.h"
#include "world/terrain.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// An editor world over a flat terrain, with the editor's global state
// reset to a fresh level and a stamp whose every strength is the same.
class EditorScene : public testing::Test
{
protected:
    void SetUp() override
    {
        mWorld = new World(World::kEditor);
        mTerrain = new Terrain(mWorld);
        mTerrain->Create(4, 4);
        mWorld->mTerrain = mTerrain;
        LevelEditor& editor = gLevelEditor;
        editor.BeginLevel(mWorld);
        editor.mMode = LevelEditor::kModeHeight;
        editor.mPlacing = false;
        editor.mGhosts.Clear();
        editor.mBrushTool = LevelEditor::kToolRaiseLower;
        editor.mStampSize = 0;
        memset(&editor.mStamps[0].mLevels, 0, sizeof(editor.mStamps[0].mLevels));
        editor.mStamps[0].mSize = 0;
        editor.mCurrentStamp = &editor.mStamps[0];
    }
    void TearDown() override
    {
        gLevelEditor.ReleaseGhosts();
        gLevelEditor.BeginLevel(nullptr);
        mWorld->mTerrain = nullptr;
        delete mTerrain;
        delete mWorld;
    }

    static void FillStamp(uint8_t strength)
    {
        memset(&gLevelEditor.mStamps[0].mLevels, strength, sizeof(gLevelEditor.mStamps[0].mLevels));
    }

    // Heights, materials and colours of the whole grid, in that order.
    std::vector<uint8_t> EditedLayers() const
    {
        const uint32_t n = mTerrain->sizeX * mTerrain->sizeZ;
        std::vector<uint8_t> bytes(4 * n);
        memcpy(bytes.data(), mTerrain->mHeights, 2 * n);
        memcpy(bytes.data() + 2 * n, mTerrain->mMaterials, n);
        memcpy(bytes.data() + 3 * n, mTerrain->mColors, n);
        return bytes;
    }

    // Point over sample (x, z).
    static Vector3 SamplePoint(uint32_t x, uint32_t z) { return Vector3(2.0f * x + 0.5f, 0.0f, -2.0f * z - 0.5f); }

    World* mWorld = nullptr;
    Terrain* mTerrain = nullptr;
};
