/*
 * Lays a curse on a circle of ground and, at intervals, gives each living enemy inside a separate
 * chance to be ensnared. Update drives it on the server: it places the marker when the casting
 * time passes, rolls, and closes through Finish once the duration is over or the action was ended.
 * A client's copy lasts only for the casting time.
 */
#include "skills/witch/cursedEarth.h"

#include "creatures/creature.h"
#include "creatures/effectArea.h"
#include "skills/effectGiving.h"
#include "skills/skillRules.h"
#include "skills/witch/ensnareEffect.h"
#include "skills/witch/witchRules.h"
#include "util/string.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <algorithm>

CursedEarthAction::CursedEarthAction() : Action("CursedEarth")
{
    mTargetKind = TARGET_AREA;
}

CursedEarthAction::~CursedEarthAction()
{
    // An action destroyed without its last update still has to take its marker off the ground.
    RemoveSkillMarker(mMarker);
}

Action* CursedEarthAction::Clone()
{
    // Only the settings are copied. The roll time, the ensnared list and the marker start fresh,
    // so a clone neither counts another curse's creatures nor removes its marker.
    auto* clone = new CursedEarthAction();
    CopyTo(*clone);
    clone->mPercentChanceToEnsnare = mPercentChanceToEnsnare;
    clone->mDamagePerSecond = mDamagePerSecond;
    clone->mEnsnareDuration = mEnsnareDuration;
    clone->mEnsnareInterval = mEnsnareInterval;
    clone->mEnsnareRange = mEnsnareRange;
    clone->mDuration = mDuration;
    return clone;
}

bool CursedEarthAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    // Set after StartBase has taken the target and before the script is aimed, so the script
    // receives the radius of the curse.
    mTarget.mRadius = mEnsnareRange;
    PlayAimedScript(executor, "CursedEarth", mTarget);
    return true;
}

void CursedEarthAction::Ensnare(Creature* creature)
{
    // An exempt creature leaves before it is recorded, so it does not count for support either.
    if (creature == nullptr || (creature->mAi != nullptr && String::TextEqualsNoCase(creature->mAi, "ProwlerPet")))
    {
        return;
    }
    if (std::none_of(mEnsnared.begin(), mEnsnared.end(),
                     [creature](const SmartPointer<Creature>& known) { return known.Get() == creature; }))
    {
        mEnsnared.emplace_back(creature);
    }
    auto* effect = FindOrAddEffect<EnsnareEffect>(creature, "Ensnare", nullptr, this);
    if (effect == nullptr)
    {
        return;
    }
    // An ensnare that had finished but is still on the creature is put to use again.
    effect->mFinished = false;
    // Being caught again can extend the ensnare but not shorten it. With 2 elapsed of 5 and an
    // ensnare duration of 4, the new end is max(5, 2 + 4) = 6; with only 0.5 elapsed it stays 5.
    effect->mDuration = std::max(effect->mDuration, effect->mElapsed + mEnsnareDuration);
    effect->mDamagePerSecond = mDamagePerSecond;
}

void CursedEarthAction::Roll()
{
    Creature* executor = GetExecutor();
    const Sphere circle(mTarget.mPosition, mEnsnareRange);
    // Counted pointers keep the candidates readable while the strike and the ensnaring act on
    // them.
    std::vector<SmartPointer<Creature>> candidates;
    for (const SmartPointer<Creature>& found : CopyCreaturesInRange(*executor->mWorld, circle, nullptr))
    {
        Creature* creature = found.Get();
        if (creature->IsAlive() && executor->IsEnemy(creature) && !creature->mStatic)
        {
            candidates.push_back(found);
        }
    }
    StrikeClaimedCreatures(*this, mMarker, circle, candidates);
    for (const SmartPointer<Creature>& candidate : candidates)
    {
        // The chance is a fraction, rolled separately for each creature: 0.25 catches about one in
        // four.
        if (RandomFraction() < mPercentChanceToEnsnare)
        {
            Ensnare(candidate.Get());
        }
    }
}

// The executor is used here without a test, so the caller must have checked it, as Update does.
void CursedEarthAction::Finish()
{
    if (mFinished)
    {
        return;
    }
    mFinished = true;
    RemoveSkillMarker(mMarker);
    Creature* executor = GetExecutor();
    if (mElapsed <= mCastingTime)
    {
        executor->StopAnimationScript("CursedEarth");
        // Called off during its casting: the Witch is not held for the
        // rest of it.
        executor->mMovementLock = 0.0f;
        executor->mAttackLockTime = 0.0f;
    }
    executor->StopAnimationScript("CursedEarthArea");
    if (ServerInterface* server = GetServer())
    {
        server->SendActionEnded(executor, this);
    }
    ReportSupport(int(mEnsnared.size()));
}

bool CursedEarthAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    if (!IsRunningOnServer())
    {
        return mElapsed <= mCastingTime && !mEnded;
    }
    if (!mEnded && HasPassed(mCastingTime))
    {
        PlayAimedScript(executor, "CursedEarthArea", mTarget);
        mMarker = PlaceSkillMarker(*this, mTarget.mPosition, mEnsnareRange);
    }
    // The last roll time starts at -10, so the first roll normally falls in the update that ends
    // the casting: with a casting time of 1 and an interval of 3, 1 >= -10 + 3 holds. The next
    // roll is due at 4. The time stored is that of the actual update, so a late roll also delays
    // those after it.
    if (!mEnded && mElapsed >= mCastingTime && mElapsed >= mLastRollTime + mEnsnareInterval)
    {
        mLastRollTime = mElapsed;
        Roll();
    }
    // The duration counts from the end of the casting: 1 + 10 ends the curse after 11. This test
    // follows the roll, so the last update can still ensnare.
    if (!mEnded && mCastingTime + mDuration < mElapsed)
    {
        End(END_DONE);
    }
    if (!mEnded)
    {
        return true;
    }
    Finish();
    return false;
}

CursedEarth::~CursedEarth() = default;

std::span<const LevelKey<CursedEarth::Level>> CursedEarth::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"percentChanceToEnsnare", &Level::percentChanceToEnsnare},
        {"damagePerSecond", &Level::damagePerSecond},
        {"ensnareDuration", &Level::ensnareDuration},
        {"ensnareInterval", &Level::ensnareInterval},
        {"ensnareRange", &Level::ensnareRange},
        {"duration", &Level::duration},
    };
    return kKeys;
}

void CursedEarth::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<CursedEarthAction>(mAction))
    {
        // A curse already playing as a clone keeps its old values; new ones reach later casts.
        const auto& values = GetCurrentLevel();
        action->mPercentChanceToEnsnare = values.percentChanceToEnsnare;
        action->mDamagePerSecond = values.damagePerSecond;
        action->mEnsnareDuration = values.ensnareDuration;
        action->mEnsnareInterval = values.ensnareInterval;
        action->mEnsnareRange = values.ensnareRange;
        action->mDuration = values.duration;
    }
}
