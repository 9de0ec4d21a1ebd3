/*
 * A spinning attack that the server plays as a channel after the casting time. Update sets up
 * callbacks, modifiers and the disarm once, then pulls enemies closer if the level has a pull and,
 * whenever the interval has run out, lets Swing turn the arc and strike at most one enemy in it.
 * Another action started by the executor ends the spin through the action modifier, while the
 * callbacks can turn an interruption or stun into a daze. StopSpinning takes the setup back once,
 * from Update or from the destructor.
 */
#include "skills/reaver/whirlwind.h"

#include "creatures/creature.h"
#include "creatures/dazedEffect.h"
#include "skills/effectGiving.h"
#include "skills/reaver/reaverRules.h"
#include "skills/skillRules.h"
#include "skills/slowBonusModifier.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kPi = 3.14159265f;
} // namespace

WhirlwindAction::WhirlwindAction()
    : Attack("Whirlwind"), mInterval(0.0f), mTimeToSwing(0.0f), mHalfAngle(0.0f), mBonusModifier(nullptr),
      mActionModifier(nullptr), mCallbacks{nullptr, nullptr}, mSpinning(false), mStopped(false)
{
    mTargetKind = TARGET_SELF;
    mEndsOnDeath = true;
    mInterruptibleAfterCasting = true;
    mCooldownOnEnd = true;
    mCooldownOnUse = false;
}

WhirlwindAction::~WhirlwindAction()
{
    StopSpinning(GetExecutor());
}

const WhirlwindAction::Level& WhirlwindAction::GetLevelValues() const
{
    static const Level kNone;
    return mLevel != nullptr ? *static_cast<const Level*>(mLevel) : kNone;
}

Action* WhirlwindAction::Clone()
{
    auto* clone = new WhirlwindAction();
    // Interval, arc and swing direction are not copied; Update works them out when the casting
    // time has passed.
    CopyTo(*clone);
    return clone;
}

bool WhirlwindAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

bool WhirlwindAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartWithOwnScript(*this, executor, target);
}

void WhirlwindAction::DazeExecutor()
{
    const Level& level = GetLevelValues();
    Creature* executor = GetExecutor();
    if (executor == nullptr || level.dazedDuration <= 0.0f)
    {
        return;
    }
    AddOrExtendEffect<DazedEffect>(executor, "Dazed", nullptr, this,
                                   [&level](DazedEffect& daze)
                                   { daze.Extend(level.dazedEffect, level.dazedEffect, level.dazedDuration); });
}

void WhirlwindAction::Pull(Creature* executor, float dt)
{
    const Level& level = GetLevelValues();
    // The pull stops one unit inside the attack range, so pulled enemies end up where a swing can
    // reach them.
    const float reach = GetRange() - 1.0f;
    for (const SmartPointer<Creature>& held :
         CopyCreaturesInRange(*executor->mWorld, Sphere(executor->mPosition, level.pullRange), nullptr))
    {
        Creature* creature = held.Get();
        if (creature == executor || !creature->IsAlive() || !executor->IsEnemy(creature) || creature->mStatic)
        {
            continue;
        }
        const Vector3 towards = executor->mPosition - creature->mPosition;
        const float length = std::sqrt(towards.x * towards.x + towards.y * towards.y + towards.z * towards.z);
        // The second test matters when the range is below 1: reach is then negative, and a length
        // of 0 would pass the first test and be divided by.
        if (!(length > reach) || length <= 0.0f)
        {
            continue;
        }
        // The pull weakens with distance. For a reach of 2, a pullRange of 8 and a length of 4,
        // strength is 1 - 2 / 8 = 0.75; with a pullStrength of 4 and a tick of 0.1 the creature
        // moves 0.3. Dividing by length below turns towards into a plain direction.
        float strength = 1.0f - SafeDivide(length - reach, level.pullRange);
        strength = strength < 0.0f ? 0.0f : (strength > 1.0f ? 1.0f : strength);
        creature->MoveBy(towards * (strength * level.pullStrength * dt / length));
    }
}

void WhirlwindAction::Swing(Creature* executor)
{
    const Level& level = GetLevelValues();
    // A missing turn time would divide by zero: the swing then stays put.
    const float turn = SafeDivide(2.0f * kPi, level.rotationTime) * mInterval;
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    // Turns about the y axis: (0, 0, 1) becomes (1, 0, 0) after a quarter turn. The turn comes
    // before the search, so the first swing is already one step away from the facing direction.
    mSwingDirection = Vector3(mSwingDirection.x * c + mSwingDirection.z * s, mSwingDirection.y,
                              -mSwingDirection.x * s + mSwingDirection.z * c);
    mTimeToSwing = mInterval;
    for (const SmartPointer<Creature>& held :
         CopyCreaturesInRange(*executor->mWorld, Sphere(executor->mPosition, GetRange()), nullptr))
    {
        Creature* creature = held.Get();
        if (creature == executor || !creature->IsAlive() || !executor->IsEnemy(creature))
        {
            continue;
        }
        Vector3 flat = creature->mPosition - executor->mPosition;
        // Height counts for the range but not for the arc. An enemy straight above or below has no
        // direction left and is skipped.
        flat.y = 0.0f;
        const float length = std::sqrt(flat.x * flat.x + flat.z * flat.z);
        if (length <= 0.0f)
        {
            continue;
        }
        const float cosine = (flat.x * mSwingDirection.x + flat.z * mSwingDirection.z) / length;
        // Rounding can bring the cosine just past 1, where acos gives NaN; the test below would
        // then miss an enemy dead ahead.
        const float angle = std::acos(cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine));
        // mHalfAngle is half of what the direction turns per swing, so neighbouring arcs meet: an
        // interval of 0.25 and a rotationTime of 1 give a turn of 90 degrees and an arc of 45 to
        // either side.
        if (!(angle < mHalfAngle))
        {
            continue;
        }
        const float blade = GetPlayingBladeDamage(executor);
        Item* weapon = executor->GetActiveWeapons().first;
        // A negative value means there is no blade damage to use, so the weapon's own counts; 0 is
        // still taken as a blade.
        if (blade >= 0.0f)
        {
            mDamage = Damage();
            mDamage.ClearAmounts();
            SetPhysicalThirds(mDamage, blade);
        }
        else
        {
            mDamage = executor->GetWeaponDamage(weapon);
        }
        // The damage is built anew for each hit, so the bonus does not pile up: 100 with a bonus
        // of 0.25 gives 125 each time.
        mDamage.Scale(level.percentDamageBonus + 1.0f);
        mDamage.mCritical = true;
        mDamage.mKind = DAMAGE_WEAPON;
        mAttackRating = executor->GetAttackRating(weapon);
        mHitFactor = 1.0f;
        mTarget.mCreature = creature;
        DeliverAttack(this, creature);
        return;
    }
}

void WhirlwindAction::StopSpinning(Creature* executor)
{
    if (mStopped)
    {
        return;
    }
    mStopped = true;
    for (WhirlwindCreatureCallback*& callback : mCallbacks)
    {
        if (callback == nullptr)
        {
            continue;
        }
        if (executor != nullptr)
        {
            executor->RemoveCreatureCallback(callback);
        }
        // Somebody else may keep the callback alive longer than this action; with mAction null its
        // Call does nothing instead of using a dead pointer.
        callback->mAction = nullptr;
        callback->Release();
        callback = nullptr;
    }
    DropModifier(executor, mBonusModifier);
    DropModifier(executor, mActionModifier);
    // mSpinning is set together with the raised mDisarmed, so an end during the casting does not
    // lower a count that was not raised.
    if (mSpinning && executor != nullptr)
    {
        --executor->mDisarmed;
        if (executor->mChannelingAction == this)
        {
            executor->SetChannelingAction(nullptr);
        }
    }
    mSpinning = false;
}

bool WhirlwindAction::Update(float dt)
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
    if (mStopped)
    {
        return false;
    }
    const Level& level = GetLevelValues();
    ServerInterface* server = GetServer();
    // The first entry marks that both callbacks are in place, so they are made once. During the
    // casting there are none, and nothing is resisted through them.
    if (!mEnded && mElapsed > mCastingTime && mCallbacks[0] == nullptr)
    {
        mCallbacks[0] = new WhirlwindCreatureCallback(CALLBACK_INTERRUPT_QUERY, this);
        mCallbacks[1] = new WhirlwindCreatureCallback(CALLBACK_STUN_QUERY, this);
        executor->AddCreatureCallback(mCallbacks[0]);
        executor->AddCreatureCallback(mCallbacks[1]);
    }
    if (!mEnded && HasPassed(mCastingTime))
    {
        executor->SetChannelingAction(this);
        mActionModifier = new WhirlwindActionModifier(level.percentDamageReduction, level.damageReductionChance);
        executor->AddActionModifier(mActionModifier);
        // A bonus of 0.5 turns an attack time of 1.5 into an interval of 1. A bonus of -1 would
        // divide by zero, and the check below turns that result into 0.
        mInterval = executor->GetAttackTime() / (level.attackSpeedBonus + 1.0f);
        if (!std::isfinite(mInterval) || mInterval < 0.0f)
        {
            mInterval = 0.0f;
        }
        // Without a turn time the sweep covers the whole circle.
        mHalfAngle = level.rotationTime > 0.0f ? mInterval / level.rotationTime * kPi : kPi;
        mSwingDirection = executor->GetDirection();
        mBonusModifier = new SlowBonusModifier("WhirlwindBonusModifier", level.movementSpeedPenalty);
        executor->AddBonusModifier(mBonusModifier);
        if (server != nullptr)
        {
            server->SendActionCooldown(this, level.duration, level.duration);
        }
        ++executor->mDisarmed;
        mSpinning = true;
    }
    if (!mEnded && mSpinning && mElapsed > mCastingTime)
    {
        // The timer starts at 0, so the first swing falls in the very tick that begins the spin.
        mTimeToSwing -= dt;
        if (level.pullStrength > 0.0f)
        {
            Pull(executor, dt);
        }
        if (mTimeToSwing <= 0.0f)
        {
            Swing(executor);
        }
    }
    if (!mEnded && mCastingTime + level.duration < mElapsed)
    {
        End(END_DONE);
    }
    if (!mEnded)
    {
        return true;
    }
    StopSpinning(executor);
    executor->StopAnimationScript("Whirlwind");
    if (server != nullptr)
    {
        server->SendActionCooldown(this, 0.0f, 0.0f);
        server->SendActionEnded(executor, this);
    }
    return false;
}

WhirlwindActionModifier::WhirlwindActionModifier(float reduction, float chance)
    : ActionModifier("WhirlwindActionModifier"), mReduction(reduction), mChance(chance)
{
}

void WhirlwindActionModifier::OnAction(Creature* creature, int event, Action* action, void* data)
{
    if (action == nullptr || !action->IsRunningOnServer())
    {
        return;
    }
    if (event == MODIFIER_DAMAGE_IN && data != nullptr)
    {
        auto* damage = static_cast<Damage*>(data);
        // Each weapon hit draws its own chance. Only the physical part shrinks, in the caller's
        // data: a reduction of 0.3 turns 100 into 70.
        if (damage->mKind == DAMAGE_WEAPON && RandomFraction() < mChance)
        {
            damage->mPhysical = damage->mPhysical * (1.0f - mReduction);
        }
        return;
    }
    if (event == MODIFIER_ACTION_STARTED && creature != nullptr)
    {
        Action* whirlwind = creature->GetPlayingAction("Whirlwind", -1);
        if (whirlwind != nullptr && whirlwind != action && !whirlwind->HasEnded())
        {
            whirlwind->End(END_DONE);
        }
    }
}

WhirlwindCreatureCallback::WhirlwindCreatureCallback(int event, WhirlwindAction* action)
    : CreatureCallback("WhirlwindCreatureCallback", event), mAction(action)
{
}

void WhirlwindCreatureCallback::Call(Creature* creature, void* data)
{
    auto* query = static_cast<ResistQuery*>(data);
    if (query == nullptr || creature == nullptr || mAction == nullptr)
    {
        return;
    }
    const char* source = query->source != nullptr ? query->source : "";
    // These two sources get through in any case: they are not resisted and cause no daze.
    if (std::strcmp(source, "HighDamage") == 0 || std::strcmp(source, "Displace") == 0)
    {
        return;
    }
    // The daze is the price of resisting: while it lasts, the next interruption or stun is not
    // resisted here.
    if (creature->GetEffect("Dazed", nullptr) == nullptr)
    {
        mAction->DazeExecutor();
        query->resisted = true;
    }
}

Whirlwind::~Whirlwind() = default;

std::span<const LevelKey<WhirlwindAction::Level>> Whirlwind::LevelKeys()
{
    static constexpr LevelKey<WhirlwindAction::Level> kKeys[] = {
        {"attackSpeedBonus", &WhirlwindAction::Level::attackSpeedBonus},
        {"percentDamageBonus", &WhirlwindAction::Level::percentDamageBonus},
        {"movementSpeedPenalty", &WhirlwindAction::Level::movementSpeedPenalty},
        {"rotationTime", &WhirlwindAction::Level::rotationTime},
        {"duration", &WhirlwindAction::Level::duration},
        {"pullRange", &WhirlwindAction::Level::pullRange},
        {"pullStrength", &WhirlwindAction::Level::pullStrength},
        {"damageReductionChance", &WhirlwindAction::Level::damageReductionChance},
        {"percentDamageReduction", &WhirlwindAction::Level::percentDamageReduction},
        {"dazedEffect", &WhirlwindAction::Level::dazedEffect},
        {"dazedDuration", &WhirlwindAction::Level::dazedDuration},
    };
    return kKeys;
}

void Whirlwind::SetLevel(int level)
{
    Skill::SetLevel(level);
    // Binding is enough, since the action reads its numbers through mLevel.
    BindAction<WhirlwindAction>(mAction);
}
