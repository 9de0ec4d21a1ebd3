// The equipment message: what a creature holds and wears, by item id.
#include "creatures/creature.h"
#include "creatures/item.h"
#include "server/packetType.h"
#include "server/server.h"
#include "util/string.h"

namespace
{
// The slots in the order the message carries them; -1 is the spare slot.
const int kMessageSlots[9] = {-1,
                              SLOT_BOOTS,
                              SLOT_BRACERS,
                              SLOT_HEAD,
                              SLOT_TORSO,
                              SLOT_WEAPON_LEFT_0,
                              SLOT_WEAPON_RIGHT_0,
                              SLOT_WEAPON_LEFT_1,
                              SLOT_WEAPON_RIGHT_1};

bool IsWeaponSlot(int slot)
{
    return slot >= SLOT_WEAPON_LEFT_0 && slot <= SLOT_WEAPON_RIGHT_1;
}

bool IsRightHand(int slot)
{
    return slot == SLOT_WEAPON_RIGHT_0 || slot == SLOT_WEAPON_RIGHT_1;
}

// The body slot an armor piece must name to be worn in a slot; -1 for a
// slot no armor goes in.
int ArmorSlotOf(int slot)
{
    switch (slot)
    {
    case SLOT_HEAD:
        return ARMOR_HEAD;
    case SLOT_TORSO:
        return ARMOR_TORSO;
    case SLOT_BOOTS:
        return ARMOR_BOOTS;
    case SLOT_BRACERS:
        return ARMOR_BRACERS;
    default:
        return -1;
    }
}

bool Fits(Item* item, int slot)
{
    if (IsWeaponSlot(slot))
    {
        return AsWeapon(item) != nullptr;
    }
    const Armor* armor = dynamic_cast<Armor*>(item);
    return armor != nullptr && armor->mSlot == ArmorSlotOf(slot);
}

bool IsTwoHanded(Item* item)
{
    const Weapon* weapon = AsWeapon(item);
    return weapon != nullptr && weapon->mTwoHand != nullptr &&
           (String::TextEqualsNoCase(weapon->mTwoHand, "yes") ||
            String::TextEqualsNoCase(weapon->mTwoHand, "optional"));
}

// The first carried item of the id that is not taken yet.
Item* FindUntaken(Creature* creature, const char* id, const Item* const* taken, int count)
{
    for (Item* item : creature->mItems)
    {
        if (item == nullptr || item->mId == nullptr || !String::TextEqualsNoCase(item->mId, id))
        {
            continue;
        }
        bool used = false;
        for (int i = 0; i < count; ++i)
        {
            used = used || taken[i] == item;
        }
        if (!used)
        {
            return item;
        }
    }
    return nullptr;
}
} // namespace

void WriteCreatureAppearance(Creature* creature, NetPacket* packet)
{
    packet->WriteUInt32(creature->mWorldId.GetValue());
    for (int slot : kMessageSlots)
    {
        const Item* item = slot < 0 ? creature->mSpareSlot : creature->mSlots[slot];
        packet->WriteString(item != nullptr && item->mId != nullptr ? item->mId : "");
    }
}

bool ReadCreatureAppearance(Creature* creature, NetPacket* packet, unsigned* refused)
{
    const char* ids[9];
    for (int i = 0; i < 9; ++i)
    {
        ids[i] = packet->ReadString();
    }
    if (packet->HasError())
    {
        return false;
    }
    Item* items[9] = {};
    const bool server = creature->IsRunningOnServer();
    unsigned misfits = 0;
    for (int i = 0; i < 9; ++i)
    {
        if (ids[i][0] == '\0')
        {
            continue;
        }
        if (!server)
        {
            // A client mirrors what the server decided.
            items[i] = creature->GetItem(ids[i]);
            continue;
        }
        // A client may only choose among its creature's own items, each
        // carried item in one place, and only where it fits: anything else
        // would add bonuses the creature cannot have. The one exception is
        // a two-handed weapon, which the message names in both hands of
        // its set.
        const int slot = kMessageSlots[i];
        Item* item = nullptr;
        if (IsRightHand(slot) && items[i - 1] != nullptr && IsTwoHanded(items[i - 1]) &&
            String::TextEqualsNoCase(items[i - 1]->mId, ids[i]))
        {
            item = items[i - 1];
        }
        else
        {
            item = FindUntaken(creature, ids[i], items, i);
        }
        if (item == nullptr || slot < 0 || !Fits(item, slot))
        {
            ++misfits;
            continue;
        }
        items[i] = item;
    }
    if (refused != nullptr)
    {
        *refused = misfits;
    }
    creature->mSpareSlot = items[0];
    for (int i = 1; i < 9; ++i)
    {
        creature->mSlots[kMessageSlots[i]] = items[i];
    }
    if (server)
    {
        // Two-handed weapons take both hands whatever the message said.
        creature->NormaliseWeaponSets();
    }
    creature->AttachWeapons(server);
    return true;
}

void Server::SendEquipment(Creature* creature)
{
    StartPacket(PACKET_SET_EQUIPMENT);
    WriteCreatureAppearance(creature, &mSendPacket);
    Broadcast(&mSendPacket);
}
