/*
 * Exercises the relic kinds against a small server world, driving time by hand and comparing
 * health, effects and counters with worked numbers. A test spawns creatures at chosen distances,
 * builds a relic from an attribute string and ticks it. Calling Update on the relic advances that
 * relic alone, while updating the world runs the effects on creatures and drops the finished ones,
 * so the order of the two calls decides what can be seen. Equal minimum and maximum settings pin
 * down values a relic would otherwise pick from a range. World, settings document and log mark are
 * shared through the fixture and are fresh for each test.
 */
#include "server/relic.h"

#include "creatures/creature.h"
#include "creatures/damage.h"
#include "creatures/effect.h"
#include "creatures/team.h"
#include "platform/storage/storage.h"
#include "skills/burningEffect.h"
#include "skills/skillFactories.h"
#include "skills/slowedByEarthquakeEffect.h"
#include "skills/stunEffect.h"
#include "support/flatTerrain.h"
#include "support/testPaths.h"
#include "util/random.h"
#include "util/xmlDocument.h"
#include "world/compoundObject.h"
#include "world/liveCounts.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// A server world of flat walkable ground with plain creatures: no armor,
// no resistances and health to spare, so the numbers a relic deals are the
// numbers they lose.
class RelicKinds : public testing::Test
{
protected:
    // The old root has to be read before it is replaced, since TearDown puts it back for tests
    // that run later in the same process. The fixed seed makes random picks repeatable. The log's
    // present size is kept so that NewLog can skip what earlier tests wrote; a log that doesn't
    // exist yet counts as zero.
    void SetUp() override
    {
        mPreviousRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        MakeFlatWalkableTerrain(mWorld, 4, 4);
        SeedRand15(3);
        mLogStart = std::filesystem::exists("application.log") ? std::filesystem::file_size("application.log") : 0;
    }
    void TearDown() override { GetStorage()->SetRoot(mPreviousRoot.c_str()); }

    // Returns a borrowed pointer: the world's reference keeps the creature alive once the creating
    // one is released, so it must not be used after the world lets the creature go. Team and
    // position are set before the creature joins the world.
    Creature* Spawn(const char* team, float x, float z)
    {
        Creature* creature = new Creature(&mWorld);
        creature->mHealth.maximum = 1000.0f;
        creature->mHealth.current = 1000.0f;
        creature->mAttributes[ATTRIBUTE_RADIUS] = 0.5f;
        creature->SetTeam(mWorld.GetTeam(team));
        creature->SetPosition(Vector3(x, 0.0f, z));
        mWorld.AddObject(creature);
        creature->Release();
        return creature;
    }
    // Holds only for creatures from Spawn, because it measures from the 1000 health set there.
    static float Lost(Creature* creature) { return 1000.0f - creature->mHealth.current; }

    // A kind built on the world with a holder, its settings read from the
    // attributes of a carrierEffect element.
    template <class Kind> Kind* Make(WorldObject* holder, const char* attributes)
    {
        std::string text = std::string("<carrierEffect ") + attributes + "/>";
        EXPECT_TRUE(mSettings.ParseText(text.c_str()));
        Kind* relic = new Kind(&mWorld, holder);
        EXPECT_TRUE(relic->LoadSettings(mSettings));
        mWorld.AddObject(relic);
        relic->Release();
        return relic;
    }

    // Reads the whole file and cuts off the part before the mark from SetUp. This relies on the
    // log only growing during a test: if it were shorter than the mark, substr would throw.
    std::string NewLog() const
    {
        std::ifstream in("application.log", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str().substr(mLogStart);
    }

    World mWorld{World::kServer};
    XMLDocument mSettings;
    std::string mPreviousRoot;
    uintmax_t mLogStart = 0;
};
} // namespace

TEST_F(RelicKinds, FireBurnsByClosenessAndAMovingCarrierBurnsMore)
{
    // The carrier stands at distance 0 and takes the full 4 per second. The edge creature is
    // exactly 8 away, so it gets 1 + 0.1 * (4 - 1) = 1.3 for the one second tick. The third is 30
    // away, well past the range.
    Creature* carrier = Spawn("Light", 10, 10);
    // At exactly the range: the closeness floor of a tenth of the span.
    Creature* edge = Spawn("Dark", 18, 10);
    Creature* outside = Spawn("Dark", 40, 10);
    FireRelic* relic = Make<FireRelic>(carrier, "id=\"Burning\" damage=\"50\" damageOnMove=\"2\" areaMinDamage=\"1\" "
                                                "areaMaxDamage=\"4\" range=\"8\"");
    relic->Update(1.0f);
    EXPECT_FLOAT_EQ(Lost(carrier), 4.0f) << "a still carrier takes areaMaxDamage per second";
    EXPECT_NEAR(Lost(edge), 1.3f, 1e-4f);
    EXPECT_FLOAT_EQ(Lost(outside), 0.0f);

    for (Creature* burning : {carrier, edge})
    {
        EXPECT_NE(dynamic_cast<BurningEffect*>(burning->GetEffect("Burning", nullptr)), nullptr);
    }
    EXPECT_EQ(outside->GetEffect("Burning", nullptr), nullptr);

    // One step in z is enough to count as moving. The half second then costs (4 + 2) * 0.5 = 3,
    // which brings the carrier to 7 in total. The edge creature is now sqrt(65), about 8.06, away,
    // and its loss is not checked for this tick.
    carrier->SetPosition(Vector3(10, 0, 11));
    relic->Update(0.5f);
    EXPECT_FLOAT_EQ(Lost(carrier), 4.0f + (4.0f + 2.0f) * 0.5f) << "moving adds damageOnMove per second";

    // Out of range the flames go out.
    edge->SetPosition(Vector3(40, 0, 12));
    relic->Update(0.1f);
    // Taken before the world runs, so that the last check shows the extinguished fire deals
    // nothing more. The world update is needed before looking for the effects, as that is when
    // ended ones leave their creatures.
    const float lost = Lost(edge);
    mWorld.RemoveObject(relic);
    mWorld.Update(0.1f);
    EXPECT_EQ(edge->GetEffect("Burning", nullptr), nullptr);
    EXPECT_EQ(carrier->GetEffect("Burning", nullptr), nullptr) << "the relic's removal puts out its fires";
    EXPECT_FLOAT_EQ(Lost(edge), lost);
}

TEST_F(RelicKinds, ShockWarnsAndPulsesInOneTickAndStunsLongerCloser)
{
    Creature* carrier = Spawn("Light", 10, 10);
    Creature* edge = Spawn("Dark", 20, 10);
    // Both this one and the steadfast creature stand 2 away, well inside the range of 10, so
    // distance can't be the reason they are spared.
    Creature* statue = Spawn("Dark", 12, 10);
    statue->mStatic = true;
    Creature* steadfast = Spawn("Dark", 10, 12);
    steadfast->mBonuses.stunResistance = 1.0f;
    // The carrier is stunned already: the pulse lengthens that stun rather
    // than stacking a second one.
    Effect* earlier = CreateEffect("Stun", carrier);
    ASSERT_NE(dynamic_cast<StunEffect*>(earlier), nullptr);
    earlier->mDuration = 0.5f;
    carrier->AddEffect(earlier);
    // The carrier's own reference keeps the effect alive from here, which lets the test compare
    // the pointer later and prove that the same stun was lengthened.
    earlier->Release();
    ShockRelic* relic = Make<ShockRelic>(carrier, "id=\"StunPulse\" pulseMinInterval=\"1.5\" pulseMaxInterval=\"1.5\" "
                                                  "stunMinDuration=\"1\" stunMaxDuration=\"3\" "
                                                  "percentStunChance=\"1\" range=\"10\"");
    // One tick as long as the whole interval. With a stun chance of 1 nothing is left to luck: the
    // carrier at distance 0 gets the longest stun, 3 seconds, and the edge creature at distance 10
    // the shortest, 1 second.
    relic->Update(1.5f);
    EXPECT_TRUE(relic->mArmed) << "the warning and the pulse both came in the tick";
    ASSERT_EQ(carrier->GetEffect("Stun", nullptr), earlier);
    EXPECT_FLOAT_EQ(earlier->mDuration, 3.0f);
    // This is a counter, so a second stun stacked on the first would show as 2.
    EXPECT_EQ(carrier->mIncapacitated, 1);
    StunEffect* edgeStun = dynamic_cast<StunEffect*>(edge->GetEffect("Stun", nullptr));
    ASSERT_NE(edgeStun, nullptr);
    EXPECT_FLOAT_EQ(edgeStun->mDuration, 1.0f);
    EXPECT_EQ(edge->mIncapacitated, 1);
    EXPECT_EQ(edge->mImmobilized, 1);
    for (Creature* spared : {statue, steadfast})
    {
        EXPECT_EQ(spared->GetEffect("Stun", nullptr), nullptr) << "static or resisting: never stunned";
        EXPECT_EQ(spared->mIncapacitated, 0);
    }
    // Once the stuns run out the creatures can act again (the relic's
    // later pulses stun nobody).
    relic->mPercentStunChance = 0.0f;
    // Forty steps of 0.1 make 4 seconds, longer than the 3 second stun. Pulses come every 1.5
    // seconds, so with the chance left at 1 a new stun would land within that time.
    for (int i = 0; i < 40; ++i)
    {
        mWorld.Update(0.1f);
    }
    for (Creature* stunned : {carrier, edge})
    {
        EXPECT_EQ(stunned->GetEffect("Stun", nullptr), nullptr);
        EXPECT_EQ(stunned->mIncapacitated, 0);
        EXPECT_EQ(stunned->mImmobilized, 0);
    }
}

TEST_F(RelicKinds, EarthEruptionKnocksDownBothTeamsAndTheCarrierButNotWhoResists)
{
    Creature* carrier = Spawn("Light", 10, 10);
    Creature* enemy = Spawn("Dark", 12, 10);
    Creature* steadfast = Spawn("Dark", 10, 11);
    steadfast->mBonuses.stunResistance = 1.0f;
    Creature* far = Spawn("Dark", 30, 10);
    // A nuke range of 0 to 0 puts the eruption on the carrier itself. With a knockdown range of 3
    // the enemy at 2 and the steadfast creature at 1 are both within reach, and the far one at 20
    // is not.
    EarthRelic* relic = Make<EarthRelic>(carrier, "id=\"Earthquake\" quakeIntervalMin=\"1\" quakeIntervalMax=\"1\" "
                                                  "quakeDuration=\"2\" range=\"12\" nukeIntervalMin=\"0.5\" "
                                                  "nukeIntervalMax=\"0.5\" nukeRangeMin=\"0\" nukeRangeMax=\"0\" "
                                                  "nukeKnockdownRange=\"3\" nukeKnockdownDuration=\"1.5\"");
    relic->Update(1.0f);
    ASSERT_TRUE(relic->mQuaking);
    EXPECT_EQ(carrier->GetEffect("Knockdown", nullptr), nullptr) << "the ground only shakes at first";
    // Half a second into the quake the first eruption is due. The later tick of 2 seconds carries
    // the quake to 2.5, past its duration of 2.
    relic->Update(0.5f);
    for (Creature* knocked : {carrier, enemy})
    {
        Effect* knockdown = knocked->GetEffect("Knockdown", nullptr);
        ASSERT_NE(knockdown, nullptr);
        EXPECT_GE(knockdown->mDuration, 1.5f);
    }
    EXPECT_EQ(steadfast->GetEffect("Knockdown", nullptr), nullptr);
    EXPECT_EQ(far->GetEffect("Knockdown", nullptr), nullptr);
    relic->Update(2.0f);
    EXPECT_FALSE(relic->mQuaking) << "the quake ends after its duration";
}

// A quake slows whoever is around the carrier, friend or foe; walking out
// of it ends the slow, and so does the quake's end for everyone.
TEST_F(RelicKinds, EarthQuakeSlowsWhoIsInsideUntilTheyLeaveOrItEnds)
{
    Creature* carrier = Spawn("Light", 10, 10);
    Creature* walker = Spawn("Dark", 14, 10);
    Creature* far = Spawn("Dark", 40, 10);
    // The nuke interval of 100 keeps eruptions out of this test. The slow runs from slowPercentMin
    // at the centre to slowPercentMax at the edge, so here the "min" setting is the stronger one.
    EarthRelic* relic = Make<EarthRelic>(carrier, "id=\"Earthquake\" quakeIntervalMin=\"1\" quakeIntervalMax=\"1\" "
                                                  "quakeDuration=\"3\" range=\"8\" slowPercentMin=\"0.5\" "
                                                  "slowPercentMax=\"0.1\" nukeIntervalMin=\"100\" "
                                                  "nukeIntervalMax=\"100\"");
    auto slowOf = [](Creature* creature) -> SlowedByEarthquakeEffect*
    { return dynamic_cast<SlowedByEarthquakeEffect*>(creature->GetEffect("SlowedByEarthquake", nullptr)); };
    relic->Update(0.5f);
    EXPECT_EQ(slowOf(walker), nullptr) << "no slow before the quake";
    // The two half second ticks add up to the interval of 1 and only start the quake; the short
    // tick after them is the one whose slows are checked.
    relic->Update(0.5f);
    ASSERT_TRUE(relic->mQuaking);
    relic->Update(0.1f);
    for (Creature* slowed : {carrier, walker})
    {
        SlowedByEarthquakeEffect* slow = slowOf(slowed);
        ASSERT_NE(slow, nullptr);
        EXPECT_EQ(slow->mQuake.Get(), relic);
        EXPECT_FLOAT_EQ(slow->mRadius, 8.0f);
        EXPECT_FLOAT_EQ(slow->mCentreSlow, 0.5f);
        EXPECT_FLOAT_EQ(slow->mEdgeSlow, 0.1f);
    }
    EXPECT_EQ(slowOf(far), nullptr);
    EXPECT_EQ(relic->mSlowed.size(), 2u);
    // A second tick inside gives no second slow.
    mWorld.Update(0.1f);
    relic->Update(0.1f);
    EXPECT_EQ(relic->mSlowed.size(), 2u);
    // The walker slows down by how near the centre it stands.
    EXPECT_LT(walker->mBonuses.movementSpeedPercent, 0.0f);

    walker->SetPosition(Vector3(30.0f, 0.0f, 10.0f));
    relic->Update(0.1f);
    // Ending a slow takes two steps: the relic marks it finished and forgets the creature at once,
    // but the effect stays attached until the next world update removes it and gives the speed
    // back.
    ASSERT_NE(slowOf(walker), nullptr);
    EXPECT_TRUE(slowOf(walker)->mFinished) << "the slow ends once out of range";
    EXPECT_FALSE(relic->IsSlowed(walker));
    mWorld.Update(0.1f);
    EXPECT_EQ(slowOf(walker), nullptr);
    EXPECT_FLOAT_EQ(walker->mBonuses.movementSpeedPercent, 0.0f);
    // Walking back in slows it again.
    walker->SetPosition(Vector3(12.0f, 0.0f, 10.0f));
    relic->Update(0.1f);
    EXPECT_TRUE(relic->IsSlowed(walker));

    // As long as the whole quake, so it ends whatever time has already passed. The list of slowed
    // creatures and the tracker must both be empty, or the next quake would start with creatures
    // left over from this one.
    relic->Update(3.0f);
    ASSERT_FALSE(relic->mQuaking);
    EXPECT_TRUE(relic->mSlowed.empty());
    EXPECT_TRUE(relic->mTracker.mInside.IsEmpty());
    mWorld.Update(0.1f);
    EXPECT_EQ(slowOf(carrier), nullptr);
    EXPECT_EQ(slowOf(walker), nullptr);
}

TEST_F(RelicKinds, SummoningCallsAShortLivedCreatureOrWarnsWithoutGround)
{
    // The ground lies at negative z.
    Creature* carrier = Spawn("Light", 30, -30);
    SummoningRelic* relic = Make<SummoningRelic>(
        carrier, "id=\"Summoning\" summoningIntervalMin=\"1\" summoningIntervalMax=\"1\" summoningRangeMin=\"2\" "
                 "summoningRangeMax=\"4\" summonCreatureFile=\"data/creatures/monsters/ghoul.xml\" "
                 "summonFaction=\"Dark\"");
    relic->Update(1.0f);
    ASSERT_EQ(mWorld.mCreatures.Size(), 2u);
    // The carrier was added first and holds index 0, so the summoned creature is at 1. The world
    // has not been updated since, which is why its countdown still reads the full 10 seconds.
    Creature* summoned = mWorld.mCreatures[1];
    EXPECT_FLOAT_EQ(summoned->mRemovalCountdown, 10.0f);
    ASSERT_NE(summoned->mTeam, nullptr);
    EXPECT_STREQ(summoned->mTeam->GetName(), "Dark");
    // The summoning distance is at most 4, so whatever the direction, the offset along x alone
    // can't be larger.
    EXPECT_LE(std::fabs(summoned->mPosition.x - 30.0f), 4.0f);

    // Far off the ground nothing is walkable: ten tries, a warning, and the
    // relic waits for its next time.
    carrier->SetPosition(Vector3(5000, 0, 5000));
    relic->Update(1.0f);
    EXPECT_EQ(mWorld.mCreatures.Size(), 2u);
    EXPECT_NE(NewLog().find("Failed to summon creature, no valid summoning location could be found"),
              std::string::npos);
    // A failed attempt also restarts the timer, so the next try comes after a full interval and
    // not on the very next tick.
    EXPECT_EQ(relic->mTime, 0.0f);
}

TEST_F(RelicKinds, SympathyMovesAShareOfTheDamageToTheAbsorber)
{
    Creature* carrier = Spawn("Light", 10, 10);
    Creature* ally = Spawn("Light", 13, 10);
    SympathyRelic* relic = Make<SympathyRelic>(carrier, "id=\"AbsorbDamage\" affectsAllies=\"true\" "
                                                        "affectsEnemies=\"false\" percentDamageAbsorbed=\"0.3\" "
                                                        "range=\"10\"");
    relic->Update(0.1f);
    ASSERT_EQ(relic->mAbsorber.Get(), carrier) << "the carrier stands nearest";
    EXPECT_FALSE(carrier->HasActionModifier(relic->mModifier)) << "the absorber never carries the modifier";
    ASSERT_TRUE(ally->HasActionModifier(relic->mModifier));

    // ClearAmounts comes first so that the one amount set below is all the hit carries. Of 10
    // magic damage the share of 0.3 moves 3 to the carrier and leaves 7 with the ally.
    Damage hit;
    hit.ClearAmounts();
    hit.mMagic = 10.0f;
    ally->TakeDamage(hit, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(Lost(ally), 7.0f) << "the victim keeps the rest";
    EXPECT_FLOAT_EQ(Lost(carrier), 3.0f) << "the absorber takes the share, not the whole hit";

    Damage burn;
    burn.ClearAmounts();
    burn.mFire = 10.0f;
    // The kind is what exempts this hit: the ally takes all 10 on top of the earlier 7, and the
    // carrier stays at 3.
    burn.mKind = DAMAGE_PURE;
    ally->TakeDamage(burn, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(Lost(ally), 17.0f) << "damage over time is never absorbed";
    EXPECT_FLOAT_EQ(Lost(carrier), 3.0f);

    mWorld.RemoveObject(relic);
    // Checked through the ally's list and not through the relic's modifier, as the relic pointer
    // must not be used once the world has dropped it.
    EXPECT_TRUE(ally->mActionModifiers.IsEmpty()) << "the relic takes its modifier back when it goes";
}

TEST_F(RelicKinds, TwoSympathyCarriersAbsorbingForEachOtherDoNotHandAHitBackAndForth)
{
    Creature* first = Spawn("Light", 10, 10);
    Creature* second = Spawn("Light", 12, 10);
    const char* settings = "id=\"AbsorbDamage\" affectsAllies=\"true\" percentDamageAbsorbed=\"0.5\" range=\"10\"";
    SympathyRelic* one = Make<SympathyRelic>(first, settings);
    SympathyRelic* other = Make<SympathyRelic>(second, settings);
    one->Update(0.1f);
    other->Update(0.1f);
    // Each creature is absorber for its own relic and carries the modifier of the other's, which
    // is the setup in which a hit could circle.
    ASSERT_TRUE(second->HasActionModifier(one->mModifier));
    ASSERT_TRUE(first->HasActionModifier(other->mModifier));

    Damage hit;
    hit.ClearAmounts();
    hit.mMagic = 20.0f;
    // Of the 20, half stays and 10 goes to the first creature. Were that share split again by the
    // other relic, 5 of it would come back and the losses would no longer be 10 each.
    second->TakeDamage(hit, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(Lost(second), 10.0f);
    EXPECT_FLOAT_EQ(Lost(first), 10.0f) << "the share that moved is not moved again";
}

TEST_F(RelicKinds, SympathyForEnemiesOnlyPassesTheAbsorptionToTheNearestEnemy)
{
    Creature* carrier = Spawn("Light", 10, 10);
    // At distance 2 it is only just closer than the ally at (11, 12), about 2.24 away, and clearly
    // closer than the other enemy at 5. The two unnamed creatures are there as rival candidates.
    Creature* nearEnemy = Spawn("Dark", 12, 10);
    Spawn("Dark", 15, 10);
    Spawn("Light", 11, 12);
    SympathyRelic* relic = Make<SympathyRelic>(carrier, "id=\"AbsorbDamage\" affectsAllies=\"false\" "
                                                        "affectsEnemies=\"true\" percentDamageAbsorbed=\"0.5\" "
                                                        "range=\"10\"");
    relic->Update(0.1f);
    relic->Update(0.1f);
    EXPECT_EQ(relic->mAbsorber.Get(), nearEnemy);
    EXPECT_FALSE(carrier->HasActionModifier(relic->mModifier)) << "the carrier is no enemy of the absorber it was";
}

TEST_F(RelicKinds, DroppingOrRemovingACarriedRelicTakesItsMarkerOffTheCarrier)
{
    // The counter is global, so the test compares against its value at the start instead of
    // expecting zero.
    const int liveBefore = gLiveRelics.load();
    Creature* carrier = Spawn("Light", 10, 10);
    CompoundObject* ground = new CompoundObject(&mWorld);
    mWorld.AddObject(ground);
    ground->Release();

    ShockRelic* relic = Make<ShockRelic>(carrier, "id=\"StunPulse\"");
    // Picking the relic up marks its carrier through the effect catalogue.
    Effect* marker = relic->mMarkerEffect;
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(carrier->HasEffect(marker));

    relic->SetCarrierOrGround(ground);
    EXPECT_FALSE(carrier->HasEffect(marker));
    EXPECT_EQ(relic->mMarkerEffect, nullptr);
    EXPECT_EQ(relic->mCarrier.Get(), nullptr);
    EXPECT_EQ(relic->mGroundObject.Get(), ground);
    EXPECT_FLOAT_EQ(relic->GetRelicPosition().x, ground->mPosition.x);

    relic->SetCarrierOrGround(carrier);
    EXPECT_EQ(relic->mCarrier.Get(), carrier);
    EXPECT_EQ(relic->mGroundObject.Get(), nullptr);
    // Read again because dropping the relic cleared the field; being picked up once more gives the
    // carrier a marker anew.
    marker = relic->mMarkerEffect;
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(carrier->HasEffect(marker));
    mWorld.RemoveObject(relic);
    EXPECT_FALSE(carrier->HasEffect(marker));
    EXPECT_EQ(gLiveRelics.load(), liveBefore) << "the world held the last reference";

    // Neither carried nor lying: nothing to move.
    ShockRelic* loose = new ShockRelic(&mWorld, nullptr);
    loose->SetCarrierOrGround(carrier);
    EXPECT_EQ(loose->mCarrier.Get(), nullptr);
    EXPECT_EQ(loose->mGroundObject.Get(), nullptr);
    loose->Release();
}

TEST_F(RelicKinds, TheCarrierEffectIdChoosesTheKindWithoutRegardToCase)
{
    const struct
    {
        const char* id;
        // Names the expected class for the check below; null means that the id must produce no
        // relic at all.
        const char* marker;
    } cases[] = {{"earthquake", "Earth"},      {"STUNPULSE", "Shock"},     {"Burning", "Fire"},
                 {"absorbDamage", "Sympathy"}, {"Summoning", "Summoning"}, {"Lightning", nullptr}};
    for (const auto& row : cases)
    {
        Relic* relic = CreateRelicKind(row.id, &mWorld, nullptr);
        // Has to come before the comparisons, since building a std::string from a null pointer is
        // undefined.
        if (row.marker == nullptr)
        {
            EXPECT_EQ(relic, nullptr) << row.id;
            continue;
        }
        ASSERT_NE(relic, nullptr) << row.id;
        const bool right = (std::string(row.marker) == "Earth" && dynamic_cast<EarthRelic*>(relic)) ||
                           (std::string(row.marker) == "Shock" && dynamic_cast<ShockRelic*>(relic)) ||
                           (std::string(row.marker) == "Fire" && dynamic_cast<FireRelic*>(relic)) ||
                           (std::string(row.marker) == "Sympathy" && dynamic_cast<SympathyRelic*>(relic)) ||
                           (std::string(row.marker) == "Summoning" && dynamic_cast<SummoningRelic*>(relic));
        EXPECT_TRUE(right) << row.id;
        EXPECT_EQ(relic->mWorldId.GetType(), WorldId::RELIC);
        relic->Release();
    }
}
