/*
 * Runs a channeled series of blows against one enemy on the server, while the client only mirrors
 * the channel. Start records where the target stands; Update waits out the casting time, puts two
 * modifiers on the executor, raises its mDisarmed count and then calls Swing as each blow falls
 * due. A dodge, a dead or distant target, the last blow or another action starting ends the run.
 * Finish then takes back what the channel put on the executor.
 */
#include "skills/reaver/flurry.h"

#include "creatures/creature.h"
#include "creatures/dazedEffect.h"
#include "skills/reaver/reaverRules.h"
#include "skills/skillRules.h"
#include "skills/slowBonusModifier.h"
#include "world/serverInterface.h"

#include <cmath>

namespace
{
// A blow misses when the target has moved this far or farther since its position was last
// recorded.
constexpr float kDodgeDistance = 3.5f;
// Slack on the reach before a run breaks off.
constexpr float kReachSlack = 0.05f;
} // namespace

FlurryAction::FlurryAction()
    : Attack("Flurry"), mInterval(0.0f), mSwings(0), mBonusModifier(nullptr), mActionModifier(nullptr),
      mChanneling(false), mFinishedRun(false)
{
    mTargetKind = TARGET_ENEMY;
    mEndsOnDeath = true;
    mInterruptibleAfterCasting = true;
    mCooldownOnEnd = true;
    mCooldownOnUse = false;
}

FlurryAction::~FlurryAction()
{
    // An action destroyed in mid-run must still give back the modifiers and the mDisarmed count;
    // Finish does nothing if Update already called it.
    Finish(GetExecutor());
}

const FlurryAction::Level& FlurryAction::GetLevelValues() const
{
    // Without a level the shared all-zero values stand in, so callers need no null test.
    static const Level kNone;
    return mLevel != nullptr ? *static_cast<const Level*>(mLevel) : kNone;
}

Action* FlurryAction::Clone()
{
    auto* clone = new FlurryAction();
    CopyTo(*clone);
    return clone;
}

bool FlurryAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

bool FlurryAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    if (Creature* victim = mTarget.GetCreature())
    {
        mRecordedPosition = victim->mPosition;
    }
    executor->PlayAnimationScriptByName("Flurry", 1.0f);
    return true;
}

void FlurryAction::Swing(Creature* executor, Creature* target)
{
    const Level& level = GetLevelValues();
    const unsigned k = mSwings;
    const float blade = GetPlayingBladeDamage(executor);
    // Zero is a valid blade damage, so only a negative answer means that the weapon's damage is
    // used.
    if (blade >= 0.0f)
    {
        mDamage = Damage();
        mDamage.ClearAmounts();
        SetPhysicalThirds(mDamage, blade);
    }
    else
    {
        // Two different weapons take turns; one weapon in both hands is one.
        const Creature::ActiveWeapons weapons = executor->GetActiveWeapons();
        Item* weapon = weapons.second != nullptr && k % 2 == 1 ? weapons.second : weapons.first;
        mDamage = executor->GetWeaponDamage(weapon);
    }
    // The bonus grows with the blows already swung: with damageBonus 10 and 2 more per attack, the
    // third blow has k = 2 and adds 14 in all.
    AddPhysicalThirds(mDamage, level.damageBonus + level.additionalDamageBonusPerAttack * float(k));
    mDamage.mCritical = true;
    mHitFactor = IsCloserThan(target->mPosition, mRecordedPosition, kDodgeDistance) ? 1.0f : 0.0f;
    DeliverAttack(this, target);
    mSwings = k + 1;
    if (mHitFactor == 0.0f)
    {
        End(END_DONE);
        return;
    }
    // Recorded anew after each hit, so the dodge distance counts movement between two blows, not
    // since the run began.
    mRecordedPosition = target->mPosition;
    if (target->IsAlive())
    {
        if (auto* daze = static_cast<DazedEffect*>(target->GetEffect("Dazed", this)))
        {
            const float slow = daze->mAttackSlow + level.dazeIncreasePerAttack;
            daze->Extend(slow, slow, level.dazeDuration);
        }
        else
        {
            daze = new DazedEffect(target, this);
            daze->Extend(level.dazeStart, level.dazeStart, level.dazeDuration);
            target->AddEffect(daze);
            daze->Release();
        }
        const Vector3 apart = target->mPosition - executor->mPosition;
        // Reach is measured on the ground plane only; a difference in height does not break the
        // run off.
        if (std::sqrt(apart.x * apart.x + apart.z * apart.z) > GetRange() + target->GetRadius() + kReachSlack)
        {
            End(END_DONE);
        }
    }
    // A negative count is raised to 0 before the cast, since as unsigned it would become huge.
    // With a count of 0 one blow still falls, because the test comes after the swing.
    if (!target->IsAlive() || mSwings >= unsigned(level.numberOfAttacks > 0 ? level.numberOfAttacks : 0))
    {
        End(END_DONE);
    }
}

void FlurryAction::Finish(Creature* executor)
{
    if (mFinishedRun)
    {
        return;
    }
    mFinishedRun = true;
    DropModifier(executor, mBonusModifier);
    DropModifier(executor, mActionModifier);
    if (mChanneling && executor != nullptr)
    {
        // Pairs with the increment in Update. A run that ends during casting never set mChanneling
        // and leaves the count alone.
        --executor->mDisarmed;
        // If another action has taken the channeling slot meanwhile, it keeps it.
        if (executor->mChannelingAction == this)
        {
            executor->SetChannelingAction(nullptr);
        }
    }
    mChanneling = false;
}

bool FlurryAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    if (!IsRunningOnServer())
    {
        return MirrorChannelOnClient(this, executor);
    }
    if (mFinishedRun)
    {
        return false;
    }
    const Level& level = GetLevelValues();
    ServerInterface* server = GetServer();
    if (!mEnded && mElapsed < mCastingTime)
    {
        CheckTargetLost();
    }
    if (!mEnded && HasPassed(mCastingTime))
    {
        mActionModifier = new FlurryActionModifier();
        executor->AddActionModifier(mActionModifier);
        mInterval = level.attackSpeed;
        mBonusModifier = new SlowBonusModifier("FlurryBonusModifier", level.movementSpeedPenalty);
        executor->AddBonusModifier(mBonusModifier);
        ++executor->mDisarmed;
        mChanneling = true;
        executor->SetChannelingAction(this);
        if (server != nullptr)
        {
            // The first blow falls as the channel opens, so n blows span n - 1 intervals: 5 blows
            // at 0.4 last 1.6.
            const float channel = mInterval * float(level.numberOfAttacks - 1);
            server->SendActionCooldown(this, channel, channel);
        }
    }
    // A loop, so that a long tick delivers every blow that fell due in it. With casting time 0.3
    // and interval 0.5 the blows are due after 0.3, 0.8 and 1.3.
    while (mChanneling && !mEnded && mElapsed > mCastingTime + mInterval * float(mSwings))
    {
        Creature* target = mTarget.GetCreature();
        if (target == nullptr || !target->IsAlive())
        {
            End(END_DONE);
            break;
        }
        Swing(executor, target);
    }
    if (!mEnded)
    {
        return true;
    }
    const bool reached = mChanneling;
    Finish(executor);
    // A run cut short stops its animation; a full one lets it play out.
    if (mSwings < unsigned(level.numberOfAttacks > 0 ? level.numberOfAttacks : 0))
    {
        executor->StopAnimationScript("Flurry");
    }
    if (server != nullptr)
    {
        if (reached)
        {
            server->SendActionCooldown(this, 0.0f, 0.0f);
        }
        server->SendActionEnded(executor, this);
    }
    return false;
}

FlurryActionModifier::FlurryActionModifier() : ActionModifier("FlurryActionModifier") {}

void FlurryActionModifier::OnAction(Creature* creature, int event, Action* action, void*)
{
    if (event != MODIFIER_ACTION_STARTED || action == nullptr || !action->IsRunningOnServer() || creature == nullptr)
    {
        return;
    }
    Action* flurry = creature->GetPlayingAction("Flurry", -1);
    // The run's own start must not end it. The clean-up follows in the run's Update.
    if (flurry != nullptr && flurry != action && !flurry->HasEnded())
    {
        flurry->End(END_DONE);
    }
}

std::span<const LevelKey<FlurryAction::Level>> Flurry::LevelKeys()
{
    static constexpr LevelKey<FlurryAction::Level> kKeys[] = {
        {"attackSpeed", &FlurryAction::Level::attackSpeed},
        {"damageBonus", &FlurryAction::Level::damageBonus},
        {"movementSpeedPenalty", &FlurryAction::Level::movementSpeedPenalty},
        {"additionalDamageBonusPerAttack", &FlurryAction::Level::additionalDamageBonusPerAttack},
        {"dazeStart", &FlurryAction::Level::dazeStart},
        {"dazeIncreasePerAttack", &FlurryAction::Level::dazeIncreasePerAttack},
        {"dazeDuration", &FlurryAction::Level::dazeDuration},
        {"numberOfAttacks", &FlurryAction::Level::numberOfAttacks},
    };
    return kKeys;
}

void Flurry::SetLevel(int level)
{
    Skill::SetLevel(level);
    BindAction<FlurryAction>(mAction);
}
