#include "support/scratchGameFolder.h"
#include "support/skillHarness.h"
#include "support/testPaths.h"

#include "creatures/action.h"
#include "creatures/botController.h"
#include "creatures/creatureController.h"
#include "util/crc32.h"

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace
{
// A player at the keyboard, as far as the server can tell: it keeps its
// distance from the enemy, faces it, and asks for each of its skills in turn
// the way a client's queued action arrives, then swings until the fight is
// over. A skill the server refuses (no mana yet, a lock) is asked for again.
class ScriptedProwler : public CreatureController
{
public:
    ScriptedProwler(Creature* prowler, Creature* enemy) : CreatureController(prowler), mEnemy(enemy) {}

    void Update(float) override
    {
        Creature* prowler = mCreature;
        Creature* enemy = mEnemy.Get();
        if (enemy == nullptr || !enemy->IsAlive() || !prowler->IsAlive())
        {
            return;
        }
        const Vector3 offset = enemy->mPosition - prowler->mPosition;
        prowler->SetRotation(Creature::GetYawFromDirection(offset));
        const char* name = mNext < kOrder.size() ? kOrder[mNext] : "Attack";
        Action* action = Find(name);
        if (action == nullptr)
        {
            ++mNext;
            return;
        }
        const float distance = std::sqrt(offset.x * offset.x + offset.z * offset.z);
        // Close in for the swing, keep shooting range for the skills.
        const float wanted = mNext < kOrder.size() ? 6.0f : 1.2f;
        if (distance > wanted + 0.5f)
        {
            prowler->SetDestination(enemy->mPosition, false);
            Creature::MoveTowards(prowler, enemy->mPosition, 0.033f);
            return;
        }
        if (prowler->UseAction(action, TargetFor(action, enemy), -1) && mNext < kOrder.size())
        {
            ++mNext;
        }
    }

    size_t mNext = 0;
    static constexpr std::array<const char*, 10> kOrder = {"CallCompanion", "Shriek",          "AimedShot", "Entangle",
                                                           "Multishot",     "SuppressiveFire", "Prowl",     "Scout",
                                                           "Reinvigorate",  "Sacrifice"};

private:
    Action* Find(const char* name)
    {
        for (Action* action : mCreature->mOwnActions)
        {
            if (std::strcmp(action->GetName(), name) == 0)
            {
                return action;
            }
        }
        return nullptr;
    }

    ActionTarget TargetFor(Action* action, Creature* enemy)
    {
        ActionTarget target;
        switch (action->mTargetKind)
        {
        case TARGET_SELF:
        case TARGET_SELF_OR_FRIEND:
            target.mKind = TARGET_SELF;
            target.mCreature = mCreature;
            break;
        case TARGET_AREA:
            target.mKind = TARGET_AREA;
            target.mPosition = enemy->mPosition;
            target.mRadius = 3.0f;
            target.mDirection = 0.0f;
            break;
        default:
            target.mKind = TARGET_ENEMY;
            target.mCreature = enemy;
            break;
        }
        return target;
    }

    SmartPointer<Creature> mEnemy;
};

class ProwlerFight : public SkillHarness
{
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        SkillHarness::SetUp();
        // The shipped creatures, skills and the companion's file.
        const fs::path root = MakeScratchGameFolder("temporary");
        for (const char* folder : {"data", "system"})
        {
            fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / folder, root / folder);
        }
        mSavedPath = fs::current_path();
        fs::current_path(root);
    }

    void TearDown() override
    {
        SkillHarness::TearDown();
        std::filesystem::current_path(mSavedPath);
    }

    Creature* Spawn(const char* file, const Vector3& position, const char* team)
    {
        auto* creature = new Creature(&mWorld);
        EXPECT_TRUE(creature->Load(file)) << file;
        creature->SetPosition(position);
        creature->mDestination = position;
        mWorld.AddObject(creature);
        creature->SetTeam(mWorld.GetTeam(team));
        LearnEverySkill(creature);
        creature->mHealth.current = creature->mHealth.maximum;
        creature->mMana.current = creature->mMana.maximum;
        creature->mStamina.current = creature->mStamina.maximum;
        mCreatures.emplace_back(creature);
        creature->Release();
        return creature;
    }

    std::filesystem::path mSavedPath;
};
} // namespace

TEST_F(ProwlerFight, AScriptedProwlerUsesEverySkillAgainstABotUntilOneFalls)
{
    Creature* prowler = Spawn("data/creatures/prowler.xml", Vector3(12, 0, -12), "Light");
    Creature* bot = Spawn("data/creatures/reaver.xml", Vector3(12, 0, -22), "Dark");
    ASSERT_EQ(prowler->mSkills.Size(), 10u);
    // A Reaver outlasts a Prowler of the first level: this one is given the
    // health to see its whole list through before either falls.
    prowler->mBaseAttributes[ATTRIBUTE_HEALTH] = 3000.0f;
    prowler->RecalculateAttributes();
    prowler->mHealth.current = prowler->mHealth.maximum;
    MakePlayer(prowler);
    prowler->mIsPlayer = true;
    auto* script = new ScriptedProwler(prowler, bot);
    prowler->mController = script;
    bot->mIsBot = true;
    bot->mController = new BotController(bot);

    // Bounded: three simulated minutes at most.
    for (int tick = 0; tick < 5500 && prowler->IsAlive() && bot->IsAlive(); ++tick)
    {
        Tick();
    }
    EXPECT_TRUE(!prowler->IsAlive() || !bot->IsAlive()) << "the fight did not end in a death";

    // What the server told the players was started by the Prowler.
    std::set<uint32_t> started;
    for (const Message& message : MessagesOf(PACKET_START_ACTION))
    {
        uint32_t id = 0;
        uint32_t hash = 0;
        if (message.bytes.size() >= 9)
        {
            std::memcpy(&id, message.bytes.data() + 1, 4);
            std::memcpy(&hash, message.bytes.data() + 5, 4);
        }
        if (id == prowler->mWorldId.GetValue())
        {
            started.insert(hash);
        }
    }
    for (const char* name : ScriptedProwler::kOrder)
    {
        EXPECT_EQ(started.count(Crc32(name)), 1u) << name << " was never used";
    }
    prowler->mController = nullptr;
    delete script;
}
