/*
 * Expands a compact text of number ranges for each skill into an XML file with one element per
 * level, and gathers the texts of skills and effects into one English language file. MakeAll walks
 * kTables: TablePath gives a skill's file its place, and MakeTable its content, for which Parse
 * splits the ranges and FormatValue works out each number. GetValue goes through the same Parse
 * and FormatValue for a single key, so its answer reads exactly like the attribute in the file.
 * The shared state is constant tables, so calls may come in any order.
 */
#include "tools/content/skillTables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace ContentSkills
{
namespace
{
// The seven values every skill with an action has, ahead of its own.
#define COMMON(cast, cooldown, mana, stamina, range)                                                                   \
    "castingTime=" cast " cooldown=" cooldown " manaCost=" mana " staminaCost=" stamina " range=" range " minRange=0 " \
    "executionTime=0.5 "

// The seraphim blade that both AngelicArc and Bash strengthen.
#define SERAPHIM_BLADE                                                                                                 \
    " seraphimBladeDamageBonus=4:14 seraphimBladePercentAttackSpeedBonus=0.05:0.2"                                     \
    " seraphimBladePercentArmorNegation=0.1:0.4 seraphimBladePercentManaCostAmplification=0.1:0.25"                    \
    " seraphimBladeMaxNumberOfUses=#3:8 seraphimBladeNumberOfExtraUses=#1:3"

// The fields are folder, name, values, title, tiny description and description. The values are
// words of the form key=first:last: first holds at level 1, last at kLevels, a single number stays
// the same, and a leading # asks for whole numbers. COMMON ends in a space and SERAPHIM_BLADE
// begins with one, because neighbouring literals are joined with nothing between them and two
// words would otherwise run together. Bullrush and Bombard write out their common values, as
// COMMON fixes minRange at 0 and they need 4 and 5.
const std::vector<SkillTable> kTables = {
    // The attribute skills.
    {nullptr, "Constitution", "healthBonus=10:200 healthRegenerationBonus=0.2:3", "Constitution",
     "More health and faster healing.",
     "Raises your health by %i.healthBonus% and its regeneration by %i.healthRegenerationBonus% per second."},
    {nullptr, "Endurance", "staminaBonus=6:120", "Endurance", "More stamina.",
     "Raises your stamina by %i.staminaBonus%."},
    {nullptr, "Strength", "staminaBonus=3:60 staminaRegenerationBonus=0.2:3", "Strength",
     "More stamina and faster recovery.",
     "Raises your stamina by %i.staminaBonus% and its regeneration by %i.staminaRegenerationBonus% per second."},
    {nullptr, "Wisdom", "manaBonus=5:100 manaRegenerationBonus=0.2:2.5", "Wisdom", "More mana and faster recovery.",
     "Raises your mana by %i.manaBonus% and its regeneration by %i.manaRegenerationBonus% per second."},

    // Templar.
    {"Templar", "AngelicArc",
     COMMON("0.2", "10:6", "25:40", "0",
            "7:9") "percentDamagePerTarget=0.6:1.1 percentArmorPenetration=0.1:0.35" SERAPHIM_BLADE,
     "Angelic Arc", "A sweeping blow that charges the seraphim blade.",
     "Strikes every enemy in front of you for %p.percentDamagePerTarget% of your weapon damage, ignoring "
     "%p.percentArmorPenetration% of their armor. Each enemy hit adds %i.seraphimBladeNumberOfExtraUses% charges "
     "to the seraphim blade, up to %i.seraphimBladeMaxNumberOfUses%."},
    {"Templar", "BlessedStrike",
     COMMON("0", "8:5", "15:30", "0", "0") "damageBonus=10:40 damageBonusPerRemainingUse=2:6 "
                                           "percentSplashDamage=0:0.4 splashRange=0:4 minDamage=15:50",
     "Blessed Strike", "A holy blow that spends the blade's charges.",
     "Adds %i.damageBonus% magic damage to your blow, and %i.damageBonusPerRemainingUse% more for every charge of "
     "the seraphim blade. Nearby enemies take %p.percentSplashDamage% of the blow."},
    {"Templar", "Bash",
     COMMON("0", "12:8", "0", "20:30", "0") "knockBackDistance=1:3 damageBonus=6:30 stunDuration=0.5:2" SERAPHIM_BLADE,
     "Bash", "A shield blow that stuns.",
     "Adds %i.damageBonus% damage, throws the enemy back and stuns it for %i.stunDuration% seconds."},
    {"Templar", "Cure", COMMON("0.5", "15:8", "20:35", "0", "10:14") "numberOfEffectsToCure=#1:4 immunityDuration=0:3",
     "Cure", "Lifts harmful effects from an ally.",
     "Ends up to %i.numberOfEffectsToCure% harmful effects on an ally, who then resists new ones for "
     "%i.immunityDuration% seconds."},
    {"Templar", "DivineShield", COMMON("0.3", "25:15", "30:60", "0", "10:14") "health=60:260 duration=6:12",
     "Divine Shield", "A shield of light around an ally.", "Absorbs %i.health% damage for %i.duration% seconds."},
    {"Templar", "Heal",
     COMMON("1:0.6", "8:5", "25:55", "0", "12:16") "instantEffect=30:130 overTimeDuration=4:8 overTimeEffect=4:16 "
                                                   "percentSelfHeal=0.6:0.8",
     "Heal", "Restores an ally's health.",
     "Restores %i.instantEffect% health at once and %i.overTimeEffect% per second for %i.overTimeDuration% seconds. "
     "On yourself it works at %p.percentSelfHeal%."},
    {"Templar", "Revive",
     COMMON("3:1.5", "60:30", "60:100", "0", "3:5") "percentHealthAfterRevive=0.2:0.7 percentManaAfterRevive=0.1:0.5 "
                                                    "percentStaminaAfterRevive=0.2:0.7 invulnerabilityDuration=1:3",
     "Revive", "Brings a fallen ally back.",
     "Revives a fallen ally with %p.percentHealthAfterRevive% of its health, safe from harm for "
     "%i.invulnerabilityDuration% seconds."},
    {"Templar", "AngelicArmor",
     COMMON("0.5", "30:20", "40:70", "0", "8:14") "percentDamageGivenAsArmorBonus=0.05:0.2 maxArmorBonus=10:40 "
                                                  "armorBonus=5:25 duration=10:20 percentOfActiveEffectForSelf=0.5:1",
     "Angelic Armor", "An aura of armor for your allies.",
     "Allies around you gain %i.armorBonus% armor for %i.duration% seconds, and more as you deal damage, up to "
     "%i.maxArmorBonus%."},
    {"Templar", "Heroism",
     COMMON("0.5", "30:20", "40:70", "0", "8:14") "percentDamageGivenAsAttackSpeedBonus=0.001:0.004 "
                                                  "percentDamageGivenAsMovementSpeedBonus=0.001:0.003 "
                                                  "maxMovementSpeedBonus=0.05:0.15 maxAttackSpeedBonus=0.05:0.2 "
                                                  "movementSpeedBonus=0.03:0.1 attackSpeedBonus=0.03:0.12 "
                                                  "duration=10:20 percentOfActiveEffectForSelf=0.5:1",
     "Heroism", "An aura of speed for your allies.",
     "Allies around you move %p.movementSpeedBonus% and attack %p.attackSpeedBonus% faster for %i.duration% "
     "seconds, and more as you deal damage."},
    {"Templar", "InspiredResurgance",
     COMMON("0.5", "30:20", "40:70", "0", "8:14") "staminaRegenerationBonus=0.1:0.5 manaRegenerationBonus=0.05:0.3 "
                                                  "percentDamageGivenAsMana=0.02:0.1 "
                                                  "percentDamageGivenAsStamina=0.03:0.12 duration=10:20 "
                                                  "percentOfActiveEffectForSelf=0.5:1",
     "Inspired Resurgence", "An aura of renewal for your allies.",
     "For %i.duration% seconds allies around you regain stamina %p.staminaRegenerationBonus% and mana "
     "%p.manaRegenerationBonus% faster, and every blow you deal gives them mana and stamina."},

    // Reaver.
    {"Reaver", "Gash",
     COMMON("0", "8:5", "0", "15:25", "0") "damageBonus=5:25 bleedDamagePerSecond=4:14 bleedDuration=4:8", "Gash",
     "A cut that always bleeds.",
     "Adds %i.damageBonus% damage; the target bleeds %i.bleedDamagePerSecond% per second for %i.bleedDuration% "
     "seconds."},
    {"Reaver", "FocusAttack",
     COMMON("0.5:0.3", "10:6", "0", "20:30", "0") "damageBonus=12:50 bleedChance=0.2:0.6 bleedDamagePerSecond=3:12 "
                                                  "bleedDamageOnMove=3:12 bleedDuration=3:6 "
                                                  "incapacitatedDamageBonus=10:45",
     "Focus Attack", "A heavy, aimed blow.",
     "Adds %i.damageBonus% damage, %i.incapacitatedDamageBonus% more against a stunned enemy, with a "
     "%p.bleedChance% chance to cause bleeding."},
    {"Reaver", "BoneBlades",
     COMMON("0.5", "25:15", "20:30", "10:20", "0") "numberOfUses=#4:12 damage=16:40 attackSpeed=0.9:0.7 "
                                                   "bleedStart=2:6 bleedIncreasePerAttack=1:3 bleedMax=8:24 "
                                                   "bleedDuration=3:5",
     "Bone Blades", "Turns your hands into blades.",
     "For %i.numberOfUses% strikes your blows deal %i.damage% damage and build up bleeding to %i.bleedMax% per "
     "second."},
    {"Reaver", "Flurry",
     COMMON("0", "12:8", "0", "25:35", "0") "attackSpeed=0.9:0.6 damageBonus=2:10 movementSpeedPenalty=0.3:0.15 "
                                            "additionalDamageBonusPerAttack=1:4 dazeStart=0.05:0.1 "
                                            "dazeIncreasePerAttack=0.03:0.06 dazeDuration=2:4 numberOfAttacks=#3:6",
     "Flurry", "A quick run of blows.",
     "Strikes %i.numberOfAttacks% times in quick succession, each blow dazing the target more."},
    {"Reaver", "Whirlwind",
     COMMON("0", "18:12", "0", "30:45", "3:4") "attackSpeedBonus=0.1:0.4 percentDamageBonus=0.5:0.9 "
                                               "movementSpeedPenalty=0.4:0.2 rotationTime=0.8:0.5 duration=2:4 "
                                               "pullRange=3:5 pullStrength=0.5:1.5 damageReductionChance=0.1:0.3 "
                                               "percentDamageReduction=0.2:0.4 dazedEffect=0.1:0.25 "
                                               "dazedDuration=1:2",
     "Whirlwind", "Spin and strike all around you.",
     "For %i.duration% seconds you spin, striking every enemy around you for %p.percentDamageBonus% of your "
     "damage and pulling them in."},
    {"Reaver", "BoneArmor",
     COMMON("0.5", "30:20", "20:40", "0", "0") "armorBonus=10:40 percentAttackSpeedBonus=0:0.1 "
                                               "percentMovementSpeedBonus=-0.1:0 percentAttackRatingBonus=0:0.1 "
                                               "percentDefenceRatingBonus=0.05:0.2 damageFixed=2:10 "
                                               "damagePercent=0.05:0.2 duration=10:20 armorHealth=60:240 "
                                               "explosionRange=3:5 explosionMinDamage=10:30 "
                                               "explosionMaxDamage=30:90",
     "Bone Armor", "Armor of bone that bites back.",
     "Adds %i.armorBonus% armor for %i.duration% seconds and returns %p.damagePercent% of close blows; it bursts "
     "when broken."},
    {"Reaver", "Metabolism",
     COMMON("0", "30:20", "15:25", "0", "0") "percentDamageGivenToHealth=0.1:0.3 attackSpeedBonus=0.05:0.2 "
                                             "movementSpeedBonus=0.05:0.15 duration=8:15",
     "Metabolism", "Feed on the blows you deal.",
     "For %i.duration% seconds %p.percentDamageGivenToHealth% of your damage heals you, and you move and attack "
     "faster."},
    {"Reaver", "Sprint",
     COMMON("0", "25:15", "0", "20:30", "0") "movementSpeedBonus=0.2:0.5 duration=4:8 staminaDrainOnMove=4:2 "
                                             "minDamageBonusTime=1:0.5 maxDamageBonusTime=3:2 minDamageBonus=5:15 "
                                             "maxDamageBonus=15:45",
     "Sprint", "Run fast and hit hard.",
     "Run %p.movementSpeedBonus% faster for %i.duration% seconds; your first blow after the run deals up to "
     "%i.maxDamageBonus% more damage."},
    {"Reaver", "TelekineticHold",
     COMMON("0.5", "20:12", "25:45", "0", "10:14") "initialDamage=10:40 damageInterval=1 damagePerInterval=4:16 "
                                                   "duration=2:4",
     "Telekinetic Hold", "Hold an enemy fast with your mind.",
     "Holds an enemy for %i.duration% seconds, dealing %i.initialDamage% damage and %i.damagePerInterval% more "
     "every second."},
    {"Reaver", "TelekineticPush",
     COMMON("0.3", "15:9", "20:35", "0", "8:10") "minDamage=10:30 maxDamage=20:70 knockDownDuration=0.5:1.5 "
                                                 "knockDownRange=3:5",
     "Telekinetic Push", "Throw enemies away from you.",
     "Pushes enemies away for %i.minDamage% to %i.maxDamage% damage; those close by are knocked down."},
    {"Reaver", "Thorns", "fixedDamageReturned=1:10 percentDamageReturned=0.05:0.25", "Thorns",
     "Close blows hurt the one who deals them.",
     "Returns %p.percentDamageReturned% of the damage of close weapon blows, plus %i.fixedDamageReturned%."},

    // Prowler.
    {"Prowler", "CallCompanion",
     COMMON("2:1", "60:30", "30:50", "0", "0") "attackRange=8 attacksPerSecond=0.8:1.3 dazeEffectPerHit=0.03:0.08 "
                                               "dazeEffectMax=0.15:0.35 dazeDuration=2:3 health=150:450",
     "Call Companion", "Call your hunting cat.", "Calls a companion with %i.health% health whose bites daze."},
    {"Prowler", "Sacrifice",
     COMMON("0.3", "25:15", "20:35", "0", "12:16") "damage=20:70 knockdownDuration=0.5:1.5 flightTime=0.5:0.4 "
                                                   "damageBonusPerPetHealth=0.05:0.15 "
                                                   "bleedDamageBonusPerPetHealth=0.01:0.04 "
                                                   "bleedDamagePerSecond=4:12 bleedDuration=4:6 dazedEffect=0.1:0.3 "
                                                   "dazedDuration=2:4",
     "Sacrifice", "Your companion leaps to its end.",
     "Your companion leaps at an enemy for %i.damage% damage and more the healthier it is, knocking it down."},
    {"Prowler", "Shriek",
     COMMON("0.3", "25:15", "25:40", "0", "14:18") "shriekRange=4:6 minManaDamage=10:30 maxManaDamage=25:70 "
                                                   "flightTime=0.5:0.4 shriekTime=0.8:0.6 returnTime=1.6:1.2 "
                                                   "manaDamageBonusPerPetHealth=0.02:0.06 minSilencedDuration=1:2 "
                                                   "maxSilencedDuration=2:4",
     "Shriek", "Your companion's cry silences.",
     "Your companion shrieks, draining up to %i.maxManaDamage% mana and silencing enemies for up to "
     "%i.maxSilencedDuration% seconds."},
    {"Prowler", "AimedShot",
     COMMON("1.2:0.8", "12:8", "0", "20:30", "20:26") "damage=20:70 percentArmorPenetration=0.1:0.4 "
                                                      "knockbackDistance=1:3 knockdownDurationWhenDazed=0.5:1.5 "
                                                      "flightTime=0.3",
     "Aimed Shot", "A slow, piercing shot.",
     "A slow shot for %i.damage% damage that ignores %p.percentArmorPenetration% of the armor and throws the "
     "target back; a dazed target is knocked down for %i.knockdownDurationWhenDazed% seconds."},
    {"Prowler", "Entangle",
     COMMON("0.5", "18:12", "20:35", "0", "16:20") "slowDuration=2:4 knockdownDuration=0.5:1.5 flightTime=0.3",
     "Entangle", "A shot that binds the legs.",
     "Binds the target's legs, slowing it for %i.slowDuration% seconds; a target on the move is thrown down for "
     "%i.knockdownDuration% seconds."},
    {"Prowler", "Multishot",
     COMMON("0.6:0.4", "14:9", "0", "20:35", "14:18") "minPercentDamage=0.3:0.5 maxPercentDamage=0.6:1 "
                                                      "minKnockbackDistance=0.5:1 maxKnockbackDistance=1:2.5 "
                                                      "knockdownRange=3:5 knockdownDuration=0.5:1 minEffectRange=2 "
                                                      "maxEffectRange=10:14 angle=30:45 maxTargets=#3:6",
     "Multishot", "Arrows for several foes.",
     "Shoots up to %i.maxTargets% enemies in front of you for up to %p.maxPercentDamage% of your damage."},
    {"Prowler", "SuppressiveFire",
     COMMON("0.5", "25:15", "0", "30:45", "18:22") "numberOfVolleys=#3:6 interval=0.6:0.4 timeBeforeFirstHit=0.5 "
                                                   "targetAreaRadius=3:5 slowDuration=1.5:3 slowPercent=0.2:0.4 "
                                                   "damage=8:24",
     "Suppressive Fire", "Volleys that pin enemies down.",
     "Fires %i.numberOfVolleys% volleys at an area, each dealing %i.damage% damage and slowing by "
     "%p.slowPercent%."},
    {"Prowler", "Prowl",
     COMMON("1", "20:12", "10:20", "0", "0") "attackRange=3:6 attackSpeedBonus=0.1:0.3 manaCostPerShot=4:2 "
                                             "staminaCostPerShot=6:3 damageBonus=4:16 knockbackDistance=0.5:1.5 "
                                             "movementSpeedPenalty=0.4:0.2",
     "Prowl", "A hunter's stance.",
     "While you prowl your shots deal %i.damageBonus% more damage and come %p.attackSpeedBonus% faster."},
    {"Prowler", "Scout", COMMON("0.5", "30:20", "15:25", "10:15", "0") "movementSpeedBonus=0.1:0.3", "Scout",
     "Move fast and see far.", "You move %p.movementSpeedBonus% faster while you scout."},
    {"Prowler", "Reinvigorate",
     COMMON("0.5", "30:20", "20:30", "0", "10:14") "duration=8:14 staminaRegenerationBonus=0.2:0.8 "
                                                   "healthRegenerationBonus=0.1:0.5",
     "Reinvigorate", "Fresh strength for an ally.",
     "For %i.duration% seconds an ally regains stamina %p.staminaRegenerationBonus% and health "
     "%p.healthRegenerationBonus% faster."},

    // Witch.
    {"Witch", "ChannelLife",
     COMMON("0.3", "14:8", "20:35", "0", "10:14") "amountStolen=6:22 percentGiven=0.5:0.9 areaOfEffect=0:4 "
                                                  "areaPercent=0:0.5 duration=3:5",
     "Channel Life", "Drain an enemy's life.",
     "Drains %i.amountStolen% health per second for %i.duration% seconds and gives you %p.percentGiven% of it."},
    {"Witch", "ChannelMana",
     COMMON("0.3", "14:8", "10:20", "0", "10:14") "amountStolen=4:16 percentGiven=0.5:0.9 areaOfEffect=0:4 "
                                                  "areaPercent=0:0.5 staminaDrain=4:12 duration=3:5",
     "Channel Mana", "Drain an enemy's mana.",
     "Drains %i.amountStolen% mana per second for %i.duration% seconds and gives you %p.percentGiven% of it."},
    {"Witch", "CursedEarth",
     COMMON("0.8:0.5", "25:15", "30:55", "0", "14:18") "percentChanceToEnsnare=0.15:0.35 damagePerSecond=4:14 "
                                                       "ensnareDuration=1:2 ensnareInterval=1:0.7 "
                                                       "ensnareRange=4:6 duration=6:10",
     "Cursed Earth", "Ground that grasps.",
     "For %i.duration% seconds the ground ensnares enemies with a %p.percentChanceToEnsnare% chance each roll."},
    {"Witch", "NaturesWrath",
     COMMON("1.2:0.8", "30:20", "40:70", "0", "16:20") "lightningBoltDelay=1:0.6 damage=20:60 duration=5:8 "
                                                       "radius=5:7 stunDuration=0:1 splashRange=0:3 "
                                                       "splashDamage=0:25",
     "Nature's Wrath", "A storm of lightning.",
     "For %i.duration% seconds lightning strikes enemies in the storm for %i.damage% damage."},
    {"Witch", "Displace", COMMON("0.5", "20:12", "25:40", "0", "10:16") "", "Displace", "Swap places.",
     "Swaps your place with the target's."},
    {"Witch", "EtherealForm",
     COMMON("0.5", "40:25", "30:50", "0", "0") "movementSpeedBonus=0.05:0.2 physicalDamageReduction=0.2:0.6 "
                                               "elementalDamageReduction=0.05:0.2 magicDamageBoost=0.3:0.15 "
                                               "poisonDamageBoost=0.3:0.15 manaCostReduction=0.05:0.25 "
                                               "stunResistancePercent=0.1:0.4 stunResistanceCount=#1:3 "
                                               "duration=6:12",
     "Ethereal Form", "Become half spirit.",
     "For %i.duration% seconds physical damage is reduced by %p.physicalDamageReduction%, but magic hurts more."},
    {"Witch", "ManaVoid",
     COMMON("0.5", "20:12", "25:40", "0", "12:16") "convertedToDamage=0.3:0.9 maxDamage=40:140 "
                                                   "damagePerRegeneratedMana=0.2:0.6 damagePerManaOnAction=0.2:0.6 "
                                                   "duration=4:8",
     "Mana Void", "Missing mana becomes pain.",
     "Deals %i.convertedToDamage% damage per point of mana the enemy lacks, up to %i.maxDamage%."},
    {"Witch", "PlagueOfWeakness",
     COMMON("0.8", "25:15", "30:50", "0", "14:18") "percentDamageReduction=0.1:0.3 percentDamageSensitivity=0.05:0.2 "
                                                   "percentChanceToSpread=0.1:0.3 spreadingRange=3:5 duration=6:12 "
                                                   "castingRange=14:18 damagePerSecond=0",
     "Plague of Weakness", "A spreading weakness.",
     "The plagued deal %p.percentDamageReduction% less damage and take %p.percentDamageSensitivity% more; the "
     "plague spreads."},
    {"Witch", "NetherGate",
     COMMON("1.5:1", "60:35", "50:80", "0", "20:30") "transportAreaRadius=1.5:2.5 duration=6:12 enterTime=1:0.5 "
                                                     "postTerminationDuration=1 "
                                                     "dazedMovementSpeedPenaltyPercent=0.1:0.3 "
                                                     "dazedAttackSpeedPenaltyPercent=0.1:0.3 dazedDuration=1:3 "
                                                     "exitPercentDamageReduction=0.1:0.3 "
                                                     "exitPercentDamageSensitivity=0 exitDuration=2:4 manaDrain=6:3 "
                                                     "riftDuration=2:4 riftSize=1.5:2.5",
     "Nether Gate", "A gate to a far place.",
     "Opens a gate for %i.duration% seconds that carries whoever enters it to the far end."},
    {"Witch", "SoulTrap",
     COMMON("0.5", "25:15", "30:50", "0", "10:14") "damagePerSecondAndMeter=1:4 "
                                                   "percentMovementSpeedBonusPerMeter=-0.02:-0.05 duration=3:6 "
                                                   "maxTargets=#1:4",
     "Soul Trap", "Bind souls to a spot.",
     "Binds up to %i.maxTargets% enemies to a spot; the farther they pull, the more it hurts."},

    // Seeker.
    {"Seeker", "ArmorBreaker",
     COMMON("0", "8:5", "0", "15:25", "0") "damageBonus=5:25 armorReductionDuration=5:10 "
                                           "armorReductionPercent=0.1:0.3",
     "Armor Breaker", "A blow that cracks armor.",
     "Adds %i.damageBonus% damage and lowers the target's armor by %p.armorReductionPercent% for "
     "%i.armorReductionDuration% seconds."},
    {"Seeker", "KneecapBuster",
     COMMON("0", "10:6", "0", "15:25", "0") "damageBonus=4:20 slowDuration=2:4 slowPercent=0.2:0.45", "Kneecap Buster",
     "A blow to the legs.",
     "Adds %i.damageBonus% damage and slows the target by %p.slowPercent% for %i.slowDuration% seconds."},
    {"Seeker", "BrutalCombination",
     COMMON("0", "12:8", "0", "20:30", "0") "damageBonus=8:36 shieldDamage=6:24 attackDelay=0.4:0.3",
     "Brutal Combination", "Shield, then blade.",
     "A shield blow for %i.shieldDamage% damage, then a weapon blow with %i.damageBonus% more."},
    {"Seeker", "Bullrush",
     "castingTime=0 cooldown=20:12 manaCost=0 staminaCost=25:40 range=16:20 minRange=4 executionTime=0.5 "
     "brushDamage=6:24 minDamage=10:40 maxDamage=30:120 minKnockback=1:2 maxKnockback=3:6 minKnockdown=0.5:1 "
     "maxKnockdown=1.5:3 minMovementSpeedBonus=0.2:0.4 maxMovementSpeedBonus=0.8:1.5 maxMovementSpeedRange=8:6 "
     "duration=2:3",
     "Bullrush", "Charge through the line.",
     "Charge at an enemy, knocking aside those in your way for %i.brushDamage% damage."},
    {"Seeker", "BerserkerFury",
     COMMON("0.3", "40:25", "0", "20:30", "0") "attackSpeedBonus=0.05:0.15 attackSpeedBonusIncreasePerAttack=0.02:0.04 "
                                               "maxAttackSpeedBonus=0.2:0.4 damageBonus=2:8 "
                                               "damageBonusIncreasePerAttack=1:3 maxDamageBonus=10:30 "
                                               "damageSensitivity=0.2:0.1 "
                                               "damageSensitivityIncreasePerAttack=0.02:0.01 "
                                               "maxDamageSensitivity=0.4:0.25 movementSpeedBonus=0.05:0.15 "
                                               "movementSpeedBonusIncreasePerAttack=0.01:0.02 "
                                               "maxMovementSpeedBonus=0.15:0.3 duration=6:10 "
                                               "durationIncreasePerAttack=0.3:0.6",
     "Berserker Fury", "Rage that grows with every blow.",
     "For %i.duration% seconds every blow makes you faster and stronger, but you take more damage."},
    {"Seeker", "Taunt",
     COMMON("0.3", "20:12", "0", "15:25", "10:14") "percentMovementSpeedPenalty=0.2:0.1 "
                                                   "targetPercentMovementSpeedBonus=0.1:0.2 "
                                                   "shieldBlockChanceBonus=0.1:0.3 shieldDamageAbsorbBonus=5:20 "
                                                   "duration=3:6",
     "Taunt", "Draw an enemy to you.",
     "An enemy must come for you for %i.duration% seconds while your shield blocks %p.shieldBlockChanceBonus% "
     "more often."},
    {"Seeker", "Bombard",
     "castingTime=0.8:0.5 cooldown=30:20 manaCost=0 staminaCost=30:45 range=26:32 minRange=5 executionTime=0.5 "
     "numberOfProjectiles=#3:8 projectileSpeed=20 minTravelTime=0.5 targetAreaRadius=3:5 interval=0.4:0.25 "
     "playHitSecondsBefore=0.2 minDamage=5:20 minDamageRange=3:4 minDazeEffect=0.1:0.2 minDazeDuration=1:2 "
     "maxDamage=20:60 maxDamageRange=1:1.5 maxDazeEffect=0.3:0.5 maxDazeDuration=2:3",
     "Bombard", "Shells on an area.",
     "Fires %i.numberOfProjectiles% shells at an area, each bursting for up to %i.maxDamage% damage and dazing "
     "those it hits. You stand still while you fire."},
    {"Seeker", "StickyBomb",
     COMMON("0.3", "18:12", "0", "20:30", "6:8") "damage=30:100 maxSplashDamage=15:50 minSplashDamage=5:20 "
                                                 "maxSplashDamageRange=1.5:2 minSplashDamageRange=4:5 triggerDelay=3:2",
     "Sticky Bomb", "A bomb that clings.",
     "Sticks a bomb on an enemy that bursts for %i.damage% damage after %i.triggerDelay% seconds."},
    {"Seeker", "FragMine",
     COMMON("1:0.6", "15:10", "0", "15:25", "1") "maximumNumberOfMines=#1:4 minDamage=10:30 minDamageRange=4:5 "
                                                 "maxDamage=40:120 maxDamageRange=1:1.5 triggerRange=2:3 "
                                                 "triggerDelay=0.5:0.3",
     "Frag Mine", "A hidden mine.",
     "Places a mine that bursts for up to %i.maxDamage% damage when an enemy comes near; up to "
     "%i.maximumNumberOfMines% may lie at once."},
    {"Seeker", "MithralJaws",
     COMMON("1:0.6", "20:12", "0", "15:25", "1") "maximumNumberOfJaws=#1:3 damageOnSnap=15:50 damageOnBreak=10:30 "
                                                 "triggerRange=1.5:2 heldDuration=1.5:3 heldBreakableDuration=1:2",
     "Mithral Jaws", "A trap that holds.",
     "Places jaws that snap for %i.damageOnSnap% damage and hold the victim for %i.heldDuration% seconds."},

    // Shadowblade.
    {"Shadowblade", "BackStab",
     COMMON("0", "8:5", "0", "15:25", "0") "damageBonusAngle=60:90 damageBonus=15:60 "
                                           "percentArmorPenetration=0.1:0.4",
     "Backstab", "Strike from behind.", "Adds up to %i.damageBonus% damage when you strike from behind."},
    {"Shadowblade", "DaggerStrike",
     COMMON("0", "6:4", "0", "12:20", "1.5:2") "damage=14:48 damageTime=0.3 percentDamageBonusFromBehind=0.2:0.6 "
                                               "fullDamageAngle=30:60",
     "Dagger Strike", "A quick stab.", "Deals %i.damage% damage, %p.percentDamageBonusFromBehind% more from behind."},
    {"Shadowblade", "Hamstring",
     COMMON("0", "10:6", "0", "15:25", "0") "damageBonus=4:18 hamstringDuration=3:6 hamstringPercentSlow=0.2:0.45 "
                                            "hamstringDamageOnMove=2:8 stunDuration=0:1",
     "Hamstring", "Cut the legs.",
     "Adds %i.damageBonus% damage and slows the target by %p.hamstringPercentSlow% for %i.hamstringDuration% "
     "seconds."},
    {"Shadowblade", "PoisonedStrike",
     COMMON("0", "10:6", "0", "15:25", "0") "damageBonus=4:16 duration=6:10 percentDamage=0.06:0.18 "
                                            "percentSensitivityBoost=0.05:0.15",
     "Poisoned Strike", "A poisoned blade.",
     "Poisons the target for %p.percentDamage% of its health over %i.duration% seconds."},
    {"Shadowblade", "NervePoison",
     COMMON("0", "12:8", "0", "15:25", "0") "damageBonus=4:16 percentSlow=0.1:0.3 percentDamage=0.2:0.6 "
                                            "percentAttackSpeedSlow=0.1:0.3 duration=5:9",
     "Nerve Poison", "A poison that slows.",
     "Slows the target's movement by %p.percentSlow% and attacks by %p.percentAttackSpeedSlow% for %i.duration% "
     "seconds."},
    {"Shadowblade", "ParalyzingPoison",
     COMMON("0", "14:9", "0", "20:30", "0") "damageBonus=4:16 paralyzeInterval=2:1.5 numberOfParalyzations=#2:5 "
                                            "staminaDrainPerInterval=5:15",
     "Paralyzing Poison", "A poison of spasms.",
     "The target seizes up %i.numberOfParalyzations% times, losing %i.staminaDrainPerInterval% stamina each time."},
    {"Shadowblade", "ShadowMeld",
     COMMON("1:0.5", "20:12", "15:25", "0", "0") "movementSpeed=0.6:0.9 exitDamageBonus=10:40 "
                                                 "exitDamageBonusDuration=2:4 percentArmorPenetrationBonus=0.1:0.4 "
                                                 "percentDamageSensitivity=0.3:0.15 duration=0",
     "Shadow Meld", "Melt into the shadows.",
     "You cannot be seen; your first blow after it deals %i.exitDamageBonus% more damage."},
    {"Shadowblade", "ShadowStep", COMMON("0.2", "18:10", "20:30", "0", "10:16") "invisibleTime=0:1.5", "Shadow Step",
     "Step through the shadows.",
     "Steps through the shadows to a spot within reach, unseen for %i.invisibleTime% seconds."},
    {"Shadowblade", "CounterBlow",
     COMMON("0.2", "15:9", "0", "15:25", "0") "damage=15:55 percentDamageReduction=0.3:0.8 moveAngle=60:120 "
                                              "duration=1.5:2.5",
     "Counter Blow", "Turn an attack around.",
     "The next blow against you is reduced by %p.percentDamageReduction% and answered for %i.damage% damage."},
    {"Shadowblade", "VeilOfDarkness",
     COMMON("0.5", "30:20", "30:50", "0", "14:18") "veilRadius=4:6 veilMissChance=0.2:0.45 "
                                                   "veilSlowPercentage=0.1:0.25 veilDuration=5:9 "
                                                   "veilLingerDuration=0.5:1",
     "Veil of Darkness", "Darkness that blinds.",
     "In the darkness melee blows miss %p.veilMissChance% of the time and movement is slowed."},
    {"Shadowblade", "Dodge", "percentChance=0.05:0.25 staminaCost=8:4 cooldown=4:2", "Dodge", "Slip past plain blows.",
     "Dodges a plain weapon blow with a %p.percentChance% chance, for %i.staminaCost% stamina, at most every "
     "%i.cooldown% seconds."},

    // Skills that no character class learns: monsters, summons and the
    // front end's stand-ins list them in their creature files.
    {"Creature", "CripplingShot",
     COMMON("0.6:0.4", "10:6", "0", "15:25", "20:24") "duration=2:5 percentSlow=0.2:0.5 fireTime=0.4:0.3",
     "Crippling Shot", "A shot that slows.", "A hit slows the target by %p.percentSlow% for %i.duration% seconds."},
    {"Creature", "ShadowImp", COMMON("0", "0", "0", "0", "0") "percentBlindChance=0.05:0.2 blindDuration=1:2",
     "Shadow Imp", "A creature of shadow.", "A small creature of shadow that fades when its time is up."},
    {"Creature", "EmptyCharacterSlot", COMMON("0", "0", "0", "0", "0") "", "Empty Slot", "No character yet.",
     "Create a character for this slot."},
};

#undef COMMON
#undef SERAPHIM_BLADE

// One key of a skill with the two ends of its range, the form in which Parse hands values to
// FormatValue. The ends are not a minimum and a maximum: cooldown=10:6 gives first 10 and last 6,
// for a value that falls as the level rises.
struct ParsedValue
{
    // Becomes an attribute name in the level elements as it stands, so it has to be a valid XML
    // name and may occur once per skill, since an element cannot carry the same attribute twice.
    std::string key;
    // Set by the # in a range such as numberOfUses=#4:12. It affects how a result is rounded and
    // printed; the ends are kept as doubles, so the steps between them are still worked out with
    // fractions.
    bool integer = false;
    // The value at level 1.
    double first = 0.0;
    // The value at kLevels. It equals first when the range is a single number, and the
    // interpolation then gives that number at each level without a special case.
    double last = 0.0;
};

// Reads a skill's values in the order they are written, which is also the order of the attributes
// in its file. The words bleedChance=0.2:0.6 and numberOfAttacks=#3:6 become two entries:
// bleedChance from 0.2 to 0.6 with fractions, and numberOfAttacks from 3 to 6 in whole numbers. A
// range without digits reads as 0, because that is what strtod returns for it. Empty values give
// an empty list.
std::vector<ParsedValue> Parse(const SkillTable& table)
{
    std::vector<ParsedValue> values;
    // The text must be a string, not null. Skills with nothing beyond the common values, such as
    // Displace, therefore join an empty literal to COMMON.
    std::istringstream words(table.mValues);
    std::string word;
    // Reading by words skips any run of white space, so the space that COMMON leaves at the end of
    // Displace's values yields no extra entry. It also means that neither a key nor a range may
    // contain a space.
    while (words >> word)
    {
        // Both cuts below are made at this position, so each word needs its equals sign:
        // cooldown=10:6 gives the key cooldown and the range 10:6.
        const size_t equals = word.find('=');
        ParsedValue value;
        value.key = word.substr(0, equals);
        std::string range = word.substr(equals + 1);
        // The sign has to be removed before the numbers are read, as strtod stops at it and would
        // return 0. So #4:12 sets the flag and becomes 4:12. The check for an empty range comes
        // first because range[0] would have no character to look at.
        if (!range.empty() && range[0] == '#')
        {
            value.integer = true;
            range.erase(0, 1);
        }
        // Looked up only after the # is gone, so that the position fits the shortened text; found
        // earlier, it would be one too high and the last number would lose its first digit.
        const size_t colon = range.find(':');
        // strtod stops at the first character that cannot belong to a number, so 10:6 reads as 10
        // without cutting the text at the colon. Signs are understood, and -0.02:-0.05 starts at
        // -0.02. Like snprintf below, it follows the C locale, so the decimal sign must be a point
        // there.
        value.first = std::strtod(range.c_str(), nullptr);
        // Reads on from the character after the colon, which gives 6 for 10:6. Without a colon the
        // first value is repeated: damageInterval=1 becomes 1 and 1.
        value.last = colon == std::string::npos ? value.first : std::strtod(range.c_str() + colon + 1, nullptr);
        values.push_back(value);
    }
    return values;
}

// A value at a level, with as many decimals as it needs: one for values of 10
// and more, two from 1, three below.
std::string FormatValue(const ParsedValue& value, int level)
{
    // The share of the way from first to last: 0 at level 1, 1 at kLevels, with equal steps
    // between. This needs kLevels to be greater than 1. The level is not held to that range; one
    // past kLevels continues along the same line, so cooldown=10:6 would go below 6.
    const double t = double(level - 1) / double(kLevels - 1);
    // A straight line that may rise or fall. Where t is 0.5, manaCost=25:40 gives 25 + 15 * 0.5 =
    // 32.5, and cooldown=10:6 gives 10 - 4 * 0.5 = 8.
    const double exact = value.first + (value.last - value.first) * t;
    // Roomy for the numbers in kTables: the largest, 450, is printed as 450.0 and takes six
    // characters with the closing null. snprintf cuts off a longer text instead of writing past
    // the end.
    char text[32];
    // Whole numbers leave here, before the trimming of zeros at the end, which would turn a 10
    // without a decimal point into 1.
    if (value.integer)
    {
        // lround takes halves away from zero, so maxTargets=#3:6 gives 4.5 where t is 0.5 and is
        // written as 5. Neighbouring levels can share a number when the range is shorter than the
        // number of levels. The result is a long, hence the format.
        std::snprintf(text, sizeof(text), "%ld", std::lround(exact));
        return text;
    }
    // The size without its sign, so that a negative value gets as many decimals as its positive
    // twin: -0.05 is treated like 0.05 and not as a number below every limit that follows,
    // whatever its size.
    const double magnitude = std::fabs(exact);
    // Keeps about three meaningful digits: 12.34 becomes 12.3, 1.234 becomes 1.23 and 0.1234
    // becomes 0.123. The choice is made before rounding, so 9.996 gets two decimals, is rounded to
    // 10.00 and ends up as 10. There is at least one decimal in each case, and the trimming below
    // depends on that.
    const int decimals = magnitude >= 10.0 ? 1 : (magnitude >= 1.0 ? 2 : 3);
    // The power of ten that moves the wanted decimals in front of the point: 10, 100 or 1000.
    const double scale = std::pow(10.0, decimals);
    // Rounding happens here and not in snprintf, so that a tie goes away from zero: 0.0625 becomes
    // 62.5, then 63, then 0.063, where a C library that rounds ties to even would print 0.062. It
    // also gives the next line a number that can be compared with zero.
    const double rounded = std::round(exact * scale) / scale;
    // A small negative number such as -0.0004 rounds to negative zero, which would be printed with
    // a minus sign. Negative zero compares equal to 0.0, so the test swaps it for a plain zero.
    // Ranges that climb from below zero, such as percentMovementSpeedBonus=-0.1:0, can come near
    // this case.
    std::snprintf(text, sizeof(text), "%.*f", decimals, rounded == 0.0 ? 0.0 : rounded);
    std::string result = text;
    // Drops the zeros that say nothing: 0.850 becomes 0.85. The loop stops at the decimal point at
    // the latest, so zeros in front of it stay, and 200.0 becomes 200. with its point but not 2.
    while (!result.empty() && result.back() == '0')
    {
        result.pop_back();
    }
    // The point is left at the end when the decimals were all zeros. Removing it turns 200. into
    // 200 and, for a zero value, 0. into 0.
    if (!result.empty() && result.back() == '.')
    {
        result.pop_back();
    }
    return result;
}

// Lays out a skill's file with one element per level and the same attributes in each. For
// Strength, with staminaBonus=3:60 and staminaRegenerationBonus=0.2:3, the first element holds 3
// and 0.2 and the last holds 60 and 3. The text depends on nothing but the table, so a second run
// gives the same content.
std::string MakeTable(const SkillTable& table)
{
    // Parsed once ahead of the loop, as the ranges are the same for each level and only the point
    // between their ends moves.
    const std::vector<ParsedValue> values = Parse(table);
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    // The name lands inside an XML comment, where two hyphens in a row are not allowed.
    text += "<!-- The levels of " + std::string(table.mName) + ", written by makeSkills. -->\n";
    text += "<skill>\n";
    // Counts from 1 because FormatValue takes level 1 as the start of a range. The elements carry
    // no level number of their own, so their order alone tells which level each belongs to and
    // must stay rising.
    for (int level = 1; level <= kLevels; ++level)
    {
        text += "\t<level";
        for (const ParsedValue& value : values)
        {
            // The space in front parts an attribute from the element's name or from the attribute
            // before it. A skill without values would still get its full number of level elements,
            // only without attributes.
            text += " " + value.key + "=\"" + FormatValue(value, level) + "\"";
        }
        text += "/>\n";
    }
    text += "</skill>\n";
    return text;
}

// Adds one string element to the language text. The value goes in as it stands, so a text must not
// hold a bare ampersand or a less-than sign; an apostrophe, as in Nature's Wrath, is fine inside
// an element. The line is made by joining strings and not through a printf format, so a
// placeholder such as %i.damageBonus% arrives unchanged.
void AddString(std::string& text, const std::string& id, const char* value)
{
    text += "\t<string id=\"" + id + "\">" + value + "</string>\n";
}

// The tool tips of the effects players see in their effect list.
const char* const kEffectTips[][2] = {
    {"AngelicArmor", "Your armor is strengthened."},
    {"Prowl", "Prowling: your shots are stronger."},
    {"ArmorBreak", "Your armor is cracked."},
    {"BerserkerFury", "Raging: faster and stronger, but exposed."},
    {"Bleed", "Bleeding. Moving makes it worse."},
    {"BoneArmor", "Armored in bone."},
    {"BoneBlades", "Your hands are blades."},
    {"Burning", "On fire."},
    {"Cure", "Protected from harmful effects."},
    {"Dazed", "Dazed: slower movement and attacks."},
    {"DivineShield", "A shield of light absorbs damage."},
    {"Ensnare", "Ensnared by the ground."},
    {"Entangle", "Entangled."},
    {"EtheralForm", "Half spirit."},
    {"EarthRelic", "You carry the earth relic."},
    {"Heal", "Healing."},
    {"ShockRelic", "You carry the shock relic."},
    {"SummoningRelic", "You carry the summoning relic."},
    {"SympathyRelic", "You carry the sympathy relic."},
    {"FireRelic", "You carry the fire relic."},
    {"Hamstring", "Hamstrung: moving hurts."},
    {"Heroism", "Heroic: faster movement and attacks."},
    {"InspiredResurgance", "Inspired: faster recovery."},
    {"Invulnerable", "Nothing can harm you."},
    {"KneecapBuster", "Your legs are hurt."},
    {"Knockdown", "Knocked down."},
    {"ManaVoid", "Your mana turns against you."},
    {"Metabolism", "Feeding on the blows you deal."},
    {"MithralJaws", "Caught in jaws."},
    {"NervePoison", "Poisoned nerves: slower."},
    {"NetherGateExit", "Shielded after the gate."},
    {"NetherRift", "A rift of the nether gate."},
    {"Plague", "Plagued: weaker and frail."},
    {"SlowedByEarthquake", "The shaking ground slows you."},
    {"SecondaryPoison", "Weakened by poison."},
    {"ParalyzingPoison", "Spasms drain your stamina."},
    {"Poison", "Poisoned."},
    {"Reinvigorate", "Reinvigorated."},
    {"Scout", "Scouting."},
    {"SeraphimBlade", "The seraphim blade is charged."},
    {"ShadowImp", "A creature of shadow."},
    {"ShadowMeld", "Melded with the shadows."},
    {"Silenced", "Silenced: no spells."},
    {"SoulTrap", "Your soul is bound."},
    {"Sprint", "Sprinting."},
    {"SprintDamageBonus", "Your next blow hits harder."},
    {"StealthAdvantage", "Your next blow strikes unseen."},
    {"StickyBomb", "A bomb clings to you."},
    {"Stun", "Stunned."},
    {"Taunt", "Taunting."},
    {"CallCompanion", "Your companion is with you."},
    {"Suppressed", "Suppressed: slowed."},
    {"Taunted", "Taunted."},
    {"TelekineticHold", "Held fast."},
    {"VeilOfDarkness", "In the darkness."},
};

// Writes the skills first, three strings each in the order of kTables, and then the tips of the
// effects. Each id is a name with a suffix. A skill and an effect may have the same name, as Heal
// does, because the suffix of the tips is not one the skills use: Heal.name and Heal.toolTip stay
// apart.
std::string MakeLanguage()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    text += "<!-- English skill texts: the name, tinyDescription and shortDescription of every skill, and the "
            "toolTip of every effect. Written by makeSkills. -->\n";
    text += "<language code=\"en\">\n";
    for (const SkillTable& table : kTables)
    {
        // The folder plays no part in the ids: Bash of the Templar gets Bash.name and not
        // Templar.Bash.name. A skill's name must therefore be unique across all folders, even
        // though two folders could hold files of the same name.
        const std::string name = table.mName;
        // Title and name need not agree: BackStab is shown as Backstab. The title can be reworded
        // freely, whereas changing the name changes the skill's ids here and the path from
        // TablePath as well.
        AddString(text, name + ".name", table.mTitle);
        AddString(text, name + ".tinyDescription", table.mTinyDescription);
        // The description's placeholders contain keys from the same skill's values, such as
        // %i.stunDuration% for stunDuration=0.5:2 in Bash. They are not filled in or compared with
        // the keys here, so renaming a key in the values means renaming it in the description too.
        AddString(text, name + ".shortDescription", table.mDescription);
    }
    // The tips are a list of their own, not tied to kTables: Burning and Stun have a tip without
    // being skills there. A new skill thus gets no tip by itself; if its effect needs one, it has
    // to be added to kEffectTips.
    for (const auto& tip : kEffectTips)
    {
        // The first part is made a std::string because two plain character pointers cannot be
        // joined with a plus.
        AddString(text, std::string(tip[0]) + ".toolTip", tip[1]);
    }
    text += "</language>\n";
    return text;
}
} // namespace

// Returns the list itself and not a copy, so references to its entries stay valid as long as the
// program runs. The list is filled while the program starts up, and static objects in other source
// files must not count on it during their own construction.
const std::vector<SkillTable>& Tables()
{
    return kTables;
}

// Gives the path MakeAll stores a skill's file under. Bash in the folder Templar becomes
// data/skills/Templar/Bash.xml. The name is used with its exact spelling and case, which matters
// on file systems that tell the cases apart.
std::string TablePath(const SkillTable& table)
{
    std::string path = "data/skills/";
    // A null folder marks the attribute skills, whose files lie directly in data/skills: Strength
    // becomes data/skills/Strength.xml. An empty folder text would not do the same, as it would
    // still add a slash.
    if (table.mFolder != nullptr)
    {
        path += table.mFolder;
        path += "/";
    }
    return path + table.mName + ".xml";
}

// Finds a single value of a skill as text. It parses the whole table on each call and takes the
// first entry with the key; asking ArmorBreaker for cooldown, written as 8:5, gives 8 at level 1
// and 5 at kLevels. The key must not be null, as it is compared with a std::string. Levels count
// from 1 and are not limited here, so the caller has to keep them within 1 to kLevels.
bool GetValue(const SkillTable& table, const char* key, int level, std::string& text)
{
    // The list Parse returns lives until the loop ends, so the reference to its entry is valid
    // where FormatValue uses it.
    for (const ParsedValue& value : Parse(table))
    {
        // An exact comparison that heeds upper and lower case; the # of a whole number belongs to
        // the range and not to the key.
        if (value.key == key)
        {
            // The same formatting as in the written file, with rounding and trimmed zeros, so a
            // number put into a text matches the skill's table.
            text = FormatValue(value, level);
            return true;
        }
    }
    // The text is left as it was when the key is not found, so a caller must look at the result
    // before using it; an earlier value may still be in there.
    return false;
}

// Makes everything in memory and returns it as pairs of path and bytes; no file is written here.
// The result is complete on each call, with the skills in the order of kTables and the language
// file last.
std::vector<ContentFiles::OutputFile> MakeAll()
{
    std::vector<ContentFiles::OutputFile> files;
    for (const SkillTable& table : kTables)
    {
        // Path and content come from the same entry. Two entries with the same folder and name
        // would produce two outputs for one path, which is one more reason to keep names unique.
        files.push_back({TablePath(table), ContentFiles::TextBytes(MakeTable(table))});
    }
    // A single file for all skills, kept outside data/skills. It is built from the same kTables as
    // the files above, so a skill added there gets its numbers and its texts in one run.
    files.push_back({"system/languages/en_skills.xml", ContentFiles::TextBytes(MakeLanguage())});
    return files;
}
} // namespace ContentSkills
