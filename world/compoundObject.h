#pragma once

#include "graphics/textureRect.h"
#include "util/array.h"
#include "util/math/vector3.h"
#include "world/worldObject.h"

#include <cstdint>

class CompoundObjectAnimationScript;
class CompoundObjectPart;
class Creature;
class Icon;
class XMLNode;

// A placed level object (type letter 'O'), a house, a tree, a gate or an
// altar, assembled from the parts its object file lists. The object places
// its parts, updates them, answers for their interaction boxes and plays its
// named animation scripts; on the server every start and stop of a script
// is passed on to the clients.
class CompoundObject : public WorldObject
{
public:
    explicit CompoundObject(World* world);
    ~CompoundObject() override;

    // Runs the playing scripts and the parts; a part whose update answers
    // false is destroyed. Level objects stay while their world runs.
    bool Update(float dt) override;
    Vector3 GetPosition() override { return mPosition; }
    // Once per world frame: brings the object up to the world's time, then
    // files every part (the parts are what is drawn). A finished object is
    // queued for removal instead.
    void QueueForRender(SortedRenderList* list) override;
    // Stores the position and places the parts.
    virtual void SetPosition(float x, float y, float z);
    // An object with a map icon marks its place on the map.
    void RenderMapIcon(MapWindowInterface* mapWindow) override;

    // Loads an object file; false when it does not load as XML or its
    // content is refused.
    bool LoadFile(const char* path);
    bool Load(XMLNode* node);

    // Snaps to the ground unless locked, places every part in the object's
    // rotated frame and grows the object's box around the parts' boxes.
    void UpdateTransform();

    // Starts the scripts of that id hash that are not already playing.
    void StartAnimation(unsigned hash, float startTime);
    void StopAnimation(unsigned hash);
    void StartAnimationByName(const char* name, float startTime);
    void StopAnimationByName(const char* name);
    // Exact, case-sensitive comparison with the playing scripts' ids.
    bool IsAnimationRunning(const char* name) const;

    // False as soon as one part refuses the creature.
    bool CanInteract(Creature* creature);

    // The marker drawn on the map; owned.
    Icon* mMapIcon;
    // Owned.
    Array<CompoundObjectPart*> mParts;
    // Owned, in file order.
    Array<CompoundObjectAnimationScript*> mAnimationScripts;
    // The playing ones among them.
    Array<CompoundObjectAnimationScript*> mRunningScripts;
    // Owned texts (null when not set).
    char* mName;
    char* mFileName;
    // Index into the terrain palette; 255 draws the object untinted.
    uint8_t mColorIndex;
    Vector3 mPosition;
    // Pitch, yaw, roll in radians.
    Vector3 mRotation;
    bool mPositionLocked;

private:
    // The map icon's cell as the map window reads it; the window keeps the
    // pointer until its next frame.
    TextureRect mMapIconCell;

    bool IsServerWorld() const;
    // The ground height under a point; false off the terrain (or without one).
    bool GroundHeight(const Vector3& point, float* height) const;
};
