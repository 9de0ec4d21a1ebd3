#pragma once

class Creature;
class String;

// A piece of equipment a creature carries and owns (not counted): a weapon
// or an armor piece. Loading from item files comes with the item files'
// own work; this is what the attribute rules and the equipment slots use.
class Item
{
public:
    static constexpr int kWeapon = 0;
    static constexpr int kArmor = 2;

    Item() = default;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;
    // Frees the texts.
    virtual ~Item();
    // Every item answers true.
    virtual bool IsUsableBy(Creature* creature);
    // The base item cannot be equipped; armor and weapons can.
    virtual bool CanEquip(Creature* creature);
    // Replaces the text; empty for the base item.
    virtual void GetTooltip(String& text);

    // Owned texts, null when not set.
    char* mId = nullptr;
    char* mName = nullptr;
    char* mFileName = nullptr;
    char* mDescription = nullptr;
    char* mIcon = nullptr;
    int mKind = kWeapon;
    int mValue = 0;
};

// A worn piece; its armor adds to the wearer's armor total.
class Armor : public Item
{
public:
    Armor() { mKind = kArmor; }
    bool CanEquip(Creature* creature) override;
    void GetTooltip(String& text) override;

    // The body slot (ArmorSlot); 6 for none of the known ones.
    int mSlot = 6;
    float mAbsorption = 0.0f;
    // The absorption times the slot's share.
    float mArmor = 0.0f;
};
