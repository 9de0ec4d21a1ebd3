/*
 * Checks how a creature's carried items end up in its body, hand and spare slots, and how those
 * slots travel in the equipment message. The two Make helpers put items into the creature's
 * carried list without equipping them; a test then fills slots through EquipItem, by reading a
 * message, or by writing mSlots directly. Direct writes skip the normalising that EquipItem does,
 * so they can set up states such as a two-hander in one hand. The last test is separate from items
 * and covers how a team change selects the body.
 */
#include "support/actionTestSupport.h"

#include "creatures/creatureModel.h"
#include "creatures/item.h"
#include "creatures/team.h"
#include "server/packetType.h"

namespace
{
// The twoHand text takes "yes", "no" or "optional", and case does not matter: "Yes" on the
// greatsword still fills both hands.
Weapon* MakeWeapon(Creature* creature, const char* id, const char* twoHand, int type = WEAPON_MELEE)
{
    Weapon* weapon = new Weapon();
    weapon->mId = StringDuplicate(id);
    weapon->mTwoHand = StringDuplicate(twoHand);
    weapon->mType = type;
    creature->mItems.Add(weapon);
    return weapon;
}

// Slot defaults to the torso, so the cloak made further down is torso armor too, whatever its id
// says.
Armor* MakeArmor(Creature* creature, const char* id, float armor, int slot = ARMOR_TORSO)
{
    Armor* piece = new Armor();
    piece->mId = StringDuplicate(id);
    piece->mArmor = armor;
    piece->mSlot = slot;
    creature->mItems.Add(piece);
    return piece;
}

class Equipment : public ActionFixture
{
protected:
    Item* Slot(int slot) const { return mCreature->mSlots[slot]; }
};
} // namespace

TEST_F(Equipment, WeaponSetsAreNormalised)
{
    Creature* c = mCreature;
    Weapon* greatsword = MakeWeapon(c, "greatsword", "Yes");
    Weapon* dagger = MakeWeapon(c, "dagger", "no");
    Weapon* staff = MakeWeapon(c, "staff", "optional");
    Weapon* axe = MakeWeapon(c, "axe", "no");

    // A two-hander fills both hands; a one-hander in the other hand is
    // taken back out at once.
    EXPECT_TRUE(c->EquipItem("weaponRight0", greatsword));
    EXPECT_EQ(Slot(SLOT_WEAPON_LEFT_0), greatsword);
    // True means the slot takes this kind of item, not that the item stays there: the dagger is
    // accepted, yet the greatsword holds both hands afterwards.
    EXPECT_TRUE(c->EquipItem("weaponLeft0", dagger));
    EXPECT_EQ(Slot(SLOT_WEAPON_LEFT_0), greatsword);
    EXPECT_EQ(Slot(SLOT_WEAPON_RIGHT_0), greatsword);

    // An optional two-hander takes a free hand, but not an occupied one.
    EXPECT_TRUE(c->EquipItem("WEAPONLEFT1", staff));
    EXPECT_EQ(Slot(SLOT_WEAPON_RIGHT_1), staff);
    c->mSlots[SLOT_WEAPON_LEFT_1] = nullptr;
    // Written directly so that the right hand is already occupied when the staff is equipped on
    // the left.
    c->mSlots[SLOT_WEAPON_RIGHT_1] = axe;
    EXPECT_TRUE(c->EquipItem("weaponLeft1", staff));
    EXPECT_EQ(Slot(SLOT_WEAPON_LEFT_1), staff);
    EXPECT_EQ(Slot(SLOT_WEAPON_RIGHT_1), axe);

    // An unknown slot changes no slot but still normalises both sets.
    c->mSlots[SLOT_WEAPON_LEFT_0] = nullptr;
    c->mSlots[SLOT_WEAPON_RIGHT_0] = staff;
    EXPECT_FALSE(c->EquipItem("weaponLeft2", dagger));
    EXPECT_EQ(Slot(SLOT_WEAPON_LEFT_0), staff);
}

TEST_F(Equipment, ArmorGoesOnTheBodyByName)
{
    Armor* mail = MakeArmor(mCreature, "mail", 20.0f);
    Weapon* sword = MakeWeapon(mCreature, "sword", "no");
    EXPECT_TRUE(mCreature->EquipItem("TORSO", mail));
    EXPECT_EQ(Slot(SLOT_TORSO), mail);
    // The armor's own mSlot must match the named slot. A refused call returns false and leaves the
    // slots as they were, which the torso and left hand checks below confirm.
    EXPECT_FALSE(mCreature->EquipItem("legs", mail));
    EXPECT_FALSE(mCreature->EquipItem("weaponLeft0", mail));
    EXPECT_FALSE(mCreature->EquipItem("torso", sword));
    EXPECT_EQ(Slot(SLOT_TORSO), mail);
    EXPECT_EQ(Slot(SLOT_WEAPON_LEFT_0), nullptr);

    EXPECT_TRUE(mCreature->RemoveItemFromSlots(mail));
    EXPECT_EQ(Slot(SLOT_TORSO), nullptr);
    // The result tells whether the item was in a slot, so removing it a second time gives false.
    EXPECT_FALSE(mCreature->RemoveItemFromSlots(mail));
}

TEST_F(Equipment, ActiveWeaponSetQueries)
{
    Creature* c = mCreature;
    Weapon* sword = MakeWeapon(c, "sword", "no");
    Weapon* shield = MakeWeapon(c, "shield", "no", WEAPON_SHIELD);
    Weapon* bow = MakeWeapon(c, "bow", "yes", WEAPON_RANGED);
    // Each row gives the two hands of the active set and the expected answers. With shield left
    // and sword right, the sword comes first; a lone weapon comes first from either hand. The bow
    // in both hands is one weapon, so second is null and the hands are not separate.
    const struct
    {
        Item* left;
        Item* right;
        Item* first;
        Item* second;
        bool unarmed;
        bool separate;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, true, false},
        {shield, sword, sword, shield, false, true},
        {sword, nullptr, sword, nullptr, false, true},
        {nullptr, sword, sword, nullptr, false, true},
        {bow, bow, bow, nullptr, false, false},
    };
    for (const auto& k : cases)
    {
        // The inactive set never counts.
        c->mActiveWeaponSet = 1;
        c->mSlots[SLOT_WEAPON_LEFT_1] = k.left;
        c->mSlots[SLOT_WEAPON_RIGHT_1] = k.right;
        // The sword in set 0 would make the first row, with both active hands empty, count as
        // armed if the inactive set were looked at.
        c->mSlots[SLOT_WEAPON_LEFT_0] = sword;
        const Creature::ActiveWeapons weapons = c->GetActiveWeapons();
        EXPECT_EQ(weapons.first, k.first);
        EXPECT_EQ(weapons.second, k.second);
        EXPECT_EQ(c->IsUnarmed(), k.unarmed);
        EXPECT_EQ(c->HasSeparateHands(), k.separate);
    }
    // After the last row the shield is in no slot, so the lookup has to search the carried items.
    // It ignores case.
    EXPECT_EQ(c->GetItem("SHIELD"), shield);
    EXPECT_EQ(c->GetItem("spear"), nullptr);
}

TEST_F(Equipment, AppearanceMessageRoundTrip)
{
    Creature* c = mCreature;
    Weapon* sword = MakeWeapon(c, "sword", "no");
    Weapon* shield = MakeWeapon(c, "shield", "no", WEAPON_SHIELD);
    Armor* mail = MakeArmor(c, "mail", 20.0f);
    c->mSlots[SLOT_WEAPON_RIGHT_0] = sword;
    c->mSlots[SLOT_WEAPON_LEFT_0] = shield;
    c->mSlots[SLOT_TORSO] = mail;
    mServer.SendEquipment(c);

    const auto sent = SentOfType(PACKET_SET_EQUIPMENT);
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<uint8_t>& bytes = sent[0].bytes;
    EXPECT_EQ(ReadU32(bytes, 1), c->mWorldId.GetValue());
    // Byte 0 is the message type and bytes 1 to 4 the creature's id, so the item names start at
    // byte 5.
    const std::string payload(bytes.begin() + 5, bytes.end());
    // Nine zero-terminated ids: four empty ones, then torso, left 0, right 0, left 1 and right 1.
    // That is 4 + 5 + 7 + 6 + 2 = 24 bytes. The length is passed explicitly because the text
    // starts with a zero, which would otherwise end the string at once.
    EXPECT_EQ(payload, std::string("\0\0\0\0mail\0shield\0sword\0\0\0", 24));

    // A client creature mirrors the message as it stands.
    World clientWorld(World::kClient);
    Creature* mirror = new Creature(&clientWorld);
    // The message carries ids, not items, so the mirror needs its own items with the same ids to
    // resolve them.
    Weapon* mirrorSword = MakeWeapon(mirror, "sword", "no");
    Weapon* mirrorShield = MakeWeapon(mirror, "shield", "no", WEAPON_SHIELD);
    Armor* mirrorMail = MakeArmor(mirror, "mail", 20.0f);
    NetPacket packet;
    packet.SetBytes(bytes.data(), unsigned(bytes.size()));
    // The id has to be read first, as ReadCreatureAppearance expects the packet to be positioned
    // at the first item name.
    EXPECT_EQ(packet.ReadUInt32(), c->mWorldId.GetValue());
    EXPECT_TRUE(ReadCreatureAppearance(mirror, &packet));
    EXPECT_EQ(mirror->mSlots[SLOT_WEAPON_RIGHT_0], mirrorSword);
    EXPECT_EQ(mirror->mSlots[SLOT_WEAPON_LEFT_0], mirrorShield);
    EXPECT_EQ(mirror->mSlots[SLOT_TORSO], mirrorMail);
    EXPECT_FLOAT_EQ(mirror->mAttributes[ATTRIBUTE_ARMOR], 20.0f) << "re-attaching recalculates";
    mirror->Release();
}

TEST_F(Equipment, ServerTakesOnlyWhatFitsFromAClient)
{
    Creature* c = mCreature;
    Weapon* sword = MakeWeapon(c, "sword", "no");
    Weapon* greatsword = MakeWeapon(c, "greatsword", "yes");
    Armor* mail = MakeArmor(c, "mail", 20.0f);
    MakeArmor(c, "cloak", 30.0f);
    // The mail starts on the head and must end up on the torso alone, which shows that the message
    // replaces the slots rather than adding to them.
    c->mSlots[SLOT_HEAD] = mail;

    // Spare slot: an armor for its bonus; boots: a sword; torso: mail;
    // hands: a two-hander with a one-hander beside it, and an item the
    // creature does not carry.
    NetPacket packet;
    for (const char* id : {"cloak", "sword", "", "", "mail", "sword", "greatsword", "nothing", ""})
    {
        packet.WriteString(id);
    }
    packet.MarkReceived();
    EXPECT_TRUE(ReadCreatureAppearance(c, &packet));
    EXPECT_EQ(c->mSpareSlot, nullptr);
    EXPECT_EQ(Slot(SLOT_BOOTS), nullptr);
    EXPECT_EQ(Slot(SLOT_HEAD), nullptr);
    EXPECT_EQ(Slot(SLOT_TORSO), mail);
    EXPECT_EQ(Slot(SLOT_WEAPON_LEFT_0), greatsword);
    EXPECT_EQ(Slot(SLOT_WEAPON_RIGHT_0), greatsword);
    EXPECT_EQ(Slot(SLOT_WEAPON_LEFT_1), nullptr);
    // Exactly the mail's 20: the cloak's 30 would make it 50 if the spare slot had accepted it.
    EXPECT_FLOAT_EQ(c->mAttributes[ATTRIBUTE_ARMOR], 20.0f);
    (void)sword;

    // A short message changes nothing.
    NetPacket shortPacket;
    // One id where nine are expected, so the read fails and the torso keeps its mail.
    shortPacket.WriteString("sword");
    shortPacket.MarkReceived();
    EXPECT_FALSE(ReadCreatureAppearance(c, &shortPacket));
    EXPECT_EQ(Slot(SLOT_TORSO), mail);
}

TEST_F(Equipment, TheTeamPicksTheBodyNamedAfterIt)
{
    Team* light = mWorld.GetTeam("Light");
    Team* dark = mWorld.GetTeam("Dark");
    const char* ids[] = {nullptr, "light", "DARK", "dark"};
    for (const char* id : ids)
    {
        Body* body = new Body();
        // The first body has no id, so matching a team name must cope with null.
        body->mId = id != nullptr ? StringDuplicate(id) : nullptr;
        mCreature->mBodies.Add(body);
    }
    mCreature->mCurrentBody = mCreature->mBodies[0];
    mCreature->SetTeam(dark);
    // Both "DARK" and "dark" match the team without regard to case, at index 2 and 3, and the
    // later one wins.
    EXPECT_EQ(mCreature->mCurrentBody, mCreature->mBodies[3]) << "the last match stays";
    // Moved off the dark body by hand, so that a second selection for the same team would show.
    mCreature->mCurrentBody = mCreature->mBodies[0];
    mCreature->SetTeam(dark);
    EXPECT_EQ(mCreature->mCurrentBody, mCreature->mBodies[0]) << "the same team changes nothing";
    mCreature->SetTeam(light);
    EXPECT_EQ(mCreature->mCurrentBody, mCreature->mBodies[1]);
}
