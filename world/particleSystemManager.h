#pragma once

#include "util/array.h"

#include <cstdint>

class Device3D;
class ParticleSystem;
class World;

// The cache of loaded particle systems. Every user gets a clone; the cached
// prototypes are never updated or drawn. With the setting
// useParticleSystemCache off, every load reads the file again. The
// prototypes hold the textures and meshes of the device they were loaded
// with: once that device has gone, or another one has taken its place, they
// are forgotten at the next load and read again for the device of the day.
class ParticleSystemManager
{
public:
    ParticleSystemManager() = default;
    ~ParticleSystemManager();
    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

    // A clone of the file's system for the world (not yet in it); null when
    // the file does not load, and null when only the cache is to be warmed.
    // The cache has no lock: it is the client's, used by the thread of its
    // world. A server world (on a thread of its own, and drawing nothing)
    // gets null without the cache or the file being touched.
    ParticleSystem* Load(World* world, const char* fileName, bool cacheOnly);
    // Releases every cached system.
    void Clear();
    unsigned GetCachedCount() const { return mEntries.Size(); }

private:
    struct Entry
    {
        ParticleSystem* mSystem;
        char* mName;
        unsigned mHash;
    };
    Array<Entry> mEntries;
    // The device the entries were loaded with.
    Device3D* mDevice = nullptr;
    uint64_t mDeviceSerial = 0;
};

extern ParticleSystemManager gParticleSystemManager;
