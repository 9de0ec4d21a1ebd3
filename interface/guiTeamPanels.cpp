/*
 * Draws the two stacked team panels of a standings overlay and gives the modes' windows helpers
 * for writing rows on them. Render loads the panel sheet when first needed, lays out both panels
 * around the middle of the client area, queues their pictures and then calls RenderTexts for the
 * content. The helpers look up a creature by id, pick a row's colour and place text left or right
 * aligned. Both panels share one texture, held once.
 */
#include "interface/guiTeamPanels.h"

#include "app/application.h"
#include "client/clientFonts.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "server/guiPixelRegion.h"
#include "world/globalState.h"
#include "world/world.h"
#include "world/worldId.h"

GUITeamPanels::GUITeamPanels(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    // The overlay takes the pointer while it is up, so a click on the
    // standings does not reach the world below.
    SetFlags(false, true, false);
    // Read once at construction. A null font is tolerated later: AddText draws nothing with it and
    // RowColour falls back to white.
    mFont = gClientFonts.mSmallFont;
    mRoundFont = gClientFonts.mChatFont;
}

GUITeamPanels::~GUITeamPanels()
{
    // LoadPanels takes the sheet once for both panels, so it is released once, through the first;
    // releasing it through each would give back a use that was never taken.
    if (mPanels[0].mTexture != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(mPanels[0].mTexture);
    mPanels[0].mTexture = nullptr;
    mPanels[1].mTexture = nullptr;
}

void GUITeamPanels::LoadPanels()
{
    // The mode names the sheet after constructing the window, so the sheet is
    // taken at the first draw. A missing sheet leaves the panels out and
    // still shows the standings.
    const char* file = GetTextureFile();
    const GUIPixelRegion* regions = GetPanelRegions();
    Device3D* device = gApplication.mDevice;
    if (file == nullptr || regions == nullptr)
        return;
    // Set only when the mode has named its sheet and regions, so until then each draw tries again.
    // From here on a failure is final and a missing sheet is not requested every frame.
    mPanelsLoaded = true;
    if (device == nullptr)
        return;
    Texture* texture = device->GetTexture(file, 4);
    if (texture == nullptr)
        return;
    // The modes list the lower (Dark) cell first, then the upper (Light) one.
    for (int i = 0; i < 2; ++i)
    {
        // The index is reversed because panel 0 is the upper one: it takes region 1, and panel 1
        // takes region 0.
        const GUIPixelRegion& region = regions[1 - i];
        mPanels[i].mTexture = texture;
        mPanels[i].SetPixels(region.x, region.y, region.width, region.height);
    }
}

void GUITeamPanels::Render()
{
    if (gGlobalState.playerCharacter == nullptr || !mShown)
        return;
    if (!mPanelsLoaded)
        LoadPanels();
    // Worked out anew each frame, so the panels follow a resized window. At 1024 by 768 the left
    // edge is 322, the upper top 163 and the lower top 375.
    const float width = float(gApplication.mClientWidth);
    const float height = float(gApplication.mClientHeight);
    const float left = width * 0.5f - 190.0f;
    const float upperTop = height * 0.5f - 221.0f;
    // The lower panel overlaps the upper by four pixels.
    const float lowerTop = upperTop + 212.0f;
    // Stored whether or not the sheet was loaded, so the positions do not depend on the artwork.
    mPanelRects[0] = Rect(left, upperTop, left + kPanelWidth, upperTop + kPanelHeight);
    mPanelRects[1] = Rect(left, lowerTop, left + kPanelWidth, lowerTop + kPanelHeight);
    GUIManager2* manager = GetManager();
    for (int i = 0; i < 2; ++i)
    {
        const TextureRect& cell = mPanels[i];
        if (cell.mTexture != nullptr)
            manager->AddRenderItem(mPanelRects[i], cell.mTexture, GUIBlend::Alpha,
                                   Rect(cell.mLeft, cell.mTop, cell.mRight, cell.mBottom), 0xFFFFFFFFu, nullptr,
                                   GUIFilter::Linear);
    }
    // Comes after the panels so that the text lies over them.
    RenderTexts();
}

// Gives null without a world, for an unknown id and for an id of another kind. The type check is
// what makes the cast valid.
Creature* GUITeamPanels::FindCreature(uint32_t creatureId) const
{
    World* world = GetModeWorld();
    if (world == nullptr)
        return nullptr;
    WorldObject* object = world->GetObject(WorldId(creatureId));
    if (object == nullptr || WorldId(creatureId).GetType() != WorldId::CREATURE)
        return nullptr;
    return static_cast<Creature*>(object);
}

uint32_t GUITeamPanels::RowColour(const Creature* creature) const
{
    // The null test matters when there is no player either, since two null pointers would
    // otherwise match as the player's own row.
    if (creature != nullptr && creature == gGlobalState.playerCharacter)
        return kOwnRowColour;
    return mFont != nullptr ? mFont->mColour : 0xFFFFFFFFu;
}

void GUITeamPanels::AddText(FontDescription2* font, const char* text, float x, float y, uint32_t colour)
{
    if (font == nullptr || text == nullptr)
        return;
    GetManager()->AddRenderItem(font, text, x, y, colour, nullptr);
}

// Lines a value up with the right end of another text, such as a column title starting at x. With
// a title 40 wide at 100, a value 25 wide starts at 115; one 50 wide starts at 90, left of the
// title.
void GUITeamPanels::AddTextRightAligned(FontDescription2* font, const char* text, const char* alignTo, float x, float y,
                                        uint32_t colour)
{
    if (font == nullptr || text == nullptr || alignTo == nullptr)
        return;
    const float right = x + font->GetStringSize(alignTo).x;
    AddText(font, text, right - font->GetStringSize(text).x, y, colour);
}
