#pragma once

#include "app/settings.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "creatures/walkableGrid.h"
#include "server/gameMode.h"
#include "server/packetType.h"
#include "server/server.h"
#include "support/capturingNetServer.h"
#include "support/flatTerrain.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// A server world with a capturing transport, so tests can see which effect,
// target and creature messages the creatures send.
class ServerWorldTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mSavedMerging = gSettings.mUsePacketMerging;
        gSettings.mUsePacketMerging = false;
        mServer.mNet = &mNet;
        mServer.mWorld = &mWorld;
        mWorld.SetServer(&mServer);
        // 32 x 32 units of flat ground, walkable everywhere.
        MakeFlatWalkableTerrain(mWorld, 2, 2);
        // The world's first tick only starts the clock.
        mWorld.Update(0.0f);
    }
    void TearDown() override { gSettings.mUsePacketMerging = mSavedMerging; }

    // A creature of the world, at a place, with health and the default
    // attributes; the world holds the only reference.
    Creature* AddCreature(const Vector3& position, float health = 100.0f)
    {
        auto* creature = new Creature(&mWorld);
        // The totals a recalculation without items or modifiers gives.
        for (int i = 0; i < ATTRIBUTE_COUNT; ++i)
        {
            creature->mAttributes[i] = creature->mBaseAttributes[i];
        }
        creature->mHealth.maximum = health;
        creature->mHealth.current = health;
        creature->SetPosition(position);
        mWorld.AddObject(creature);
        creature->Release();
        return creature;
    }

    // Every terrain cell walkable (255) or not (0) by the level's grid;
    // cells are 2 units wide.
    void FillGrid(uint8_t value)
    {
        if (mWorld.mWalkableGrid == nullptr)
        {
            mWorld.mWalkableGrid = new WalkableGrid(mWorld.mTerrain->sizeX, mWorld.mTerrain->sizeZ);
        }
        mWorld.mWalkableGrid->FillAll(value);
    }

    // Ground rising by slope units per unit along +x.
    void Slope(float slope)
    {
        Terrain& terrain = *mWorld.mTerrain;
        for (uint32_t z = 0; z < terrain.sizeZ; ++z)
        {
            for (uint32_t x = 0; x < terrain.sizeX; ++x)
            {
                terrain.mHeights[terrain.SampleIndex(x, z)] = int16_t(std::lround(slope * 2.0f * float(x) * 100.0f));
            }
        }
    }

    void Tick(float dt, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            mWorld.Update(dt);
        }
    }

    // The message types sent so far, in order; the record is emptied.
    std::vector<int> TakeTypes()
    {
        std::vector<int> types;
        for (const CapturingNetServer::Sent& sent : mNet.Messages())
        {
            if (sent.bytes[0] != PACKET_WORLD_SNAPSHOT)
            {
                types.push_back(sent.bytes[0]);
            }
        }
        mNet.mSent.clear();
        return types;
    }

    // The effect names of the add (36) or remove (37) messages so far.
    std::vector<std::string> EffectNames(int type)
    {
        std::vector<std::string> names;
        for (const CapturingNetServer::Sent& sent : mNet.Messages())
        {
            if (sent.bytes[0] == type)
            {
                names.emplace_back(reinterpret_cast<const char*>(sent.bytes.data()) + 5);
            }
        }
        return names;
    }

    CapturingNetServer mNet;
    Server mServer;
    World mWorld{World::kServer};
    bool mSavedMerging = true;
};

// An effect that counts its updates and can be told to refuse its start.
class ProbeEffect : public Effect
{
public:
    ProbeEffect(const char* name, WorldObject* carrier) : Effect(name, carrier, nullptr) {}
    bool Update(float dt) override
    {
        ++mUpdates;
        if (mRefuse)
        {
            return false;
        }
        return Effect::Update(dt);
    }
    int mUpdates = 0;
    bool mRefuse = false;
};

// A game mode that only records the kills it is told about.
class KillRecorder : public GameMode
{
public:
    explicit KillRecorder(World* world) : GameMode(world, "Test") {}
    void Update(float) override {}
    void OnPlayerJoin(Creature*) override {}
    void OnPlayerLeave(Creature*) override {}
    void OnCreatureKilled(Creature* victim, Creature* killer, Action* action) override
    {
        mKills.push_back({victim, killer, action});
    }
    bool CanUseAction(Creature*, Action*) override { return true; }
    void OnCreatureRevived(Creature*, Creature*) override {}
    void GetStartingPosition(Creature*, Vector3*, float*) override {}
    void HandlePacket(NetPlayer*, NetPacket*) override {}
    void ShowOverlay() override {}
    void HideOverlay() override {}

    struct Kill
    {
        Creature* victim;
        Creature* killer;
        Action* action;
    };
    std::vector<Kill> mKills;
};
