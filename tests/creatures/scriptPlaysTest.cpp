/*
 * Checks which animation scripts creatures play and what the clients are told about them. The
 * server tests give creatures empty scripts under chosen names, run attacks, damage or casts, and
 * then decode the play messages caught by the fake network server, where a script is known by the
 * CRC32 of its name. Warnings are caught through a log sink that fills one list shared by the
 * whole file, so that list and the message list are emptied before the step under test. The last
 * test uses a client world and looks at the objects a script creates.
 */
#include "effectsTestSupport.h"
#include "support/actionTestSupport.h"

#include "creatures/animationScript.h"
#include "creatures/animationScriptSet.h"
#include "creatures/attack.h"
#include "creatures/damage.h"
#include "creatures/item.h"
#include "server/packetType.h"
#include "support/flatTerrain.h"
#include "util/crc32.h"
#include "util/log.h"
#include "util/random.h"
#include "util/xmlDocument.h"
#include "world/cameraShake.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Shared by the file because the log sink is a plain function and carries no pointer to the
// running test.
std::vector<std::string> gLines;
void CaptureLine(const char* line)
{
    gLines.emplace_back(line);
}

// Reads four bytes with the lowest first: 78 56 34 12 in hex gives 0x12345678. The at() calls
// throw on a message that is too short, which fails the test instead of reading past its end.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8 | uint32_t(bytes.at(at + 2)) << 16 |
           uint32_t(bytes.at(at + 3)) << 24;
}

// One play message of a creature's script as the client reads it.
struct Play
{
    uint32_t creature;
    uint32_t script;
    // Bytes after the creature's position: the target's wire form, if any.
    std::vector<uint8_t> target;
};

// Creatures on a server world with empty scripts of the given names, so
// that what they play can be read from the messages the server sends.
class ServerScriptPlays : public ServerWorldTest
{
protected:
    void SetUp() override
    {
        ServerWorldTest::SetUp();
        // The sink is global to the program, so the old one is kept and put back in TearDown;
        // otherwise the tests that follow would log into this list.
        mSavedSink = GetLogSink();
        SetLogSink(CaptureLine);
        gLines.clear();
        // A fixed seed makes the random rolls of the attacks the same in each run.
        SeedRand15(3);
    }
    void TearDown() override
    {
        SetLogSink(mSavedSink);
        ServerWorldTest::TearDown();
    }

    static void GiveScripts(Creature* creature, std::initializer_list<const char*> names)
    {
        auto table = std::make_shared<AnimationScriptTable>();
        for (const char* name : names)
            table->AddEntry(name, {new AnimationScript(nullptr)});
        // The creature holds its script set by a plain pointer, so the old set is deleted before
        // the new one is stored.
        delete creature->mAnimationScripts;
        creature->mAnimationScripts = new AnimationScriptSet(creature, table);
    }

    // Takes the plays sent since the messages were last cleared, in sending order. It empties the
    // whole message list, other packets included, so a second call in a row returns nothing.
    std::vector<Play> TakePlays()
    {
        std::vector<Play> plays;
        for (const CapturingNetServer::Sent& sent : mNet.Messages())
        {
            if (sent.bytes[0] != PACKET_PLAY_ANIMATION_SCRIPT)
            {
                continue;
            }
            // type, id, hash, speed, time, x, y, z
            const size_t targetAt = 1 + 4 * 7;
            // The target starts at byte 29, after the type byte and seven fields of four bytes. A
            // failed EXPECT does not leave the loop, so the start is also limited to the message's
            // size below, which keeps the iterator range valid.
            EXPECT_GE(sent.bytes.size(), targetAt);
            plays.push_back(
                {U32At(sent.bytes, 1), U32At(sent.bytes, 5),
                 std::vector<uint8_t>(sent.bytes.begin() + std::min(targetAt, sent.bytes.size()), sent.bytes.end())});
        }
        mNet.mSent.clear();
        return plays;
    }

    static bool Warned(const char* text)
    {
        for (const std::string& line : gLines)
        {
            // Both texts must stand in the same line, so a warning about something else does not
            // count.
            if (line.find("WARNING") != std::string::npos && line.find(text) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }

    LogSink mSavedSink = nullptr;
};
} // namespace

TEST_F(ServerScriptPlays, ASwingItsShotAndTheHitReactionReachTheClients)
{
    Creature* archer = AddCreature(Vector3(10, 0, -8));
    Creature* defender = AddCreature(Vector3(10, 0, -10), 1000.0f);
    // Half a turn, as the defender stands 2 units away towards negative z.
    archer->SetRotation(3.1415927f);
    // A high attack rating against a defence of 1 lets the shot land, and the 1000 health lets the
    // defender survive to react.
    archer->mAttributes[ATTRIBUTE_ATTACK_RATING] = 100.0f;
    defender->mDefenceRating = 1.0f;
    GiveScripts(archer, {"Attack", "AttackProjectile"});
    GiveScripts(defender, {"Damaged"});
    Weapon* bow = new Weapon();
    bow->mId = StringDuplicate("bow");
    bow->mTwoHand = StringDuplicate("yes");
    bow->mType = WEAPON_RANGED;
    bow->mDamage = 50.0f;
    bow->mAttackSpeed = 1.0f;
    bow->mRange = 10.0f;
    archer->mItems.Add(bow);
    archer->mSlots[SLOT_WEAPON_RIGHT_0] = bow;
    // A two-handed weapon fills both hand slots with the same object, while the item list holds it
    // once.
    archer->mSlots[SLOT_WEAPON_LEFT_0] = bow;
    Attack* attack = new Attack();
    attack->mExecutor = archer;
    archer->mOwnActions.Add(attack);

    ActionTarget target;
    target.mKind = TARGET_ENEMY;
    target.mCreature = defender;
    // Drops what the setup sent, so the first play counted below is the swing.
    mNet.mSent.clear();
    ASSERT_TRUE(archer->UseAction(attack, target, -1));
    // Runs until the attack has finished, 20 steps or 1.4 s at most, so an attack that never ends
    // fails the test instead of hanging it. Times move on before the actions look at them.
    for (int i = 0; i < 20 && archer->mPlayingActions.Size() > 0; ++i)
    {
        archer->AdvanceActionAndEffectTimes(0.07f);
        archer->UpdateActions(0.07f);
    }
    ASSERT_LT(defender->mHealth.current, 1000.0f) << "the shot landed";

    const std::vector<Play> plays = TakePlays();
    // The order is fixed by cause: the swing starts, the shot leaves, and the defender reacts when
    // it lands.
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].creature, archer->mWorldId.GetValue());
    EXPECT_EQ(plays[0].script, Crc32("Attack"));
    EXPECT_TRUE(plays[0].target.empty()) << "a swing has no target of its own";

    EXPECT_EQ(plays[1].script, Crc32("AttackProjectile"));
    // One byte for the kind of target and four for the creature's world id.
    ASSERT_EQ(plays[1].target.size(), 5u) << "the projectile flies at the attack's target";
    EXPECT_EQ(plays[1].target[0], TARGET_ENEMY);
    EXPECT_EQ(U32At(plays[1].target, 1), defender->mWorldId.GetValue());

    EXPECT_EQ(plays[2].creature, defender->mWorldId.GetValue());
    EXPECT_EQ(plays[2].script, Crc32("Damaged"));
}

TEST_F(ServerScriptPlays, AMissingHitReactionFallsBackToDamagedWhoseAbsenceAloneIsReported)
{
    // A hit of 10 asks for DamagedLight and plays Damaged where that is missing; a hit of 80 finds
    // no script of its own here and ends at Damaged as well. With only DamagedSevere present, the
    // hit of 10 finds neither script: nothing is played, and the log gets a warning.
    const struct
    {
        std::initializer_list<const char*> scripts;
        float amount;
        const char* played;
        bool warned;
    } cases[] = {
        {{"DamagedLight", "Damaged"}, 10.0f, "DamagedLight", false},
        {{"Damaged"}, 10.0f, "Damaged", false},
        {{"Damaged"}, 80.0f, "Damaged", false},
        {{"DamagedSevere"}, 10.0f, nullptr, true},
    };
    for (const auto& c : cases)
    {
        // A new creature for each case starts with full health and no script still running from
        // the case before.
        Creature* creature = AddCreature(Vector3(10, 0, -10), 1000.0f);
        GiveScripts(creature, c.scripts);
        gLines.clear();
        mNet.mSent.clear();
        Damage damage;
        damage.mKind = DAMAGE_DIRECT;
        damage.mFire = c.amount;
        creature->TakeDamage(damage, nullptr, nullptr, nullptr);

        const std::vector<Play> plays = TakePlays();
        if (c.played != nullptr)
        {
            ASSERT_EQ(plays.size(), 1u) << c.amount;
            EXPECT_EQ(plays[0].script, Crc32(c.played)) << c.played;
        }
        else
        {
            EXPECT_TRUE(plays.empty());
        }
        EXPECT_EQ(Warned("No AnimationScript with name"), c.warned) << c.amount;
        // The quotes belong to the searched text, so a line about "DamagedLight" would not match.
        EXPECT_EQ(Warned("\"Damaged\""), c.warned) << "only the stand-in's absence is worth a line";
        mWorld.RemoveObject(creature);
    }
}

// A weapon quicker than its swing's script (whose sounds outlast the blow)
// strikes again while the script still runs: the new swing replaces it and
// reaches the clients. Two hits in one tick show one reaction. Neither is
// refused as already playing.
TEST_F(ServerScriptPlays, AQuickSwingReplacesTheLastAndHitsOfOneTickReactOnce)
{
    Creature* fighter = AddCreature(Vector3(10, 0, -8));
    Creature* defender = AddCreature(Vector3(10, 0, -9), 1000.0f);
    fighter->SetRotation(3.1415927f);
    fighter->mAttributes[ATTRIBUTE_ATTACK_RATING] = 100.0f;
    defender->mDefenceRating = 1.0f;
    GiveScripts(fighter, {"Attack"});
    GiveScripts(defender, {"DamagedLight", "Damaged"});
    XMLDocument longSwing;
    ASSERT_TRUE(longSwing.ParseText("<animationScript><event time=\"3\" type=\"sound\" name=\"swing\"/>"
                                    "</animationScript>"));
    // Makes the swing's script last 3 s, while the loop below gives each swing 2 s at most. The
    // first script is therefore still running when the second swing starts.
    fighter->GetAnimationScript("Attack", true)->Load(longSwing);
    Attack* attack = new Attack();
    attack->mExecutor = fighter;
    fighter->mOwnActions.Add(attack);
    ActionTarget target;
    target.mKind = TARGET_ENEMY;
    target.mCreature = defender;
    mNet.mSent.clear();
    gLines.clear();
    for (int swing = 0; swing < 2; ++swing)
    {
        ASSERT_TRUE(fighter->UseAction(attack, target, -1)) << swing;
        for (int i = 0; i < 40 && fighter->mPlayingActions.Size() > 0; ++i)
            fighter->Update(0.05f);
    }
    // The second swing began at most 2 s ago, so its script of 3 s has not run out. Had the first
    // one simply been left running, the count of messages below would show 1.
    ASSERT_NE(fighter->GetPlayingAnimationScript("Attack"), nullptr) << "the second swing's script runs";
    int swings = 0;
    for (const Play& play : TakePlays())
        swings += play.creature == fighter->mWorldId.GetValue() && play.script == Crc32("Attack");
    EXPECT_EQ(swings, 2);

    Damage damage;
    damage.mKind = DAMAGE_DIRECT;
    damage.mFire = 10.0f;
    defender->TakeDamage(damage, nullptr, nullptr, nullptr);
    // No update runs between the two calls, so both hits fall into the same tick.
    defender->TakeDamage(damage, nullptr, nullptr, nullptr);
    int reactions = 0;
    for (const Play& play : TakePlays())
        reactions += play.script == Crc32("DamagedLight");
    EXPECT_EQ(reactions, 1);
    EXPECT_FALSE(Warned("already playing"));
}

TEST_F(ServerScriptPlays, AnInterruptedCastIsShownButBaseScriptsTravelByName)
{
    Creature* caster = AddCreature(Vector3(10, 0, -10));
    GiveScripts(caster, {"CastingInterrupted", "Idle", "Move"});
    TestAction* spell = new TestAction("Fireball");
    spell->mExecutor = caster;
    // Nothing moves the time on in this test, so the spell is still being cast when it is
    // interrupted.
    spell->mCastingTime = 2.0f;
    caster->mOwnActions.Add(spell);
    ActionTarget self;
    self.mKind = TARGET_SELF;
    self.mCreature = caster;
    ASSERT_TRUE(caster->UseAction(spell, self, -1));
    mNet.mSent.clear();

    caster->PlayMoveAnimation();
    caster->PlayIdleAnimation();
    // Proves that a base script is in fact set, so the empty list below does not just mean that
    // nothing happened.
    ASSERT_NE(caster->mBaseScript, nullptr);
    EXPECT_TRUE(TakePlays().empty()) << "idle and move are sent as base-script names";

    ASSERT_TRUE(caster->InterruptActions("Stun"));
    const std::vector<Play> plays = TakePlays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].script, Crc32("CastingInterrupted"));
}

TEST(ClientScriptTargets, AShakeAimedAtTheTargetStandsThereAndStopLetsTheTargetGo)
{
    World world(World::kClient);
    MakeFlatWalkableTerrain(world, 2, 2);
    Creature* owner = new Creature(&world);
    world.AddObject(owner);
    // Gives up the creator's reference; the world's own keeps the creature alive from here.
    owner->Release();
    owner->SetPosition(Vector3(4.0f, 0.0f, -4.0f));
    Creature* aimedAt = new Creature(&world);
    world.AddObject(aimedAt);
    aimedAt->Release();
    aimedAt->SetPosition(Vector3(20.0f, 0.0f, -24.0f));

    XMLDocument document;
    ASSERT_TRUE(document.ParseText(
        "<s loop=\"0\">"
        "<event time=\"0\" type=\"shake\" playAt=\"target\" power=\"1\" duration=\"1\" range=\"30\"/>"
        "<event time=\"0\" type=\"shake\" power=\"1\" duration=\"1\" range=\"30\"/></s>"));
    // The script lives on the stack, so the creature's list of playing scripts may hold it only
    // until this test ends.
    AnimationScript script(owner);
    script.Load(document);
    script.SetName("Quake", Crc32("Quake"));
    ActionTarget target;
    target.mKind = TARGET_ENEMY;
    target.mCreature = aimedAt;
    script.SetTarget(target);
    std::unique_ptr<AnimationScript> copy(script.Clone());
    EXPECT_EQ(copy->GetTarget().GetCreature(), aimedAt) << "a copy is aimed alike";
    copy.reset();

    // A return of -1 means that the script was refused.
    ASSERT_NE(owner->PlayAnimationScript(&script, 1.0f), -1.0f);
    // Both events have time 0, so this first update fires them both.
    ASSERT_TRUE(script.Update(0.1f));
    std::vector<Vector3> shakes;
    // The world also lists the two creatures, so the shakes are picked out by type. They appear in
    // the order of their events: the one with playAt first, then the one that falls back to the
    // owner.
    for (WorldObject* object : world.mObjects)
    {
        if (dynamic_cast<CameraShake*>(object) != nullptr)
        {
            shakes.push_back(object->GetPosition());
        }
    }
    ASSERT_EQ(shakes.size(), 2u);
    EXPECT_EQ(shakes[0], aimedAt->mPosition);
    EXPECT_EQ(shakes[1], owner->mPosition);

    // Counted while the script still holds its target, so stopping it must lower the number by
    // exactly one.
    const unsigned held = aimedAt->GetNumReferences();
    script.Stop();
    // Stop resets the target to a bare position with no creature, so a stopped script does not
    // keep the creature it was aimed at alive.
    EXPECT_EQ(script.GetTarget().mKind, TARGET_POSITION);
    EXPECT_EQ(script.GetTarget().GetCreature(), nullptr);
    EXPECT_EQ(aimedAt->GetNumReferences(), held - 1);
    // The script is destroyed before the world, which was declared first. Left in the list, it
    // would be a dangling pointer when the world and its creatures go.
    owner->GetPlayingScripts().Remove(&script);
}
