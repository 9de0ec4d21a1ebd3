/*
 * Lays a mine and sets it off when a creature comes near or the mine is damaged. Update places it
 * through PlaceWhenCast, watches for a trigger, counts the delay down, explodes and leaves the
 * clearing up to CleanUpWhenEnded. The other way in is FragMineActionModifier, which calls Trigger
 * on the action when damage arrives. Both ways share mTriggerTime: -1 means not set off yet, and
 * after Trigger it holds the seconds left.
 */
#include "skills/seeker/fragMine.h"

#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/seeker/seekerRules.h"
#include "skills/skillRules.h"
#include "util/xmlDocument.h"
#include "world/world.h"

#include <cmath>

namespace
{
constexpr const char* kMineFile = "data/creatures/inanimate/fragMine.xml";
} // namespace

void FragMineLevel::Load(XMLNode& node)
{
    static constexpr LevelKey<FragMineLevel> kKeys[] = {
        {"maximumNumberOfMines", &FragMineLevel::maximumNumberOfMines},
        {"minDamage", &FragMineLevel::minDamage},
        {"minDamageRange", &FragMineLevel::minDamageRange},
        {"maxDamage", &FragMineLevel::maxDamage},
        {"maxDamageRange", &FragMineLevel::maxDamageRange},
        {"triggerRange", &FragMineLevel::triggerRange},
        {"triggerDelay", &FragMineLevel::triggerDelay},
    };
    ReadLevelKeys(node, *this, kKeys);
}

FragMineActionModifier::FragMineActionModifier(FragMineAction* placing)
    : ActionModifier("FragMineActionModifier"), mPlacing(placing)
{
}

void FragMineActionModifier::OnAction(Creature* creature, int event, Action* action, void*)
{
    if (event != MODIFIER_DAMAGE_IN || creature == nullptr || action == nullptr || !action->IsRunningOnServer() ||
        mPlacing == nullptr)
    {
        return;
    }
    // A mine that is already fading away is spent.
    if (mPlacing->mTriggerTime == -1.0f && creature->mRemovalCountdown == -1.0f)
    {
        mPlacing->Trigger();
    }
}

FragMineAction::FragMineAction() : SeekerTrapAction("FragMine", kMineFile), mTriggerTime(-1.0f) {}

Action* FragMineAction::Clone()
{
    auto* clone = new FragMineAction();
    CopyTo(*clone);
    // mTriggerTime is not copied here, so a clone starts at -1, not set off.
    clone->mValues = mValues;
    clone->mMaximum = mMaximum;
    return clone;
}

void FragMineAction::SetUpTrap(Creature*) {}

ActionModifier* FragMineAction::MakeModifier()
{
    return new FragMineActionModifier(this);
}

void FragMineAction::Trigger()
{
    // A second trigger must not restart the countdown: with a delay of 2 seconds, a hit 1 second
    // in still leaves 1 second.
    if (mTriggerTime != -1.0f)
    {
        return;
    }
    if (Creature* mine = mTrap.Get())
    {
        mine->PlayAnimationScriptByName("FragMineDetonate", 1.0f);
    }
    mTriggerTime = mValues.triggerDelay;
}

void FragMineAction::Explode(Creature* executor)
{
    World* world = executor->mWorld;
    if (world == nullptr)
    {
        return;
    }
    // The blast is centred on the action's target position, so it does not need the mine creature
    // to be there still.
    const Vector3 point = mTarget.GetPosition();
    for (const SmartPointer<Creature>& held :
         CopyCreaturesInRange(*world, Sphere(point, mValues.minDamageRange), nullptr))
    {
        Creature* creature = held.Get();
        if (executor->IsAlly(creature) || IsIdlePet(creature))
        {
            continue;
        }
        const Vector3 offset = creature->mPosition - point;
        const float d = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        // maxDamageRange is the near distance and minDamageRange the far one, which is also the
        // search radius above. With 40 damage at 2 and 10 at 6, the damage falls from 40 to 10
        // between those distances.
        const float damage =
            RampValue(mValues.maxDamageRange, mValues.minDamageRange, mValues.maxDamage, mValues.minDamage, d);
        if (damage != 0.0f)
        {
            creature->TakeDamage(FireAndPhysical(damage), executor, this, nullptr);
        }
    }
}

bool FragMineAction::Update(float dt)
{
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    if (!IsRunningOnServer())
    {
        return UpdateOnClient();
    }
    if (!PlaceWhenCast(executor))
    {
        return false;
    }
    World* world = executor->mWorld;
    if (!mEnded && mTriggerTime == -1.0f && mElapsed > mCastingTime && world != nullptr &&
        FindTrigger(*world, executor, mValues.triggerRange).Get() != nullptr)
    {
        Trigger();
    }
    if (!mEnded && mTriggerTime != -1.0f)
    {
        // The update that finds a creature in range already counts: a delay of 0.25 with steps of
        // 0.1 leaves 0.15, 0.05 and then -0.05, so the third update explodes. A delay of 0 goes
        // off at once.
        mTriggerTime -= dt;
        if (mTriggerTime < 0.0f)
        {
            Explode(executor);
            End(END_DONE);
        }
    }
    CleanUpWhenEnded(executor);
    return !mEnded;
}

void FragMine::ReadLevelRest(XMLNode& element, Level& level, int)
{
    level.mine.Load(element);
}

void FragMine::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<FragMineAction>(mAction))
    {
        action->mValues = mLevels[mLevel - 1].mine;
        // Clone copies mMaximum separately from mValues, so the limit has to be set in both.
        action->mMaximum = action->mValues.maximumNumberOfMines;
        // A mine is laid at the Seeker's feet, whatever the level says.
        action->mRange = 1.0f;
    }
}
