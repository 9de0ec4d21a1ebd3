/*
 * Aims animation scripts at targets and settles which of several overlapping castings gets a
 * creature. A circle skill puts a marker under its own name into the world; StrikeClaimedCreatures
 * then looks up markers of that name around the circle and thins out the caller's picks. Other
 * castings see a marker just while it is in the world, so it has to stay from PlaceSkillMarker
 * until RemoveSkillMarker.
 */
#include "skills/witch/witchRules.h"

#include "creatures/animationScript.h"
#include "creatures/effectArea.h"
#include "creatures/skill.h"
#include "creatures/team.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void PlayAimedScript(Creature* creature, const char* name, const ActionTarget& target)
{
    if (creature == nullptr || creature->mAnimationScripts == nullptr)
    {
        return;
    }
    AnimationScript* script = creature->GetAnimationScript(name, false);
    if (script == nullptr)
    {
        return;
    }
    // The target is set before playing, so the script has it from its first event.
    script->SetTarget(target);
    creature->PlayAnimationScript(script, 1.0f);
}

namespace
{
const char* TeamNameOf(Creature* creature)
{
    return creature != nullptr && creature->mTeam != nullptr ? creature->mTeam->GetName() : nullptr;
}

float LevelOf(const Action& action)
{
    return action.mSkill != nullptr ? float(action.mSkill->mLevel) : 0.0f;
}
} // namespace

EffectArea* PlaceSkillMarker(Action& action, const Vector3& centre, float radius)
{
    Creature* executor = action.GetExecutor();
    if (executor == nullptr || executor->mWorld == nullptr)
    {
        return nullptr;
    }
    auto* marker = new EffectArea(executor->mWorld, action.GetName(), centre.x, centre.y, centre.z, radius,
                                  LevelOf(action), TeamNameOf(executor), nullptr, nullptr, 0.0f);
    executor->mWorld->AddObject(marker);
    return marker;
}

void RemoveSkillMarker(EffectArea*& marker)
{
    if (marker == nullptr)
    {
        return;
    }
    if (marker->mWorld != nullptr)
    {
        marker->mWorld->RemoveObject(marker);
    }
    marker->Release();
    marker = nullptr;
}

void StrikeClaimedCreatures(Action& action, EffectArea* own, const Sphere& circle,
                            std::vector<SmartPointer<Creature>>& picks)
{
    Creature* executor = action.GetExecutor();
    if (executor == nullptr || executor->mWorld == nullptr || picks.empty())
    {
        return;
    }
    const float level = LevelOf(action);
    // Copied: the world reuses its result list for the next query.
    std::vector<EffectArea*> markers;
    for (EffectArea* marker : executor->mWorld->GetEffectsInRange(circle, level, TeamNameOf(executor)))
    {
        if (marker->mKindName != nullptr && std::strcmp(marker->mKindName, action.GetName()) == 0)
        {
            markers.push_back(marker);
        }
    }
    // The place in the result list stands for the order of placing. With own at index 1 and level
    // 2, a level 2 marker at index 0 claims, one at index 2 does not, and a level 3 marker at
    // index 2 does. If own is not in the list, ownAt is the end and every other marker counts as
    // earlier.
    const auto ownAt = std::find(markers.begin(), markers.end(), own);
    for (auto it = markers.begin(); it != markers.end(); ++it)
    {
        EffectArea* marker = *it;
        if (marker == own || !(it < ownAt || marker->mValue > level))
        {
            continue;
        }
        // Touching circles do not claim: a pick of radius 1 and a marker of radius 5 need a
        // distance below 6.
        picks.erase(std::remove_if(picks.begin(), picks.end(),
                                   [marker](const SmartPointer<Creature>& pick)
                                   {
                                       const Vector3 offset = pick->mPosition - marker->mCentre;
                                       const float distance =
                                           std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
                                       return distance < pick->GetRadius() + marker->mRadius;
                                   }),
                    picks.end());
    }
}
