#include "app/application.h"
#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/gameFrameRender.h"
#include "client/hudHooks.h"
#include "client/screen.h"
#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/icon.h"
#include "interface/gameHud.h"
#include "interface/guiCastingBar.h"
#include "interface/guiChat.h"
#include "interface/guiCreatureOver.h"
#include "interface/guiEffectsList.h"
#include "interface/guiPlayerBars.h"
#include "interface/guiQuickslot.h"
#include "interface/guiTargetInfo.h"
#include "interface/guiToolTip.h"
#include "interface/hudHooks.h"
#include "interface/hudSheet.h"
#include "masterserver/localMasterServerConnection.h"
#include "platform/graphics/ddsImage.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/graphics/texture.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/storage/storage.h"
#include "server/netLocalClient.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "server/registeredServer.h"
#include "server/server.h"
#include "support/playedGameFixture.h"
#include "support/protocolPlayer.h"
#include "support/sheetPixels.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/particleSystemManager.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;
constexpr int kKeyGrave = 41;
constexpr int kKeyReturn = 28;

// The in-process game against bots on a shipped level, on a real window,
// with the whole HUD installed as the game program installs it.
class HudInGame : public PlayedGameFixture
{
protected:
    void SetUp() override
    {
        if (!OpenGame(kWidth, kHeight, "hud_",
                      // Every skill of the class learned, in the class's order.
                      "<character name=\"Aldric\" className=\"Prowler\" experience=\"1200\" rating=\"1500\">"
                      "<skill id=\"CallCompanion\" level=\"1\" quickslot=\"0\" /><skill id=\"Sacrifice\" level=\"1\" "
                      "quickslot=\"1\" /><skill id=\"Shriek\" level=\"1\" quickslot=\"2\" /><skill id=\"AimedShot\" "
                      "level=\"1\" quickslot=\"3\" /><skill id=\"Entangle\" level=\"1\" quickslot=\"4\" /><skill "
                      "id=\"Multishot\" level=\"1\" quickslot=\"5\" /><skill id=\"SuppressiveFire\" level=\"1\" "
                      "quickslot=\"6\" /><skill id=\"Prowl\" level=\"1\" quickslot=\"7\" /><skill id=\"Scout\" "
                      "level=\"1\" quickslot=\"8\" /><skill id=\"Reinvigorate\" level=\"1\" quickslot=\"9\" />"
                      "</character>\n"))
            return;
        gApplication.mMouse = &mMouse;
        gApplication.mKeyboard = &mKeyboard;
        ASSERT_TRUE(mChatFont.Load("system/font_chat.xml", gApplication.mDevice));
        ASSERT_TRUE(mSmallFont.Load("system/font_small.xml", gApplication.mDevice));
        ASSERT_TRUE(mHugeFont.Load("system/font_huge.xml", gApplication.mDevice));
        gClientFonts = ClientFonts{&mFont, &mChatFont, &mSmallFont, &mSmallFont, &mHugeFont};
        gGlobalState.guiManager = &mManager;
        mSavedHooks = gHudHooks;
        InstallHudHooks();
        gSettings.mUseDoubleTapForSkills = true;
        gSettings.mShowCastingRangeIndicator = false;
        // A bot's blow would redden the screen's edges under the pixels the
        // test compares with the sheet.
        gSettings.mRenderDamageFade = false;
        StartClient();
    }
    void TearDown() override
    {
        if (!LeaveGame())
            return;
        EXPECT_EQ(gGUIPlayerBars, nullptr) << "leaving the game takes the HUD down";
        CloseGame();
        gHudHooks = mSavedHooks;
        gSettings.mRenderDamageFade = true;
        gGlobalState.guiManager = nullptr;
        gClientFonts = ClientFonts{};
    }

    void Join()
    {
        PlayedGameFixture::Join();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(FramesUntilWithinHangGuard([] { return gGUIPlayerBars != nullptr && !gQuickslotRow.empty(); }));
        // The player's creature is kept from falling, as a protection keeps
        // it on the server: this game has no respawn window to choose where
        // a fallen player rises, and every later check needs it standing.
        Creature* player = gGlobalState.playerCharacter;
        ASSERT_NE(player, nullptr);
        const uint32_t id = player->mWorldId.GetValue();
        bool kept = false;
        ASSERT_TRUE(FramesUntilWithinHangGuard(
            [&]
            {
                OnServer(
                    [&](Server& server)
                    {
                        if (Creature* own = CreatureOnServer(server, id))
                        {
                            ++own->mInvulnerable;
                            kept = true;
                        }
                    });
                return kept;
            }))
            << "the server has no creature of the player";
        Frames(5);
    }
    // A key press of one frame.
    void Press(int key)
    {
        mKeyboard.OnKeyEvent(key, true, false);
        Frames(1);
        mKeyboard.OnKeyEvent(key, false, false);
        Frames(1);
    }
    // A click of the left button at a screen point, over two frames.
    void ClickAt(float x, float y)
    {
        gApplication.mMouseX = int(x);
        gApplication.mMouseY = int(y);
        Frames(1);
        mMouse.OnButton(0, true);
        Frames(1);
        mMouse.OnButton(0, false);
        Frames(1);
    }
    ScreenColour At(const std::vector<uint32_t>& pixels, float x, float y) const
    {
        return UnpackScreenColour(pixels[size_t(y) * kWidth + size_t(x)]);
    }
    // The screen shows the sheet's opaque texel unchanged where a cell is
    // drawn at its own size.
    void ExpectSheetPixel(const std::vector<uint32_t>& pixels, const DdsImage& sheet, float screenX, float screenY,
                          unsigned texelX, unsigned texelY, const char* what)
    {
        ScreenColour texel;
        ASSERT_TRUE(SheetTexel(sheet, texelX, texelY, &texel)) << what;
        ASSERT_EQ(texel.a, 255) << what << ": choose an opaque texel";
        const ScreenColour shown = At(pixels, screenX, screenY);
        EXPECT_NEAR(shown.r, texel.r, 12) << what;
        EXPECT_NEAR(shown.g, texel.g, 12) << what;
        EXPECT_NEAR(shown.b, texel.b, 12) << what;
    }
    // The texts the interface drew in the last frame.
    bool DrewText(const std::string& text) const
    {
        for (const GUIRenderItem& item : mManager.GetRenderItems())
            if (item.mKind == GUIRenderItem::Kind::Text && item.mText == text)
                return true;
        return false;
    }
    bool DrewTextStartingWith(const std::string& start) const
    {
        for (const GUIRenderItem& item : mManager.GetRenderItems())
            if (item.mKind == GUIRenderItem::Kind::Text && item.mText.rfind(start, 0) == 0)
                return true;
        return false;
    }
    GUIQuickslot* SlotOf(const char* actionName) const
    {
        for (GUIQuickslot* slot : gQuickslotRow)
            if (String::TextEqualsNoCase(slot->GetActionName(), actionName))
                return slot;
        return nullptr;
    }
    // Where a creature's head is on the screen; false off the screen's
    // middle.
    static bool HeadOnScreen(Creature* creature, Vector3* screen)
    {
        Vector3 head = creature->mPosition;
        head.y += creature->mAttributes[ATTRIBUTE_HEIGHT];
        return Point3DToScreenSpace(gApplication.mDevice, head, screen) && screen->z > 0.0f && screen->z < 1.0f &&
               screen->x > 120.0f && screen->x < float(kWidth) - 120.0f && screen->y > 100.0f &&
               screen->y < float(kHeight) - 200.0f;
    }
    // A living creature other than the player, one in view when there is.
    Creature* ACreatureInView() const
    {
        Creature* player = gGlobalState.playerCharacter;
        Creature* any = nullptr;
        Vector3 screen;
        for (Creature* creature : gClient.mWorld->mCreatures)
        {
            if (creature == player || !creature->IsAlive() || creature->mInanimate || !creature->mTargetable ||
                (!creature->mIsPlayer && !creature->mIsBot))
                continue;
            if (HeadOnScreen(creature, &screen))
                return creature;
            any = any != nullptr ? any : creature;
        }
        return any;
    }

    // Where the last frame drew a rectangle with a cell of the HUD sheet; -1
    // when it did not.
    int DrawnItem(const Rect& rect, const Rect& cell) const
    {
        const std::vector<GUIRenderItem>& items = mManager.GetRenderItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].mKind == GUIRenderItem::Kind::Rectangle && items[i].mRect == rect &&
                items[i].mTextureRect == cell)
                return int(i);
        return -1;
    }
    // Whether nothing the last frame drew after an item lies over the
    // screen pixel at x, y (a text reaches as far as its font measures it,
    // and a little more for the glyphs' edges).
    bool NothingDrawnOver(int item, float x, float y) const
    {
        const std::vector<GUIRenderItem>& items = mManager.GetRenderItems();
        for (size_t i = size_t(item) + 1; i < items.size(); ++i)
        {
            Rect r = items[i].mRect;
            if (items[i].mKind == GUIRenderItem::Kind::Text)
            {
                if (items[i].mFont == nullptr)
                    continue;
                const Vector2 size = items[i].mFont->GetStringSize(items[i].mText.c_str());
                r = Rect(r.left - 2.0f, r.top - 2.0f, r.left + size.x + 2.0f, r.top + size.y + 2.0f);
            }
            if (items[i].mHasClip)
                r = Rect(std::max(r.left, items[i].mClip.left), std::max(r.top, items[i].mClip.top),
                         std::min(r.right, items[i].mClip.right), std::min(r.bottom, items[i].mClip.bottom));
            if (r.left < x + 1.0f && r.right > x && r.top < y + 1.0f && r.bottom > y)
                return false;
        }
        return true;
    }
    // Where a creature's head lies on the screen; false behind the camera.
    static bool HeadInFront(Creature* creature, Vector3* screen)
    {
        Vector3 head = creature->mPosition;
        head.y += creature->mAttributes[ATTRIBUTE_HEIGHT];
        return Point3DToScreenSpace(gApplication.mDevice, head, screen) && screen->z > 0.0f && screen->z < 1.0f;
    }
    // Whether the last frame showed the living player with the living
    // target's plate, and its label when its head is in front, with nothing
    // over the pixels that the test compares with the sheet; what was
    // missing otherwise.
    bool TargetShownUncovered(Creature* target, std::string* missing) const
    {
        Creature* player = gGlobalState.playerCharacter;
        if (!player->IsAlive() || (gHudHooks.mDeathFade != nullptr && gHudHooks.mDeathFade() != 0.0f))
        {
            *missing = "the player alive";
            return false;
        }
        if (!target->IsAlive())
        {
            *missing = "the target alive";
            return false;
        }
        const Rect plate = gGUITargetInfo->GetRect();
        const int plateItem =
            DrawnItem(Rect(plate.left, plate.top, plate.right - 35.0f, plate.bottom), HudSheetCell(544, 262, 156, 34));
        if (plateItem < 0)
        {
            *missing = "the target plate drawn";
            return false;
        }
        if (!NothingDrawnOver(plateItem, plate.left + 1.0f, plate.top + 17.0f))
        {
            *missing = "the target plate uncovered";
            return false;
        }
        Vector3 head;
        if (!HeadInFront(target, &head))
            return true;
        const Rect label = gGUICreatureOverTarget->GetRect();
        const int labelItem = DrawnItem(label, HudSheetCell(384, 643, 158, 52));
        if (labelItem < 0)
        {
            *missing = "the name plate drawn";
            return false;
        }
        if (!NothingDrawnOver(labelItem, label.left + 1.0f, label.top + 26.0f))
        {
            *missing = "the name plate uncovered";
            return false;
        }
        return true;
    }

    FontDescription2 mChatFont, mSmallFont, mHugeFont;
    GUIManager2 mManager;
    HudHooks mSavedHooks;
};
} // namespace

// One game played through the HUD: the bars, a skill used from its quick
// slot's key with its tool tip, casting bar, effect and cooldown sweep, an
// enemy targeted with its plate and the name over it, and a chat line typed
// and sent that comes back into the chat window.
TEST_F(HudInGame, TheHudShowsThePlayedGame)
{
    Join();
    Creature* player = gGlobalState.playerCharacter;
    ASSERT_NE(player, nullptr);
    // The HUD sheet as the content tool wrote it.
    DdsImage sheet;
    std::string error;
    ASSERT_TRUE(LoadSheet("system/textures/gameGUI.dds", sheet, error)) << error;
    const float w = float(kWidth), h = float(kHeight);

    // The bars in the bottom left corner with their values.
    std::vector<uint32_t> pixels = Screen("hudBars");
    const float barsLeft = 5.0f, barsTop = h - 90.0f;
    EXPECT_EQ(gGUIPlayerBars->GetRect().left, barsLeft);
    for (int bar = 0; bar < 3; ++bar)
    {
        const float y = barsTop + 26.0f * float(bar);
        // The frame's left end, outside the fill.
        ExpectSheetPixel(pixels, sheet, barsLeft + 1.0f, y + 17.0f, 384 + 1, 262 + 17, "a bar's frame");
        EXPECT_TRUE(DrewText("|cCCFFFFFF" + std::to_string(GUIPlayerBars::DisplayedValue(*player, bar))));
    }

    // The quick slots, with their frames.
    GUIQuickslot* call = SlotOf("CallCompanion");
    GUIQuickslot* prowl = SlotOf("Prowl");
    ASSERT_NE(call, nullptr);
    ASSERT_NE(prowl, nullptr);
    // Ten skills: the row holds the first nine.
    EXPECT_EQ(gQuickslotRow.size(), 9u);
    EXPECT_EQ(SlotOf("Reinvigorate"), nullptr);
    const Rect slot = call->GetRect();
    EXPECT_EQ(slot.top, h - 94.0f);
    // The frame's left edge column, beside the icon.
    ExpectSheetPixel(pixels, sheet, slot.left + 3.0f, slot.top + 30.0f + 32.0f, 384 + 3, 192 + 32, "a slot's frame");
    // The bare icon of the shriek near its bottom, where a sweep will lie.
    GUIQuickslot* shriek = SlotOf("Shriek");
    ASSERT_NE(shriek, nullptr);
    const Rect shriekSlot = shriek->GetRect();
    const float sweepX = shriekSlot.left + 7.0f + 24.0f, sweepY = shriekSlot.top + 85.0f - 3.0f;
    const ScreenColour bare = At(pixels, sweepX, sweepY);

    // A tool tip over the slot: the skill's name and level above it.
    gApplication.mMouseX = int(slot.left + 32.0f);
    gApplication.mMouseY = int(slot.top + 60.0f);
    Frames(2);
    pixels = Screen("hudQuickslotToolTip");
    Action* callAction = player->GetAction("CallCompanion");
    ASSERT_NE(callAction, nullptr);
    const std::string heading = std::string(callAction->mDisplayName.GetText()) + " (lvl 1)";
    EXPECT_TRUE(DrewTextStartingWith(heading + "\n\n")) << heading;
    gApplication.mMouseX = int(w / 2.0f);
    gApplication.mMouseY = int(h / 3.0f);
    Frames(2);
    EXPECT_FALSE(DrewTextStartingWith(heading)) << "the tool tip goes with the pointer";

    // The slot's key calls the companion, a cast on the player: the
    // casting bar shows while it casts.
    const auto casting = [&]
    {
        Action* shown = GUICastingBar::ShownAction(*player);
        return shown != nullptr && shown->GetPrototype() == callAction;
    };
    const auto pressSlot = [&](GUIQuickslot* quickslot, Action* action, const std::function<bool()>& started)
    {
        const int key = int(gSettings.mKeyMap.mQuickSlot[quickslot->mSlotIndex]);
        Press(key);
        // An action that waits for its target is aimed by a second press.
        if (!FramesUntil([&] { return started() || action->mRemainingCooldown > 0.0f; }, 30))
            Press(key);
    };
    pressSlot(call, callAction, casting);
    ASSERT_TRUE(FramesUntilWithinHangGuard([&] { return casting() || callAction->mRemainingCooldown > 0.0f; }));
    ASSERT_TRUE(casting()) << "the cast was over before a frame showed it";
    pixels = Screen("hudCastingBar");
    EXPECT_TRUE(gGUICastingBar->GetChildren().size() == 1 && !gGUICastingBar->GetChildren()[0]->IsHidden())
        << "the cancel button shows while the cast runs";
    bool castingBarDrawn = false;
    const Rect bar = gGUICastingBar->GetRect();
    EXPECT_EQ(bar.left, w / 2.0f - 64.0f);
    EXPECT_EQ(bar.top, h - 120.0f);
    for (const GUIRenderItem& item : mManager.GetRenderItems())
        castingBarDrawn |= item.mKind == GUIRenderItem::Kind::Rectangle && item.mRect.left >= bar.left &&
                           item.mRect.top >= bar.top && item.mRect.bottom <= bar.bottom &&
                           item.mRect.right <= bar.right;
    EXPECT_TRUE(castingBarDrawn);

    // A shriek, aimed by its key's second press in front of the player:
    // its cooldown runs at once, and the sweep's translucent blue lies over
    // the icon from the bottom.
    Action* shriekAction = player->GetAction("Shriek");
    ASSERT_NE(shriekAction, nullptr);
    pressSlot(shriek, shriekAction, [&] { return shriekAction->mRemainingCooldown > 0.0f; });
    ASSERT_TRUE(FramesUntilWithinHangGuard([&] { return shriekAction->mRemainingCooldown > 0.0f; }))
        << "no cooldown came";
    Frames(1);
    pixels = Screen("hudCooldown");
    // The slot is dimmed while it cannot be used, and the sweep covers the
    // part of the icon that the cooldown still holds.
    const float iconTop = shriekSlot.top + 37.0f, iconBottom = shriekSlot.top + 85.0f;
    const float f = shriekAction->mRemainingCooldown / shriekAction->mShownCooldown;
    bool sweepDrawn = false, dimmed = false;
    for (const GUIRenderItem& item : mManager.GetRenderItems())
    {
        if (item.mKind != GUIRenderItem::Kind::Rectangle || item.mTexture != nullptr ||
            item.mRect.left != shriekSlot.left + 7.0f || item.mRect.bottom != iconBottom)
            continue;
        dimmed |= item.mRect.top == iconTop;
        sweepDrawn |= item.mRect.top > iconTop && std::abs(item.mRect.top - (iconBottom - 48.0f * f)) < 2.0f;
    }
    EXPECT_TRUE(dimmed);
    EXPECT_TRUE(sweepDrawn) << f;
    // On the screen: the bare icon darkened by the dimming, then tinted by
    // the sweep's translucent blue.
    const ScreenColour swept = At(pixels, sweepX, sweepY);
    const float a = float(0x77) / 255.0f;
    const auto expected = [&](int channel, int sweep) { return channel * (1 - a) * (1 - a) + sweep * a; };
    EXPECT_NEAR(swept.r, expected(bare.r, 0x33), 14);
    EXPECT_NEAR(swept.g, expected(bare.g, 0x33), 14);
    EXPECT_NEAR(swept.b, expected(bare.b, 0x99), 14);

    // Prowling, clicked on its slot: the effect lands and shows in the list.
    Action* prowlAction = player->GetAction("Prowl");
    ASSERT_NE(prowlAction, nullptr);
    const auto effectShown = [&]
    {
        for (const GUIEffectsList::Entry* entry : gGUIEffectsList->GetEntries())
            if (entry->mOwner == player->mWorldId && !entry->mEnding)
                return true;
        return false;
    };
    const Rect prowlSlot = prowl->GetRect();
    ClickAt(prowlSlot.left + 32.0f, prowlSlot.top + 60.0f);
    if (!FramesUntil([&] { return effectShown() || prowlAction->mRemainingCooldown > 0.0f; }, 30))
        ClickAt(prowlSlot.left + 32.0f, prowlSlot.top + 60.0f);
    ASSERT_TRUE(FramesUntilWithinHangGuard(effectShown)) << "no effect reached the list";
    Frames(2);
    pixels = Screen("hudEffect");
    bool iconDrawn = false;
    for (const GUIRenderItem& item : mManager.GetRenderItems())
        iconDrawn |= item.mRect == Rect(w - 74.0f + 7.0f, 10.0f + 7.0f, w - 74.0f + 55.0f, 10.0f + 55.0f);
    EXPECT_TRUE(iconDrawn) << "the effect's icon in the top right corner";

    // A creature targeted: its plate at the top and its name over it.
    // The picture is taken in a frame that drew both where nothing lies
    // over the pixels compared with the sheet: the fight goes on meanwhile,
    // and a target that fell, respawned or walked off the top of the view
    // loses its plate, or has its own label held at the screen's top edge,
    // over the plate. Another creature is asked for now and then.
    Creature* enemy = nullptr;
    int asked = 0;
    std::string missing = "a creature to target";
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            if (enemy != nullptr && player->mTarget.Get() == enemy && TargetShownUncovered(enemy, &missing))
                return true;
            if (enemy != nullptr && player->mTarget.Get() != enemy)
                missing = "the target taken";
            if (asked++ % 30 != 0)
                return false;
            enemy = ACreatureInView();
            if (enemy != nullptr)
                gClient.SendSetTarget(enemy, false);
            return false;
        }))
        << "no frame showed " << missing;
    pixels = Screen("hudTarget");
    const std::string greyName = std::string("|cffaaaaaa") + enemy->mName;
    EXPECT_EQ(std::string(gGUITargetInfo->GetNameText().GetText()), greyName);
    EXPECT_TRUE(DrewText(greyName));
    const Rect plate = gGUITargetInfo->GetRect();
    EXPECT_EQ(plate.left, w / 2.0f - 78.0f);
    ExpectSheetPixel(pixels, sheet, plate.left + 1.0f, plate.top + 17.0f, 544 + 1, 262 + 17, "the target plate");
    EXPECT_EQ(std::string(gGUICreatureOverTarget->GetNameText().GetText()), greyName);
    // The label's plate is centred over the creature's head, 40 pixels up,
    // and held inside the screen when the creature is not in view.
    Vector3 head = enemy->mPosition;
    head.y += enemy->mAttributes[ATTRIBUTE_HEIGHT];
    Vector3 onScreen;
    ASSERT_TRUE(Point3DToScreenSpace(gApplication.mDevice, head, &onScreen));
    if (onScreen.z > 0.0f && onScreen.z < 1.0f)
    {
        const float x = std::clamp(onScreen.x, 80.0f, w - 80.0f), y = std::max(onScreen.y - 40.0f, 20.0f);
        const Rect label = gGUICreatureOverTarget->GetRect();
        EXPECT_NEAR((label.left + label.right) / 2.0f, x, 3.0f);
        EXPECT_LT(label.top, y);
        EXPECT_GT(label.bottom, y);
        ExpectSheetPixel(pixels, sheet, label.left + 1.0f, label.top + 26.0f, 384 + 1, 643 + 26, "the name plate");
    }

    // A line typed and said comes back into the chat window (a line
    // without a command goes to the server's own commands instead).
    Press(kKeyGrave);
    ASSERT_TRUE(gChatInputLine.mOpen);
    for (const char c : std::string("/say Hello from the HUD"))
        OnAppChar(c);
    Press(kKeyReturn);
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            for (const GUIChat::Line* line : gGUIChat->GetLines())
                if (std::string(line->mText.GetText()).find("Hello from the HUD") != std::string::npos)
                    return true;
            return false;
        }))
        << "the line never came back";
    Frames(1);
    pixels = Screen("hudChat");
    bool lineDrawn = false;
    for (const GUIRenderItem& item : mManager.GetRenderItems())
        lineDrawn |= item.mKind == GUIRenderItem::Kind::Text &&
                     item.mText.find("Hello from the HUD") != std::string::npos && item.mRect.left < w / 2.0f &&
                     item.mRect.top > h / 2.0f;
    EXPECT_TRUE(lineDrawn) << "the line is drawn in the chat's corner";
}

namespace
{
bool HasLineWith(const char* text)
{
    for (const GUIChat::Line* line : gGUIChat->GetLines())
        if (std::string(line->mText.GetText()).find(text) != std::string::npos)
            return true;
    return false;
}
} // namespace

// A whisper reaches its recipient's chat window (and its sender), and no one
// else's.
TEST_F(HudInGame, AWhisperShowsOnlyAtItsRecipient)
{
    std::ofstream("localCharacters/brenna.xml")
        << "<character name=\"Brenna\" className=\"Templar\" experience=\"0\" rating=\"1500\" />\n";
    Join();
    ProtocolPlayer brenna(1); // brenna.xml, after aldric.xml
    ASSERT_TRUE(FramesUntilWithinHangGuard([&] { return brenna.Connect(); }));
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            brenna.Receive();
            return brenna.Joined() && gClient.mWorld->FindCreatureByName("Brenna") != nullptr;
        }))
        << "the second player never joined";

    // To oneself: only the whisperer hears it.
    brenna.Whisper("Brenna note to self");
    // To the HUD's player: it shows in its chat window.
    brenna.Whisper("Aldric meet at the bridge");
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            brenna.Receive();
            return HasLineWith("meet at the bridge");
        }))
        << "the whisper never reached its recipient";
    EXPECT_FALSE(HasLineWith("note to self"));
    // The whisperer hears its own whispers back.
    const auto heard = [&](const char* text)
    { return std::find(brenna.mWhispers.begin(), brenna.mWhispers.end(), text) != brenna.mWhispers.end(); };
    EXPECT_TRUE(heard("Brenna note to self"));
    EXPECT_TRUE(heard("Aldric meet at the bridge"));
    for (const GUIChat::Line* line : gGUIChat->GetLines())
    {
        if (std::string(line->mText.GetText()).find("meet at the bridge") != std::string::npos)
        {
            EXPECT_EQ(line->mKind, 5) << "a whisper's kind of line";
        }
    }
    Frames(1);
    Screen("hudWhisper");

    // The HUD's player whispers back: the reply reaches the second player.
    gClient.SendWhisper("Brenna on my way");
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            brenna.Receive();
            return heard("Brenna on my way");
        }))
        << "the reply never reached the second player";
    EXPECT_TRUE(FramesUntil([] { return HasLineWith("on my way"); }, 20)) << "the whisperer sees its own whisper";
}
