/*
 * Draws the screen display of the relic conquest mode in two parts that share one owner. Element
 * shows the respawn points and both teams' relic tracks, while Panel is the scoreboard that Show
 * and Hide switch. Both read the mode and the images from the owner each time they render, and
 * draw nothing while there is no mode or no player character. The respawn row belongs to the owner
 * but is updated by Element, which lifts the panel to the front again whenever the row has been
 * rebuilt.
 */
#include "interface/guiRelicConquestWindow.h"

#include "app/application.h"
#include "app/language.h"
#include "client/clientFonts.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "interface/modeWindowText.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "server/guiPixelRegion.h"
#include "server/relicConquest.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/world.h"

#include <cstring>

namespace
{
// Gives an empty string, never null, for a missing object, another type of object or an object
// without a name. The type is checked before the cast.
const char* ObjectName(WorldObject* object)
{
    if (object == nullptr || object->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
        return "";
    const CompoundObject* compound = static_cast<CompoundObject*>(object);
    return compound->mName != nullptr ? compound->mName : "";
}
} // namespace

// Both parts keep a plain pointer to this window, so it has to outlive them. The panel starts
// hidden until Show is called.
GUIRelicConquestWindow::GUIRelicConquestWindow(GUIManager2* manager, const char* name)
{
    mElement = new Element(manager, name, this);
    mPanel = new Panel(manager, name, this);
    mPanel->Hide();
}

// Clears the row first, while the Element that was handed to its Update still exists. Each part is
// then destroyed before its reference is released.
GUIRelicConquestWindow::~GUIRelicConquestWindow()
{
    mRespawnRow.Clear();
    mPanel->Destroy();
    mPanel->Release();
    mElement->Destroy();
    mElement->Release();
}

// Returns null without a GUI manager, so callers have to check the result.
GUIRelicConquestWindowInterface* GUIRelicConquestWindow::Create(const char* name)
{
    if (gGlobalState.guiManager == nullptr)
        return nullptr;
    return new GUIRelicConquestWindow(gGlobalState.guiManager, name);
}

// Besides showing the panel, raises it over elements that came to the front while it was hidden.
void GUIRelicConquestWindow::Show()
{
    mPanel->Show();
    mPanel->GetManager()->BringToFront(mPanel);
}

void GUIRelicConquestWindow::Hide()
{
    mPanel->Hide();
}

// The rectangle is empty because Render places everything by the client's size.
GUIRelicConquestWindow::Element::Element(GUIManager2* manager, const char* name, GUIRelicConquestWindow* owner)
    : GUIElement2(manager, name, Rect(0, 0, 0, 0), nullptr), mOwner(owner)
{
    SetFlags(false, true, false);
    SetRespawnPromptTexts(mSelectText, mHintText);
}

// An image without a texture is skipped, so a missing picture leaves a gap and not a blank box.
void GUIRelicConquestWindow::Element::AddCell(int image, const Rect& rect)
{
    const TextureRect& cell = mOwner->mImages[image];
    if (cell.mTexture == nullptr)
        return;
    GetManager()->AddRenderItem(rect, cell.mTexture, GUIBlend::Alpha,
                                Rect(cell.mLeft, cell.mTop, cell.mRight, cell.mBottom), 0xFFFFFFFFu, nullptr,
                                GUIFilter::Linear);
}

void GUIRelicConquestWindow::Element::Render()
{
    Creature* player = gGlobalState.playerCharacter;
    RelicConquest* mode = mOwner->mMode;
    if (player == nullptr || mode == nullptr)
        return;
    GUIManager2* manager = GetManager();
    const float width = float(gApplication.mClientWidth);
    const float height = float(gApplication.mClientHeight);

    // A player without a team passes an empty name. The separate inTeam test then decides whether
    // ownSlot may be compared at all.
    const int ownSlot = RelicConquest::SlotOfTeamName(player->mTeam != nullptr ? player->mTeam->GetName() : "");
    const bool inTeam = player->mTeam != nullptr && (std::strcmp(player->mTeam->GetName(), "Light") == 0 ||
                                                     std::strcmp(player->mTeam->GetName(), "Dark") == 0);
    // Built anew each frame from the mode's spawn groups, in their order, so changes of owner show
    // at once.
    std::vector<RespawnPointEntry> entries;
    for (const ClientSpawnGroup& group : mode->mClientSpawnGroups)
    {
        RespawnPointEntry entry;
        entry.point = group.mObject.Get();
        entry.caption = ObjectName(entry.point);
        // 0 means nobody owns the point, 1 the player's team and 2 another team. With mOwner 1, a
        // player in slot 1 gets 1 and one in slot 0 gets 2; a player outside Light and Dark gets 2
        // for every owned point.
        entry.owner = group.mOwner < 0 || !inTeam ? (group.mOwner < 0 ? 0 : 2) : group.mOwner == ownSlot ? 1 : 2;
        entry.canBeConquered = group.mCanBeConquered;
        entries.push_back(entry);
    }
    RespawnPointRow& row = mOwner->mRespawnRow;
    row.Update(this, player, entries, mode->mChosenSpawnMarker, width, height);
    // Newly built row elements could otherwise cover an open scoreboard.
    if (row.mJustBuilt)
        manager->BringToFront(mOwner->mPanel);
    if (!row.Empty())
        AddRespawnPrompt(manager, gClientFonts.mChatFont, mSelectText, mHintText, width, height);

    const int count = mOwner->mRelicCount;
    // At a width of 1280 with 3 relics this is 640 - 90 - 96 = 454, so the cells start at 454, 486
    // and 518. They are 48 wide but 32 apart, so neighbours overlap by 16.
    const float lightLeft = width * 0.5f - 90.0f - 32.0f * float(count);
    // Light's track runs towards the centre: its first relic stands nearest.
    for (int k = count - 1; k >= 0; --k)
    {
        const float x = lightLeft + 32.0f * float(count - 1 - k);
        // Captured relics come first, then carried ones, then open ones. With 1 captured and 1
        // carried of 3, k = 0 is captured, 1 carried and 2 open.
        const int image = k < mOwner->mLightCaptured                            ? kLightCaptured
                          : k < mOwner->mLightCaptured + mOwner->mLightCarriers ? kLightCarried
                                                                                : kLightOpen;
        AddCell(image, Rect(x, 10.0f, x + 48.0f, 58.0f));
    }
    // Dark's track starts 100 pixels right of the centre and runs outwards, so its first relic
    // also stands nearest the centre: 740, 772 and 804 at a width of 1280.
    for (int k = 0; k < count; ++k)
    {
        const float x = width * 0.5f + 100.0f + 32.0f * float(k);
        const int image = k < mOwner->mDarkCaptured                           ? kDarkCaptured
                          : k < mOwner->mDarkCaptured + mOwner->mDarkCarriers ? kDarkCarried
                                                                              : kDarkOpen;
        AddCell(image, Rect(x, 10.0f, x + 48.0f, 58.0f));
    }
}

// Looks the titles up once, so that rendering needs no translation. The texture fetched here is
// given back in the destructor.
GUIRelicConquestWindow::Panel::Panel(GUIManager2* manager, const char* name, GUIRelicConquestWindow* owner)
    : GUIElement2(manager, name, Rect(0, 0, 0, 0), nullptr), mOwner(owner)
{
    SetFlags(false, true, false);
    mCapturesTitle.Set(Language::Translate("rc.ui.captures"));
    mKillsTitle.Set(Language::Translate("game.ui.kills"));
    mDeathsTitle.Set(Language::Translate("game.ui.deaths"));
    mLightTitle.Set(Language::Translate("game.ui.lightTeam"));
    mDarkTitle.Set(Language::Translate("game.ui.darkTeam"));
    if (gApplication.mDevice != nullptr)
        mTexture = gApplication.mDevice->GetTexture(kGameGUITexture, 4);
}

GUIRelicConquestWindow::Panel::~Panel()
{
    // Pairs with GetTexture in the constructor and needs the device, so without one the texture is
    // left alone.
    if (mTexture != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(mTexture);
}

// Uses the owner's mode and its world unchecked; Render has to make sure of the mode before
// calling it.
void GUIRelicConquestWindow::Panel::RenderTeam(const RelicConquestTeam& team, const Rect& panel, const char* title)
{
    GUIManager2* manager = GetManager();
    FontDescription2* font = gClientFonts.mSmallFont;
    const uint32_t colour = font != nullptr ? font->mColour : 0xFFFFFFFFu;
    const float capturesX = panel.left + 183.0f;
    const float killsX = panel.left + 268.0f;
    const float deathsX = panel.left + 321.0f;
    AddText(manager, font, title, panel.left + 13.0f, panel.top + 9.0f, colour);
    AddText(manager, font, mCapturesTitle.GetText(), capturesX, panel.top + 9.0f, colour);
    AddText(manager, font, mKillsTitle.GetText(), killsX, panel.top + 9.0f, colour);
    AddText(manager, font, mDeathsTitle.GetText(), deathsX, panel.top + 9.0f, colour);
    World* world = mOwner->mMode->mWorld;
    float y = panel.top + 35.0f;
    for (const std::unique_ptr<RelicConquestMember>& member : team.mMembers)
    {
        const WorldId id(member->mCreatureId);
        // Only ids of creatures are looked up, which is what makes the cast below valid.
        WorldObject* object = id.GetType() == WorldId::CREATURE ? world->GetObject(id) : nullptr;
        // A member whose creature is not in the world gets no row. y has not moved yet, so the
        // next member closes the gap.
        if (object == nullptr)
            continue;
        Creature* creature = static_cast<Creature*>(object);
        const uint32_t rowColour = AddRankAndName(manager, font, mTexture, creature, panel.left, y, colour);
        // The three arrays run in parallel: the same index picks a value, its column title and its
        // position.
        const uint32_t values[3] = {member->mCaptures, member->mKills, member->mDeaths};
        const String* titles[3] = {&mCapturesTitle, &mKillsTitle, &mDeathsTitle};
        const float xs[3] = {capturesX, killsX, deathsX};
        for (int i = 0; i < 3; ++i)
        {
            // The buffer is used again for every value and has to be emptied, or the digits would
            // pile up.
            mNumber.Set("");
            mNumber.AppendUnsigned(values[i]);
            AddRightAligned(manager, font, mNumber.GetText(), titles[i]->GetText(), xs[i], y, rowColour);
        }
        y += 21.0f;
    }
}

// Lays out two panels of 396 by 216 pixels around the middle of the screen, fills in the teams,
// and puts the score with the time left above them.
void GUIRelicConquestWindow::Panel::Render()
{
    RelicConquest* mode = mOwner->mMode;
    if (gGlobalState.playerCharacter == nullptr || mode == nullptr)
        return;
    GUIManager2* manager = GetManager();
    const float width = float(gApplication.mClientWidth);
    const float height = float(gApplication.mClientHeight);
    const float left = width * 0.5f - 190.0f;
    const float upperTop = height * 0.5f - 221.0f;
    mPanelRects[0] = Rect(left, upperTop, left + 396.0f, upperTop + 216.0f);
    // Starts 212 pixels below the upper panel, which is 216 high, so the two overlap by 4. At 1280
    // by 720 they cover 139 to 355 and 351 to 567.
    mPanelRects[1] = Rect(left, upperTop + 212.0f, left + 396.0f, upperTop + 428.0f);
    const int cells[2] = {Element::kUpperPanel, Element::kLowerPanel};
    for (int i = 0; i < 2; ++i)
    {
        const TextureRect& cell = mOwner->mImages[cells[i]];
        if (cell.mTexture != nullptr)
            manager->AddRenderItem(mPanelRects[i], cell.mTexture, GUIBlend::Alpha,
                                   Rect(cell.mLeft, cell.mTop, cell.mRight, cell.mBottom), 0xFFFFFFFFu, nullptr,
                                   GUIFilter::Linear);
    }
    // Team 0 is Light and goes in the upper panel, team 1 is Dark and goes in the lower one.
    RenderTeam(mode->mTeams[0], mPanelRects[0], mLightTitle.GetText());
    RenderTeam(mode->mTeams[1], mPanelRects[1], mDarkTitle.GetText());

    mScoreLine.Set("");
    // A negative count is shown as 0; converted to unsigned as it is, -1 would print as
    // 4294967295.
    mScoreLine.AppendUnsigned(unsigned(mode->mTeams[0].mCaptured > 0 ? mode->mTeams[0].mCaptured : 0));
    mScoreLine.Append(" - ");
    mScoreLine.AppendUnsigned(unsigned(mode->mTeams[1].mCaptured > 0 ? mode->mTeams[1].mCaptured : 0));
    mScoreLine.Append(" (");
    // The mode stores when the round ends, not how long it lasts, so the time left is taken from
    // the world's clock on each frame.
    const float remaining = mode->mRoundEndTime - float(mode->mWorld->mTime);
    AppendMinutesSeconds(remaining, mScoreLine);
    mScoreLine.Append(")");
    FontDescription2* chat = gClientFonts.mChatFont;
    AddText(manager, chat, mScoreLine.GetText(), left + 145.0f, upperTop - 32.0f,
            chat != nullptr ? chat->mColour : 0xFFFFFFFFu);
}
