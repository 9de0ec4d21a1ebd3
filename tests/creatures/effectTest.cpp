/*
 * Follows effects from being added to a creature until they run out, are dispelled, or go with its
 * death or removal, and areas that hand effects to the creatures inside them. AddEffect may refuse
 * an effect; a carried one is updated with its creature and let go once finished. Knockdowns and
 * pushes raise counters on the creature that must come down exactly once, whichever way they end.
 * The tests let time pass with Tick and read the sent packets to see what clients were told.
 */
#include "creatures/effectArea.h"

#include "creatures/effectsTestSupport.h"
#include "support/scratchGameFolder.h"
#include "util/mathHelpers.h"
#include "world/compoundObject.h"
#include "world/liveCounts.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>

TEST_F(ServerWorldTest, TimedEffectsEndInTheFirstUpdateAfterTheirDuration)
{
    struct Case
    {
        const char* what;
        float duration;
        bool timed;
        // Ticks of 0.5 s until the effect is gone; 0 = never within 20 s.
        int goneAfter;
    };
    // The effect's time runs from the tick after it was added: at 5.0 s it
    // has not yet exceeded 5, at 5.5 s it has.
    const Case cases[] = {
        {"duration 5", 5.0f, true, 11},
        {"without end", -1.0f, true, 0},
        {"not timed", 5.0f, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* creature = AddCreature(Vector3(10, 0, -10));
        auto* effect = new ProbeEffect("Poisoned", creature);
        effect->mDuration = c.duration;
        effect->mTimed = c.timed;
        creature->AddEffect(effect);
        // The creature holds the effect now. From here the pointer is used for lookups, since the
        // effect is freed when its time is over.
        effect->Release();
        EXPECT_EQ(EffectNames(PACKET_ADD_EFFECT), std::vector<std::string>{"Poisoned"});

        int gone = 0;
        // 40 ticks of 0.5 s cover the 20 s that stand for never.
        for (int tick = 1; tick <= 40 && gone == 0; ++tick)
        {
            Tick(0.5f);
            if (!creature->HasEffect(effect))
            {
                gone = tick;
            }
        }
        EXPECT_EQ(gone, c.goneAfter);
        if (c.goneAfter != 0)
        {
            EXPECT_EQ(EffectNames(PACKET_REMOVE_EFFECT), std::vector<std::string>{"Poisoned"});
        }
        mWorld.RemoveObject(creature);
        // The packets of this case, including those sent while the creature was removed, must not
        // show up in the next one.
        mNet.mSent.clear();
    }
}

TEST_F(ServerWorldTest, AddingAnnouncesAllButPushesAndRefusedEffectsStayOut)
{
    Creature* creature = AddCreature(Vector3(10, 0, -10));
    auto* refused = new ProbeEffect("Stun", creature);
    refused->mRefuse = true;
    creature->AddEffect(refused);
    EXPECT_FALSE(creature->HasEffect(refused));
    // A count of 1 shows that the creature took no reference to an effect it refused.
    EXPECT_EQ(refused->GetNumReferences(), 1u);
    refused->Release();

    // Both spellings of push are carried but not announced, so the name is compared without regard
    // to case. Shriek is the ordinary effect for comparison.
    for (const char* name : {"Push", "push", "Shriek"})
    {
        auto* effect = new ProbeEffect(name, creature);
        creature->AddEffect(effect);
        EXPECT_TRUE(creature->HasEffect(effect));
        effect->Release();
    }
    EXPECT_EQ(EffectNames(PACKET_ADD_EFFECT), std::vector<std::string>{"Shriek"});

    // Found without regard to case; a source narrows the search.
    EXPECT_NE(creature->GetEffect("SHRIEK", nullptr), nullptr);
    EXPECT_EQ(creature->GetEffect("Missing", nullptr), nullptr);

    // Removing what the creature does not carry changes nothing.
    auto* stranger = new ProbeEffect("Stranger", creature);
    const unsigned before = creature->mEffects.Size();
    mNet.mSent.clear();
    creature->RemoveEffect(stranger);
    creature->RemoveEffect(nullptr);
    EXPECT_EQ(creature->mEffects.Size(), before);
    EXPECT_TRUE(TakeTypes().empty());
    EXPECT_EQ(stranger->GetNumReferences(), 1u);
    stranger->Release();

    // Removing a carried one tells everyone, dispels it and lets it go.
    Effect* shriek = creature->GetEffect("Shriek", nullptr);
    // Held by the test as well, so that its state can be read after the creature lets it go.
    shriek->AddRef();
    creature->RemoveEffect(shriek);
    EXPECT_FALSE(creature->HasEffect(shriek));
    EXPECT_TRUE(shriek->mFinished);
    EXPECT_EQ(shriek->GetNumReferences(), 1u);
    EXPECT_EQ(EffectNames(PACKET_REMOVE_EFFECT), std::vector<std::string>{"Shriek"});
    shriek->Release();
}

namespace
{
// An effect that, once, dispels itself or another effect of its creature
// from inside its own update.
class DispellingEffect : public Effect
{
public:
    DispellingEffect(const char* name, Creature* creature) : Effect(name, creature, nullptr) {}
    bool Update(float dt) override
    {
        // Waits until time really passes; an update with dt 0 leaves the target alone.
        if (dt > 0.0f && mTarget != nullptr)
        {
            Effect* target = mTarget;
            // Cleared before the removal, so the dispel happens once even if removing leads to
            // another update of this effect.
            mTarget = nullptr;
            // The target may be this very effect. The return line below still uses the object
            // after that, so whoever calls Update has to hold a reference until it comes back.
            mCreature->RemoveEffect(target);
        }
        return Effect::Update(dt);
    }
    Effect* mTarget = nullptr;
};
} // namespace

TEST_F(ServerWorldTest, EffectsMayDispelThemselvesOrOthersWhileTheyUpdate)
{
    Creature* creature = AddCreature(Vector3(10, 0, -10));
    auto* first = new ProbeEffect("First", creature);
    auto* self = new DispellingEffect("Self", creature);
    auto* sibling = new DispellingEffect("Sibling", creature);
    auto* last = new ProbeEffect("Last", creature);
    // One effect removes itself and the next removes one that sits before it in the list. Both
    // shift the entries behind them while the creature is still going through the list.
    self->mTarget = self;
    sibling->mTarget = first;
    for (Effect* effect : std::initializer_list<Effect*>{first, self, sibling, last})
    {
        creature->AddEffect(effect);
        effect->Release();
    }
    Tick(0.1f);
    ASSERT_EQ(creature->mEffects.Size(), 2u);
    EXPECT_EQ(creature->mEffects[0], sibling);
    EXPECT_EQ(creature->mEffects[1], last);
    // Every remaining effect was updated once in this tick.
    EXPECT_EQ(last->mUpdates, 2);
    EXPECT_EQ(EffectNames(PACKET_REMOVE_EFFECT), (std::vector<std::string>{"Self", "First"}));
}

TEST_F(ServerWorldTest, DeathEndsTheEffectsThatEndOnDeath)
{
    Creature* creature = AddCreature(Vector3(10, 0, -10));
    auto* mortal = new ProbeEffect("Bleeding", creature);
    auto* lasting = new ProbeEffect("FireRelic", creature);
    lasting->mEndsOnDeath = false;
    creature->AddEffect(mortal);
    creature->AddEffect(lasting);
    mortal->Release();
    lasting->Release();

    creature->Die();
    EXPECT_EQ(creature->mState, 1);
    // Death marks the effect as finished at once, but it leaves the list, and the clients hear of
    // it, with the next update.
    EXPECT_TRUE(mortal->mFinished);
    EXPECT_FALSE(lasting->mFinished);
    Tick(0.1f);
    ASSERT_EQ(creature->mEffects.Size(), 1u);
    EXPECT_EQ(creature->mEffects[0], lasting);
    EXPECT_EQ(EffectNames(PACKET_REMOVE_EFFECT), std::vector<std::string>{"Bleeding"});
}

TEST_F(ServerWorldTest, PushesMoveInQuarterStepsAndStopAtWalls)
{
    struct Case
    {
        const char* what;
        bool isStatic;
        // Only the terrain cell of the start is walkable.
        bool pocket;
        Vector3 start;
        Vector3 direction;
        float (*easing)(float, float, float, float);
        Vector3 expected;
        // Ticks of 0.1 s the push lasts.
        int ticks;
    };
    // One over the square root of two, which gives the diagonal direction below a length of 1, so
    // distance stays in world units.
    const float d = 0.70710677f;
    const Case cases[] = {
        {"open ground, evenly", false, false, {10, 0, -10}, {1, 0, 0}, nullptr, {12, 0, -10}, 6},
        {"open ground, eased", false, false, {10, 0, -10}, {1, 0, 0}, Ease::QuartOut, {12, 0, -10}, 6},
        // 0.4 units per tick into the corner of the cell [10, 12) x (-12, -10]:
        // the second tick's second step finds no way on and ends the push.
        {"into a corner", false, true, {11.5f, 0, -11.5f}, {d, 0, -d}, nullptr, {11.9596f, 0, -11.9596f}, 2},
        {"static creature", true, false, {10, 0, -10}, {1, 0, 0}, nullptr, {10, 0, -10}, 0},
    };
    // Pushes over open ground take 5 ticks for 0.5 s and a sixth to exceed the duration. In the
    // corner, tick one goes 0.25 + 0.15 along the diagonal, from 11.5 to 11.783 on x. The first
    // step of tick two reaches 11.783 + 0.177 = 11.96, and the next would reach 12.07, outside the
    // cell.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FillGrid(c.pocket ? 0 : 255);
        if (c.pocket)
        {
            // Cells are 2 units wide, so index 5 covers x from 10 to 12 and z from -10 down to
            // -12.
            mWorld.mWalkableGrid->SetWalkability(5, 5, 255);
        }
        Creature* creature = AddCreature(c.start);
        creature->mStatic = c.isStatic;
        PushParameters push;
        push.immobilizes = true;
        push.direction = c.direction;
        push.distance = 2.0f;
        push.duration = 0.5f;
        push.easing = c.easing;
        auto* effect = new PushEffect(creature, nullptr, push);
        creature->AddEffect(effect);
        effect->Release();
        // A static creature refuses the push, so its counter isn't raised and the loop below ends
        // after 0 ticks.
        EXPECT_EQ(creature->mImmobilized, c.isStatic ? 0 : 1);

        int ticks = 0;
        while (creature->HasEffect(effect) && ticks < 20)
        {
            Tick(0.1f);
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_NEAR(creature->mPosition.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(creature->mPosition.z, c.expected.z, 1e-3f);
        // The push lowers the counter again however it ended: by its duration, at a wall, or by
        // never having started.
        EXPECT_EQ(creature->mImmobilized, 0);
        EXPECT_TRUE(EffectNames(PACKET_ADD_EFFECT).empty());
        mWorld.RemoveObject(creature);
        mNet.mSent.clear();
    }

    // Against a straight wall the world lets the pushed creature slide
    // along it, but never through it.
    FillGrid(255);
    for (uint32_t z = 0; z < mWorld.mTerrain->sizeZ; ++z)
    {
        // Column 6 begins at x = 12, so everything from there on is closed.
        for (uint32_t x = 6; x < mWorld.mTerrain->sizeX; ++x)
        {
            mWorld.mWalkableGrid->SetWalkability(x, z, 0);
        }
    }
    Creature* creature = AddCreature(Vector3(10, 0, -11));
    PushParameters push;
    push.direction = Vector3(1, 0, 0);
    // 4 units in 0.5 s would carry the creature from 10 to 14, well past the wall, if nothing
    // stopped it.
    push.distance = 4.0f;
    push.duration = 0.5f;
    auto* effect = new PushEffect(creature, nullptr, push);
    creature->AddEffect(effect);
    effect->Release();
    for (int tick = 0; tick < 10; ++tick)
    {
        Tick(0.1f);
        EXPECT_LT(creature->mPosition.x, 12.0f);
    }
    EXPECT_FALSE(creature->HasEffect(effect));
}

TEST_F(ServerWorldTest, KnockdownHoldsTheCreatureDownUntilItEndsAndReleasesItOnce)
{
    Creature* creature = AddCreature(Vector3(10, 0, -10));
    auto* knockdown = new KnockdownEffect(creature, nullptr);
    knockdown->mDuration = 1.0f;
    creature->AddEffect(knockdown);
    knockdown->Release();
    // These are counters and not flags, so several effects can hold the same creature and it is
    // free once the last has let go.
    EXPECT_EQ(creature->mImmobilized, 1);
    EXPECT_EQ(creature->mDisarmed, 1);
    EXPECT_EQ(creature->mSilenced, 1);
    EXPECT_EQ(creature->mExhausted, 1);
    EXPECT_EQ(EffectNames(PACKET_ADD_EFFECT), std::vector<std::string>{"Knockdown"});

    // After exactly 1 s the duration has been reached but not exceeded, so the creature is still
    // held. The next tick ends it.
    Tick(0.5f, 2);
    EXPECT_EQ(creature->mImmobilized, 1);
    Tick(0.5f);
    EXPECT_FALSE(creature->HasEffect(knockdown));
    for (int counter : {creature->mImmobilized, creature->mDisarmed, creature->mSilenced, creature->mExhausted})
    {
        EXPECT_EQ(counter, 0);
    }

    // Dispelled early, then updated again as the creature leaves: the
    // counters come down once only.
    auto* second = new KnockdownEffect(creature, nullptr);
    creature->AddEffect(second);
    second->Release();
    EXPECT_EQ(creature->mImmobilized, 1);
    creature->RemoveEffect(second);
    EXPECT_EQ(creature->mImmobilized, 0);
    mWorld.RemoveObject(creature);
}

TEST_F(ServerWorldTest, LeavingTheWorldDispelsEveryEffect)
{
    // Other effects may be alive already, so the check below compares with this count and not with
    // zero.
    const int liveEffects = gLiveEffects.load();
    Creature* creature = AddCreature(Vector3(10, 0, -10));
    // Keeps the creature readable after the world has dropped it.
    creature->AddRef();
    auto* knockdown = new KnockdownEffect(creature, nullptr);
    creature->AddEffect(knockdown);
    knockdown->Release();
    PushParameters push;
    push.immobilizes = true;
    push.direction = Vector3(0, 0, 1);
    push.distance = 5.0f;
    push.duration = 2.0f;
    auto* pushEffect = new PushEffect(creature, nullptr, push);
    creature->AddEffect(pushEffect);
    pushEffect->Release();
    // The knockdown and the immobilizing push each add one.
    EXPECT_EQ(creature->mImmobilized, 2);

    mWorld.RemoveObject(creature);
    EXPECT_TRUE(creature->mEffects.IsEmpty());
    EXPECT_EQ(creature->mImmobilized, 0);
    EXPECT_EQ(creature->mSilenced, 0);
    EXPECT_EQ(gLiveEffects.load(), liveEffects);
    // The effects held the creature; now only the test does.
    EXPECT_EQ(creature->GetNumReferences(), 1u);
    creature->Release();
}

TEST_F(ServerWorldTest, EffectAreaRefreshesItsEffectAndItRunsOutSoonAfterLeaving)
{
    // The area below has a radius of 2 around (20, 0, -20). The first creature stands at its
    // centre, the second 10 units away, and the dead one 0.5 away, so being dead is the one reason
    // to pass it over.
    Creature* inside = AddCreature(Vector3(20, 0, -20));
    Creature* outside = AddCreature(Vector3(30, 0, -20));
    Creature* dead = AddCreature(Vector3(20.5f, 0, -20));
    dead->Die();
    auto* area = new EffectArea(&mWorld, "Test", 20, 0, -20, 2.0f, 0.0f, nullptr, "Knockdown", nullptr, 0.0f);
    mWorld.AddObject(area);
    area->Release();

    // Not yet activated: it hands out nothing and stays.
    Tick(0.05f, 10);
    EXPECT_TRUE(inside->mEffects.IsEmpty());
    EXPECT_EQ(mWorld.mEffectAreas.Size(), 1u);

    // A positive lifetime activates the area and also starts the time after which it is removed.
    area->mLifetime = 3.0f;
    Tick(0.05f);
    ASSERT_EQ(inside->mEffects.Size(), 1u);
    Effect* effect = inside->mEffects[0];
    // Longer than the 0.1 s between two refreshes, so the effect doesn't lapse in between, yet
    // short enough to end soon after the creature has left.
    EXPECT_FLOAT_EQ(effect->mDuration, 0.15f);
    EXPECT_TRUE(outside->mEffects.IsEmpty());
    EXPECT_TRUE(dead->mEffects.IsEmpty());

    // Renewed every 0.1 s: its elapsed time never gets past the duration.
    float highest = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        Tick(0.05f);
        // The pointer stays the same: a refresh renews the effect that is there and does not
        // replace it.
        ASSERT_TRUE(inside->HasEffect(effect));
        highest = std::fmax(highest, effect->mElapsed);
    }
    EXPECT_LE(highest, 0.1f + 1e-4f);
    // Still 1 after many refreshes, so renewing doesn't raise the counter again.
    EXPECT_EQ(inside->mImmobilized, 1);

    // Out of the sphere, it is gone within 0.15 s and a refresh.
    inside->SetPosition(Vector3(25, 0, -20));
    float keptFor = 0.0f;
    // The limit of 1 s keeps the test from hanging if the effect should never go.
    while (inside->HasEffect(effect) && keptFor < 1.0f)
    {
        Tick(0.05f);
        keptFor += 0.05f;
    }
    // At worst a refresh came just before leaving: 0.15 s of duration plus 0.1 s for the refresh,
    // with a little room for rounding.
    EXPECT_LE(keptFor, 0.25f + 1e-4f);
    EXPECT_EQ(inside->mImmobilized, 0);

    // Its lifetime over, the world removes the area.
    Tick(0.5f, 6);
    EXPECT_TRUE(mWorld.mEffectAreas.IsEmpty());
}

TEST_F(ServerWorldTest, EffectAreaShowsItsObjectAndTakesItAlong)
{
    const std::filesystem::path folder = MakeScratchGameFolder("data/objects");
    std::ofstream(folder / "data/objects/ring.xml")
        << R"(<compoundObject><object type="interactionBox" id="rim" positionX="1" /></compoundObject>)";

    const int liveAreas = gLiveEffectAreas.load();
    auto* area =
        new EffectArea(&mWorld, "Test", 20, 3, -20, 2.0f, 7.0f, "Light", nullptr, "data/objects/ring.xml", 1.5f);
    EXPECT_EQ(area->mWorldId.GetType(), WorldId::EFFECT_AREA);
    EXPECT_EQ(area->GetPosition(), Vector3(20, 3, -20));
    // The lower corner is the centre minus the radius of 2 on each axis, height included.
    EXPECT_EQ(area->GetBoundingBox().min, Vector3(18, 1, -22));
    mWorld.AddObject(area);
    area->mLifetime = 0.2f;
    area->Release();
    // The object appears with the first update and not in the constructor. This tick uses 0.1 of
    // the lifetime of 0.2 s, so the area is still there to be examined.
    Tick(0.1f);
    ASSERT_NE(area->mVisualObject, nullptr);
    CompoundObject* object = area->mVisualObject;
    EXPECT_EQ(object->mParts.Size(), 1u);
    // At the centre's height, not on the ground, turned as the area says.
    EXPECT_TRUE(object->mPositionLocked);
    EXPECT_EQ(object->mPosition, Vector3(20, 3, -20));
    EXPECT_FLOAT_EQ(object->mRotation.y, 1.5f);
    EXPECT_TRUE(mWorld.mObjects.Contains(object));
    // Drops the packets sent when the object appeared, so that the count below covers the removal
    // alone.
    mNet.mSent.clear();

    // Three more ticks outlast the remaining 0.1 s. The object pointer is then just compared and
    // not read, as the object goes with its area.
    Tick(0.1f, 3);
    EXPECT_TRUE(mWorld.mEffectAreas.IsEmpty());
    EXPECT_FALSE(mWorld.mObjects.Contains(object));
    EXPECT_EQ(gLiveEffectAreas.load(), liveAreas);
    // The clients are told once that the object is gone.
    std::vector<int> types = TakeTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), int(PACKET_DESTROY_OBJECT)), 1);

    // An object file that does not load shows nothing and is not retried.
    auto* plain = new EffectArea(&mWorld, "Test", 20, 0, -20, 2.0f, 0.0f, nullptr, nullptr, "data/objects/none.xml", 0);
    mWorld.AddObject(plain);
    plain->Release();
    // Counted after the area was added and before its first update, so an object created by
    // mistake would show up as a difference.
    const unsigned objects = mWorld.mObjects.Size();
    Tick(0.1f, 2);
    EXPECT_EQ(plain->mVisualObject, nullptr);
    // The file name is dropped after the failed load, which is what keeps the second tick from
    // trying again.
    EXPECT_EQ(plain->mObjectFile, nullptr);
    EXPECT_EQ(mWorld.mObjects.Size(), objects);
}
