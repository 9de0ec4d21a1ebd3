#include "skills/reaver/reaverRules.h"

#include "creatures/creature.h"
#include "skills/bleedEffect.h"
#include "skills/reaver/boneBlades.h"

void AddPhysicalThirds(Damage& damage, float amount)
{
    const float third = amount / 3.0f;
    damage.mPhysical = damage.mPhysical + Vector3(third, third, third);
}

void SetPhysicalThirds(Damage& damage, float amount)
{
    const float third = amount / 3.0f;
    damage.mPhysical = Vector3(third, third, third);
}

bool IsCloserThan(const Vector3& a, const Vector3& b, float distance)
{
    const Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z < distance * distance;
}

BleedEffect* RefreshBleed(Creature* target, Action* source, bool anySource, float damagePerSecond,
                          float damagePerAction, float duration)
{
    if (target == nullptr)
    {
        return nullptr;
    }
    auto* bleed = static_cast<BleedEffect*>(target->GetEffect("Bleed", anySource ? nullptr : source));
    if (bleed != nullptr)
    {
        bleed->Refresh(damagePerSecond, damagePerAction, duration);
        return bleed;
    }
    bleed = new BleedEffect(target, source);
    bleed->Refresh(damagePerSecond, damagePerAction, duration);
    target->AddEffect(bleed);
    // The target holds it now (or turned it away).
    const bool kept = target->HasEffect(bleed);
    bleed->Release();
    return kept ? bleed : nullptr;
}

float GetPlayingBladeDamage(Creature* creature)
{
    if (creature == nullptr)
    {
        return -1.0f;
    }
    auto* blades = static_cast<BoneBladesAction*>(creature->GetPlayingAction("BoneBlades", -1));
    if (blades == nullptr || blades->HasEnded())
    {
        return -1.0f;
    }
    return blades->GetLevelValues().damage;
}
