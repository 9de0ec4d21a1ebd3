/*
 * Runs the jaws trap from trigger to release. The placing action lays a hidden creature, watches
 * the ground point and, once sprung by an enemy or by damage to the jaws, tries to catch one
 * creature and ends. The catch hands over to an effect on the victim, which blocks movement,
 * punishes pulling free and finally lets the jaws fade. Action and modifier share mSnapped; the
 * effect holds the jaws creature itself, since the action is over long before the hold is.
 */
#include "skills/seeker/mithralJaws.h"

#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/skillRules.h"
#include "util/xmlDocument.h"
#include "world/world.h"

namespace
{
constexpr const char* kJawsFile = "data/creatures/inanimate/mithralJaws.xml";
// Jaws that caught someone stay this long at most.
constexpr float kCaughtJawsSeconds = 10.0f;
// Spent or taken-away jaws fade out in this time.
constexpr float kVanishSeconds = 1.0f;
// A caught creature this far (squared) from where it was caught has pulled
// free.
constexpr float kPullFreeDistanceSquared = 0.25f;

// Splits the amount evenly over the three physical parts: 30 becomes 10, 10 and 10.
Damage Physical(float amount, int kind)
{
    Damage damage;
    damage.ClearAmounts();
    const float third = amount / 3.0f;
    damage.mPhysical = Vector3(third, third, third);
    damage.mLethal = true;
    damage.mKind = kind;
    return damage;
}

// Only ever shortens a lifetime; -1 means no countdown is running. With a limit of 1 second, 10
// left becomes 1, while 0.4 left stays.
void LetVanishWithin(Creature* jaws, float seconds)
{
    if (jaws->mRemovalCountdown == -1.0f || jaws->mRemovalCountdown > seconds)
    {
        jaws->mRemovalCountdown = seconds;
    }
}
} // namespace

void MithralJawsLevel::Load(XMLNode& node)
{
    static constexpr LevelKey<MithralJawsLevel> kKeys[] = {
        {"maximumNumberOfJaws", &MithralJawsLevel::maximumNumberOfJaws},
        {"damageOnSnap", &MithralJawsLevel::damageOnSnap},
        {"damageOnBreak", &MithralJawsLevel::damageOnBreak},
        {"triggerRange", &MithralJawsLevel::triggerRange},
        {"heldDuration", &MithralJawsLevel::heldDuration},
        {"heldBreakableDuration", &MithralJawsLevel::heldBreakableDuration},
    };
    ReadLevelKeys(node, *this, kKeys);
}

MithralJawsActionModifier::MithralJawsActionModifier(MithralJawsAction* placing)
    : ActionModifier("MithralJawsActionModifier"), mPlacing(placing)
{
}

// Reacts only to incoming damage on the server. Jaws that are already sprung or counting down to
// removal are left alone, so the snap is not played twice.
void MithralJawsActionModifier::OnAction(Creature* creature, int event, Action* action, void*)
{
    if (event != MODIFIER_DAMAGE_IN || creature == nullptr || action == nullptr || !action->IsRunningOnServer() ||
        mPlacing == nullptr)
    {
        return;
    }
    // Hurt jaws spring shut where they lie, still hidden; the placing clone
    // catches whoever stands in reach at its next update.
    if (!mPlacing->mSnapped && creature->mRemovalCountdown == -1.0f)
    {
        creature->PlayAnimationScriptByName("MithralJawsSnap", 1.0f);
        mPlacing->mSnapped = true;
    }
}

// The anchor is the creature's position at construction, so the effect has to be made where the
// victim is caught. The damage and times start at zero and are filled in by Catch.
MithralJawsEffect::MithralJawsEffect(Creature* creature, Action* source)
    : Effect("MithralJaws", creature, source), mBreakDamage(0.0f), mHeldDuration(0.0f), mAnchor(creature->mPosition),
      mHolding(false)
{
    mEndsOnDeath = true;
    mTimed = true;
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("MithralJawsEffect", 1.0f);
    }
}

// Two phases follow each other. With 3 seconds held and 5 breakable, the victim is blocked for the
// first 3 and may walk for the next 5, yet leaving the anchor at any time before the end costs the
// break damage.
bool MithralJawsEffect::Update(float)
{
    Creature* victim = mCreature.Get();
    if (!IsRunningOnServer() || victim == nullptr)
    {
        return !mFinished;
    }
    if (!mFinished && !mHolding && mElapsed < mHeldDuration)
    {
        // mImmobilized is a counter, so blocks from elsewhere survive this one. mHolding remembers
        // that this effect raised it, which pairs each raise here with one lowering.
        ++victim->mImmobilized;
        mHolding = true;
    }
    if (mHolding && mElapsed > mHeldDuration)
    {
        --victim->mImmobilized;
        mHolding = false;
    }
    if (!mFinished)
    {
        const Vector3 moved = victim->mPosition - mAnchor;
        // Compared squared to spare the root: 0.25 stands for half a unit from the anchor.
        if (moved.x * moved.x + moved.y * moved.y + moved.z * moved.z > kPullFreeDistanceSquared)
        {
            // Finishing here lets the block below clean up in this same update.
            mFinished = true;
            victim->TakeDamage(Physical(mBreakDamage, DAMAGE_DIRECT), nullptr, mSource.Get(), nullptr);
            victim->PlayAnimationScriptByName("MithralJawsBreak", 1.0f);
        }
    }
    // Reached by timing out as well as by breaking free. A block still raised must be lowered
    // here, or the victim would stay unable to move.
    if (mFinished)
    {
        if (Creature* jaws = mJaws.Get())
        {
            LetVanishWithin(jaws, kVanishSeconds);
            mJaws = nullptr;
        }
        victim->StopAnimationScript("MithralJawsEffect");
        if (mHolding)
        {
            --victim->mImmobilized;
            mHolding = false;
        }
    }
    return !mFinished;
}

MithralJawsAction::MithralJawsAction() : SeekerTrapAction("MithralJaws", kJawsFile), mSnapped(false) {}

// mSnapped is not copied: each clone lays its own jaws and starts unsprung.
Action* MithralJawsAction::Clone()
{
    auto* clone = new MithralJawsAction();
    CopyTo(*clone);
    clone->mValues = mValues;
    clone->mMaximum = mMaximum;
    return clone;
}

void MithralJawsAction::SetUpTrap(Creature* trap)
{
    // Nobody aims at hidden jaws.
    trap->mTargetable = false;
}

ActionModifier* MithralJawsAction::MakeModifier()
{
    return new MithralJawsActionModifier(this);
}

// CleanUpWhenEnded calls this in the same update as a catch, after Catch has set its countdown;
// overwriting that would fade the jaws off a held victim.
void MithralJawsAction::LetTrapVanish(Creature* trap)
{
    // Jaws holding someone keep the time the catch gave them.
    if (trap->mRemovalCountdown == -1.0f)
    {
        trap->mRemovalCountdown = kVanishSeconds;
    }
}

void MithralJawsAction::Spring(Creature*, Creature* victim)
{
    // Set before the null check, so the trap counts as spent even when its creature is gone.
    mSnapped = true;
    Creature* jaws = mTrap.Get();
    if (jaws == nullptr)
    {
        return;
    }
    jaws->PlayAnimationScriptByName("MithralJawsSnap", 1.0f);
    jaws->SetPosition(victim->mPosition);
    jaws->mDestination = victim->mPosition;
    // Placing raised this counter once. The check keeps it from dropping below zero.
    if (jaws->mInvisible > 0)
    {
        --jaws->mInvisible;
    }
}

// Hurts and halts the victim first, then builds the effect, so that the anchor is the spot where
// it was stopped.
void MithralJawsAction::Catch(Creature* executor, Creature* victim)
{
    victim->TakeDamage(Physical(mValues.damageOnSnap, DAMAGE_WEAPON), executor, this, nullptr);
    // It stops where it stands.
    victim->SetTarget(victim->mTarget.Get(), false);
    victim->SetDestination(victim->mPosition, false);
    if (!victim->ResistsStun("MithralJaws"))
    {
        victim->InterruptActions("MithralJaws");
    }
    auto* held = new MithralJawsEffect(victim, this);
    held->mBreakDamage = mValues.damageOnBreak;
    held->mHeldDuration = mValues.heldDuration;
    // The effect spans both phases: 3 seconds held plus 5 breakable last 8.
    held->mDuration = mValues.heldBreakableDuration + mValues.heldDuration;
    if (Creature* jaws = mTrap.Get())
    {
        held->mJaws = jaws;
        jaws->mRemovalCountdown = kCaughtJawsSeconds;
    }
    victim->AddEffect(held);
    // Drops the creating reference once the victim has been given the effect.
    held->Release();
}

// Springing and catching happen in one update: the first block sets mSnapped and the second acts
// on it at once. Jaws sprung by damage skip the first block and enter the second directly.
bool MithralJawsAction::Update(float)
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
    // Centred on the aimed point instead of the jaws creature, because Spring moves that creature
    // onto the one that set it off.
    const Sphere reach(mTarget.GetPosition(), mValues.triggerRange);
    if (!mEnded && !mSnapped && mElapsed > mCastingTime && world != nullptr)
    {
        const SmartPointer<Creature> victim = FindTrigger(*world, executor, mValues.triggerRange);
        if (victim.Get() != nullptr)
        {
            Spring(executor, victim.Get());
        }
    }
    if (!mEnded && mSnapped && world != nullptr)
    {
        // The catch is sought round the point the jaws were laid on.
        for (const SmartPointer<Creature>& held : CopyCreaturesInRange(*world, reach, nullptr))
        {
            Creature* creature = held.Get();
            // An inanimate enemy can spring the jaws but is passed over here, so the one caught
            // may differ from the one that triggered them.
            if (CanTriggerTrap(executor, creature) && !creature->mInanimate)
            {
                Catch(executor, creature);
                break;
            }
        }
        // Ends with or without a catch; the clean-up below then runs in this same update.
        End(END_DONE);
    }
    CleanUpWhenEnded(executor);
    return !mEnded;
}

void MithralJaws::ReadLevelRest(XMLNode& element, Level& level, int)
{
    level.jaws.Load(element);
}

void MithralJaws::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<MithralJawsAction>(mAction))
    {
        // Levels count from 1 and the array from 0, so level 1 reads entry 0.
        action->mValues = mLevels[mLevel - 1].jaws;
        action->mMaximum = action->mValues.maximumNumberOfJaws;
        // Jaws are laid at the Seeker's feet, whatever the level says.
        action->mRange = 1.0f;
    }
}
