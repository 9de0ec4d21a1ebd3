#pragma once

#include <vector>

class AudioSample;
class Creature;
class ParticleSystem;
class World;

// Loads once per run what system/preload.xml lists (creatures, particle
// systems and, with a device, sounds), so that their files are cached before
// the first game; holds one reference to each until it is deleted.
class Preloader
{
public:
    using ProgressCallback = void (*)(World* world);

    explicit Preloader(World* world) : mWorld(world) {}
    ~Preloader();
    Preloader(const Preloader&) = delete;
    Preloader& operator=(const Preloader&) = delete;

    // The callback (may be null) is called before each item.
    void Preload(ProgressCallback callback);

    const std::vector<Creature*>& GetCreatures() const { return mCreatures; }
    const std::vector<ParticleSystem*>& GetParticleSystems() const { return mParticleSystems; }
    const std::vector<AudioSample*>& GetSounds() const { return mSounds; }

private:
    void ReportProgress();

    std::vector<ParticleSystem*> mParticleSystems;
    std::vector<AudioSample*> mSounds;
    std::vector<Creature*> mCreatures;
    World* mWorld;
    ProgressCallback mProgressCallback = nullptr;
};

// The start screen's first visit in a run: the creatures, particle systems
// and sounds of system/preload.xml are loaded under the loading screen of the
// "commonResources" step, its bar driven by the load monitor's memory of how
// long the step took last time. The preloader is kept by the client until
// shutdown, so a later visit loads nothing.
void PreloadCommonResources();
