#include "modeServer.h"

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/creature.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
constexpr float kTick = 0.1f;

// Hears every action its creature starts.
class StartedActions : public ActionModifier
{
public:
    StartedActions() : ActionModifier("StartedActionsActionModifier") {}
    void OnAction(Creature*, int event, Action* action, void*) override
    {
        if (event == MODIFIER_ACTION_STARTED && action != nullptr)
        {
            mNames.insert(action->GetName());
        }
    }
    std::set<std::string> mNames;
};
} // namespace

// A Witch bot and a Templar bot meet in the shipped valley and fight until
// one of them falls; the Witch uses every skill of hers that bots use. The
// bots' dice are the program's seeded generator and the ticks are fixed, so
// the fight plays the same every time.
TEST(WitchBotFight, TheWitchFightsWithEverySkillABotUsesUntilSomeoneDies)
{
    ModeServer server;
    ASSERT_TRUE(server.Load("vale"));
    Creature* witch = server.AddBot("witch.xml", "Light", 901, 5);
    Creature* templar = server.AddBot("templar.xml", "Dark", 902);
    ASSERT_NE(witch, nullptr);
    ASSERT_NE(templar, nullptr);
    for (const char* name : {"ChannelLife", "NaturesWrath", "ManaVoid", "SoulTrap", "CursedEarth", "PlagueOfWeakness"})
    {
        EXPECT_NE(witch->GetAction(name), nullptr) << name;
    }
    // Face to face in the middle of the valley, with mana to spare for a
    // long fight.
    templar->SetPosition(witch->mPosition + Vector3(30.0f, 0.0f, 0.0f));
    templar->mDestination = templar->mPosition;
    auto* started = new StartedActions();
    witch->AddActionModifier(started);

    // The Templar is held at first: the Witch's trap is for enemies that keep
    // their distance, and a Templar charges at once.
    ++templar->mImmobilized;
    bool held = true;
    float run = 0.0f;
    bool death = false;
    while (run < 600.0f && !death && server.Tick(kTick))
    {
        run += kTick;
        death = witch->mState == STATE_DEAD || templar->mState == STATE_DEAD;
        if (held && (started->mNames.count("SoulTrap") != 0 || run > 60.0f))
        {
            --templar->mImmobilized;
            held = false;
        }
        // A skill the bot never reaches for while mana is short is still
        // tried: the pools are topped up so the dice alone decide.
        witch->mMana.current = witch->mMana.maximum;
        // The Templar's own mana runs low so that the Witch's mana curse
        // comes into play.
        templar->mMana.current = 0.25f * templar->mMana.maximum;
    }
    EXPECT_TRUE(death) << "after " << run << " s";
    std::string names;
    for (const std::string& name : started->mNames)
    {
        names += name + " ";
    }
    SCOPED_TRACE(names + "after " + std::to_string(run) + " s, the Witch " +
                 (witch->mState == STATE_DEAD ? "dead" : "alive"));
    for (const char* name : {"ChannelLife", "NaturesWrath", "ManaVoid", "SoulTrap", "CursedEarth", "PlagueOfWeakness"})
    {
        EXPECT_EQ(started->mNames.count(name), 1u) << name << " was never used";
    }
    // The world goes with the game, and the bots with it; the recorder is
    // the test's own and outlives them.
    // The game log credits the channels and curses that support.
    const std::string log = server.StopAndReadLog();
    EXPECT_NE(log.find("skill=\"SoulTrap\""), std::string::npos) << log;
    started->Release();
}
