/*
 * Carries out the editor's undoable edits and hands out the numbers that identify placed objects.
 * A terrain edit holds the other state of a rectangle and swaps it with the grid, so undo and redo
 * are one operation. Object edits remember world ids instead of pointers, because undoing a
 * deletion builds a new object that must answer to the old id. An id therefore has to be final
 * before it is recorded, and objects are looked up again on each undo or redo.
 */
#include "world/editorAction.h"

#include "util/log.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/levelEditor.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/world.h"
#include "world/worldId.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// An object that already has a number is left as it is, so repeated calls do not use up numbers.
// When the counter is exhausted the object keeps the all-ones number and the failure is only
// logged.
void AssignEditorObjectNumber(CompoundObject* object)
{
    if (object->mWorldId.GetNumber() != WorldId::kNumberMask)
    {
        return;
    }
    // The all-ones number means "none", so the counter must stop below it.
    if (gLevelEditor.mNextObjectNumber >= WorldId::kNumberMask)
    {
        LogError("The editor has run out of object numbers");
        return;
    }
    object->mWorldId.SetNumber(gLevelEditor.mNextObjectNumber);
    ++gLevelEditor.mNextObjectNumber;
}

// The snapshot is three packed arrays: 1024 heights of 2 bytes fill bytes 0 to 2047, materials
// start at 2048 and colours at 3072. The buffer is zeroed because IsSameAs compares all 4096
// bytes, including those a smaller region never fills.
HeightMapEditAction::HeightMapEditAction(Terrain* terrain, uint32_t columnBegin, uint32_t rowBegin, uint32_t columnEnd,
                                         uint32_t rowEnd)
    : mTerrain(terrain), mRowBegin(rowBegin), mRowEnd(rowEnd), mColumnBegin(columnBegin), mColumnEnd(columnEnd),
      mSnapshot(new uint8_t[kSnapshotBytes]())
{
    assert(terrain && "HeightMapEditAction needs a terrain");
    assert(columnBegin <= columnEnd && rowBegin <= rowEnd && columnEnd <= terrain->sizeX && rowEnd <= terrain->sizeZ &&
           "HeightMapEditAction region must lie on the grid");
    assert((columnEnd - columnBegin) * (rowEnd - rowBegin) <= kMaxSamples &&
           "HeightMapEditAction region holds at most 1024 samples");
    // k counts samples densely within the region, while i is the index in the whole grid. For
    // columns 4 to 6 and rows 2 to 4 (ends excluded), sample (4, 3) has k = 2: height at byte 4,
    // material at 2050, colour at 3074.
    uint32_t k = 0;
    for (uint32_t row = rowBegin; row < rowEnd; ++row)
    {
        for (uint32_t column = columnBegin; column < columnEnd; ++column, ++k)
        {
            const uint32_t i = terrain->SampleIndex(column, row);
            memcpy(mSnapshot + 2 * k, &terrain->mHeights[i], 2);
            mSnapshot[kMaterialOffset + k] = terrain->mMaterials[i];
            mSnapshot[kColourOffset + k] = terrain->mColors[i];
        }
    }
}

HeightMapEditAction::~HeightMapEditAction()
{
    delete[] mSnapshot;
}

// Matching regions are not enough: the stored samples must agree too. Since Swap replaces the
// snapshot, the result depends on whether either action is currently undone.
bool HeightMapEditAction::IsSameAs(const EditorAction& other) const
{
    const auto* edit = dynamic_cast<const HeightMapEditAction*>(&other);
    return edit != nullptr && edit->mTerrain == mTerrain && edit->mRowBegin == mRowBegin && edit->mRowEnd == mRowEnd &&
           edit->mColumnBegin == mColumnBegin && edit->mColumnEnd == mColumnEnd &&
           memcmp(edit->mSnapshot, mSnapshot, kSnapshotBytes) == 0;
}

void HeightMapEditAction::Swap()
{
    Terrain* terrain = mTerrain;
    // The terrain may have been recreated since the snapshot was taken, so the region is checked
    // again before any index is formed. On this path both snapshot and terrain stay unchanged.
    if (terrain->mHeights == nullptr || mColumnEnd > terrain->sizeX || mRowEnd > terrain->sizeZ)
    {
        LogWarning("Undo step skipped: its terrain region is no longer on the grid");
        return;
    }
    uint32_t k = 0;
    for (uint32_t row = mRowBegin; row < mRowEnd; ++row)
    {
        for (uint32_t column = mColumnBegin; column < mColumnEnd; ++column, ++k)
        {
            const uint32_t i = terrain->SampleIndex(column, row);
            int16_t height;
            // The old height goes through a local because the snapshot is a plain byte buffer, and
            // it must be read before the next line overwrites it.
            memcpy(&height, mSnapshot + 2 * k, 2);
            memcpy(mSnapshot + 2 * k, &terrain->mHeights[i], 2);
            terrain->mHeights[i] = height;
            std::swap(mSnapshot[kMaterialOffset + k], terrain->mMaterials[i]);
            std::swap(mSnapshot[kColourOffset + k], terrain->mColors[i]);
        }
    }
    if (mColumnEnd == mColumnBegin || mRowEnd == mRowBegin)
    {
        return;
    }
    // Flags, normals and bounds are derived from the samples, so the patches are refreshed only
    // after the whole region has been exchanged.
    for (TerrainPatch* patch : terrain->GetPatchesInRegion(mColumnBegin, mRowBegin, mColumnEnd, mRowEnd))
    {
        patch->ReleaseSlot();
        patch->UpdateMaterialFlags();
        patch->ComputeNormals();
        patch->UpdateBounds();
    }
}

EditorObjectsAction::~EditorObjectsAction()
{
    for (EditorObjectRecord* record : mRecords)
    {
        delete[] record->mFile;
        delete record;
    }
    mRecords.FreeBuffer();
}

// Copies the object's state at the moment of the call; later changes to the object do not reach
// the record.
void EditorObjectsAction::Record(CompoundObject* object)
{
    auto* record = new EditorObjectRecord;
    record->mFile = object->mFileName != nullptr ? StringDuplicate(object->mFileName) : nullptr;
    record->mPosition = object->GetPosition();
    record->mRotation = object->mRotation;
    record->mColourIndex = object->mColorIndex;
    record->mWorldId = object->mWorldId.GetValue();
    mRecords.Add(record);
}

// The id is left to the caller, which must set it before AddObject and call Release afterwards.
CompoundObject* EditorObjectsAction::Create(const EditorObjectRecord& record)
{
    auto* object = new CompoundObject(mWorld);
    // A file that no longer loads still gives the level designer an object
    // to undo or delete again.
    if (record.mFile != nullptr)
    {
        object->LoadFile(record.mFile);
    }
    object->mRotation = record.mRotation;
    object->SetPosition(record.mPosition.x, record.mPosition.y, record.mPosition.z);
    object->mColorIndex = record.mColourIndex;
    return object;
}

// Records whose id no longer finds an object are skipped, and the records stay so that the action
// can be reversed.
void EditorObjectsAction::RemoveRecordedObjects()
{
    for (EditorObjectRecord* record : mRecords)
    {
        WorldObject* object = mWorld->GetObject(WorldId(record->mWorldId));
        if (object != nullptr)
        {
            mWorld->RemoveObject(object);
        }
    }
}

void PlaceObjectsAction::Redo()
{
    for (EditorObjectRecord* record : mRecords)
    {
        CompoundObject* object = Create(*record);
        // Clearing the number first forces a fresh one, since AssignEditorObjectNumber ignores
        // numbered objects. With the counter at 10, two objects get 10 and 11; after undo, the
        // next redo gives them 12 and 13.
        object->mWorldId.SetNumber(WorldId::kNumberMask);
        AssignEditorObjectNumber(object);
        mWorld->AddObject(object);
        // Undo searches by this id, so the record has to follow the new number.
        record->mWorldId = object->mWorldId.GetValue();
        object->Release();
    }
}

void DeleteObjectsAction::AddObject(CompoundObject* object)
{
    // The number must be assigned before Record copies the id, or undo and redo would work with an
    // id that identifies no single object.
    AssignEditorObjectNumber(object);
    Record(object);
}

void DeleteObjectsAction::Undo()
{
    for (EditorObjectRecord* record : mRecords)
    {
        CompoundObject* object = Create(*record);
        // The full old id is restored before registration, and the number counter is not touched.
        object->mWorldId.SetValue(record->mWorldId);
        mWorld->AddObject(object);
        object->Release();
    }
}

// Must run before the colour changes, because the present colour is what Undo puts back.
void ObjectColorAction::AddObject(CompoundObject* object)
{
    AssignEditorObjectNumber(object);
    mEntries.Add(Entry{object->mWorldId.GetValue(), object->mColorIndex});
}

void ObjectColorAction::Redo()
{
    for (const Entry& entry : mEntries)
    {
        // The cast gives null both for a missing object and for one of another type, and either is
        // skipped.
        auto* object = dynamic_cast<CompoundObject*>(mWorld->GetObject(WorldId(entry.mWorldId)));
        if (object != nullptr)
        {
            object->mColorIndex = mNewColourIndex;
        }
    }
}

// Entries keep separate old colours: objects coloured 3 and 7 that Redo set to 12 return to 3 and
// 7.
void ObjectColorAction::Undo()
{
    for (const Entry& entry : mEntries)
    {
        auto* object = dynamic_cast<CompoundObject*>(mWorld->GetObject(WorldId(entry.mWorldId)));
        if (object != nullptr)
        {
            object->mColorIndex = entry.mOldColourIndex;
        }
    }
}
