/*
 * A stance that waits for one melee hit and answers it. After the cast the action attaches a
 * modifier to its executor; on a melee hit the modifier voids the attack, deals the Shadowblade a
 * reduced share, and may step around the attacker and strike back before it ends the stance. The
 * action notices the end in its next Update, removes the modifier and tells the clients. The two
 * point at each other, so RemoveModifier clears the modifier's mStance before letting it go.
 */
#include "skills/shadowblade/counterBlow.h"

#include "creatures/attack.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/shadowblade/shadowbladeBlow.h"
#include "skills/skillRules.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
constexpr float kRadiansPerDegree = 0.017453292f;
// Reaches at or beyond this are ranged attacks, which no stance counters.
constexpr float kMeleeReach = 6.0f;

// Valid just for an action linked to a CounterBlow level, and while the linked part stays at the
// very front of that record. A null link comes back as null, so the caller has to test for it.
const CounterBlow::Level* LevelOf(Action& action)
{
    // The level record linked to the action heads the skill's own record.
    return reinterpret_cast<const CounterBlow::Level*>(action.mLevel);
}
} // namespace

// The test for "Attack" is also what the static_cast in OnAction rests on.
bool IsMeleeAttack(Action* action)
{
    return action != nullptr && action->IsA("Attack") && action->GetExecutor() != nullptr &&
           action->GetRange() < kMeleeReach;
}

CounterBlowActionModifier::CounterBlowActionModifier(Creature* blade, CounterBlowAction* stance, float damage,
                                                     float damageReduction, float moveAngle)
    : ActionModifier("CounterBlowActionModifier"), mBlade(blade), mStance(stance), mDamage(damage),
      mDamageReduction(damageReduction), mMoveAngle(moveAngle)
{
}

void CounterBlowActionModifier::StepBehind(Creature* attacker)
{
    // The distance between centres at which the two bodies just touch.
    const float contact = mBlade->GetRadius() + attacker->GetRadius();
    // Ten steps make up the whole move angle: 90 degrees are walked in steps of 9, to a side
    // picked at random.
    float step = mMoveAngle * 0.1f;
    if (RandomFraction() >= 0.5f)
    {
        step = -step;
    }
    // Points from the Shadowblade through the attacker, so the search starts from the spot
    // straight behind the attacker and turns away from there.
    Vector3 direction = attacker->mPosition - mBlade->mPosition;
    direction.y = 0.0f;
    const float length = Vec3Length(&direction);
    // An attacker on the very spot gives no side to step to: the Shadowblade
    // stays and faces it as it does.
    Vector3 chosen = mBlade->mPosition;
    if (length > 0.0f)
    {
        direction = direction * (1.0f / length);
        const float c = std::cos(step);
        const float s = std::sin(step);
        for (int i = 0; i < 10; ++i)
        {
            direction = Vector3(direction.x * c + direction.z * s, 0.0f, direction.z * c - direction.x * s);
            const Vector3 candidate = attacker->mPosition + direction * contact;
            if (mBlade->mWorld->IsWalkable(candidate))
            {
                // The loop goes on after a find, so the last walkable spot wins, the one turned
                // farthest. With the attacker 4 units ahead, a contact distance of 1 and a move
                // angle of 90 degrees, that is a spot at the attacker's side, if it is walkable.
                // With no walkable spot the Shadowblade stays where it is.
                chosen = candidate;
            }
        }
    }
    mBlade->PlayAnimationScriptByName("CounterBlowEffect", 1.0f);
    mBlade->SetPosition(chosen);
    Vector3 facing = attacker->mPosition - chosen;
    if (Vec3Length(&facing) > 0.0f)
    {
        mBlade->SetRotation(Creature::GetYawFromDirection(facing));
    }
    // Without this the Shadowblade would still be heading for its old destination after the jump.
    mBlade->SetDestination(chosen, false);
}

void CounterBlowActionModifier::OnAction(Creature*, int event, Action* action, void*)
{
    // The modifier stays attached until the stance's next Update, so the test for an ended stance
    // keeps a second hit in between from being countered too.
    if (event != MODIFIER_HIT_TAKEN || mStance == nullptr || mStance->HasEnded() || mBlade == nullptr ||
        !IsMeleeAttack(action))
    {
        return;
    }
    auto* attack = static_cast<Attack*>(action);
    Creature* attacker = attack->GetExecutor();
    attack->mHitFactor = 0.0f;
    Damage share = attack->GetDamage();
    // The reduction is a fraction: 0.3 lets 0.7 of the damage through. The clamp keeps a value
    // above 1 from turning the damage negative.
    share.Scale(1.0f - std::clamp(mDamageReduction, 0.0f, 1.0f));
    mBlade->TakeDamage(share, attacker, attack, nullptr);
    // Asked after the damage, which may have killed the Shadowblade. An attacker who is not its
    // current target is not struck back, but the hit still uses up the stance.
    if (mBlade->mTarget.Get() == attacker && mBlade->IsAlive() && mBlade->mWorld != nullptr)
    {
        StepBehind(attacker);
        if (mDamage > 0.0f)
        {
            Damage strike;
            strike.ClearAmounts();
            // Split evenly over the three components so that they add up to mDamage: 30 gives 10
            // each.
            const float third = mDamage / 3.0f;
            strike.mPhysical = Vector3(third, third, third);
            strike.mArmorPenetration = 0.0f;
            strike.mLethal = true;
            strike.mCritical = false;
            strike.mKind = DAMAGE_WEAPON;
            attacker->TakeDamage(strike, mBlade, mStance, nullptr);
        }
        mBlade->SetTarget(attacker, true);
        attacker->SetTarget(nullptr, false);
    }
    // One counter per stance.
    mStance->End(END_DONE);
}

CounterBlowAction::CounterBlowAction() : Action("CounterBlow"), mModifier(nullptr)
{
    mTargetKind = TARGET_SELF;
    mCooldownOnEnd = true;
}

CounterBlowAction::~CounterBlowAction()
{
    RemoveModifier();
}

Action* CounterBlowAction::Clone()
{
    auto* clone = new CounterBlowAction();
    CopyTo(*clone);
    return clone;
}

bool CounterBlowAction::CanUse(Creature* creature)
{
    // A second stance cannot be started while one is still playing.
    if (creature == nullptr || creature->HasPlayingAction("CounterBlow"))
    {
        return false;
    }
    return IsUsableWithMeleeWeapon(this, creature);
}

bool CounterBlowAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartWithOwnScript(*this, executor, target);
}

void CounterBlowAction::RemoveModifier()
{
    if (mModifier == nullptr)
    {
        return;
    }
    Creature* executor = GetExecutor();
    if (executor != nullptr && executor->HasActionModifier(mModifier))
    {
        executor->RemoveActionModifier(mModifier);
    }
    // Someone else may still hold the modifier; with a null stance its OnAction returns without
    // doing anything.
    mModifier->mStance = nullptr;
    mModifier->Release();
    mModifier = nullptr;
}

bool CounterBlowAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    // The client's copy plays until it is ended: by the server's word, or by
    // its creature leaving the client's world.
    if (!IsRunningOnServer())
    {
        return !mEnded;
    }
    const CounterBlow::Level* level = LevelOf(*this);
    // Without a level record the duration is 0 and no modifier is attached, so the stance ends as
    // soon as the cast time is over.
    const float duration = level != nullptr ? level->duration : 0.0f;
    ServerInterface* server = GetServer();
    if (!mEnded && HasPassed(mCastingTime) && level != nullptr && mModifier == nullptr)
    {
        mModifier = new CounterBlowActionModifier(executor, this, level->damage, level->percentDamageReduction,
                                                  level->moveAngle);
        executor->AddActionModifier(mModifier);
        if (server != nullptr)
        {
            server->SendActionCooldown(this, duration, duration);
        }
    }
    // With a cast of 0.5 and a duration of 3, an unused stance ends once 3.5 seconds have passed.
    if (!mEnded && mCastingTime + duration < mElapsed)
    {
        End(END_DONE);
    }
    // Reached by a stance that ran out just above as well as by one ended since the last update,
    // for example by its modifier after a counter.
    if (mEnded)
    {
        RemoveModifier();
        executor->StopAnimationScript("CounterBlow");
        if (server != nullptr)
        {
            server->SendActionEnded(executor, this);
            server->SendActionCooldown(this, 0.0f, 0.0f);
        }
    }
    return !mEnded;
}

std::span<const LevelKey<CounterBlow::Level>> CounterBlow::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damage", &Level::damage},
        {"percentDamageReduction", &Level::percentDamageReduction},
        {"duration", &Level::duration},
    };
    return kKeys;
}

void CounterBlow::ReadLevelRest(XMLNode& element, Level& level, int)
{
    level.moveAngle = element.GetAttributeFloat("moveAngle") * kRadiansPerDegree;
}

void CounterBlow::SetLevel(int level)
{
    Skill::SetLevel(level);
    // No values are copied here: the action reads them from its linked level record when it
    // attaches the modifier.
    BindAction<CounterBlowAction>(mAction);
}
