/*
 * Tests what the start screen itself shows and keeps: the ring of character slots, the selected
 * character, the server list read from a reply, the fading lower buttons and the shared resources
 * loaded on the first visit. Tests that enter the screen first publish a GUIManager2 and a
 * PlayerAccount through globals, then call Enter, read the results through StartScreen's static
 * functions and call Leave before they take the globals away. The selection is also kept in
 * gSettings.mPlayerCharacterFile, as the text of the slot's id.
 */
#include "frontend/startScreen.h"
#include "frontend/playerAccount.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/loadMonitor.h"
#include "client/preloader.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "world/globalState.h"
#include "world/particleSystemManager.h"
#include "world/shippedContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The ids run upwards from 10, so the character at index 1 has id 11. There may be more characters
// than slots, which the slot test uses.
PlayerAccount AccountWith(int characters, int slots)
{
    PlayerAccount account;
    account.mNumberOfCharacterSlots = slots;
    for (int i = 0; i < characters; ++i)
        account.mCharacters.push_back(CharacterEntry{10 + i, "Name" + std::to_string(i), "Templar", true, true});
    return account;
}
} // namespace

TEST(StartScreenSlots, CharactersThenFreeSlots)
{
    struct Case
    {
        int mCharacters, mSlots;
        std::vector<std::string> mIds;
    };
    // Free slots get ids counted down from the largest 32-bit value, so they stay clear of the
    // small character ids. Two characters in three slots give 10 and 11 and then one free slot,
    // 4294967295.
    const Case cases[] = {
        {0, 3, {"4294967295", "4294967294", "4294967293"}},
        {2, 3, {"10", "11", "4294967295"}},
        // More characters than slots, or an absurd slot count: no free slots.
        {3, 1, {"10", "11", "12"}},
        {1, 500, {"10"}},
    };
    for (const Case& c : cases)
    {
        const std::vector<CharacterSlot> slots = StartScreen::MakeSlots(AccountWith(c.mCharacters, c.mSlots));
        std::vector<std::string> ids;
        for (const CharacterSlot& slot : slots)
            ids.push_back(slot.mIdText);
        EXPECT_EQ(ids, c.mIds) << c.mCharacters << " of " << c.mSlots;
    }
    // A ring of eight is divided evenly, but a single slot gives a quarter turn instead of the
    // full turn that 2 pi / 1 would be.
    EXPECT_FLOAT_EQ(StartScreen::RingStep(1), 3.14159265f / 2.0f);
    EXPECT_FLOAT_EQ(StartScreen::RingStep(8), 2.0f * 3.14159265f / 8.0f);
}

TEST(StartScreenSlots, SelectionFollowsTheStoredIdOrFallsToTheFirst)
{
    GUIManager2 manager;
    gGlobalState.guiManager = &manager;
    gPlayerAccount = new PlayerAccount(AccountWith(2, 3));
    // Has to be set before Enter, which looks for the slot with this id: 11 is the second
    // character, hence index 1.
    Settings::SetText(gSettings.mPlayerCharacterFile, "11");
    StartScreen::Enter();
    EXPECT_EQ(StartScreen::GetSelectedIndex(), 1);
    // Index 2 is the free slot after the two characters. Selecting it writes its id to the
    // settings at once, before the screen is left.
    StartScreen::SelectCharacter(2);
    EXPECT_STREQ(gSettings.mPlayerCharacterFile, "4294967295");
    EXPECT_EQ(StartScreen::GetSelectedIndex(), 2);
    StartScreen::Leave();

    // No slot has this id, so Enter falls back to index 0 and also overwrites the setting with
    // that slot's id, 10. The stale value does not survive the visit.
    Settings::SetText(gSettings.mPlayerCharacterFile, "999");
    StartScreen::Enter();
    EXPECT_EQ(StartScreen::GetSelectedIndex(), 0);
    EXPECT_STREQ(gSettings.mPlayerCharacterFile, "10");
    StartScreen::Leave();
    delete gPlayerAccount;
    gPlayerAccount = nullptr;
    gGlobalState.guiManager = nullptr;
}

TEST(StartScreenServers, ReplyBecomesTheListWithAnAutomaticChoiceFirst)
{
    std::vector<ServerListEntry> entries;
    ASSERT_TRUE(StartScreen::ReadServerList("<success><server id=\"5\" name=\"North\" ip=\"10.0.0.1\" port=\"7000\" "
                                            "canJoin=\"true\" players=\"3\" maxPlayers=\"16\" bots=\"2\" ranked=\"1\"/>"
                                            "<server id=\"6\" name=\"Full\" canJoin=\"false\"/></success>",
                                            entries));
    // Two servers make three entries, because the automatic choice is put in front with an empty
    // address. The second server has no ip or port in the reply and is still listed.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0].mAddress.empty());
    EXPECT_TRUE(entries[0].mCanJoin);
    EXPECT_EQ(entries[1].mName, "North");
    EXPECT_EQ(entries[1].mAddress, "10.0.0.1");
    EXPECT_EQ(entries[1].mPort, 7000);
    EXPECT_EQ(entries[1].mMaxPlayers, 16);
    EXPECT_TRUE(entries[1].mRanked);
    EXPECT_FALSE(entries[2].mCanJoin);

    // The filled vector is passed in again on purpose: a reply without servers has to empty it,
    // and then not even the automatic choice is added. Text that breaks off within an element is
    // reported as a failure.
    ASSERT_TRUE(StartScreen::ReadServerList("<success/>", entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(StartScreen::ReadServerList("<success><server", entries));
}

// The lower row fades in left to right, each button half a second long and a
// tenth of a second after its neighbour, stepped by the frames' time.
TEST(StartScreenButtons, LowerRowFadesInOneAfterAnother)
{
    GUIManager2 manager;
    gGlobalState.guiManager = &manager;
    gPlayerAccount = new PlayerAccount(AccountWith(1, 2));
    const float previousFrameTime = gApplication.mLastFrameTime;
    // A sixteenth of a second is exact in binary, so the summed times have no rounding error: 8
    // frames are exactly 0.5 s and 12 are 0.75 s.
    gApplication.mLastFrameTime = 0.0625f;
    StartScreen::Enter();
    const std::vector<GUIButton*> buttons = StartScreen::GetLowerButtons();
    ASSERT_EQ(buttons.size(), 4u);
    for (GUIButton* button : buttons)
        ASSERT_NE(button, nullptr);
    auto alphas = [&buttons]()
    {
        // Reads the alpha from the top byte of each button's colour, in the order of the row.
        std::vector<int> values;
        for (GUIButton* button : buttons)
            values.push_back(int(button->mColour >> 24));
        return values;
    };
    struct Step
    {
        int mFrames; // frames since Enter
        std::vector<int> mAlphas;
    };
    // 0.5 s: none has begun. 0.75 s: settings half way, credits 0.3 of the
    // way, recorded games 0.1, hosting not yet. 1.5 s: all opaque.
    const Step steps[] = {{1, {0, 0, 0, 0}}, {8, {0, 0, 0, 0}}, {12, {127, 76, 25, 0}}, {24, {255, 255, 255, 255}}};
    // Runs on across the steps, so each step adds only the missing frames: 1, then 7, 4 and 12.
    int frames = 0;
    for (const Step& step : steps)
    {
        for (; frames < step.mFrames; ++frames)
            StartScreen::Frame();
        const std::vector<int> values = alphas();
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], step.mAlphas[i], 1) << "button " << i << " after " << frames << " frames";
    }
    // Finished fades let hovering dim the buttons again.
    GUIEvent event;
    buttons[0]->CallCallback(GUIEventType::MouseOver, &event);
    EXPECT_EQ(buttons[0]->mColour >> 24, 220u);
    StartScreen::Leave();
    gApplication.mLastFrameTime = previousFrameTime;
    delete gPlayerAccount;
    gPlayerAccount = nullptr;
    gGlobalState.guiManager = nullptr;
}

// The start screen's first visit of a run loads what system/preload.xml
// lists under the loading step of the shared resources, whose time the load
// monitor then remembers; a later visit keeps what was loaded.
TEST(StartScreenPreload, TheFirstVisitLoadsTheSharedResourcesOnce)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path folder = previous / "startScreenPreload";
    // Clears what an earlier run left, so that a load time found in the file at the end was
    // written by this run.
    std::filesystem::remove_all(folder);
    // The load monitor's file is opened by a relative name further down, so the working directory
    // has to be the scratch folder before Enter, and is put back at the end for the tests that
    // follow.
    std::filesystem::current_path(LinkShippedGameFolder(folder));
    GetStorage()->SetRoot("");
    // Earlier tests in the same process may have entered the screen and left a preloader behind.
    // With one in place Enter would load nothing, and this would no longer be a first visit.
    delete gClient.mPreloader;
    gClient.mPreloader = nullptr;
    GUIManager2 manager;
    gGlobalState.guiManager = &manager;
    gPlayerAccount = new PlayerAccount(AccountWith(1, 2));

    StartScreen::Enter();
    Preloader* preloader = gClient.mPreloader;
    ASSERT_NE(preloader, nullptr);
    EXPECT_EQ(preloader->GetCreatures().size(), 2u);
    EXPECT_EQ(preloader->GetParticleSystems().size(), 2u);
    const std::string step = Language::Translate("commonResources");
    const LoadMonitor& monitor = GetLoadMonitor();
    EXPECT_FALSE(monitor.HasCurrentStep());
    bool measured = false;
    // The entry must carry the step's translated name and a time below kNewStepSeconds, so an
    // entry that merely exists does not count as measured.
    for (const LoadMonitor::Entry& entry : monitor.GetEntries())
        measured = measured || (entry.mName == step && entry.mLoadTime < LoadMonitor::kNewStepSeconds);
    EXPECT_TRUE(measured) << "the step's time is remembered";
    std::ifstream file(LoadMonitor::kFileName, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Searches only for the start of the entry, since the time stored with it differs from run to
    // run.
    EXPECT_NE(saved.find("<entry name=\"" + step + "\""), std::string::npos) << saved;
    StartScreen::Leave();

    StartScreen::Enter();
    EXPECT_EQ(gClient.mPreloader, preloader) << "loaded once a run";
    StartScreen::Leave();

    // Frees the preloader and the particle systems, so that this test's loaded content doesn't
    // reach later tests.
    delete gClient.mPreloader;
    gClient.mPreloader = nullptr;
    gParticleSystemManager.Clear();
    delete gPlayerAccount;
    gPlayerAccount = nullptr;
    gGlobalState.guiManager = nullptr;
    std::filesystem::current_path(previous);
}
