#include "creatures/skill.h"

#include "app/language.h"
#include "creatures/action.h"
#include "creatures/creature.h"
#include "skills/attributeSkills.h"
#include "skills/cripplingShot.h"
#include "skills/dodge.h"
#include "skills/emptyCharacterSlot.h"
#include "skills/prowler/aimedShot.h"
#include "skills/prowler/callCompanion.h"
#include "skills/prowler/entangle.h"
#include "skills/prowler/multishot.h"
#include "skills/prowler/prowl.h"
#include "skills/prowler/reinvigorate.h"
#include "skills/prowler/sacrifice.h"
#include "skills/prowler/scout.h"
#include "skills/prowler/shriek.h"
#include "skills/prowler/suppressiveFire.h"
#include "skills/reaver/boneArmor.h"
#include "skills/reaver/boneBlades.h"
#include "skills/reaver/flurry.h"
#include "skills/reaver/focusAttack.h"
#include "skills/reaver/gash.h"
#include "skills/reaver/metabolism.h"
#include "skills/reaver/sprint.h"
#include "skills/reaver/telekineticHold.h"
#include "skills/reaver/telekineticPush.h"
#include "skills/reaver/whirlwind.h"
#include "skills/seeker/armorBreaker.h"
#include "skills/seeker/berserkerFury.h"
#include "skills/seeker/bombard.h"
#include "skills/seeker/brutalCombination.h"
#include "skills/seeker/bullrush.h"
#include "skills/seeker/fragMine.h"
#include "skills/seeker/kneecapBuster.h"
#include "skills/seeker/mithralJaws.h"
#include "skills/seeker/stickyBomb.h"
#include "skills/seeker/taunt.h"
#include "skills/shadowImp.h"
#include "skills/shadowblade/backStab.h"
#include "skills/shadowblade/counterBlow.h"
#include "skills/shadowblade/daggerStrike.h"
#include "skills/shadowblade/hamstring.h"
#include "skills/shadowblade/nervePoison.h"
#include "skills/shadowblade/paralyzingPoison.h"
#include "skills/shadowblade/poisonedStrike.h"
#include "skills/shadowblade/shadowMeld.h"
#include "skills/shadowblade/shadowStep.h"
#include "skills/shadowblade/veilOfDarkness.h"
#include "skills/skillFactories.h"
#include "skills/templar/angelicArc.h"
#include "skills/templar/angelicArmor.h"
#include "skills/templar/bash.h"
#include "skills/templar/blessedStrike.h"
#include "skills/templar/cure.h"
#include "skills/templar/divineShield.h"
#include "skills/templar/heal.h"
#include "skills/templar/heroism.h"
#include "skills/templar/inspiredResurgance.h"
#include "skills/templar/revive.h"
#include "skills/thorns.h"
#include "skills/witch/channelLife.h"
#include "skills/witch/channelMana.h"
#include "skills/witch/cursedEarth.h"
#include "skills/witch/displace.h"
#include "skills/witch/etherealForm.h"
#include "skills/witch/manaVoid.h"
#include "skills/witch/naturesWrath.h"
#include "skills/witch/netherGate.h"
#include "skills/witch/plagueOfWeakness.h"
#include "skills/witch/soulTrap.h"
#include "util/format.h"
#include "util/log.h"

#include <cstdio>
#include <cstring>

void SkillLevel::LoadCommon(XMLNode& element)
{
    mCastingTime = element.GetAttributeFloat("castingTime");
    mCooldown = element.GetAttributeFloat("cooldown");
    mManaCost = element.GetAttributeFloat("manaCost");
    mStaminaCost = element.GetAttributeFloat("staminaCost");
    mRange = element.GetAttributeFloat("range");
    mMinRange = element.GetAttributeFloat("minRange");
    if (mCastingTime < 0.0f)
    {
        mCastingTime = 0.0f;
    }
    if (element.AttributeExists("executionTime"))
    {
        const float after = element.GetAttributeFloat("executionTime");
        mExecutionTime = mCastingTime + (after > 0.0f ? after : 0.0f);
    }
    else
    {
        mExecutionTime = mCastingTime + 0.5f;
    }
}

void SkillLevel::ApplyToAction(Action& action)
{
    action.mRange = mRange;
    action.mMinRange = mMinRange;
    action.mExecutionTime = mExecutionTime;
    action.mCastingTime = mCastingTime;
    action.mCooldown = mCooldown;
    action.mManaCost = mManaCost;
    action.mStaminaCost = mStaminaCost;
    action.mLevel = this;
}

Skill::~Skill()
{
    delete[] mName;
}

void Skill::LoadLevel(XMLNode*, int) {}

void Skill::Load(Creature* owner, int level)
{
    String id(mName != nullptr ? mName : "");
    id.Append(".shortDescription");
    mShortDescription.Set(Language::Translate(id.GetText()));
    id.Set(mName != nullptr ? mName : "");
    id.Append(".tinyDescription");
    mTinyDescription.Set(Language::Translate(id.GetText()));

    mLevelElements = mDocument.GetChildren("level");
    mLevelCount = mLevelElements->Length();
    // A skill holds twenty levels; a file with more is a content fault that
    // must not reach past the level records.
    if (mLevelCount > kMaxSkillLevels)
    {
        LogError("The skill file of \"%s\" has %d levels; only the first %d are used", mName != nullptr ? mName : "",
                 mLevelCount, kMaxSkillLevels);
        mLevelCount = kMaxSkillLevels;
    }
    for (int i = 0; i < mLevelCount; ++i)
    {
        LoadLevel(mLevelElements->Get(i), i);
    }
    mOwner = owner;
    SetLevel(level);
}

void Skill::SetLevel(int level)
{
    if (level > mLevelCount)
    {
        level = mLevelCount;
    }
    if (level < 0)
    {
        level = 0;
    }
    mCurrentLevelElement = level > 0 && mLevelElements != nullptr ? mLevelElements->Get(level - 1) : nullptr;
    mLevel = level;
}

void Skill::CreateAction(const char* actionName, Action** slot, SkillLevel* level, bool active)
{
    if (active && *slot == nullptr)
    {
        Action* action = ::CreateAction(actionName);
        if (action == nullptr)
        {
            // A skill file naming an action the program lacks is a content
            // fault: the skill stays without its action.
            LogError("The skill \"%s\" found no action \"%s\"", mName != nullptr ? mName : "",
                     actionName != nullptr ? actionName : "");
        }
        else
        {
            action->mExecutor = mOwner;
            action->mSkill = this;
            // The catalogue's reference becomes the owner's list's.
            mOwner->mSkillActions.Add(action);
            *slot = action;
        }
    }
    if (active && *slot != nullptr)
    {
        // An action the skill made itself hands its reference to the list.
        if (!mOwner->mSkillActions.Contains(*slot))
        {
            mOwner->mSkillActions.Add(*slot);
        }
        if (level != nullptr)
        {
            level->ApplyToAction(**slot);
        }
        return;
    }
    if (*slot != nullptr && mOwner != nullptr && mOwner->mSkillActions.Remove(*slot))
    {
        Action* action = *slot;
        *slot = nullptr;
        action->Release();
    }
}

String& Skill::FormatTooltip()
{
    mTooltip.Set(mShortDescription.GetText());
    // Percentages first, then plain numbers, as the texts are written.
    for (int pass = 0; pass < 2; ++pass)
    {
        const char* opening = pass == 0 ? "%p." : "%i.";
        String result;
        const char* text = mTooltip.GetText();
        for (;;)
        {
            const char* start = std::strstr(text, opening);
            const char* close = start != nullptr ? std::strchr(start + 3, '%') : nullptr;
            if (close == nullptr)
            {
                result.Append(text);
                break;
            }
            result.AppendRange(text, 0, unsigned(start - text));
            String key;
            key.AppendRange(start, 3, unsigned(close - start));
            const float value =
                mCurrentLevelElement != nullptr ? mCurrentLevelElement->GetAttributeFloat(key.GetText()) : 0.0f;
            result.Append("|cFFFFCC00");
            if (pass == 0)
            {
                char number[32];
                std::snprintf(number, sizeof(number), "%d", static_cast<int>(100.0f * value));
                result.Append(number);
                result.Append("%|r");
            }
            else
            {
                FormatNumber(value, result);
                result.Append("|r");
            }
            text = close + 1;
        }
        mTooltip.Set(result.GetText());
    }
    return mTooltip;
}

float RampValue(float start, float end, float startValue, float endValue, float x)
{
    if (x < start)
    {
        return startValue;
    }
    if (x > end)
    {
        return 0.0f;
    }
    float t = end != start ? (x - start) / (end - start) : 1.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return endValue + (1.0f - t) * (startValue - endValue);
}

namespace
{
// The catalogue's skills by the names creature files and character records
// use, tested in this order. A row whose class is not part of the program yet
// has no maker; each skill's work fills its row in.
struct SkillRow
{
    const char* key;
    const char* className;
    Skill* (*create)();
};

template <class T> Skill* MakeSkill()
{
    return new T();
}

const SkillRow kSkillRows[] = {
    {"AimedShot", "AimedShot", MakeSkill<AimedShot>},
    {"AngelicArc", "AngelicArc", MakeSkill<AngelicArc>},
    {"AngelicArmor", "AngelicArmor", MakeSkill<AngelicArmor>},
    {"Prowl", "Prowl", MakeSkill<Prowl>},
    {"ArmorBreaker", "ArmorBreaker", MakeSkill<ArmorBreaker>},
    {"BackStab", "BackStab", MakeSkill<BackStab>},
    {"Bash", "Bash", MakeSkill<Bash>},
    {"BerserkerFury", "BerserkerFury", MakeSkill<BerserkerFury>},
    {"BlessedStrike", "BlessedStrike", MakeSkill<BlessedStrike>},
    {"Bombard", "Bombard", MakeSkill<Bombard>},
    {"BoneArmor", "BoneArmor", MakeSkill<BoneArmor>},
    {"BoneBlades", "BoneBlades", MakeSkill<BoneBlades>},
    {"BrutalCombination", "BrutalCombination", MakeSkill<BrutalCombination>},
    {"Bullrush", "Bullrush", MakeSkill<Bullrush>},
    {"ChannelLife", "ChannelLife", MakeSkill<ChannelLife>},
    {"ChannelMana", "ChannelMana", MakeSkill<ChannelMana>},
    {"Constitution", "Constitution", MakeSkill<Constitution>},
    {"CripplingShot", "CripplingShot", MakeSkill<CripplingShot>},
    {"Cure", "Cure", MakeSkill<Cure>},
    {"CursedEarth", "CursedEarth", MakeSkill<CursedEarth>},
    {"CounterBlow", "CounterBlow", MakeSkill<CounterBlow>},
    {"Displace", "Displace", MakeSkill<Displace>},
    {"DivineShield", "DivineShield", MakeSkill<DivineShield>},
    {"DaggerStrike", "DaggerStrike", MakeSkill<DaggerStrike>},
    {"Dodge", "Dodge", MakeSkill<Dodge>},
    {"EmptyCharacterSlot", "EmptyCharacterSlot", MakeSkill<EmptyCharacterSlot>},
    {"Endurance", "Endurance", MakeSkill<Endurance>},
    {"Entangle", "Entangle", MakeSkill<Entangle>},
    {"EtherealForm", "EtheralForm", MakeSkill<EtheralForm>},
    {"Flurry", "Flurry", MakeSkill<Flurry>},
    {"FocusAttack", "FocusAttack", MakeSkill<FocusAttack>},
    {"FragMine", "FragMine", MakeSkill<FragMine>},
    {"Gash", "Gash", MakeSkill<Gash>},
    {"Hamstring", "Hamstring", MakeSkill<Hamstring>},
    {"Heal", "Heal", MakeSkill<Heal>},
    {"Heroism", "Heroism", MakeSkill<Heroism>},
    {"InspiredResurgance", "InspiredResurgance", MakeSkill<InspiredResurgance>},
    {"Sacrifice", "Sacrifice", MakeSkill<Sacrifice>},
    {"Shriek", "Shriek", MakeSkill<Shriek>},
    {"KneecapBuster", "KneecapBuster", MakeSkill<KneecapBuster>},
    {"Thorns", "Thorns", MakeSkill<Thorns>},
    {"NaturesWrath", "NaturesWrath", MakeSkill<NaturesWrath>},
    {"NetherGate", "NetherGate", MakeSkill<NetherGate>},
    {"NervePoison", "NervePoison", MakeSkill<NervePoison>},
    {"ManaVoid", "ManaVoid", MakeSkill<ManaVoid>},
    {"Metabolism", "Metabolism", MakeSkill<Metabolism>},
    {"MithralJaws", "MithralJaws", MakeSkill<MithralJaws>},
    {"Multishot", "MultiShot", MakeSkill<MultiShot>},
    {"ParalyzingPoison", "ParalyzingPoison", MakeSkill<ParalyzingPoison>},
    {"PlagueOfWeakness", "PlagueOfWeakness", MakeSkill<PlagueOfWeakness>},
    {"PoisonedStrike", "PoisonedStrike", MakeSkill<PoisonedStrike>},
    {"Reinvigorate", "Reinvigorate", MakeSkill<Reinvigorate>},
    {"Revive", "Revive", MakeSkill<Revive>},
    {"Scout", "Scout", MakeSkill<Scout>},
    {"ShadowImp", "ShadowImp", MakeSkill<ShadowImp>},
    {"ShadowMeld", "ShadowMeld", MakeSkill<ShadowMeld>},
    {"ShadowStep", "ShadowStep", MakeSkill<ShadowStep>},
    {"SoulTrap", "SoulTrap", MakeSkill<SoulTrap>},
    {"Sprint", "Sprint", MakeSkill<Sprint>},
    {"StickyBomb", "StickyBomb", MakeSkill<StickyBomb>},
    {"Strength", "Strength", MakeSkill<Strength>},
    {"CallCompanion", "CallCompanion", MakeSkill<CallCompanion>},
    {"SuppressiveFire", "SuppressiveFire", MakeSkill<SuppressiveFire>},
    {"Taunt", "Taunt", MakeSkill<Taunt>},
    {"TelekineticHold", "TelekineticHold", MakeSkill<TelekineticHold>},
    {"TelekineticPush", "TelekineticPush", MakeSkill<TelekineticPush>},
    {"VeilOfDarkness", "VeilOfDarkness", MakeSkill<VeilOfDarkness>},
    {"Whirlwind", "Whirlwind", MakeSkill<Whirlwind>},
    {"Wisdom", "Wisdom", MakeSkill<Wisdom>},
};

const SkillRow* FindSkillRow(const char* name)
{
    // The attribute of that name is no skill of its own.
    if (name == nullptr || String::TextEqualsNoCase(name, "Agility"))
    {
        return nullptr;
    }
    for (const SkillRow& row : kSkillRows)
    {
        if (String::TextEqualsNoCase(name, row.key))
        {
            return &row;
        }
    }
    return nullptr;
}
} // namespace

const char* GetSkillClassName(const char* name)
{
    const SkillRow* row = FindSkillRow(name);
    return row != nullptr ? row->className : nullptr;
}

Skill* CreateSkill(const char* name)
{
    const SkillRow* row = FindSkillRow(name);
    if (row == nullptr)
    {
        return nullptr;
    }
    if (row->create == nullptr)
    {
        LogWarning("The skill \"%s\" (class %s) is not part of this program yet", name, row->className);
        return nullptr;
    }
    Skill* skill = row->create();
    skill->mName = StringDuplicate(name);
    return skill;
}
