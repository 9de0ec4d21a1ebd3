/*
 * Draws the player's allies as a column of rows and turns clicks on them into targeting or aiming
 * messages. The hit test in ContainsPoint rebuilds the rows and stores the world id of the
 * creature under the mouse; OnMouseDown and OnContext look that id up in the world and act on the
 * result. Render rebuilds the rows again, shows effects beside the hovered one and then forgets
 * the hover. A click therefore finds an ally only if a hit test has run since the last Render.
 */
#include "interface/guiAlliesList.h"

#include "app/language.h"
#include "client/client.h"
#include "client/clientCursors.h"
#include "client/clientFonts.h"
#include "client/clientText.h"
#include "creatures/action.h"
#include "creatures/actionTarget.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "creatures/team.h"
#include "interface/guiEffectsList.h"
#include "interface/guiPlayerContextMenu.h"
#include "interface/hudSheet.h"
#include "interface/iconCells.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "world/globalState.h"
#include "world/world.h"

#include <algorithm>
#include <string>

GUIAlliesList* gGUIAlliesList = nullptr;

namespace
{
// Width in pixels of a full health bar. The name's clip in Render covers the same span, from 29 to
// 149 pixels right of the row's edge, so a change here has to be made there too.
constexpr float kFillWidth = 120.0f;
constexpr int kAimCursor = 4;

const char* NameOf(const Creature& creature)
{
    return creature.mName != nullptr ? creature.mName : "";
}

// Rows are 34 pixels high but follow each other every 26, so neighbours overlap by 8: with t =
// 100, row 0 covers 100 to 134 and row 1 starts at 126.
Rect RowRect(float l, float t, size_t i)
{
    const float y = t + GUIAlliesList::kRowPitch * float(i);
    return Rect(l, y, l + 156.0f, y + 34.0f);
}
} // namespace

GUIAlliesList::GUIAlliesList(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(false, true, true);
    mHoveredAlly = WorldId();
}

// Compares ids without regard to case. On false, x and y are left untouched, so the caller must
// test the result before it uses them.
bool GUIAlliesList::ClassIconCell(const char* creatureId, float* x, float* y)
{
    static const struct
    {
        const char* id;
        float x, y;
    } kIcons[] = {{"Paladin", 478, 192},     {"Templar", 478, 192}, {"Reaver", 454, 216}, {"Witch", 454, 192},
                  {"Shadowblade", 478, 216}, {"Seeker", 502, 192},  {"Prowler", 502, 216}};
    if (creatureId == nullptr)
        return false;
    for (const auto& icon : kIcons)
    {
        if (String::TextEqualsNoCase(icon.id, creatureId))
        {
            *x = icon.x;
            *y = icon.y;
            return true;
        }
    }
    return false;
}

// The rows are plain pointers to creatures the list does not own, which is why they are gathered
// afresh before each use instead of being kept. The result is the member itself, so the next call
// overwrites it. Without a player it is empty; with a player but no world it holds just the
// player.
const std::vector<Creature*>& GUIAlliesList::RebuildRows()
{
    mRows.clear();
    Creature* player = gGlobalState.playerCharacter;
    if (player == nullptr)
        return mRows;
    mRows.push_back(player);
    if (World* world = gClient.mWorld)
    {
        for (Creature* creature : world->mCreatures)
        {
            // The player already has row 0, so meeting it again in the world's list must not add a
            // second row. A removal time of exactly -1 marks a creature that has not been removed.
            if (creature == player || !player->IsAlly(creature) || creature->mRemovedTime != -1.0f ||
                creature->mInanimate)
                continue;
            if (creature->mId != nullptr && String::TextEqualsNoCase(creature->mId, "ProwlerPet"))
                continue;
            mRows.push_back(creature);
        }
    }
    return mRows;
}

// A hit test with side effects: it also records the hovered ally and may change the cursor. It
// tests the rows and not the element's own rectangle, so the clickable area grows and shrinks with
// the number of allies.
bool GUIAlliesList::ContainsPoint(float x, float y)
{
    Creature* player = gGlobalState.playerCharacter;
    if (player == nullptr)
        return false;
    RebuildRows();
    for (size_t i = 0; i < mRows.size(); ++i)
    {
        // The first match wins, so the 8 pixels two rows share belong to the upper one.
        if (!RowRect(mRect.left, mRect.top, i).Contains(x, y))
            continue;
        mHoveredAlly = mRows[i]->mWorldId;
        if (player->mOrderAction != nullptr)
        {
            gClient.mCursorId = kAimCursor;
            ApplyMouseCursor(false);
        }
        return true;
    }
    return false;
}

void GUIAlliesList::OnMouseDown(GUIEvent* event)
{
    GUIElement2::OnMouseDown(event);
    Creature* player = gGlobalState.playerCharacter;
    World* world = gClient.mWorld;
    if (player == nullptr || world == nullptr)
        return;
    // The hover is kept as an id and not as a pointer, so an ally that has gone since the hit test
    // ends the click here.
    Creature* ally = HudCreatureOf(world->GetObject(mHoveredAlly));
    if (ally == nullptr)
        return;
    // A waiting order takes the click whether or not the ally suits it. An invalid aim sends
    // nothing, and the player's target stays as it was.
    if (Action* queued = player->mOrderAction)
    {
        ActionTarget aim;
        aim.mKind = ally == player ? TARGET_SELF : TARGET_FRIEND;
        aim.mCreature = ally;
        if (queued->IsValidTarget(aim))
            gClient.SendSetQueuedActionTarget(aim);
        return;
    }
    if (!ally->IsAlive())
        return;
    // Clicking an ally that is already the plain target sends it again with true. Any other case,
    // including one where mAttackTarget is set, sends false and stops the character.
    if (player->mTarget.Get() == ally && !player->mAttackTarget)
        gClient.SendSetTarget(ally, true);
    else
    {
        gClient.SendSetTarget(ally, false);
        gClient.SendStopCharacter();
    }
}

void GUIAlliesList::OnContext(GUIEvent* event)
{
    GUIElement2::OnContext(event);
    World* world = gClient.mWorld;
    Creature* ally = world != nullptr ? HudCreatureOf(world->GetObject(mHoveredAlly)) : nullptr;
    if (ally == nullptr || event == nullptr)
        return;
    OpenPlayerContextMenu(GetManager(), NameOf(*ally), event->mScreenX, event->mScreenY);
}

void GUIAlliesList::Render()
{
    Creature* player = gGlobalState.playerCharacter;
    // Done before the check for a player, so that without one the rows are emptied and no old
    // pointers stay behind.
    RebuildRows();
    if (player == nullptr)
        return;
    GUIManager2* manager = GetManager();
    const float l = mRect.left, t = mRect.top;
    Texture* sheet = mRowCell.mTexture;

    // Worked out just while the title is empty, then kept. A team named "Red" gives the key
    // "game.ui.redTeam".
    if (mTitle.GetLength() == 0 && player->mTeam != nullptr && player->mTeam->GetName() != nullptr)
    {
        String team(player->mTeam->GetName());
        team.ToLower();
        const std::string key = std::string("game.ui.") + team.GetText() + "Team";
        mTitle = Language::Translate(key.c_str());
    }
    if (gClientFonts.mChatFont != nullptr && mTitle.GetLength() > 0)
        manager->AddRenderItem(gClientFonts.mChatFont, mTitle.GetText(), l + 4.0f, t - 24.0f, 0xFFFFFFFF, nullptr);

    // Sized before the loop because the loop hands out pointers to the elements; growing the
    // vector row by row could move them.
    mNameClips.resize(mRows.size());
    for (size_t i = 0; i < mRows.size(); ++i)
    {
        Creature* creature = mRows[i];
        const Rect row = RowRect(l, t, i);
        const float y = row.top;
        manager->AddRenderItem(row, sheet, GUIBlend::Alpha,
                               Rect(mRowCell.mLeft, mRowCell.mTop, mRowCell.mRight, mRowCell.mBottom), 0xFFFFFFFF,
                               nullptr, GUIFilter::Linear);

        // Bleeding shows over poison in the small bars.
        Rect cell = HudSheetCell(384, 414, 118, 18);
        if (creature->mBleeding > 0)
            cell = HudSheetCell(531, 350, 140, 18);
        else if (creature->mPoisoned > 0)
            cell = HudSheetCell(531, 326, 140, 18);
        const Pool& health = creature->mHealth;
        // A maximum of zero counts as empty, which avoids the division, and health above the
        // maximum draws as a full bar.
        const float f = health.maximum > 0.0f ? std::min(health.current / health.maximum, 1.0f) : 0.0f;
        if (f > 0.0f)
        {
            // Takes as much off the texture's right edge as off the bar, so the picture is cut and
            // not squeezed. With 30 of 120 health f is 0.25: the bar is 30 pixels wide and the
            // cell loses 90 / 1024.
            cell.right -= (1.0f - f) * kFillWidth / 1024.0f;
            manager->AddRenderItem(Rect(l + 29.0f, y + 7.0f, l + 29.0f + kFillWidth * f, y + 26.0f), sheet,
                                   GUIBlend::Alpha, cell, 0xFFFFFFFF, nullptr, GUIFilter::Linear);
        }

        mNameClips[i] = Rect(l + 29.0f, y + 7.0f, l + 149.0f, y + 26.0f);
        // Names come from other players: their markup is not drawn.
        if (gClientFonts.mSmallFont != nullptr)
            manager->AddRenderItem(gClientFonts.mSmallFont, StripChatMarkup(NameOf(*creature)).c_str(), l + 33.0f,
                                   y + 8.0f, 0xFFFFFFFF, &mNameClips[i]);

        // The icons come from the effects list's sheet, so without that list none are drawn. They
        // are 20 pixels wide and start every 24, the first just right of the row.
        if (creature->mWorldId.GetValue() == mHoveredAlly.GetValue() && gGUIEffectsList != nullptr)
        {
            float x = l + 158.0f;
            for (Effect* effect : creature->mEffects)
            {
                TextureRect icon;
                SetSkillIcon(icon, effect->GetName());
                manager->AddRenderItem(Rect(x, y + 6.0f, x + 20.0f, y + 26.0f), gGUIEffectsList->GetIconSheet(),
                                       GUIBlend::Alpha, Rect(icon.mLeft, icon.mTop, icon.mRight, icon.mBottom),
                                       0xFFFFFFFF, nullptr, GUIFilter::Linear);
                x += 24.0f;
            }
        }

        float cx = 0.0f, cy = 0.0f;
        if (ClassIconCell(creature->mId, &cx, &cy))
            manager->AddRenderItem(Rect(l + 8.0f, y + 7.0f, l + 26.0f, y + 25.0f), sheet, GUIBlend::Alpha,
                                   HudSheetCell(cx, cy, 18, 18), 0xFFFFFFFF, nullptr, GUIFilter::Linear);
    }
    // Dropped after drawing, so the effects disappear once the mouse has left the rows and no hit
    // test sets the id again.
    mHoveredAlly = WorldId();
}
