#pragma once

#include "platform/graphics/math/vector3.h"
#include "world/worldObject.h"

#include <cstdint>

class Icon;

// A placed level object (type letter 'O'). This is the part that the world
// and the server's object messages rely on: its file, placement and tint.
// The parts, animation scripts and loading are added by their own work.
class CompoundObject : public WorldObject
{
public:
    explicit CompoundObject(World* world);
    ~CompoundObject() override;

    // Level objects stay while their world runs.
    bool Update(float dt) override;
    Vector3 GetPosition() override { return mPosition; }

    // The marker drawn on the map; owned.
    Icon* mMapIcon;
    // Owned texts (null when not set).
    char* mName;
    char* mFileName;
    // Index into the terrain palette; 255 draws the object untinted.
    uint8_t mColorIndex;
    Vector3 mPosition;
    // Pitch, yaw, roll in radians.
    Vector3 mRotation;
    bool mPositionLocked;
};
