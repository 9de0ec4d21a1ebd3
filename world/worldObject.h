#pragma once

#include "util/array.h"
#include "util/boundingBox.h"
#include "util/sharedObject.h"
#include "world/worldId.h"

#include <cstdint>

class Device3D;
class MapWindowInterface;
class SortedRenderList;
struct RenderContext;
class TerrainPatch;
class World;

// The counted base of everything a World registers, updates, files into
// terrain patches and hands to the renderer. What sets it apart from a plain
// SharedObject: while it is registered in its world it refuses its final
// release and first leaves the world, so no world list ever points at a
// destroyed object.
class WorldObject : public SharedObject
{
public:
    explicit WorldObject(World* world);

    // Slot 0. The final release of a registered object removes it from its
    // world (which destroys it) and logs the misuse.
    unsigned Release() override;
    // Slot 1.
    ~WorldObject() override;
    // Slot 2: the object's markers on the map window.
    virtual void RenderMapIcon(MapWindowInterface* mapWindow);
    // Slot 3: draws the object in one of the renderer's passes.
    virtual void Render(const RenderContext& context, int pass);
    // Slot 4: files the object once per world frame however many patches list it.
    virtual void QueueForRender(SortedRenderList* list);
    // Slot 5: true while the object wants to stay in its world.
    virtual bool Update(float dt);
    // Slots 6 and 7.
    virtual void OnAddedToWorld();
    virtual void OnRemovedFromWorld();
    // Slot 8: the centre of the bounding box.
    virtual Vector3 GetPosition();

    BoundingBox GetBoundingBox() const { return mBoundingBox; }
    // True for objects without a world and for objects of client and editor
    // worlds: code shared by both sides asks this before server-only work.
    bool IsRunningOnClient() const;

    bool mInWorld;
    bool mIsTranslucent;
    bool mCastsShadow;
    uint32_t mMaterialKey;
    BoundingBox mBoundingBox;
    BoundingBox mShadowBox;
    bool mHasMapIcon;
    bool mAddedAtRunTime;
    bool mIsInteractive;
    bool mInteractionEnabled;
    Array<TerrainPatch*> mPatches;
    Array<TerrainPatch*> mShadowPatches;
    double mLastUpdateTime;
    uint64_t mRenderStamp;
    World* mWorld;
    WorldId mWorldId;
    int32_t mLocalIndex;
};
