#pragma once

#include "support/actionTestSupport.h"
#include "support/flatTerrain.h"

#include "creatures/team.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"

// A server world on flat open ground (256 x 256 units, walkable everywhere)
// with creatures of two teams. Every creature gets an "Attack" of its own
// that reaches 2 units in any direction.
class ControllerFixture : public testing::Test
{
protected:
    ControllerFixture() : mWorld(World::kServer)
    {
        mSavedMerging = gSettings.mUsePacketMerging;
        gSettings.mUsePacketMerging = false;
        mServer.mNet = &mNet;
        mServer.mWorld = &mWorld;
        mWorld.SetServer(&mServer);
        MakeFlatWalkableTerrain(mWorld, 16, 16);
        // The world's first tick only starts the clock.
        mWorld.Update(0.0f);
        mLight = mWorld.GetTeam("Light");
        mDark = mWorld.GetTeam("Dark");
    }
    ~ControllerFixture() override
    {
        // A creature deletes its controller as it leaves the world.
        for (Creature* creature : mCreatures)
        {
            if (creature->mInWorld)
            {
                mWorld.RemoveObject(creature);
            }
            creature->Release();
        }
        mWorld.SetServer(nullptr);
        gSettings.mUsePacketMerging = mSavedMerging;
    }

    Creature* AddCreature(Team* team, Vector3 position, const char* fileName = nullptr)
    {
        Creature* creature = new Creature(&mWorld);
        creature->mBaseAttributes[ATTRIBUTE_HEALTH] = 100.0f;
        creature->mBaseAttributes[ATTRIBUTE_MANA] = 100.0f;
        creature->mBaseAttributes[ATTRIBUTE_STAMINA] = 100.0f;
        creature->mBaseAttributes[ATTRIBUTE_RADIUS] = 0.5f;
        creature->mBaseAttributes[ATTRIBUTE_HEIGHT] = 2.0f;
        if (fileName != nullptr)
        {
            creature->mFileName = StringDuplicate(fileName);
        }
        // The fixture keeps the creating reference, so a test may take a
        // creature out of the world and still look at it.
        mWorld.AddObject(creature);
        creature->RecalculateAttributes();
        creature->mHealth.current = creature->mHealth.maximum;
        creature->mMana.current = creature->mMana.maximum;
        creature->mStamina.current = creature->mStamina.maximum;
        creature->SetTeam(team);
        creature->SetPosition(position);
        creature->mDestination = position;
        AddAction(creature, "Attack", TARGET_ENEMY, 2.0f);
        mCreatures.push_back(creature);
        return creature;
    }

    // A prototype owned by the creature as its loader or a skill makes it.
    TestAction* AddAction(Creature* creature, const char* name, int kind, float range)
    {
        TestAction* action = new TestAction(name);
        action->mExecutor = creature;
        action->mTargetKind = kind;
        action->mRange = range;
        // Facing is the movement's business; these tests are about choices.
        action->mFacingTolerance = 4.0f;
        creature->mOwnActions.Add(action);
        if (std::strcmp(name, "Attack") != 0)
        {
            action->AddRef();
            creature->mSkillActions.Add(action);
        }
        return action;
    }

    TestAction* ActionOf(Creature* creature, const char* name)
    {
        return static_cast<TestAction*>(creature->GetAction(name));
    }

    static ActionTarget EnemyTarget(Creature* creature)
    {
        ActionTarget target;
        target.mKind = TARGET_ENEMY;
        target.mCreature = creature;
        target.mPosition = creature->mPosition;
        return target;
    }

    CapturingNetServer mNet;
    Server mServer;
    World mWorld;
    Team* mLight;
    Team* mDark;
    std::vector<Creature*> mCreatures;
    bool mSavedMerging = true;
};
