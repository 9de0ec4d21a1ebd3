/*
 * Runs a curse on the server that weakens an enemy and jumps to others near it. When the cast is
 * over, PlagueOfWeaknessAction infects its target; from then on it counts down an entry for each
 * infected creature and lets TrySpread pick a neighbour from time to time. The weakness itself
 * sits in a PlagueEffect on the creature, which owns one bonus modifier, so the entry and the
 * effect each keep their own time. The action stays alive until no entry is left, then reports how
 * many different creatures it reached.
 */
#include "skills/witch/plagueOfWeakness.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "skills/effectGiving.h"
#include "skills/skillRules.h"
#include "skills/witch/witchRules.h"
#include "world/world.h"

#include <algorithm>

PlagueOfWeaknessBonusModifier::PlagueOfWeaknessBonusModifier(float damageReduction, float damageSensitivity)
    : BonusModifier("PlagueOfWeaknessBonusModifier"), mDamageReduction(damageReduction),
      mDamageSensitivity(damageSensitivity)
{
}

// Raises all six sensitivities by the same amount: with 15, each of them grows by 15.
void PlagueOfWeaknessBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    if (bonuses == nullptr)
    {
        return;
    }
    bonuses->damagePhysicalPercent -= mDamageReduction;
    bonuses->poisonSensitivity += mDamageSensitivity;
    bonuses->coldSensitivity += mDamageSensitivity;
    bonuses->fireSensitivity += mDamageSensitivity;
    bonuses->magicSensitivity += mDamageSensitivity;
    bonuses->lightningSensitivity += mDamageSensitivity;
    bonuses->physicalSensitivity += mDamageSensitivity;
}

PlagueEffect::PlagueEffect(Creature* creature, Action* source) : Effect("Plague", creature, source)
{
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("Plagued", 1.0f);
    }
}

PlagueEffect::~PlagueEffect()
{
    DropModifier();
}

// Reached from Update and from the destructor; the cleared pointer makes the second call do
// nothing. The creature lets go of the modifier before the effect releases its own reference.
void PlagueEffect::DropModifier()
{
    if (mModifier == nullptr)
    {
        return;
    }
    if (Creature* creature = mCreature.Get())
    {
        creature->RemoveBonusModifier(mModifier);
    }
    mModifier->Release();
    mModifier = nullptr;
}

// Keeps the stronger of the old and new values, so a weaker plague cannot soften a running one.
// The modifier is made on the first call and changed in place later, followed by a recalculation
// that makes the new values count.
void PlagueEffect::Refresh(float reduction, float sensitivity, float duration)
{
    mDamageReduction = std::max(mDamageReduction, reduction);
    mDamageSensitivity = std::max(mDamageSensitivity, sensitivity);
    // The elapsed time keeps running, so the end is moved instead: with 7 of 10 seconds gone, a
    // new 10 makes the duration 17. An earlier end than the present one is ignored.
    mDuration = std::max(mDuration, mElapsed + duration);
    mFinished = false;
    Creature* creature = mCreature.Get();
    if (creature == nullptr)
    {
        return;
    }
    if (mModifier == nullptr)
    {
        mModifier = new PlagueOfWeaknessBonusModifier(mDamageReduction, mDamageSensitivity);
        creature->AddBonusModifier(mModifier);
    }
    mModifier->mDamageReduction = mDamageReduction;
    mModifier->mDamageSensitivity = mDamageSensitivity;
    creature->RecalculateAttributes();
}

bool PlagueEffect::Update(float)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return !mFinished;
    }
    if (mFinished)
    {
        DropModifier();
        creature->StopAnimationScript("Plagued");
        return false;
    }
    return true;
}

PlagueOfWeaknessAction::PlagueOfWeaknessAction() : Action("PlagueOfWeakness")
{
    mTargetKind = TARGET_ENEMY;
}

// Copies the level's numbers and leaves the infected and affected lists of the copy empty, so each
// cast keeps its own count.
Action* PlagueOfWeaknessAction::Clone()
{
    auto* clone = new PlagueOfWeaknessAction();
    CopyTo(*clone);
    clone->mPercentDamageReduction = mPercentDamageReduction;
    clone->mPercentDamageSensitivity = mPercentDamageSensitivity;
    clone->mPercentChanceToSpread = mPercentChanceToSpread;
    clone->mSpreadingRange = mSpreadingRange;
    clone->mDuration = mDuration;
    return clone;
}

bool PlagueOfWeaknessAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!StartBase(executor, target))
    {
        return false;
    }
    if (IsRunningOnServer())
    {
        executor->PlayAnimationScriptByName("PlagueOfWeakness", 1.0f);
    }
    return true;
}

// Keeps each creature once, also when it is infected again after its entry has run out, because
// the size of this list is what gets reported.
void PlagueOfWeaknessAction::AddAffected(Creature* creature)
{
    for (const SmartPointer<Creature>& known : mAffected)
    {
        if (known.Get() == creature)
        {
            return;
        }
    }
    mAffected.emplace_back(creature);
}

void PlagueOfWeaknessAction::Plague(Creature* creature)
{
    // Reuses a plague already on the creature, so repeated infections lengthen one effect and do
    // not stack.
    auto* effect = FindOrAddEffect<PlagueEffect>(creature, "Plague", nullptr, this);
    if (effect != nullptr)
    {
        effect->Refresh(mPercentDamageReduction, mPercentDamageSensitivity, mDuration);
    }
}

// Makes one attempt to pass the plague on. It may append to mInfected, so the entry passed in must
// not be an element of that list: growing the vector would leave the reference dangling.
void PlagueOfWeaknessAction::TrySpread(Infected& entry)
{
    Creature* executor = GetExecutor();
    Creature* from = entry.creature.Get();
    if (executor == nullptr || from == nullptr || from->mWorld == nullptr)
    {
        return;
    }
    // The chance is compared directly with the random fraction, without dividing by 100.
    if (!(RandomFraction() < mPercentChanceToSpread))
    {
        return;
    }
    const Sphere sphere(from->mPosition, mSpreadingRange);
    std::vector<SmartPointer<Creature>> candidates;
    for (const SmartPointer<Creature>& found : CopyCreaturesInRange(*from->mWorld, sphere, nullptr))
    {
        Creature* creature = found.Get();
        // Creatures already infected stay among the candidates; drawing one renews it, so a crowd
        // that is wholly infected can keep the plague going.
        if (creature != from && executor->IsEnemy(creature) && !creature->mStatic && creature->IsAlive())
        {
            candidates.push_back(found);
        }
    }
    // Needed before the draw, which has no valid index to give for an empty list.
    if (candidates.empty())
    {
        return;
    }
    Creature* picked = candidates[size_t(RandomIndex(int(candidates.size())))].Get();
    bool known = false;
    for (Infected& other : mInfected)
    {
        if (other.creature.Get() == picked)
        {
            // Renews the existing entry; a second one would give the creature two countdowns and
            // double its attempts to spread.
            other.timeLeft = mDuration;
            known = true;
        }
    }
    if (!known)
    {
        AddAffected(picked);
        // Added at the end: the caller's loop reaches it by index, and its
        // first attempt comes a whole second from now.
        mInfected.push_back({SmartPointer<Creature>(picked), mDuration});
    }
    Plague(picked);
}

bool PlagueOfWeaknessAction::Update(float dt)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return false;
    }
    const bool casting = mElapsed <= mCastingTime;
    if (casting && !mEnded)
    {
        CheckTargetLost();
    }
    Creature* target = mTarget.GetCreature();
    // The mEnded test means that a cast broken off, also by CheckTargetLost just above, infects no
    // one.
    if (!mEnded && HasPassed(mCastingTime) && target != nullptr && target->IsAlive())
    {
        mInfected.push_back({SmartPointer<Creature>(target), mDuration});
        AddAffected(target);
        Plague(target);
    }
    // Stays true during the cast; after it, the loop below sets it for as long as an entry still
    // has time. An action that has already ended therefore keeps spreading until its entries run
    // out.
    bool running = casting && !mEnded;
    // Ended because the Witch leaves (her removal, or her world going away
    // with her still in it): the spreading stops with her.
    const bool leaving = executor->mRemovedTime != -1.0f || (mEnded && mEndReason == END_REMOVED);
    // By index: a spread may add entries while the loop runs.
    for (size_t i = 0; i < mInfected.size(); ++i)
    {
        Creature* creature = mInfected[i].creature.Get();
        // A creature that is gone, or that has lost its Plague effect early, stops spreading. The
        // time of -1 marks the entry for removal after the loop.
        if (leaving || creature == nullptr || creature->GetEffect("Plague", nullptr) == nullptr)
        {
            mInfected[i].timeLeft = -1.0f;
        }
        if (mInfected[i].timeLeft > 0.0f)
        {
            // An attempt is made when the whole part of the time changes, about once a second:
            // 3.02 less 0.05 is 2.97, so 3 becomes 2. A long step across two seconds still gives
            // one attempt. The cast cuts towards zero, so running out from 0.03 to -0.02 gives
            // none.
            const int before = int(mInfected[i].timeLeft);
            mInfected[i].timeLeft -= dt;
            if (int(mInfected[i].timeLeft) != before)
            {
                // A copy, since TrySpread may grow the vector and move its elements.
                Infected entry = mInfected[i];
                TrySpread(entry);
            }
            running = true;
        }
    }
    // Erased after the loop, so that the indices hold while it runs.
    mInfected.erase(std::remove_if(mInfected.begin(), mInfected.end(),
                                   [](const Infected& entry) { return entry.timeLeft <= 0.0f; }),
                    mInfected.end());
    if (running)
    {
        return true;
    }
    mInfected.clear();
    // The flag keeps the support report to one, even if Update is called again after this point.
    if (!mReported)
    {
        mReported = true;
        ReportSupport(int(mAffected.size()));
    }
    if (!mEnded)
    {
        End(END_DONE);
    }
    return false;
}

PlagueOfWeakness::~PlagueOfWeakness() = default;

std::span<const LevelKey<PlagueOfWeakness::Level>> PlagueOfWeakness::LevelKeys()
{
    // Static, because the returned span points into the table after the call.
    static constexpr LevelKey<Level> kKeys[] = {
        {"percentDamageReduction", &Level::percentDamageReduction},
        {"percentDamageSensitivity", &Level::percentDamageSensitivity},
        {"percentChanceToSpread", &Level::percentChanceToSpread},
        {"spreadingRange", &Level::spreadingRange},
        {"duration", &Level::duration},
        {"castingRange", &Level::castingRange},
        {"damagePerSecond", &Level::damagePerSecond},
    };
    return kKeys;
}

void PlagueOfWeakness::SetLevel(int level)
{
    // Sets the level before its values are read and copied into the bound action.
    Skill::SetLevel(level);
    if (auto* action = BindAction<PlagueOfWeaknessAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mPercentDamageReduction = values.percentDamageReduction;
        action->mPercentDamageSensitivity = values.percentDamageSensitivity;
        action->mPercentChanceToSpread = values.percentChanceToSpread;
        action->mSpreadingRange = values.spreadingRange;
        action->mDuration = values.duration;
    }
}
