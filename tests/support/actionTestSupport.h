/*
 * Lets tests drive a creature's actions and inspect both the events they raise and the messages
 * the server sends. The fixture wires a world, a server and a capturing transport together, then
 * gives one creature prototypes that tests can start. Clones of those prototypes run until
 * something marks them ended, while recording modifiers and callbacks log what they are told and
 * can run a hook in the middle of it. Sent messages are picked out by their first byte and decoded
 * with the readers at the end.
 */
#pragma once

#include "app/settings.h"
#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/creature.h"
#include "creatures/creatureCallback.h"
#include "platform/net/netPlayer.h"
#include "server/playerRecord.h"
#include "server/server.h"
#include "support/capturingNetServer.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// An action whose clone plays until it has ended, and which counts how often
// its prototype and its clones were started.
class TestAction : public Action
{
public:
    explicit TestAction(const char* name) : Action(name) {}
    Action* Clone() override
    {
        // The copy begins with its own start count of zero, so prototype and clone are counted
        // apart. The start result has to be carried over by hand, or a clone of a refusing
        // prototype would accept.
        TestAction* clone = new TestAction(mName);
        CopyTo(*clone);
        clone->mStartResult = mStartResult;
        return clone;
    }
    bool Start(Creature* executor, const ActionTarget& target) override
    {
        // Counted before the result is decided, so a refused start counts too. With mStartResult
        // false, StartBase is not reached at all.
        ++mStarts;
        return mStartResult && StartBase(executor, target);
    }
    bool Update(float dt) override
    {
        // Only a clone has mClonedFrom set; a prototype keeps the base class's update.
        if (mClonedFrom == nullptr)
        {
            return Action::Update(dt);
        }
        return !mEnded;
    }
    bool mStartResult = true;
    int mStarts = 0;
};

// Records every event it is told, with a hook to act while it is told.
class RecordingModifier : public ActionModifier
{
public:
    RecordingModifier() : ActionModifier("RecordingActionModifier") {}
    void OnAction(Creature* creature, int event, Action* action, void* data) override
    {
        // Stored before the hook runs, so the hook already finds this event in the list.
        mEvents.push_back({event, action, data});
        if (mHook)
        {
            mHook(creature, event, action);
        }
    }
    struct Event
    {
        int code;
        Action* action;
        void* data;
    };
    std::vector<Event> mEvents;
    std::function<void(Creature*, int, Action*)> mHook;
};

// Listens for one event code and logs the payload of the ended and query events; with resist set
// it also answers queries as resisted.
class RecordingCallback : public CreatureCallback
{
public:
    RecordingCallback(int event, bool resist = false)
        : CreatureCallback("RecordingCreatureCallback", event), mResist(resist)
    {
    }
    void Call(Creature* creature, void* data) override
    {
        ++mCalls;
        if (mEvent == CALLBACK_ACTION_ENDED)
        {
            // For this event the data points to an action pointer, not to the action itself. The
            // end reason is copied now, so later changes to the action don't alter the log.
            Action* action = *static_cast<Action**>(data);
            mEnded.push_back({action, action->mEndReason});
        }
        if (mEvent == CALLBACK_STUN_QUERY || mEvent == CALLBACK_INTERRUPT_QUERY)
        {
            ResistQuery* query = static_cast<ResistQuery*>(data);
            mSources.push_back(query->source);
            // Read before this callback sets the flag, so true means it was already resisted when
            // the query arrived here.
            mSawResisted.push_back(query->resisted);
            if (mResist)
            {
                query->resisted = true;
            }
        }
        if (mHook)
        {
            mHook(creature);
        }
    }
    bool mResist;
    int mCalls = 0;
    std::vector<std::pair<Action*, int>> mEnded;
    std::vector<std::string> mSources;
    std::vector<bool> mSawResisted;
    std::function<void(Creature*)> mHook;
};

// A server world with a server on a capturing transport and one creature
// that has "Attack", "Interact" and one skill's action, full pools of 100.
class ActionFixture : public testing::Test
{
protected:
    explicit ActionFixture(int mode = World::kServer) : mWorld(mode)
    {
        // gSettings is global to the test program, so the old value is kept for the destructor to
        // put back.
        mSavedMerging = gSettings.mUsePacketMerging;
        gSettings.mUsePacketMerging = false;
        mServer.mNet = &mNet;
        mServer.mWorld = &mWorld;
        mWorld.SetServer(&mServer);
        mCreature = AddCreature();
        mAttack = AddPrototype(mCreature, "Attack");
        mInteract = AddPrototype(mCreature, "Interact");
        mSkill = AddPrototype(mCreature, "Fireball");
    }
    ~ActionFixture() override
    {
        // The creatures leave the world (and release their actions) first.
        for (Creature* creature : mCreatures)
        {
            if (creature->mInWorld)
            {
                mWorld.RemoveObject(creature);
            }
        }
        mWorld.SetServer(nullptr);
        gSettings.mUsePacketMerging = mSavedMerging;
        if (mPlayer != nullptr)
        {
            // The record was built on the player, so it goes before the player's reference is
            // released.
            delete mPlayerRecord;
            mPlayer->Release();
        }
    }

    Creature* AddCreature()
    {
        Creature* creature = new Creature(&mWorld);
        creature->mBaseAttributes[10] = 100.0f;
        creature->mBaseAttributes[12] = 100.0f;
        creature->mBaseAttributes[14] = 100.0f;
        mWorld.AddObject(creature);
        // Drops the reference from creation; from here the creature lives by the references others
        // hold, and mCreatures is only a list of plain pointers.
        creature->Release();
        creature->RecalculateAttributes();
        mCreatures.push_back(creature);
        return creature;
    }

    // A prototype owned by the creature, as its loader or a skill makes it.
    TestAction* AddPrototype(Creature* creature, const char* name)
    {
        TestAction* action = new TestAction(name);
        action->mExecutor = creature;
        action->mTargetKind = TARGET_SELF;
        creature->mOwnActions.Add(action);
        // A skill's prototype is held by the skill's list too, so that the
        // rebuilt action list keeps it.
        if (std::strcmp(name, "Attack") != 0 && std::strcmp(name, "Interact") != 0)
        {
            // The creation reference goes with mOwnActions, so the second list needs one of its
            // own. "Fireball" ends up in both lists, "Attack" in one.
            action->AddRef();
            creature->mSkillActions.Add(action);
        }
        return action;
    }

    // Makes the creature a connected player's.
    void MakePlayer(Creature* creature)
    {
        // Meant for one creature per test, since the fixture keeps and frees a single player and
        // record.
        mPlayer = new NetPlayer();
        mPlayerRecord = new PlayerRecord(&mServer, mPlayer);
        creature->mPlayer = mPlayerRecord;
        creature->mIsPlayer = true;
    }

    ActionTarget Self() const
    {
        ActionTarget target;
        target.mKind = TARGET_SELF;
        return target;
    }

    std::vector<CapturingNetServer::Sent> SentOfType(uint8_t type) const
    {
        std::vector<CapturingNetServer::Sent> result;
        for (const CapturingNetServer::Sent& sent : mNet.Messages())
        {
            // The emptiness check must come first, as the type is read from byte 0.
            if (!sent.bytes.empty() && sent.bytes[0] == type)
            {
                result.push_back(sent);
            }
        }
        return result;
    }

    Action* Playing(unsigned index) const { return mCreature->mPlayingActions[index]; }

    // Members are destroyed in reverse order, so the world goes before the server and the server
    // before the transport it points to.
    CapturingNetServer mNet;
    Server mServer;
    World mWorld;
    std::vector<Creature*> mCreatures;
    Creature* mCreature;
    TestAction* mAttack;
    TestAction* mInteract;
    TestAction* mSkill;
    NetPlayer* mPlayer = nullptr;
    PlayerRecord* mPlayerRecord = nullptr;
    bool mSavedMerging = true;
};

inline uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at)
{
    // Lowest byte first: 78 56 34 12 gives 0x12345678. The caller must make sure four bytes exist
    // from at onwards.
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

inline float ReadF32(const std::vector<uint8_t>& bytes, size_t at)
{
    const uint32_t bits = ReadU32(bytes, at);
    float value;
    // Copies the bit pattern rather than converting the number: 0x3F800000 becomes 1.0, not
    // 1065353216.
    std::memcpy(&value, &bits, 4);
    return value;
}
