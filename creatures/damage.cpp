/*
 * Carries one blow from the attacker's numbers to the amount that reaches the defender, as
 * operations on a plain Damage value that is changed in place. A blow can pass through
 * ApplyAttackerBonuses, ApplyDefence and BlockDamage, and its Total then feeds the reaction script
 * and the floating number. The five elements are reached by index through Element, while the
 * physical vector is handled beside each of those loops. The remaining functions answer separate
 * combat questions: block arc, share of a swing that lands, and swing time.
 */
#include "creatures/damage.h"

#include "util/random.h"

#include <cmath>
#include <cstdio>

Damage::Damage()
    : mFire(0.0f), mCold(0.0f), mMagic(0.0f), mPoison(0.0f), mLightning(0.0f), mArmorPenetration(0.0f), mLethal(true),
      mCritical(false), mPhysical(0.0f, 0.0f, 0.0f), mKind(DAMAGE_WEAPON)
{
}

void Damage::Scale(float factor)
{
    mFire *= factor;
    mCold *= factor;
    mMagic *= factor;
    mPoison *= factor;
    mLightning *= factor;
    mPhysical *= factor;
}

void Damage::AddPhysical(float amount)
{
    const float third = amount * (1.0f / 3.0f);
    mPhysical += Vector3(third, third, third);
}

float Damage::Total() const
{
    return mFire + mCold + mMagic + mPoison + mLightning + mPhysical.x + mPhysical.y + mPhysical.z;
}

void Damage::ClearAmounts()
{
    mFire = 0.0f;
    mCold = 0.0f;
    mMagic = 0.0f;
    mPoison = 0.0f;
    mLightning = 0.0f;
    mPhysical = Vector3(0.0f, 0.0f, 0.0f);
}

float& Damage::Element(int element)
{
    // Only indexes 0 to 3 are matched by name and everything else reaches lightning,
    // ELEMENT_PHYSICAL included. Callers therefore stop their loops at ELEMENT_LIGHTNING and treat
    // mPhysical themselves.
    switch (element)
    {
    case ELEMENT_FIRE:
        return mFire;
    case ELEMENT_COLD:
        return mCold;
    case ELEMENT_MAGIC:
        return mMagic;
    case ELEMENT_POISON:
        return mPoison;
    default:
        return mLightning;
    }
}

float Damage::Element(int element) const
{
    // Casting const away is harmless here, because the other overload only picks a member and
    // writes nothing.
    return const_cast<Damage*>(this)->Element(element);
}

void ApplyAttackerBonuses(Damage& damage, const DamageBonuses& bonuses)
{
    // Percentages come first so that they do not enlarge the fixed amounts: 100 fire with 0.2
    // percent and 10 fixed gives 130, not 132.
    for (int element = 0; element < ELEMENT_LIGHTNING + 1; ++element)
    {
        damage.Element(element) *= 1.0f + bonuses.mPercent[element];
    }
    damage.mPhysical *= 1.0f + bonuses.mPercent[ELEMENT_PHYSICAL];
    if (damage.mKind == DAMAGE_PURE)
    {
        return;
    }
    for (int element = 0; element < ELEMENT_LIGHTNING + 1; ++element)
    {
        damage.Element(element) += bonuses.mFixed[element];
    }
    const float third = bonuses.mFixed[ELEMENT_PHYSICAL] * (1.0f / 3.0f);
    damage.mPhysical += Vector3(third, third, third);
}

void ApplyDefence(Damage& damage, const DamageResistances& resistances, float armor)
{
    auto factor = [&resistances](int element)
    {
        // The two factors are bounded separately and then multiplied: sensitivity 0.5 with
        // reduction 0.2 gives 1.5 * 0.8 = 1.2. A negative sensitivity counts as none, and a
        // reduction above 1 removes the kind entirely instead of turning it negative.
        const float sensitivity = std::fmax(1.0f, 1.0f + resistances.mSensitivity[element]);
        const float reduction = std::fmax(0.0f, 1.0f - resistances.mReduction[element]);
        return sensitivity * reduction;
    };
    for (int element = 0; element < ELEMENT_LIGHTNING + 1; ++element)
    {
        damage.Element(element) *= factor(element);
    }
    damage.mPhysical *= factor(ELEMENT_PHYSICAL);

    if (damage.mKind != DAMAGE_PURE)
    {
        // With 50 armor and half of it penetrated the share is 50 * 0.005 * 0.5 = 0.125, so 87.5 %
        // of the physical damage remains.
        const float armorShare = armor * 0.005f * std::fmax(0.0f, 1.0f - damage.mArmorPenetration);
        damage.mPhysical *= 1.0f - armorShare;
    }

    // Absorption is taken from what the factors left, so its full value counts: 40 fire halved to
    // 20 and then absorbed by 5 leaves 15.
    damage.mPhysical.SubtractEvenly(resistances.mAbsorption[ELEMENT_PHYSICAL]);
    for (int element = 0; element < ELEMENT_LIGHTNING + 1; ++element)
    {
        damage.Element(element) -= resistances.mAbsorption[element];
    }

    // Armor above 200 points gives a negative factor; no part of a blow may
    // heal the defender.
    if (damage.mPhysical.x + damage.mPhysical.y + damage.mPhysical.z < 0.0f)
    {
        damage.mPhysical = Vector3(0.0f, 0.0f, 0.0f);
    }
    for (int element = 0; element < ELEMENT_LIGHTNING + 1; ++element)
    {
        if (damage.Element(element) < 0.0f)
        {
            damage.Element(element) = 0.0f;
        }
    }
}

void BlockDamage(Damage& damage, float absorb)
{
    const float total = damage.Total();
    if (absorb >= total)
    {
        damage.ClearAmounts();
        return;
    }
    // A blow with nothing in it (and a shield whose absorption is negative)
    // has nothing to scale; the ratio would be 0 / 0.
    if (total <= 0.0f)
    {
        return;
    }
    // Scaling keeps the mix of kinds: 20 absorbed from a total of 80 multiplies every amount by
    // 0.75.
    damage.Scale((total - absorb) / total);
}

bool IsInBlockArc(const Vector3& defenderForward, const Vector3& defenderPosition, const Vector3& attackerPosition)
{
    Vector3 toAttacker = attackerPosition - defenderPosition;
    // Height is dropped before measuring, so an attacker straight above or below has length 0 and
    // counts as having no direction.
    toAttacker.y = 0.0f;
    const float length = std::sqrt(toAttacker.x * toAttacker.x + toAttacker.z * toAttacker.z);
    // Written as a negation so that a NaN length is refused too; the division below needs a
    // positive, finite length.
    if (!(length > 0.0f) || !std::isfinite(length))
    {
        return false;
    }
    toAttacker /= length;
    float dot = defenderForward.x * toAttacker.x + defenderForward.y * toAttacker.y + defenderForward.z * toAttacker.z;
    // Rounding can push the product of two unit vectors slightly past 1, where acos returns NaN
    // and the comparison would turn a frontal blow into an unblocked one.
    dot = dot < -1.0f ? -1.0f : (dot > 1.0f ? 1.0f : dot);
    return std::acos(dot) < 1.5707964f;
}

const char* GetDamageReactionScript(float total, float health, bool lethal, bool* interrupts)
{
    *interrupts = total >= 100.0f;
    // Tested before the thresholds, so even a blow of 10 is a killing blow against 8 health. A
    // non-lethal one falls through and is graded by its size.
    if (total >= health && lethal)
    {
        return "DamagedKillingBlow";
    }
    if (total < 35.1f)
    {
        return "DamagedLight";
    }
    if (total < 70.0f)
    {
        return "Damaged";
    }
    return "DamagedSevere";
}

void FormatDamageNumber(float total, String& out)
{
    // Totals beyond what an int holds are shown at its end rather than as a
    // value the conversion makes up.
    int whole;
    // Only NaN differs from itself; it has to be caught first, as it would fail both range tests
    // and reach the cast.
    if (!(total == total))
    {
        // The limits used below are the largest floats that still fit an int, since the next float
        // up is 2147483648.
        whole = 0;
    }
    else if (total >= 2147483520.0f)
    {
        whole = 2147483647;
    }
    else if (total <= -2147483520.0f)
    {
        // One short of the lowest int, because negating that one for the text would overflow.
        whole = -2147483647;
    }
    else
    {
        whole = int(total);
    }
    char text[16];
    snprintf(text, sizeof(text), "%d", -whole);
    out.Set(text);
}

float RollDamageFactor(float attackRating, float defenceRating)
{
    // Attack 100 against defence 400 gives q = 0.5 and a draw between 0.25 and 0.75. Attack 400
    // against 100 gives q = 2, where the caps leave a draw between 0.9 and 1.
    float q = std::sqrt(attackRating) / std::sqrt(defenceRating);
    // Ratings of zero or below have no meaningful ratio: no attack rating is
    // the weakest swing, no defence the strongest.
    if (!(q == q))
    {
        q = 0.0f;
    }
    const float high = std::fmin(q + 0.25f, 1.0f);
    float low = q - 0.25f;
    low = low < 0.0f ? 0.0f : (low > 0.9f ? 0.9f : low);
    const float r = low + float(Rand15()) * (high - low) / 32768.0f;
    // With q = 0 the range is 0 to 0.25, so this floor turns every such draw into exactly 0.25.
    return std::fmax(r, 0.25f);
}

float GetWeaponAttackTime(float attackSpeedTotal, float attackSpeedPercent, bool armed, float weaponAttackSpeed)
{
    float speed = 1.0f + attackSpeedPercent;
    // The clamp also keeps the divisor positive, however large a slow is. A total of 2, a weapon
    // speed of 1.5 and a bonus of 0.5 give 3 / 1.5 = 2.
    speed = speed < 0.25f ? 0.25f : (speed > 4.0f ? 4.0f : speed);
    if (!armed)
    {
        return attackSpeedTotal / speed;
    }
    return weaponAttackSpeed * attackSpeedTotal / speed;
}

Damage MakeWeaponDamage(float base)
{
    // The constructor's defaults make this a lethal, non-critical weapon hit without armor
    // penetration.
    Damage damage;
    const float third = base * (1.0f / 3.0f);
    damage.mPhysical = Vector3(third, third, third);
    if (third * 3.0f < 0.0f)
    {
        damage.mPhysical = Vector3(0.0f, 0.0f, 0.0f);
    }
    return damage;
}
