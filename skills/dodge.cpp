/*
 * Learning the skill attaches one modifier to its owner, which watches the hits the owner takes
 * and sets the hit factor of some to 0. Level changes rewrite the numbers of that same modifier,
 * so the time of the last dodge survives them.
 */
#include "skills/dodge.h"

#include "creatures/action.h"
#include "creatures/attack.h"
#include "creatures/creature.h"
#include "util/mathHelpers.h"
#include "util/string.h"
#include "world/serverInterface.h"
#include "world/world.h"

DodgeActionModifier::DodgeActionModifier() : ActionModifier("DodgeActionModifier") {}

void DodgeActionModifier::OnAction(Creature*, int event, Action* action, void*)
{
    // The name shuts out weapon skills, which have names of their own; the IsA test is what the
    // cast to Attack below relies on.
    if (event != MODIFIER_HIT_TAKEN || action == nullptr || !action->IsRunningOnServer() ||
        !String::TextEqualsNoCase(action->GetName(), "Attack") || !action->IsA("Attack"))
    {
        return;
    }
    Creature* defender = action->mTarget.GetCreature();
    if (defender == nullptr || defender->mWorld == nullptr)
    {
        return;
    }
    const double now = defender->mWorld->mTime;
    // All three comparisons are strict: with a cooldown of 2 and a dodge at 10, a hit at 12 still
    // lands, and stamina equal to the cost is not enough. The chance is rolled last, only when the
    // other two hold.
    if (!(now - mLastDodge > double(mCooldown)) || !(defender->mStamina.current > mStaminaCost) ||
        !(RandomFraction() < mChance))
    {
        return;
    }
    mLastDodge = now;
    static_cast<Attack*>(action)->mHitFactor = 0.0f;
    defender->mStamina.current = Clamp(defender->mStamina.current - mStaminaCost, 0.0f, defender->mStamina.maximum);
    defender->PlayAnimationScriptByName("Dodge", 1.0f);
    if (ServerInterface* server = defender->mWorld->GetServer())
    {
        server->SendCombatText(defender, defender, 0, "Dodge", false);
    }
}

Dodge::~Dodge()
{
    if (mModifier != nullptr)
    {
        mModifier->Release();
    }
}

std::span<const LevelKey<Dodge::Level>> Dodge::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"percentChance", &Level::percentChance},
        {"staminaCost", &Level::staminaCost},
        {"cooldown", &Level::cooldown},
    };
    return kKeys;
}

void Dodge::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (mModifier == nullptr)
    {
        mModifier = new DodgeActionModifier();
    }
    if (mOwner == nullptr)
    {
        return;
    }
    if (mLevel > 0)
    {
        // Raising a learned skill comes here again, and the modifier must not be attached twice.
        if (!mOwner->HasActionModifier(mModifier))
        {
            mOwner->AddActionModifier(mModifier);
        }
        const Level& values = mLevels[mLevel - 1];
        mModifier->mCooldown = values.cooldown;
        mModifier->mChance = values.percentChance;
        mModifier->mStaminaCost = values.staminaCost;
        return;
    }
    // A creature file lists the skill unlearned: nothing to take off then.
    if (mOwner->HasActionModifier(mModifier))
    {
        mOwner->RemoveActionModifier(mModifier);
    }
}
