#include "support/skillHarness.h"

#include "skills/prowler/callCompanion.h"
#include "skills/prowler/sacrifice.h"
#include "skills/prowler/shriek.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
constexpr const char* kCallLevel = R"(<level castingTime="0.1" cooldown="30" manaCost="0" attackRange="8" )"
                                   R"(attacksPerSecond="0.5" health="200"/>)";
constexpr const char* kSacrificeLevel = R"(<level castingTime="0.1" manaCost="20" range="30" damage="30" )"
                                        R"(flightTime="0.3" damageBonusPerPetHealth="0.5"/>)";

// A pet file of the scratch folder: the game's own one needs its models.
void WritePetFile()
{
    std::filesystem::create_directories("data/creatures");
    std::ofstream("data/creatures/ProwlerPet.xml")
        << R"(<creature version="4.0" id="ProwlerPet" name="Companion" ai="ProwlerPet" radii="0.45" height="1" )"
           R"(attackRating="40" defenceRating="30" attackSpeed="1" movementSpeed="5" rotationSpeed="540" )"
           R"(health="250" stamina="100" unarmedDamage="14"><body id="Light"/></creature>)";
}

class ProwlerCompanion : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        WritePetFile();
        mProwler = AddCreature(Vector3(10, 0, -10), "Light");
        mEnemy = AddCreature(Vector3(10, 0, -20), "Dark");
        mProwler->SetRotation(3.1415927f);
        MakePlayer(mProwler);
    }

    void TearDown() override
    {
        std::filesystem::remove("data/creatures/ProwlerPet.xml");
        SkillHarness::TearDown();
    }

    CallCompanionAction* LearnCall(const char* level = kCallLevel)
    {
        auto* skill = static_cast<CallCompanion*>(Learn(mProwler, "CallCompanion", level, 1));
        return skill != nullptr ? skill->mAction : nullptr;
    }

    template <class T> T* LearnAction(const char* name, const char* level)
    {
        Skill* skill = Learn(mProwler, name, level, 1);
        return skill != nullptr && mProwler->mSkillActions.Size() > 0
                   ? dynamic_cast<T*>(mProwler->mSkillActions[mProwler->mSkillActions.Size() - 1])
                   : nullptr;
    }

    // Calls the pet and waits for it.
    Creature* Summon(CallCompanionAction* call)
    {
        ActionTarget self;
        self.mKind = TARGET_SELF;
        self.mCreature = mProwler;
        EXPECT_TRUE(mProwler->UseAction(call, self, -1));
        // Past the casting and the call's own action lock.
        Tick(20);
        CallCompanionAction* playing = PlayingCall();
        return playing != nullptr ? playing->mPet.Get() : nullptr;
    }

    CallCompanionAction* PlayingCall()
    {
        return dynamic_cast<CallCompanionAction*>(mProwler->GetPlayingAction("CallCompanion", -1));
    }

    ActionTarget AtEnemy()
    {
        ActionTarget target;
        target.mKind = TARGET_ENEMY;
        target.mCreature = mEnemy;
        return target;
    }

    ActionTarget AtPoint(const Vector3& point, float radius = 3.0f)
    {
        ActionTarget target;
        target.mKind = TARGET_AREA;
        target.mPosition = point;
        target.mRadius = radius;
        target.mDirection = 0.0f;
        return target;
    }

    // The texts of the messages the Prowler's player was shown, with their
    // colours.
    std::vector<std::pair<uint32_t, std::string>> ShownMessages()
    {
        std::vector<std::pair<uint32_t, std::string>> shown;
        for (const Message& message : MessagesOf(PACKET_SYSTEM_MESSAGE))
        {
            if (message.bytes.size() < 5)
            {
                continue;
            }
            uint32_t colour = 0;
            std::memcpy(&colour, message.bytes.data() + 1, 4);
            std::string text(message.bytes.begin() + 5, message.bytes.end());
            shown.emplace_back(colour, text);
        }
        return shown;
    }

    bool WasShown(const char* text)
    {
        for (const auto& [colour, shown] : ShownMessages())
        {
            if (shown.find(text) != std::string::npos)
            {
                return colour == 0xFFFF0000u;
            }
        }
        return false;
    }

    Creature* mProwler = nullptr;
    Creature* mEnemy = nullptr;
};
} // namespace

TEST_F(ProwlerCompanion, ThePetSkillsAreRefusedWithoutACallAndTooClose)
{
    auto* sacrifice = LearnAction<SacrificeAction>("Sacrifice", kSacrificeLevel);
    auto* shriek =
        LearnAction<ShriekAction>("Shriek", R"(<level castingTime="0.1" manaCost="20" range="30" minRange="4"/>)");
    ASSERT_NE(sacrifice, nullptr);
    ASSERT_NE(shriek, nullptr);

    EXPECT_FALSE(mProwler->UseAction(sacrifice, AtEnemy(), -1));
    EXPECT_TRUE(WasShown("%game.ui.requiresCallCompanion%"));
    EXPECT_FALSE(mProwler->UseAction(shriek, AtPoint(mEnemy->mPosition), -1));
    // No cost beyond the refusal, nothing playing, the clients told it ended.
    EXPECT_FLOAT_EQ(mProwler->mMana.current, 200.0f);
    EXPECT_EQ(mProwler->mPlayingActions.Size(), 0u);
    EXPECT_EQ(MessagesOf(PACKET_ACTION_ENDED).size(), 2u);
    EXPECT_EQ(MessagesOf(PACKET_SET_COOLDOWN).size(), 2u);

    ASSERT_NE(Summon(LearnCall()), nullptr);
    mMessages.clear();
    // Closer than the shriek's minimum range: refused for being too close.
    EXPECT_FALSE(mProwler->UseAction(shriek, AtPoint(mProwler->mPosition + Vector3(0, 0, -2)), -1));
    EXPECT_TRUE(WasShown("%game.ui.targetTooClose%"));
    EXPECT_FALSE(WasShown("%game.ui.requiresCallCompanion%"));
    EXPECT_TRUE(mProwler->UseAction(shriek, AtPoint(mEnemy->mPosition), -1));
}

TEST_F(ProwlerCompanion, TheCalledPetJoinsTheProwlersTeamAtItsSide)
{
    CallCompanionAction* call = LearnCall();
    ASSERT_NE(call, nullptr);
    Creature* pet = Summon(call);
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->mTeam, mProwler->mTeam);
    EXPECT_FLOAT_EQ(pet->mHealth.maximum, 200.0f);
    EXPECT_FLOAT_EQ(pet->mHealth.current, 200.0f);
    EXPECT_FALSE(pet->mTargetable);
    EXPECT_TRUE(pet->mNoCreatureCollision);
    EXPECT_TRUE(pet->mNoTerrainCollision);
    EXPECT_FLOAT_EQ(pet->mBaseAttributes[ATTRIBUTE_ATTACK_SPEED], 2.0f);
    EXPECT_TRUE(mProwler->HasEffect("CallCompanion"));
    EXPECT_FALSE(MessagesOf(PACKET_CREATE_CREATURE).empty());
    EXPECT_TRUE(call->IsActiveOn(mProwler));
    EXPECT_FALSE(call->CanUse(mProwler));

    const Vector3 offset = pet->mPosition - mProwler->mPosition;
    EXPECT_LT(Vec3Length(&offset), 1.0f);
}

TEST_F(ProwlerCompanion, EveryEndOfTheCallSendsThePetOff)
{
    struct Case
    {
        const char* what;
        void (*end)(Creature* prowler, Creature* pet, CallCompanionAction* playing);
    };
    const Case cases[] = {
        {"cancelled", [](Creature*, Creature*, CallCompanionAction* playing) { playing->End(END_DONE); }},
        {"the Prowler dies", [](Creature* prowler, Creature*, CallCompanionAction*) { prowler->Die(); }},
        {"the pet dies", [](Creature*, Creature* pet, CallCompanionAction*) { pet->Die(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mProwler = AddCreature(Vector3(20, 0, -10), "Light");
        CallCompanionAction* call = LearnCall(R"(<level castingTime="0.1" attacksPerSecond="1" health="200"/>)");
        ASSERT_NE(call, nullptr);
        SmartPointer<Creature> pet = Summon(call);
        ASSERT_NE(pet.Get(), nullptr);
        c.end(mProwler, pet.Get(), PlayingCall());
        Tick();
        EXPECT_EQ(PlayingCall(), nullptr);
        EXPECT_FALSE(mProwler->HasEffect("CallCompanion"));
        if (pet->IsAlive())
        {
            // A living pet fades for a second, then leaves the world.
            EXPECT_LE(pet->mRemovalCountdown, 1.0f);
            EXPECT_GT(pet->mRemovalCountdown, 0.0f);
        }
        Tick(40);
        EXPECT_NE(pet->mRemovedTime, -1.0f);
    }
    ExpectCountersAtZero();
}
