#pragma once

#include "util/sharedObject.h"

#include <cstdint>
#include <type_traits>
#include <vector>

class Action;
class ActionModifier;
class BonusModifier;
class ActionTarget;
class Creature;
class Effect;
class World;
struct Sphere;

// Small rules that every skill of the catalogue follows, so that each skill
// gets them right once: level values that are missing read as 0, and a 0 must
// never become a division, a NaN on the wire, or a creature pointer that
// outlives its creature.

// numerator / denominator, or fallback when the denominator is 0 (or not a
// number): a level value that a file leaves out must not divide.
float SafeDivide(float numerator, float denominator, float fallback = 0.0f);

// The byte of a fraction part / whole scaled to 0..255 (bars, buttons and
// pools on the wire): 0 when the whole is 0 or less, clamped otherwise, and
// never a NaN cast to an integer.
uint8_t PackFractionByte(float part, float whole);

// A fraction 0 <= f < 1 from the program's generator (Rand15() / 32768).
float RandomFraction();
// An index below n from the program's generator (Rand15() / (32767 / n + 1));
// 0 for n of 0 or less instead of dividing by 0.
int RandomIndex(int n);

// The creatures a range query finds, held counted, so that the list survives
// whatever the loop over it does: damage, effects that update at once, a
// nested range query (the world reuses its own result list) or a death.
std::vector<SmartPointer<Creature>> CopyCreaturesInRange(World& world, const Sphere& sphere, const char* teamName);

// Giving an effect a creature may already carry. RenewEffect makes the one it
// has last at least the new duration from now (never shorter, and an effect
// without end stays so) and takes back its end.
void RenewEffect(Effect* effect, float duration);
// The creature's effect of that name (and of that source, unless null) after
// RenewEffect, or null when it has none: the giver then makes a new one.
Effect* RenewExistingEffect(Creature* creature, const char* name, Action* source, float duration);

// Ending a modifier a skill holds a reference to: taken off the creature when
// it wears it, the skill's reference dropped and its pointer cleared. Nothing
// for a null modifier; a null creature only loses the reference.
void DropBonusModifier(Creature* creature, BonusModifier* modifier);
void DropActionModifier(Creature* creature, ActionModifier* modifier);
template <class Modifier> void DropModifier(Creature* creature, Modifier*& modifier)
{
    if (modifier == nullptr)
    {
        return;
    }
    if constexpr (std::is_base_of_v<BonusModifier, Modifier>)
    {
        DropBonusModifier(creature, modifier);
    }
    else
    {
        DropActionModifier(creature, modifier);
    }
    modifier = nullptr;
}

// The shared overrides of the actions of the catalogue.
// The start most actions share: on the server the target is taken, the costs
// paid and the executor plays the animation script of the action's name; a
// client's copy only mirrors the action. Answers what Start answers.
bool StartWithOwnScript(Action& action, Creature* executor, const ActionTarget& target);

// The head of a blow's update: its executor on the server, or null (the
// update then answers false) for a client's copy or a blow whose executor is
// gone. While the blow is still cast, a target that got away ends it.
Creature* BeginBlowUpdate(Action& action);

// A toggle is on while its creature plays an action of its name.
bool IsPlayingOn(Action* action, Creature* creature);
// Toggles and channels cannot be used again while they play.
bool IsUsableWhenNotPlaying(Action* action, Creature* creature);
// Melee weapon skills need a first active weapon that is not ranged (a shield
// passes).
bool IsUsableWithMeleeWeapon(Action* action, Creature* creature);
// The reach of the arcing attacks: the action's range less 2.
float GetArcRange(Action* action);
// An arcing attack reaches a target within (target radius + range) in three
// dimensions that lies less than 0.1 rad off the executor's facing in the
// horizontal plane.
bool IsInArcRange(Action* action, const ActionTarget& target, float range);
// A pet that idles by its master: area skills leave it alone.
bool IsIdlePet(Creature* creature);
// A channel's clone on a client only mirrors the channel on its executor:
// channelling once the casting is over, and no longer once it has ended.
// Returns what the clone's update returns: whether it goes on.
bool MirrorChannelOnClient(Action* action, Creature* executor);
