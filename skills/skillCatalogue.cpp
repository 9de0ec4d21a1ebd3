/*
 * Turns a skill's name into a new skill object, or into the name of the class behind it. Both
 * public functions go through FindSkillRow, which scans one constant table without regard to case,
 * so they agree on which names exist. CreateSkill then calls the maker of the row it found and
 * stamps the requested name on the new object. The table is the sole state kept here and nothing
 * writes to it, so calls may come in any order.
 */
#include "creatures/skill.h"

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
#include "util/log.h"
#include "util/string.h"

// The catalogue lives beside the skills it makes, so that creatures/ knows
// skills only through the base class in creatures/skill.h.

namespace
{
// The catalogue's skills by the names creature files and character records
// use, tested in this order. A row whose class is not part of the program yet
// has no maker; each skill's work fills its row in.
struct SkillRow
{
    // Must differ from the other keys by more than case: the scan stops at the first match, so a
    // second row with the same key would never be reached.
    const char* key;
    // Not always the key's spelling: "EtherealForm" leads to "EtheralForm" and "Multishot" to
    // "MultiShot", so neither column can stand in for the other.
    const char* className;
    // Null marks a name that is known but cannot be made. A row that leaves this member out gets
    // null from aggregate initialisation.
    Skill* (*create)();
};

// Each instance is a plain function of one and the same type, which lets unrelated skill classes
// share a table. T must derive from Skill and be constructible without arguments, or its row does
// not compile.
template <class T> Skill* MakeSkill()
{
    // The empty parentheses value-initialise the object, so a class without a constructor of its
    // own, such as VeilOfDarkness, is zeroed before its member initialisers run. Plain new throws
    // when memory runs out instead of returning null, so the caller need not test the result.
    return new T();
}

// Holds only literals and function addresses, so it is ready before any code runs, including
// constructors of static objects elsewhere.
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

// Gives the row itself rather than a copy, so the pointer stays valid for the whole run. Null
// covers a null name, "Agility" and a name without a row alike; the null test stands first so that
// the comparisons never see a null name.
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

// Answers for a row without a maker too, so a non-null result does not promise that CreateSkill
// can make the skill. The text is a literal of the table: it must not be freed.
const char* GetSkillClassName(const char* name)
{
    const SkillRow* row = FindSkillRow(name);
    return row != nullptr ? row->className : nullptr;
}

// Returns a new object on each call, which the caller takes over, or null. An unknown name fails
// silently, while a known name without a maker also leaves a warning in the log.
Skill* CreateSkill(const char* name)
{
    const SkillRow* row = FindSkillRow(name);
    if (row == nullptr)
    {
        return nullptr;
    }
    // Has to come before the call below, since calling through a null function pointer is
    // undefined.
    if (row->create == nullptr)
    {
        LogWarning("The skill \"%s\" (class %s) is not part of this program yet", name, row->className);
        return nullptr;
    }
    Skill* skill = row->create();
    // The skill gets its own duplicate of the name as the caller spelled it, not the row's key: a
    // request for "aimedshot" finds the row "AimedShot" but yields a skill named "aimedshot".
    // Later comparisons with the name therefore have to allow for case.
    skill->mName = StringDuplicate(name);
    return skill;
}
