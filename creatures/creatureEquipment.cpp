// The creature's equipment slots, the active weapon set and the weapon
// attachment after a change.
#include "app/log.h"
#include "creatures/creature.h"
#include "creatures/item.h"
#include "server/server.h"
#include "util/string.h"
#include "world/world.h"

#include <initializer_list>

namespace
{
struct SlotName
{
    const char* name;
    int slot;
};

const SlotName kArmorSlots[] = {
    {"torso", SLOT_TORSO}, {"boots", SLOT_BOOTS}, {"bracers", SLOT_BRACERS}, {"head", SLOT_HEAD}};
const SlotName kWeaponSlots[] = {{"weaponLeft0", SLOT_WEAPON_LEFT_0},
                                 {"weaponRight0", SLOT_WEAPON_RIGHT_0},
                                 {"weaponLeft1", SLOT_WEAPON_LEFT_1},
                                 {"weaponRight1", SLOT_WEAPON_RIGHT_1}};

int FindSlot(const SlotName* table, int count, const char* name)
{
    for (int i = 0; i < count; ++i)
    {
        if (String::TextEqualsNoCase(name, table[i].name))
        {
            return table[i].slot;
        }
    }
    return -1;
}

bool HandsAre(Item* item, const char* twoHand)
{
    const Weapon* weapon = AsWeapon(item);
    return weapon != nullptr && weapon->mTwoHand != nullptr && String::TextEqualsNoCase(weapon->mTwoHand, twoHand);
}

// A two-handed weapon fills both hands of its set; an optionally
// two-handed one takes a free hand.
void NormaliseWeaponSet(Item*& left, Item*& right)
{
    if (HandsAre(left, "yes"))
    {
        right = left;
    }
    else if (HandsAre(right, "yes"))
    {
        left = right;
    }
    else if (HandsAre(left, "optional") && right == nullptr)
    {
        right = left;
    }
    else if (HandsAre(right, "optional") && left == nullptr)
    {
        left = right;
    }
}
} // namespace

bool Creature::EquipItem(const char* slot, Item* item)
{
    if (item == nullptr || slot == nullptr)
    {
        return false;
    }
    if (item->mKind == Item::kArmor)
    {
        const int index = FindSlot(kArmorSlots, 4, slot);
        if (index < 0)
        {
            return false;
        }
        mSlots[index] = item;
        return true;
    }
    if (item->mKind != Item::kWeapon)
    {
        return false;
    }
    const int index = FindSlot(kWeaponSlots, 4, slot);
    if (index >= 0)
    {
        mSlots[index] = item;
    }
    NormaliseWeaponSets();
    return index >= 0;
}

void Creature::NormaliseWeaponSets()
{
    for (int set = 0; set < 2; ++set)
    {
        NormaliseWeaponSet(mSlots[SLOT_WEAPON_LEFT_0 + set], mSlots[SLOT_WEAPON_RIGHT_0 + set]);
    }
}

bool Creature::RemoveItemFromSlots(Item* item)
{
    bool removed = false;
    for (Item*& slot : mSlots)
    {
        if (slot == item)
        {
            slot = nullptr;
            removed = true;
        }
    }
    if (mSpareSlot == item)
    {
        mSpareSlot = nullptr;
        removed = true;
    }
    return removed;
}

Creature::ActiveWeapons Creature::GetActiveWeapons() const
{
    Item* left = mSlots[SLOT_WEAPON_LEFT_0 + mActiveWeaponSet];
    Item* right = mSlots[SLOT_WEAPON_RIGHT_0 + mActiveWeaponSet];
    ActiveWeapons weapons{right != nullptr ? right : left, nullptr};
    if (left != nullptr && right != nullptr && left != right)
    {
        weapons.second = left;
    }
    return weapons;
}

bool Creature::IsUnarmed() const
{
    return mSlots[SLOT_WEAPON_LEFT_0 + mActiveWeaponSet] == nullptr &&
           mSlots[SLOT_WEAPON_RIGHT_0 + mActiveWeaponSet] == nullptr;
}

bool Creature::HasSeparateHands() const
{
    return !IsUnarmed() &&
           mSlots[SLOT_WEAPON_LEFT_0 + mActiveWeaponSet] != mSlots[SLOT_WEAPON_RIGHT_0 + mActiveWeaponSet];
}

Item* Creature::GetItem(const char* id) const
{
    if (id == nullptr)
    {
        return nullptr;
    }
    for (Item* item : mItems)
    {
        if (item != nullptr && item->mId != nullptr && String::TextEqualsNoCase(item->mId, id))
        {
            return item;
        }
    }
    return nullptr;
}

void Creature::AttachWeapons(bool send)
{
    RecalculateAttributes();
    // The meshes in the hands, the idle script and the clients' copy of the
    // equipment all hang on the creature's model; without one there is
    // nothing to show or to tell.
    if (mModel == nullptr)
    {
        return;
    }
    SetPosition(mPosition);
    if (send && mWorldId.GetNumber() != WorldId::kNumberMask && IsRunningOnServer() && mWorld->GetServer() != nullptr)
    {
        mWorld->GetServer()->SendEquipment(this);
    }
}

Damage Creature::GetWeaponDamage(Item* item)
{
    const Weapon* weapon = AsWeapon(item);
    if (weapon == nullptr)
    {
        return MakeWeaponDamage(mAttributes[ATTRIBUTE_UNARMED_DAMAGE]);
    }
    return MakeWeaponDamage(weapon->mDamage2H != 0.0f ? weapon->mDamage2H : weapon->mDamage);
}

float Creature::GetAttackRating(Item*)
{
    return (mAttributes[ATTRIBUTE_ATTACK_RATING] + mBonuses.attackRatingFixed) * (1.0f + mBonuses.attackRatingPercent);
}

float Creature::GetWeaponAttackTime(Item* item)
{
    const Weapon* weapon = AsWeapon(item);
    const float speed =
        weapon == nullptr ? 0.0f : (weapon->mAttackSpeed2H != 0.0f ? weapon->mAttackSpeed2H : weapon->mAttackSpeed);
    return ::GetWeaponAttackTime(mAttributes[ATTRIBUTE_ATTACK_SPEED], mBonuses.attackSpeedPercent, weapon != nullptr,
                                 speed);
}

float Creature::GetAttackTime()
{
    const ActiveWeapons weapons = GetActiveWeapons();
    float time = GetWeaponAttackTime(weapons.first);
    if (weapons.second != nullptr)
    {
        const float second = GetWeaponAttackTime(weapons.second);
        time = second > time ? second : time;
    }
    return time < 0.0f ? 0.0f : time;
}

float Creature::GetAttackRange()
{
    const ActiveWeapons weapons = GetActiveWeapons();
    float reach = 1.0f;
    for (Item* item : {weapons.first, weapons.second})
    {
        if (const Weapon* weapon = AsWeapon(item); weapon != nullptr && weapon->mRange > reach)
        {
            reach = weapon->mRange;
        }
    }
    return reach + GetRadius();
}
