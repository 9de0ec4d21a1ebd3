// Loads outside bytes as an item file, the way a mod's weapon or armor piece
// reaches the program, as both kinds, over a parent file of our own that it
// may inherit from (or name itself, or a chain back to itself). Loading stays
// finite and either fails or gives an item whose tooltip can be written.
#include "creatures/item.h"
#include "fuzz/fuzzSupport.h"
#include "util/string.h"

#include <cstdint>
#include <cstring>
#include <filesystem>

using FuzzSupport::Check;

namespace
{
bool MakeScratchFolder()
{
    if (!FuzzSupport::EnterScratchFolder("itemFile"))
    {
        return false;
    }
    std::filesystem::create_directories("data/items");
    const char* parent = "<item id=\"Base\" name=\"Base\" value=\"5\" type=\"melee\" twoHand=\"no\" damage=\"10\" "
                         "attackSpeed=\"1\" absorption=\"4\" inheritFrom=\"data/items/middle.xml\"/>";
    const char* middle = "<item id=\"Middle\" type=\"torso\" inheritFrom=\"data/items/fuzz.xml\"/>";
    return FuzzSupport::WriteFile("data/items/base.xml", reinterpret_cast<const uint8_t*>(parent),
                                  std::strlen(parent)) &&
           FuzzSupport::WriteFile("data/items/middle.xml", reinterpret_cast<const uint8_t*>(middle),
                                  std::strlen(middle));
}

void CheckItem(Item& item)
{
    String tooltip;
    item.GetTooltip(tooltip);
    Check(tooltip.GetText() != nullptr);
    Check(item.mFileName != nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = MakeScratchFolder();
    if (!ready || size > (64u << 10) || !FuzzSupport::WriteFile("data/items/fuzz.xml", data, size))
    {
        return 0;
    }
    Weapon weapon;
    if (weapon.LoadFile("data/items/fuzz.xml"))
    {
        CheckItem(weapon);
    }
    Armor armor;
    if (armor.LoadFile("data/items/fuzz.xml"))
    {
        CheckItem(armor);
        Check(armor.mSlot >= ARMOR_TORSO && armor.mSlot <= ARMOR_OTHER);
    }
    return 0;
}
