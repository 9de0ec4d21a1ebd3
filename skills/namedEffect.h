#pragma once

#include "creatures/effect.h"

// An effect that is only its name: skills add it as a marker and test for it
// by name, relics mark their bearer with it. It runs until something ends it.
class NamedEffect : public Effect
{
public:
    // The name is copied.
    NamedEffect(const char* name, WorldObject* worldObject, bool endsOnDeath);
};
