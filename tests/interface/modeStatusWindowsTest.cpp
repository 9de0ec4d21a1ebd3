#include "interface/guiDominationWindow.h"
#include "interface/guiRelicConquestWindow.h"
#include "interface/rankIcons.h"

#include "interface/windowTestScreen.h"
#include "platform/gui/guiButton.h"
#include "server/domination.h"
#include "server/relicConquest.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kAnn = 0x43000001;
constexpr uint32_t kBo = 0x43000002;
constexpr uint32_t kCyd = 0x43000003;
constexpr uint32_t kLightBase = 0x4F000001;
constexpr uint32_t kRidge = 0x4F000002;
constexpr uint32_t kFord = 0x4F000003;
constexpr uint32_t kDarkBase = 0x4F000004;

void Click(GUIButton* button)
{
    GUIEvent click;
    click.mType = GUIEventType::Click;
    button->OnClick(&click);
}

// The respawn button shown for a point, or null.
GUIRespawnPointButton* ButtonFor(RespawnPointRow& row, uint32_t id)
{
    for (GUIRespawnPointButton* button : row.GetButtons())
    {
        if (button->mPoint->mWorldId.GetValue() == id)
            return button;
    }
    return nullptr;
}

GUIRespawnPointButton::Look ShownLook(const GUIRespawnPointButton* button)
{
    for (int look = 0; look < GUIRespawnPointButton::kLookCount; ++look)
    {
        if (!button->GetLookButton(GUIRespawnPointButton::Look(look))->IsHidden())
            return GUIRespawnPointButton::Look(look);
    }
    return GUIRespawnPointButton::kLookCount;
}
} // namespace

// A Domination game seen by a Light player, fed the messages the server
// writes: the scores and blessings at the top, the team that wins first
// with its time; once dead, a button for every outpost the team may use
// (never the Dark base), nearest to the own base first, the nearest chosen
// at once; clicks choose and withdraw; the score table with rank icons.
TEST(ModeStatusWindows, DominationShowsScoresBlessingsAndTheRespawnChoice)
{
    WindowTestScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    World client(World::kClient);
    Creature* ann = WindowTestScreen::AddCreature(client, kAnn, "Ann", "Light");
    WindowTestScreen::AddCreature(client, kCyd, "Cyd", "Dark");
    ann->mExperience = 5000;
    WindowTestScreen::AddObject(client, kLightBase, "Light Keep", Vector3(0, 0, 0));
    WindowTestScreen::AddObject(client, kRidge, "Ridge", Vector3(50, 0, 0));
    WindowTestScreen::AddObject(client, kFord, "Ford", Vector3(20, 0, 0));
    WindowTestScreen::AddObject(client, kDarkBase, "Dark Keep", Vector3(100, 0, 0));
    gGlobalState.playerCharacter = ann;
    gSettings.mAutoSpawn = true;

    Domination* mode = new Domination(&client);
    client.mGameMode = mode;
    ASSERT_NE(mode->mWindow, nullptr);
    GUIDominationWindow* window = static_cast<GUIDominationWindow*>(mode->mWindow);

    // Light holds its keep and the ridge, the ford is open, Dark holds its keep.
    std::vector<uint8_t> outposts;
    for (auto [id, owner, conquerable] :
         {std::tuple{kLightBase, 1, 0}, std::tuple{kRidge, 1, 1}, std::tuple{kFord, 0, 1}, std::tuple{kDarkBase, 2, 0}})
    {
        PutU32(outposts, id);
        outposts.push_back(uint8_t(owner));
        outposts.push_back(uint8_t(conquerable));
    }
    NetPacket outpostPacket = ModeMessage(Domination::kOutpostsMessage, outposts);
    mode->HandlePacket(nullptr, &outpostPacket);
    ASSERT_EQ(mode->mOutposts.Size(), 4u);

    // Light 120 with Oshtar at level 2, wins in 5 minutes; Dark 80 wins in 90 s.
    std::vector<uint8_t> state;
    PutU16(state, 120);
    state.insert(state.end(), {0, 0, 2, 0});
    PutFloat(state, 300.0f);
    PutU16(state, 80);
    state.insert(state.end(), {0, 0, 0, 0});
    PutFloat(state, 90.0f);
    PutU32(state, kAnn);
    PutU16(state, 3);
    PutU16(state, 1);
    PutU32(state, kCyd);
    PutU16(state, 1);
    PutU16(state, 3);
    NetPacket statePacket = ModeMessage(Domination::kStateMessage, state);
    mode->HandlePacket(nullptr, &statePacket);
    std::vector<uint8_t> base;
    PutFloat(base, 0.0f);
    PutFloat(base, 0.0f);
    PutFloat(base, 0.0f);
    NetPacket basePacket = ModeMessage(Domination::kRespawnPointMessage, base);
    mode->HandlePacket(nullptr, &basePacket);

    screen.Draw();
    const float half = WindowTestScreen::kWidth / 2.0f;
    const GUIRenderItem* light = screen.FindText("Light: 120");
    const GUIRenderItem* dark = screen.FindText("Dark: 80");
    const GUIRenderItem* winsIn = screen.FindText("(wins in 01:30)");
    ASSERT_TRUE(light && dark && winsIn);
    EXPECT_EQ(light->mRect.left, half - 217.0f);
    EXPECT_EQ(light->mRect.top, 60.0f);
    EXPECT_EQ(dark->mRect.left, half + 113.0f);
    EXPECT_EQ(winsIn->mRect.left, half + 113.0f);
    EXPECT_EQ(winsIn->mRect.top, 80.0f);
    // Oshtar's slot of Light is lit with its frame and a level bar two steps
    // long; every other god's icon is dimmed.
    const std::vector<const GUIRenderItem*> bars = screen.CellItems(mode->mWindowImages[1]);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0]->mRect.left, half - 217.0f + 5.0f);
    EXPECT_EQ(bars[0]->mRect.right - bars[0]->mRect.left, 16.0f);
    EXPECT_EQ(screen.CellItems(mode->mWindowImages[3]).size(), 1u);
    int dimmed = 0;
    for (int god = 5; god < 9; ++god)
        for (const GUIRenderItem* item : screen.CellItems(mode->mWindowImages[god]))
            dimmed += item->mColour == 0x77FFFFFFu ? 1 : 0;
    EXPECT_EQ(dimmed, 7);
    EXPECT_EQ(window->GetElement()->GetBlessingSlotRect(4).left, half + 113.0f);
    // On screen: the scores and the slots are drawn; nothing is in the middle.
    EXPECT_GT(screen.LitPixels(int(half) - 217, 60, int(half) - 140, 76), 20);
    EXPECT_GT(screen.LitPixels(int(half) - 217, 10, int(half) - 90, 56), 200);
    EXPECT_EQ(screen.LitPixels(0, 200, int(WindowTestScreen::kWidth), 400), 0);
    EXPECT_TRUE(screen.TakeSent().empty());

    // Dead: the keep, the ford and the ridge in order of distance, the Dark
    // keep left out, and the nearest chosen at once.
    ann->SetState(STATE_DEAD);
    screen.Draw();
    RespawnPointRow& row = window->GetRespawnRow();
    ASSERT_EQ(row.GetButtons().size(), 3u);
    const uint32_t order[] = {kLightBase, kFord, kRidge};
    for (size_t i = 0; i < 3; ++i)
    {
        GUIRespawnPointButton* button = row.GetButtons()[i];
        EXPECT_EQ(button->mPoint->mWorldId.GetValue(), order[i]);
        EXPECT_EQ(button->GetRect().left, float(i) * 150.0f + (WindowTestScreen::kWidth - 450.0f) / 2.0f);
        EXPECT_EQ(button->GetRect().top, WindowTestScreen::kHeight - 300.0f);
    }
    EXPECT_EQ(screen.TakeSent(), (std::vector<std::vector<uint8_t>>{ChoiceMessage(54, kLightBase)}));
    screen.Draw();
    EXPECT_EQ(ShownLook(ButtonFor(row, kLightBase)), GUIRespawnPointButton::kChosen);
    EXPECT_EQ(ShownLook(ButtonFor(row, kFord)), GUIRespawnPointButton::kUnavailable);
    EXPECT_EQ(ShownLook(ButtonFor(row, kRidge)), GUIRespawnPointButton::kAvailable);
    EXPECT_NE(screen.FindText("Choose where to come back to life"), nullptr);

    // The open ford cannot be chosen; the ridge is chosen, then withdrawn.
    Click(ButtonFor(row, kFord)->GetLookButton(GUIRespawnPointButton::kUnavailable));
    EXPECT_TRUE(screen.TakeSent().empty());
    Click(ButtonFor(row, kRidge)->GetLookButton(GUIRespawnPointButton::kAvailable));
    screen.Draw();
    EXPECT_EQ(ShownLook(ButtonFor(row, kRidge)), GUIRespawnPointButton::kChosen);
    EXPECT_EQ(ShownLook(ButtonFor(row, kLightBase)), GUIRespawnPointButton::kAvailable);
    Click(ButtonFor(row, kRidge)->GetLookButton(GUIRespawnPointButton::kChosen));
    screen.Draw();
    EXPECT_EQ(ShownLook(ButtonFor(row, kRidge)), GUIRespawnPointButton::kChosenBefore);
    EXPECT_EQ(screen.TakeSent(), (std::vector<std::vector<uint8_t>>{ChoiceMessage(54, kRidge), ChoiceMessage(54, 0)}));

    // Alive again: the row goes.
    ann->SetState(STATE_ALIVE);
    screen.Draw();
    EXPECT_TRUE(row.Empty());
    EXPECT_EQ(screen.FindText("Choose where to come back to life"), nullptr);

    // The score table: the player's row with its rank icon and counts under
    // their titles, and the score line above.
    mode->ShowOverlay();
    screen.Draw();
    const Rect upper = window->GetPanel()->GetPanelRect(0);
    const GUIRenderItem* annRow = screen.FindText("Ann");
    ASSERT_NE(annRow, nullptr);
    EXPECT_EQ(annRow->mRect.left, upper.left + 33.0f);
    EXPECT_EQ(annRow->mRect.top, upper.top + 35.0f);
    EXPECT_EQ(annRow->mColour, 0xFFFFCC55u);
    const GUIRenderItem* kills = nullptr;
    for (const GUIRenderItem* item : screen.Texts())
        kills = item->mText == "3" && item->mRect.top == annRow->mRect.top && kills == nullptr ? item : kills;
    ASSERT_NE(kills, nullptr);
    const GUIRenderItem* killsTitle = screen.FindText("Kills");
    ASSERT_NE(killsTitle, nullptr);
    EXPECT_FLOAT_EQ(kills->mRect.left + kills->mFont->GetStringSize("3").x,
                    killsTitle->mRect.left + killsTitle->mFont->GetStringSize("Kills").x);
    EXPECT_EQ(std::string(window->GetPanel()->GetScoreLine()), "Light: 120 - Dark: 80");
    const Rect rank = GetRankIconRect(5000);
    int rankIcons = 0;
    for (const GUIRenderItem& item : screen.mManager.GetRenderItems())
        rankIcons += item.mTextureRect.left == rank.left && item.mTextureRect.top == rank.top &&
                             item.mRect.left == upper.left + 13.0f && item.mRect.top == upper.top + 37.0f
                         ? 1
                         : 0;
    EXPECT_EQ(rankIcons, 1);
    EXPECT_GT(screen.LitPixels(int(upper.left), int(upper.top), int(upper.right), int(upper.bottom)), 5000);
    mode->HideOverlay();
    screen.Draw();
    EXPECT_EQ(screen.FindText("Ann"), nullptr);

    client.mGameMode = nullptr;
    delete mode;
    screen.Draw();
    EXPECT_TRUE(screen.mManager.GetRenderItems().empty());
}

// More respawn points than fit across the screen wrap into rows, each
// centred; every button lies on the screen and a click at its drawn place,
// through the interface's input, chooses its point.
TEST(ModeStatusWindows, ARespawnRowWiderThanTheScreenWrapsIntoCentredRows)
{
    WindowTestScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    World client(World::kClient);
    Creature* ann = WindowTestScreen::AddCreature(client, kAnn, "Ann", "Light");
    gGlobalState.playerCharacter = ann;
    gSettings.mAutoSpawn = false;
    // Four buttons fit across; six points make a row of four and one of two.
    ASSERT_EQ(WindowTestScreen::kWidth / 150, 4u);
    std::vector<uint8_t> outposts;
    for (uint32_t i = 0; i < 6; ++i)
    {
        const uint32_t id = kLightBase + 0x10 + i;
        WindowTestScreen::AddObject(client, id, ("Point " + std::to_string(i)).c_str(),
                                    Vector3(10.0f * float(i + 1), 0, 0));
        PutU32(outposts, id);
        outposts.push_back(1);
        outposts.push_back(1);
    }
    Domination* mode = new Domination(&client);
    client.mGameMode = mode;
    NetPacket outpostPacket = ModeMessage(Domination::kOutpostsMessage, outposts);
    mode->HandlePacket(nullptr, &outpostPacket);
    std::vector<uint8_t> base;
    for (int axis = 0; axis < 3; ++axis)
        PutFloat(base, 0.0f);
    NetPacket basePacket = ModeMessage(Domination::kRespawnPointMessage, base);
    mode->HandlePacket(nullptr, &basePacket);

    ann->SetState(STATE_DEAD);
    screen.Draw();
    screen.Draw();
    RespawnPointRow& row = static_cast<GUIDominationWindow*>(mode->mWindow)->GetRespawnRow();
    ASSERT_EQ(row.GetButtons().size(), 6u);
    const float width = float(WindowTestScreen::kWidth), height = float(WindowTestScreen::kHeight);
    for (size_t i = 0; i < 6; ++i)
    {
        const Rect at = row.GetButtons()[i]->GetRect();
        EXPECT_GE(at.left, 0.0f) << i;
        EXPECT_LE(at.right, width) << i;
        for (size_t j = 0; j < i; ++j)
        {
            const Rect other = row.GetButtons()[j]->GetRect();
            EXPECT_FALSE(at.left < other.right && other.left < at.right && at.top < other.bottom &&
                         other.top < at.bottom)
                << i << " covers " << j;
        }
    }
    EXPECT_EQ(row.GetButtons()[0]->GetRect().left, (width - 600.0f) / 2.0f);
    EXPECT_EQ(row.GetButtons()[0]->GetRect().top, height - 300.0f);
    EXPECT_EQ(row.GetButtons()[4]->GetRect().left, (width - 300.0f) / 2.0f);
    EXPECT_GT(row.GetButtons()[4]->GetRect().top, row.GetButtons()[3]->GetRect().bottom);

    // The last point, in the second row, is clicked where it is drawn.
    screen.TakeSent();
    const Rect last = row.GetButtons()[5]->GetRect();
    GUIManager2Input& input = screen.mManager.GetInput();
    screen.mManager.SetMousePosition((last.left + last.right) / 2.0f, (last.top + last.bottom) / 2.0f);
    for (bool press : {true, false})
    {
        input.mPressed[0] = press;
        input.mDown[0] = press;
        input.mReleased[0] = !press;
        screen.mManager.UpdateInput();
    }
    input.mReleased[0] = false;
    EXPECT_EQ(screen.TakeSent(), (std::vector<std::vector<uint8_t>>{ChoiceMessage(54, kLightBase + 0x15)}));

    client.mGameMode = nullptr;
    delete mode;
    screen.Draw();
}

// A RelicConquest game with three relics, one captured and one carried by
// Light: the Light track shows from the centre outward captured, carried,
// open; the dead player chooses a spawn point with sub-type 5; the score
// table has the captures column and the round's time.
TEST(ModeStatusWindows, RelicConquestShowsTheRelicTracksAndTheScoreTable)
{
    WindowTestScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    World client(World::kClient);
    Creature* ann = WindowTestScreen::AddCreature(client, kAnn, "Ann", "Light");
    WindowTestScreen::AddCreature(client, kBo, "Bo", "Light");
    WindowTestScreen::AddCreature(client, kCyd, "Cyd", "Dark");
    WindowTestScreen::AddObject(client, kLightBase, "Light Camp", Vector3(0, 0, 0));
    WindowTestScreen::AddObject(client, kRidge, "Ridge", Vector3(50, 0, 0));
    WindowTestScreen::AddObject(client, kFord, "Well", Vector3(47, 0, 0));
    WindowTestScreen::AddObject(client, kDarkBase, "Dark Camp", Vector3(100, 0, 0));
    gGlobalState.playerCharacter = ann;
    gSettings.mAutoSpawn = false;

    RelicConquest* mode = new RelicConquest(&client);
    client.mGameMode = mode;
    ASSERT_NE(mode->mOverlay, nullptr);
    GUIRelicConquestWindow* window = static_cast<GUIRelicConquestWindow*>(mode->mOverlay);

    // Relics: captured by Light, carried by Ann, waiting at its spawn point.
    std::vector<uint8_t> state{1, 0, 3};
    state.push_back(RELIC_CAPTURED);
    PutU32(state, 0x52000001);
    state.push_back(RELIC_CARRIED);
    PutU32(state, kAnn);
    state.push_back(RELIC_AT_SPAWN_POINT);
    PutU32(state, 0x52000003);
    for (auto [id, kills, deaths, captures] :
         {std::tuple{kAnn, 4, 1, 1}, std::tuple{kBo, 0, 2, 0}, std::tuple{kCyd, 2, 4, 0}})
    {
        PutU32(state, id);
        PutU16(state, uint16_t(kills));
        PutU16(state, uint16_t(deaths));
        PutU16(state, uint16_t(captures));
    }
    NetPacket statePacket = ModeMessage(RC_MESSAGE_STATE, state);
    mode->HandlePacket(nullptr, &statePacket);
    EXPECT_EQ(window->mLightCarriers, 1);

    screen.Draw();
    using Element = GUIRelicConquestWindow::Element;
    const float half = WindowTestScreen::kWidth / 2.0f;
    const float first = half - 90.0f - 32.0f * 3.0f;
    struct Expected
    {
        int image;
        float left;
    };
    const Expected lightTrack[] = {{Element::kLightOpen, first},
                                   {Element::kLightCarried, first + 32.0f},
                                   {Element::kLightCaptured, first + 64.0f}};
    for (const Expected& expected : lightTrack)
    {
        SCOPED_TRACE(expected.image);
        const std::vector<const GUIRenderItem*> items = screen.CellItems(window->mImages[expected.image]);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->mRect.left, expected.left);
        EXPECT_EQ(items[0]->mRect.top, 10.0f);
        EXPECT_EQ(items[0]->mRect.bottom, 58.0f);
    }
    const std::vector<const GUIRenderItem*> darkOpen = screen.CellItems(window->mImages[Element::kDarkOpen]);
    ASSERT_EQ(darkOpen.size(), 3u);
    EXPECT_EQ(darkOpen[0]->mRect.left, half + 100.0f);
    EXPECT_EQ(darkOpen[2]->mRect.left, half + 164.0f);
    EXPECT_GT(screen.LitPixels(int(first), 10, int(first) + 112, 58), 1000);

    // Without relics there is no track.
    std::vector<uint8_t> none{0, 0, 0};
    NetPacket nonePacket = ModeMessage(RC_MESSAGE_STATE, none);
    mode->HandlePacket(nullptr, &nonePacket);
    screen.Draw();
    EXPECT_EQ(screen.LitPixels(0, 10, int(WindowTestScreen::kWidth), 58), 0);
    NetPacket againPacket = ModeMessage(RC_MESSAGE_STATE, state);
    mode->HandlePacket(nullptr, &againPacket);

    // Dead: Light's camp, the open well and the ridge, not Dark's camp; a
    // click chooses with sub-type 5 and a second click withdraws.
    std::vector<uint8_t> groups;
    for (auto [id, owner, conquerable] :
         {std::tuple{kLightBase, 1, 0}, std::tuple{kFord, 0, 1}, std::tuple{kRidge, 1, 1}, std::tuple{kDarkBase, 2, 0}})
    {
        PutU32(groups, id);
        groups.push_back(uint8_t(owner));
        groups.push_back(uint8_t(conquerable));
    }
    NetPacket groupPacket = ModeMessage(RC_MESSAGE_SPAWN_GROUPS, groups);
    mode->HandlePacket(nullptr, &groupPacket);
    ann->SetState(STATE_DEAD);
    screen.Draw();
    RespawnPointRow& row = window->GetRespawnRow();
    ASSERT_EQ(row.GetButtons().size(), 3u);
    EXPECT_EQ(ButtonFor(row, kDarkBase), nullptr);
    EXPECT_TRUE(screen.TakeSent().empty());
    Click(ButtonFor(row, kRidge)->GetLookButton(GUIRespawnPointButton::kAvailable));
    screen.Draw();
    Click(ButtonFor(row, kRidge)->GetLookButton(GUIRespawnPointButton::kChosen));
    EXPECT_EQ(screen.TakeSent(), (std::vector<std::vector<uint8_t>>{ChoiceMessage(5, kRidge), ChoiceMessage(5, 0)}));
    ann->SetState(STATE_ALIVE);
    screen.Draw();
    EXPECT_TRUE(row.Empty());

    // With the automatic choice, dying next to the open well chooses the
    // nearest point Light holds, the ridge.
    std::vector<uint8_t> marker;
    PutFloat(marker, 48.0f);
    PutFloat(marker, 0.0f);
    PutFloat(marker, 0.0f);
    NetPacket markerPacket = ModeMessage(RC_MESSAGE_SPAWN_CHOICE, marker);
    mode->HandlePacket(nullptr, &markerPacket);
    gSettings.mAutoSpawn = true;
    ann->SetState(STATE_DEAD);
    screen.Draw();
    ASSERT_EQ(row.GetButtons().size(), 3u);
    EXPECT_EQ(row.GetButtons()[0]->mPoint->mWorldId.GetValue(), kFord);
    EXPECT_EQ(screen.TakeSent(), (std::vector<std::vector<uint8_t>>{ChoiceMessage(5, kRidge)}));
    screen.Draw();
    EXPECT_EQ(ShownLook(ButtonFor(row, kRidge)), GUIRespawnPointButton::kChosen);
    ann->SetState(STATE_ALIVE);

    // The score table: captures, kills and deaths under their titles and the
    // capture score with 75 s left in the round.
    client.mTime = 10.0;
    std::vector<uint8_t> end;
    PutFloat(end, 85.0f);
    NetPacket endPacket = ModeMessage(RC_MESSAGE_ROUND_END, end);
    mode->HandlePacket(nullptr, &endPacket);
    mode->ShowOverlay();
    screen.Draw();
    EXPECT_EQ(std::string(window->GetPanel()->GetScoreLine()), "1 - 0 (01:15)");
    const Rect upper = window->GetPanel()->GetPanelRect(0);
    const GUIRenderItem* captures = screen.FindText("Captures");
    const GUIRenderItem* annRow = screen.FindText("Ann");
    ASSERT_TRUE(captures && annRow);
    EXPECT_EQ(captures->mRect.left, upper.left + 183.0f);
    std::vector<std::string> annValues;
    for (const GUIRenderItem* item : screen.Texts())
    {
        if (item->mRect.top == annRow->mRect.top && item != annRow)
            annValues.push_back(item->mText);
    }
    EXPECT_EQ(annValues, (std::vector<std::string>{"1", "4", "1"}));
    EXPECT_NE(screen.FindText("Cyd"), nullptr);
    EXPECT_GT(screen.LitPixels(int(upper.left), int(upper.top), int(upper.right), int(upper.bottom)), 5000);

    client.mGameMode = nullptr;
    delete mode;
    screen.Draw();
    EXPECT_TRUE(screen.mManager.GetRenderItems().empty());
}
