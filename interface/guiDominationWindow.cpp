/*
 * Draws the Domination mode's client interface with two GUI elements that share one owner. Element
 * shows scores, blessings, the time to victory and the respawn row; Panel shows the score table
 * and is the part that Show and Hide switch. Both read the mode through mOwner on each Render and
 * draw nothing until a mode and a player creature exist. The owner holds the texture, the elements
 * and the respawn row, and Destroy takes them down in a fixed order.
 */
#include "interface/guiDominationWindow.h"

#include "app/application.h"
#include "app/language.h"
#include "client/clientFonts.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "interface/guiToolTip.h"
#include "interface/modeWindowText.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "server/domination.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/world.h"

#include <cstring>

namespace
{
// The mode's window cells, in the order it sets them.
enum WindowImage
{
    // These values index the mode's mWindowImages, so their order must match the order in which
    // the mode fills it. Own and other refer to the player's team. The god icons come last because
    // they are reached by adding the slot number: slot 2 uses index 5 + 2 = 7.
    kOtherLevelBar = 0,
    kOwnLevelBar,
    kOtherSlotFrame,
    kOwnSlotFrame,
    kSlotBackground,
    kFirstGodIcon,
};
// The gods of the four blessing slots, left to right.
constexpr int kSlotGods[GOD_COUNT] = {GOD_OSHTAR, GOD_VULMEK, GOD_SEL_AURIN, GOD_THAMRA};
// Same order as kSlotGods, and as the god icons among the window cells. A change to one of them
// needs the same change in the others, or a slot shows the wrong name, icon or level.
constexpr const char* kSlotGodNames[GOD_COUNT] = {"Oshtar", "Vulmek", "Sel Aurin", "Thamra"};
// Pixel positions are divided by this to get texture coordinates: pixel 512 becomes 0.5.
constexpr float kSheetSize = 1024.0f;

// Sides are told apart by the team's name, compared exactly. A creature without a team belongs to
// neither side, so both tests can be false.
bool IsLight(const Creature* creature)
{
    return creature->mTeam != nullptr && std::strcmp(creature->mTeam->GetName(), "Light") == 0;
}

bool IsDark(const Creature* creature)
{
    return creature->mTeam != nullptr && std::strcmp(creature->mTeam->GetName(), "Dark") == 0;
}

// The id's type is checked before the lookup, as the cast to Creature relies on it. Null comes
// back for a missing world, an id of another type or an object the world does not find.
Creature* FindCreature(World* world, uint32_t id)
{
    if (world == nullptr || WorldId(id).GetType() != WorldId::CREATURE)
        return nullptr;
    return static_cast<Creature*>(world->GetObject(WorldId(id)));
}
} // namespace

GUIDominationWindow::GUIDominationWindow(GUIManager2* manager, const char* name)
{
    // The mode takes its marker and window cells from this texture right
    // after making the window.
    if (gApplication.mDevice != nullptr)
        mTexture = gApplication.mDevice->GetTexture(kGameGUITexture, 4);
    // The element stays visible from the start, so the top bar needs no call to Show. The panel
    // waits hidden until it is asked for.
    mElement = new Element(manager, name, this);
    mPanel = new Panel(manager, name, this);
    mPanel->Hide();
}

GUIDominationWindowInterface* GUIDominationWindow::Create(const char* name)
{
    if (gGlobalState.guiManager == nullptr)
        return nullptr;
    return new GUIDominationWindow(gGlobalState.guiManager, name);
}

// Brought to the front on each opening, because elements added since the last one may lie above
// it.
void GUIDominationWindow::Show()
{
    mPanel->Show();
    mPanel->GetManager()->BringToFront(mPanel);
}

void GUIDominationWindow::Hide()
{
    mPanel->Hide();
}

// The respawn row is cleared first, since it is built with mElement, which must still exist. Then
// both elements go, and after them the texture that the panel draws with. The window deletes
// itself last, so no pointer to it may be used after this call.
void GUIDominationWindow::Destroy()
{
    mRespawnRow.Clear();
    mPanel->Destroy();
    mPanel->Release();
    mPanel = nullptr;
    mElement->Destroy();
    mElement->Release();
    mElement = nullptr;
    if (mTexture != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(mTexture);
    mTexture = nullptr;
    delete this;
}

// The fixed texts are translated once here, so a change of language reaches them when a new window
// is made.
GUIDominationWindow::Element::Element(GUIManager2* manager, const char* name, GUIDominationWindow* owner)
    : GUIElement2(manager, name, Rect(0, 0, 0, 0), nullptr), mOwner(owner)
{
    SetFlags(false, true, false);
    SetRespawnPromptTexts(mSelectText, mHintText);
    // Holds the opening bracket, the translated words and a space; Render adds the time and the
    // closing bracket.
    mWinsInPrefix.Set("(");
    mWinsInPrefix.Append(Language::Translate("domination.ui.winsIn"));
    mWinsInPrefix.Append(" ");
    mLightScoreTitle.Set(Language::Translate("domination.ui.light"));
    mDarkScoreTitle.Set(Language::Translate("domination.ui.dark"));
}

// Needs a mode, which Render has checked before it gets here. A cell whose texture is not set is
// skipped, so a missing image leaves a gap and does not stop the rest. The cell's edges are passed
// on as they are, without a division by the sheet size.
void GUIDominationWindow::Element::AddCell(int image, const Rect& rect, uint32_t colour)
{
    const Domination* mode = mOwner->mMode;
    const TextureRect& cell = mode->mWindowImages[image];
    if (cell.mTexture == nullptr)
        return;
    GetManager()->AddRenderItem(rect, cell.mTexture, GUIBlend::Alpha,
                                Rect(cell.mLeft, cell.mTop, cell.mRight, cell.mBottom), colour, nullptr,
                                GUIFilter::Linear);
}

// Draws one team's slots from x to the right. The slots are 38 wide but 32 apart, so neighbours
// overlap by 6 pixels. firstSlot is 0 for Light and 4 for Dark and keeps the two teams' stored
// rectangles apart.
void GUIDominationWindow::Element::RenderBlessings(const DominationTeam& team, float x, bool own, int firstSlot)
{
    for (int k = 0; k < GOD_COUNT; ++k)
    {
        const float xk = x + 32.0f * float(k);
        const Rect slot(xk, 10.0f, xk + 38.0f, 56.0f);
        AddCell(kSlotBackground, slot, 0xFFFFFFFFu);
        // Stored before the level is looked at, so a god without a level still gets its tool tip.
        mBlessingSlotRects[firstSlot + k] = slot;
        const uint32_t level = team.mGodLevels[kSlotGods[k]];
        const Rect icon(xk + 5.0f, 15.0f, xk + 29.0f, 39.0f);
        // A god without a level shows a faint icon, at 0x77 of 0xFF or about 47 percent opacity,
        // with no frame and no level bar.
        if (level == 0)
        {
            AddCell(kFirstGodIcon + k, icon, 0x77FFFFFFu);
            continue;
        }
        AddCell(own ? kOwnSlotFrame : kOtherSlotFrame, Rect(xk + 3.0f, 13.0f, xk + 30.0f, 37.0f), 0xFFFFFFFFu);
        AddCell(kFirstGodIcon + k, icon, 0xFFFFFFFFu);
        // Each level adds 8 pixels, so level 3 makes the bar 24 wide, the same as the icon above
        // it.
        AddCell(own ? kOwnLevelBar : kOtherLevelBar, Rect(xk + 5.0f, 41.0f, xk + 5.0f + 8.0f * float(level), 46.0f),
                0xFFFFFFFFu);
    }
}

void GUIDominationWindow::Element::Render()
{
    Creature* player = gGlobalState.playerCharacter;
    Domination* mode = mOwner->mMode;
    if (player == nullptr || mode == nullptr)
        return;
    GUIManager2* manager = GetManager();
    const float width = float(gApplication.mClientWidth);
    const float height = float(gApplication.mClientHeight);
    // Halved as an integer to stay on whole pixels: a width of 1365 gives 682.
    const float half = float(gApplication.mClientWidth / 2);
    const float mx = manager->GetMouseX();
    const float my = manager->GetMouseY();

    if (gGUIToolTip != nullptr)
    {
        // The pointer is tested against the rectangles of the frame before, since RenderBlessings
        // fills them further down. The remainder folds both teams onto one list of names: slot 6
        // is Dark's third and gives Sel Aurin.
        for (int slot = 0; slot < 8; ++slot)
        {
            if (!mBlessingSlotRects[slot].Contains(mx, my))
                continue;
            gGUIToolTip->mX = mx;
            gGUIToolTip->mY = my - 2.0f;
            gGUIToolTip->mPendingText = kSlotGodNames[slot % GOD_COUNT];
        }
    }

    FontDescription2* chat = gClientFonts.mChatFont;
    mScoreTexts[0].Set(mLightScoreTitle);
    mScoreTexts[0].Append(": ");
    // The fraction is cut off, so 99.9 shows as 99. Values below zero are caught first, because
    // converting a negative float to unsigned is undefined.
    mScoreTexts[0].AppendUnsigned(mode->mLight.mScore > 0.0f ? unsigned(mode->mLight.mScore) : 0u);
    mScoreTexts[1].Set(mDarkScoreTitle);
    mScoreTexts[1].Append(": ");
    mScoreTexts[1].AppendUnsigned(mode->mDark.mScore > 0.0f ? unsigned(mode->mDark.mScore) : 0u);
    const uint32_t chatColour = chat != nullptr ? chat->mColour : 0xFFFFFFFFu;
    AddText(manager, chat, mScoreTexts[0].GetText(), half - 217.0f, 60.0f, chatColour);
    AddText(manager, chat, mScoreTexts[1].GetText(), half + 113.0f, 60.0f, chatColour);

    // Light stands left and Dark right whatever side the player is on; that side merely picks the
    // frame and bar images.
    RenderBlessings(mode->mLight, half - 217.0f, IsLight(player), 0);
    RenderBlessings(mode->mDark, half + 113.0f, IsDark(player), 4);

    mWinsInText.Set("");
    const float lightTime = mode->mLight.mTimeToWin;
    const float darkTime = mode->mDark.mTimeToWin;
    // The team with the smaller time is the one ahead, and the text goes under its score. With
    // equal times no team is ahead and the text stays empty.
    if (lightTime != darkTime)
    {
        const bool light = lightTime < darkTime;
        mWinsInText.Set(mWinsInPrefix);
        AppendMinutesSeconds(light ? lightTime : darkTime, mWinsInText);
        mWinsInText.Append(")");
        FontDescription2* font = gClientFonts.mFont;
        AddText(manager, font, mWinsInText.GetText(), light ? half - 217.0f : half + 113.0f, 80.0f,
                font != nullptr ? font->mColour : 0xFFFFFFFFu);
    }

    std::vector<RespawnPointEntry> entries;
    const DominationTeam* own = IsLight(player) ? &mode->mLight : IsDark(player) ? &mode->mDark : nullptr;
    for (DominationOutpost* outpost : mode->mOutposts)
    {
        RespawnPointEntry entry;
        entry.point = outpost->mObject.Get();
        entry.caption = outpost->GetName();
        // 0 means nobody holds the outpost, 1 the player's team, 2 another team. For a player on
        // neither side own is null, so each held outpost gets 2.
        entry.owner = outpost->mOwner == nullptr ? 0 : outpost->mOwner == own ? 1 : 2;
        entry.canBeConquered = outpost->mCanBeConquered;
        entries.push_back(entry);
    }
    RespawnPointRow& row = mOwner->mRespawnRow;
    row.Update(this, player, entries, mode->mRespawnPointPosition, width, height);
    // Freshly built buttons would otherwise lie over the score table, so the panel is raised
    // again, in just the frame that built them.
    if (row.mJustBuilt)
        manager->BringToFront(mOwner->mPanel);
    if (!row.Empty())
        AddRespawnPrompt(manager, chat, mSelectText, mHintText, width, height);
}

GUIDominationWindow::Panel::Panel(GUIManager2* manager, const char* name, GUIDominationWindow* owner)
    : GUIElement2(manager, name, Rect(0, 0, 0, 0), nullptr), mOwner(owner)
{
    SetFlags(false, true, false);
    mKillsTitle.Set(Language::Translate("game.ui.kills"));
    mDeathsTitle.Set(Language::Translate("game.ui.deaths"));
    mLightTitle.Set(Language::Translate("game.ui.lightTeam"));
    mDarkTitle.Set(Language::Translate("game.ui.darkTeam"));
}

// The titles stand 9 pixels below the panel's top and the first row 35, with 21 from row to row:
// the third row is at 77. A member whose creature is not found takes no row, and without a world
// there are no rows at all.
void GUIDominationWindow::Panel::RenderTeam(const DominationTeam& team, const Rect& panel, const char* title)
{
    GUIManager2* manager = GetManager();
    FontDescription2* font = gClientFonts.mSmallFont;
    const uint32_t colour = font != nullptr ? font->mColour : 0xFFFFFFFFu;
    const float killsX = panel.left + 233.0f;
    const float deathsX = panel.left + 311.0f;
    AddText(manager, font, title, panel.left + 13.0f, panel.top + 9.0f, colour);
    AddText(manager, font, mKillsTitle.GetText(), killsX, panel.top + 9.0f, colour);
    AddText(manager, font, mDeathsTitle.GetText(), deathsX, panel.top + 9.0f, colour);
    World* world = mOwner->mMode->mWorld;
    Texture* texture = mOwner->mTexture;
    float y = panel.top + 35.0f;
    for (const DominationMember* member : team.mMembers)
    {
        Creature* creature = FindCreature(world, member->mCreatureId);
        if (creature == nullptr)
            continue;
        // The helper returns the row's colour, which the two numbers then share with the name.
        const uint32_t rowColour = AddRankAndName(manager, font, texture, creature, panel.left, y, colour);
        mNumber.Set("");
        mNumber.AppendUnsigned(member->mKills);
        AddRightAligned(manager, font, mNumber.GetText(), mKillsTitle.GetText(), killsX, y, rowColour);
        mNumber.Set("");
        mNumber.AppendUnsigned(member->mDeaths);
        AddRightAligned(manager, font, mNumber.GetText(), mDeathsTitle.GetText(), deathsX, y, rowColour);
        y += 21.0f;
    }
}

void GUIDominationWindow::Panel::Render()
{
    Domination* mode = mOwner->mMode;
    if (gGlobalState.playerCharacter == nullptr || mode == nullptr)
        return;
    GUIManager2* manager = GetManager();
    const float width = float(gApplication.mClientWidth);
    const float height = float(gApplication.mClientHeight);
    // On a 1920 x 1080 client the upper panel starts at (770, 319) and the lower at y = 531. Each
    // is 396 x 216, so they overlap by 4 pixels.
    const float left = width * 0.5f - 190.0f;
    const float upperTop = height * 0.5f - 221.0f;
    mPanelRects[0] = Rect(left, upperTop, left + 396.0f, upperTop + 216.0f);
    mPanelRects[1] = Rect(left, upperTop + 212.0f, left + 396.0f, upperTop + 428.0f);
    Texture* texture = mOwner->mTexture;
    if (texture != nullptr)
    {
        // The mode names the lower (Dark) cell first.
        for (int i = 0; i < 2; ++i)
        {
            // The index is turned round: the upper panel, i = 0, takes entry 1 and the lower one
            // entry 0.
            const GUIPixelRegion& region = mOwner->mBackgrounds[1 - i];
            const Rect cell(region.x / kSheetSize, region.y / kSheetSize, (region.x + region.width) / kSheetSize,
                            (region.y + region.height) / kSheetSize);
            manager->AddRenderItem(mPanelRects[i], texture, GUIBlend::Alpha, cell, 0xFFFFFFFFu, nullptr,
                                   GUIFilter::Linear);
        }
    }
    RenderTeam(mode->mLight, mPanelRects[0], mLightTitle.GetText());
    RenderTeam(mode->mDark, mPanelRects[1], mDarkTitle.GetText());

    // This line is translated on each frame, unlike the titles, which keep the language the panel
    // was made in.
    mScoreLine.Set(Language::Translate("domination.ui.light"));
    mScoreLine.Append(": ");
    mScoreLine.AppendUnsigned(mode->mLight.mScore > 0.0f ? unsigned(mode->mLight.mScore) : 0u);
    mScoreLine.Append(" - ");
    mScoreLine.Append(Language::Translate("domination.ui.dark"));
    mScoreLine.Append(": ");
    mScoreLine.AppendUnsigned(mode->mDark.mScore > 0.0f ? unsigned(mode->mDark.mScore) : 0u);
    FontDescription2* chat = gClientFonts.mChatFont;
    AddText(manager, chat, mScoreLine.GetText(), left + 65.0f, upperTop - 32.0f,
            chat != nullptr ? chat->mColour : 0xFFFFFFFFu);
}
