/*
 * Keeps a list of effects on creatures and draws those of the player's creature as a column of
 * fading icons. AddEffect and RemoveEffect merely create or mark entries; Update moves their
 * opacity and is the step that deletes ended ones. Render reads the entries, places them one below
 * the other and hands the hovered one's text to the shared tool tip. An entry is found by its
 * owner's world id together with the effect's name.
 */
#include "interface/guiEffectsList.h"

#include "app/application.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "creatures/creature.h"
#include "creatures/skillIcons.h"
#include "interface/guiToolTip.h"
#include "platform/graphics/device3D.h"
#include "platform/gui/guiManager2.h"
#include "world/globalState.h"
#include "world/world.h"

#include <algorithm>
#include <cstring>

GUIEffectsList* gGUIEffectsList = nullptr;

namespace
{
// Both tables are compared exactly, upper and lower case included, so an entry must be spelt just
// as the effect's name arrives.
const char* const kHarmfulEffects[] = {
    "ArmorBreak",     "Dazed",    "Bleed",           "Hamstring",   "StickyBomb",
    "Burning",        "Ensnare",  "Knockdown",       "NervePoison", "ParalyzingPoison",
    "Plague",         "Poison",   "SoulTrap",        "Stun",        "SlowedByEarthquake",
    "VeilOfDarkness", "ManaVoid", "TelekineticHold", "MithralJaws", "KneecapBuster",
    "Taunted",
};
const char* const kBeneficialEffects[] = {
    "BerserkerFury",     "Invulnerable", "InspiredResurgance", "AngelicArmor", "Heroism", "Sprint",
    "SprintDamageBonus", "EtheralForm",  "Metabolism",         "DivineShield", "Heal",    "Cure",
};

Rect CellOf(const TextureRect& r)
{
    return Rect(r.mLeft, r.mTop, r.mRight, r.mBottom);
}

// Effect descriptions wrap to a narrow tool tip.
constexpr float kToolTipWidth = 200.0f;
} // namespace

GUIEffectsList::GUIEffectsList(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(true, true, false);
    if (gApplication.mDevice != nullptr)
        mIconSheet = gApplication.mDevice->GetTexture("system/textures/icons.dds", 4);
}

// The list owns its entries. Their icons borrow mIconSheet, so the sheet is released once here and
// not per entry.
GUIEffectsList::~GUIEffectsList()
{
    for (Entry* entry : mEntries)
        delete entry;
    mEntries.clear();
    if (mIconSheet != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(mIconSheet);
    mIconSheet = nullptr;
}

// Decides which overlay Render lays on the icon. A missing name, or one in neither table, is
// neutral and gets none.
int GUIEffectsList::ClassOfEffect(const char* name)
{
    if (name == nullptr)
        return kNeutral;
    for (const char* harmful : kHarmfulEffects)
    {
        if (std::strcmp(name, harmful) == 0)
            return kHarmful;
    }
    for (const char* beneficial : kBeneficialEffects)
    {
        if (std::strcmp(name, beneficial) == 0)
            return kBeneficial;
    }
    return kNeutral;
}

void GUIEffectsList::AddEffect(Creature* owner, const char* name, const char* text)
{
    if (name == nullptr || owner == nullptr)
        return;
    for (Entry* entry : mEntries)
    {
        if (entry->mOwner == owner->mWorldId && std::strcmp(entry->mName.GetText(), name) == 0)
        {
            // An effect that returns while fading out keeps its entry, its place and its current
            // opacity, and fades in again from there. The new text is not taken over.
            entry->mEnding = false;
            return;
        }
    }
    Entry* entry = new Entry;
    // The id is stored rather than the pointer, so the entry can outlive its creature until Update
    // notices that it is gone.
    entry->mOwner = owner->mWorldId;
    entry->mName = name;
    entry->mText = text != nullptr ? text : "";
    // Wrapped once on adding, so that Render need not lay the text out on each frame. Without a
    // font the text stays unwrapped.
    if (gClientFonts.mSmallFont != nullptr)
        LayoutText(mWords, gClientFonts.mSmallFont, kToolTipWidth, entry->mText.GetText(), entry->mWrapped);
    else
        entry->mWrapped = entry->mText;
    entry->mClass = ClassOfEffect(name);
    const SkillIconBounds icon = GetSkillIconBounds(name);
    entry->mIcon.mTexture = mIconSheet;
    entry->mIcon.mLeft = icon.left;
    entry->mIcon.mTop = icon.top;
    entry->mIcon.mRight = icon.right;
    entry->mIcon.mBottom = icon.bottom;
    mEntries.push_back(entry);
}

// The entry is just marked, so that it can fade out; an unknown effect changes nothing.
void GUIEffectsList::RemoveEffect(Creature* owner, const char* name)
{
    if (name == nullptr || owner == nullptr)
        return;
    for (Entry* entry : mEntries)
    {
        if (entry->mOwner == owner->mWorldId && std::strcmp(entry->mName.GetText(), name) == 0)
            entry->mEnding = true;
    }
}

void GUIEffectsList::Update(float dt)
{
    for (auto it = mEntries.begin(); it != mEntries.end();)
    {
        Entry* entry = *it;
        World* world = gClient.mWorld;
        // An entry whose owner has left the world goes at once, without a fade. While there is no
        // world the test is skipped and entries stay.
        if (world != nullptr && world->GetObject(entry->mOwner) == nullptr)
        {
            delete entry;
            it = mEntries.erase(it);
            continue;
        }
        if (entry->mEnding)
        {
            entry->mAlpha -= dt;
            // Opacity changes by dt, so a full fade takes one unit of time. At 0.1 a step of 0.25
            // gives -0.15 and the entry goes here, so Render does not meet a negative value from a
            // fade.
            if (entry->mAlpha < 0.0f)
            {
                delete entry;
                it = mEntries.erase(it);
                continue;
            }
        }
        else
        {
            entry->mAlpha = std::min(entry->mAlpha + dt, 1.0f);
        }
        // Reached by kept entries alone; after a deletion erase has already returned the next one.
        ++it;
    }
}

void GUIEffectsList::Render()
{
    // The list is a column of icons, not an area: it takes no mouse input.
    Rect rect = GetRect();
    if (rect.bottom != rect.top)
    {
        rect.bottom = rect.top;
        SetRect(rect);
    }
    GUIManager2* manager = GetManager();
    const float l = rect.left, t = rect.top;
    int n = 0;
    float slide = 0.0f;
    for (const Entry* entry : mEntries)
    {
        // The list also holds effects of other creatures. They are skipped before n is raised and
        // so leave no gap.
        const Creature* player = gGlobalState.playerCharacter;
        if (player == nullptr || entry->mOwner != player->mWorldId)
            continue;
        const float y = t + kCellSize * float(n) - slide;
        const Rect cell(l, y, l + kCellSize, y + kCellSize);
        // Opacity goes into the top byte over white: 0.5 gives 127, so the colour is 0x7FFFFFFF.
        const uint32_t colour = (uint32_t(entry->mAlpha * 255.0f) << 24) | 0x00FFFFFFu;
        manager->AddRenderItem(cell, mFrameCell.mTexture, GUIBlend::Alpha, CellOf(mFrameCell), colour, nullptr,
                               GUIFilter::Linear);
        // Added after this cell's own y is set, so the entries below move up and this one stays.
        // At opacity 0.25 they have risen by three quarters of a cell. Near 0 the rise is almost a
        // whole cell, so nothing jumps when the entry is deleted and the count drops by one.
        if (entry->mEnding)
            slide += kCellSize - kCellSize * entry->mAlpha;
        const float mouseX = manager->GetMouseX(), mouseY = manager->GetMouseY();
        if (gGUIToolTip != nullptr && cell.Contains(mouseX, mouseY))
        {
            gGUIToolTip->mX = mouseX;
            gGUIToolTip->mY = mouseY;
            gGUIToolTip->mPendingText = entry->mWrapped;
        }
        // The icon is 48 x 48, set 7 pixels in from the cell's corner. It is queued after the
        // frame and before the overlay that marks its class.
        manager->AddRenderItem(Rect(l + 7.0f, y + 7.0f, l + 55.0f, y + 55.0f), entry->mIcon.mTexture, GUIBlend::Alpha,
                               CellOf(entry->mIcon), colour, nullptr, GUIFilter::Linear);
        if (entry->mClass == kBeneficial)
            manager->AddRenderItem(cell, mBeneficialCell.mTexture, GUIBlend::Alpha, CellOf(mBeneficialCell), colour,
                                   nullptr, GUIFilter::Linear);
        else if (entry->mClass != kNeutral)
            manager->AddRenderItem(cell, mHarmfulCell.mTexture, GUIBlend::Alpha, CellOf(mHarmfulCell), colour, nullptr,
                                   GUIFilter::Linear);
        ++n;
    }
}
