/*
 * Exercises the editor's undo history, first as a bare stack with logging actions, then with real
 * terrain and object edits. The stack owns what is pushed and deletes actions that are too old,
 * undone and overtaken, or equal to the newest applied one. Its cursor counts the applied actions:
 * Undo moves it down, Redo up, and Push records without applying. The later tests use the global
 * gLevelEditor, so BeginLevel has to come before any edit and the editor is detached again at the
 * end.
 */
#include "world/compoundObject.h"
#include "world/editorAction.h"
#include "world/editorUndoStack.h"
#include "world/liveCounts.h"
#include "world/terrainBrush.h"

#include "editorScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An action that logs what happens to it; actions with the same key are the
// same edit.
class ProbeAction : public EditorAction
{
public:
    ProbeAction(int id, std::vector<std::string>* log, int key = -1) : mId(id), mKey(key), mLog(log) {}
    ~ProbeAction() override { mLog->push_back("delete " + std::to_string(mId)); }
    void Redo() override { mLog->push_back("redo " + std::to_string(mId)); }
    void Undo() override { mLog->push_back("undo " + std::to_string(mId)); }
    bool IsSameAs(const EditorAction& other) const override
    {
        // The cast gives null for another kind of action, and a negative key, the default, matches
        // nothing, so probes without a key are always recorded.
        auto* probe = dynamic_cast<const ProbeAction*>(&other);
        return probe != nullptr && mKey >= 0 && probe->mKey == mKey;
    }
    int mId;
    int mKey;
    // Borrowed, and written to even by the destructor, so the log must be declared before the
    // stack that owns the probes.
    std::vector<std::string>* mLog;
};

// The cast is unchecked: use it only on stacks that hold nothing but probes. Index 0 is the oldest
// action.
int IdAt(const EditorUndoStack& stack, uint32_t i)
{
    return static_cast<ProbeAction*>(stack.GetAction(i))->mId;
}
} // namespace

TEST(EditorUndoStack, KeepsTheNewestHundredActions)
{
    std::vector<std::string> log;
    EditorUndoStack stack;
    for (int i = 0; i < 101; ++i)
    {
        stack.Push(new ProbeAction(i, &log));
    }
    EXPECT_EQ(stack.GetCount(), 100u);
    EXPECT_EQ(stack.GetCursor(), 100u);
    // Action 0 fell out when number 100 came in, so slot i now holds action i + 1.
    EXPECT_EQ(IdAt(stack, 0), 1);
    EXPECT_EQ(IdAt(stack, 99), 100);
    // The log holds no "redo": Push does not run the action, so whoever pushes it must have made
    // the edit already.
    EXPECT_EQ(log, std::vector<std::string>{"delete 0"});
}

TEST(EditorUndoStack, NewActionDropsTheRedoTail)
{
    std::vector<std::string> log;
    EditorUndoStack stack;
    for (int i = 0; i < 4; ++i)
        stack.Push(new ProbeAction(i, &log));
    stack.Undo();
    stack.Undo();
    stack.Push(new ProbeAction(9, &log));
    stack.Redo();
    // The two undos leave the cursor at 2. Pushing 9 then deletes the tail from its newest end, 3
    // before 2, and the Redo that follows finds nothing to do.
    EXPECT_EQ(log, (std::vector<std::string>{"undo 3", "undo 2", "delete 3", "delete 2"}));
    ASSERT_EQ(stack.GetCount(), 3u);
    EXPECT_EQ(IdAt(stack, 2), 9);
    EXPECT_EQ(stack.GetCursor(), 3u);

    // Undo past the start and redo past the end do nothing.
    log.clear();
    // Three actions are applied, so the last two of the five calls must leave the cursor at 0 and
    // log nothing.
    for (int i = 0; i < 5; ++i)
        stack.Undo();
    EXPECT_EQ(stack.GetCursor(), 0u);
    for (int i = 0; i < 5; ++i)
        stack.Redo();
    EXPECT_EQ(log, (std::vector<std::string>{"undo 9", "undo 1", "undo 0", "redo 0", "redo 1", "redo 9"}));
}

TEST(EditorUndoStack, SameActionIsRecordedOnceAlsoAfterAnUndo)
{
    std::vector<std::string> log;
    EditorUndoStack stack;
    stack.Push(new ProbeAction(0, &log, 7));
    stack.Push(new ProbeAction(1, &log, 7));
    EXPECT_EQ(stack.GetCount(), 1u);
    // The newcomer is deleted and the recorded action stays, so a caller must not use its pointer
    // after Push.
    EXPECT_EQ(log, std::vector<std::string>{"delete 1"});

    // The tail goes first, then the newest applied one is compared.
    stack.Push(new ProbeAction(2, &log, 8));
    stack.Undo();
    log.clear();
    stack.Push(new ProbeAction(3, &log, 7));
    // Action 2 is the undone tail and goes first. That leaves action 0 as the newest applied one,
    // and 3 has its key, 7, so it goes too.
    EXPECT_EQ(log, (std::vector<std::string>{"delete 2", "delete 3"}));
    EXPECT_EQ(stack.GetCount(), 1u);
    EXPECT_EQ(stack.GetCursor(), 1u);
}

TEST_F(EditorScene, HeightSnapshotsCompareByRegionAndBytes)
{
    HeightMapEditAction a(mTerrain, 0, 0, 4, 4);
    HeightMapEditAction same(mTerrain, 0, 0, 4, 4);
    HeightMapEditAction otherRegion(mTerrain, 0, 0, 4, 3);
    // Snapshots copy the bytes when they are constructed: the earlier ones hold the old colour at
    // (3, 3), while the next one differs from them only in this byte.
    mTerrain->mColors[mTerrain->SampleIndex(3, 3)] = 5;
    HeightMapEditAction otherBytes(mTerrain, 0, 0, 4, 4);
    DeleteObjectsAction objects(mWorld);
    EXPECT_TRUE(a.IsSameAs(same));
    EXPECT_FALSE(a.IsSameAs(otherRegion));
    EXPECT_FALSE(a.IsSameAs(otherBytes));
    EXPECT_FALSE(a.IsSameAs(objects));
    EXPECT_FALSE(objects.IsSameAs(a));
}

TEST_F(EditorScene, UndoThenRedoOfAStrokeRestoresTheBytes)
{
    for (uint32_t i = 0; i < mTerrain->sizeX * mTerrain->sizeZ; ++i)
    {
        // Uneven values in every layer, so that bytes restored to the wrong place or from the
        // wrong layer show up in the comparison.
        mTerrain->mHeights[i] = int16_t(i * 13 % 700 - 300);
        mTerrain->mMaterials[i] = uint8_t(i % 9);
        mTerrain->mColors[i] = uint8_t(i * 3);
        mTerrain->mWalkable[i] = uint8_t(i % 2);
    }
    FillStamp(40);
    gLevelEditor.mColourIndex = 77;
    gLevelEditor.mMaterial = 4;
    const std::vector<uint8_t> before = EditedLayers();
    const Vector3 point = SamplePoint(10, 12);
    ApplyTerrainBrush(mTerrain, &point, BRUSH_RAISE);
    ApplyTerrainBrush(mTerrain, &point, BRUSH_PAINT_COLOUR_AND_MATERIAL); // paused: nothing
    // The raise left the brush paused. Ending the pause by hand lets the next stroke through
    // without waiting for time to pass.
    gLevelEditor.mBrushPause = 0.0f;
    ApplyTerrainBrush(mTerrain, &point, BRUSH_PAINT_COLOUR_AND_MATERIAL);
    const std::vector<uint8_t> after = EditedLayers();
    ASSERT_NE(before, after);
    // One entry for the raise and one for the paint; the paused call recorded none.
    ASSERT_EQ(gLevelEditor.mUndoStack.GetCount(), 2u);

    // Walkability is not part of the history.
    mTerrain->mWalkable[0] = 9;
    gLevelEditor.mUndoStack.Undo();
    gLevelEditor.mUndoStack.Undo();
    EXPECT_EQ(EditedLayers(), before);
    gLevelEditor.mUndoStack.Redo();
    gLevelEditor.mUndoStack.Redo();
    EXPECT_EQ(EditedLayers(), after);
    EXPECT_EQ(mTerrain->mWalkable[0], 9);
}

TEST_F(EditorScene, SnapshotIsNotAppliedToAGridThatNoLongerHoldsIt)
{
    mTerrain->mHeights[mTerrain->SampleIndex(30, 30)] = 500;
    // The region starts at sample 20 of a grid of 32 x 32. Once remade as one patch the grid has 8
    // x 8 samples, so writing the snapshot back would land outside its arrays.
    auto* action = new HeightMapEditAction(mTerrain, 20, 20, 32, 32);
    gLevelEditor.mUndoStack.Push(action);
    // The same terrain object remade smaller (a new level of 1 x 1 patches).
    mTerrain->Create(1, 1);
    gLevelEditor.mUndoStack.Undo();
    gLevelEditor.mUndoStack.Redo();
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(mTerrain->mHeights[i], 0);
}

TEST_F(EditorScene, OpeningAnotherLevelForgetsTheHistoryAndObjectNumbers)
{
    const Vector3 point = SamplePoint(5, 5);
    FillStamp(3);
    ApplyTerrainBrush(mTerrain, &point, BRUSH_RAISE);
    gLevelEditor.mNextObjectNumber = 12;
    World other(World::kEditor);
    gLevelEditor.BeginLevel(&other);
    EXPECT_EQ(gLevelEditor.mUndoStack.GetCount(), 0u);
    EXPECT_EQ(gLevelEditor.mNextObjectNumber, 0u);
    gLevelEditor.mUndoStack.Undo();
    // Strength 3 raised the flat ground from 0 to 3. It stays there because the history was
    // emptied, leaving this Undo nothing to revert.
    EXPECT_EQ(mTerrain->mHeights[mTerrain->SampleIndex(5, 5)], 3);
    // Points the editor back at the fixture's world while the local one still exists.
    gLevelEditor.BeginLevel(mWorld);
}

TEST_F(EditorScene, ObjectActionsFindTheirObjectsByEditorNumber)
{
    const int liveBefore = gLiveCompoundObjects.load();
    auto* ghost = new CompoundObject(mWorld);
    ghost->SetPosition(6.0f, 0.0f, -6.0f);
    ghost->mRotation.y = 1.0f;
    Array<CompoundObject*> ghosts;
    ghosts.Add(ghost);
    gLevelEditor.mColourIndex = 3;

    // Places copies: position and rotation come from the ghost, the colour from the editor's
    // current index. The ghost stays with the caller, who releases it below.
    EditorPlaceObjects(ghosts);
    ASSERT_EQ(mWorld->mObjects.Size(), 1u);
    auto* placed = static_cast<CompoundObject*>(mWorld->mObjects[0]);
    EXPECT_EQ(placed->mWorldId.GetNumber(), 0u);
    EXPECT_EQ(placed->mWorldId.GetType(), WorldId::COMPOUND_OBJECT);
    EXPECT_EQ(placed->mColorIndex, 3);
    EXPECT_FLOAT_EQ(placed->mRotation.y, 1.0f);
    EXPECT_FLOAT_EQ(placed->GetPosition().x, 6.0f);

    // Undo removes it; a second redo numbers it anew.
    gLevelEditor.mUndoStack.Undo();
    EXPECT_TRUE(mWorld->mObjects.IsEmpty());
    gLevelEditor.mUndoStack.Redo();
    ASSERT_EQ(mWorld->mObjects.Size(), 1u);
    // Redo made a new object, so the old pointer is stale and has to be fetched again.
    placed = static_cast<CompoundObject*>(mWorld->mObjects[0]);
    EXPECT_EQ(placed->mWorldId.GetNumber(), 1u);

    // Recolour, delete, undo the deletion: the old id comes back, so undoing
    // the older colour change still finds the object.
    auto* colour = new ObjectColorAction(mWorld);
    colour->AddObject(placed);
    colour->SetColor(9);
    // Applied by hand, since Push only records.
    colour->Redo();
    gLevelEditor.mUndoStack.Push(colour);
    EXPECT_EQ(placed->mColorIndex, 9);
    const uint32_t id = placed->mWorldId.GetValue();
    Array<CompoundObject*> doomed;
    doomed.Add(placed);
    EditorDeleteObjects(doomed);
    EXPECT_TRUE(mWorld->mObjects.IsEmpty());
    gLevelEditor.mUndoStack.Undo();
    ASSERT_EQ(mWorld->mObjects.Size(), 1u);
    // Actions look objects up by id, not by pointer. Had the restored object been given a fresh
    // number, the colour action below would no longer find it.
    EXPECT_EQ(mWorld->mObjects[0]->mWorldId.GetValue(), id);
    EXPECT_EQ(static_cast<CompoundObject*>(mWorld->mObjects[0])->mColorIndex, 9);
    gLevelEditor.mUndoStack.Undo();
    EXPECT_EQ(static_cast<CompoundObject*>(mWorld->mObjects[0])->mColorIndex, 3);
    // Only the first placing and its redo took numbers, 0 and 1; bringing back the deleted object
    // took none.
    EXPECT_EQ(gLevelEditor.mNextObjectNumber, 2u);

    ghost->Release();
    gLevelEditor.mUndoStack.Clear();
    mWorld->RemoveObject(mWorld->mObjects[0]);
    // The ghost, the history and the last placed object have all been let go, so a higher count
    // here would mean that one of them leaked an object.
    EXPECT_EQ(gLiveCompoundObjects.load(), liveBefore);
}

// Runs both orders of destruction, since the recorded actions refer to the terrain and the world
// and must not outlive either.
TEST(EditorHistory, GoesWithTheWorldOrTheTerrainItEdits)
{
    for (const bool terrainAlone : {false, true})
    {
        SCOPED_TRACE(terrainAlone ? "terrain destroyed alone" : "world destroyed");
        auto* world = new World(World::kEditor);
        auto* terrain = new Terrain(world);
        terrain->Create(4, 4);
        world->mTerrain = terrain;
        gLevelEditor.BeginLevel(world);
        gLevelEditor.mUndoStack.Push(new HeightMapEditAction(terrain, 0, 0, 4, 4));
        Array<CompoundObject*> ghosts;
        ghosts.Add(new CompoundObject(world));
        EditorPlaceObjects(ghosts);
        // The editor's ghost list takes over this object, so the test does not release it itself.
        gLevelEditor.mGhosts.Add(ghosts[0]);
        ASSERT_EQ(gLevelEditor.mUndoStack.GetCount(), 2u);

        // A server world ending elsewhere leaves the editor's history alone.
        delete new World(World::kServer);
        EXPECT_EQ(gLevelEditor.mUndoStack.GetCount(), 2u);

        if (terrainAlone)
        {
            // Unhooked first, so that the world, deleted further down, holds no pointer to a freed
            // terrain.
            world->mTerrain = nullptr;
            delete terrain;
            EXPECT_EQ(gLevelEditor.mWorld, world);
        }
        else
        {
            delete world;
            EXPECT_EQ(gLevelEditor.mWorld, nullptr);
            EXPECT_TRUE(gLevelEditor.mGhosts.IsEmpty());
        }
        EXPECT_EQ(gLevelEditor.mUndoStack.GetCount(), 0u);
        // Nothing is left to reach what is gone.
        gLevelEditor.mUndoStack.Undo();
        gLevelEditor.mUndoStack.Undo();
        if (terrainAlone)
        {
            // Only the end of the world empties the ghost list. Here the world is still alive, so
            // its ghost is released before it is deleted.
            gLevelEditor.ReleaseGhosts();
            delete world;
        }
        gLevelEditor.BeginLevel(nullptr);
    }
}
