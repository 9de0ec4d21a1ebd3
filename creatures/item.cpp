/*
 * Reads weapons and armor from item files and writes their tooltips. LoadFile and Load both lead
 * to LoadWithParents, which climbs the chain of inherited files and then runs the virtual LoadOwn
 * once per file, from the furthest parent down to the item's own file. All of these passes fill
 * the same object, so the Read helpers decide at each one whether a value is replaced, kept or
 * given its default. Derived values such as mArmor are worked out again on each pass, and the last
 * one counts.
 */
#include "creatures/item.h"

#include "platform/storage/storage.h"
#include "platform/system/debug.h"
#include "util/log.h"
#include "util/string.h"
#include "util/xmlDocument.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Deeper chains than this are refused: item files are content that anyone
// may change, and each level keeps a parsed document alive.
constexpr int kMaxInheritanceDepth = 8;

float ArmorShare(int slot)
{
    // Indexed by ArmorSlot. The first five shares add up to 1, so a full set of pieces with
    // absorption 50 gives 50 armor in total; back and other pieces give none.
    static const float kShares[] = {0.4f, 0.2f, 0.1f, 0.15f, 0.15f, 0.0f, 0.0f};
    return slot >= 0 && slot <= ARMOR_OTHER ? kShares[slot] : 0.0f;
}

int ArmorSlotFromType(const char* type)
{
    // The order must match ArmorSlot, because the index found is returned as the slot.
    static const char* const kTypes[] = {"torso", "legs", "boots", "bracers", "head", "back"};
    for (int i = 0; i < ARMOR_OTHER; ++i)
    {
        if (String::TextEquals(type, kTypes[i]))
        {
            return i;
        }
    }
    return ARMOR_OTHER;
}

void AppendHeader(String& text, const char* name)
{
    // Set discards whatever the text held, so the header has to be written before anything is
    // appended.
    text.Set("|cFFFFCC00");
    text.Append(name != nullptr ? name : "");
    text.Append("|cFFFFFFFF");
}

// The whole part of a value an item file gave, held within +-limit: the file
// may hold any number, an infinity or NaN (which shows as 0).
int WholePart(float value, int limit)
{
    // NaN fails both limit tests below and would reach the cast, which is undefined for it, as it
    // is for numbers beyond an int.
    if (value != value)
    {
        return 0;
    }
    if (value >= float(limit))
    {
        return limit;
    }
    if (value <= -float(limit))
    {
        return -limit;
    }
    return static_cast<int>(value);
}
} // namespace

Item::~Item()
{
    // Texts that were never set are null, which delete[] accepts.
    delete[] mId;
    delete[] mName;
    delete[] mFileName;
    delete[] mDescription;
    delete[] mIcon;
}

bool Item::IsUsableBy(Creature*)
{
    return true;
}

bool Item::CanEquip(Creature*)
{
    return false;
}

void Item::GetTooltip(String& text)
{
    text.Set("");
}

void Item::ReadText(XMLNode& node, const char* key, char*& current, const char* defaultValue)
{
    // An attribute that is present but empty still replaces the parent's text; the default is used
    // only when no file so far has set one.
    if (node.AttributeExists(key))
    {
        delete[] current;
        current = StringDuplicate(node.GetAttribute(key));
    }
    else if (current == nullptr && defaultValue != nullptr)
    {
        current = StringDuplicate(defaultValue);
    }
}

void Item::ReadFloat(XMLNode& node, const char* key, float& current, float defaultValue)
{
    if (node.AttributeExists(key))
    {
        current = node.GetAttributeFloat(key);
    }
    else if (current == 0.0f)
    {
        current = defaultValue;
    }
}

void Item::ReadInt(XMLNode& node, const char* key, int& current, int defaultValue)
{
    if (node.AttributeExists(key))
    {
        current = node.GetAttributeInt(key);
    }
    else if (current == 0)
    {
        current = defaultValue;
    }
}

void Item::LoadCommon(XMLNode& node)
{
    ReadText(node, "id", mId, nullptr);
    ReadText(node, "name", mName, nullptr);
    ReadText(node, "description", mDescription, nullptr);
    ReadInt(node, "value", mValue, 0);
    const char* icon = node.GetAttribute("icon");
    // Unlike the texts above, an empty icon attribute keeps the parent's icon. The test reads the
    // first character directly, so GetAttribute has to return a text for a missing attribute too.
    if (icon[0] != '\0')
    {
        delete[] mIcon;
        mIcon = StringDuplicate(icon);
    }
}

void Item::LoadOwn(XMLNode& node)
{
    LoadCommon(node);
}

bool Item::LoadFileInto(const char* path)
{
    XMLDocument document;
    // A failed load returns before any member is touched, so the item keeps what it had.
    if (path == nullptr || !document.Load(path))
    {
        LogError("Could not load the item file \"%s\"", path != nullptr ? path : "");
        return false;
    }
    delete[] mFileName;
    mFileName = StringDuplicate(path);
    // The entries after the first start as null, and LoadWithParents fills one for each parent it
    // enters.
    const char* chain[kMaxInheritanceDepth + 1] = {path};
    LoadWithParents(document, chain, 1);
    return true;
}

void Item::LoadWithParents(XMLNode& node, const char** chain, int depth)
{
    // A loaded document stands for its root element.
    XMLNode* root = &node;
    if (root->AttributeExists("inheritFrom"))
    {
        const char* parent = root->GetAttribute("inheritFrom");
        bool loops = false;
        for (int i = 0; i < depth; ++i)
        {
            // The first entry can be null when Load is called on an item without a file name.
            loops = loops || (chain[i] != nullptr && FileNameCompare(chain[i], parent));
        }
        // Lives in this call's frame because the recursive call reads from it; each level
        // therefore holds one document until it returns.
        XMLDocument parentDocument;
        if (loops)
        {
            LogError("The item file \"%s\" inherits from itself; its parents are not read", parent);
        }
        else if (depth >= kMaxInheritanceDepth)
        {
            LogError("The item file \"%s\" is inherited through more than %d files; it is not read", parent,
                     kMaxInheritanceDepth);
        }
        else if (!parentDocument.Load(parent))
        {
            OutputDebugText("ERROR");
        }
        else
        {
            chain[depth] = parent;
            LoadWithParents(parentDocument, chain, depth + 1);
            // Takes the parent off the chain again, which then lists just the files still being
            // read.
            chain[depth] = nullptr;
        }
    }
    // Runs after the parents so that this file's attributes win, and also when the parent was
    // refused or could not be loaded.
    LoadOwn(*root);
}

bool Armor::CanEquip(Creature*)
{
    return true;
}

void Armor::GetTooltip(String& text)
{
    char number[64];
    // The largest float has 39 digits before the point; with a sign and six decimals it still fits
    // into the buffer.
    std::snprintf(number, sizeof(number), "%f", double(mArmor));
    AppendHeader(text, mName);
    text.Append("\nArmor: ");
    text.Append(number);
    text.Append("\n");
}

bool Armor::LoadFile(const char* path)
{
    return LoadFileInto(path);
}

bool Armor::Load(XMLNode& node)
{
    // Putting the item's own file first catches a parent that leads back to it.
    const char* chain[kMaxInheritanceDepth + 1] = {mFileName};
    LoadWithParents(node, chain, 1);
    return true;
}

void Armor::LoadOwn(XMLNode& node)
{
    LoadCommon(node);
    // Plain text on purpose: a child file without a type wears nowhere,
    // whatever its parent said.
    mSlot = ArmorSlotFromType(node.GetAttribute("type"));
    ReadFloat(node, "absorption", mAbsorption, 0.0f);
    // Needs the slot and absorption from above. A parent's absorption of 50 with a child of type
    // "legs" gives 10.
    mArmor = mAbsorption * ArmorShare(mSlot);
}

Weapon::~Weapon()
{
    delete[] mSubType;
    delete[] mTwoHand;
    delete[] mMesh;
    delete[] mShaderDiffuse;
    delete[] mShaderNormal;
    delete[] mShaderSpecular;
    delete[] mProjectileSystem;
}

bool Weapon::CanEquip(Creature*)
{
    return true;
}

void Weapon::GetTooltip(String& text)
{
    // Everything but "no" counts as two-handed here, so an "optional" weapon shows its two-handed
    // values.
    const bool twoHanded = mTwoHand == nullptr || !String::TextEquals(mTwoHand, "no");
    const float damage = twoHanded ? mDamage2H : mDamage;
    const float speed = twoHanded ? mAttackSpeed2H : mAttackSpeed;
    char number[64];
    AppendHeader(text, mName);
    // The limits keep both numbers inside an int: the speed is capped at 100000000 because it is
    // multiplied by ten afterwards. A speed of 1.7 shows as 10.
    std::snprintf(number, sizeof(number), "%d", WholePart(damage, 1000000000));
    text.Append("\nDamage: ");
    text.Append(number);
    // The whole seconds of the speed factor, in tenths.
    std::snprintf(number, sizeof(number), "%d", WholePart(speed, 100000000) * 10);
    text.Append("\nAttackSpeed: ");
    text.Append(number);
    text.Append("\n");
}

bool Weapon::LoadFile(const char* path)
{
    return LoadFileInto(path);
}

bool Weapon::Load(XMLNode& node)
{
    const char* chain[kMaxInheritanceDepth + 1] = {mFileName};
    LoadWithParents(node, chain, 1);
    return true;
}

void Weapon::LoadOwn(XMLNode& node)
{
    LoadCommon(node);
    // Any other type leaves mType alone, so it stays melee or what a parent set. Armor differs:
    // its slot is set anew by each file.
    if (node.AttributeExists("type"))
    {
        const char* type = node.GetAttribute("type");
        if (String::TextEqualsNoCase(type, "ranged"))
        {
            mType = WEAPON_RANGED;
        }
        else if (String::TextEqualsNoCase(type, "shield"))
        {
            mType = WEAPON_SHIELD;
        }
    }
    ReadText(node, "subType", mSubType, "unknown");
    ReadText(node, "twoHand", mTwoHand, "no");
    ReadFloat(node, "attackSpeed", mAttackSpeed, 0.0f);
    ReadFloat(node, "damage", mDamage, 0.0f);
    ReadFloat(node, "attackSpeed2H", mAttackSpeed2H, 0.0f);
    ReadFloat(node, "damage2H", mDamage2H, 0.0f);
    ReadFloat(node, "percentBlockChance", mPercentBlockChance, 0.0f);
    ReadFloat(node, "damageAbsorb", mDamageAbsorb, 0.0f);
    // The one number here whose default is not 0: a weapon whose files give no range gets 1.
    ReadFloat(node, "range", mRange, 1.0f);
    ReadText(node, "mesh", mMesh, nullptr);
    ReadText(node, "shaderDiffuse", mShaderDiffuse, nullptr);
    ReadText(node, "shaderNormal", mShaderNormal, nullptr);
    ReadText(node, "shaderSpecular", mShaderSpecular, nullptr);
    ReadText(node, "projectileSystem", mProjectileSystem, nullptr);
}

Weapon* AsWeapon(Item* item)
{
    // mKind alone is not enough, since a plain Item also starts as kWeapon; the cast turns that
    // case into null.
    return item != nullptr && item->mKind == Item::kWeapon ? dynamic_cast<Weapon*>(item) : nullptr;
}
