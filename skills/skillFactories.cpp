#include "skills/skillFactories.h"

#include "creatures/creature.h"
#include "creatures/dazedEffect.h"
#include "creatures/effect.h"
#include "skills/bleedEffect.h"
#include "skills/burningEffect.h"
#include "skills/cripplingShot.h"
#include "skills/invulnerableEffect.h"
#include "skills/namedEffect.h"
#include "skills/secondaryPoisonEffect.h"
#include "skills/seeker/armorBreaker.h"
#include "skills/seeker/berserkerFury.h"
#include "skills/seeker/brutalCombination.h"
#include "skills/seeker/bullrush.h"
#include "skills/seeker/kneecapBuster.h"
#include "skills/seeker/stickyBomb.h"
#include "skills/seeker/taunt.h"
#include "skills/shadowImp.h"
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
    const char* name;
    Action* (*create)();
};

template <class T> Action* MakeAction()
{
    return new (std::nothrow) T();
}

const ActionRow kActionRows[] = {
    {"AimedShot", nullptr},
    {"AngelicArc", MakeAction<AngelicArcAction>},
    {"AngelicArmor", MakeAction<AngelicArmorAction>},
    {"Prowl", nullptr},
    {"ArmorBreaker", MakeAction<ArmorBreakerAction>},
    {"BackStab", nullptr},
    {"Bash", MakeAction<BashAction>},
    {"BerserkerFury", MakeAction<BerserkerFuryAction>},
    {"BlessedStrike", MakeAction<BlessedStrikeAction>},
    {"Bombard", nullptr},
    {"BoneArmor", nullptr},
    {"BoneBlades", nullptr},
    {"BrutalCombination", MakeAction<BrutalCombinationAction>},
    {"Bullrush", MakeAction<BullrushAction>},
    {"ChannelLife", nullptr},
    {"ChannelMana", nullptr},
    {"CripplingShot", MakeAction<CripplingShotAction>},
    {"Cure", MakeAction<CureAction>},
    {"CursedEarth", nullptr},
    {"CounterBlow", nullptr},
    {"Displace", nullptr},
    {"DivineShield", MakeAction<DivineShieldAction>},
    {"DaggerStrike", nullptr},
    {"Entangle", nullptr},
    {"EtherealForm", nullptr},
    {"Flurry", nullptr},
    {"FocusAttack", nullptr},
    {"FragMine", nullptr},
    {"Gash", nullptr},
    {"Hamstring", nullptr},
    {"Heal", MakeAction<HealAction>},
    {"Heroism", MakeAction<HeroismAction>},
    {"InspiredResurgance", MakeAction<InspiredResurganceAction>},
    {"Sacrifice", nullptr},
    {"Shriek", nullptr},
    {"KneecapBuster", MakeAction<KneecapBusterAction>},
    {"NaturesWrath", nullptr},
    {"NetherGate", nullptr},
    {"NervePoison", nullptr},
    {"ManaVoid", nullptr},
    {"Metabolism", nullptr},
    {"MithralJaws", nullptr},
    {"Multishot", nullptr},
    {"ParalyzingPoison", nullptr},
    {"PlagueOfWeakness", nullptr},
    {"PoisonedStrike", nullptr},
    {"Reinvigorate", nullptr},
    {"Revive", MakeAction<ReviveAction>},
    {"Scout", nullptr},
    {"ShadowMeld", nullptr},
    {"ShadowStep", nullptr},
    {"SoulTrap", nullptr},
    {"Sprint", nullptr},
    {"StickyBomb", MakeAction<StickyBombAction>},
    {"CallCompanion", nullptr},
    {"SuppressiveFire", nullptr},
    {"Taunt", MakeAction<TauntAction>},
    {"TelekineticHold", nullptr},
    {"TelekineticPush", nullptr},
    {"VeilOfDarkness", nullptr},
    {"Whirlwind", nullptr},
};

// One row per effect the protocol can name, tested in this order. Rows
// without a maker are effects whose class is not part of the program yet;
// they answer none, like an unknown name.
struct EffectRow
{
    const char* name;
    Effect* (*create)(const char* name, WorldObject* worldObject);
};

Creature* AsCreature(WorldObject* worldObject)
{
    if (worldObject == nullptr || worldObject->mWorldId.GetType() != WorldId::CREATURE)
    {
        return nullptr;
    }
    return static_cast<Creature*>(worldObject);
}

// The status effects act on creatures only.
template <class T> Effect* MakeCreatureEffect(const char*, WorldObject* worldObject)
{
    Creature* creature = AsCreature(worldObject);
    return creature != nullptr ? new (std::nothrow) T(creature, nullptr) : nullptr;
}

Effect* MakeSeraphimBlade(const char*, WorldObject* worldObject)
{
    Creature* creature = AsCreature(worldObject);
    return creature != nullptr ? new (std::nothrow) SeraphimBladeEffect(creature) : nullptr;
}

Effect* MakeShadowImp(const char*, WorldObject* worldObject)
{
    return worldObject != nullptr ? new (std::nothrow) ShadowImpEffect(worldObject) : nullptr;
}

// A marker that ends with its creature.
Effect* MakePlain(const char* name, WorldObject* worldObject)
{
    return worldObject != nullptr ? new (std::nothrow) NamedEffect(name, worldObject, true) : nullptr;
}

// Relic markers and the sprint stay through a death.
Effect* MakeLasting(const char* name, WorldObject* worldObject)
{
    return worldObject != nullptr ? new (std::nothrow) NamedEffect(name, worldObject, false) : nullptr;
}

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
    {"Ensnare", nullptr},
    {"Entangle", nullptr},
    // The marker's spelling differs from the action's "EtherealForm".
    {"EtheralForm", MakePlain},
    {"EarthRelic", MakeLasting},
    {"Heal", MakeCreatureEffect<HealEffect>},
    {"ShockRelic", MakeLasting},
    {"SummoningRelic", MakeLasting},
    {"SympathyRelic", MakeLasting},
    {"FireRelic", MakeLasting},
    {"Hamstring", nullptr},
    {"Heroism", MakeCreatureEffect<HeroismEffect>},
    {"InspiredResurgance", MakeCreatureEffect<InspiredResurganceEffect>},
    {"Invulnerable", MakeCreatureEffect<InvulnerableEffect>},
    {"KneecapBuster", MakeCreatureEffect<KneecapBusterEffect>},
    {"Knockdown", MakeCreatureEffect<KnockdownEffect>},
    {"ManaVoid", nullptr},
    {"Metabolism", MakePlain},
    {"MithralJaws", nullptr},
    {"NervePoison", nullptr},
    {"NetherGateExit", nullptr},
    {"NetherRift", MakePlain},
    {"Plague", nullptr},
    {"SlowedByEarthquake", MakeCreatureEffect<SlowedByEarthquakeEffect>},
    {"SecondaryPoison", MakeCreatureEffect<SecondaryPoisonEffect>},
    {"ParalyzingPoison", nullptr},
    {"Poison", nullptr},
    {"Reinvigorate", nullptr},
    {"Scout", MakePlain},
    {"SeraphimBlade", MakeSeraphimBlade},
    {"ShadowImp", MakeShadowImp},
    {"ShadowMeld", MakePlain},
    {"Silenced", nullptr},
    {"SoulTrap", nullptr},
    {"Sprint", MakeLasting},
    {"SprintDamageBonus", nullptr},
    {"StealthAdvantage", nullptr},
    {"StickyBomb", MakeCreatureEffect<StickyBombEffect>},
    {"Stun", MakeCreatureEffect<StunEffect>},
    {"Taunt", MakeCreatureEffect<TauntEffect>},
    {"CallCompanion", MakePlain},
    {"Suppressed", nullptr},
    {"Taunted", MakeCreatureEffect<TauntedEffect>},
    {"TelekineticHold", nullptr},
    {"VeilOfDarkness", nullptr},
};
} // namespace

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
            return row.create != nullptr ? row.create() : nullptr;
        }
    }
    return nullptr;
}

Effect* CreateEffect(const char* name, WorldObject* worldObject)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const EffectRow& row : kEffectRows)
    {
        if (std::strcmp(name, row.name) == 0)
        {
            return row.create != nullptr ? row.create(name, worldObject) : nullptr;
        }
    }
    return nullptr;
}

int GetActionRowCount()
{
    return int(sizeof(kActionRows) / sizeof(kActionRows[0]));
}

const char* GetActionRowName(int index)
{
    return index >= 0 && index < GetActionRowCount() ? kActionRows[index].name : nullptr;
}

int GetEffectRowCount()
{
    return int(sizeof(kEffectRows) / sizeof(kEffectRows[0]));
}

const char* GetEffectRowName(int index)
{
    return index >= 0 && index < GetEffectRowCount() ? kEffectRows[index].name : nullptr;
}
