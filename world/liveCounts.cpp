/*
 * Gives the live-instance counters their storage, each starting at zero; as atomics initialised
 * from constants, they are ready before any constructor of a global object can raise them.
 */
#include "world/liveCounts.h"

std::atomic<int> gLiveWorldObjects{0};
std::atomic<int> gLiveCreatures{0};
std::atomic<int> gLiveEffects{0};
std::atomic<int> gLiveCreatureCallbacks{0};
std::atomic<int> gLiveBonusModifiers{0};
std::atomic<int> gLiveEffectAreas{0};
std::atomic<int> gLiveCameraShakes{0};
std::atomic<int> gLiveProjectileVisuals{0};
std::atomic<int> gLivePositionedSounds{0};
std::atomic<int> gLiveParticleSystemObjects{0};
std::atomic<int> gLiveRelics{0};
std::atomic<int> gLiveCompoundObjects{0};
std::atomic<int> gLiveCompoundObjectParts{0};
