/*
 * Casts the Nether Gate skill in a simulated world and checks where its two ends stand, who is
 * carried between them and what remains once it closes. The fixture learns the skill, casts its
 * prototype action on an ally and then works with the playing copy that the cast creates.
 * Creatures are offered the gate through callbacks hooked onto them, so the tests raise those
 * callbacks by hand to step in or break off. Time moves in fixed ticks, and the fixture's tests
 * end by comparing the live callbacks with the count taken at set-up.
 */
#include "support/skillHarness.h"
#include "support/testPaths.h"

#include "creatures/attributeBonuses.h"
#include "creatures/dazedEffect.h"
#include "creatures/effect.h"
#include "creatures/interact.h"
#include "platform/storage/storage.h"
#include "skills/namedEffect.h"
#include "skills/witch/netherGate.h"
#include "world/compoundObject.h"
#include "world/liveCounts.h"

#include <cmath>
#include <string>

namespace
{
// Radius 2: the near end stands 3 in front of the Witch. The ally stands
// well away, so the ends do not overlap.
const char* const kLevel =
    R"(<level castingTime="0.3" cooldown="20" manaCost="10" range="40" transportAreaRadius="2" duration="6" )"
    R"(enterTime="0.5" dazedMovementSpeedPenaltyPercent="0.3" dazedAttackSpeedPenaltyPercent="0.2" )"
    R"(dazedDuration="2" exitPercentDamageReduction="0.4" exitPercentDamageSensitivity="0.1" exitDuration="4" )"
    R"(riftDuration="6" riftSize="1.5"/>)";

class NetherGateSkill : public SkillHarness
{
public:
    void SetUp() override
    {
        SkillHarness::SetUp();
        // The gate object is shipped content.
        mRoot = GetStorage()->GetRoot();
        // The storage is reached through a global accessor, so the root found before is kept as a
        // copy and put back in TearDown; otherwise later tests would read this folder too.
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        // Taken before the creatures exist, so a callback that they or the gate add later shows up
        // as a difference in ExpectGateClosed.
        mBaseCallbacks = gLiveCreatureCallbacks.load();
        mWitch = AddCreature(Vector3(10, 0, -10), "Light");
        mAlly = AddCreature(Vector3(24, 0, -24), "Light");
    }

    void TearDown() override
    {
        GetStorage()->SetRoot(mRoot.c_str());
        SkillHarness::TearDown();
    }

    // Answers the prototype in the Witch's action list, not a playing gate. The result is cached,
    // so a level passed to a later call in the same test has no effect. Null means that learning
    // produced no NetherGateAction.
    NetherGateAction* LearnGate(const std::string& level = kLevel)
    {
        if (mPrototype != nullptr)
        {
            return mPrototype;
        }
        Learn(mWitch, "NetherGate", level, 1);
        for (Action* action : mWitch->mSkillActions)
        {
            if (auto* gate = dynamic_cast<NetherGateAction*>(action))
            {
                mPrototype = gate;
                return gate;
            }
        }
        return nullptr;
    }

    // The aim takes the target's position at the moment of the cast, so a test has to place the
    // target first.
    bool CastOn(Action* action, Creature* target)
    {
        ActionTarget aim;
        aim.mKind = TARGET_FRIEND;
        aim.mCreature = target;
        aim.mPosition = target->mPosition;
        return mWitch->UseAction(action, aim, -1);
    }

    // Null while no gate plays. The mana drain is set on this copy because it is the one running,
    // while cooldowns are reset on the prototype.
    NetherGateAction* Playing() { return static_cast<NetherGateAction*>(mWitch->GetPlayingAction("NetherGate", -1)); }

    // Opens a gate on the ally and answers its playing copy.
    NetherGateAction* Open(const std::string& level = kLevel)
    {
        NetherGateAction* prototype = LearnGate(level);
        EXPECT_NE(prototype, nullptr);
        if (prototype == nullptr || !CastOn(prototype, mAlly))
        {
            return nullptr;
        }
        // Thirteen ticks of 0.033 s make 0.429 s, which gets past the casting time of 0.3 s.
        Run(0.4f);
        NetherGateAction* gate = Playing();
        if (gate != nullptr && gate->mGate == nullptr)
        {
            // Without a graphics device the mesh parts of the shipped gate do
            // not load; a bare object stands in for it, owned by the gate.
            auto* standIn = new CompoundObject(&mWorld);
            standIn->mAddedAtRunTime = true;
            standIn->SetPosition(gate->mNear.position.x, gate->mNear.position.y, gate->mNear.position.z);
            mWorld.AddObject(standIn);
            gate->mGate = standIn;
        }
        return gate;
    }

    // The creature asks to step into the gate, as its interaction would.
    static void StepIn(Creature* creature, NetherGateAction* gate)
    {
        // The callback is handed the address of a pointer to the object, so that pointer needs a
        // local variable to live in.
        CompoundObject* object = gate->mGate;
        creature->CallCreatureCallbacks(CALLBACK_INTERACT, &object);
    }

    // One remaining hook of either kind makes this true, so a false answer proves that both are
    // gone.
    bool HasGateHooks(Creature* creature, NetherGateAction* gate) const
    {
        return creature->HasCreatureCallback(gate->mInteractCallback) ||
               creature->HasCreatureCallback(gate->mButtonCallback);
    }

    // Searches the raw bytes of whatever mMessages holds, without regard to packet kind or
    // receiver. A true answer does not tell when the text was sent.
    bool MessageSaid(const char* text)
    {
        Record();
        const std::string wanted(text);
        for (const Message& message : mMessages)
        {
            const std::string bytes(message.bytes.begin(), message.bytes.end());
            if (bytes.find(wanted) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }

    // Rounds up, so at least the given time passes: 0.4 s at 0.033 s a tick is 12.1, which becomes
    // 13 ticks.
    void Run(float seconds) { Tick(int(std::ceil(seconds / kTick))); }

    // Every hook the gate handed out was taken back and released.
    void ExpectGateClosed()
    {
        // The live count catches a callback that was unhooked but is still referenced somewhere,
        // and the lists below catch one that is still hooked. The gate must have ended before this
        // is called.
        EXPECT_EQ(mWitch->GetPlayingAction("NetherGate", -1), nullptr);
        EXPECT_EQ(gLiveCreatureCallbacks.load(), mBaseCallbacks);
        for (Creature* creature : mCreatures)
        {
            EXPECT_EQ(creature->mCreatureCallbacks.Size(), 0u);
        }
        ExpectCountersAtZero();
    }

    std::string mRoot;
    NetherGateAction* mPrototype = nullptr;
    int mBaseCallbacks = 0;
    Creature* mWitch = nullptr;
    Creature* mAlly = nullptr;
};

// Measured on the ground plane; a difference in height is ignored.
float Distance(const Vector3& a, const Vector3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}
} // namespace

TEST_F(NetherGateSkill, OpensAGateInFrontAndARiftAtTheAllysPlace)
{
    const Vector3 allyAt = mAlly->mPosition;
    NetherGateAction* gate = Open();
    ASSERT_NE(gate, nullptr);
    const Vector3 expectedNear = mWitch->mPosition + mWitch->GetDirection() * 3.0f;
    EXPECT_LT(Distance(gate->mNear.position, expectedNear), 1e-3f);
    EXPECT_LT(Distance(gate->mFar.position, allyAt), 1e-3f);
    EXPECT_FLOAT_EQ(gate->mNear.radius, 2.0f);
    ASSERT_NE(gate->mGate, nullptr);
    EXPECT_TRUE(gate->mGate->mInWorld);
    // The rift marks whoever stands at the far end.
    Run(0.2f);
    EXPECT_NE(mAlly->GetEffect("NetherRift", nullptr), nullptr);
    // The ally at the far end is offered the gate.
    EXPECT_TRUE(HasGateHooks(mAlly, gate));

    // The gate closes after its duration, its object gone from the world.
    CompoundObject* object = gate->mGate;
    // The extra reference keeps the object readable after the gate has let go of it.
    object->AddRef();
    // With 0.4 s and 0.2 s already run, this reaches about 6.8 s, past the casting time of 0.3 s
    // and the duration of 6 s.
    Run(6.2f);
    EXPECT_FALSE(object->mInWorld);
    object->Release();
    ExpectGateClosed();
}

TEST_F(NetherGateSkill, CarriesAcrossByWhereTheCreatureStepsIn)
{
    NetherGateAction* gate = Open();
    ASSERT_NE(gate, nullptr);
    const Vector3 nearEnd = gate->mNear.position;
    const Vector3 farEnd = gate->mFar.position;

    // One at the near end goes to the far end; the ally, at the far end,
    // comes to the near end.
    Creature* walker = AddCreature(nearEnd + Vector3(0.5f, 0, 0), "Dark");
    MakePlayer(walker);
    // The gate hooks the creatures near its ends during its update, so a newcomer needs a tick
    // before it can step in.
    Tick();
    ASSERT_TRUE(HasGateHooks(walker, gate)) << "anyone near an end may enter, of either team";
    StepIn(walker, gate);
    StepIn(mAlly, gate);
    StepIn(mAlly, gate);
    EXPECT_EQ(gate->mEntering.size(), 2u) << "entering twice counts once";
    // Entering takes 0.5 s. Ten ticks bring the time to 0.33 s, with nobody moved yet, and the ten
    // of the next run bring it to 0.66 s, shortly after the arrival.
    Run(0.3f);
    EXPECT_LT(Distance(walker->mPosition, nearEnd), 1.0f) << "nobody moves before the entering time";
    Run(0.3f);
    EXPECT_LT(Distance(walker->mPosition, farEnd), 1e-3f);
    EXPECT_LT(Distance(mAlly->mPosition, nearEnd), 1e-3f);
    EXPECT_TRUE(MessageSaid("netherGate.cancel")) << "the player's entering pop-up closes";

    // Both arrive dazed and weakened; the weakness fades with time.
    for (Creature* carried : {walker, mAlly})
    {
        auto* dazed = dynamic_cast<DazedEffect*>(carried->GetEffect("Dazed", nullptr));
        ASSERT_NE(dazed, nullptr);
        EXPECT_FLOAT_EQ(dazed->mMovementSlow, 0.3f);
        EXPECT_FLOAT_EQ(dazed->mAttackSlow, 0.2f);
        auto* exit = dynamic_cast<NetherGateExitEffect*>(carried->GetEffect("NetherGateExit", nullptr));
        ASSERT_NE(exit, nullptr);
        ASSERT_NE(exit->mModifier, nullptr);
        // The weakness is already fading: some 0.15 s into its 4 s it stands near 0.4 * 3.85 / 4 =
        // 0.385, which the tolerance allows for.
        EXPECT_NEAR(exit->mModifier->mReduction, 0.4f, 0.02f);
    }
    auto* exit = static_cast<NetherGateExitEffect*>(walker->GetEffect("NetherGateExit", nullptr));
    Run(2.0f);
    EXPECT_NEAR(exit->mModifier->mReduction, 0.2f, 0.03f) << "half the duration, half the weakness";
    EXPECT_NEAR(exit->mModifier->mSensitivity, 0.05f, 0.01f);
    Run(2.5f);
    EXPECT_EQ(walker->GetEffect("NetherGateExit", nullptr), nullptr);
    // Both creatures are still listed after their exit effects are over, so the list records the
    // carrying and not the effects.
    EXPECT_EQ(gate->mCarried.size(), 2u);
    Run(2.0f);
    ExpectGateClosed();
}

TEST_F(NetherGateSkill, AGateAtTheEdgeStandsAtTheWitch)
{
    // Off the terrain nothing is walkable: facing her ally at the edge, the
    // point in front of the Witch lies beyond it, so the gate stands at her.
    mWitch->SetPosition(Vector3(30.5f, 0, -10));
    // The destination goes along with the position, so it does not point back to the old place.
    mWitch->mDestination = mWitch->mPosition;
    mAlly->SetPosition(Vector3(31.7f, 0, -10));
    mAlly->mDestination = mAlly->mPosition;
    // Turns her in steps of 0.05 rad until she faces along x. A direction above 0.99 covers about
    // 0.14 rad to either side, so a step cannot jump over it.
    for (float yaw = -3.2f; yaw < 3.2f && mWitch->GetDirection().x < 0.99f; yaw += 0.05f)
    {
        mWitch->SetRotation(yaw);
    }
    ASSERT_GT(mWitch->GetDirection().x, 0.99f);
    // Guards the premise: the usual place would be at x of about 33.5, and if that were walkable
    // the gate would stand there instead of at her.
    ASSERT_FALSE(mWorld.IsWalkable(mWitch->mPosition + mWitch->GetDirection() * 3.0f));
    NetherGateAction* gate = Open();
    ASSERT_NE(gate, nullptr);
    EXPECT_LT(Distance(gate->mNear.position, mWitch->mPosition), 1e-3f);
    Playing()->End(END_DONE);
    Tick();
    ExpectGateClosed();
}

TEST_F(NetherGateSkill, WalkingOutOrBreakingOffCancelsEntering)
{
    NetherGateAction* gate = Open();
    ASSERT_NE(gate, nullptr);
    Creature* leaver = AddCreature(gate->mNear.position, "Light");
    Creature* quitter = AddCreature(gate->mNear.position + Vector3(0, 0, 0.5f), "Light");
    Creature* stayer = AddCreature(gate->mNear.position + Vector3(0.5f, 0, 0), "Light");
    Tick();
    for (Creature* creature : {leaver, quitter, stayer})
    {
        StepIn(creature, gate);
    }
    ASSERT_EQ(gate->mEntering.size(), 3u);
    // One walks out of both areas, one ends its interaction.
    leaver->SetPosition(Vector3(28, 0, -4));
    Action* interact = new Interact();
    // The gate reacts within this call, so the quitter's hooks and entry are gone before the next
    // tick. Walking out is noticed during the gate's update, which is why the leaver is checked
    // after a tick.
    quitter->CallCreatureCallbacks(CALLBACK_ACTION_ENDED, &interact);
    interact->Release();
    EXPECT_FALSE(HasGateHooks(quitter, gate));
    EXPECT_EQ(gate->mEntering.size(), 2u);
    Tick();
    EXPECT_FALSE(HasGateHooks(leaver, gate));
    EXPECT_TRUE(HasGateHooks(quitter, gate)) << "still near the gate, it may try again";
    EXPECT_TRUE(HasGateHooks(stayer, gate)) << "the others' entries are untouched";
    Run(0.6f);
    EXPECT_LT(Distance(leaver->mPosition, Vector3(28, 0, -4)), 1e-3f) << "not carried";
    EXPECT_LT(Distance(stayer->mPosition, gate->mFar.position), 1e-3f);
    // The quitter was offered the gate again but has not stepped in again, so the stayer is the
    // one carried.
    EXPECT_EQ(gate->mCarried.size(), 1u);
    Run(6.0f);
    ExpectGateClosed();
}

TEST_F(NetherGateSkill, EveryEndPathTakesItsHooksBack)
{
    // The last path leaves the Witch dead.
    const char* const paths[] = {"expiry", "interruption", "mana drained", "entering creature removed",
                                 "death of the Witch"};
    for (const char* path : paths)
    {
        SCOPED_TRACE(path);
        const std::string name(path);
        // Each path begins with one creature entering at either end, so there are hooks and
        // entries to take back. The Witch is shared by the paths, so what one uses up is restored
        // before the next.
        NetherGateAction* gate = Open();
        ASSERT_NE(gate, nullptr);
        Creature* entering = AddCreature(gate->mNear.position, "Light");
        MakePlayer(entering);
        Tick();
        StepIn(entering, gate);
        StepIn(mAlly, gate);
        ASSERT_EQ(gate->mEntering.size(), 2u);
        if (name == "expiry")
        {
            Run(6.5f);
        }
        else if (name == "interruption")
        {
            gate->End(END_INTERRUPTED);
        }
        else if (name == "mana drained")
        {
            // The drain is set high against the 5 mana left, so that it runs out within the three
            // ticks.
            gate->mManaDrain = 100.0f;
            mWitch->mMana.current = 5.0f;
            Tick(3);
            EXPECT_EQ(Playing(), nullptr) << "the gate closes at once at 0 mana";
        }
        else if (name == "entering creature removed")
        {
            // Its list entries keep it alive until the gate lets go.
            mWorld.RemoveObject(mAlly);
            Tick();
            EXPECT_EQ(gate->mEntering.size(), 1u);
            // The tick dropped the removed ally from the entering list, but the gate itself plays
            // on and has to be ended here.
            gate->End(END_DONE);
        }
        else
        {
            mWitch->Die();
        }
        Tick(2);
        EXPECT_FALSE(entering->HasPlayingAction("NetherGateEnter"));
        ExpectGateClosed();
        entering->mPlayer = nullptr;
        mWorld.RemoveObject(entering);
        for (Action* action : mWitch->mSkillActions)
        {
            // The level's cooldown of 20 s is longer than one round of this loop, so the next cast
            // would be refused without the reset.
            action->mRemainingCooldown = 0.0f;
        }
        mWitch->mMana.current = mWitch->mMana.maximum;
        if (!mAlly->mInWorld)
        {
            mAlly = AddCreature(Vector3(24, 0, -24), "Light");
        }
        // The rift at the ally outlasts the gate; a gate is not cast into one.
        Run(6.5f);
    }
}

TEST_F(NetherGateSkill, RefusesARiftTargetWhilePlayingOrInvisible)
{
    NetherGateAction* prototype = LearnGate();
    ASSERT_NE(prototype, nullptr);
    MakePlayer(mWitch);
    // An ally standing in a rift cannot be the far end.
    auto* rift = new NamedEffect("NetherRift", mAlly, true);
    mAlly->AddEffect(rift);
    // The creature's list holds its own reference, so the one from creation is given up and the
    // pointer stays usable until the effect is dropped.
    rift->Release();
    EXPECT_FALSE(CastOn(prototype, mAlly));
    EXPECT_TRUE(MessageSaid("%game.ui.netherRift%"));
    EXPECT_EQ(Playing(), nullptr);
    rift->mFinished = true;
    Tick();

    // Invisibility is a count, so it is raised and lowered by one instead of being set.
    ++mWitch->mInvisible;
    EXPECT_FALSE(prototype->CanUse(mWitch));
    --mWitch->mInvisible;
    mWitch->mMana.current = 5.0f;
    EXPECT_FALSE(prototype->CanUse(mWitch)) << "not enough mana";
    mWitch->mMana.current = mWitch->mMana.maximum;
    ASSERT_TRUE(CastOn(prototype, mAlly));
    Tick();
    EXPECT_FALSE(prototype->CanUse(mWitch)) << "one gate at a time";
    Creature* enemy = AddCreature(Vector3(12, 0, -12), "Dark");
    Playing()->End(END_DONE);
    Tick();
    // With the first gate closed and the cooldown cleared, the target's team is what is left to
    // cause the refusal.
    prototype->mRemainingCooldown = 0.0f;
    EXPECT_FALSE(CastOn(prototype, enemy)) << "a gate opens only on an ally";
    ExpectGateClosed();
}

TEST(NetherGateBonusModifier, WeakensPhysicalDamageAndMagicTwice)
{
    auto* modifier = new NetherGateBonusModifier();
    modifier->mReduction = 0.4f;
    modifier->mSensitivity = 0.1f;
    // Zeroed, so that the values read below come from Apply alone.
    AttributeBonuses bonuses{};
    modifier->Apply(nullptr, &bonuses);
    modifier->Release();
    EXPECT_FLOAT_EQ(bonuses.damagePhysicalPercent, -0.4f);
    for (float value : {bonuses.poisonSensitivity, bonuses.coldSensitivity, bonuses.fireSensitivity,
                        bonuses.lightningSensitivity, bonuses.physicalSensitivity})
    {
        EXPECT_FLOAT_EQ(value, 0.1f);
    }
    // Magic takes the sensitivity twice, 0.1 + 0.1 = 0.2, where the kinds above take it once.
    EXPECT_FLOAT_EQ(bonuses.magicSensitivity, 0.2f);
}
