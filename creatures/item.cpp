#include "creatures/item.h"

#include "util/string.h"

#include <cstdio>

Item::~Item()
{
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

bool Armor::CanEquip(Creature*)
{
    return true;
}

void Armor::GetTooltip(String& text)
{
    char number[64];
    std::snprintf(number, sizeof(number), "%f", double(mArmor));
    text.Set("|cFFFFCC00");
    text.Append(mName != nullptr ? mName : "");
    text.Append("|cFFFFFFFF");
    text.Append("\nArmor: ");
    text.Append(number);
    text.Append("\n");
}
