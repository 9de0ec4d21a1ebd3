/*
 * A channelled grip on one enemy, played out on the server while a client only mirrors the
 * channel. Start notes where the target stands and blocks the holder's movement and weapons. Once
 * the casting time has passed, Update deals the first blow and, unless the target got away, died
 * or resisted, puts a stun effect on it and a modifier on each of the two creatures. The modifiers
 * undo nothing themselves: they call End on the playing action, and Update then runs LetGo, which
 * takes back effect, modifiers and blocks.
 */
#include "skills/reaver/telekineticHold.h"

#include "creatures/creature.h"
#include "skills/reaver/reaverRules.h"
#include "skills/skillRules.h"
#include "world/serverInterface.h"

namespace
{
// A target that got this far from where it stood at the start escapes.
constexpr float kEscapeDistance = 7.0f;

// Ends the creature's playing hold unless it is the given action.
void LetGoOf(Creature* holder, Action* except)
{
    // The lookup goes by name, so a caller needs no pointer to an action that may be gone already.
    // Effect and modifiers stay until the hold's own Update finds mEnded set.
    Action* hold = holder != nullptr ? holder->GetPlayingAction("TelekineticHold", -1) : nullptr;
    if (hold != nullptr && hold != except && !hold->HasEnded())
    {
        hold->End(END_DONE);
    }
}
} // namespace

TelekineticHoldAction::TelekineticHoldAction()
    : Action("TelekineticHold"), mInRange(0.0f), mIntervalTimer(0.0f), mEffect(nullptr), mHolderModifier(nullptr),
      mTargetModifier(nullptr), mBlocksRaised(false), mLetGo(false)
{
    mTargetKind = TARGET_ENEMY;
    mEndsOnDeath = true;
    mInterruptibleAfterCasting = true;
    mCooldownOnEnd = true;
    mCooldownOnUse = false;
    mHoldDamage.ClearAmounts();
    mHoldDamage.mPhysical = Vector3(0.0f, 0.0f, 0.0f);
    mHoldDamage.mLethal = true;
    mHoldDamage.mKind = DAMAGE_WEAPON;
}

TelekineticHoldAction::~TelekineticHoldAction()
{
    // A clone dropped without its last update still lets go.
    LetGo();
}

const TelekineticHoldAction::Level& TelekineticHoldAction::GetLevelValues() const
{
    static const Level kNone;
    // The cast holds only while mLevel points at a Level of this class. An action with no level
    // gets zeros, so it deals no damage and runs out in the first tick past the casting time.
    return mLevel != nullptr ? *static_cast<const Level*>(mLevel) : kNone;
}

Action* TelekineticHoldAction::Clone()
{
    auto* clone = new TelekineticHoldAction();
    CopyTo(*clone);
    clone->mStartTargetPosition = mStartTargetPosition;
    // The debt of the start goes to the clone that plays it out.
    clone->mBlocksRaised = mBlocksRaised;
    // Only one of the two objects may owe the release. Start raises mImmobilized from 0 to 1 and
    // the clone brings it back to 0; if this object still owed it too, its destructor would take
    // the count to -1.
    mBlocksRaised = false;
    return clone;
}

bool TelekineticHoldAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

bool TelekineticHoldAction::Start(Creature* executor, const ActionTarget& target)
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
        mStartTargetPosition = victim->mPosition;
    }
    executor->PlayAnimationScriptByName("TelekineticHold", 1.0f);
    // These are counters, so several causes can block the creature at once, and each raise needs
    // exactly one matching decrease in LetGo. They come after StartBase so that a refused start
    // leaves nothing to undo.
    ++executor->mImmobilized;
    ++executor->mDisarmed;
    mBlocksRaised = true;
    return true;
}

void TelekineticHoldAction::LetGo()
{
    if (mLetGo)
    {
        return;
    }
    // Set before anything is undone, so that a nested call or the later destructor returns at
    // once.
    mLetGo = true;
    Creature* executor = GetExecutor();
    Creature* held = mHeld.Get();
    if (mEffect != nullptr)
    {
        // The creature may have lost the effect already, so it is marked only while still there.
        // The mark is enough to end the stun, which the effect undoes in its own Update.
        if (held != nullptr && held->HasEffect(mEffect))
        {
            mEffect->mFinished = true;
        }
        mEffect->Release();
        mEffect = nullptr;
    }
    DropModifier(executor, mHolderModifier);
    DropModifier(held, mTargetModifier);
    mHeld = nullptr;
    if (executor == nullptr)
    {
        return;
    }
    if (executor->mChannelingAction == this)
    {
        executor->SetChannelingAction(nullptr);
    }
    // Whatever ended the hold, the Reaver may move and swing again.
    if (mBlocksRaised)
    {
        --executor->mImmobilized;
        --executor->mDisarmed;
        mBlocksRaised = false;
    }
}

bool TelekineticHoldAction::Update(float dt)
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
    if (mLetGo)
    {
        return false;
    }
    const Level& level = GetLevelValues();
    Creature* target = mTarget.GetCreature();
    if (!mEnded && mElapsed < mCastingTime)
    {
        CheckTargetLost();
    }
    if (!mEnded && HasPassed(mCastingTime))
    {
        ServerInterface* server = GetServer();
        // Reach is measured from the target's own starting place, not from the holder. A target
        // that went from x = 0 to x = 5 is caught; one at x = 8 got away, wherever the holder
        // stands.
        mInRange =
            target != nullptr && IsCloserThan(target->mPosition, mStartTargetPosition, kEscapeDistance) ? 1.0f : 0.0f;
        if (mInRange == 0.0f)
        {
            // Out of reach: no blow, but the end below still frees the Reaver.
            End(END_DONE);
        }
        else if (target->GetEffect("TelekineticHold", nullptr) != nullptr)
        {
            if (server != nullptr)
            {
                server->SendCombatText(executor, target, 0, "Resisted", false);
            }
            End(END_INTERRUPTED);
        }
        else
        {
            mHoldDamage.ClearAmounts();
            SetPhysicalThirds(mHoldDamage, level.initialDamage);
            target->TakeDamage(mHoldDamage, executor, this, nullptr);
            // A dead target gets neither effect nor modifiers. The stun check comes after the
            // damage, so a target that resists has still taken the first blow.
            if (!target->IsAlive())
            {
                End(END_DONE);
            }
            else if (target->ResistsStun("TelekineticHold"))
            {
                if (server != nullptr)
                {
                    server->SendCombatText(executor, target, 0, "Resisted", false);
                }
                End(END_INTERRUPTED);
            }
            else
            {
                if (server != nullptr)
                {
                    server->SendActionCooldown(this, level.duration, level.duration);
                }
                mHeld = target;
                executor->SetChannelingAction(this);
                mHolderModifier = new TelekineticHoldActionModifier();
                executor->AddActionModifier(mHolderModifier);
                mTargetModifier = new TelekineticHoldTargetActionModifier(executor);
                target->AddActionModifier(mTargetModifier);
                mEffect = new TelekineticHoldEffect(target, this);
                target->AddEffect(mEffect);
                target->InterruptActions("TelekineticHold");
                ReportSupport(1);
            }
        }
    }
    else if (!mEnded && mEffect != nullptr && mElapsed > mCastingTime)
    {
        if (target == nullptr || !target->IsAlive())
        {
            End(END_DONE);
        }
        else
        {
            mIntervalTimer += dt;
            // Time past the interval is carried over: with an interval of 0.5, a timer of 0.45 and
            // a tick of 0.1 give 0.55, so damage falls due and 0.05 stays. At most one portion is
            // dealt per tick.
            if (mIntervalTimer > level.damageInterval)
            {
                mIntervalTimer -= level.damageInterval;
                mHoldDamage.ClearAmounts();
                SetPhysicalThirds(mHoldDamage, level.damagePerInterval);
                mHoldDamage.mKind = DAMAGE_DIRECT;
                target->TakeDamage(mHoldDamage, executor, this, nullptr);
                if (!target->IsAlive())
                {
                    End(END_DONE);
                }
            }
        }
    }
    // Stands apart from the branches above, so it is also tested in the tick that began the hold.
    if (!mEnded && mCastingTime + level.duration < mElapsed)
    {
        End(END_DONE);
    }
    if (!mEnded)
    {
        return true;
    }
    LetGo();
    if (ServerInterface* server = GetServer())
    {
        server->SendActionEnded(executor, this);
        server->SendActionCooldown(this, 0.0f, 0.0f);
    }
    executor->StopAnimationScript("TelekineticHold");
    return false;
}

TelekineticHoldEffect::TelekineticHoldEffect(Creature* creature, Action* source)
    : Effect("TelekineticHold", creature, source), mApplied(false)
{
    mTimed = false;
    mEndsOnDeath = true;
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("TelekineticHoldEffect", 1.0f);
        // The stun starts with the construction, before AddEffect. On a client mApplied stays
        // false, so Undo lowers nothing there.
        ++creature->mIncapacitated;
        mApplied = true;
    }
}

TelekineticHoldEffect::~TelekineticHoldEffect()
{
    Undo();
}

void TelekineticHoldEffect::Undo()
{
    Creature* creature = mCreature.Get();
    // Reached from Update and again from the destructor; mApplied lets the count go down only
    // once.
    if (mApplied && creature != nullptr)
    {
        --creature->mIncapacitated;
        creature->StopAnimationScript("TelekineticHoldEffect");
    }
    mApplied = false;
}

bool TelekineticHoldEffect::Update(float)
{
    if (mFinished)
    {
        Undo();
    }
    return !mFinished;
}

TelekineticHoldActionModifier::TelekineticHoldActionModifier() : ActionModifier("TelekineticHoldActionModifier") {}

void TelekineticHoldActionModifier::OnAction(Creature* creature, int event, Action* action, void*)
{
    if (event == MODIFIER_ACTION_STARTED && action != nullptr && action->IsRunningOnServer())
    {
        LetGoOf(creature, action);
    }
}

TelekineticHoldTargetActionModifier::TelekineticHoldTargetActionModifier(Creature* holder)
    : ActionModifier("TelekineticHoldTargetActionModifier"), mHolder(holder)
{
}

void TelekineticHoldTargetActionModifier::OnAction(Creature*, int event, Action* action, void* data)
{
    if (event != MODIFIER_DAMAGE_IN || action == nullptr || data == nullptr || !action->IsRunningOnServer())
    {
        return;
    }
    // Pure damage and the holder's own blows leave the hold in place; otherwise the damage at each
    // interval would end it.
    if (static_cast<const Damage*>(data)->mKind == DAMAGE_PURE || action->GetExecutor() == mHolder.Get())
    {
        return;
    }
    LetGoOf(mHolder.Get(), action);
}

std::span<const LevelKey<TelekineticHoldAction::Level>> TelekineticHold::LevelKeys()
{
    static constexpr LevelKey<TelekineticHoldAction::Level> kKeys[] = {
        {"initialDamage", &TelekineticHoldAction::Level::initialDamage},
        {"damageInterval", &TelekineticHoldAction::Level::damageInterval},
        {"damagePerInterval", &TelekineticHoldAction::Level::damagePerInterval},
        {"duration", &TelekineticHoldAction::Level::duration},
    };
    return kKeys;
}

void TelekineticHold::SetLevel(int level)
{
    Skill::SetLevel(level);
    BindAction<TelekineticHoldAction>(mAction);
}
