/*
 * Sets the game camera's shake amount from the distance between the player and a point that can
 * follow a creature. Update ages the shake, moves it with its creature and then writes the
 * strength from GetAmountAt.
 */
#include "world/cameraShake.h"

#include "creatures/creature.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/liveCounts.h"
#include "world/world.h"

#include <cmath>

CameraShake::CameraShake(World* world)
    : WorldObject(world), mTime(0.0f), mPower(0.0f), mDuration(10.0f), mFullPowerRange(1.0f), mRange(10.0f),
      mPosition(0, 0, 0)
{
    mWorldId.SetType(WorldId::CAMERA_SHAKE);
    ++gLiveCameraShakes;
}

CameraShake::~CameraShake()
{
    mAttachedCreature = nullptr;
    --gLiveCameraShakes;
}

void CameraShake::SetPosition(Vector3 position)
{
    mPosition = position;
    const Vector3 half(0.1f, 0.1f, 0.1f);
    mBoundingBox = BoundingBox(position - half, position + half);
    if (mWorld != nullptr)
    {
        mWorld->UpdateObjectPatches(this);
    }
}

float CameraShake::GetAmountAt(float d) const
{
    // Testing the outer range first keeps the division below sound: getting past both tests means
    // mFullPowerRange < d < mRange. With power 2 and ranges 1 and 10, a distance of 5.5 gives (1 -
    // 4.5 / 9) * 2 = 1.
    if (!(d < mRange))
    {
        return 0.0f;
    }
    if (d <= mFullPowerRange)
    {
        return mPower;
    }
    return (1.0f - (d - mFullPowerRange) / (mRange - mFullPowerRange)) * mPower;
}

bool CameraShake::Update(float dt)
{
    if (mTime > mDuration)
    {
        return false;
    }
    mTime += dt;
    if (mAttachedCreature.Get() != nullptr)
    {
        Creature* creature = mAttachedCreature.Get();
        // The position is taken before the removal check, so the shake stays where the creature
        // last was.
        SetPosition(creature->GetPosition());
        if (creature->mRemovedTime != -1.0f)
        {
            mAttachedCreature = nullptr;
        }
    }
    Creature* player = gGlobalState.playerCharacter;
    if (player != nullptr)
    {
        const Vector3 v = player->GetPosition() - mPosition;
        const float d = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        Camera* camera = GetGameCamera();
        if (d < mRange && camera != nullptr)
        {
            // The amount is assigned, not added, so of several shakes in range the last one
            // updated counts.
            camera->mShake = GetAmountAt(d);
        }
    }
    return true;
}
