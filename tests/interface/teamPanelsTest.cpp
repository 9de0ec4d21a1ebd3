/*
 * Draws the deathmatch scoreboard and the Lobby and Lounge windows through a real device and
 * checks their texts, places, colours and pixels. A test builds the bytes of a server message and
 * hands them to the mode's HandlePacket; the mode's overlay then combines that data with the
 * creatures in the client world and the player's character when a frame is drawn. OverlayScreen
 * has to exist before a mode is made, because it installs the makers through which the mode gets
 * its overlay. Without a window to draw on, the tests are skipped.
 */
#include "interface/guiDeathmatchScore.h"
#include "interface/guiLobbyWindow.h"
#include "interface/guiLoungeWindow.h"
#include "interface/modeWindows.h"
#include "interface/windowTestScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "client/clientFonts.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/gui/guiManager2.h"
#include "platform/net/netPacket.h"
#include "platform/storage/storage.h"
#include "server/deathmatch.h"
#include "server/lobby.h"
#include "server/lounge.h"
#include "support/testPaths.h"
#include "util/string.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The panels are placed from the middle of this area, here (320, 300), so the expected corners
// below follow from these two sizes.
constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 600;

// A window with the game's fonts and texts, the makers installed and the
// client state the overlays read; everything is put back afterwards.
struct OverlayScreen
{
    OverlayScreen()
    {
        // The root has to be set before the fonts load, since their paths are relative to it.
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        // Drops texts that an earlier test may have loaded, so the captions come from the game
        // folder set above.
        Language::Unload();
        mOpen = mScreen.Open(true, kWidth, kHeight);
        // Nothing global has been saved yet at this point, which is why the destructor restores
        // the fonts and sizes only when mOpen is set.
        if (!mOpen)
            return;
        Device3D* device = mScreen.mDevice.get();
        mSmall.Load("system/font_small.xml", device);
        mChat.Load("system/font_chat.xml", device);
        mSavedFonts = gClientFonts;
        // The global now points at members of this object, so the destructor has to put the old
        // fonts back before the members go.
        gClientFonts.mSmallFont = &mSmall;
        gClientFonts.mChatFont = &mChat;
        mSavedWidth = gApplication.mClientWidth;
        mSavedHeight = gApplication.mClientHeight;
        gApplication.mClientWidth = kWidth;
        gApplication.mClientHeight = kHeight;
        gGlobalState.guiManager = &mManager;
        InstallModeWindowMakers();
    }
    ~OverlayScreen()
    {
        gCreateGUIDeathmatchScore = nullptr;
        gCreateGUILobbyWindow = nullptr;
        gCreateGUILoungeWindow = nullptr;
        gGlobalState.guiManager = nullptr;
        // The tests point this at a creature of a World declared after the screen. That world is
        // destroyed first, so the pointer is stale here and is overwritten without being read.
        gGlobalState.playerCharacter = nullptr;
        if (mOpen)
        {
            gClientFonts = mSavedFonts;
            gApplication.mClientWidth = mSavedWidth;
            gApplication.mClientHeight = mSavedHeight;
        }
        Language::Unload();
        GetStorage()->SetRoot("");
    }

    Creature* AddCreature(World& world, uint32_t id, const char* name, const char* team)
    {
        return AddNamedCreature(world, id, name, team);
    }

    // Draws a frame and keeps its pixels.
    void Draw()
    {
        Device3D* device = mScreen.mDevice.get();
        ASSERT_TRUE(device->SceneBegin());
        // Clears to opaque black, so a lit pixel must come from what the GUI drew.
        device->SceneClear(0xFF000000);
        mManager.Render(device);
        device->SceneEnd();
        unsigned width = 0, height = 0;
        // A failed ASSERT leaves Draw but not the test that called it, which then goes on with the
        // pixels of an earlier frame or none.
        ASSERT_TRUE(device->ReadPixels(mPixels, width, height));
        // LitPixels steps through the rows by kWidth, so a frame of another width would be read
        // askew.
        ASSERT_EQ(width, kWidth);
    }

    // The queued texts of the last frame, in order.
    std::vector<const GUIRenderItem*> Texts() const { return RenderedTexts(mManager); }
    // Gives null when the last frame has no such text, which the tests also use to show that a row
    // is gone.
    const GUIRenderItem* FindText(const char* text) const { return FindRenderedText(mManager, text); }

    // Lit pixels in a box of the last frame.
    int LitPixels(int left, int top, int right, int bottom) const
    {
        return LitPixelsIn(mPixels, kWidth, left, top, right, bottom);
    }

    // Declared before the fonts and the manager, so it is destroyed after them and the device
    // outlives what was loaded with it.
    DeviceOnWindow mScreen;
    bool mOpen = false;
    FontDescription2 mSmall;
    FontDescription2 mChat;
    ClientFonts mSavedFonts;
    unsigned mSavedWidth = 0;
    unsigned mSavedHeight = 0;
    GUIManager2 mManager;
    std::vector<uint32_t> mPixels;
};

// Appends eight bytes: the id, then both counts as 16 bits with the low byte first. Kills 12 and
// deaths 3 become 0C 00 03 00.
void PutMember(std::vector<uint8_t>& out, uint32_t id, uint16_t kills, uint16_t deaths)
{
    PutU32(out, id);
    out.insert(out.end(), {uint8_t(kills), uint8_t(kills >> 8), uint8_t(deaths), uint8_t(deaths >> 8)});
}

// The end is measured from the text's start and its width in its own font, so texts of different
// lengths can be compared for right alignment.
float RightEnd(const GUIRenderItem* item)
{
    return item->mRect.left + item->mFont->GetStringSize(item->mText.c_str()).x;
}
} // namespace

// The scoreboard after a kill, fed the score message the server writes:
// each team's rows under its header, the counts right-aligned under their
// column titles, the player's row in its own colour, the dead player "No",
// and the round line with the score and the time left.
TEST(TeamPanels, DeathmatchScoreShowsTheStandingsOfTheScoreMessage)
{
    OverlayScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    World client(World::kClient);
    Creature* self = screen.AddCreature(client, 0x43000001, "Ann", "Light");
    Creature* fallen = screen.AddCreature(client, 0x43000002, "Bo", "Light");
    Creature* enemy = screen.AddCreature(client, 0x43000003, "Cyd", "Dark");
    // The alive column is read from the creature's state in the world; the score message carries
    // no such flag.
    fallen->SetState(STATE_DEAD);
    Deathmatch* mode = new Deathmatch(&client);
    client.mGameMode = mode;
    ASSERT_NE(mode->mOverlay, nullptr);
    // The cast holds because the maker installed by OverlayScreen creates this type for a
    // Deathmatch.
    GUIDeathmatchScore::Element* element = static_cast<GUIDeathmatchScore*>(mode->mOverlay)->GetElement();

    // Before any standings: nothing while hidden, and while shown a round 0
    // line with no time left.
    gGlobalState.playerCharacter = self;
    screen.Draw();
    EXPECT_TRUE(screen.Texts().empty());
    mode->ShowOverlay();
    screen.Draw();
    EXPECT_EQ(std::string(element->GetRoundLine()), "\t\t  0 - 0\n(Round 0 ends in 00:00)");

    // Light won 2 rounds, Dark 1; round 3 ends 75 s from now.
    client.mTime = 10.0;
    // The message starts with Light's wins, Dark's wins and the round number, followed by the end
    // time as the four bytes of a float and then the members.
    std::vector<uint8_t> score{2, 1, 3};
    // The end is a point on the world's clock, not a duration: 85 - 10 leaves 75 seconds, shown as
    // 01:15.
    const float end = 85.0f;
    uint8_t endBytes[4];
    std::memcpy(endBytes, &end, 4);
    score.insert(score.end(), endBytes, endBytes + 4);
    PutMember(score, 0x43000001, 12, 3);
    PutMember(score, 0x43000002, 0, 7);
    PutMember(score, 0x43000003, 5, 11);
    NetPacket packet = ModeMessage(Deathmatch::kScoreMessage, score);
    mode->HandlePacket(nullptr, &packet);
    screen.Draw();
    EXPECT_EQ(std::string(element->GetRoundLine()), "\t\t  2 - 1\n(Round 3 ends in 01:15)");

    // With this screen the upper panel starts at (130, 79) and the lower one at y 291.
    const Rect upper = element->GetPanelRect(0);
    const Rect lower = element->GetPanelRect(1);
    EXPECT_EQ(upper.left, kWidth / 2.0f - 190.0f);
    EXPECT_EQ(upper.top, kHeight / 2.0f - 221.0f);
    EXPECT_EQ(lower.top - upper.top, 212.0f);

    const GUIRenderItem* light = screen.FindText("Light Team");
    const GUIRenderItem* dark = screen.FindText("Dark Team");
    const GUIRenderItem* ann = screen.FindText("Ann");
    const GUIRenderItem* bo = screen.FindText("Bo");
    const GUIRenderItem* cyd = screen.FindText("Cyd");
    ASSERT_TRUE(light && dark && ann && bo && cyd);
    EXPECT_EQ(light->mRect.top, upper.top + 9.0f);
    EXPECT_EQ(dark->mRect.top, lower.top + 9.0f);
    EXPECT_EQ(ann->mRect.top, upper.top + 35.0f);
    // Rows are 21 pixels apart, the first one 35 below the panel's top.
    EXPECT_EQ(bo->mRect.top, upper.top + 56.0f);
    EXPECT_EQ(cyd->mRect.top, lower.top + 35.0f);
    EXPECT_EQ(ann->mColour, GUITeamPanels::kOwnRowColour);
    EXPECT_NE(bo->mColour, GUITeamPanels::kOwnRowColour);

    // The counts of the player's row end where their column titles end.
    std::vector<const GUIRenderItem*> annRow, titles;
    // Texts of one line share the same top, so the top picks out a row or header, and leaving out
    // the name or team title keeps the three columns.
    for (const GUIRenderItem* item : screen.Texts())
    {
        if (item->mRect.top == ann->mRect.top && item != ann)
            annRow.push_back(item);
        if (item->mRect.top == light->mRect.top && item != light)
            titles.push_back(item);
    }
    ASSERT_EQ(annRow.size(), 3u);
    ASSERT_EQ(titles.size(), 3u);
    // Kills, deaths and whether the creature is alive, in drawing order.
    const char* expected[] = {"12", "3", "Yes"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(annRow[i]->mText, expected[i]);
        EXPECT_FLOAT_EQ(RightEnd(annRow[i]), RightEnd(titles[i]));
    }
    // Counts "No" on Bo's line alone, so a "No" in another row could not satisfy the check.
    int boNo = 0;
    for (const GUIRenderItem* item : screen.Texts())
        boNo += item->mRect.top == bo->mRect.top && item->mText == "No" ? 1 : 0;
    EXPECT_EQ(boNo, 1);

    // On screen: the upper panel's header and first row are lit, the black
    // below the last Dark row stays black.
    EXPECT_GT(screen.LitPixels(int(upper.left) + 13, int(upper.top) + 9, int(upper.left) + 120, int(upper.top) + 30),
              20);
    EXPECT_GT(screen.LitPixels(int(upper.left) + 13, int(upper.top) + 35, int(upper.left) + 60, int(upper.top) + 52),
              5);
    // Cyd's single row starts 35 below the panel's top, so from 80 down there should be no text
    // and no lit background.
    EXPECT_EQ(screen.LitPixels(int(lower.left), int(lower.top) + 80, int(lower.right), int(lower.top) + 200), 0);

    // The round is over; the enemy has left: its row goes without a gap.
    std::vector<uint8_t> over{2, 2, 3, 0, 0, 0, 0};
    PutMember(over, 0x43000001, 12, 3);
    PutMember(over, 0x43000002, 0, 7);
    PutMember(over, 0x43000003, 5, 11);
    NetPacket overPacket = ModeMessage(Deathmatch::kScoreMessage, over);
    mode->HandlePacket(nullptr, &overPacket);
    // The message above still lists Cyd, so the row disappears because the creature is no longer
    // in the world. The enemy pointer is not to be used from here on.
    client.RemoveObject(enemy);
    screen.Draw();
    EXPECT_EQ(std::string(element->GetRoundLine()), "\t\t  2 - 2\n (Waiting for next round)");
    EXPECT_EQ(screen.FindText("Cyd"), nullptr);

    // Without a controlled creature (playback, the editor) nothing is drawn.
    gGlobalState.playerCharacter = nullptr;
    screen.Draw();
    EXPECT_TRUE(screen.Texts().empty());
    EXPECT_EQ(screen.LitPixels(0, 0, int(kWidth), int(kHeight)), 0);

    // The mode is deleted before the world goes out of scope, so the world must not keep a pointer
    // to it.
    client.mGameMode = nullptr;
    delete mode;
}

// The Lobby's ready list from the server's player list; the Lounge lists
// just the names. Both go with their mode.
TEST(TeamPanels, WaitingRoomWindowsListTheirTeams)
{
    OverlayScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    World client(World::kClient);
    Creature* self = screen.AddCreature(client, 0x43000001, "Ann", "Dark");
    screen.AddCreature(client, 0x43000002, "Bo", "Light");
    gGlobalState.playerCharacter = self;

    Lobby* lobby = new Lobby(&client);
    ASSERT_NE(lobby->mOverlay, nullptr);
    GUILobbyWindow::Element* element = static_cast<GUILobbyWindow*>(lobby->mOverlay)->GetElement();
    // Each entry is an id and one ready byte. Ann comes first here although Dark is the lower
    // panel, so the order on screen has to come from the teams and not from the message.
    std::vector<uint8_t> list;
    PutU32(list, 0x43000001);
    list.push_back(1);
    PutU32(list, 0x43000002);
    list.push_back(0);
    NetPacket packet = ModeMessage(Lobby::kPlayerListMessage, list);
    lobby->HandlePacket(nullptr, &packet);
    // The list arrived while the window was hidden and has to be kept until it is shown.
    lobby->ShowOverlay();
    screen.Draw();
    const Rect upper = element->GetPanelRect(0);
    const Rect lower = element->GetPanelRect(1);
    struct Expected
    {
        const char* text;
        float x;
        float y;
    };
    // Texts are queued panel by panel: team title, column title, then each row's name and state.
    // Unlike the scoreboard's counts, the second column is aligned by its left edge, 263 pixels
    // in.
    const Expected lobbyTexts[] = {
        {"Light Team", upper.left + 13.0f, upper.top + 9.0f}, {"Ready to go", upper.left + 263.0f, upper.top + 9.0f},
        {"Bo", upper.left + 13.0f, upper.top + 35.0f},        {"No", upper.left + 263.0f, upper.top + 35.0f},
        {"Dark Team", lower.left + 13.0f, lower.top + 9.0f},  {"Ready to go", lower.left + 263.0f, lower.top + 9.0f},
        {"Ann", lower.left + 13.0f, lower.top + 35.0f},       {"Yes", lower.left + 263.0f, lower.top + 35.0f},
    };
    std::vector<const GUIRenderItem*> texts = screen.Texts();
    // The loop below indexes both lists with the same i, so a different count has to end the test
    // here.
    ASSERT_EQ(texts.size(), std::size(lobbyTexts));
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE(lobbyTexts[i].text);
        EXPECT_EQ(texts[i]->mText, lobbyTexts[i].text);
        EXPECT_EQ(texts[i]->mRect.left, lobbyTexts[i].x);
        EXPECT_EQ(texts[i]->mRect.top, lobbyTexts[i].y);
    }
    // Index 6 is "Ann", the player's own row in the lower panel.
    EXPECT_EQ(texts[6]->mColour, GUITeamPanels::kOwnRowColour);
    EXPECT_GT(screen.LitPixels(int(upper.left) + 263, int(upper.top) + 9, int(upper.left) + 380, int(upper.top) + 30),
              20);
    lobby->HideOverlay();
    screen.Draw();
    EXPECT_TRUE(screen.Texts().empty());
    delete lobby;
    screen.Draw();
    // Hiding was checked by the texts alone; after the delete no render item of any kind may be
    // left, so the window went with its mode.
    EXPECT_TRUE(screen.mManager.GetRenderItems().empty());

    Lounge* lounge = new Lounge(&client);
    ASSERT_NE(lounge->mOverlay, nullptr);
    // The Lounge's message is bare ids with no ready byte, four bytes per player.
    std::vector<uint8_t> ids;
    PutU32(ids, 0x43000001);
    PutU32(ids, 0x43000002);
    NetPacket loungePacket = ModeMessage(Lounge::kPlayerListMessage, ids);
    lounge->HandlePacket(nullptr, &loungePacket);
    lounge->ShowOverlay();
    screen.Draw();
    std::vector<std::string> names;
    for (const GUIRenderItem* item : screen.Texts())
        names.push_back(item->mText);
    EXPECT_EQ(names, (std::vector<std::string>{"Light Team", "Bo", "Dark Team", "Ann"}));
    // Deleted while the screen's manager still exists, since the overlay goes with its mode.
    delete lounge;
}
