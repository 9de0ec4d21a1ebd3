/*
 * Takes the host screen through one visit: level folders are made on disk, the screen lists them,
 * levels are added to and removed from the rotation, and going back sets the start screen as
 * pending.
 */
#include "frontend/hostScreen.h"
#include "frontend/frontEndBackground.h"

#include "app/settings.h"
#include "client/screen.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiManager2.h"
#include "support/scratchGameFolder.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const Screen kStandInStartScreen = {nullptr, nullptr, nullptr, nullptr, nullptr};

// A null list gives no texts, so a list that was not made fails a comparison instead of crashing.
std::vector<std::string> Texts(GUIListBox* list)
{
    std::vector<std::string> texts;
    for (unsigned i = 0; list != nullptr && i < list->GetElementCount(); ++i)
        texts.push_back(list->GetElement(i)->GetText());
    return texts;
}
} // namespace

TEST(HostScreen, LevelFoldersMoveIntoTheRotationAndOutAgain)
{
    namespace fs = std::filesystem;
    const fs::path folder = MakeScratchGameFolder("levels");
    // The names differ in case to pin the sorting: by byte value "Marrowbrook" would precede
    // "crossing". The folder starting with a dot must not be listed.
    for (const char* level : {"Marrowbrook", "crossing", ".svn"})
        fs::create_directories(folder / "levels" / level);
    // A file is not a level.
    std::FILE* stray = std::fopen((folder / "levels" / "notes.txt").c_str(), "w");
    ASSERT_NE(stray, nullptr);
    std::fclose(stray);
    GUIManager2 manager;
    gGlobalState.guiManager = &manager;
    gSettings.mAdvertiseServer = false;
    gStartScreen = &kStandInStartScreen;

    HostScreen::Enter();
    GUIListBox* available = HostScreen::GetAvailableList();
    GUIListBox* selected = HostScreen::GetSelectedList();
    ASSERT_EQ(Texts(available), (std::vector<std::string>{"crossing", "Marrowbrook"}));
    EXPECT_TRUE(Texts(selected).empty());
    // Adding leaves the available list as it was, so index 1 is "Marrowbrook" both times, and a
    // level may be repeated.
    HostScreen::OnAddLevel(*available, *available->GetElement(1));
    HostScreen::OnAddLevel(*available, *available->GetElement(0));
    HostScreen::OnAddLevel(*available, *available->GetElement(1));
    EXPECT_EQ(Texts(selected), (std::vector<std::string>{"Marrowbrook", "crossing", "Marrowbrook"}));
    EXPECT_EQ(*static_cast<std::string*>(selected->GetElement(1)->GetData()), "levels/crossing/");
    // Removal goes by entry, not name: the later "Marrowbrook" stays.
    HostScreen::OnRemoveLevel(*selected, *selected->GetElement(0));
    EXPECT_EQ(Texts(selected), (std::vector<std::string>{"crossing", "Marrowbrook"}));
    EXPECT_EQ(Texts(available).size(), 2u) << "the levels stay available";

    HostScreen::OnBack();
    EXPECT_EQ(gPendingScreen, &kStandInStartScreen);
    HostScreen::Leave();
    gFrontEndBackground.Unload();
    gPendingScreen = nullptr;
    gStartScreen = nullptr;
    // The manager is a local, so the global must not outlive it.
    gGlobalState.guiManager = nullptr;
}
