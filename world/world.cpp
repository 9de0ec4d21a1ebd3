#include "world/world.h"
#include "world/creatureGrid.h"
#include "world/water.h"

#include "app/application.h"
#include "app/settings.h"
#include "creatures/creature.h"
#include "creatures/creaturePrefetch.h"
#include "creatures/team.h"
#include "creatures/walkableGrid.h"
#include "util/format.h"
#include "util/log.h"
#include "util/timer.h"
#include "world/compoundObject.h"
#include "world/gameMode.h"
#include "world/globalState.h"
#include "world/levelEditor.h"
#include "world/liveCounts.h"
#include "world/serverInterface.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/worldMusic.h"
#include "world/worldObject.h"

#include <cassert>
#include <cmath>
#include <cstring>

SkyDomeSettings::SkyDomeSettings()
    : mFogColor(gSettings.mFogColor), mFogStart(gSettings.mFogStart), mFogEnd(gSettings.mFogEnd), mNoWater(false),
      mNoSkyDome(false), mNoClouds(false), mSkyDomeTexture(StringDuplicate("system/textures/skyDome.dds")),
      mSkyDome(StringDuplicate("system/meshes/skydome.itlb"))
{
    for (int i = 0; i < 4; ++i)
    {
        mAmbience[i] = gSettings.mAmbience[i];
        mLightColor[i] = gSettings.mLightColor[i];
    }
}

SkyDomeSettings::~SkyDomeSettings()
{
    delete[] mSkyDomeTexture;
    delete[] mSkyDome;
}

World::World(int mode)
    : mGameMode(nullptr), mWorldIdCounter(0), mLocalIndexCounter(0), mMode(mode), mLevelName(StringDuplicate("")),
      mGameVariant(nullptr), mCreatureGrid(new CreatureGrid), mLightDirection(0, -1, 0), mLightPosition(0, 0, 0),
      mServer(nullptr), mLoading(false), mObjectsLoadTime(0), mMusicLoadTime(0), mTerrainLoadTime(0), mFrameCounter(0),
      mTime(0.0), mRawTime(0.0), mTimeStep(0.0f), mProfileCounters{}, mTerrain(nullptr), mWalkableGrid(nullptr),
      mMusic(nullptr), mUnknownIdWarnings(0)
{
    if (mode != kServer && gGlobalState.clientMode == GlobalState::kNetworkGame && gSettings.mPlayMusic)
    {
        mMusic = new WorldMusic();
    }
    if (mode != kServer)
    {
        mWater = new Water(this);
    }
}

World::~World()
{
    // The editor's history points into its world and terrain. Server worlds
    // are never edited, and they end on their own threads, away from the
    // editor's state.
    if (mMode != kServer)
    {
        gLevelEditor.ForgetEditsOf(this, mTerrain);
    }

    delete mWater;
    mWater = nullptr;
    mCreatureGrid->Deactivate();
    // Actions and effects end while the game mode is still there to count
    // the kills and ends they cause; only then do the rules go.
    for (unsigned i = 0; i < mCreatures.Size(); ++i)
    {
        mCreatures[i]->EndActionsAndEffects();
    }
    delete mGameMode;
    mGameMode = nullptr;

    // Whatever still holds one of our objects from outside (an effect of a
    // creature on another creature, a pointer kept by the interface) must not
    // keep it alive past the world it belongs to: such survivors are kept
    // alive through the unregistering below and destroyed afterwards.
    Array<WorldObject*> survivors;
    auto unregister = [&survivors](WorldObject* object)
    {
        object->OnRemovedFromWorld();
        if (object->GetNumReferences() != 1)
        {
            for (int i = 0; i < 10; ++i)
            {
                object->AddRef();
            }
            survivors.Add(object);
        }
        object->mInWorld = false;
        object->Release();
    };
    for (Creature* creature : mCreatures)
    {
        unregister(creature);
    }
    mCreatures.Clear();
    for (WorldObject* object : mObjects)
    {
        unregister(object);
    }
    mObjects.Clear();
    // Effect areas hold a reference like every registered object; they go
    // with the world too.
    for (WorldObject* area : mEffectAreas)
    {
        unregister(area);
    }
    mEffectAreas.Clear();
    mMapIconObjects.Clear();
    mInteractiveObjects.Clear();
    mPendingRemovals.Clear();

    for (Team* team : mTeams)
    {
        team->Release();
    }
    mTeams.Clear();
    delete[] mLevelName;
    delete[] mGameVariant;
    delete mWalkableGrid;
    mWalkableGrid = nullptr;
    delete mTerrain;
    mTerrain = nullptr;
    delete mMusic;
    mMusic = nullptr;

    for (WorldObject* survivor : survivors)
    {
        while (survivor->Release() != 0)
        {
        }
    }
    delete mCreatureGrid;
    mCreatureGrid = nullptr;

    LogInfo("World deleted (%s). C: %u (E: %u, CC: %u, BM: %u), WO: %u (A: %u, SH: %u, PR: %u, S: %u, PAC: %u, R: "
            "%u). COMP: %u (%u parts).",
            mMode == kServer ? "Server" : "Client", unsigned(gLiveCreatures.load()), unsigned(gLiveEffects.load()),
            unsigned(gLiveCreatureCallbacks.load()), unsigned(gLiveBonusModifiers.load()),
            unsigned(gLiveWorldObjects.load()), unsigned(gLiveEffectAreas.load()), unsigned(gLiveCameraShakes.load()),
            unsigned(gLiveProjectileVisuals.load()), unsigned(gLivePositionedSounds.load()),
            unsigned(gLiveParticleSystemObjects.load()), unsigned(gLiveRelics.load()),
            unsigned(gLiveCompoundObjects.load()), unsigned(gLiveCompoundObjectParts.load()));
}

void World::AddObject(WorldObject* worldObject)
{
    assert(worldObject && "World::AddObject doesn't accept NULL references");
    assert(worldObject->mWorldId.GetType() != WorldId::Type::UNKNOWN &&
           "worldObject->mWorldId.GetType() != WorldId::Type::UNKNOWN");

    if (mMode == kServer)
    {
        uint32_t id = mWorldIdCounter;
        assert(id < 0x00FFFFFF && "id < 0x00FFFFFF");
        worldObject->mWorldId.SetNumber(id);
        ++mWorldIdCounter;
        assert(mWorldIdCounter < 0x00ffffff && "mWorldIdCounter < 0x00ffffff");
    }
    else
    {
        worldObject->mLocalIndex = int32_t(mLocalIndexCounter);
        ++mLocalIndexCounter;
    }

    worldObject->AddRef();
    worldObject->mInWorld = true;
    if (!mLoading)
    {
        worldObject->mAddedAtRunTime = true;
    }

    uint8_t type = worldObject->mWorldId.GetType();
    if (type == WorldId::CREATURE)
    {
        mCreatures.Add(static_cast<Creature*>(worldObject));
        mCreatureGrid->Add(static_cast<Creature*>(worldObject));
        return;
    }
    if (type == WorldId::EFFECT_AREA)
    {
        mEffectAreas.Add(worldObject);
        return;
    }

    if (worldObject->mAddedAtRunTime && type == WorldId::COMPOUND_OBJECT && mServer != nullptr)
    {
        mServer->BroadcastCreateObject(static_cast<CompoundObject*>(worldObject));
    }
    mObjects.Add(worldObject);
    if (worldObject->mIsInteractive)
    {
        mInteractiveObjects.Add(worldObject);
    }
    if (worldObject->mHasMapIcon)
    {
        mMapIconObjects.Add(worldObject);
    }
    UpdateObjectPatches(worldObject);
    worldObject->OnAddedToWorld();
}

void World::RemoveObject(WorldObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    uint8_t type = object->mWorldId.GetType();
    bool wasListed;
    if (type == WorldId::CREATURE)
    {
        mCreatureGrid->Remove(static_cast<Creature*>(object));
        wasListed = mCreatures.Remove(static_cast<Creature*>(object));
    }
    else if (type == WorldId::EFFECT_AREA)
    {
        wasListed = mEffectAreas.Remove(object);
    }
    else
    {
        wasListed = mObjects.Remove(object);
    }
    if (!wasListed)
    {
        return;
    }

    object->OnRemovedFromWorld();

    if (object->mIsInteractive)
    {
        if (type == WorldId::COMPOUND_OBJECT)
        {
            for (Creature* creature : mCreatures)
            {
                creature->SetInteractivity(static_cast<CompoundObject*>(object), false);
            }
        }
        mInteractiveObjects.Remove(object);
        for (Creature* creature : mCreatures)
        {
            if (creature->mTarget.Get() == object)
            {
                creature->SetTarget(nullptr, true);
            }
        }
    }

    if (object->mAddedAtRunTime && type == WorldId::COMPOUND_OBJECT && mServer != nullptr)
    {
        mServer->BroadcastDestroyObject(object);
    }
    if (object->mHasMapIcon)
    {
        mMapIconObjects.Remove(object);
    }
    // The patches must not keep pointing at an object that may now go.
    for (TerrainPatch* patch : object->mPatches)
    {
        patch->mObjects.Remove(object);
    }
    if (object->mCastsShadow)
    {
        for (TerrainPatch* patch : object->mShadowPatches)
        {
            patch->mShadowCasters.Remove(object);
        }
        object->mShadowPatches.Clear();
    }

    object->mInWorld = false;
    object->Release();
}

WorldObject* World::GetObject(WorldId id)
{
    uint8_t type = id.GetType();
    if (type == WorldId::UNKNOWN)
    {
        if (mUnknownIdWarnings < kMaxUnknownIdWarnings)
        {
            ++mUnknownIdWarnings;
            LogWarning("World::GetObject, worldId with UNKNOWN type requested (%u)", id.GetNumber());
        }
    }
    else if (type == WorldId::CREATURE)
    {
        for (Creature* creature : mCreatures)
        {
            if (creature->mWorldId == id)
            {
                return creature;
            }
        }
        return nullptr;
    }
    for (WorldObject* object : mObjects)
    {
        if (object->mWorldId == id)
        {
            return object;
        }
    }
    return nullptr;
}

Creature* World::FindCreatureByName(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (Creature* creature : mCreatures)
    {
        if (creature->mName != nullptr && String::TextEqualsNoCase(creature->mName, name))
        {
            return creature;
        }
    }
    return nullptr;
}

Team* World::GetTeam(const char* name)
{
    const char* wanted = name != nullptr ? name : "";
    for (Team* team : mTeams)
    {
        if (strcmp(team->GetName(), wanted) == 0)
        {
            return team;
        }
    }
    Team* team = new Team(wanted);
    mTeams.Add(team);
    return team;
}

void World::GetTimeText(String& out) const
{
    FormatTime(float(mTime), out);
}

namespace
{
// With many creatures their updates wait on memory: the creatures ahead in
// the list are asked for in steps, the first step for the one furthest
// ahead and two creatures between steps, time enough for the blocks of one
// step to arrive before the next reads them (see creatures/creaturePrefetch.h).
template <class Prefetch> void PrefetchCreaturesAhead(const Array<Creature*>& creatures, unsigned i, Prefetch prefetch)
{
    for (int step = 0; step < kCreaturePrefetchSteps; ++step)
    {
        const unsigned ahead = i + 2 * unsigned(kCreaturePrefetchSteps - step);
        if (ahead < creatures.Size())
        {
            prefetch(creatures[ahead], step);
        }
    }
}
} // namespace

void World::Update(float dt)
{
    for (uint32_t& counter : mProfileCounters)
    {
        counter = 0;
    }
    mTimeStep = dt;
    if (mFrameCounter != 0)
    {
        mTime += dt;
        mRawTime += dt;
        double k = 2.0 * dt;
        k = k < 0.0 ? 0.0 : (k > 1.0 ? 1.0 : k);
        mTime = (1.0 - k) * mTime + k * mRawTime;
        if (std::fabs(mTime - mRawTime) > 0.15)
        {
            mTime = mRawTime;
        }
    }
    else
    {
        mTimeStep = 0.0f;
    }
    ++mFrameCounter;

    if (mMusic != nullptr)
    {
        mMusic->Update(mTimeStep);
    }

    // Within the tick every move and radius change refiles its creature, so
    // the neighbour queries of the tick can trust the grid; outside it
    // positions may be written directly and the queries scan.
    mCreatureGrid->Rebuild(mCreatures);

    // Updates may register or remove objects (a skill placing a trap, a mode
    // taking a player out): the loops read the list's size afresh and never
    // hold a pointer into its buffer across a call.
    for (unsigned i = 0; i < mCreatures.Size(); ++i)
    {
        PrefetchCreaturesAhead(mCreatures, i, PrefetchCreatureForTimes);
        mCreatures[i]->AdvanceActionAndEffectTimes(mTimeStep);
    }
    for (unsigned i = 0; i < mCreatures.Size(); ++i)
    {
        PrefetchCreaturesAhead(mCreatures, i, PrefetchCreatureForUpdate);
        Creature* creature = mCreatures[i];
        if (!creature->Update(mTimeStep) && creature->mRemovedTime == -1.0f)
        {
            if (mServer != nullptr)
            {
                mServer->SendDestroyCreature(nullptr, creature);
            }
            creature->mRemovedTime = float(mTime);
        }
        creature->mLastUpdateTime = mTime;
    }
    for (unsigned i = 0; i < mCreatures.Size(); ++i)
    {
        if (i + 4 < mCreatures.Size())
        {
            __builtin_prefetch(&mCreatures[i + 4]->mInterruptedActions);
        }
        mCreatures[i]->RefundInterruptedActions();
    }
    for (unsigned i = 0; i < mEffectAreas.Size(); ++i)
    {
        WorldObject* area = mEffectAreas[i];
        if (!area->Update(mTimeStep))
        {
            mPendingRemovals.Add(area);
        }
    }
    for (unsigned i = 0; i < mObjects.Size(); ++i)
    {
        WorldObject* object = mObjects[i];
        if (!object->Update(mTimeStep))
        {
            assert(!mPendingRemovals.Contains(object) && "false && \"object already scheduled for delete\"");
            mPendingRemovals.Add(object);
        }
        object->mLastUpdateTime = mTime;
    }
    for (Creature* creature : mCreatures)
    {
        if (creature->mRemovedTime != -1.0f && mTime > double(creature->mRemovedTime) + 1.0)
        {
            mPendingRemovals.Add(creature);
        }
    }
    // A removal may destroy the object; the list itself only holds the
    // pointers until then.
    for (unsigned i = 0; i < mPendingRemovals.Size(); ++i)
    {
        RemoveObject(mPendingRemovals[i]);
    }
    mPendingRemovals.Clear();

    if (mGameMode != nullptr)
    {
        uint64_t start = Timer::ReadCounter();
        mGameMode->Update(mTimeStep);
        mProfileCounters[4] += uint32_t(Timer::ReadCounter() - start);
    }
    mCreatureGrid->Deactivate();
}
