/*
 * Gives a Skill level texts or files and checks what reaches its action, its tooltip and the level
 * data shared between skills. Most tests go through TestSkill, whose loading has two stages:
 * parsing stores the level elements, then Load turns them into SkillLevel entries and sets the
 * level, which binds one entry to the action. The remaining tests call the level parser, the name
 * catalogue and the distance ramp directly, without a creature.
 */
#include "support/actionTestSupport.h"

#include "creatures/skill.h"
#include "platform/storage/storage.h"
#include "support/scratchGameFolder.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// A skill whose action is the fixture's own test action, so that the
// binding can be seen without the catalogue.
class TestSkill : public Skill
{
public:
    TestSkill() { mName = StringDuplicate("TestSkill"); }
    void LoadLevel(XMLNode* element, int index) override
    {
        mLevels[index].LoadCommon(*element);
        ++mLoadedLevels;
    }
    void SetLevel(int level) override
    {
        Skill::SetLevel(level);
        // The base call comes first because it settles mLevel, which is then used as an index. The
        // action is made here only on the way up from level 0; later level changes keep the same
        // object and just bind it to another entry.
        if (mAction == nullptr && mLevel > 0)
        {
            mAction = new TestAction("TestSkill");
            mAction->mExecutor = mOwner;
        }
        // Levels count from 1 and the array from 0, so level 3 binds mLevels[2]. At level 0 a null
        // level is passed, and the pointer goes by address so that the call can clear mAction.
        CreateAction("TestSkill", &mAction, mLevel > 0 ? &mLevels[mLevel - 1] : nullptr, mLevel > 0);
    }
    // LoadLevel writes here by index, so a test's skill text may hold at most 20 levels.
    SkillLevel mLevels[20];
    Action* mAction = nullptr;
    int mLoadedLevels = 0;
};

class Skills : public ActionFixture
{
protected:
    TestSkill* Make(const char* levels)
    {
        TestSkill* skill = new TestSkill();
        // A non-fatal check, since gtest's ASSERT macros work only in functions returning void.
        // Parsing alone sets no level; each test calls Load for that.
        EXPECT_TRUE(skill->ParseLevelText((std::string("<skill>") + levels + "</skill>").c_str()));
        mCreature->mSkills.Add(skill);
        return skill;
    }
};
} // namespace

TEST_F(Skills, LevelIsClampedToTheFileAndZeroDropsTheAction)
{
    TestSkill* skill = Make(R"(<level cooldown="1"/><level cooldown="2"/><level cooldown="3" manaCost="9"/>)");
    // Five is asked of a file with three levels, so the skill ends at level 3, with each level
    // loaded once.
    skill->Load(mCreature, 5);
    EXPECT_EQ(skill->mLevelCount, 3);
    EXPECT_EQ(skill->mLoadedLevels, 3);
    EXPECT_EQ(skill->mLevel, 3);
    ASSERT_NE(skill->GetLevelElement(), nullptr);
    EXPECT_FLOAT_EQ(skill->GetLevelElement()->GetAttributeFloat("cooldown"), 3.0f);
    ASSERT_NE(skill->mAction, nullptr);
    EXPECT_TRUE(mCreature->mSkillActions.Contains(skill->mAction));
    EXPECT_FLOAT_EQ(skill->mAction->mManaCost, 9.0f);
    // The action points into the skill's own array rather than at a copy, so the skill must
    // outlive it.
    EXPECT_EQ(skill->mAction->mLevel, &skill->mLevels[2]);

    skill->SetLevel(1);
    EXPECT_FLOAT_EQ(skill->mAction->mCooldown, 1.0f);
    // The creature's list already had one entry before the skill's action joined it: two while the
    // skill has a level, one again at level 0.
    EXPECT_EQ(mCreature->mSkillActions.Size(), 2u) << "the action is listed once";

    skill->SetLevel(0);
    EXPECT_EQ(skill->mLevel, 0);
    EXPECT_EQ(skill->GetLevelElement(), nullptr);
    EXPECT_EQ(skill->mAction, nullptr);
    EXPECT_EQ(mCreature->mSkillActions.Size(), 1u);

    TestSkill* empty = Make("");
    // With no levels in the file the clamp leads to 0, so no action is made.
    empty->Load(mCreature, 4);
    EXPECT_EQ(empty->mLevel, 0);
    EXPECT_EQ(empty->mAction, nullptr);
}

TEST(SkillLevels, ExecutionTimeCountsFromTheStart)
{
    // The execution time is the casting time plus the delay given, or plus 0.5 when none is given:
    // 1 + 0.2 = 1.2, and 1 + 0.5 = 1.5. A negative value of either counts as 0, so 2 with -1 stays
    // 2.
    const struct
    {
        const char* element;
        float casting;
        float execution;
    } cases[] = {
        {R"(<level castingTime="1" executionTime="0.2"/>)", 1.0f, 1.2f},
        {R"(<level castingTime="1"/>)", 1.0f, 1.5f},
        {R"(<level castingTime="-1" executionTime="0.3"/>)", 0.0f, 0.3f},
        {R"(<level castingTime="2" executionTime="-1"/>)", 2.0f, 2.0f},
        {R"(<level/>)", 0.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        XMLDocument document;
        ASSERT_TRUE(document.ParseText(c.element));
        SkillLevel level;
        level.LoadCommon(document);
        EXPECT_FLOAT_EQ(level.mCastingTime, c.casting) << c.element;
        EXPECT_FLOAT_EQ(level.mExecutionTime, c.execution) << c.element;
    }
}

TEST_F(Skills, TooltipFillsPercentagesAndNumbers)
{
    TestSkill* skill = Make(R"(<level chance="0.25" damage="12.5" bonus="0.333"/>)");
    skill->Load(mCreature, 1);
    // Between percent signs, i prints the attribute as it stands and p prints it times 100 without
    // decimals, so 0.333 becomes 33%. An attribute the level lacks leaves empty colour marks. A
    // lone percent sign and a placeholder that is never closed stay as text.
    skill->mShortDescription.Set("Hits for %i.damage% with %p.chance% (%p.bonus%), %i.none%; 50% off %p.open");
    EXPECT_STREQ(skill->FormatTooltip().GetText(),
                 "Hits for |cFFFFCC0012.5|r with |cFFFFCC0025%|r (|cFFFFCC0033%|r), |cFFFFCC000|r; 50% off %p.open");
}

TEST(SkillNames, CreateSkillKnowsTheCatalogue)
{
    EXPECT_STREQ(GetSkillClassName("whirlwind"), "Whirlwind");
    // Lookup ignores case and returns the catalogue's own spelling, which may differ from the
    // asked name by more than case.
    EXPECT_STREQ(GetSkillClassName("ETHEREALFORM"), "EtheralForm");
    EXPECT_STREQ(GetSkillClassName("multishot"), "MultiShot");
    EXPECT_STREQ(GetSkillClassName("Wisdom"), "Wisdom");
    EXPECT_EQ(GetSkillClassName("Agility"), nullptr);
    EXPECT_EQ(GetSkillClassName("agility"), nullptr);
    EXPECT_EQ(GetSkillClassName("Unknown"), nullptr);
    EXPECT_EQ(GetSkillClassName(nullptr), nullptr);
    EXPECT_EQ(CreateSkill("Agility"), nullptr);
    EXPECT_EQ(CreateSkill("Unknown"), nullptr);
}

TEST(SkillRamp, FalloffBetweenTwoDistances)
{
    // Distance 4 is halfway from 2 to 6, so the value is halfway from 100 to 20. Nearer than 2 it
    // stays 100; at exactly 6 it is still 20, and beyond that it drops to 0.
    EXPECT_FLOAT_EQ(RampValue(2, 6, 100, 20, 4), 60.0f);
    EXPECT_FLOAT_EQ(RampValue(2, 6, 100, 20, 1), 100.0f);
    EXPECT_FLOAT_EQ(RampValue(2, 6, 100, 20, 7), 0.0f);
    EXPECT_FLOAT_EQ(RampValue(2, 6, 100, 20, 6), 20.0f);
}

// Skills of one file read one parsed copy while any of them holds it, and
// each still keeps its own level; once none holds it, the file is read again.
TEST_F(Skills, SkillsOfOneFileShareItsLevelsWhileAnyHoldsThem)
{
    const std::filesystem::path root = MakeScratchGameFolder("data/skills");
    // The stream is a temporary, so it closes at the end of the statement and the text is on disk
    // before the next load.
    const auto write = [&](const char* text) { std::ofstream(root / "data/skills/Shared.xml") << text; };
    write(R"(<skill><level cooldown="1"/><level cooldown="2"/></skill>)");
    TestSkill* first = new TestSkill();
    TestSkill* second = new TestSkill();
    ASSERT_TRUE(first->LoadLevelFile("data/skills/Shared.xml"));
    // Another case and backslashes still name the same file, so both skills get the same level
    // data.
    ASSERT_TRUE(second->LoadLevelFile("DATA\\skills\\shared.xml"));
    EXPECT_EQ(first->GetLevelFile(), second->GetLevelFile());
    mCreature->mSkills.Add(first);
    mCreature->mSkills.Add(second);
    first->Load(mCreature, 1);
    second->Load(mCreature, 2);
    EXPECT_FLOAT_EQ(first->mAction->mCooldown, 1.0f);
    EXPECT_FLOAT_EQ(second->mAction->mCooldown, 2.0f);
    EXPECT_FLOAT_EQ(first->GetLevelElement()->GetAttributeFloat("cooldown"), 1.0f);

    // Held by the first: a changed file is not seen yet.
    write(R"(<skill><level cooldown="7"/></skill>)");
    TestSkill* third = new TestSkill();
    ASSERT_TRUE(third->LoadLevelFile("data/skills/Shared.xml"));
    EXPECT_EQ(third->GetLevelFile(), first->GetLevelFile());
    delete third;

    // The list is emptied before the skills are deleted, so that the creature keeps no pointers to
    // them. Level 0 then drops their actions while both skills still exist.
    mCreature->mSkills.Clear();
    first->SetLevel(0);
    second->SetLevel(0);
    delete first;
    delete second;
    TestSkill* fresh = new TestSkill();
    ASSERT_TRUE(fresh->LoadLevelFile("data/skills/Shared.xml"));
    // One level, where the first text had two, shows that the file was read anew.
    EXPECT_EQ(fresh->GetLevelFile()->GetLevelCount(), 1);
    // A failed load also lets go of the file the skill held before.
    EXPECT_FALSE(fresh->LoadLevelFile("data/skills/Missing.xml"));
    EXPECT_EQ(fresh->GetLevelFile(), nullptr);
    delete fresh;
    GetStorage()->SetRoot("");
}
