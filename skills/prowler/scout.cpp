/*
 * Runs a stance on the caster that raises movement speed and swaps the walking animation. Start
 * begins the cast and ends a playing Prowl, and Update puts the modifier and marker in place after
 * the casting time. Once mEnded is set, Update takes them away through LeaveStance, which the
 * destructor shares. A non-null mBonusModifier doubles as the sign that the stance is in place.
 */
#include "skills/prowler/scout.h"

#include "creatures/creature.h"
#include "skills/namedEffect.h"
#include "skills/skillRules.h"
#include "skills/speedBonusModifier.h"
#include "world/serverInterface.h"

#include <cassert>

ScoutAction::ScoutAction() : Action("Scout"), mMovementSpeedBonus(0.0f), mBonusModifier(nullptr), mMarker(nullptr)
{
    mTargetKind = TARGET_SELF;
    mEndsOnDeath = true;
    mEndsOnDamage = true;
    mEndsOnOtherAction = true;
    mInterruptibleAfterCasting = true;
    mCooldownOnUse = false;
    mCooldownOnEnd = true;
}

// Covers an action dropped without a last update, which would otherwise leave the speed bonus on
// the creature.
ScoutAction::~ScoutAction()
{
    LeaveStance(GetExecutor());
}

// The modifier and marker are not copied: each clone makes and releases its own, and sharing them
// would release them twice.
Action* ScoutAction::Clone()
{
    auto* clone = new ScoutAction();
    CopyTo(*clone);
    clone->mMovementSpeedBonus = mMovementSpeedBonus;
    return clone;
}

bool ScoutAction::IsActiveOn(Creature* creature)
{
    return IsPlayingOn(this, creature);
}

bool ScoutAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

bool ScoutAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    StartBase(executor, target);
    if (Action* prowl = executor->GetPlayingAction("Prowl", -1))
    {
        prowl->End(END_DONE);
    }
    executor->PlayAnimationScriptByName("Scout", 1.0f);
    return true;
}

// Clearing both pointers makes a repeated call do nothing. With no executor the references are
// still released.
void ScoutAction::LeaveStance(Creature* executor)
{
    if (mBonusModifier != nullptr)
    {
        if (executor != nullptr)
        {
            if (executor->HasBonusModifier(mBonusModifier))
            {
                executor->RemoveBonusModifier(mBonusModifier);
            }
            // Resets the walk only if it is still this stance's, so a script set by something else
            // since then is kept.
            if (executor->mMoveScriptName.Equals("ScoutMove"))
            {
                executor->SetMoveAnimationScript("Move");
            }
            executor->StopAnimationScript("ScoutEffect");
        }
        mBonusModifier->Release();
        mBonusModifier = nullptr;
    }
    if (mMarker != nullptr)
    {
        if (executor != nullptr && executor->HasEffect(mMarker))
        {
            executor->RemoveEffect(mMarker);
        }
        mMarker->Release();
        mMarker = nullptr;
    }
}

bool ScoutAction::Update(float)
{
    if (!IsRunningOnServer())
    {
        return !mEnded;
    }
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    // The null test lets this run once per action, in the first update past the casting time.
    if (!mEnded && mBonusModifier == nullptr && mElapsed > mCastingTime)
    {
        mBonusModifier = new SpeedBonusModifier("ScoutBonusModifier", mMovementSpeedBonus);
        executor->AddBonusModifier(mBonusModifier);
        // Unlike an effect handed over for good, the marker is not released here: the reference is
        // kept so that LeaveStance can find and remove it.
        mMarker = new NamedEffect("Scout", executor, true);
        mMarker->mSource = this;
        executor->AddEffect(mMarker);
        executor->PlayAnimationScriptByName("ScoutEffect", 1.0f);
        executor->SetMoveAnimationScript("ScoutMove");
    }
    if (!mEnded)
    {
        return true;
    }
    // An action that ended during the cast has nothing to undo, but the clients are still told of
    // its end.
    LeaveStance(executor);
    if (ServerInterface* server = executor->GetServer())
    {
        server->SendActionEnded(executor, this);
    }
    return false;
}

Scout::~Scout() = default;

std::span<const LevelKey<Scout::Level>> Scout::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"movementSpeedBonus", &Level::movementSpeedBonus},
    };
    return kKeys;
}

void Scout::SetLevel(int level)
{
    Skill::SetLevel(level);
    // A clone that is already playing keeps the speed bonus it copied.
    if (auto* action = BindAction<ScoutAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mMovementSpeedBonus = values.movementSpeedBonus;
    }
}
