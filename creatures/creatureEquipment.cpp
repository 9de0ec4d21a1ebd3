// The creature's equipment slots, the active weapon set and the weapon
// attachment after a change.
#include "creatures/creature.h"
#include "creatures/creatureModel.h"
#include "creatures/item.h"
#include "platform/graphics/geometry.h"
#include "platform/rigging/model.h"
#include "platform/rigging/skeleton.h"
#include "util/log.h"
#include "util/string.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <initializer_list>

namespace
{
struct SlotName
{
    const char* name;
    int slot;
};

// The names a creature file may give in an item's "equipped" attribute, compared without regard to
// case. EquipItem passes the table length as a literal 4, so a new row needs that count changed
// too.
const SlotName kArmorSlots[] = {
    {"torso", SLOT_TORSO}, {"boots", SLOT_BOOTS}, {"bracers", SLOT_BRACERS}, {"head", SLOT_HEAD}};
const SlotName kWeaponSlots[] = {{"weaponLeft0", SLOT_WEAPON_LEFT_0},
                                 {"weaponRight0", SLOT_WEAPON_RIGHT_0},
                                 {"weaponLeft1", SLOT_WEAPON_LEFT_1},
                                 {"weaponRight1", SLOT_WEAPON_RIGHT_1}};

// Gives -1 for an unknown name, which callers must test before indexing mSlots.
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
    // The order settles conflicts: with a "yes" weapon in both hands the left one wins and the
    // right hand's item is overwritten. An "optional" weapon never pushes another item out.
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

// Only fills slots; meshes and attributes follow when AttachWeapons is called. An item already in
// the slot is overwritten, not deleted. False means a null argument, an unknown slot name or an
// item that is neither armour nor weapon.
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
    // Needed after each weapon change so that a two-handed weapon is found in both slots of its
    // set, which is how the rest of the code recognises one.
    NormaliseWeaponSets();
    return index >= 0;
}

void Creature::NormaliseWeaponSets()
{
    for (int set = 0; set < 2; ++set)
    {
        // Relies on the slot numbers of the second set following directly on those of the first,
        // for the left and the right hand alike. The mActiveWeaponSet lookups below rest on the
        // same layout.
        NormaliseWeaponSet(mSlots[SLOT_WEAPON_LEFT_0 + set], mSlots[SLOT_WEAPON_RIGHT_0 + set]);
    }
}

// Goes through all slots instead of stopping at the first match, because a two-handed weapon sits
// in two of them. The item itself is not deleted and stays in mItems.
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

// The right hand comes first, and the left takes its place when the right is empty. The second
// entry is set only for two different items, so a two-handed weapon is counted once by loops over
// the pair.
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

// True also when just one hand is filled, since an item and an empty slot differ; false for a
// two-handed weapon and for empty hands.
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

// Brings the body, the attributes and the clients in line with the slots, and so belongs after any
// change to them. Without a model only the attributes are recalculated, and nothing is animated or
// sent.
void Creature::AttachWeapons(bool send)
{
    if (mModel == nullptr)
    {
        RecalculateAttributes();
        return;
    }
    Skeleton* skeleton = mModel->mModel != nullptr ? mModel->mModel->GetSkeleton() : nullptr;
    Bone* right = skeleton != nullptr ? skeleton->GetBone("WeaponRight") : nullptr;
    Bone* left = skeleton != nullptr ? skeleton->GetBone("WeaponLeft") : nullptr;
    if (IsRunningOnClient() && right != nullptr)
    {
        // The meshes of the last attachment go first, from every body.
        for (Body* body : mBodies)
        {
            // The index moves on only when a part is kept: after RemoveAt the same position holds
            // a part not yet looked at.
            for (unsigned i = 0; i < body->mParts.Size();)
            {
                BodyPart* part = body->mParts[i];
                if (part->mAttachedItem && (part->mBone == right || part->mBone == left))
                {
                    body->mParts.RemoveAt(i);
                    delete part;
                    continue;
                }
                ++i;
            }
        }
        Item* l = mSlots[SLOT_WEAPON_LEFT_0 + mActiveWeaponSet];
        Item* r = mSlots[SLOT_WEAPON_RIGHT_0 + mActiveWeaponSet];
        if (r != nullptr && r == l)
        {
            // A bow is held in the left hand, any other two-hander in the right.
            const Weapon* weapon = AsWeapon(r);
            AttachWeaponMesh(r, weapon != nullptr && weapon->mType == WEAPON_RANGED && left != nullptr ? left : right);
        }
        else if (r != nullptr)
        {
            AttachWeaponMesh(r, right);
            if (l != nullptr)
            {
                AttachWeaponMesh(l, left != nullptr ? left : right);
            }
        }
        else if (l != nullptr)
        {
            // A lone left-hand weapon is drawn on the right bone.
            AttachWeaponMesh(l, right);
        }
    }
    // Comes after the client block and outside it, because a server needs the attributes of the
    // new equipment too.
    RecalculateAttributes();
    if (IsAlive())
    {
        // The idle script again, armed or not; the controller switches back to
        // walking on its next step.
        mBaseAnimationState = 2;
        PlayIdleAnimation();
    }
    SetPosition(mPosition);
    if (send && mWorldId.GetNumber() != WorldId::kNumberMask && IsRunningOnServer() && mWorld->GetServer() != nullptr)
    {
        mWorld->GetServer()->SendEquipment(this);
    }
}

// The new part belongs to the current body once it is added; until then it must be deleted here.
// Items without a mesh name are skipped.
void Creature::AttachWeaponMesh(Item* item, Bone* bone)
{
    const Weapon* weapon = AsWeapon(item);
    if (weapon == nullptr || weapon->mMesh == nullptr || weapon->mMesh[0] == '\0' || mCurrentBody == nullptr)
    {
        return;
    }
    BodyPart* part = new BodyPart();
    // This mark is what lets the next AttachWeapons tell the part from the creature's own meshes
    // on the same bones and remove it.
    part->mAttachedItem = true;
    part->mBone = bone;
    if (!LoadBodyPartMesh(this, part, weapon->mMesh, weapon->mShaderDiffuse, weapon->mShaderNormal, "",
                          weapon->mShaderSpecular, false))
    {
        delete part;
        return;
    }
    mCurrentBody->mParts.Add(part);
    if (IsRunningOnClient() && part->mMesh != nullptr)
    {
        const float radius = CalculateBoundingSphere(part->mMesh);
        // Keeps the largest radius seen so far; a smaller weapon does not bring it down here.
        mAttachmentRadius = radius > mAttachmentRadius ? radius : mAttachmentRadius;
    }
}

// The two-handed figure is preferred whenever it is not zero: mDamage 8 with mDamage2H 12 gives
// 12. Anything that is not a weapon falls back to the unarmed attribute.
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
    // For example, a rating of 100 with 20 fixed and 0.1 percent bonus gives 120 * 1.1 = 132. The
    // item has no influence.
    return (mAttributes[ATTRIBUTE_ATTACK_RATING] + mBonuses.attackRatingFixed) * (1.0f + mBonuses.attackRatingPercent);
}

float Creature::GetWeaponAttackTime(Item* item)
{
    const Weapon* weapon = AsWeapon(item);
    const float speed =
        weapon == nullptr ? 0.0f : (weapon->mAttackSpeed2H != 0.0f ? weapon->mAttackSpeed2H : weapon->mAttackSpeed);
    // The leading :: is required: it picks the free function, where the plain name would find this
    // member.
    return ::GetWeaponAttackTime(mAttributes[ATTRIBUTE_ATTACK_SPEED], mBonuses.attackSpeedPercent, weapon != nullptr,
                                 speed);
}

// With two weapons the slower one sets the pace: 1.2 and 0.8 give 1.2. A negative result becomes
// zero.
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

// The longer weapon counts, but never less than 1, and the creature's own radius is added: ranges
// 0.5 and 2.5 with a radius of 0.5 give 3.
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
