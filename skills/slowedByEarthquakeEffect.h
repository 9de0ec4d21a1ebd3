#pragma once

#include "creatures/effect.h"

class SlowBonusModifier;

// "SlowedByEarthquake": the ground shaken by an earth relic slows whoever
// stands on it, most at the quake's centre and least at its edge; a creature
// that also carries "Earthquake" gets half the edge slow wherever it stands.
class SlowedByEarthquakeEffect : public Effect
{
public:
    SlowedByEarthquakeEffect(Creature* creature, Action* source);
    ~SlowedByEarthquakeEffect() override;
    bool Update(float dt) override;

    // The slow for a creature at that distance from the centre.
    float ComputeSlow(float distance, bool hasEarthquake) const;

    // Its position is the centre. Counted: the effect outlives nothing it
    // points at.
    SmartPointer<WorldObject> mQuake;
    SlowBonusModifier* mModifier;
    float mRadius;
    float mCentreSlow;
    float mEdgeSlow;

private:
    void Detach();
};
