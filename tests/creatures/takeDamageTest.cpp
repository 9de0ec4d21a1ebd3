/*
 * Sends hand-built Damage values through a creature's TakeDamage and TryShieldBlock on a server
 * world, then checks the three places where a blow shows: the defender's health and state, the
 * messages captured by the net server, and the kills noted by the game mode. The fixture sets up
 * an attacker in front of a defender with 200 health. Captured messages pile up, so a test clears
 * them just before the blow whose messages it wants to read.
 */
#include "creatures/effectsTestSupport.h"
#include "platform/net/netPlayer.h"
#include "server/playerRecord.h"
#include "util/random.h"

#include <cmath>
#include <memory>

namespace
{
class DamageWorld : public ServerWorldTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, as the creatures and the recorder below are put into its
        // world. The recorder becomes the world's game mode, so reported kills can be read from
        // mModes.
        ServerWorldTest::SetUp();
        mModes = new KillRecorder(&mWorld);
        mWorld.mGameMode = mModes;
        mAttacker = AddCreature(Vector3(10, 0, -8));
        mDefender = AddCreature(Vector3(10, 0, -10), 200.0f);
        // The defender faces +z, towards the attacker.
        mDefender->SetRotation(0.0f);
        // Drops whatever was sent during setup, so that tests see only their own messages.
        mNet.mSent.clear();
    }

    void TearDown() override
    {
        for (Creature* creature : mWorld.mCreatures)
        {
            // The creatures hold plain pointers to the records, so these are cleared before the
            // records are destroyed. The records in turn were built on mServer and go before the
            // base fixture is torn down.
            creature->mPlayer = nullptr;
        }
        mRecords.clear();
        ServerWorldTest::TearDown();
    }

    // Makes the creature a connected player's, or nobody's. Combat texts
    // are private, so only a connected player hears them.
    void SetPlayer(Creature* creature, bool player)
    {
        // Turning a player back into nobody only unlinks the creature; the record stays in
        // mRecords until TearDown.
        creature->mIsPlayer = player;
        creature->mPlayer = nullptr;
        if (player)
        {
            NetPlayer* connection = new NetPlayer();
            mRecords.push_back(std::make_unique<PlayerRecord>(&mServer, connection));
            // Gives up the reference that came with new, leaving the connection to the record.
            connection->Release();
            // The vector holds the records by pointer, so this address stays valid when later
            // players make it grow.
            creature->mPlayer = mRecords.back().get();
        }
    }

    // The words of the combat texts (16) so far with their kinds.
    std::vector<std::pair<int, std::string>> CombatTexts()
    {
        std::vector<std::pair<int, std::string>> texts;
        for (const CapturingNetServer::Sent& sent : mNet.Messages())
        {
            if (sent.bytes[0] == PACKET_COMBAT_TEXT)
            {
                // The kind is byte 5 and the text runs from byte 6 to its terminating zero. The
                // receiver is not kept, so tests tell the texts apart by kind and order.
                texts.emplace_back(sent.bytes[5], reinterpret_cast<const char*>(sent.bytes.data()) + 6);
            }
        }
        return texts;
    }

    KillRecorder* mModes = nullptr;
    std::vector<std::unique_ptr<PlayerRecord>> mRecords;
    Creature* mAttacker = nullptr;
    Creature* mDefender = nullptr;
};

// Spreads the total evenly over the three physical parts, so 30 becomes 10, 10 and 10. Other
// totals may not divide exactly, which is why many checks on sums allow a small tolerance.
Damage Physical(float total)
{
    Damage damage;
    damage.mPhysical = Vector3(total / 3, total / 3, total / 3);
    return damage;
}
} // namespace

TEST_F(DamageWorld, DamageTableThroughTheWholeModel)
{
    struct Case
    {
        const char* what;
        Damage damage;
        float attackerPhysicalPercent;
        float attackerPhysicalFixed;
        float armor;
        float coldReduction;
        float dealt;
    };
    Damage halfPenetrating = Physical(40);
    halfPenetrating.mArmorPenetration = 0.5f;
    Damage cold;
    cold.mCold = 20;
    Damage pure = Physical(30);
    pure.mKind = DAMAGE_PURE;
    // The percent bonus applies before the fixed one: 30 x 1.5 + 6 = 51, not 54. Penetration 0.5
    // leaves 50 of 100 armor, which takes 25% of 40 and lets 30 through, while 200 armor takes
    // everything. A cold reduction of 1.5 stops at no damage and does not heal.
    const Case cases[] = {
        {"plain", Physical(30), 0, 0, 0, 0, 30},
        {"attacker bonuses", Physical(30), 0.5f, 6, 0, 0, 51},
        {"armor 100 half penetrated takes 25 %", halfPenetrating, 0, 0, 100, 0, 30},
        {"armor 200 stops physical damage", Physical(30), 0, 0, 200, 0, 0},
        {"armor leaves elements alone", cold, 0, 0, 200, 0, 20},
        {"reduction above 1 removes the element", cold, 0, 0, 0, 1.5f, 0},
        {"pure damage: no fixed bonus, no armor", pure, 0, 6, 200, 0, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case sets all four modifiers and refills the health, so nothing carries over from
        // the case before.
        mAttacker->mBonuses.damagePhysicalPercent = c.attackerPhysicalPercent;
        mAttacker->mBonuses.damagePhysicalFixed = c.attackerPhysicalFixed;
        mDefender->mAttributes[ATTRIBUTE_ARMOR] = c.armor;
        mDefender->mBonuses.coldReduction = c.coldReduction;
        mDefender->mHealth.current = 200.0f;
        const Damage dealt = mDefender->TakeDamage(c.damage, mAttacker, nullptr, nullptr);
        EXPECT_NEAR(dealt.Total(), c.dealt, 1e-3f);
        EXPECT_NEAR(mDefender->mHealth.current, 200.0f - c.dealt, 1e-3f);
    }
}

TEST_F(DamageWorld, TheDeadTheRemovedAndTheInvulnerableTakeNothing)
{
    // Turn 0 is a dead victim, 1 a removed one and 2 an invulnerable one, each a new creature so
    // that the states don't mix.
    for (int which = 0; which < 3; ++which)
    {
        SCOPED_TRACE(which);
        Creature* victim = AddCreature(Vector3(12, 0, -10), 50.0f);
        if (which == 0)
        {
            victim->SetState(STATE_DEAD);
        }
        else if (which == 1)
        {
            victim->mRemovedTime = 1.0f;
        }
        else
        {
            victim->mInvulnerable = 1;
        }
        // Cleared only after the victim is added and its state set, so that messages from those
        // steps don't count against the blow.
        mNet.mSent.clear();
        Damage damage = Physical(30);
        // Critical and direct differ from a new Damage's defaults. The checks below thus show that
        // a refused blow returns a default Damage, lethal flag included, and not the one passed in
        // with its amounts zeroed.
        damage.mCritical = true;
        damage.mKind = DAMAGE_DIRECT;
        const Damage dealt = victim->TakeDamage(damage, mAttacker, nullptr, nullptr);
        EXPECT_EQ(dealt.Total(), 0.0f);
        EXPECT_TRUE(dealt.mLethal);
        EXPECT_FALSE(dealt.mCritical);
        EXPECT_EQ(dealt.mKind, DAMAGE_WEAPON);
        EXPECT_EQ(victim->mHealth.current, 50.0f);
        EXPECT_TRUE(TakeTypes().empty());
    }
    EXPECT_TRUE(mModes->mKills.empty());
}

TEST_F(DamageWorld, NumbersGoToThePlayersInvolvedButNotForDamageOverTime)
{
    SetPlayer(mAttacker, true);
    SetPlayer(mDefender, true);
    Damage hit = Physical(42.9f);
    hit.mCritical = true;
    mDefender->TakeDamage(hit, mAttacker, nullptr, nullptr);
    using Texts = std::vector<std::pair<int, std::string>>;
    // The number is cut, not rounded: 42.9 shows as 42. Kind 1 is the text for the side that dealt
    // the blow and kind 0 the one for the side that was struck.
    EXPECT_EQ(CombatTexts(), (Texts{{1, "-42"}, {0, "-42"}}));

    // A pet's master is credited instead of the pet.
    mNet.mSent.clear();
    Creature* master = AddCreature(Vector3(30, 0, -30));
    SetPlayer(master, true);
    SetPlayer(mAttacker, false);
    SetPlayer(mDefender, false);
    mNet.mSent.clear();
    // Only the master is a player here, so the single text is the master's. It is kind 1 although
    // this blow is not critical, so the kind tells the side and not the critical flag.
    mDefender->TakeDamage(Physical(10), mAttacker, nullptr, master);
    EXPECT_EQ(CombatTexts(), (Texts{{1, "-10"}}));

    // A tick of damage over time shows nothing, but hurts.
    SetPlayer(mDefender, true);
    mNet.mSent.clear();
    // Read rather than computed, because the two blows before have already lowered the health.
    const float before = mDefender->mHealth.current;
    Damage tick = Physical(5);
    tick.mKind = DAMAGE_PURE;
    mDefender->TakeDamage(tick, mAttacker, nullptr, nullptr);
    EXPECT_TRUE(CombatTexts().empty());
    EXPECT_NEAR(mDefender->mHealth.current, before - 5.0f, 1e-4f);
}

TEST_F(DamageWorld, LethalBlowsKillAndAreReportedNonLethalOnesStopAtZero)
{
    Damage gentle = Physical(500);
    // 500 against 200 health would kill, but a non-lethal blow stops at 0. The creature is then
    // alive with no health, so being alive does not follow from the health alone.
    gentle.mLethal = false;
    mDefender->TakeDamage(gentle, mAttacker, nullptr, nullptr);
    EXPECT_EQ(mDefender->mHealth.current, 0.0f);
    EXPECT_TRUE(mDefender->IsAlive());
    EXPECT_TRUE(mModes->mKills.empty());

    Creature* master = AddCreature(Vector3(30, 0, -30));
    mDefender->mHealth.current = 20.0f;
    // Gives the defender a target, so that the check below shows death clearing it.
    mDefender->SetTarget(mAttacker, true);
    // 25 against 20 leaves 0 and not -5. The kill goes to the credited creature in the last
    // argument, not to the attacker.
    mDefender->TakeDamage(Physical(25), mAttacker, nullptr, master);
    EXPECT_FALSE(mDefender->IsAlive());
    EXPECT_EQ(mDefender->mHealth.current, 0.0f);
    EXPECT_EQ(mDefender->mTarget.Get(), nullptr);
    ASSERT_EQ(mModes->mKills.size(), 1u);
    EXPECT_EQ(mModes->mKills[0].victim, mDefender);
    EXPECT_EQ(mModes->mKills[0].killer, master);

    // Once dead, nothing more lands and nobody is killed twice.
    mDefender->TakeDamage(Physical(25), mAttacker, nullptr, nullptr);
    EXPECT_EQ(mModes->mKills.size(), 1u);

    // Without a credited creature the attacker gets the kill.
    Creature* other = AddCreature(Vector3(14, 0, -10), 10.0f);
    // A blow equal to the remaining health is enough to kill: 10 against 10.
    other->TakeDamage(Physical(10), mAttacker, nullptr, nullptr);
    ASSERT_EQ(mModes->mKills.size(), 2u);
    EXPECT_EQ(mModes->mKills[1].killer, mAttacker);
}

TEST_F(DamageWorld, WeaponHitsEndTheEffectsThatEndOnHitsOrDamage)
{
    struct Case
    {
        const char* what;
        int kind;
        float total;
        bool hitEnds;
        bool damageEnds;
    };
    // Only weapon hits end either effect. One that ends on hits ends even at 0 damage, while one
    // that ends on damage needs the hit to hurt. Direct damage and damage over time end neither,
    // though they cost health.
    const Case cases[] = {
        {"weapon hit with damage", DAMAGE_WEAPON, 10, true, true},
        {"weapon hit without damage", DAMAGE_WEAPON, 0, true, false},
        {"direct damage", DAMAGE_DIRECT, 10, false, false},
        {"damage over time", DAMAGE_PURE, 10, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // New effects for every case, since one that has finished would spoil the next check.
        auto* onHit = new ProbeEffect("Stealth", mDefender);
        onHit->mEndsOnHit = true;
        auto* onDamage = new ProbeEffect("Sleep", mDefender);
        onDamage->mEndsOnDamage = true;
        mDefender->AddEffect(onHit);
        mDefender->AddEffect(onDamage);
        Damage damage = Physical(c.total);
        damage.mKind = c.kind;
        mDefender->mHealth.current = 200.0f;
        mDefender->TakeDamage(damage, mAttacker, nullptr, nullptr);
        EXPECT_EQ(onHit->mFinished, c.hitEnds);
        EXPECT_EQ(onDamage->mFinished, c.damageEnds);
        mDefender->RemoveEffect(onHit);
        mDefender->RemoveEffect(onDamage);
        // The test still holds the reference from new, so the effects outlive their removal and
        // are released only after mFinished has been read.
        onHit->Release();
        onDamage->Release();
    }
}

TEST_F(DamageWorld, ShieldsBlockFromTheFrontByChanceAndAbsorb)
{
    // A sure block of 10 leaves 20 of 30; of 40 it leaves nothing.
    Damage hit = Physical(30);
    // The call lowers the Damage passed to it and returns whether the block happened. What is
    // absorbed never takes the total below 0.
    EXPECT_TRUE(mDefender->TryShieldBlock(hit, mAttacker, nullptr, 1.0f, 10.0f));
    EXPECT_NEAR(hit.Total(), 20.0f, 1e-4f);
    Damage covered = Physical(30);
    EXPECT_TRUE(mDefender->TryShieldBlock(covered, mAttacker, nullptr, 1.0f, 40.0f));
    EXPECT_EQ(covered.Total(), 0.0f);

    // From behind a shield never blocks, whatever the chance.
    Creature* behind = AddCreature(Vector3(10, 0, -12));
    // The defender stands at z -10 facing +z, so a creature at z -12 is at its back while the
    // attacker at z -8 is in front.
    Damage back = Physical(30);
    EXPECT_FALSE(mDefender->TryShieldBlock(back, behind, nullptr, 1.0f, 10.0f));
    EXPECT_EQ(back.Total(), 30.0f);

    // The chance is the shield's plus the fixed bonus, times the percent
    // bonus: 0.25 + 0.25 x 1.0 blocks about half the blows of a seeded run.
    mDefender->mBonuses.blockChanceFixed = 0.25f;
    // A percent bonus of 0 means a factor of 1, so the chance stays 0.25 + 0.25 = 0.5.
    mDefender->mBonuses.blockChancePercent = 0.0f;
    // The fixed seed makes every run draw the same numbers.
    SeedRand15(3);
    int blocked = 0;
    for (int i = 0; i < 2000; ++i)
    {
        Damage blow = Physical(30);
        blocked += mDefender->TryShieldBlock(blow, mAttacker, nullptr, 0.25f, 10.0f) ? 1 : 0;
    }
    // Allows 900 to 1100 blocks of 2000, more than four standard deviations (about 22 blocks each)
    // to either side.
    EXPECT_NEAR(blocked / 2000.0, 0.5, 0.05);

    // The block is reported to the player who struck and the one who held.
    SetPlayer(mAttacker, true);
    SetPlayer(mDefender, true);
    mNet.mSent.clear();
    Damage seen = Physical(30);
    // The fixed bonus from above still applies, but a chance of 1 blocks surely even without it.
    mDefender->TryShieldBlock(seen, mAttacker, nullptr, 1.0f, 5.0f);
    using Texts = std::vector<std::pair<int, std::string>>;
    // Both sides get kind 0 here, unlike damage numbers, where the striker's text is kind 1.
    EXPECT_EQ(CombatTexts(), (Texts{{0, "Blocked"}, {0, "Blocked"}}));
}
