/*
 * Makes a poisoned creature seize up at intervals until its spasms are used up. PoisonBlow::Land
 * calls Poison, which reads the linked level record and strengthens the creature's single effect.
 * Update gathers time and calls Spasm whenever the interval is exceeded; Spasm interrupts, drains
 * stamina, adds damage if a nerve poison is present and marks the effect finished after the last
 * one. Update then stops the animation and lowers the poisoned mark.
 */
#include "skills/shadowblade/paralyzingPoison.h"

#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/effectGiving.h"
#include "skills/shadowblade/nervePoison.h"

#include <algorithm>
#include <cassert>

namespace
{
const ParalyzingPoison::Level* LevelOf(Action& action)
{
    // The level record linked to the action heads the skill's own record.
    return reinterpret_cast<const ParalyzingPoison::Level*>(action.mLevel);
}
} // namespace

ParalyzingPoisonAction::ParalyzingPoisonAction() : PoisonBlow("ParalyzingPoison") {}

Action* ParalyzingPoisonAction::Clone()
{
    auto* clone = new ParalyzingPoisonAction();
    CopyTo(*clone);
    return clone;
}

bool ParalyzingPoisonAction::CanUse(Creature* creature)
{
    return creature != nullptr && CanUseBase(creature);
}

float ParalyzingPoisonAction::GetPoisonBonus()
{
    const ParalyzingPoison::Level* level = LevelOf(*this);
    return level != nullptr ? level->damageBonus : 0.0f;
}

void ParalyzingPoisonAction::Poison(Creature* victim)
{
    const ParalyzingPoison::Level* level = LevelOf(*this);
    if (level == nullptr)
    {
        return;
    }
    if (auto* effect = FindOrAddEffect<ParalyzingPoisonEffect>(victim, "ParalyzingPoison", nullptr, this))
    {
        // Converting a negative float to unsigned is undefined in C++, so a count of -1 is raised
        // to 0 first.
        const float spasms = std::max(level->numberOfParalyzations, 0.0f);
        effect->Strengthen(level->paralyzeInterval, level->staminaDrainPerInterval, unsigned(spasms));
    }
    ReportSupport(1);
}

std::span<const LevelKey<ParalyzingPoison::Level>> ParalyzingPoison::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damageBonus", &Level::damageBonus},
        {"paralyzeInterval", &Level::paralyzeInterval},
        {"staminaDrainPerInterval", &Level::staminaDrainPerInterval},
    };
    return kKeys;
}

void ParalyzingPoison::ReadLevelRest(XMLNode& element, Level& level, int)
{
    // Read as a whole number and stored as a float, which is why LevelKeys does not list it.
    level.numberOfParalyzations = float(element.GetAttributeInt("numberOfParalyzations"));
}

void ParalyzingPoison::SetLevel(int level)
{
    Skill::SetLevel(level);
    BindAction<ParalyzingPoisonAction>(mAction);
}

// The interval starts at 1000 so that the first Strengthen, which keeps the smaller one, takes
// over the level's value: a level of 4 gives 4.
ParalyzingPoisonEffect::ParalyzingPoisonEffect(Creature* creature, Action* source)
    : Effect("ParalyzingPoison", creature, source), mInterval(1000.0f), mAccumulated(0.0f), mStaminaDrain(0.0f),
      mSpasmsLeft(0)
{
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("ParalyzingPoisonEffect", 1.0f);
        mMark.Raise(*this);
    }
}

ParalyzingPoisonEffect::~ParalyzingPoisonEffect()
{
    mMark.Lower(*this);
}

void ParalyzingPoisonEffect::Strengthen(float interval, float staminaDrain, unsigned spasms)
{
    mInterval = std::min(mInterval, interval);
    mStaminaDrain = std::max(mStaminaDrain, staminaDrain);
    // The counts are not added together: with 2 spasms left, a strike of 5 gives 5 and a strike of
    // 1 leaves 2. mAccumulated is left alone, so the next spasm is not put off.
    mSpasmsLeft = std::max(mSpasmsLeft, spasms);
    // A finished effect comes back to life if spasms are left; a running one is never ended here.
    mFinished = mFinished && mSpasmsLeft == 0;
}

void ParalyzingPoisonEffect::Spasm(Creature* creature)
{
    // The count is unsigned, and taking 1 from 0 would wrap to a huge number.
    if (mSpasmsLeft > 0)
    {
        --mSpasmsLeft;
    }
    // Time past the interval is dropped, so one long update brings a single spasm: 5 seconds at an
    // interval of 2 do not give two.
    mAccumulated = 0.0f;
    creature->PlayAnimationScriptByName("ParalyzingPoisonSpasm", 1.0f);
    if (!creature->ResistsStun(GetName()))
    {
        creature->InterruptActions(GetName());
    }
    // Resisting the stun spares the creature the interruption, not the drain. The clamp stops at 0
    // when less stamina is left than the drain takes.
    creature->mStamina.current =
        std::clamp(creature->mStamina.current - mStaminaDrain, 0.0f, creature->mStamina.maximum);
    // The cast relies on the name "NervePoison" belonging to NervePoisonEffect alone.
    if (auto* nerve = static_cast<NervePoisonEffect*>(creature->GetEffect("NervePoison", nullptr)))
    {
        Damage damage;
        damage.ClearAmounts();
        // Half of what the nerve poison charges for that much stamina: 2 per point and a drain of
        // 30 give 30 damage, 10 in each component. The full drain counts even if the creature had
        // less stamina left.
        const float third = nerve->mStaminaDamage * mStaminaDrain * 0.5f / 3.0f;
        damage.mPhysical = Vector3(third, third, third);
        damage.mLethal = true;
        damage.mCritical = false;
        damage.mKind = DAMAGE_DIRECT;
        creature->TakeDamage(damage, nullptr, mSource.Get(), nullptr);
    }
    if (mSpasmsLeft == 0)
    {
        mFinished = true;
    }
}

bool ParalyzingPoisonEffect::Update(float dt)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return !mFinished;
    }
    mAccumulated += dt;
    if (!mFinished && mAccumulated > mInterval)
    {
        Spasm(creature);
    }
    if (mFinished)
    {
        creature->StopAnimationScript("ParalyzingPoisonEffect");
        // The destructor lowers the mark as well; the second call does nothing.
        mMark.Lower(*this);
    }
    return !mFinished;
}
