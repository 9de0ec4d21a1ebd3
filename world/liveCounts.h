#pragma once

#include <atomic>

// Process-wide counts of live instances, one per class of world object,
// effect, bonus modifier and creature callback. Each class's constructors
// raise its count and its destructor lowers it; a world prints them when it
// is deleted, so leaks show up in the log. Server threads and the client
// create objects at the same time, hence atomics.
extern std::atomic<int> gLiveWorldObjects;
extern std::atomic<int> gLiveCreatures;
extern std::atomic<int> gLiveEffects;
extern std::atomic<int> gLiveCreatureCallbacks;
extern std::atomic<int> gLiveBonusModifiers;
extern std::atomic<int> gLiveEffectAreas;
extern std::atomic<int> gLiveCameraShakes;
extern std::atomic<int> gLiveProjectileVisuals;
extern std::atomic<int> gLivePositionedSounds;
extern std::atomic<int> gLiveParticleSystemObjects;
extern std::atomic<int> gLiveRelics;
extern std::atomic<int> gLiveCompoundObjects;
extern std::atomic<int> gLiveCompoundObjectParts;
