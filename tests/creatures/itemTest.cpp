/*
 * Loads weapons and armour from small XML files and checks the fields that result, then checks the
 * tooltip texts. The loading tests write their files into the items folder of a scratch game
 * folder and load them by paths relative to its root. A file may name a parent in inheritFrom; the
 * parent's attributes then serve where the file gives none of its own, with exceptions that the
 * tests pin down. The tooltip tests need no files and fill in the fields directly.
 */
#include "creatures/item.h"
#include "support/scratchGameFolder.h"
#include "util/string.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace
{
class Items : public testing::Test
{
protected:
    void SetUp() override { mFolder = MakeScratchGameFolder("items"); }
    // The stream is a temporary, so the file is flushed and closed before the next LoadFile reads
    // it. Writing a name again replaces the earlier file, which the armour test uses to reload
    // piece.xml for each case.
    void Write(const char* name, const std::string& text) { std::ofstream(mFolder / "items" / name) << text; }
    std::filesystem::path mFolder;
};
} // namespace

TEST_F(Items, ChildWeaponKeepsWhatItsParentSetAndOverridesTheRest)
{
    Write("sword.xml", R"(<weapon id="sword" name="Sword" damage="30" attackSpeed="1.5" range="0"
        mesh="sword.msh" twoHand="optional" subType="blade" icon="icons.dds,0,0,48,48" value="7"/>)");
    // Gives only an id and a damage, so everything else checked on this weapon has to come from
    // sword.xml or from a default.
    Write("fineSword.xml", R"(<weapon inheritFrom="items/sword.xml" id="fineSword" damage="42"/>)");
    Write("dullSword.xml", R"(<weapon inheritFrom="items/sword.xml" damage="0" range="2.5"/>)");

    Weapon fine;
    ASSERT_TRUE(fine.LoadFile("items/fineSword.xml"));
    EXPECT_STREQ(fine.mId, "fineSword");
    EXPECT_STREQ(fine.mName, "Sword");
    // Reading the parent on the way must not leave the parent's path here.
    EXPECT_STREQ(fine.mFileName, "items/fineSword.xml");
    EXPECT_STREQ(fine.mIcon, "icons.dds,0,0,48,48");
    EXPECT_EQ(fine.mValue, 7);
    EXPECT_FLOAT_EQ(fine.mDamage, 42.0f);
    EXPECT_FLOAT_EQ(fine.mAttackSpeed, 1.5f);
    EXPECT_STREQ(fine.mMesh, "sword.msh");
    EXPECT_STREQ(fine.mTwoHand, "optional");
    EXPECT_STREQ(fine.mSubType, "blade");
    // The parent's range of 0 counts as unset.
    EXPECT_FLOAT_EQ(fine.mRange, 1.0f);

    Weapon dull;
    ASSERT_TRUE(dull.LoadFile("items/dullSword.xml"));
    // Damage and range treat 0 differently: a damage of 0 in the file replaces the inherited 30,
    // while a range of 0 falls back to 1.
    EXPECT_FLOAT_EQ(dull.mDamage, 0.0f) << "the file's own 0 stands";
    EXPECT_FLOAT_EQ(dull.mRange, 2.5f);
    // The file has no id, so even the id is inherited.
    EXPECT_STREQ(dull.mId, "sword");
}

TEST_F(Items, WeaponDefaultsAndTypes)
{
    Write("plain.xml", R"(<weapon id="plain"/>)");
    Write("bow.xml", R"(<weapon id="bow" type="Ranged" projectileSystem="arrow.ps"/>)");
    Write("shield.xml", R"(<weapon id="shield" type="shield" percentBlockChance="0.3" damageAbsorb="12"/>)");
    Write("oddBow.xml", R"(<weapon inheritFrom="items/bow.xml" type="club"/>)");

    Weapon plain;
    ASSERT_TRUE(plain.LoadFile("items/plain.xml"));
    EXPECT_EQ(plain.mType, WEAPON_MELEE);
    EXPECT_STREQ(plain.mSubType, "unknown");
    EXPECT_STREQ(plain.mTwoHand, "no");
    EXPECT_FLOAT_EQ(plain.mRange, 1.0f);
    // Mesh and name have no default text and stay null, unlike the sub type and the two-hand text;
    // code that reads them must expect that.
    EXPECT_EQ(plain.mMesh, nullptr);
    EXPECT_EQ(plain.mName, nullptr);

    Weapon bow, shield, oddBow;
    ASSERT_TRUE(bow.LoadFile("items/bow.xml"));
    ASSERT_TRUE(shield.LoadFile("items/shield.xml"));
    ASSERT_TRUE(oddBow.LoadFile("items/oddBow.xml"));
    EXPECT_EQ(bow.mType, WEAPON_RANGED);
    EXPECT_STREQ(bow.mProjectileSystem, "arrow.ps");
    EXPECT_EQ(shield.mType, WEAPON_SHIELD);
    EXPECT_FLOAT_EQ(shield.mPercentBlockChance, 0.3f);
    EXPECT_FLOAT_EQ(shield.mDamageAbsorb, 12.0f);
    EXPECT_EQ(oddBow.mType, WEAPON_RANGED) << "an unknown type keeps the inherited one";

    Weapon missing;
    EXPECT_FALSE(missing.LoadFile("items/none.xml"));
    // A load that fails leaves the file name unset.
    EXPECT_EQ(missing.mFileName, nullptr);
}

TEST_F(Items, ArmorSlotsAndShares)
{
    // Armour is the absorption times a share for the slot. With an absorption of 50 the torso's
    // 0.4 gives 20, the legs' 0.2 gives 10, the boots' 0.1 gives 5, bracers and head at 0.15 give
    // 7.5, and the back gives 0. Slot names must match in case: "Torso" counts as other.
    const struct
    {
        const char* type;
        int slot;
        float armor;
    } cases[] = {
        {"torso", ARMOR_TORSO, 20.0f},    {"legs", ARMOR_LEGS, 10.0f}, {"boots", ARMOR_BOOTS, 5.0f},
        {"bracers", ARMOR_BRACERS, 7.5f}, {"head", ARMOR_HEAD, 7.5f},  {"back", ARMOR_BACK, 0.0f},
        {"Torso", ARMOR_OTHER, 0.0f},     {"", ARMOR_OTHER, 0.0f},
    };
    for (const auto& c : cases)
    {
        Write("piece.xml", std::string("<armor type=\"") + c.type + "\" absorption=\"50\"/>");
        Armor piece;
        ASSERT_TRUE(piece.LoadFile("items/piece.xml")) << c.type;
        EXPECT_EQ(piece.mSlot, c.slot) << c.type;
        EXPECT_FLOAT_EQ(piece.mArmor, c.armor) << c.type;
        EXPECT_EQ(piece.mKind, Item::kArmor);
    }
}

TEST_F(Items, ChildArmorWithoutTypeWearsNowhere)
{
    Write("mail.xml", R"(<armor id="mail" type="torso" absorption="50"/>)");
    Write("oldMail.xml", R"(<armor inheritFrom="items/mail.xml" name="Old mail"/>)");
    Armor piece;
    ASSERT_TRUE(piece.LoadFile("items/oldMail.xml"));
    EXPECT_FLOAT_EQ(piece.mAbsorption, 50.0f);
    // The slot is taken from the file's own type alone, so the parent's torso does not carry over.
    // The inherited absorption of 50 then meets the share of no slot, and the armour is 0.
    EXPECT_EQ(piece.mSlot, ARMOR_OTHER);
    EXPECT_FLOAT_EQ(piece.mArmor, 0.0f);
}

TEST_F(Items, BrokenParentsAreSkippedAndTheFileStillLoads)
{
    // A missing parent, a file naming itself, and a loop through two files
    // (in another letter case): each loads from its own attributes.
    Write("orphan.xml", R"(<weapon inheritFrom="items/gone.xml" id="orphan" damage="5"/>)");
    Write("self.xml", R"(<weapon inheritFrom="items/self.xml" id="self" damage="6"/>)");
    Write("a.xml", R"(<weapon inheritFrom="items/b.xml" id="a" damage="7"/>)");
    Write("b.xml", R"(<weapon inheritFrom="ITEMS/A.xml" id="b" attackSpeed="2"/>)");
    const struct
    {
        const char* file;
        const char* id;
        float damage;
        float attackSpeed;
    } cases[] = {{"items/orphan.xml", "orphan", 5, 0}, {"items/self.xml", "self", 6, 0}, {"items/a.xml", "a", 7, 2}};
    // The loop is cut only where it comes back to its start, so a.xml still takes the attack speed
    // of 2 from b.xml. The other two have no usable parent and keep 0.
    for (const auto& c : cases)
    {
        Weapon weapon;
        ASSERT_TRUE(weapon.LoadFile(c.file)) << c.file;
        EXPECT_STREQ(weapon.mId, c.id);
        EXPECT_FLOAT_EQ(weapon.mDamage, c.damage) << c.file;
        EXPECT_FLOAT_EQ(weapon.mAttackSpeed, c.attackSpeed) << c.file;
    }
}

TEST_F(Items, LongInheritanceChainsAreCut)
{
    // Each file is a parent of the previous one; past the depth limit the
    // remaining ancestors are not read.
    for (int i = 0; i < 12; ++i)
    {
        // File c0 has the value 1 and the parent c1, c1 has the value 2 and the parent c2, and so
        // on up to c11, whose parent is c12.
        Write(("c" + std::to_string(i) + ".xml").c_str(), "<weapon inheritFrom=\"items/c" + std::to_string(i + 1) +
                                                              ".xml\" value=\"" + std::to_string(i + 1) + "\"/>");
    }
    Write("c12.xml", R"(<weapon damage="99"/>)");
    Weapon weapon;
    ASSERT_TRUE(weapon.LoadFile("items/c0.xml"));
    // The nearest value wins, so c0 keeps its own 1. The damage of 99 stands only in c12, twelve
    // steps up, and must not arrive.
    EXPECT_EQ(weapon.mValue, 1);
    EXPECT_FLOAT_EQ(weapon.mDamage, 0.0f);
}

TEST(ItemTooltips, ArmorAndWeaponTexts)
{
    Armor armor;
    armor.mName = StringDuplicate("Mail");
    armor.mArmor = 20.0f;
    // Starts with a text to show that GetTooltip replaces what the string held instead of
    // appending.
    String text("old");
    armor.GetTooltip(text);
    EXPECT_STREQ(text.GetText(), "|cFFFFCC00Mail|cFFFFFFFF\nArmor: 20.000000\n");

    Weapon sword;
    sword.mName = StringDuplicate("Sword");
    sword.mTwoHand = StringDuplicate("no");
    sword.mDamage = 30.9f;
    sword.mAttackSpeed = 1.5f;
    sword.mDamage2H = 50.0f;
    sword.mAttackSpeed2H = 2.0f;
    sword.GetTooltip(text);
    // Both numbers lose their fraction, the speed before it is multiplied by ten: 30.9 shows as
    // 30, and 1.5 becomes 1 and then 10, not 15.
    EXPECT_STREQ(text.GetText(), "|cFFFFCC00Sword|cFFFFFFFF\nDamage: 30\nAttackSpeed: 10\n");
    // The field is a plain pointer to an array, so the old text is freed by hand before a new one
    // takes its place.
    delete[] sword.mTwoHand;
    sword.mTwoHand = StringDuplicate("optional");
    sword.GetTooltip(text);
    // With "optional" the two-handed numbers are shown: 50, and 2.0 times ten.
    EXPECT_STREQ(text.GetText(), "|cFFFFCC00Sword|cFFFFFFFF\nDamage: 50\nAttackSpeed: 20\n");

    Item base;
    base.GetTooltip(text);
    // A plain item has no text of its own, but it still clears the weapon's text left in the
    // string.
    EXPECT_STREQ(text.GetText(), "");
}

// An item file may give any number: the tooltip shows it held to what its
// whole numbers can carry, and NaN as 0.
TEST(ItemTooltips, NumbersBeyondAWholeNumberAreHeld)
{
    struct Case
    {
        float damage, speed;
        const char* text;
    };
    const Case cases[] = {
        {2.1e25f, 1e20f, "Damage: 1000000000\nAttackSpeed: 1000000000\n"},
        {-1e30f, -3e9f, "Damage: -1000000000\nAttackSpeed: -1000000000\n"},
        {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
         "Damage: 0\nAttackSpeed: 1000000000\n"},
    };
    for (const Case& c : cases)
    {
        Weapon weapon;
        weapon.mTwoHand = StringDuplicate("no");
        weapon.mDamage = c.damage;
        weapon.mAttackSpeed = c.speed;
        String text;
        weapon.GetTooltip(text);
        // The weapon has no name, so nothing stands between the two colour marks; a null name must
        // not stop the rest of the text.
        EXPECT_STREQ(text.GetText(), (std::string("|cFFFFCC00|cFFFFFFFF\n") + c.text).c_str()) << c.damage;
    }
}
