/*
 * Hands the name to Effect with no source and stores whether death ends it.
 */
#include "skills/namedEffect.h"

NamedEffect::NamedEffect(const char* name, WorldObject* worldObject, bool endsOnDeath)
    : Effect(name, worldObject, nullptr)
{
    mEndsOnDeath = endsOnDeath;
}
