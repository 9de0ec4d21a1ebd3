/*
 * Lays an area over the target point that slows the creatures inside and can turn melee hits into
 * misses. After the casting time Update calls Pulse at intervals; Pulse asks the tracker who is
 * inside, finds or adds a VeilOfDarknessEffect on each living creature and refreshes it. The
 * effect owns one modifier for the speed and one for the misses, and its linger time lets it
 * outlast the last pulse that reached the creature. The action reads its numbers from the linked
 * level record instead of keeping copies.
 */
#include "skills/shadowblade/veilOfDarkness.h"

#include "creatures/animationScript.h"
#include "creatures/attack.h"
#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "skills/effectGiving.h"
#include "skills/shadowblade/counterBlow.h"
#include "skills/skillRules.h"
#include "world/world.h"

#include <algorithm>
#include <cassert>

namespace
{
// The cast holds only while the common record stays the first member of Level. The result is null
// when no level is linked, which callers have to test.
const VeilOfDarkness::Level* LevelOf(Action& action)
{
    // The level record linked to the action heads the skill's own record.
    return reinterpret_cast<const VeilOfDarkness::Level*>(action.mLevel);
}
} // namespace

VeilOfDarknessBonusModifier::VeilOfDarknessBonusModifier(float value)
    : BonusModifier("VeilOfDarknessBonusModifier"), mValue(value)
{
}

void VeilOfDarknessBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    // The value arrives already negated: a slow of 0.3 is added as -0.3.
    bonuses->movementSpeedPercent += mValue;
}

VeilOfDarknessActionModifier::VeilOfDarknessActionModifier()
    : ActionModifier("VeilOfDarknessActionModifier"), mMissChance(0.0f)
{
}

void VeilOfDarknessActionModifier::OnAction(Creature*, int event, Action* action, void*)
{
    // The melee test also stands guard for the cast to Attack below.
    if (event != MODIFIER_ATTACK_HIT || !IsMeleeAttack(action))
    {
        return;
    }
    // A chance of 0.25 turns about one hit in four into a miss; the starting value of 0 turns
    // none.
    if (RandomFraction() < mMissChance)
    {
        static_cast<Attack*>(action)->mHitFactor = 0.0f;
    }
}

VeilOfDarknessEffect::VeilOfDarknessEffect(Creature* creature, Action* source)
    : Effect("VeilOfDarkness", creature, source), mBonusModifier(nullptr), mActionModifier(nullptr)
{
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("VeilOfDarknessEffect", 1.0f);
    }
}

VeilOfDarknessEffect::~VeilOfDarknessEffect()
{
    Undo();
}

void VeilOfDarknessEffect::Undo()
{
    Creature* creature = mCreature.Get();
    DropModifier(creature, mBonusModifier);
    DropModifier(creature, mActionModifier);
}

void VeilOfDarknessEffect::Refresh(float missChance, float slow, float linger)
{
    Creature* creature = mCreature.Get();
    if (creature == nullptr)
    {
        return;
    }
    // An effect that has finished but is still on the creature is taken up again by a new pulse.
    mFinished = false;
    // mDuration counts from the effect's start, so the linger is added to the time already gone:
    // after 4 seconds a linger of 2 gives 6. The maximum keeps a later end that was set before.
    mDuration = std::max(mDuration, mElapsed + linger);
    if (mBonusModifier != nullptr)
    {
        // Slows are negative, so the minimum keeps the stronger one: -0.2 against -0.3 leaves
        // -0.3.
        mBonusModifier->mValue = std::min(mBonusModifier->mValue, -slow);
        // The modifier is already on the creature and only its value changed, so the attributes
        // have to be worked out again explicitly.
        creature->RecalculateAttributes();
    }
    else
    {
        mBonusModifier = new VeilOfDarknessBonusModifier(-slow);
        creature->AddBonusModifier(mBonusModifier);
    }
    if (mActionModifier == nullptr)
    {
        mActionModifier = new VeilOfDarknessActionModifier();
        creature->AddActionModifier(mActionModifier);
    }
    // Keeps the higher chance. A modifier just made starts at 0 and so takes the new one, unless
    // that is negative.
    mActionModifier->mMissChance = std::max(mActionModifier->mMissChance, missChance);
}

bool VeilOfDarknessEffect::Update(float)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return !mFinished;
    }
    if (mFinished)
    {
        Undo();
        creature->StopAnimationScript("VeilOfDarknessEffect");
    }
    return !mFinished;
}

VeilOfDarknessAction::VeilOfDarknessAction() : Action("VeilOfDarkness"), mPulseTimer(kPulseInterval)
{
    mTargetKind = TARGET_AREA;
}

Action* VeilOfDarknessAction::Clone()
{
    auto* clone = new VeilOfDarknessAction();
    // The pulse timer, the tracker and the list of affected creatures are left as constructed, so
    // each clone begins its own veil.
    CopyTo(*clone);
    return clone;
}

bool VeilOfDarknessAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartWithOwnScript(*this, executor, target);
}

void VeilOfDarknessAction::Pulse(Creature* executor)
{
    const VeilOfDarkness::Level* level = LevelOf(*this);
    if (level == nullptr || executor->mWorld == nullptr)
    {
        return;
    }
    mTarget.mRadius = level->veilRadius;
    const Vector3 point = mTarget.GetPosition();
    mTracker.Update(executor->mWorld, level->veilRadius, point.x, point.y, point.z);
    // Held counted: an effect's work may remove a creature from the world.
    // Inside are the creatures that stayed and those that just entered.
    std::vector<SmartPointer<Creature>> inside(mTracker.mInside.begin(), mTracker.mInside.end());
    inside.insert(inside.end(), mTracker.mEntered.begin(), mTracker.mEntered.end());
    for (const SmartPointer<Creature>& held : inside)
    {
        Creature* creature = held.Get();
        if (creature == nullptr || creature->mStatic || !creature->IsAlive())
        {
            continue;
        }
        if (auto* effect = FindOrAddEffect<VeilOfDarknessEffect>(creature, "VeilOfDarkness", nullptr, this))
        {
            effect->Refresh(level->veilMissChance, level->veilSlowPercentage, level->veilLingerDuration);
        }
        // A creature is listed once however many pulses reach it, because the size of the list is
        // reported as the number supported.
        const bool known = std::any_of(mAffected.begin(), mAffected.end(),
                                       [creature](const SmartPointer<Creature>& c) { return c.Get() == creature; });
        if (!known)
        {
            mAffected.emplace_back(creature);
        }
    }
}

bool VeilOfDarknessAction::Update(float dt)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return false;
    }
    const VeilOfDarkness::Level* level = LevelOf(*this);
    const float duration = level != nullptr ? level->veilDuration : 0.0f;
    if (!mEnded && mElapsed < mCastingTime)
    {
        CheckTargetLost();
    }
    if (!mEnded && HasPassed(mCastingTime))
    {
        mTracker.mOnlyLiving = true;
        // The tracker gets a pointer into this string's text, not a copy, so mCasterTeam must stay
        // unchanged for as long as the tracker uses it.
        mCasterTeam.Set(executor->mTeam != nullptr ? executor->mTeam->GetName() : "");
        // A caster without a team keeps no one out.
        mTracker.mExcludedTeam = mCasterTeam.GetLength() != 0 ? mCasterTeam.GetText() : nullptr;
        // The darkness shows over the chosen ground, not round the caster.
        if (AnimationScript* area = executor->GetAnimationScript("VeilOfDarknessArea", true))
        {
            area->SetTarget(mTarget);
            executor->PlayAnimationScript(area, 1.0f);
        }
    }
    if (!mEnded && mElapsed > mCastingTime)
    {
        // The timer starts at a full interval, so the first pulse comes about one interval after
        // the casting time and not at once.
        mPulseTimer -= dt;
        if (mPulseTimer < 0.0f)
        {
            // Set back to the full interval without carrying over the rest, so a long update still
            // gives one pulse, not several.
            mPulseTimer = kPulseInterval;
            Pulse(executor);
        }
    }
    if (!mEnded && mCastingTime + duration < mElapsed)
    {
        End(END_DONE);
    }
    // A cast that ended early never showed the area or reached anyone, so it skips the clean-up
    // and the report.
    if (mEnded && mElapsed >= mCastingTime)
    {
        executor->StopAnimationScript("VeilOfDarknessArea");
        ReportSupport(int(mAffected.size()));
        mAffected.clear();
    }
    return !mEnded;
}

std::span<const LevelKey<VeilOfDarkness::Level>> VeilOfDarkness::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"veilRadius", &Level::veilRadius},
        {"veilMissChance", &Level::veilMissChance},
        {"veilSlowPercentage", &Level::veilSlowPercentage},
        {"veilDuration", &Level::veilDuration},
        {"veilLingerDuration", &Level::veilLingerDuration},
    };
    return kKeys;
}

void VeilOfDarkness::SetLevel(int level)
{
    Skill::SetLevel(level);
    // No values are copied to the action here; Pulse and Update read them through the level linked
    // to it.
    BindAction<VeilOfDarknessAction>(mAction);
}
