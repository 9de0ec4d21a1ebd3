/*
 * Makes actions and effects from their names through two constant tables that pair a name with a
 * maker function. CreateAction and CreateEffect each scan their own table and hand back what the
 * matching row's maker returns. Action makers need nothing but the class, while effect makers also
 * receive the name and the object that is to carry the effect, and may refuse that object. The
 * count and name functions expose the same tables by index, so a listing made with them cannot
 * drift from what the factories look up.
 */
#include "skills/skillFactories.h"

#include "creatures/creature.h"
#include "creatures/dazedEffect.h"
#include "creatures/effect.h"
#include "skills/bleedEffect.h"
#include "skills/burningEffect.h"
#include "skills/cripplingShot.h"
#include "skills/invulnerableEffect.h"
#include "skills/namedEffect.h"
#include "skills/prowler/aimedShot.h"
#include "skills/prowler/callCompanion.h"
#include "skills/prowler/entangle.h"
#include "skills/prowler/entangleEffect.h"
#include "skills/prowler/multishot.h"
#include "skills/prowler/prowl.h"
#include "skills/prowler/reinvigorate.h"
#include "skills/prowler/reinvigorateEffect.h"
#include "skills/prowler/sacrifice.h"
#include "skills/prowler/scout.h"
#include "skills/prowler/shriek.h"
#include "skills/prowler/silencedEffect.h"
#include "skills/prowler/suppressedEffect.h"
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
#include "skills/secondaryPoisonEffect.h"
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
#include "skills/shadowblade/hamstringEffect.h"
#include "skills/shadowblade/nervePoison.h"
#include "skills/shadowblade/paralyzingPoison.h"
#include "skills/shadowblade/poisonedStrike.h"
#include "skills/shadowblade/shadowMeld.h"
#include "skills/shadowblade/shadowStep.h"
#include "skills/shadowblade/veilOfDarkness.h"
#include "skills/slowedByEarthquakeEffect.h"
#include "skills/stunEffect.h"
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
#include "skills/templar/seraphimBlade.h"
#include "skills/witch/channelLife.h"
#include "skills/witch/channelMana.h"
#include "skills/witch/cursedEarth.h"
#include "skills/witch/displace.h"
#include "skills/witch/ensnareEffect.h"
#include "skills/witch/etherealForm.h"
#include "skills/witch/manaVoid.h"
#include "skills/witch/naturesWrath.h"
#include "skills/witch/netherGate.h"
#include "skills/witch/plagueOfWeakness.h"
#include "skills/witch/soulTrap.h"
#include "util/string.h"

#include <cstring>
#include <new>

namespace
{
// One row per action of the catalogue, tested in this order (the first name
// that matches wins). A row whose class is not part of the program yet has
// no maker and answers none; the skill that brings the class fills it in.
struct ActionRow
{
    // Usually the skill's name, but not every skill has a row: passive ones such as "Dodge" or
    // "Strength" are absent, and asking for their action gives null.
    const char* name;
    Action* (*create)();
};

// Gives every action class a maker of the same function type, so that a row can hold it. T must
// derive from Action and have a constructor without arguments.
template <class T> Action* MakeAction()
{
    // With std::nothrow a failed allocation gives null instead of an exception, so null from
    // CreateAction can also mean that memory ran out. An exception thrown by T's own constructor
    // still gets through.
    return new (std::nothrow) T();
}

// A row's position is also its index for GetActionRowName, so inserting or moving a row shifts the
// indices after it. No two names here are equal when case is ignored, so the order does not change
// which action a name finds.
const ActionRow kActionRows[] = {
    {"AimedShot", MakeAction<AimedShotAction>},
    {"AngelicArc", MakeAction<AngelicArcAction>},
    {"AngelicArmor", MakeAction<AngelicArmorAction>},
    {"Prowl", MakeAction<ProwlAction>},
    {"ArmorBreaker", MakeAction<ArmorBreakerAction>},
    {"BackStab", MakeAction<BackStabAction>},
    {"Bash", MakeAction<BashAction>},
    {"BerserkerFury", MakeAction<BerserkerFuryAction>},
    {"BlessedStrike", MakeAction<BlessedStrikeAction>},
    {"Bombard", MakeAction<BombardAction>},
    {"BoneArmor", MakeAction<BoneArmorAction>},
    {"BoneBlades", MakeAction<BoneBladesAction>},
    {"BrutalCombination", MakeAction<BrutalCombinationAction>},
    {"Bullrush", MakeAction<BullrushAction>},
    {"ChannelLife", MakeAction<ChannelLifeAction>},
    {"ChannelMana", MakeAction<ChannelManaAction>},
    {"CripplingShot", MakeAction<CripplingShotAction>},
    {"Cure", MakeAction<CureAction>},
    {"CursedEarth", MakeAction<CursedEarthAction>},
    {"CounterBlow", MakeAction<CounterBlowAction>},
    {"Displace", MakeAction<DisplaceAction>},
    {"DivineShield", MakeAction<DivineShieldAction>},
    {"DaggerStrike", MakeAction<DaggerStrikeAction>},
    {"Entangle", MakeAction<EntangleAction>},
    {"EtherealForm", MakeAction<EtherealFormAction>},
    {"Flurry", MakeAction<FlurryAction>},
    {"FocusAttack", MakeAction<FocusAttackAction>},
    {"FragMine", MakeAction<FragMineAction>},
    {"Gash", MakeAction<GashAction>},
    {"Hamstring", MakeAction<HamstringAction>},
    {"Heal", MakeAction<HealAction>},
    {"Heroism", MakeAction<HeroismAction>},
    {"InspiredResurgance", MakeAction<InspiredResurganceAction>},
    {"Sacrifice", MakeAction<SacrificeAction>},
    {"Shriek", MakeAction<ShriekAction>},
    {"KneecapBuster", MakeAction<KneecapBusterAction>},
    {"NaturesWrath", MakeAction<NaturesWrathAction>},
    {"NetherGate", MakeAction<NetherGateAction>},
    {"NervePoison", MakeAction<NervePoisonAction>},
    {"ManaVoid", MakeAction<ManaVoidAction>},
    {"Metabolism", MakeAction<MetabolismAction>},
    {"MithralJaws", MakeAction<MithralJawsAction>},
    {"Multishot", MakeAction<MultishotAction>},
    {"ParalyzingPoison", MakeAction<ParalyzingPoisonAction>},
    {"PlagueOfWeakness", MakeAction<PlagueOfWeaknessAction>},
    {"PoisonedStrike", MakeAction<PoisonedStrikeAction>},
    {"Reinvigorate", MakeAction<ReinvigorateAction>},
    {"Revive", MakeAction<ReviveAction>},
    {"Scout", MakeAction<ScoutAction>},
    {"ShadowMeld", MakeAction<ShadowMeldAction>},
    {"ShadowStep", MakeAction<ShadowStepAction>},
    {"SoulTrap", MakeAction<SoulTrapAction>},
    {"Sprint", MakeAction<SprintAction>},
    {"StickyBomb", MakeAction<StickyBombAction>},
    {"CallCompanion", MakeAction<CallCompanionAction>},
    {"SuppressiveFire", MakeAction<SuppressiveFireAction>},
    {"Taunt", MakeAction<TauntAction>},
    {"TelekineticHold", MakeAction<TelekineticHoldAction>},
    {"TelekineticPush", MakeAction<TelekineticPushAction>},
    {"VeilOfDarkness", MakeAction<VeilOfDarknessAction>},
    {"Whirlwind", MakeAction<WhirlwindAction>},
};

// One row per effect the protocol can name, tested in this order. Rows
// without a maker are effects whose class is not part of the program yet;
// they answer none, like an unknown name.
struct EffectRow
{
    // Matched exactly, so a change of one letter's case makes the effect unknown to whoever sends
    // the old spelling. It may differ from the action's name: the action "ArmorBreaker" goes with
    // "ArmorBreak" here, and "PlagueOfWeakness" with "Plague".
    const char* name;
    // Takes the name as well as the carrier because MakePlain and MakeLasting serve many rows and
    // learn from it which marker to make. The other makers ignore it.
    Effect* (*create)(const char* name, WorldObject* worldObject);
};

// The gate that keeps creature effects off other objects: the makers that need a creature call
// this first and make nothing when it answers null.
Creature* AsCreature(WorldObject* worldObject)
{
    // The null test must stay on the left, because the right side reads the object's id.
    if (worldObject == nullptr || worldObject->mWorldId.GetType() != WorldId::CREATURE)
    {
        return nullptr;
    }
    // A static_cast checks nothing at run time, so it relies on the id test above: an object whose
    // id has the type CREATURE must really be a Creature.
    return static_cast<Creature*>(worldObject);
}

// The status effects act on creatures only.
template <class T> Effect* MakeCreatureEffect(const char*, WorldObject* worldObject)
{
    // The carrier is checked before anything is allocated, so a wrong or null object leaves
    // nothing to clean up.
    Creature* creature = AsCreature(worldObject);
    // The null second argument is the source action, which an effect made by name does not have.
    // T's constructor and methods therefore have to cope with a null source. A class whose
    // constructor does not accept these two arguments needs a maker of its own, as the next
    // functions show.
    return creature != nullptr ? new (std::nothrow) T(creature, nullptr) : nullptr;
}

// Separate from MakeCreatureEffect because this effect's constructor takes the creature alone,
// with no source action.
Effect* MakeSeraphimBlade(const char*, WorldObject* worldObject)
{
    Creature* creature = AsCreature(worldObject);
    return creature != nullptr ? new (std::nothrow) SeraphimBladeEffect(creature) : nullptr;
}

// Skips AsCreature, so unlike the creature effects this one can be carried by any world object;
// only null is refused.
Effect* MakeShadowImp(const char*, WorldObject* worldObject)
{
    return worldObject != nullptr ? new (std::nothrow) ShadowImpEffect(worldObject) : nullptr;
}

// A client's copy shows the trap; the server's values stay on the server.
Effect* MakeSoulTrap(const char*, WorldObject* worldObject)
{
    Creature* creature = AsCreature(worldObject);
    // The two zeros fill the constructor's value parameters, which is why the two-argument
    // template cannot make this effect.
    return creature != nullptr ? new (std::nothrow) SoulTrapEffect(creature, nullptr, 0.0f, 0.0f) : nullptr;
}

// A marker that ends with its creature.
Effect* MakePlain(const char* name, WorldObject* worldObject)
{
    // The last argument is the sole difference from MakeLasting: true here ties the marker to its
    // creature's life. Any non-null world object is accepted as carrier.
    return worldObject != nullptr ? new (std::nothrow) NamedEffect(name, worldObject, true) : nullptr;
}

// Relic markers and the sprint stay through a death.
Effect* MakeLasting(const char* name, WorldObject* worldObject)
{
    // False keeps the marker when its creature dies. Choosing between this maker and MakePlain in
    // a row is thus a choice about what survives a death.
    return worldObject != nullptr ? new (std::nothrow) NamedEffect(name, worldObject, false) : nullptr;
}

// The rows mix three kinds: effects with a class of their own, markers that share MakePlain, and
// markers that share MakeLasting. Turning a marker into a full effect means replacing its maker
// here. As with the actions, a row's position is its index for GetEffectRowName.
const EffectRow kEffectRows[] = {
    {"AngelicArmor", MakeCreatureEffect<AngelicArmorEffect>},
    {"Prowl", MakePlain},
    {"ArmorBreak", MakeCreatureEffect<ArmorBreakEffect>},
    {"BerserkerFury", MakeCreatureEffect<BerserkerFuryEffect>},
    {"Bleed", MakeCreatureEffect<BleedEffect>},
    {"BoneArmor", MakePlain},
    {"BoneBlades", MakePlain},
    {"Burning", MakeCreatureEffect<BurningEffect>},
    {"Cure", MakeCreatureEffect<CureEffect>},
    {"Dazed", MakeCreatureEffect<DazedEffect>},
    {"DivineShield", MakeCreatureEffect<DivineShieldEffect>},
    {"Ensnare", MakeCreatureEffect<EnsnareEffect>},
    {"Entangle", MakeCreatureEffect<EntangleEffect>},
    // The marker's spelling differs from the action's "EtherealForm".
    {"EtheralForm", MakePlain},
    {"EarthRelic", MakeLasting},
    {"Heal", MakeCreatureEffect<HealEffect>},
    {"ShockRelic", MakeLasting},
    {"SummoningRelic", MakeLasting},
    {"SympathyRelic", MakeLasting},
    {"FireRelic", MakeLasting},
    {"Hamstring", MakeCreatureEffect<HamstringEffect>},
    {"Heroism", MakeCreatureEffect<HeroismEffect>},
    {"InspiredResurgance", MakeCreatureEffect<InspiredResurganceEffect>},
    {"Invulnerable", MakeCreatureEffect<InvulnerableEffect>},
    {"KneecapBuster", MakeCreatureEffect<KneecapBusterEffect>},
    {"Knockdown", MakeCreatureEffect<KnockdownEffect>},
    {"ManaVoid", MakeCreatureEffect<ManaVoidEffect>},
    {"Metabolism", MakePlain},
    {"MithralJaws", MakeCreatureEffect<MithralJawsEffect>},
    {"NervePoison", MakeCreatureEffect<NervePoisonEffect>},
    {"NetherGateExit", MakeCreatureEffect<NetherGateExitEffect>},
    {"NetherRift", MakePlain},
    {"Plague", MakeCreatureEffect<PlagueEffect>},
    {"SlowedByEarthquake", MakeCreatureEffect<SlowedByEarthquakeEffect>},
    {"SecondaryPoison", MakeCreatureEffect<SecondaryPoisonEffect>},
    {"ParalyzingPoison", MakeCreatureEffect<ParalyzingPoisonEffect>},
    {"Poison", MakeCreatureEffect<PoisonEffect>},
    {"Reinvigorate", MakeCreatureEffect<ReinvigorateEffect>},
    {"Scout", MakePlain},
    {"SeraphimBlade", MakeSeraphimBlade},
    {"ShadowImp", MakeShadowImp},
    {"ShadowMeld", MakePlain},
    {"Silenced", MakeCreatureEffect<SilencedEffect>},
    {"SoulTrap", MakeSoulTrap},
    {"Sprint", MakeLasting},
    {"SprintDamageBonus", MakeCreatureEffect<SprintDamageBonusEffect>},
    {"StealthAdvantage", MakeCreatureEffect<StealthAdvantageEffect>},
    {"StickyBomb", MakeCreatureEffect<StickyBombEffect>},
    {"Stun", MakeCreatureEffect<StunEffect>},
    {"Taunt", MakeCreatureEffect<TauntEffect>},
    {"CallCompanion", MakePlain},
    {"Suppressed", MakeCreatureEffect<SuppressedEffect>},
    {"Taunted", MakeCreatureEffect<TauntedEffect>},
    {"TelekineticHold", MakeCreatureEffect<TelekineticHoldEffect>},
    {"VeilOfDarkness", MakeCreatureEffect<VeilOfDarknessEffect>},
};
} // namespace

// Sets neither executor nor skill on the new action; KeyedSkill::BindAction, which makes its
// actions directly, fills in both itself. The four-argument CreateAction called there is a
// different function from this one.
Action* CreateAction(const char* name)
{
    // The attribute skill has no action, whatever a row below might match.
    if (name == nullptr || String::TextEqualsNoCase(name, "Agility"))
    {
        return nullptr;
    }
    for (const ActionRow& row : kActionRows)
    {
        if (String::TextEqualsNoCase(name, row.name))
        {
            // The first match ends the search even when its row has no maker; later rows are not
            // tried.
            return row.create != nullptr ? row.create() : nullptr;
        }
    }
    return nullptr;
}

// Null has several causes that the caller cannot tell apart: a null or unknown name, a row without
// a maker, a carrier the maker refuses, or a failed allocation.
Effect* CreateEffect(const char* name, WorldObject* worldObject)
{
    // std::strcmp must not be given a null pointer. A null worldObject is not tested here, because
    // each maker checks its own carrier.
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const EffectRow& row : kEffectRows)
    {
        // Whole names are compared, so "Sprint" does not stop at "SprintDamageBonus" or the
        // reverse. Case counts, unlike in CreateAction: "veilofdarkness" finds the action but no
        // effect.
        if (std::strcmp(name, row.name) == 0)
        {
            // Passes on the caller's pointer rather than the row's literal; the text is the same,
            // but its lifetime is the caller's.
            return row.create != nullptr ? row.create(name, worldObject) : nullptr;
        }
    }
    return nullptr;
}

// One more than the highest index GetActionRowName answers for.
int GetActionRowCount()
{
    // Dividing the array's size by that of one row keeps the count right when rows are added. This
    // works because kActionRows is a true array here; on a pointer it would give a wrong number.
    return int(sizeof(kActionRows) / sizeof(kActionRows[0]));
}

// Any index is allowed: from 0 to the count less one it gives the row's literal, which must not be
// freed, and otherwise null. Index 0 gives "AimedShot", while -1 and the count itself give null.
const char* GetActionRowName(int index)
{
    // Both bounds are tested before the array is read, so an index outside it never touches
    // memory.
    return index >= 0 && index < GetActionRowCount() ? kActionRows[index].name : nullptr;
}

int GetEffectRowCount()
{
    return int(sizeof(kEffectRows) / sizeof(kEffectRows[0]));
}

// Works like GetActionRowName on the effect table. The spelling it returns is the exact one
// CreateEffect expects, so it can be passed straight back.
const char* GetEffectRowName(int index)
{
    return index >= 0 && index < GetEffectRowCount() ? kEffectRows[index].name : nullptr;
}
