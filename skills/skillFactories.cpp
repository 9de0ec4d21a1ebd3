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
#include "skills/secondaryPoisonEffect.h"
#include "skills/shadowImp.h"
#include "skills/slowedByEarthquakeEffect.h"
#include "skills/stunEffect.h"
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
    {"AimedShot", MakeAction<AimedShotAction>},
    {"AngelicArc", nullptr},
    {"AngelicArmor", nullptr},
    {"Prowl", MakeAction<ProwlAction>},
    {"ArmorBreaker", nullptr},
    {"BackStab", nullptr},
    {"Bash", nullptr},
    {"BerserkerFury", nullptr},
    {"BlessedStrike", nullptr},
    {"Bombard", nullptr},
    {"BoneArmor", nullptr},
    {"BoneBlades", nullptr},
    {"BrutalCombination", nullptr},
    {"Bullrush", nullptr},
    {"ChannelLife", nullptr},
    {"ChannelMana", nullptr},
    {"CripplingShot", MakeAction<CripplingShotAction>},
    {"Cure", nullptr},
    {"CursedEarth", nullptr},
    {"CounterBlow", nullptr},
    {"Displace", nullptr},
    {"DivineShield", nullptr},
    {"DaggerStrike", nullptr},
    {"Entangle", MakeAction<EntangleAction>},
    {"EtherealForm", nullptr},
    {"Flurry", nullptr},
    {"FocusAttack", nullptr},
    {"FragMine", nullptr},
    {"Gash", nullptr},
    {"Hamstring", nullptr},
    {"Heal", nullptr},
    {"Heroism", nullptr},
    {"InspiredResurgance", nullptr},
    {"Sacrifice", MakeAction<SacrificeAction>},
    {"Shriek", MakeAction<ShriekAction>},
    {"KneecapBuster", nullptr},
    {"NaturesWrath", nullptr},
    {"NetherGate", nullptr},
    {"NervePoison", nullptr},
    {"ManaVoid", nullptr},
    {"Metabolism", nullptr},
    {"MithralJaws", nullptr},
    {"Multishot", MakeAction<MultishotAction>},
    {"ParalyzingPoison", nullptr},
    {"PlagueOfWeakness", nullptr},
    {"PoisonedStrike", nullptr},
    {"Reinvigorate", MakeAction<ReinvigorateAction>},
    {"Revive", nullptr},
    {"Scout", MakeAction<ScoutAction>},
    {"ShadowMeld", nullptr},
    {"ShadowStep", nullptr},
    {"SoulTrap", nullptr},
    {"Sprint", nullptr},
    {"StickyBomb", nullptr},
    {"CallCompanion", MakeAction<CallCompanionAction>},
    {"SuppressiveFire", MakeAction<SuppressiveFireAction>},
    {"Taunt", nullptr},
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
    {"AngelicArmor", nullptr},
    {"Prowl", MakePlain},
    {"ArmorBreak", nullptr},
    {"BerserkerFury", nullptr},
    {"Bleed", MakeCreatureEffect<BleedEffect>},
    {"BoneArmor", MakePlain},
    {"BoneBlades", MakePlain},
    {"Burning", MakeCreatureEffect<BurningEffect>},
    {"Cure", nullptr},
    {"Dazed", MakeCreatureEffect<DazedEffect>},
    {"DivineShield", nullptr},
    {"Ensnare", nullptr},
    {"Entangle", MakeCreatureEffect<EntangleEffect>},
    // The marker's spelling differs from the action's "EtherealForm".
    {"EtheralForm", MakePlain},
    {"EarthRelic", MakeLasting},
    {"Heal", nullptr},
    {"ShockRelic", MakeLasting},
    {"SummoningRelic", MakeLasting},
    {"SympathyRelic", MakeLasting},
    {"FireRelic", MakeLasting},
    {"Hamstring", nullptr},
    {"Heroism", nullptr},
    {"InspiredResurgance", nullptr},
    {"Invulnerable", MakeCreatureEffect<InvulnerableEffect>},
    {"KneecapBuster", nullptr},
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
    {"Reinvigorate", MakeCreatureEffect<ReinvigorateEffect>},
    {"Scout", MakePlain},
    {"SeraphimBlade", nullptr},
    {"ShadowImp", MakeShadowImp},
    {"ShadowMeld", MakePlain},
    {"Silenced", MakeCreatureEffect<SilencedEffect>},
    {"SoulTrap", nullptr},
    {"Sprint", MakeLasting},
    {"SprintDamageBonus", nullptr},
    {"StealthAdvantage", nullptr},
    {"StickyBomb", nullptr},
    {"Stun", MakeCreatureEffect<StunEffect>},
    {"Taunt", nullptr},
    {"CallCompanion", MakePlain},
    {"Suppressed", MakeCreatureEffect<SuppressedEffect>},
    {"Taunted", nullptr},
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
