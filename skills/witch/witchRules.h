#pragma once

#include "creatures/action.h"
#include "creatures/creature.h"

#include "util/sharedObject.h"

#include <vector>

class ActionTarget;
class EffectArea;
struct Sphere;

// Plays one of the creature's animation scripts aimed at a target (the
// script's events then reach the target's place); nothing when the
// creature has no such script.
void PlayAimedScript(Creature* creature, const char* name, const ActionTarget& target);

// The marker a circle skill keeps at its spot while it runs, so that
// overlapping castings of one team share the creatures: named after the
// skill, the skill's level as its value, the caster's team, nothing shown
// and no end of its own. Placed in the caster's world; the caller owns the
// reference it answers.
EffectArea* PlaceSkillMarker(Action& action, const Vector3& centre, float radius);
// Takes the marker out of its world and releases it; the pointer is cleared.
void RemoveSkillMarker(EffectArea*& marker);
// Strikes from the picks every creature that another marker of the same
// skill and team claims: one placed before this action's own marker, or of
// a higher level. A creature in several circles is thus only ever picked
// by the highest level one, and among equal levels by the first placed.
void StrikeClaimedCreatures(Action& action, EffectArea* own, const Sphere& circle,
                            std::vector<SmartPointer<Creature>>& picks);
