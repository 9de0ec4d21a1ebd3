#pragma once

#include "util/math/vector3.h"
#include "world/worldObject.h"

class CompoundObject;

// A sphere in the world that keeps a named effect on every living creature
// inside it (type letter 'E'): a skill's burning ground, a healing circle.
// The effect is handed out with a short duration and renewed every 0.1 s, so
// it runs out shortly after a creature leaves. The area waits until its
// creator sets a lifetime, then lives for that long.
class EffectArea : public WorldObject
{
public:
    static constexpr float kRefreshInterval = 0.1f;
    // Long enough to outlast one refresh, short enough to end soon after
    // the creature walks out.
    static constexpr float kEffectDuration = 0.15f;

    EffectArea(World* world, const char* kindName, float x, float y, float z, float radius, float value,
               const char* teamName, const char* effectName, const char* objectFile, float rotation);
    ~EffectArea() override;

    // False once the lifetime has run out (the world then removes the area).
    bool Update(float dt) override;
    Vector3 GetPosition() override { return mCentre; }
    void SetPosition(float x, float y, float z);

    // Not owned: the creating skill's fixed text.
    const char* mKindName;
    // Owned copies, null when not given.
    char* mTeamName;
    char* mEffectName;
    char* mObjectFile;
    // Shown at the centre; made on the first update.
    CompoundObject* mVisualObject;
    float mRadius;
    Vector3 mCentre;
    // For the creating skill's own use.
    float mValue;
    // Seconds left; -1 while the area waits to be activated.
    float mLifetime;
    float mRefreshCountdown;
    float mRotation;

private:
    void UpdateBounds();
};
