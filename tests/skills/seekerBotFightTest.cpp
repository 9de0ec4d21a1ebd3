#include "support/botFightHarness.h"

#include "creatures/attack.h"
#include "creatures/botController.h"
#include "creatures/controllerFactory.h"
#include "creatures/interact.h"
#include "platform/storage/storage.h"
#include "server/protocolMessages.h"
#include "support/flatTerrain.h"
#include "support/testPaths.h"
#include "util/crc32.h"
#include "util/random.h"
#include "world/terrain.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace
{
// The levels the bot plays with: short casts and cooldowns, so that a short
// fight sees each of them. The barrage reaches far enough to be fired from
// beyond the distance at which the bot chooses it; the charge, chosen beyond
// 10, reaches only a little further, so that an approach does not always
// skip the middle distances of the bomb and the fury.
const struct
{
    const char* name;
    const char* level;
} kSeekerSkills[] = {
    {"ArmorBreaker", R"(<level castingTime="0" cooldown="3" staminaCost="10" damageBonus="6" )"
                     R"(armorReductionDuration="4" armorReductionPercent="0.2"/>)"},
    {"KneecapBuster", R"(<level castingTime="0" cooldown="3" staminaCost="10" damageBonus="4" slowDuration="2" )"
                      R"(slowPercent="0.2"/>)"},
    {"BerserkerFury", R"(<level castingTime="0.2" cooldown="8" staminaCost="10" attackSpeedBonus="0.1" )"
                      R"(damageBonus="2" damageBonusIncreasePerAttack="1" maxDamageBonus="10" duration="4"/>)"},
    {"Bombard", R"(<level castingTime="0.5" cooldown="10" staminaCost="20" range="32" minRange="5" )"
                R"(numberOfProjectiles="3" projectileSpeed="20" minTravelTime="0.5" targetAreaRadius="2" )"
                R"(interval="0.3" playHitSecondsBefore="0.2" minDamage="5" minDamageRange="4" )"
                R"(minDazeEffect="0.1" minDazeDuration="1" maxDamage="20" maxDamageRange="1" maxDazeEffect="0.3" )"
                R"(maxDazeDuration="2"/>)"},
    {"Bullrush", R"(<level castingTime="0" cooldown="6" staminaCost="15" range="11" minRange="4" brushDamage="5" )"
                 R"(minDamage="10" maxDamage="30" minKnockback="1" maxKnockback="2" minKnockdown="0.5" )"
                 R"(maxKnockdown="1" minMovementSpeedBonus="0.2" maxMovementSpeedBonus="0.8" )"
                 R"(maxMovementSpeedRange="8" duration="2"/>)"},
    {"StickyBomb", R"(<level castingTime="0.3" cooldown="5" staminaCost="10" range="10" damage="20" )"
                   R"(maxSplashDamage="8" minSplashDamage="4" maxSplashDamageRange="1.5" minSplashDamageRange="4" )"
                   R"(triggerDelay="1.5"/>)"},
    {"Taunt", R"(<level castingTime="0.2" cooldown="4" staminaCost="10" range="10" percentMovementSpeedPenalty="0.1" )"
              R"(targetPercentMovementSpeedBonus="0.1" shieldBlockChanceBonus="0.1" shieldDamageAbsorbBonus="5" )"
              R"(duration="2"/>)"},
    {"FragMine", R"(<level castingTime="0.3" cooldown="2" staminaCost="5" maximumNumberOfMines="2" minDamage="10" )"
                 R"(minDamageRange="4" maxDamage="30" maxDamageRange="1" triggerRange="2" triggerDelay="0.5"/>)"},
    {"MithralJaws", R"(<level castingTime="0.3" cooldown="2" staminaCost="5" maximumNumberOfJaws="2" )"
                    R"(damageOnSnap="15" damageOnBreak="10" triggerRange="1.5" heldDuration="1" )"
                    R"(heldBreakableDuration="1"/>)"},
};

// The traps are creatures loaded from the shipped files.
class SeekerBotFight : public BotFightHarness
{
protected:
    void SetUp() override
    {
        BotFightHarness::SetUp();
        // A wider field than the other tests need: the barrage is a skill
        // for enemies still far off.
        delete mWorld.mTerrain;
        MakeFlatWalkableTerrain(mWorld, 4, 4);
        mRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    }
    void TearDown() override
    {
        BotFightHarness::TearDown();
        GetStorage()->SetRoot(mRoot.c_str());
    }

    // Without a model no animation holds the feet: a cast's hold lasts until
    // no cast is left. (A trap's clone plays on for the trap's whole life,
    // long after the Seeker got up.)
    void Step(std::initializer_list<Creature*> bots)
    {
        Tick();
        for (Creature* bot : bots)
        {
            bool casting = false;
            for (Action* playing : bot->mPlayingActions)
            {
                casting = casting || (!playing->HasEnded() && playing->mElapsed < playing->mCastingTime);
            }
            if (!casting)
            {
                bot->mMovementLock = 0.0f;
            }
        }
    }

    // The server counts the starts of a prototype from -1.
    static int Uses(Action* action) { return action->mInstanceId + 1; }

    std::string mRoot;
};
} // namespace

TEST_F(SeekerBotFight, ASeekerBotUsesEverySkillItMayAndTheFightEndsInADeath)
{
    SeedRand15(41);
    const Vector3 seekerStart(10, 0, -10), reaverStart(50, 0, -50);
    Creature* seeker = AddBot(seekerStart, "Light", "LightSeeker.xml", 1200.0f);
    for (const auto& skill : kSeekerSkills)
    {
        ASSERT_NE(Learn(seeker, skill.name, skill.level, 1), nullptr) << skill.name;
    }
    seeker->RecalculateAttributes();
    seeker->mController = CreateController("Experimental", seeker);
    auto* bot = dynamic_cast<BotController*>(seeker->mController);
    ASSERT_NE(bot, nullptr);

    // Posted at its corner with nobody in sight, the bot lays its traps about
    // the post as it paces it.
    bot->SetDefend(10.0f, seekerStart.x, seekerStart.y, seekerStart.z, -1.0f);
    Action* mine = seeker->GetAction("FragMine");
    Action* jaws = seeker->GetAction("MithralJaws");
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(jaws, nullptr);
    int ticks = 0;
    for (; ticks < 6000 && (Uses(mine) == 0 || Uses(jaws) == 0); ++ticks)
    {
        Step({seeker});
    }
    ASSERT_LT(ticks, 6000) << "the traps were never laid";

    // Then an enemy comes from the far corner, fighting back with the skills
    // of its class, and the bot goes for it. Rounds go on as a match would
    // go on: whoever falls comes back at its corner, and both meet again.
    Creature* reaver = AddBot(reaverStart, "Dark", "DarkReaver.xml", 1500.0f);
    for (const char* name : {"Gash", "FocusAttack", "Flurry", "Whirlwind", "TelekineticHold", "TelekineticPush"})
    {
        LearnShipped(reaver, "Reaver", name, 5);
    }
    reaver->RecalculateAttributes();
    reaver->mController = CreateController("Experimental", reaver);
    auto allUsed = [&]()
    {
        for (const auto& skill : kSeekerSkills)
        {
            if (Uses(seeker->GetAction(skill.name)) == 0)
            {
                return false;
            }
        }
        return true;
    };
    int rounds = 0;
    for (; rounds < 8 && !allUsed(); ++rounds)
    {
        SCOPED_TRACE(rounds);
        if (rounds > 0)
        {
            for (auto [fighter, start] : {std::pair(seeker, seekerStart), std::pair(reaver, reaverStart)})
            {
                fighter->SetState(STATE_ALIVE);
                fighter->mHealth.current = fighter->mHealth.maximum;
                fighter->mStamina.current = fighter->mStamina.maximum;
                fighter->mMana.current = fighter->mMana.maximum;
                fighter->SetPosition(start);
                fighter->SetDestination(start, false);
            }
        }
        bot->SetAttack(reaver);
        for (ticks = 0; ticks < 20000 && seeker->IsAlive() && reaver->IsAlive(); ++ticks)
        {
            Step({seeker, reaver});
        }
        ASSERT_LT(ticks, 20000) << "nobody died";
        EXPECT_NE(seeker->IsAlive(), reaver->IsAlive());
    }
    // What the clients were told the Seeker started, and the server's own
    // count of the starts, agree that each skill was used.
    std::set<uint32_t> started;
    for (const Message& message : MessagesOf(PACKET_START_ACTION))
    {
        NetPacket packet;
        packet.SetBytes(message.bytes.data(), unsigned(message.bytes.size()));
        StartActionMessage start;
        if (start.Read(packet) && start.mId == seeker->mWorldId.GetValue())
        {
            started.insert(start.mHash);
        }
    }
    for (const auto& skill : kSeekerSkills)
    {
        EXPECT_GT(Uses(seeker->GetAction(skill.name)), 0) << skill.name << " was never used";
        EXPECT_EQ(started.count(Crc32(skill.name)), 1u) << skill.name << " was never shown started";
    }
}
