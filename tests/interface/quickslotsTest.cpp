#include "interface/guiQuickslot.h"

#include "app/application.h"
#include "client/clientFonts.h"
#include "client/hudHooks.h"
#include "creatures/skill.h"
#include "interface/gameHud.h"
#include "interface/guiCastingBar.h"
#include "interface/guiToolTip.h"
#include "interface/hudHooks.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/input/keyboard.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "util/crc32.h"
#include "world/gameMode.h"

#include "hudWorldFixture.h"

#include <cmath>
#include <string>

namespace
{
constexpr float kSheet = 1024.0f;

// A mode known only by its name.
class NamedMode : public GameMode
{
public:
    NamedMode(World* world, const char* name) : GameMode(world, name) {}
    void Update(float) override {}
    void OnPlayerJoin(Creature*) override {}
    void OnPlayerLeave(Creature*) override {}
    void OnCreatureKilled(Creature*, Creature*, Action*) override {}
    bool CanUseAction(Creature*, Action*) override { return true; }
    void OnCreatureRevived(Creature*, Creature*) override {}
    void GetStartingPosition(Creature*, Vector3*, float*) override {}
    void HandlePacket(NetPlayer*, NetPacket*) override {}
    void ShowOverlay() override {}
    void HideOverlay() override {}
};

class Quickslots : public HudWorldFixture
{
protected:
    void SetUp() override
    {
        HudWorldFixture::SetUp();
        mSlot = new GUIQuickslot(&mManager, "Quickslot 1", Rect(300, 500, 364, 594), nullptr);
        mSlot->mSlotIndex = 2;
        gGUIQuickslots[0] = mSlot;
        mSavedDoubleTap = gSettings.mUseDoubleTapForSkills;
        gSettings.mUseDoubleTapForSkills = true;
    }
    void TearDown() override
    {
        gGUIQuickslots[0] = nullptr;
        mSlot->Destroy();
        mSlot->Release();
        gSettings.mUseDoubleTapForSkills = mSavedDoubleTap;
        HudWorldFixture::TearDown();
    }
    ScriptedAction* Bind(const char* name, int targetKind)
    {
        ScriptedAction* action = Give(mPlayer, name, targetKind);
        mSlot->SetActionName(name);
        return action;
    }
    void Click(float screenY = 560.0f)
    {
        GUIEvent event;
        event.mType = GUIEventType::MouseUp;
        event.mScreenX = 320.0f;
        event.mScreenY = screenY;
        mSlot->OnMouseUp(&event);
    }
    // The untextured rectangles the slot drew over its icon.
    std::vector<GUIRenderItem> Covers()
    {
        mManager.Render(nullptr);
        std::vector<GUIRenderItem> covers;
        for (const GUIRenderItem& item : mManager.GetRenderItems())
            if (item.mKind == GUIRenderItem::Kind::Rectangle && item.mTexture == nullptr && item.mColour != 0xFFFFFFFF)
                covers.push_back(item);
        return covers;
    }

    GUIQuickslot* mSlot = nullptr;
    bool mSavedDoubleTap = true;
};
} // namespace

// A first click queues what can be used and refuses (silently to the
// server) what cannot; an active action is switched off on its tab only.
TEST_F(Quickslots, AFirstClickQueuesUsableActionsAndATabClickEndsActiveOnes)
{
    ScriptedAction* bash = Bind("Bash", TARGET_ENEMY);
    bash->mUsable = false;
    Click();
    EXPECT_TRUE(SentTypes().empty());
    EXPECT_EQ(mPlayer->mOrderAction, nullptr);

    bash->mUsable = true;
    Click();
    EXPECT_EQ(SentTypes(), std::vector<int>{PACKET_QUEUE_ACTION});
    EXPECT_EQ(mPlayer->mOrderAction, bash);

    mPlayer->ClearOrder();
    bash->mActive = true;
    Click(560.0f);
    EXPECT_TRUE(SentTypes().empty()) << "a release on the frame of an active action";
    Click(510.0f);
    EXPECT_EQ(SentTypes(), std::vector<int>{PACKET_TERMINATE_ACTION});
    // The shift-press of the slot's key is a release on the tab.
    EXPECT_TRUE(mSlot->ContainsPoint(320.0f, 505.0f));
    bash->mActive = false;
    EXPECT_FALSE(mSlot->ContainsPoint(320.0f, 505.0f)) << "only the frame counts while the action is not active";
}

// The second click on a queued action aims it: at the target when the action
// takes it, else at the caster for a heal, or in front of the caster for an
// area; with double tapping off it does nothing.
TEST_F(Quickslots, ASecondClickAimsTheQueuedActionByItsTargetKind)
{
    Creature* enemy = AddCreature("Mordrek", "Dark");
    Creature* ally = AddCreature("Brenna", "Light");
    mPlayer->mPosition = Vector3(10.0f, 0.0f, 10.0f);
    mPlayer->mRotation = 0.0f;
    const struct
    {
        const char* name;
        int targetKind;
        Creature* target;
        bool doubleTap;
        int sentKind; // -1: nothing sent
        Creature* sentCreature;
    } cases[] = {
        {"Bash", TARGET_ENEMY, enemy, true, TARGET_ENEMY, enemy},
        {"BlessedStrike", TARGET_ENEMY, enemy, false, -1, nullptr},
        {"AngelicArc", TARGET_ENEMY, ally, true, -1, nullptr},
        {"Heal", TARGET_SELF_OR_FRIEND, nullptr, true, TARGET_SELF, nullptr},
        {"Cure", TARGET_SELF_OR_FRIEND, ally, true, TARGET_FRIEND, ally},
        {"Heroism", TARGET_SELF_OR_FRIEND, enemy, true, TARGET_SELF, nullptr},
        {"CursedEarth", TARGET_AREA, nullptr, true, TARGET_AREA, nullptr},
    };
    for (const auto& c : cases)
    {
        const std::string label = std::string(c.name) + (c.target != nullptr ? c.target->mName : " untargeted");
        ScriptedAction* action = Bind(c.name, c.targetKind);
        action->mMinRange = 4.0f;
        gSettings.mUseDoubleTapForSkills = c.doubleTap;
        mPlayer->mTarget = c.target;
        mPlayer->SetOrder(action);
        Click();
        const std::vector<uint8_t> last = mNet.mSent.empty() ? std::vector<uint8_t>{} : mNet.mSent.back();
        const std::vector<int> types = SentTypes();
        if (c.sentKind < 0)
        {
            EXPECT_TRUE(types.empty()) << label;
            continue;
        }
        ASSERT_EQ(types, std::vector<int>{PACKET_SET_QUEUED_ACTION_TARGET}) << label;
        NetPacket packet = AsReceived(last);
        SetQueuedActionTargetMessage aim;
        ASSERT_TRUE(aim.Read(packet)) << label;
        EXPECT_EQ(aim.mKind, c.sentKind) << label;
        if (c.sentKind == TARGET_AREA)
        {
            // In front of the caster at the action's minimum range.
            const Vector3 expected = mPlayer->GetPosition() + mPlayer->GetDirection() * 4.0f;
            EXPECT_NEAR(aim.mPosition.x, expected.x, 1e-4f);
            EXPECT_NEAR(aim.mPosition.z, expected.z, 1e-4f);
            EXPECT_NEAR(std::hypot(aim.mPosition.x - 10.0f, aim.mPosition.z - 10.0f), 4.0f, 1e-4f);
        }
        else
        {
            const Creature* expected = c.sentCreature != nullptr ? c.sentCreature : mPlayer;
            EXPECT_EQ(aim.mTarget, expected->mWorldId.GetValue()) << label;
        }
    }

    // An area skill with no least range is still aimed two steps ahead, not
    // at the player's feet: the server's creature, a step further on, would
    // have that point behind it and circle it without ever facing it.
    ScriptedAction* shriek = Bind("Shriek", TARGET_AREA);
    shriek->mMinRange = 0.0f;
    gSettings.mUseDoubleTapForSkills = true;
    mPlayer->mTarget = nullptr;
    mPlayer->SetOrder(shriek);
    mNet.mSent.clear();
    Click();
    ASSERT_FALSE(mNet.mSent.empty());
    const std::vector<uint8_t> sent = mNet.mSent.back();
    ASSERT_EQ(SentTypes(), std::vector<int>{PACKET_SET_QUEUED_ACTION_TARGET});
    NetPacket packet = AsReceived(sent);
    SetQueuedActionTargetMessage aim;
    ASSERT_TRUE(aim.Read(packet));
    EXPECT_NEAR(std::hypot(aim.mPosition.x - 10.0f, aim.mPosition.z - 10.0f), 2.0f, 1e-4f);
}

// The sweep covers the icon from its bottom by the fraction of the cooldown
// left; an unusable action is dimmed; the channel or charges show as a bar.
TEST_F(Quickslots, CooldownSweepDimmingAndProgressBarFollowTheAction)
{
    ScriptedAction* bash = Bind("Bash", TARGET_ENEMY);
    bash->mShownCooldown = 8.0f;
    bash->mRemainingCooldown = 2.0f;
    std::vector<GUIRenderItem> covers = Covers();
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(covers[0].mColour, 0x77333399u);
    // Icon rectangle: 307, 537 to 355, 585.
    EXPECT_EQ(covers[0].mRect, Rect(307, 585 - 12, 355, 585));

    bash->mRemainingCooldown = 0.0f;
    bash->mUsable = false;
    mSlot->mChargeMaximum = 4;
    mSlot->mChargeCount = 1;
    covers = Covers();
    ASSERT_EQ(covers.size(), 2u);
    EXPECT_EQ(covers[0].mColour, 0x77000000u);
    EXPECT_EQ(covers[0].mRect, Rect(307, 537, 355, 585));
    EXPECT_EQ(covers[1].mColour, 0x77FFFFFFu);
    EXPECT_EQ(covers[1].mRect, Rect(310, 576, 310 + 42 * 0.25f, 580));

    // A channel's time replaces the charges, and runs down with the frames.
    mSlot->mChannelTime = 2.0f;
    mSlot->mChannelTimeLeft = 2.0f;
    mSlot->Update(1.5f);
    covers = Covers();
    ASSERT_EQ(covers.size(), 2u);
    EXPECT_FLOAT_EQ(covers[1].mRect.right, 310 + 42 * 0.25f);
    mSlot->Update(1.0f);
    EXPECT_EQ(mSlot->mChannelTimeLeft, 0.0f);

    // The key number's cell follows the slot's index.
    bool keyDrawn = false;
    for (const GUIRenderItem& item : mManager.GetRenderItems())
        if (item.mRect == Rect(307, 538, 317, 548))
            keyDrawn = std::lround(item.mTextureRect.left * kSheet) == 404 &&
                       std::lround(item.mTextureRect.top * kSheet) == 438;
    EXPECT_TRUE(keyDrawn);
}

// The tool tip counts the cooldown up to whole seconds and leaves out costs
// that are 0; the skill's own text is wrapped to the box.
TEST_F(Quickslots, ToolTipTextAndCostLine)
{
    ScriptedAction* bash = Bind("Bash", TARGET_ENEMY);
    bash->mDisplayName = "Bash";
    bash->mRemainingCooldown = 2.3f;
    EXPECT_EQ(std::string(GUIQuickslot::BuildToolTipText(*bash).GetText()), "Bash\n\n(3 sec)\n");
    bash->mRemainingCooldown = 0.0f;
    EXPECT_EQ(std::string(GUIQuickslot::BuildToolTipText(*bash).GetText()), "Bash\n\n");

    bash->mManaCost = 12.5f;
    bash->mRange = 3.0f;
    bash->mCooldown = 8.0f;
    const std::vector<GUIQuickslot::Cost> costs = GUIQuickslot::CostsOf(*bash);
    ASSERT_EQ(costs.size(), 3u);
    EXPECT_EQ(costs[0].iconColumn, 232.0f);
    EXPECT_EQ(costs[1].iconColumn, 272.0f);
    EXPECT_EQ(costs[2].iconColumn, 312.0f);
    bash->mManaCost = bash->mRange = bash->mCooldown = 0.0f;
    EXPECT_TRUE(GUIQuickslot::CostsOf(*bash).empty());

    // A real skill: its level and its description with the level's values.
    FontDescription2 font;
    for (float& advance : font.mAdvance)
        advance = 10.0f;
    FontDescription2* savedSmall = gClientFonts.mSmallFont;
    gClientFonts.mSmallFont = &font;
    Skill* heal = CreateSkill("Heal");
    ASSERT_NE(heal, nullptr);
    ASSERT_TRUE(heal->ParseLevelText(
        "<skill><level castingTime=\"1\" cooldown=\"8\" manaCost=\"25\" range=\"12\" minRange=\"0\" "
        "executionTime=\"0.5\" instantEffect=\"30\" overTimeDuration=\"4\" overTimeEffect=\"4\" "
        "percentSelfHeal=\"0.6\"/></skill>"));
    mPlayer->mSkills.Add(heal);
    heal->Load(mPlayer, 1);
    mPlayer->RecalculateAttributes();
    Action* action = mPlayer->GetAction("Heal");
    ASSERT_NE(action, nullptr);
    const std::string text = GUIQuickslot::BuildToolTipText(*action).GetText();
    EXPECT_EQ(text.rfind(std::string(action->mDisplayName.GetText()) + " (lvl 1)\n\n", 0), 0u) << text;
    const std::string description = text.substr(text.find("\n\n") + 2);
    ASSERT_FALSE(description.empty());
    size_t start = 0;
    while (start < description.size())
    {
        const size_t end = std::min(description.find('\n', start), description.size());
        EXPECT_LE(font.GetStringSize(description.substr(start, end - start).c_str()).x, 250.0f)
            << description.substr(start, end - start);
        start = end + 1;
    }
    gClientFonts.mSmallFont = savedSmall;
}

// While a queued action waits for its target the slot names what to pick,
// and what a second click would do; nothing of it in the tutorial.
// The tool tip the pointer raises over a slot shows every line of its text:
// what may be drawn of the text reaches below its last line.
TEST_F(Quickslots, TheToolTipShowsItsLastLineWhole)
{
    ScriptedAction* bash = Bind("Bash", TARGET_ENEMY);
    bash->mDisplayName = "Bash";
    bash->mRemainingCooldown = 2.3f;
    FontDescription2 font;
    for (float& advance : font.mAdvance)
        advance = 10.0f;
    font.mLineHeight = 20.0f;
    GUIRenderFrame frame(nullptr);
    ASSERT_TRUE(frame.FromXML("<guiRenderFrame topLeft=\"0,0,4,4\" middleMiddle=\"4,4,8,8\"/>"));
    gGUIToolTip = new GUIToolTip(&mManager, "toolTip", Rect(0, 0, 0, 0), nullptr);
    gGUIToolTip->mFont = &font;
    gGUIToolTip->mFrame = &frame;
    // The pointer on the slot's picture, under its tab.
    mManager.SetMousePosition(320.0f, 560.0f);
    mManager.UpdateInput();
    mManager.Render(nullptr);
    const GUIRenderItem* text = nullptr;
    for (const GUIRenderItem& item : mManager.GetRenderItems())
        if (item.mKind == GUIRenderItem::Kind::Text && item.mText.rfind("Bash\n\n(3 sec)", 0) == 0)
            text = &item;
    ASSERT_NE(text, nullptr) << "no tool tip";
    const float height = font.GetStringSize(text->mText.c_str()).y;
    ASSERT_TRUE(text->mHasClip);
    EXPECT_GE(text->mClip.bottom, text->mRect.top + height) << "the last line is cut";
    EXPECT_LE(text->mClip.top, text->mRect.top);

    // The shared tool tip shows a text whole as well.
    gGUIToolTip->mX = 100.0f;
    gGUIToolTip->mY = 100.0f;
    gGUIToolTip->mPendingText = "one\ntwo\nthree";
    mManager.SetMousePosition(0.0f, 0.0f);
    mManager.UpdateInput();
    mManager.Render(nullptr);
    text = nullptr;
    for (const GUIRenderItem& item : mManager.GetRenderItems())
        if (item.mKind == GUIRenderItem::Kind::Text && item.mText == "one\ntwo\nthree")
            text = &item;
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->mHasClip);
    EXPECT_GE(text->mClip.bottom, text->mRect.top + font.GetStringSize("one\ntwo\nthree").y) << "the last line is cut";
    gGUIToolTip->Destroy();
    gGUIToolTip->Release();
    gGUIToolTip = nullptr;
}

TEST_F(Quickslots, TargetHintsOfAQueuedAction)
{
    Creature* enemy = AddCreature("Mordrek", "Dark");
    Creature* ally = AddCreature("Brenna", "Light");
    const std::string castOn = Language::Translate("game.ui.orClickAgainToCastOn");
    const std::string castOnSelf = Language::Translate("game.ui.orClickAgainToCastOnSelf");
    const struct
    {
        int targetKind;
        Creature* target;
        const char* hintKey;
        std::string second;
    } cases[] = {
        {TARGET_ENEMY, enemy, "game.ui.selectTargetEnemy", "(" + castOn + " Mordrek)"},
        {TARGET_ENEMY, ally, "game.ui.selectTargetEnemy", ""},
        {TARGET_SELF_OR_FRIEND, nullptr, "game.ui.selectTargetAllyOrSelf", "(" + castOnSelf + ")"},
        {TARGET_SELF_OR_FRIEND, ally, "game.ui.selectTargetAllyOrSelf", "(" + castOn + " Brenna)"},
        {TARGET_SELF_OR_FRIEND, enemy, "game.ui.selectTargetAllyOrSelf", "(" + castOnSelf + ")"},
        {TARGET_SELF, nullptr, nullptr, ""},
    };
    // Action names must outlive the actions.
    const char* const names[] = {"Skill0", "Skill1", "Skill2", "Skill3", "Skill4", "Skill5"};
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string name = names[n++];
        ScriptedAction* action = Bind(names[n - 1], c.targetKind);
        mPlayer->mTarget = c.target;
        mPlayer->SetOrder(action);
        mSlot->Update(0.0f);
        mManager.Render(nullptr);
        EXPECT_EQ(std::string(mSlot->GetTargetHint().GetText()),
                  c.hintKey != nullptr ? Language::Translate(c.hintKey) : "")
            << name;
        EXPECT_EQ(std::string(mSlot->GetSecondHint().GetText()), c.second) << name;
    }
}

TEST_F(Quickslots, NoHintIsDrawnInTheTutorial)
{
    FontDescription2 font;
    for (float& advance : font.mAdvance)
        advance = 10.0f;
    FontDescription2* savedChat = gClientFonts.mChatFont;
    gClientFonts.mChatFont = &font;
    const std::string hint = Language::Translate("game.ui.selectTargetEnemy");
    const auto hintDrawn = [&]
    {
        mSlot->Update(0.0f);
        mManager.Render(nullptr);
        for (const GUIRenderItem& item : mManager.GetRenderItems())
            if (item.mKind == GUIRenderItem::Kind::Text && item.mText == hint)
                return true;
        return false;
    };
    mPlayer->SetOrder(Bind("Bash", TARGET_ENEMY));
    EXPECT_TRUE(hintDrawn());
    NamedMode tutorial(&mWorld, "tutorial");
    mWorld.mGameMode = &tutorial;
    EXPECT_FALSE(hintDrawn());
    mWorld.mGameMode = nullptr;
    gClientFonts.mChatFont = savedChat;
}

// The server's action timers reach the slot of the action by its name's
// CRC-32; the casting bar reads a channel's progress there.
TEST_F(Quickslots, ActionTimersReachTheSlotAndTheCastingBar)
{
    InstallHudHooks();
    ScriptedAction* channel = Bind("Flurry", TARGET_ENEMY);
    EXPECT_EQ(FindQuickslotByCrc(Crc32("Flurry")), mSlot);
    EXPECT_EQ(FindQuickslotByCrc(Crc32("Bash")), nullptr);

    ActionTimerMessage message =
        ActionTimerMessage::Cooldown(mPlayer->mWorldId.GetValue(), Crc32("Flurry"), 1.5f, 3.0f);
    NetPacket packet;
    message.Write(packet);
    NetPacket received =
        AsReceived(std::vector<uint8_t>(packet.GetMessageBytes(), packet.GetMessageBytes() + packet.GetSize()));
    gClient.HandlePacket(received);
    EXPECT_FLOAT_EQ(mSlot->mChannelTime, 3.0f);
    EXPECT_NEAR(mSlot->mChannelTimeLeft, 1.5f, 0.01f);
    mPlayer->mChannelingAction = channel;
    EXPECT_NEAR(GUICastingBar::Progress(*mPlayer, channel), 0.5f, 0.01f);
    mPlayer->mChannelingAction = nullptr;

    // Charges replace the channel; another creature's timers are not shown.
    message.mKind = ActionTimerMessage::kCharges;
    message.mFirst = 2;
    message.mSecond = 3;
    message.Write(packet);
    received = AsReceived(std::vector<uint8_t>(packet.GetMessageBytes(), packet.GetMessageBytes() + packet.GetSize()));
    gClient.HandlePacket(received);
    EXPECT_EQ(mSlot->mChannelTime, 0.0f);
    EXPECT_EQ(mSlot->mChargeCount, 2u);
    EXPECT_EQ(mSlot->mChargeMaximum, 3u);
    Creature* other = AddCreature("Mordrek", "Dark");
    message.mId = other->mWorldId.GetValue();
    message.mFirst = 1;
    message.Write(packet);
    received = AsReceived(std::vector<uint8_t>(packet.GetMessageBytes(), packet.GetMessageBytes() + packet.GetSize()));
    gClient.HandlePacket(received);
    EXPECT_EQ(mSlot->mChargeCount, 2u);
}

// The HUD gives each of the player's actions a slot in list order, leaving
// out the plain attack and interacting whatever their letter case, up to
// nine; the row is centred at the bottom, 58 pixels apart.
TEST_F(HudWorldFixture, TheHudMakesASlotForEachActionUpToNineAndCentresTheRow)
{
    const char* const names[] = {"attack", "Skill1", "INTERACT", "Skill2", "Skill3",  "Skill4",  "Skill5",
                                 "Skill6", "Skill7", "Skill8",   "Skill9", "Skill10", "Skill11", "Skill12"};
    GUIManager2* savedManager = gGlobalState.guiManager;
    gGlobalState.guiManager = &mManager;

    Give(mPlayer, "Attack");
    Give(mPlayer, "Interact");
    CreateGameGUI();
    EXPECT_TRUE(gQuickslotRow.empty());
    EXPECT_EQ(gGUIQuickslots[0], nullptr);
    DestroyGameGUI();

    for (Action* action : mPlayer->mOwnActions)
        action->Release();
    mPlayer->mOwnActions.Clear();
    for (const char* name : names)
        Give(mPlayer, name);
    CreateGameGUI();
    ASSERT_EQ(gQuickslotRow.size(), 9u);
    for (int i = 0; i < 9; ++i)
    {
        ASSERT_EQ(gGUIQuickslots[i], gQuickslotRow[i]);
        EXPECT_EQ(std::string(gGUIQuickslots[i]->GetName()), "Quickslot " + std::to_string(i + 1));
        EXPECT_EQ(std::string(gGUIQuickslots[i]->GetActionName()), "Skill" + std::to_string(i + 1));
        EXPECT_EQ(gGUIQuickslots[i]->mSlotIndex, i);
    }
    UpdateGameGUI(0.02f, 800.0f, 600.0f);
    EXPECT_EQ(gQuickslotRow[0]->GetRect().left, (800.0f - 506.0f) / 2.0f);
    EXPECT_EQ(gQuickslotRow[8]->GetRect().left, (800.0f - 506.0f) / 2.0f + 8 * 58.0f);
    EXPECT_EQ(gQuickslotRow[8]->GetRect().top, 600.0f - 94.0f);

    DestroyGameGUI();
    for (GUIQuickslot* slot : gGUIQuickslots)
        EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(gQuickslotRow.empty());
    gGlobalState.guiManager = savedManager;
}

// A quick-slot key is a click on the slot for every press the keyboard
// counted; with left Shift held it is one release on the tab, which ends an
// active action.
TEST_F(Quickslots, AKeyPressesTheSlotOncePerPressAndShiftEndsTheAction)
{
    Keyboard keyboard;
    Keyboard* savedKeyboard = gApplication.mKeyboard;
    gApplication.mKeyboard = &keyboard;
    Creature* enemy = AddCreature("Mordrek", "Dark");
    mPlayer->mTarget = enemy;
    ScriptedAction* bash = Bind("Bash", TARGET_ENEMY);

    constexpr int kKey = 3;
    keyboard.OnKeyEvent(kKey, true, false);
    keyboard.OnKeyEvent(kKey, true, true);
    keyboard.Update();
    ASSERT_EQ(keyboard.GetKeyPressCount(kKey), 2);
    PressQuickSlot(mSlot, kKey);
    EXPECT_EQ(SentTypes(), (std::vector<int>{PACKET_QUEUE_ACTION, PACKET_SET_QUEUED_ACTION_TARGET}));

    mPlayer->ClearOrder();
    bash->mActive = true;
    keyboard.OnKeyEvent(42, true, false);
    keyboard.Update();
    PressQuickSlot(mSlot, kKey);
    EXPECT_EQ(SentTypes(), std::vector<int>{PACKET_TERMINATE_ACTION});
    PressQuickSlot(nullptr, kKey);
    EXPECT_TRUE(SentTypes().empty());
    gApplication.mKeyboard = savedKeyboard;
}
