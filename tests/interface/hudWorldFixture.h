#pragma once

// A client world with the player's creature and the client sending into a
// capture, for the HUD widgets that read creatures and send requests.

#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientTestSupport.h"
#include "creatures/action.h"
#include "creatures/creature.h"
#include "platform/gui/guiManager2.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// An action whose answers the test sets; targets are judged as by any action.
class ScriptedAction : public Action
{
public:
    explicit ScriptedAction(const char* name, int targetKind = TARGET_ENEMY) : Action(name)
    {
        mTargetKind = targetKind;
        mDisplayName = name;
    }
    Action* Clone() override { return new ScriptedAction(mName, mTargetKind); }
    bool CanUse(Creature*) override { return mUsable; }
    bool IsActiveOn(Creature*) override { return mActive; }

    bool mUsable = true;
    bool mActive = false;
};

class HudWorldFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        Language::Unload();
        mSavedMerging = gSettings.mUsePacketMerging;
        gSettings.mUsePacketMerging = false;
        gClient.mNet = &mNet;
        gClient.mWorld = &mWorld;
        mPlayer = AddCreature("Aldric", "Light");
        gGlobalState.playerCharacter = mPlayer;
    }
    void TearDown() override
    {
        gGlobalState.playerCharacter = mSavedPlayer;
        gClient.mNet = nullptr;
        gClient.mWorld = nullptr;
        gSettings.mUsePacketMerging = mSavedMerging;
        Language::Unload();
        GetStorage()->SetRoot("");
    }

    Creature* AddCreature(const char* name, const char* team)
    {
        Creature* creature = new Creature(&mWorld);
        // A client world takes the server's ids; these are made up here.
        creature->mWorldId.SetNumber(++mLastNumber);
        mWorld.AddObject(creature);
        delete[] creature->mName;
        creature->mName = new char[String::TextLength(name) + 1];
        std::copy(name, name + String::TextLength(name) + 1, creature->mName);
        creature->SetTeam(mWorld.GetTeam(team));
        creature->mHealth = Pool{100.0f, 100.0f};
        creature->mMana = Pool{100.0f, 100.0f};
        creature->mStamina = Pool{100.0f, 100.0f};
        return creature;
    }
    ScriptedAction* Give(Creature* creature, const char* name, int targetKind = TARGET_ENEMY)
    {
        auto* action = new ScriptedAction(name, targetKind);
        creature->mOwnActions.Add(action);
        return action;
    }
    // The types of the messages sent since the last call.
    std::vector<int> SentTypes()
    {
        std::vector<int> types;
        for (const std::vector<uint8_t>& bytes : mNet.mSent)
            types.push_back(bytes.empty() ? -1 : bytes[0]);
        mNet.mSent.clear();
        return types;
    }
    NetPacket LastSent() const { return AsReceived(mNet.mSent.back()); }

    World mWorld{World::kClient};
    CapturingNetClient mNet;
    GUIManager2 mManager;
    Creature* mPlayer = nullptr;
    Creature* mSavedPlayer = gGlobalState.playerCharacter;
    bool mSavedMerging = true;
    uint32_t mLastNumber = 0;
};
