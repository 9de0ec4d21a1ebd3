/*
 * Follows what a Templar's helping skills report and what they leave behind. A log and a game mode
 * that merely record are hung into the harness's world, so casts started with UseAction and
 * advanced by Tick turn up as entries in mEvents and mRevivals, which the tests read back. The
 * last test piles several lasting effects on one creature, ends them by death, by removal from the
 * world or by running out, and checks after each that modifiers, blade and counters are gone.
 */
#include "support/skillHarness.h"

#include "skills/templar/angelicArmor.h"
#include "skills/templar/bash.h"
#include "skills/templar/cure.h"
#include "skills/templar/divineShield.h"
#include "skills/templar/heal.h"
#include "skills/templar/revive.h"
#include "skills/templar/seraphimBlade.h"
#include "world/gameEventLog.h"
#include "world/gameMode.h"

#include <string>
#include <vector>

namespace
{
// The match's log as far as support goes.
class SupportLog : public GameEventLog
{
public:
    // The skill name is copied into a std::string, so the entry stays good whatever becomes of the
    // caller's pointer. The unnamed float is dropped.
    void AddSupportEvent(float, int supporter, const char* skill, unsigned score) override
    {
        mEvents.push_back({supporter, skill, score});
    }
    struct Event
    {
        int supporter;
        std::string skill;
        unsigned score;
    };
    std::vector<Event> mEvents;
};

// A mode that only hears of revivals.
class RevivalMode : public GameMode
{
public:
    // The mode borrows the log and does not own it; setting mGameLog is what leads support credits
    // into mEvents.
    RevivalMode(World* world, GameEventLog* log) : GameMode(world, "Test") { mGameLog = log; }
    void Update(float) override {}
    void OnPlayerJoin(Creature*) override {}
    void OnPlayerLeave(Creature*) override {}
    void OnCreatureKilled(Creature*, Creature*, Action*) override {}
    // Saying yes to everything means that a use refused in these tests was refused by the skill or
    // the creature, not by the mode.
    bool CanUseAction(Creature*, Action*) override { return true; }
    // The revived creature is stored first and its reviver second; the revival test reads the pair
    // in that order.
    void OnCreatureRevived(Creature* creature, Creature* reviver) override { mRevivals.push_back({creature, reviver}); }
    void GetStartingPosition(Creature*, Vector3*, float*) override {}
    void HandlePacket(NetPlayer*, NetPacket*) override {}
    void ShowOverlay() override {}
    void HideOverlay() override {}

    std::vector<std::pair<Creature*, Creature*>> mRevivals;
};

class TemplarSupport : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mMode = new RevivalMode(&mWorld, &mLog);
        // Credits and revivals travel through the world's mode, so it is in place before the first
        // creature is added.
        mWorld.mGameMode = mMode;
        mTemplar = AddCreature(Vector3(16, 0, -16), "Light");
        // An id that is easy to recognise: the aura test expects the log to name 7 as the
        // supporter.
        mTemplar->mCharacterId = 7;
    }

    Action* LearnAction(Creature* creature, const char* name, const char* level)
    {
        Learn(creature, name, level, 1);
        creature->RecalculateAttributes();
        return creature->GetAction(name);
    }

    // The caster is mTemplar whatever action is passed, so a test with another caster has to build
    // its own aim and call UseAction itself.
    bool Use(Action* action, Creature* target, int kind)
    {
        ActionTarget aim;
        aim.mKind = kind;
        aim.mCreature = target;
        return mTemplar->UseAction(action, aim, -1);
    }

    SupportLog mLog;
    RevivalMode* mMode = nullptr;
    Creature* mTemplar = nullptr;
};
} // namespace

TEST_F(TemplarSupport, EachHelpingCastIsCreditedOnlyWhenItHelpsSomeoneElse)
{
    Creature* ally = AddCreature(Vector3(16, 0, -18), "Light");
    struct Case
    {
        const char* name;
        const char* level;
        bool onSelf;
        // The number of log entries the cast must leave: 1 for help given to someone else, 0 for
        // help to oneself or for no help.
        size_t credited;
    };
    // The two cures differ only in their count. With 0 nothing is left over, so no immunity
    // follows and no credit. With 2 and nothing on the ally to cure, the count is left, so the
    // ally gets the immunity and the cast is credited.
    const Case cases[] = {
        {"Heal", R"(<level castingTime="0" range="10" instantEffect="10"/>)", false, 1},
        {"Heal", R"(<level castingTime="0" range="10" instantEffect="10"/>)", true, 0},
        {"DivineShield", R"(<level castingTime="0" range="10" health="10" duration="1"/>)", false, 1},
        {"DivineShield", R"(<level castingTime="0" range="10" health="10" duration="1"/>)", true, 0},
        // A cure that used its whole count leaves no immunity and is no help.
        {"Cure", R"(<level castingTime="0" range="10" numberOfEffectsToCure="0" immunityDuration="1"/>)", false, 0},
        {"Cure", R"(<level castingTime="0" range="10" numberOfEffectsToCure="2" immunityDuration="1"/>)", false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.onSelf ? " on oneself" : " on an ally"));
        // A fresh caster for each case keeps skills and cooldowns of earlier cases out of the way.
        // It stands where the last one stood; that one is marked dead at the foot of the loop.
        Creature* templar = AddCreature(Vector3(6, 0, -6), "Light");
        Creature* target = c.onSelf ? templar : ally;
        Learn(templar, c.name, c.level, 1);
        templar->RecalculateAttributes();
        // Emptied before the cast, so the size and entry 0 read below belong to this case alone.
        mLog.mEvents.clear();
        ActionTarget aim;
        aim.mKind = c.onSelf ? TARGET_SELF : TARGET_FRIEND;
        aim.mCreature = target;
        ASSERT_TRUE(templar->UseAction(templar->GetAction(c.name), aim, -1));
        Tick(2);
        ASSERT_EQ(mLog.mEvents.size(), c.credited);
        if (c.credited != 0)
        {
            EXPECT_EQ(mLog.mEvents[0].skill, c.name);
            EXPECT_EQ(mLog.mEvents[0].score, 1u);
        }
        templar->mState = STATE_DEAD;
    }
}

TEST_F(TemplarSupport, AnAuraCreditsEveryoneItReachedButTheTemplar)
{
    // The outer two allies stand about 2.8 from the Templar and the middle one 2, all well inside
    // the range of 8.
    for (float x : {14.0f, 18.0f, 16.0f})
    {
        AddCreature(Vector3(x, 0, -18), "Light");
    }
    Action* aura = LearnAction(mTemplar, "AngelicArmor",
                               R"(<level castingTime="0" cooldown="1" range="8" armorBonus="1" maxArmorBonus="1")"
                               R"( duration="1" percentOfActiveEffectForSelf="1"/>)");
    ASSERT_TRUE(Use(aura, mTemplar, TARGET_SELF));
    Tick(45);
    EXPECT_FALSE(mTemplar->HasPlayingAction("AngelicArmor"));
    // The whole aura makes one entry whose score is the number of allies helped. The Templar has a
    // share in the effect but is not counted, hence 3 and not 4.
    ASSERT_EQ(mLog.mEvents.size(), 1u);
    EXPECT_EQ(mLog.mEvents[0].supporter, 7);
    EXPECT_EQ(mLog.mEvents[0].score, 3u);
}

TEST_F(TemplarSupport, ARevivalIsToldToTheModeAndCredited)
{
    Creature* fallen = AddCreature(Vector3(16, 0, -18), "Light");
    fallen->mState = STATE_DEAD;
    Action* revive =
        LearnAction(mTemplar, "Revive", R"(<level castingTime="0.2" range="5" percentHealthAfterRevive="0.2"/>)");
    ASSERT_TRUE(Use(revive, fallen, TARGET_FRIEND));
    Tick(10);
    EXPECT_TRUE(fallen->IsAlive());
    // The revival is reported twice over, by separate calls: OnCreatureRevived tells the mode, and
    // AddSupportEvent tells the log.
    ASSERT_EQ(mMode->mRevivals.size(), 1u);
    EXPECT_EQ(mMode->mRevivals[0].first, fallen);
    EXPECT_EQ(mMode->mRevivals[0].second, mTemplar);
    ASSERT_EQ(mLog.mEvents.size(), 1u);
    EXPECT_EQ(mLog.mEvents[0].skill, "Revive");
    // Without invulnerability none is given.
    EXPECT_EQ(fallen->GetEffect("Invulnerable", nullptr), nullptr);
}

TEST_F(TemplarSupport, EveryEndLeavesNoCounterModifierOrHookBehind)
{
    // The Templar carries a blade, an aura and a shield, and has stunned an
    // enemy; then one of the ways out ends it all.
    enum End
    {
        DEATH,
        LEAVING,
        EXPIRY,
    };
    for (End end : {DEATH, LEAVING, EXPIRY})
    {
        // The trace prints the enum's number: 0 is death, 1 leaving, 2 expiry.
        SCOPED_TRACE(int(end));
        Creature* templar = AddCreature(Vector3(6, 0, -6), "Light");
        GiveWeapon(templar, WEAPON_MELEE);
        templar->SetRotation(3.1415927f);
        // This Bash has a range of 0, so the enemy must stand close, and on the side to which the
        // half turn faces the Templar.
        Creature* enemy = AddCreature(Vector3(6, 0, -7), "Dark");
        Learn(templar, "Bash",
              R"(<level castingTime="0" range="0" stunDuration="1" seraphimBladeMaxNumberOfUses="3")"
              R"( seraphimBladeNumberOfExtraUses="3" seraphimBladePercentAttackSpeedBonus="0.2"/>)",
              1);
        Learn(templar, "Heroism",
              R"(<level castingTime="0" range="8" attackSpeedBonus="0.1" maxAttackSpeedBonus="0.1" duration="1"/>)", 1);
        Learn(templar, "DivineShield", R"(<level castingTime="0" range="8" health="50" duration="1"/>)", 1);
        templar->RecalculateAttributes();
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = enemy;
        // Bash comes first because it needs the enemy; its hit brings both the stun and the blade.
        // The two skills that follow are cast on the Templar itself.
        ASSERT_TRUE(templar->UseAction(templar->GetAction("Bash"), aim, -1));
        Tick();
        aim.mKind = TARGET_SELF;
        aim.mCreature = templar;
        // The lock left by the last use is cleared by hand. Waiting for it would eat into effects
        // that last only 1 second, and they have to overlap.
        templar->mActionLockTime = 0.0f;
        ASSERT_TRUE(templar->UseAction(templar->GetAction("Heroism"), aim, -1));
        Tick();
        templar->mActionLockTime = 0.0f;
        ASSERT_TRUE(templar->UseAction(templar->GetAction("DivineShield"), aim, -1));
        Tick();
        // Proves that everything is running before it is ended. Otherwise an effect that never
        // started would pass the zero checks further down.
        ASSERT_NE(FindSeraphimBlade(templar), nullptr);
        ASSERT_NE(enemy->GetEffect("Stun", nullptr), nullptr);
        EXPECT_GE(templar->mActionModifiers.Size(), 3u);
        switch (end)
        {
        case DEATH:
            // The enemy goes the same way as the Templar, so the stun it carries is ended by this
            // way out too.
            templar->Die();
            enemy->Die();
            Tick(5);
            break;
        case LEAVING:
            // Both creatures are still read after their removal, so something besides the world
            // has to hold them.
            mWorld.RemoveObject(templar);
            mWorld.RemoveObject(enemy);
            Tick(5);
            break;
        case EXPIRY:
            // The aura's second, the linger and the stun run out.
            Tick(100);
            // The blade lasts while it has charges: three plain swings spend
            // them.
            for (int swing = 0; swing < 3; ++swing)
            {
                // The smart pointer takes a reference of its own, so Release drops the one from
                // new and the attack is freed at the end of the round. It was never learned, hence
                // the executor set by hand.
                SmartPointer<Attack> attack(new Attack("Attack"));
                attack->Release();
                attack->mExecutor = templar;
                aim.mKind = TARGET_ENEMY;
                aim.mCreature = enemy;
                // Without this, the lock from the swing before could refuse the next one and the
                // blade would keep a charge.
                templar->mAttackLockTime = 0.0f;
                ASSERT_TRUE(templar->UseAction(attack.Get(), aim, -1));
                Tick(40);
                attack->mExecutor = nullptr;
            }
            break;
        }
        EXPECT_EQ(templar->mActionModifiers.Size(), 0u);
        EXPECT_EQ(templar->mBonusModifiers.Size(), 0u);
        EXPECT_EQ(enemy->mBonusModifiers.Size(), 0u);
        EXPECT_EQ(FindSeraphimBlade(templar), nullptr);
        if (end != LEAVING)
        {
            // A creature that left keeps its last totals; nothing reads them.
            EXPECT_FLOAT_EQ(templar->mBonuses.attackSpeedPercent, 0.0f);
        }
        ExpectCountersAtZero();
        // The next round adds its pair at the same places, so this pair is put out of play first,
        // whichever end it met.
        templar->mState = STATE_DEAD;
        enemy->mState = STATE_DEAD;
        Tick(40);
    }
}
