// Reads outside bytes as the equipment message (20) of a creature, the way a
// client's message reaches the server and the server's reaches a client. On
// a server the creature only ever wears its own items where they fit; on a
// client it wears its own items as told; a short message changes nothing.
#include "creatures/creature.h"
#include "creatures/item.h"
#include "fuzz/fuzzServer.h"
#include "platform/net/netPacket.h"
#include "platform/net/netServerInterface.h"
#include "server/server.h"
#include "util/string.h"
#include "world/world.h"

#include <cstdint>
#include <cstring>

using FuzzSupport::Check;
// The reader tells the clients on a server.
using FuzzSupport::SilentNetServer;

namespace
{
Weapon* AddWeapon(Creature* creature, const char* id, const char* twoHand, int type)
{
    Weapon* weapon = new Weapon();
    weapon->mId = StringDuplicate(id);
    weapon->mTwoHand = StringDuplicate(twoHand);
    weapon->mType = type;
    creature->mItems.Add(weapon);
    return weapon;
}

void AddArmor(Creature* creature, const char* id, int slot)
{
    Armor* armor = new Armor();
    armor->mId = StringDuplicate(id);
    armor->mSlot = slot;
    armor->mAbsorption = 10.0f;
    creature->mItems.Add(armor);
}

void AddItems(Creature* creature)
{
    AddWeapon(creature, "sword", "no", WEAPON_MELEE);
    AddWeapon(creature, "greatsword", "yes", WEAPON_MELEE);
    AddWeapon(creature, "staff", "optional", WEAPON_MELEE);
    AddWeapon(creature, "bow", "yes", WEAPON_RANGED);
    AddWeapon(creature, "shield", "no", WEAPON_SHIELD);
    AddArmor(creature, "helm", ARMOR_HEAD);
    AddArmor(creature, "mail", ARMOR_TORSO);
    AddArmor(creature, "boots", ARMOR_BOOTS);
}

bool Owns(const Creature* creature, const Item* item)
{
    for (const Item* own : creature->mItems)
    {
        if (own == item)
        {
            return true;
        }
    }
    return false;
}

struct Scene
{
    explicit Scene(int mode) : world(mode)
    {
        server.mNet = &net;
        server.mWorld = &world;
        if (mode == World::kServer)
        {
            world.SetServer(&server);
        }
        creature = new Creature(&world);
        AddItems(creature);
        world.AddObject(creature);
        creature->Release();
    }
    ~Scene()
    {
        world.RemoveObject(creature);
        world.SetServer(nullptr);
    }

    SilentNetServer net;
    Server server;
    World world;
    Creature* creature;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
    {
        return 0;
    }
    // The first byte picks the side; the rest is the message after its type.
    const int mode = (data[0] & 1) != 0 ? World::kServer : World::kClient;
    Scene scene(mode);
    Creature* creature = scene.creature;
    Item* before[SLOT_COUNT];
    std::memcpy(before, creature->mSlots, sizeof(before));
    Item* spareBefore = creature->mSpareSlot;

    NetPacket packet(20);
    packet.WriteData(data + 1, unsigned(size - 1));
    packet.MarkReceived();
    if (!ReadCreatureAppearance(creature, &packet))
    {
        Check(std::memcmp(before, creature->mSlots, sizeof(before)) == 0 && creature->mSpareSlot == spareBefore);
        return 0;
    }
    Check(creature->mSpareSlot == nullptr || Owns(creature, creature->mSpareSlot));
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
    {
        const Item* item = creature->mSlots[slot];
        Check(item == nullptr || Owns(creature, item));
        if (mode == World::kServer && item != nullptr)
        {
            const bool weaponSlot = slot <= SLOT_WEAPON_RIGHT_1;
            Check(weaponSlot == (item->mKind == Item::kWeapon));
        }
    }
    if (mode == World::kServer)
    {
        Check(creature->mSpareSlot == nullptr);
    }
    return 0;
}
