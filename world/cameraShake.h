#pragma once

#include "util/math/vector3.h"
#include "util/sharedObject.h"
#include "world/worldObject.h"

class Creature;

// Shakes the player's camera while the player is near: full power within
// the full-power range, falling off to nothing at the range.
class CameraShake : public WorldObject
{
public:
    explicit CameraShake(World* world);
    ~CameraShake() override;

    bool Update(float dt) override;
    // Moves the shake (a small box around the point) and re-files it.
    void SetPosition(Vector3 position);
    // The shake amount for a player at that distance (0 out of range).
    float GetAmountAt(float distance) const;

    float mTime;
    float mPower;
    float mDuration;
    float mFullPowerRange;
    float mRange;
    Vector3 mPosition;
    SmartPointer<Creature> mAttachedCreature;
};
