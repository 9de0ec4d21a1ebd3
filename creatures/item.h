#pragma once

class Creature;
class String;
class XMLNode;

// A piece of equipment a creature carries and owns (not counted): a weapon
// or an armor piece, described by an item file. A file may name another in
// "inheritFrom"; the parent is read into the same object first, and the
// file's own attributes then override what the parent set.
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

    // The keys every item file shares: id, name, description, value, icon.
    void LoadCommon(XMLNode& node);

    // Owned texts, null when not set.
    char* mId = nullptr;
    char* mName = nullptr;
    char* mFileName = nullptr;
    char* mDescription = nullptr;
    char* mIcon = nullptr;
    int mKind = kWeapon;
    int mValue = 0;

    // Readers that keep what a parent file set when the attribute is
    // missing: a text that is there, a number that is not 0.
    static void ReadText(XMLNode& node, const char* key, char*& current, const char* defaultValue);
    static void ReadFloat(XMLNode& node, const char* key, float& current, float defaultValue);
    static void ReadInt(XMLNode& node, const char* key, int& current, int defaultValue);

protected:
    // Reads the file into this object; false when it cannot be loaded.
    bool LoadFileInto(const char* path);
    // Runs the item's own reading on node after the parent chain. chain
    // holds the files being read, outermost first, so that a file that
    // inherits from itself (directly or through others) is refused instead
    // of read forever.
    void LoadWithParents(XMLNode& node, const char** chain, int depth);
    // Base: the common keys.
    virtual void LoadOwn(XMLNode& node);
};

// The body slots of armor pieces, from the file's "type".
enum ArmorSlot
{
    ARMOR_TORSO = 0,
    ARMOR_LEGS = 1,
    ARMOR_BOOTS = 2,
    ARMOR_BRACERS = 3,
    ARMOR_HEAD = 4,
    ARMOR_BACK = 5,
    ARMOR_OTHER = 6,
};

// A worn piece; its armor adds to the wearer's armor total.
class Armor : public Item
{
public:
    Armor() { mKind = kArmor; }
    bool CanEquip(Creature* creature) override;
    void GetTooltip(String& text) override;

    // False when the file cannot be loaded; otherwise the file name is kept
    // and the root element read.
    bool LoadFile(const char* path);
    // Always true.
    bool Load(XMLNode& node);

    // The body slot (ArmorSlot); 6 for none of the known ones.
    int mSlot = ARMOR_OTHER;
    float mAbsorption = 0.0f;
    // The absorption times the slot's share.
    float mArmor = 0.0f;

protected:
    void LoadOwn(XMLNode& node) override;
};

enum WeaponType
{
    WEAPON_MELEE = 0,
    WEAPON_RANGED = 1,
    WEAPON_SHIELD = 2,
};

// A melee weapon, a bow or a shield.
class Weapon : public Item
{
public:
    Weapon() { mKind = kWeapon; }
    ~Weapon() override;
    bool CanEquip(Creature* creature) override;
    void GetTooltip(String& text) override;

    bool LoadFile(const char* path);
    bool Load(XMLNode& node);

    int mType = WEAPON_MELEE;
    float mRange = 0.0f;
    char* mSubType = nullptr;
    // "no", "yes" or "optional".
    char* mTwoHand = nullptr;
    // A factor of the swing time.
    float mAttackSpeed = 0.0f;
    float mDamage = 0.0f;
    // Used instead of the one-handed values whenever not 0.
    float mAttackSpeed2H = 0.0f;
    float mDamage2H = 0.0f;
    // Shields: the chance 0..1 to block and the amount a block takes off.
    float mPercentBlockChance = 0.0f;
    float mDamageAbsorb = 0.0f;
    // Drawn in the hand.
    char* mMesh = nullptr;
    char* mShaderDiffuse = nullptr;
    char* mShaderNormal = nullptr;
    char* mShaderSpecular = nullptr;
    // The particle system of a ranged weapon's projectile.
    char* mProjectileSystem = nullptr;

protected:
    void LoadOwn(XMLNode& node) override;
};

// The weapon behind an item pointer, or null when it is no weapon.
Weapon* AsWeapon(Item* item);
