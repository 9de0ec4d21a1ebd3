#pragma once

#include "util/array.h"
#include "util/math/vector3.h"

#include <cstdint>

class CompoundObject;
class Terrain;
class World;

// One edit of the open level that the editor can revert and apply again.
// Once pushed on the undo stack the stack owns it.
class EditorAction
{
public:
    virtual ~EditorAction() = default;
    virtual void Redo() {}
    virtual void Undo() {}
    // True when the other action would record exactly the same edit, so the
    // history need not hold it twice.
    virtual bool IsSameAs(const EditorAction& other) const { return false; }
    // True when the action changes this world or this terrain (either may
    // be null), so that it must not outlive them.
    virtual bool Edits(const World* world, const Terrain* terrain) const { return false; }
};

// A snapshot of a rectangle of terrain samples: heights, materials and
// colour indices (walkability is not recorded). Undo and redo are the same
// swap of snapshot and terrain.
class HeightMapEditAction : public EditorAction
{
public:
    static constexpr uint32_t kSnapshotBytes = 4096;
    static constexpr uint32_t kMaxSamples = 1024;
    static constexpr uint32_t kMaterialOffset = 2048;
    static constexpr uint32_t kColourOffset = 3072;

    // Records the samples of columns [columnBegin, columnEnd) and rows
    // [rowBegin, rowEnd) of the terrain as they are now. The region must lie
    // on the grid and hold at most kMaxSamples samples.
    HeightMapEditAction(Terrain* terrain, uint32_t columnBegin, uint32_t rowBegin, uint32_t columnEnd, uint32_t rowEnd);
    ~HeightMapEditAction() override;
    HeightMapEditAction(const HeightMapEditAction&) = delete;
    HeightMapEditAction& operator=(const HeightMapEditAction&) = delete;

    void Redo() override { Swap(); }
    void Undo() override { Swap(); }
    bool IsSameAs(const EditorAction& other) const override;
    bool Edits(const World*, const Terrain* terrain) const override
    {
        return terrain != nullptr && terrain == mTerrain;
    }

    // Exchanges terrain and snapshot and refreshes the patches over the
    // region. A terrain whose grid no longer holds the region (it was
    // recreated at another size) is left alone.
    void Swap();

    Terrain* mTerrain;
    uint32_t mRowBegin;
    uint32_t mRowEnd;
    uint32_t mColumnBegin;
    uint32_t mColumnEnd;
    uint8_t* mSnapshot;
};

// What the object actions keep of a compound object to make it again.
struct EditorObjectRecord
{
    // Owned copy of the object file name (null when the object had none).
    char* mFile;
    Vector3 mPosition;
    Vector3 mRotation;
    uint8_t mColourIndex;
    uint32_t mWorldId;
};

// The base of the actions that re-create or remove recorded objects.
class EditorObjectsAction : public EditorAction
{
public:
    explicit EditorObjectsAction(World* world) : mWorld(world) {}
    ~EditorObjectsAction() override;
    EditorObjectsAction(const EditorObjectsAction&) = delete;
    EditorObjectsAction& operator=(const EditorObjectsAction&) = delete;
    bool Edits(const World* world, const Terrain*) const override { return world != nullptr && world == mWorld; }

    World* mWorld;
    // Owned.
    Array<EditorObjectRecord*> mRecords;

protected:
    void Record(CompoundObject* object);
    // A new object of the world made from the record; the caller registers it.
    CompoundObject* Create(const EditorObjectRecord& record);
    void RemoveRecordedObjects();
};

// Objects placed from the ghosts: redo creates them under new editor
// numbers, undo removes them.
class PlaceObjectsAction : public EditorObjectsAction
{
public:
    explicit PlaceObjectsAction(World* world) : EditorObjectsAction(world) {}
    void AddObject(CompoundObject* object) { Record(object); }
    void Redo() override;
    void Undo() override { RemoveRecordedObjects(); }
};

// Objects deleted from the level: redo removes them, undo makes them again
// under their old ids, so older actions still find them.
class DeleteObjectsAction : public EditorObjectsAction
{
public:
    explicit DeleteObjectsAction(World* world) : EditorObjectsAction(world) {}
    // Gives the object an editor number first when it has none.
    void AddObject(CompoundObject* object);
    void Redo() override { RemoveRecordedObjects(); }
    void Undo() override;
};

// A new palette colour for some objects.
class ObjectColorAction : public EditorAction
{
public:
    explicit ObjectColorAction(World* world) : mWorld(world), mNewColourIndex(255) {}
    // Gives the object an editor number first when it has none.
    void AddObject(CompoundObject* object);
    void SetColor(uint8_t colourIndex) { mNewColourIndex = colourIndex; }
    void Redo() override;
    void Undo() override;
    bool Edits(const World* world, const Terrain*) const override { return world != nullptr && world == mWorld; }

    struct Entry
    {
        uint32_t mWorldId;
        uint8_t mOldColourIndex;
    };
    World* mWorld;
    uint8_t mNewColourIndex;
    Array<Entry> mEntries;
};

// Gives a compound object the next editor number when it has none yet (its
// low 24 id bits all ones): the number replaces those bits, the type stays.
void AssignEditorObjectNumber(CompoundObject* object);
