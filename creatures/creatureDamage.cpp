/*
 * Carries a hit on the server from raw damage to lost health, reactions and death. TakeDamage
 * works on its own copy of the damage and passes it through the attacker's bonuses, the shields,
 * the modifiers and the defence in that order, so a later stage sees what the earlier ones left.
 * Only then does it end actions and effects, pick a reaction, send the combat texts and change the
 * health. The converters at the top lay the creature's named bonus fields out by element for those
 * stages.
 */
#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "creatures/creatureController.h"
#include "creatures/damage.h"
#include "creatures/effect.h"
#include "creatures/item.h"
#include "util/random.h"
#include "util/string.h"
#include "world/gameMode.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cassert>
#include <cstring>
#include <initializer_list>

namespace
{
// Gives the attacker's fields in the form ApplyAttackerBonuses takes. An element added to the game
// needs a percentage and a fixed line here, and its three lines in IncomingResistances.
DamageBonuses OutgoingBonuses(const AttributeBonuses& b)
{
    DamageBonuses out;
    out.mPercent[ELEMENT_FIRE] = b.damageFirePercent;
    out.mPercent[ELEMENT_COLD] = b.damageColdPercent;
    out.mPercent[ELEMENT_MAGIC] = b.damageMagicPercent;
    out.mPercent[ELEMENT_POISON] = b.damagePoisonPercent;
    out.mPercent[ELEMENT_LIGHTNING] = b.damageLightningPercent;
    out.mPercent[ELEMENT_PHYSICAL] = b.damagePhysicalPercent;
    out.mFixed[ELEMENT_FIRE] = b.damageFireFixed;
    out.mFixed[ELEMENT_COLD] = b.damageColdFixed;
    out.mFixed[ELEMENT_MAGIC] = b.damageMagicFixed;
    out.mFixed[ELEMENT_POISON] = b.damagePoisonFixed;
    out.mFixed[ELEMENT_LIGHTNING] = b.damageLightningFixed;
    out.mFixed[ELEMENT_PHYSICAL] = b.damagePhysicalFixed;
    return out;
}

// Sensitivity, reduction and absorption stay in separate tables here; combining them, together
// with the armour, is left to ApplyDefence.
DamageResistances IncomingResistances(const AttributeBonuses& b)
{
    DamageResistances out;
    out.mSensitivity[ELEMENT_FIRE] = b.fireSensitivity;
    out.mSensitivity[ELEMENT_COLD] = b.coldSensitivity;
    out.mSensitivity[ELEMENT_MAGIC] = b.magicSensitivity;
    out.mSensitivity[ELEMENT_POISON] = b.poisonSensitivity;
    out.mSensitivity[ELEMENT_LIGHTNING] = b.lightningSensitivity;
    out.mSensitivity[ELEMENT_PHYSICAL] = b.physicalSensitivity;
    out.mReduction[ELEMENT_FIRE] = b.fireReduction;
    out.mReduction[ELEMENT_COLD] = b.coldReduction;
    out.mReduction[ELEMENT_MAGIC] = b.magicReduction;
    out.mReduction[ELEMENT_POISON] = b.poisonReduction;
    out.mReduction[ELEMENT_LIGHTNING] = b.lightningReduction;
    out.mReduction[ELEMENT_PHYSICAL] = b.physicalReduction;
    out.mAbsorption[ELEMENT_FIRE] = b.fireAbsorption;
    out.mAbsorption[ELEMENT_COLD] = b.coldAbsorption;
    out.mAbsorption[ELEMENT_MAGIC] = b.magicAbsorption;
    out.mAbsorption[ELEMENT_POISON] = b.poisonAbsorption;
    out.mAbsorption[ELEMENT_LIGHTNING] = b.lightningAbsorption;
    out.mAbsorption[ELEMENT_PHYSICAL] = b.physicalAbsorption;
    return out;
}

// A word or number over the defender: to the credited creature (a pet's
// master) when there is one, else to the attacker, each only when it is a
// player's; and to the defender's own player.
void SendCombatTexts(ServerInterface* server, Creature* defender, Creature* attacker, Creature* credited, int otherKind,
                     const char* text, bool critical)
{
    if (server == nullptr)
    {
        return;
    }
    // A credited creature displaces the attacker even when it is not a player's itself; the
    // attacker then gets no text.
    Creature* other = credited != nullptr ? credited : attacker;
    if (other != nullptr && other->mIsPlayer)
    {
        server->SendCombatText(other, defender, uint8_t(otherKind), text, critical);
    }
    if (defender->mIsPlayer)
    {
        // The defender's own text goes out with kind 0, whatever otherKind is.
        server->SendCombatText(defender, defender, 0, text, critical);
    }
}
} // namespace

// Rolls for one shield and, on success, changes the damage in place. The attacker must not be
// null: its position decides whether the hit came through the block arc.
bool Creature::TryShieldBlock(Damage& damage, Creature* attacker, Creature* credited, float shieldBlockChance,
                              float shieldAbsorb)
{
    if (!IsInBlockArc(GetDirection(), mPosition, attacker->mPosition))
    {
        return false;
    }
    const float roll = float(Rand15()) / 32768.0f;
    // The fixed bonus and the shield's own chance are added before the percentage scales them:
    // 0.05 and 0.15 with a percentage of 0.5 give 0.2 * 1.5 = 0.3.
    const float chance = (mBonuses.blockChanceFixed + shieldBlockChance) * (1.0f + mBonuses.blockChancePercent);
    if (!(roll < chance))
    {
        return false;
    }
    BlockDamage(damage, (mBonuses.shieldAbsorbFixed + shieldAbsorb) * (1.0f + mBonuses.shieldAbsorbPercent));
    SendCombatTexts(mWorld->GetServer(), this, attacker, credited, 0, "Blocked", false);
    PlayAnimationScriptByName("ShieldBlock", 1.0f);
    return true;
}

// Returns the damage as the stages left it, or an empty Damage when the creature is dead, removed
// or invulnerable. The total is not cut to the health that remained: 50 against 30 health still
// returns 50.
Damage Creature::TakeDamage(Damage damage, Creature* attacker, Action* action, Creature* credited)
{
    assert(IsRunningOnServer() && "IsRunningOnServer()");
    if (mState == STATE_DEAD || mRemovedTime != -1.0f || mInvulnerable > 0)
    {
        return Damage();
    }
    // Without this, a hit known only by its action would miss the executor's bonuses, the shield
    // test and the outgoing modifiers.
    if (attacker == nullptr && action != nullptr)
    {
        attacker = action->GetExecutor();
    }
    Damage d = damage;
    ServerInterface* server = mWorld->GetServer();

    if (attacker != nullptr)
    {
        ApplyAttackerBonuses(d, OutgoingBonuses(attacker->mBonuses));
    }

    // Only a weapon swing can be caught, by each shield in the hands in turn.
    if (d.mKind == DAMAGE_WEAPON && attacker != nullptr && action != nullptr &&
        std::strcmp(action->GetName(), "Attack") == 0)
    {
        // One item held in both hands appears once in the pair, so it rolls once. Two different
        // shields roll separately, the second on what the first left.
        const ActiveWeapons weapons = GetActiveWeapons();
        for (Item* item : {weapons.first, weapons.second})
        {
            const Weapon* shield = AsWeapon(item);
            if (shield != nullptr && shield->mType == WEAPON_SHIELD)
            {
                TryShieldBlock(d, attacker, credited, shield->mPercentBlockChance, shield->mDamageAbsorb);
            }
        }
    }

    if (action != nullptr && attacker != nullptr)
    {
        attacker->NotifyActionModifiers(MODIFIER_DAMAGE_OUT, action, &d);
    }

    ApplyDefence(d, IncomingResistances(mBonuses), mAttributes[ATTRIBUTE_ARMOR]);

    // From here the modifiers are given the damage after the defence, and the action may be null,
    // unlike in the outgoing call above.
    NotifyActionModifiers(MODIFIER_DAMAGE_IN, action, &d);
    if (attacker != nullptr)
    {
        attacker->NotifyActionModifiers(MODIFIER_DAMAGE_DEALT, action, &d);
    }

    // Damage of other kinds skips this whole block: it changes the health without ending anything,
    // showing a reaction or sending a number.
    if (d.mKind == DAMAGE_WEAPON || d.mKind == DAMAGE_DIRECT)
    {
        const float total = d.Total();
        for (unsigned i = 0; i < mPlayingActions.Size(); ++i)
        {
            Action* clone = mPlayingActions[i];
            if ((total > 0.0f && clone->mEndsOnDamage) || (total <= 0.0f && clone->mEndsOnHarmlessHit))
            {
                // Early means before the later of the two times: with a casting time longer than
                // kRefundWindow, the whole cast still counts as interrupted.
                const bool early = clone->mElapsed < kRefundWindow || clone->mElapsed < clone->mCastingTime;
                clone->End(early ? END_INTERRUPTED : END_DONE);
            }
        }
        if (d.mKind == DAMAGE_WEAPON)
        {
            for (Effect* effect : mEffects)
            {
                if (effect->mEndsOnHit || (total > 0.0f && effect->mEndsOnDamage))
                {
                    // Effects are only marked here, so the list does not change while it is being
                    // walked.
                    effect->mFinished = true;
                }
            }
        }
        if (total > 0.0f)
        {
            bool interrupts = false;
            // Must run before the subtraction below, since the reaction is chosen from the health
            // the creature had when it was hit.
            const char* name = GetDamageReactionScript(total, mHealth.current, d.mLethal, &interrupts);
            if (interrupts)
            {
                InterruptActions("HighDamage");
            }
            // Creatures need not have every degree of reaction; the plain one
            // stands in, and only its absence is worth a warning.
            AnimationScript* reaction = GetAnimationScript(name, false);
            if (reaction == nullptr)
            {
                reaction = GetAnimationScript("Damaged", true);
            }
            // Several hits in one tick show one reaction: it is already
            // starting and has not yet run.
            const bool starting =
                reaction != nullptr && reaction->IsStarting() && GetPlayingScripts().Contains(reaction);
            if (reaction != nullptr && reaction->GetOwner() != nullptr && !starting)
            {
                PlayAnimationScript(reaction, 1.0f);
            }
        }
        String number;
        FormatDamageNumber(total, number);
        SendCombatTexts(server, this, attacker, credited, 1, number.GetText(), d.mCritical);
    }

    mHealth.current -= d.Total();
    // A negative total raises the health, so the upper limit is needed as well as the lower one.
    if (mHealth.current > mHealth.maximum)
    {
        mHealth.current = mHealth.maximum;
    }
    if (mHealth.current < 0.0f)
    {
        mHealth.current = 0.0f;
    }

    // A hit that is not lethal can bring the health to zero and leave the creature alive; the next
    // lethal one kills it unless it heals.
    if (mHealth.current <= 0.0f && d.mLethal)
    {
        Die();
        if (mTarget.Get() != nullptr)
        {
            SetTarget(nullptr, true);
        }
        if (mOrderAction != nullptr)
        {
            ClearOrder();
        }
        if (mWorld->mGameMode != nullptr)
        {
            mWorld->mGameMode->OnCreatureKilled(this, credited != nullptr ? credited : attacker, action);
        }
    }
    else if (d.mKind == DAMAGE_WEAPON && action != nullptr && mController != nullptr)
    {
        mController->OnAttacked(action);
    }
    return d;
}
