// The equipment message: what a creature holds and wears, by item id.
#include "creatures/creature.h"
#include "creatures/item.h"
#include "server/packetType.h"
#include "server/server.h"
#include "util/log.h"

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

bool ReadCreatureAppearance(Creature* creature, NetPacket* packet)
{
    const char* ids[9];
    for (int i = 0; i < 9; ++i)
    {
        ids[i] = packet->ReadString();
    }
    if (packet->HasError())
    {
        LogWarning("The equipment message is short; the equipment stays as it was");
        return false;
    }
    Item* items[9];
    for (int i = 0; i < 9; ++i)
    {
        items[i] = ids[i][0] != '\0' ? creature->GetItem(ids[i]) : nullptr;
    }
    const bool server = creature->IsRunningOnServer();
    if (server)
    {
        // A client may only choose among its creature's own items, and only
        // where they fit: anything else would add bonuses the creature
        // cannot have.
        for (int i = 0; i < 9; ++i)
        {
            const int slot = kMessageSlots[i];
            if (items[i] == nullptr)
            {
                continue;
            }
            const bool fits =
                slot >= 0 && (IsWeaponSlot(slot) ? items[i]->mKind == Item::kWeapon : items[i]->mKind == Item::kArmor);
            if (!fits)
            {
                LogWarning("The equipment message puts the item \"%s\" where it does not fit; the slot stays empty",
                           ids[i]);
                items[i] = nullptr;
            }
        }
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
