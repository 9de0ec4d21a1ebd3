/*
 * Holds the damage, distance, bleed and blade rules that the Reaver's blows have in common.
 */
#include "skills/reaver/reaverRules.h"

#include "creatures/creature.h"
#include "skills/bleedEffect.h"
#include "skills/effectGiving.h"
#include "skills/reaver/boneBlades.h"

void AddPhysicalThirds(Damage& damage, float amount)
{
    const float third = amount / 3.0f;
    damage.mPhysical = damage.mPhysical + Vector3(third, third, third);
}

// Replaces only the physical part; callers that want nothing else in the blow clear the amounts
// first.
void SetPhysicalThirds(Damage& damage, float amount)
{
    const float third = amount / 3.0f;
    damage.mPhysical = Vector3(third, third, third);
}

bool IsCloserThan(const Vector3& a, const Vector3& b, float distance)
{
    const Vector3 d = a - b;
    // Squares are compared to spare a root: 3.5 becomes 12.25. Points exactly that far apart are
    // not closer.
    return d.x * d.x + d.y * d.y + d.z * d.z < distance * distance;
}

BleedEffect* RefreshBleed(Creature* target, Action* source, bool anySource, float damagePerSecond,
                          float damagePerAction, float duration)
{
    if (target == nullptr)
    {
        return nullptr;
    }
    // The lambda sets the same values on a bleed that was found and on a new one.
    return AddOrExtendEffect<BleedEffect>(target, "Bleed", anySource ? nullptr : source, source,
                                          [&](BleedEffect& bleed)
                                          { bleed.Refresh(damagePerSecond, damagePerAction, duration); });
}

float GetPlayingBladeDamage(Creature* creature)
{
    if (creature == nullptr)
    {
        return -1.0f;
    }
    auto* blades = static_cast<BoneBladesAction*>(creature->GetPlayingAction("BoneBlades", -1));
    // Blades that have ended can still be among the playing actions and must not count.
    if (blades == nullptr || blades->HasEnded())
    {
        return -1.0f;
    }
    return blades->GetLevelValues().damage;
}
