/*
 * Runs the Templar's blade skills in a simulated world and checks what they do to health, charges,
 * stuns and positions. The fixture places one armed Templar; a test learns a skill from an inline
 * XML level, puts enemies around it, starts the action through UseAction and then ticks the world
 * so that the action resolves. The charges live in a SeraphimBladeEffect on the Templar: arcs and
 * bashes that hit add them, plain swings and Blessed Strikes spend them. Expected numbers build on
 * creatures with 500 health and a sword blow of 30. The last test stands apart, using a client
 * world without the fixture.
 */
#include "support/skillHarness.h"

#include "creatures/damage.h"
#include "skills/stunEffect.h"
#include "skills/templar/angelicArc.h"
#include "skills/templar/bash.h"
#include "skills/templar/blessedStrike.h"
#include "skills/templar/seraphimBlade.h"

#include <cmath>

namespace
{
// Starts with a space and has no closing bracket, so that it can follow other attributes and the
// caller can add the number of extra uses. Damage bonus and armor negation are 0, which keeps the
// blade from changing the damage numbers the tests expect.
constexpr const char* kBladeKeys =
    R"( seraphimBladeDamageBonus="0" seraphimBladePercentAttackSpeedBonus="0.2" seraphimBladePercentArmorNegation="0")"
    R"( seraphimBladePercentManaCostAmplification="0.5" seraphimBladeMaxNumberOfUses="5")";

// With a casting time of 0 the arc resolves in the first tick after its use.
// percentDamagePerTarget="1" and no armor penetration leave the weapon's blow unscaled.
std::string ArcLevel(int extraUses)
{
    return std::string(R"(<level castingTime="0" cooldown="5" range="10" percentDamagePerTarget="1")"
                       R"( percentArmorPenetration="0")") +
           kBladeKeys + " seraphimBladeNumberOfExtraUses=\"" + std::to_string(extraUses) + "\"/>";
}

class TemplarBlade : public SkillHarness
{
protected:
    // The base class goes first, before creatures are added. The recalculation comes last, once
    // the weapon is in the hand.
    void SetUp() override
    {
        SkillHarness::SetUp();
        mTemplar = AddCreature(Vector3(16, 0, -6), "Light");
        GiveWeapon(mTemplar, WEAPON_MELEE);
        // Facing down -z.
        mTemplar->SetRotation(3.1415927f);
        mTemplar->RecalculateAttributes();
    }

    // An enemy at a distance and an angle off the Templar's facing.
    Creature* EnemyAt(float distance, float angle, const char* team = "Dark")
    {
        // Angle 0 lies straight ahead on -z. At distance 2, an angle of 1.5 gives about (2.0, 0,
        // -0.14), almost exactly sideways, and 2.0 gives about (1.8, 0, 0.83), which is already
        // behind the Templar.
        const Vector3 offset(distance * std::sin(angle), 0.0f, -distance * std::cos(angle));
        return AddCreature(mTemplar->mPosition + offset, team);
    }

    // Returns whether the action was accepted. Most results show only after a Tick, but a plain
    // swing spends its charge inside this call.
    bool Use(Action* action, Creature* target)
    {
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = target;
        return mTemplar->UseAction(action, aim, -1);
    }

    // Returns the prototype action held by the skill, or null if learning failed. Tests use it
    // repeatedly and may reset its cooldown.
    Action* LearnArc(int extraUses)
    {
        auto* skill = static_cast<AngelicArc*>(Learn(mTemplar, "AngelicArc", ArcLevel(extraUses), 1));
        return skill != nullptr ? skill->mAction : nullptr;
    }

    // Looks the effect up anew at each call and gives null once it has been removed, so tests need
    // not hold a pointer across a Tick.
    SeraphimBladeEffect* Blade() { return FindSeraphimBlade(mTemplar); }

    // A blade of so many charges, through an arc that hits that many enemies
    // standing right in front (who then step out of the way).
    void GiveBlade(int charges)
    {
        // The blade is granted directly from a level filled in by hand, so no action is started
        // and nobody is hurt. A single grant adds extraUses once; with maxUses at 10, up to 10
        // charges arrive uncut. The count must not be negative, as the cast to uint32_t would wrap
        // it.
        SeraphimBladeLevel level;
        level.maxUses = 10;
        level.extraUses = uint32_t(charges);
        level.attackSpeedBonus = 0.2f;
        level.manaCostAmplification = 0.5f;
        GrantSeraphimBlade(level, mTemplar);
        // The effect needs one update before a recalculation can take its bonuses into account.
        Tick();
    }

    Creature* mTemplar = nullptr;
};
} // namespace

// The flat bonus is added before the share is taken: 30 + 10 = 40, of which 0.4 is 16 magic. The
// remaining 24 is spread evenly over the three physical parts, 8 in each, and the total stays 40.
TEST_F(TemplarBlade, ConversionTurnsTheNegatedShareIntoMagic)
{
    Damage damage = MakeWeaponDamage(30.0f);
    ConvertSeraphimDamage(damage, 10.0f, 0.4f);
    EXPECT_FLOAT_EQ(damage.mPhysical.x, 8.0f);
    EXPECT_FLOAT_EQ(damage.mPhysical.y, 8.0f);
    EXPECT_FLOAT_EQ(damage.mPhysical.z, 8.0f);
    EXPECT_FLOAT_EQ(damage.mMagic, 16.0f);
    EXPECT_FLOAT_EQ(damage.Total(), 40.0f);
}

TEST_F(TemplarBlade, TheArcIsWideNearAndNarrowBeyondReach)
{
    // The reach is twice the attack range: 2 x (1 + 0.5).
    struct Case
    {
        const char* what;
        float distance;
        float angle;
        const char* team;
        bool hit;
    };
    // With a reach of 3, distance 2 is judged by the wide arc and distance 5 by the narrow one. An
    // angle of 1.5 therefore hits at 2 but not at 5, 0.5 still hits at 5, and 2.0 is outside even
    // the wide arc. Both distances are inside the level's range of 10.
    const Case cases[] = {
        {"in front", 2.0f, 0.0f, "Dark", true},
        {"far to the side within reach", 2.0f, 1.5f, "Dark", true},
        {"far to the side beyond reach", 5.0f, 1.5f, "Dark", false},
        {"slightly off beyond reach", 5.0f, 0.5f, "Dark", true},
        {"behind within reach", 2.0f, 2.0f, "Dark", false},
        {"an ally in front", 2.0f, 0.0f, "Light", false},
    };
    Action* arc = LearnArc(1);
    ASSERT_NE(arc, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* other = EnemyAt(c.distance, c.angle, c.team);
        // The arc is aimed at a second enemy standing almost on the Templar, so the use is
        // accepted in all the cases, and the first creature is judged by its place and team alone.
        Creature* aim = EnemyAt(2.0f, 0.0f);
        aim->SetPosition(mTemplar->mPosition + Vector3(0, 0, -0.2f));
        // One prototype serves all the cases, so its 5 s cooldown and the locks left by the
        // previous use are cleared by hand.
        mTemplar->mActionLockTime = 0.0f;
        mTemplar->mAttackLockTime = 0.0f;
        arc->mRemainingCooldown = 0.0f;
        ASSERT_TRUE(Use(arc, aim));
        Tick();
        // Creatures start with 500 health, so anything less means that the arc reached this one.
        EXPECT_EQ(other->mHealth.current < 500.0f, c.hit);
        // Take both out of the next case's way.
        other->SetPosition(Vector3(2, 0, -30));
        aim->SetPosition(Vector3(30, 0, -30));
        other->mState = STATE_DEAD;
        aim->mState = STATE_DEAD;
        // Lets the arc finish playing before the next case starts another.
        Tick(20);
    }
}

// Three enemies at 2 extra uses each would give 6 charges, but seraphimBladeMaxNumberOfUses cuts
// that to 5. The two at the sides stand 0.4 off the facing, well inside the near arc.
TEST_F(TemplarBlade, ChargesPerEnemyHitStopAtTheMost)
{
    Action* arc = LearnArc(2);
    Creature* first = EnemyAt(2.0f, 0.0f);
    EnemyAt(2.0f, 0.4f);
    EnemyAt(2.0f, -0.4f);
    ASSERT_TRUE(Use(arc, first));
    Tick();
    ASSERT_NE(Blade(), nullptr);
    EXPECT_EQ(Blade()->mCharges, 5u);
    // Its bonuses count from the next recalculation after its first update.
    EXPECT_FLOAT_EQ(mTemplar->mBonuses.attackSpeedPercent, 0.2f);
}

// One enemy hit at 0 extra uses gives 0 charges. The damage is still done, but no effect is added,
// not even an empty one.
TEST_F(TemplarBlade, NoExtraUsesNeverMakesABlade)
{
    Action* arc = LearnArc(0);
    Creature* first = EnemyAt(2.0f, 0.0f);
    ASSERT_TRUE(Use(arc, first));
    Tick();
    EXPECT_LT(first->mHealth.current, 500.0f);
    EXPECT_EQ(Blade(), nullptr);
}

TEST_F(TemplarBlade, OnlyAPlainSwingSpendsACharge)
{
    // A single charge makes the first spending also the last, so the same swing shows the effect
    // ending.
    GiveBlade(1);
    ASSERT_NE(Blade(), nullptr);
    Creature* enemy = EnemyAt(1.0f, 0.0f);
    // A skill action spends nothing.
    Action* arc = LearnArc(0);
    ASSERT_TRUE(Use(arc, enemy));
    Tick();
    ASSERT_NE(Blade(), nullptr);
    EXPECT_EQ(Blade()->mCharges, 1u);
    // The amplification of 0.5 is added to a neutral multiplier of 1.
    EXPECT_FLOAT_EQ(mTemplar->mBonuses.manaCostMultiplier, 1.5f);

    // The arc has to be over before the Templar can start a swing.
    Tick(30);
    // The plain swing every creature file gives its creature.
    SmartPointer<Attack> swing(new Attack("Attack"));
    // The smart pointer holds its own reference; this gives up the one from new, leaving the
    // pointer to free the swing.
    swing->Release();
    // The swing was not learned as a skill, so its executor is set by hand.
    swing->mExecutor = mTemplar;
    ASSERT_TRUE(Use(swing.Get(), enemy));
    ASSERT_NE(Blade(), nullptr);
    // The charge is gone as soon as the swing starts. The effect stays on the creature marked as
    // finished until the next tick takes it off, together with its modifiers and bonuses.
    EXPECT_EQ(Blade()->mCharges, 0u);
    EXPECT_TRUE(Blade()->mFinished);
    Tick();
    EXPECT_EQ(Blade(), nullptr);
    EXPECT_EQ(mTemplar->mBonusModifiers.Size(), 0u);
    EXPECT_EQ(mTemplar->mActionModifiers.Size(), 0u);
    EXPECT_FLOAT_EQ(mTemplar->mBonuses.attackSpeedPercent, 0.0f);
    EXPECT_FLOAT_EQ(mTemplar->mBonuses.manaCostMultiplier, 1.0f);
    // The swing must have played out before its executor is cleared.
    Tick(60);
    swing->mExecutor = nullptr;
}

namespace
{
// The text passed in is placed inside the tag and must hold whole attributes. Without a minDamage
// among them, no least damage is expected.
std::string StrikeLevel(const char* extra)
{
    return std::string(R"(<level castingTime="0" cooldown="5" manaCost="20" range="0" )") + extra + "/>";
}
} // namespace

TEST_F(TemplarBlade, BlessedStrikeWithoutABladeIsRefusedAndCostsNothing)
{
    MakePlayer(mTemplar);
    auto* skill = static_cast<BlessedStrike*>(
        Learn(mTemplar, "BlessedStrike", StrikeLevel(R"(damageBonus="10" minDamage="0")"), 1));
    Creature* enemy = EnemyAt(1.0f, 0.0f);
    // Drops what was sent during setup, so that the counts below cover the refused use alone.
    mMessages.clear();
    EXPECT_FALSE(Use(skill->mAction, enemy));
    // The level costs 20 mana, so a full 200 shows that the refusal came before payment.
    EXPECT_FLOAT_EQ(mTemplar->mMana.current, 200.0f);
    EXPECT_FALSE(mTemplar->HasPlayingAction("BlessedStrike"));
    EXPECT_EQ(MessagesOf(PACKET_ACTION_ENDED).size(), 1u);
    EXPECT_EQ(MessagesOf(PACKET_SET_COOLDOWN).size(), 1u);
    const auto said = MessagesOf(PACKET_SYSTEM_MESSAGE);
    ASSERT_EQ(said.size(), 1u);
    // Built from the byte range because the packet may contain zero bytes, at which a C string
    // would end. The explicit length of 4 in the search below has the same reason.
    const std::string text(said[0].bytes.begin(), said[0].bytes.end());
    EXPECT_NE(text.find("%game.ui.requiresSeraphimBladeCharges%"), std::string::npos);
    // Red, in the wire's byte order.
    EXPECT_NE(text.find(std::string("\x00\x00\xFF\xFF", 4)), std::string::npos);
}

// All 4 charges go into one blow, unlike a plain swing, which takes one. The first tick lands the
// strike and the second removes the spent blade.
TEST_F(TemplarBlade, BlessedStrikeAddsMagicPerChargeAndSpendsTheWholeBlade)
{
    auto* skill = static_cast<BlessedStrike*>(
        Learn(mTemplar, "BlessedStrike", StrikeLevel(R"(damageBonus="0" damageBonusPerRemainingUse="5")"), 1));
    GiveBlade(4);
    Creature* enemy = EnemyAt(1.0f, 0.0f);
    ASSERT_TRUE(Use(skill->mAction, enemy));
    Tick();
    // The sword's 30 and 4 x 5 magic.
    EXPECT_FLOAT_EQ(enemy->mHealth.current, 450.0f);
    Tick();
    EXPECT_EQ(Blade(), nullptr);
}

// Raising works on the total after the bonus: 30 + 20 = 50 lies below minDamage and is doubled to
// 100, while 30 + 120 = 150 is left alone.
TEST_F(TemplarBlade, BlessedStrikeIsRaisedToItsLeastDamage)
{
    struct Case
    {
        float damageBonus;
        float expectedLoss;
    };
    // The sword gives 30: a total of 50 becomes 100, one of 150 stays.
    const Case cases[] = {{20.0f, 100.0f}, {120.0f, 150.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.damageBonus);
        // A new Templar for each case brings a ready strike and no charges from the case before.
        Creature* templar = AddCreature(Vector3(6, 0, -20), "Light");
        GiveWeapon(templar, WEAPON_MELEE);
        templar->SetRotation(3.1415927f);
        auto* skill = static_cast<BlessedStrike*>(
            Learn(templar, "BlessedStrike",
                  StrikeLevel(("damageBonus=\"" + std::to_string(c.damageBonus) + "\" minDamage=\"100\"").c_str()), 1));
        SeraphimBladeLevel level;
        level.maxUses = 1;
        // One charge is enough for the strike to be accepted.
        level.extraUses = 1;
        GrantSeraphimBlade(level, templar);
        Creature* enemy = AddCreature(Vector3(6, 0, -21), "Dark");
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = enemy;
        ASSERT_TRUE(templar->UseAction(skill->mAction, aim, -1));
        Tick();
        EXPECT_FLOAT_EQ(500.0f - enemy->mHealth.current, c.expectedLoss);
    }
}

TEST_F(TemplarBlade, BlessedStrikeWithoutAnyDamageStaysAtNothing)
{
    // No weapon, no bonus: the least damage must not divide by a total of 0.
    mTemplar->mSlots[SLOT_WEAPON_RIGHT_0] = nullptr;
    // Without a weapon the unarmed damage would still give the blow some strength, so it is set to
    // 0 too.
    mTemplar->mBaseAttributes[ATTRIBUTE_UNARMED_DAMAGE] = 0.0f;
    mTemplar->RecalculateAttributes();
    auto* skill = static_cast<BlessedStrike*>(
        Learn(mTemplar, "BlessedStrike", StrikeLevel(R"(damageBonus="0" minDamage="100")"), 1));
    GiveBlade(1);
    Creature* enemy = EnemyAt(1.0f, 0.0f);
    ASSERT_TRUE(Use(skill->mAction, enemy));
    Tick();
    EXPECT_FLOAT_EQ(enemy->mHealth.current, 500.0f);
    // Scaling a blow of 0 by 100 / 0 would give NaN, which would then spread into the health.
    EXPECT_FALSE(std::isnan(enemy->mHealth.current));
}

// The cast takes 0.3 s, and the enemy moves 4 away after two ticks, before the blow lands. It
// loses nothing, yet the charges are spent and the splash still strikes. The creature beside the
// old spot is then about 4.1 from the enemy, beyond the splash range of 2, so the splash does not
// follow the target.
TEST_F(TemplarBlade, BlessedStrikeOnATargetThatGotAwayMissesButSpendsAndSplashes)
{
    auto* skill = static_cast<BlessedStrike*>(Learn(
        mTemplar, "BlessedStrike",
        R"(<level castingTime="0.3" cooldown="5" range="0" damageBonus="0" percentSplashDamage="0.5" splashRange="2"/>)",
        1));
    GiveBlade(2);
    Creature* enemy = EnemyAt(1.0f, 0.0f);
    Creature* nearby = AddCreature(enemy->mPosition + Vector3(1.0f, 0, 0), "Dark");
    Creature* ally = AddCreature(enemy->mPosition + Vector3(-1.0f, 0, 0), "Light");
    ASSERT_TRUE(Use(skill->mAction, enemy));
    Tick(2);
    enemy->SetPosition(enemy->mPosition + Vector3(0, 0, -4.0f));
    Tick(10);
    EXPECT_FLOAT_EQ(enemy->mHealth.current, 500.0f);
    // Half of the prepared blow of 30.
    EXPECT_FLOAT_EQ(nearby->mHealth.current, 485.0f);
    EXPECT_FLOAT_EQ(ally->mHealth.current, 500.0f);
    EXPECT_EQ(Blade(), nullptr);
}

namespace
{
// Gives 2 charges for a hit unless told otherwise. The stun duration varies between tests, while
// the push of 2 and the bonus of 6 stay fixed.
std::string BashLevel(float stunDuration, int extraUses = 2)
{
    return std::string(R"(<level castingTime="0" cooldown="5" range="0" knockBackDistance="2" damageBonus="6" )") +
           "stunDuration=\"" + std::to_string(stunDuration) + "\"" + kBladeKeys + " seraphimBladeNumberOfExtraUses=\"" +
           std::to_string(extraUses) + "\"/>";
}
} // namespace

TEST_F(TemplarBlade, BashHitsPushesChargesAndStuns)
{
    auto* skill = static_cast<Bash*>(Learn(mTemplar, "Bash", BashLevel(1.0f), 1));
    Creature* enemy = EnemyAt(1.0f, 0.0f);
    const Vector3 before = enemy->mPosition;
    ASSERT_TRUE(Use(skill->mAction, enemy));
    Tick();
    // The sword's 30 and 6 more.
    EXPECT_FLOAT_EQ(enemy->mHealth.current, 464.0f);
    ASSERT_NE(Blade(), nullptr);
    EXPECT_EQ(Blade()->mCharges, 2u);
    EXPECT_NE(enemy->GetEffect("Stun", nullptr), nullptr);
    // Outlasts the 1 s stun and gives the push time to play out.
    Tick(40);
    // Pushed along the Templar's facing (down -z).
    EXPECT_LT(enemy->mPosition.z, before.z - 1.5f);
    EXPECT_EQ(enemy->GetEffect("Stun", nullptr), nullptr);
    ExpectCountersAtZero();
}

TEST_F(TemplarBlade, BashKeepsALongerStunAndLengthensAShorterOne)
{
    struct Case
    {
        float stunDuration;
        float expectedLeft;
    };
    // The stun already there has 3 s left. A bash of 2 s would end sooner and changes nothing; one
    // of 5 s moves the end out to 5 s. The durations are not added together.
    const Case cases[] = {{2.0f, 3.0f}, {5.0f, 5.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stunDuration);
        Creature* templar = AddCreature(Vector3(6, 0, -20), "Light");
        GiveWeapon(templar, WEAPON_MELEE);
        templar->SetRotation(3.1415927f);
        auto* skill = static_cast<Bash*>(Learn(templar, "Bash", BashLevel(c.stunDuration), 1));
        Creature* enemy = AddCreature(Vector3(6, 0, -21), "Dark");
        auto* stun = new StunEffect(enemy, nullptr);
        stun->mDuration = 3.0f;
        enemy->AddEffect(stun);
        // The creature keeps its own reference, so the raw pointer stays usable for the comparison
        // below while the stun lasts.
        stun->Release();
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = enemy;
        ASSERT_TRUE(templar->UseAction(skill->mAction, aim, -1));
        Tick();
        Effect* held = enemy->GetEffect("Stun", nullptr);
        // The bash must change the stun already held rather than add a second one.
        ASSERT_EQ(held, stun);
        // What is left is the duration less the time already elapsed; the tolerance covers the
        // tick that has passed.
        EXPECT_NEAR(held->mDuration - held->mElapsed, c.expectedLeft, 0.05f);
        Tick(200);
        EXPECT_EQ(enemy->GetEffect("Stun", nullptr), nullptr);
        // Both cases use the same spot, so the old pair is taken out of the fight.
        templar->mState = STATE_DEAD;
        enemy->mState = STATE_DEAD;
    }
    ExpectCountersAtZero();
}

TEST_F(TemplarBlade, AMissedBashNeitherPushesStunsNorCharges)
{
    auto* skill = static_cast<Bash*>(
        Learn(mTemplar, "Bash",
              R"(<level castingTime="0.3" cooldown="5" range="0" knockBackDistance="2" damageBonus="6" )"
              R"(stunDuration="2" seraphimBladeMaxNumberOfUses="5" seraphimBladeNumberOfExtraUses="2"/>)",
              1));
    Creature* enemy = EnemyAt(1.0f, 0.0f);
    ASSERT_TRUE(Use(skill->mAction, enemy));
    Tick(2);
    // The step is sideways, along x. A push would go down -z, so an unchanged z shows that none
    // happened.
    enemy->SetPosition(enemy->mPosition + Vector3(4.0f, 0, 0));
    const Vector3 escaped = enemy->mPosition;
    Tick(30);
    EXPECT_FLOAT_EQ(enemy->mHealth.current, 500.0f);
    EXPECT_EQ(enemy->GetEffect("Stun", nullptr), nullptr);
    EXPECT_EQ(Blade(), nullptr);
    EXPECT_FLOAT_EQ(enemy->mPosition.z, escaped.z);
    EXPECT_FALSE(mTemplar->HasPlayingAction("Bash"));
}

TEST(SeraphimBladeOnAClient, ShowsTheGlowingBladeInTheLeftHandWhileItLasts)
{
    World world(World::kClient);
    auto* templar = new Creature(&world);
    world.AddObject(templar);
    // The effect swaps between these two by their ids, so both must be among the creature's items,
    // though only the plain one is equipped.
    Weapon* items[2] = {};
    const char* ids[2] = {"DivineBlade", "DivineBladeActive"};
    for (int i = 0; i < 2; ++i)
    {
        items[i] = new Weapon();
        items[i]->mId = StringDuplicate(ids[i]);
        items[i]->mTwoHand = StringDuplicate("no");
        items[i]->mType = WEAPON_MELEE;
        templar->mItems.Add(items[i]);
    }
    templar->EquipItem("weaponLeft0", items[0]);
    // The copy a client builds from the server's message.
    auto* blade = new SeraphimBladeEffect(templar);
    templar->AddEffect(blade);
    // The swap happens on adding the effect, before any update.
    EXPECT_EQ(templar->mSlots[SLOT_WEAPON_LEFT_0], items[1]);
    blade->mFinished = true;
    // An update of a finished effect returns false and puts the plain blade back in the hand.
    EXPECT_FALSE(blade->Update(0.033f));
    EXPECT_EQ(templar->mSlots[SLOT_WEAPON_LEFT_0], items[0]);
    // A client's copy neither counts charges nor attaches anything.
    EXPECT_EQ(templar->mActionModifiers.Size(), 0u);
    EXPECT_EQ(templar->mBonusModifiers.Size(), 0u);
    // No world tick runs here to drop the finished effect, so it is removed by hand, before the
    // creature leaves the world and is released.
    templar->RemoveEffect(blade);
    blade->Release();
    world.RemoveObject(templar);
    templar->Release();
}
