#pragma once

#include "creatures/damage.h"
#include "util/math/vector3.h"

class Action;
class BleedEffect;
class Creature;

// Rules the Reaver's blows share.

// Adds amount to the physical damage, a third to each part.
void AddPhysicalThirds(Damage& damage, float amount);
// Sets each physical part to a third of amount.
void SetPhysicalThirds(Damage& damage, float amount);
// The two points lie less than distance apart (three dimensions).
bool IsCloserThan(const Vector3& a, const Vector3& b, float distance);
// Makes the target bleed: its "Bleed" (from source, or of any source when
// anySource is set) is refreshed, or a new one from source is made,
// refreshed and added. Answers the bleed, which the target holds.
BleedEffect* RefreshBleed(Creature* target, Action* source, bool anySource, float damagePerSecond,
                          float damagePerAction, float duration);
// The damage per third of a BoneBlades playing on the creature, or a
// negative value when none plays: blows then take the weapon's damage.
float GetPlayingBladeDamage(Creature* creature);
