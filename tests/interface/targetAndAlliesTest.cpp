/*
 * Clicks through the allies list, the target plate and the player menu in the fixture's world and
 * checks what they send, show or run. A test changes the world or the player's target directly,
 * calls a widget's handlers and reads the outgoing messages back from mNet.mSent. For the list,
 * ContainsPoint has to come before OnMouseDown, because it picks the row that the click then acts
 * on. No server answers here, so a test sets confirmed state, such as mAttackTarget, by hand. The
 * last test needs no world and checks the projection of a label's anchor.
 */
#include "client/chatInputLine.h"
#include "interface/guiAlliesList.h"
#include "interface/guiCreatureOver.h"
#include "interface/guiPlayerContextMenu.h"
#include "interface/guiTargetInfo.h"

#include "interface/guiFrameBox.h"
#include "platform/gui/guiButton.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "util/math/matrix.h"

#include "hudWorldFixture.h"

#include <string>

namespace
{
class TargetAndAllies : public HudWorldFixture
{
protected:
    // The open menu is held in a global, so it is closed here while the fixture's manager is still
    // in place; otherwise it would carry over into the next test.
    void TearDown() override
    {
        ClosePlayerContextMenu();
        HudWorldFixture::TearDown();
    }
    GUIEvent At(float x, float y)
    {
        GUIEvent event;
        event.mScreenX = x;
        event.mScreenY = y;
        return event;
    }
    // Index counts from the oldest recorded message. ASSERT macros cannot be used in a function
    // that returns a value, so a bad index is reported by EXPECT_LT, skipped by the if, and a
    // default message comes back.
    SetTargetMessage SentTarget(size_t index)
    {
        SetTargetMessage message;
        EXPECT_LT(index, mNet.mSent.size());
        if (index < mNet.mSent.size())
        {
            NetPacket packet = AsReceived(mNet.mSent[index]);
            EXPECT_TRUE(message.Read(packet));
        }
        return message;
    }
    // Reads the newest message, unlike SentTarget, so earlier clicks need not be cleared for it to
    // find the right one.
    SetQueuedActionTargetMessage SentAim()
    {
        SetQueuedActionTargetMessage message;
        EXPECT_FALSE(mNet.mSent.empty());
        if (!mNet.mSent.empty())
        {
            NetPacket packet = AsReceived(mNet.mSent.back());
            EXPECT_TRUE(message.Read(packet));
        }
        return message;
    }
    // The captions of the open menu's buttons, top to bottom.
    std::vector<std::string> MenuCaptions()
    {
        std::vector<std::string> captions;
        if (gPlayerContextMenu == nullptr)
            return captions;
        // GetButton returns null for a choice that the menu does not offer, so the captions close
        // up without gaps.
        for (int i = 0; i < GUIPlayerContextMenu::kChoices; ++i)
            if (GUIButton* button = gPlayerContextMenu->GetButton(GUIPlayerContextMenu::Choice(i)))
                captions.push_back(button->GetText());
        return captions;
    }
};

std::vector<std::string> gRanLines;
// Stands in for the command runner: it keeps the line and empties the input, so a test can tell a
// line that ran from one left for typing.
void RecordChatLine()
{
    gRanLines.push_back(gChatInputLine.mText);
    gChatInputLine.mText.clear();
}
} // namespace

// The list shows the player first, then its living allies in world order;
// pets, things, leaving allies and enemies get no row.
TEST_F(TargetAndAllies, AlliesListRowsFollowTheTeam)
{
    GUIAlliesList& list = *new GUIAlliesList(&mManager, "AlliesList", Rect(10, 35, 162, 60), nullptr);
    // RebuildRows returns the rows it made, so the order can be checked without drawing.
    ASSERT_EQ(list.RebuildRows(), std::vector<Creature*>{mPlayer});

    Creature* brenna = AddCreature("Brenna", "Light");
    AddCreature("Mordrek", "Dark");
    Creature* pet = AddCreature("Fang", "Light");
    pet->mId = new char[11];
    // Eleven characters are the ten letters of the id and its terminating zero.
    std::copy_n("ProwlerPet", 11, pet->mId);
    AddCreature("Totem", "Light")->mInanimate = true;
    AddCreature("Gone", "Light")->mRemovedTime = 3.0f;
    Creature* cora = AddCreature("Cora", "Light");
    EXPECT_EQ(list.RebuildRows(), (std::vector<Creature*>{mPlayer, brenna, cora}));

    list.Render();
    EXPECT_EQ(std::string(list.GetTitle().GetText()), Language::Translate("game.ui.lightTeam"));
    list.Destroy();
    list.Release();
}

// The whole id has to match, in any case: "templar" finds the same cell as "Paladin", while
// "ProwlerPet" finds none although it starts with "Prowler". A null id is a plain miss.
TEST_F(TargetAndAllies, ClassIconsByCreatureFile)
{
    const struct
    {
        const char* id;
        bool found;
        float x, y;
    } cases[] = {{"Paladin", true, 478, 192}, {"templar", true, 478, 192},     {"REAVER", true, 454, 216},
                 {"Witch", true, 454, 192},   {"Shadowblade", true, 478, 216}, {"Seeker", true, 502, 192},
                 {"Prowler", true, 502, 216}, {"ProwlerPet", false, 0, 0},     {nullptr, false, 0, 0}};
    for (const auto& c : cases)
    {
        float x = 0.0f, y = 0.0f;
        EXPECT_EQ(GUIAlliesList::ClassIconCell(c.id, &x, &y), c.found) << (c.id ? c.id : "null");
        // On a miss the return value alone counts; the coordinates are not checked.
        if (c.found)
        {
            EXPECT_EQ(x, c.x) << c.id;
            EXPECT_EQ(y, c.y) << c.id;
        }
    }
}

// A row click aims a queued action at the ally (at the caster on its own
// row); without one it targets the ally, and a second click engages it.
TEST_F(TargetAndAllies, AllyRowClicksAimOrTarget)
{
    Creature* brenna = AddCreature("Brenna", "Light");
    GUIAlliesList& list = *new GUIAlliesList(&mManager, "AlliesList", Rect(10, 35, 162, 60), nullptr);
    // The action accepts both kinds of target, so the clicked row decides which kind is sent:
    // TARGET_SELF for the caster's row, TARGET_FRIEND for an ally's.
    ScriptedAction* heal = Give(mPlayer, "Heal", TARGET_SELF_OR_FRIEND);
    mPlayer->SetOrder(heal);
    GUIEvent event = At(20, 40);
    ASSERT_TRUE(list.ContainsPoint(20, 40));
    list.OnMouseDown(&event);
    SetQueuedActionTargetMessage aim = SentAim();
    EXPECT_EQ(aim.mKind, TARGET_SELF);
    EXPECT_EQ(aim.mTarget, mPlayer->mWorldId.GetValue());
    mNet.mSent.clear();
    // The event still says y 40, yet the next click reaches Brenna: the row comes from this call
    // and not from the event. The point also lies below the constructor's bottom edge of 60, so
    // the hit area follows the rows.
    ASSERT_TRUE(list.ContainsPoint(20, 71));
    list.OnMouseDown(&event);
    aim = SentAim();
    EXPECT_EQ(aim.mKind, TARGET_FRIEND);
    EXPECT_EQ(aim.mTarget, brenna->mWorldId.GetValue());

    mPlayer->ClearOrder();
    mNet.mSent.clear();
    ASSERT_TRUE(list.ContainsPoint(20, 71));
    list.OnMouseDown(&event);
    // SentTypes also empties the record, which is why SentTarget(0) further down reads the second
    // click and not this one.
    ASSERT_EQ(SentTypes().size(), 2u);
    // Sets what a server's answer would have set: Brenna is targeted but not yet engaged, the
    // state in which a second click engages.
    mPlayer->mTarget = brenna;
    mPlayer->mAttackTarget = false;
    ASSERT_TRUE(list.ContainsPoint(20, 71));
    list.OnMouseDown(&event);
    const SetTargetMessage engage = SentTarget(0);
    EXPECT_EQ(engage.mTarget, brenna->mWorldId.GetValue());
    EXPECT_EQ(engage.mFlag, 1);
    // This is y 128, while the two rows were hit at 40 and 71.
    EXPECT_FALSE(list.ContainsPoint(20, 40 + 3 * 26 + 10)) << "below the last row";
    list.Destroy();
    list.Release();
}

// The plate's click toggles engaging the target, its button drops the
// target, and with a queued action the click aims it at the target.
TEST_F(TargetAndAllies, TargetPlateTogglesEngagingAndDropsTheTarget)
{
    Creature* enemy = AddCreature("Mordrek", "Dark");
    GUITargetInfo& plate = *new GUITargetInfo(&mManager, "TargetInfo", Rect(322, 10, 513, 44), nullptr);
    EXPECT_FALSE(plate.ContainsPoint(400, 20)) << "nothing to show without a target";
    mPlayer->mTarget = enemy;
    mPlayer->mAttackTarget = false;
    ASSERT_TRUE(plate.ContainsPoint(400, 20));
    plate.Render();
    // The grey prefix marks a target that is not engaged; once mAttackTarget is set the bare name
    // is drawn.
    EXPECT_EQ(std::string(plate.GetNameText().GetText()), "|cffaaaaaaMordrek");

    GUIEvent onPlate = At(400, 20);
    plate.OnMouseDown(&onPlate);
    EXPECT_EQ(SentTarget(0).mFlag, 1);
    // Engaging also stops the character, while disengaging below sends the target message alone.
    // SentTypes empties the record between the two clicks.
    EXPECT_EQ(SentTypes(), (std::vector<int>{PACKET_SET_TARGET, PACKET_STOP_CHARACTER}));
    mPlayer->mAttackTarget = true; // as the server confirms
    plate.OnMouseDown(&onPlate);
    EXPECT_EQ(SentTarget(0).mFlag, 0);
    EXPECT_EQ(SentTypes(), std::vector<int>{PACKET_SET_TARGET});
    plate.Render();
    EXPECT_EQ(std::string(plate.GetNameText().GetText()), "Mordrek");
    // A name's own colour codes are not drawn: they would pass for the grey
    // of a target not engaged, or any other colour.
    Creature* spoof = AddCreature("|cFF00FF00Friendly", "Dark");
    // mAttackTarget is still true, so no grey prefix is added and what remains is the name without
    // its own code.
    mPlayer->mTarget = spoof;
    plate.Render();
    EXPECT_EQ(std::string(plate.GetNameText().GetText()), "Friendly");
    mPlayer->mTarget = enemy;

    // The button sits at the right end of the plate, here at x 493. The plate tells it from the
    // rest by the event's position, with no ContainsPoint call before the click.
    GUIEvent onButton = At(513 - 20, 20);
    plate.OnMouseDown(&onButton);
    const SetTargetMessage dropped = SentTarget(0);
    // Target 0 means no target.
    EXPECT_EQ(dropped.mTarget, 0u);
    EXPECT_EQ(dropped.mFlag, 1);
    mNet.mSent.clear();

    mPlayer->SetOrder(Give(mPlayer, "Bash", TARGET_ENEMY));
    // The aim still names Mordrek, so dropping the target only sent a request and left mTarget as
    // it was.
    plate.OnMouseDown(&onPlate);
    const SetQueuedActionTargetMessage aim = SentAim();
    EXPECT_EQ(aim.mKind, TARGET_ENEMY);
    EXPECT_EQ(aim.mTarget, enemy->mWorldId.GetValue());
    plate.Destroy();
    plate.Release();
}

// The menu offers what fits the creature: no whisper or kick vote for bots
// or oneself, a kick vote only within the team, unmute for the muted.
TEST_F(TargetAndAllies, PlayerMenuChoicesFitTheCreature)
{
    Creature* bot = AddCreature("Botty", "Light");
    bot->mIsBot = true;
    AddCreature("Brenna", "Light");
    AddCreature("Mordrek", "Dark");
    // The entry is in lower case and the creature is "Mordrek", so the mute lookup has to ignore
    // case for the menu to offer unmute.
    gClient.mMuteList.push_back("mordrek");
    const std::string whisper = Language::Translate("game.ui.whisper"), kick = Language::Translate("game.ui.kickVote"),
                      mute = Language::Translate("game.ui.mute"), unmute = Language::Translate("game.ui.unmute"),
                      cancel = Language::Translate("cancel");
    // A name that belongs to no creature still gets a menu, with cancel alone.
    const struct
    {
        const char* name;
        std::vector<std::string> captions;
    } cases[] = {
        {"Botty", {mute, cancel}},
        {"Aldric", {mute, cancel}},
        {"Brenna", {whisper, kick, mute, cancel}},
        {"Mordrek", {whisper, unmute, cancel}},
        {"Nobody", {cancel}},
    };
    for (const auto& c : cases)
    {
        OpenPlayerContextMenu(&mManager, c.name, 100, 200);
        EXPECT_EQ(MenuCaptions(), c.captions) << c.name;
    }
    // gClient is global, so the entry would otherwise still mute the name in later tests.
    gClient.mMuteList.clear();
}

// Whisper opens the chat line for the creature; the other choices run their
// command at once; each closes the menu, and a new menu replaces the old.
TEST_F(TargetAndAllies, PlayerMenuChoicesRunTheirCommands)
{
    AddCreature("Brenna", "Light");
    gRunChatInputLine = RecordChatLine;
    gRanLines.clear();
    OpenPlayerContextMenu(&mManager, "Brenna", 100, 200);
    GUIPlayerContextMenu* first = gPlayerContextMenu;
    // The extra reference keeps the first menu's memory valid after it is replaced, so that
    // IsDestroyed can still be asked.
    first->AddRef();
    OpenPlayerContextMenu(&mManager, "Brenna", 300, 200);
    EXPECT_TRUE(first->IsDestroyed());
    first->Release();
    EXPECT_EQ(gPlayerContextMenu->GetBox()->GetRect().left, 300.0f);

    GUIPlayerContextMenu::Choose(gPlayerContextMenu->GetButton(GUIPlayerContextMenu::kWhisper));
    // The choice has closed the menu, so the button passed to Choose must not be used after the
    // call.
    EXPECT_EQ(gPlayerContextMenu, nullptr);
    EXPECT_TRUE(gChatInputLine.mOpen);
    // The text ends in a space, ready for the message to be typed after the name.
    EXPECT_EQ(gChatInputLine.mText, "/whisper Brenna ");
    EXPECT_TRUE(gRanLines.empty());

    const struct
    {
        GUIPlayerContextMenu::Choice choice;
        const char* line;
    } commands[] = {{GUIPlayerContextMenu::kKickVote, "/kickVote Brenna"},
                    {GUIPlayerContextMenu::kMute, "/mute Brenna"}};
    for (const auto& c : commands)
    {
        OpenPlayerContextMenu(&mManager, "Brenna", 100, 200);
        GUIPlayerContextMenu::Choose(gPlayerContextMenu->GetButton(c.choice));
        EXPECT_EQ(gPlayerContextMenu, nullptr);
        // The whisper above left the line open and the recorder does not touch mOpen, so on the
        // first pass this shows that running a command closes it.
        EXPECT_FALSE(gChatInputLine.mOpen);
        ASSERT_FALSE(gRanLines.empty());
        EXPECT_EQ(gRanLines.back(), c.line);
    }
    OpenPlayerContextMenu(&mManager, "Brenna", 100, 200);
    GUIPlayerContextMenu::Choose(gPlayerContextMenu->GetButton(GUIPlayerContextMenu::kCancel));
    EXPECT_EQ(gPlayerContextMenu, nullptr);
    // Still the two lines of the kick vote and the mute: cancel ran nothing.
    EXPECT_EQ(gRanLines.size(), 2u);
    // The hook is global and has to be taken out again, or later tests would record their lines
    // here.
    gRunChatInputLine = nullptr;
    CloseChatInputLine();
}

// A label's anchor off the depth range draws nothing; near the screen's
// sides it is held 80 pixels in, and never above 20 pixels from the top.
TEST(CreatureLabel, AnchorProjectionKeepsInsideTheScreen)
{
    // With both matrices the identity, a point is already in clip space. The origin maps to (400,
    // 300) on an 800 by 600 screen, and the label stands 40 pixels higher, at 260. At x -0.99 the
    // result would be 4 and is held at 80; at y 0.99 it would be 3 - 40 = -37 and is held at 20.
    Matrix identity;
    MatrixIdentity(&identity);
    const struct
    {
        Vector3 point;
        bool shown;
        float x, y;
    } cases[] = {
        {Vector3(0.0f, 0.0f, 0.5f), true, 400.0f, 260.0f},  {Vector3(0.0f, 0.0f, 1.2f), false, 0, 0},
        {Vector3(0.0f, 0.0f, -0.1f), false, 0, 0},          {Vector3(-0.99f, 0.0f, 0.5f), true, 80.0f, 260.0f},
        {Vector3(0.99f, 0.0f, 0.5f), true, 720.0f, 260.0f}, {Vector3(0.0f, 0.99f, 0.5f), true, 400.0f, 20.0f},
    };
    for (const auto& c : cases)
    {
        // The start value of -1 matches no expected position, so an output left unwritten on a
        // shown point fails the test.
        float x = -1.0f, y = -1.0f;
        EXPECT_EQ(GUICreatureOver::ProjectAnchor(identity, identity, 800.0f, 600.0f, c.point, &x, &y), c.shown)
            << c.point.x << " " << c.point.y << " " << c.point.z;
        if (c.shown)
        {
            EXPECT_FLOAT_EQ(x, c.x);
            EXPECT_FLOAT_EQ(y, c.y);
        }
    }
}
