#include "interface/gameHud.h"
#include "interface/guiBindKeyDialog.h"
#include "interface/guiIngameMenu.h"
#include "interface/guiMapWindow.h"
#include "interface/guiPlayersOverlay.h"
#include "interface/guiTabWindow.h"
#include "interface/guiTutorialBox.h"
#include "interface/guiTutorialPopUp.h"
#include "interface/hudHooks.h"

#include "client/clientInit.h"
#include "client/gameInput.h"
#include "client/hudHooks.h"
#include "client/screen.h"
#include "interface/windowTestScreen.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "server/protocolMessages.h"
#include "support/hostedGame.h"
#include "support/scratchGameFolder.h"
#include "world/camera.h"

#include "app/language.h"
#include "server/gameMode.h"
#include "server/tutorial.h"
#include "world/world.h"
#include <gtest/gtest.h>

#include <memory>

#include <fstream>

namespace
{
void Release(GUIButton* button)
{
    GUIEvent up;
    up.mType = GUIEventType::MouseUp;
    button->OnMouseUp(&up);
}

void Click(GUIButton* button)
{
    GUIEvent click;
    click.mType = GUIEventType::Click;
    button->OnClick(&click);
}

std::vector<std::string> Captions(const GUIIngameMenu* menu)
{
    std::vector<std::pair<float, std::string>> buttons;
    for (GUIButton* button : {menu->mBackButton, menu->mChangeTeamButton, menu->mDisconnectButton,
                              menu->mSettingsButton, menu->mMapButton, menu->mQuitButton})
    {
        if (button != nullptr)
            buttons.emplace_back(button->GetRect().top - menu->GetWindow()->GetRect().top, button->GetText());
    }
    std::sort(buttons.begin(), buttons.end());
    std::vector<std::string> captions;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        EXPECT_EQ(buttons[i].first, 40.0f + 35.0f * float(i)) << buttons[i].second;
        captions.push_back(buttons[i].second);
    }
    return captions;
}

// Presses a key on the keyboard as the window's key events do, for one update.
void Press(Keyboard& keyboard, int key)
{
    keyboard.OnKeyEvent(key, true, false);
    keyboard.Update();
}

void Lift(Keyboard& keyboard, int key)
{
    keyboard.OnKeyEvent(key, false, false);
    keyboard.Update();
}
} // namespace

// The menu of a network game: its buttons in order under the caption, back
// and change team close it (the latter sending one change-team message),
// the map button opens the big map or, without a map, only closes; in a
// playback the menu is shorter and has only back, stop and quit.
TEST(IngameMenu, ButtonsFollowTheClientsModeAndDoTheirWork)
{
    WindowTestScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    World client(World::kClient);
    Creature* ann = WindowTestScreen::AddCreature(client, 0x43000001, "Ann", "Light");
    gGlobalState.playerCharacter = ann;

    ToggleIngameMenu();
    ASSERT_NE(gGUIIngameMenu, nullptr);
    EXPECT_EQ(Captions(gGUIIngameMenu),
              (std::vector<std::string>{"Back to the game", "Change team", "Disconnect", "Settings", "Map", "Quit"}));
    const Rect window = gGUIIngameMenu->GetWindow()->GetRect();
    EXPECT_EQ(window.bottom - window.top, 295.0f);
    EXPECT_EQ(window.left, WindowTestScreen::kWidth / 2 - 100.0f);
    EXPECT_EQ(window.top, WindowTestScreen::kHeight / 2 - 200.0f);
    screen.Draw();
    EXPECT_NE(screen.FindText("Menu (F10)"), nullptr);
    EXPECT_GT(screen.LitPixels(int(window.left), int(window.top), int(window.right), int(window.bottom)), 20000);
    ToggleIngameMenu();
    EXPECT_EQ(gGUIIngameMenu, nullptr);

    ToggleIngameMenu();
    Release(gGUIIngameMenu->mChangeTeamButton);
    EXPECT_EQ(gGUIIngameMenu, nullptr);
    EXPECT_EQ(screen.TakeSent(), (std::vector<std::vector<uint8_t>>{{44}}));

    ToggleIngameMenu();
    Release(gGUIIngameMenu->mMapButton);
    EXPECT_EQ(gGUIIngameMenu, nullptr);
    ToggleIngameMenu();
    Release(gGUIIngameMenu->mBackButton);
    EXPECT_EQ(gGUIIngameMenu, nullptr);

    gClient.mWorld = &client;
    CreateMapWindow();
    ToggleIngameMenu();
    Release(gGUIIngameMenu->mMapButton);
    EXPECT_EQ(gGUIIngameMenu, nullptr);
    EXPECT_TRUE(gGUIMap->mBigMapOpen);
    DestroyMapWindow();
    gClient.mWorld = nullptr;

    // Disconnecting ends the game: no creature, the net closed, the start
    // screen next; the menu stays until the game screen is left.
    ToggleIngameMenu();
    const Screen* pending = gPendingScreen;
    Release(gGUIIngameMenu->mDisconnectButton);
    EXPECT_EQ(gGlobalState.playerCharacter, nullptr);
    EXPECT_FALSE(screen.mNet.IsConnected());
    EXPECT_EQ(gPendingScreen, gStartScreen);
    EXPECT_NE(gGUIIngameMenu, nullptr);
    gPendingScreen = pending;
    CloseIngameMenu();

    gGlobalState.clientMode = GlobalState::kPlayback;
    ToggleIngameMenu();
    EXPECT_EQ(Captions(gGUIIngameMenu), (std::vector<std::string>{"Back to the game", "Stop", "Quit"}));
    const Rect short_ = gGUIIngameMenu->GetWindow()->GetRect();
    EXPECT_EQ(short_.bottom - short_.top, 185.0f);
    CloseIngameMenu();
    gGlobalState.clientMode = GlobalState::kNetworkGame;
    screen.Draw();
    EXPECT_TRUE(screen.mManager.GetTopLevel().empty());
}

// The dialog names the function and its key now over a dimmed screen; the
// next key that goes down is the binding and the key button's caption, and
// walking then follows the new key instead of the old one. Cancel changes
// nothing.
TEST(BindKeyDialog, RebindsAKeyThatThenMovesThePlayer)
{
    WindowTestScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    Keyboard keyboard;
    Keyboard* savedKeyboard = gApplication.mKeyboard;
    gApplication.mKeyboard = &keyboard;
    const KeyBindings savedKeys = gSettings.mKeyMap;
    const bool savedWasd = gSettings.mEnableWASD;
    gSettings.mEnableWASD = true;

    KeyBindings working = gSettings.mKeyMap;
    ASSERT_EQ(working.mCharacterMoveForward, 17u);
    GUIButton* keyButton = new GUIButton(&screen.mManager, "forwardKey", Rect(10, 10, 110, 40), nullptr);
    keyButton->SetText("W");
    GUIBindKeyDialog* dialog = new GUIBindKeyDialog(&screen.mManager, "KeyMap", Rect(0, 0, 400, 300), nullptr);
    dialog->Open("Move forward", &working.mCharacterMoveForward, keyButton, &dialog);
    dialog->MoveTo(120.0f, 150.0f);
    EXPECT_EQ(std::string(dialog->GetMessageText()->GetText()), "Press the key for Move forward.");
    EXPECT_EQ(std::string(dialog->GetKeyText()->GetText()), "|cFFFFCC00W");
    EXPECT_EQ(dialog->GetCancelButton()->GetRect().left, 120.0f + 100.0f);
    screen.Draw();
    // The dim covers the whole window, the dialog's frame lies over it.
    const GUIRenderItem* dim = nullptr;
    size_t dimAt = 0;
    const std::vector<GUIRenderItem>& items = screen.mManager.GetRenderItems();
    for (size_t i = 0; i < items.size() && dim == nullptr; ++i)
    {
        dim = items[i].mColour == 0x77000000u && items[i].mTexture == nullptr ? &items[i] : nullptr;
        dimAt = i;
    }
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->mRect.left, 0.0f);
    EXPECT_EQ(dim->mRect.right, float(WindowTestScreen::kWidth));
    EXPECT_EQ(dim->mRect.bottom, float(WindowTestScreen::kHeight));
    EXPECT_LT(dimAt + 1, items.size());
    EXPECT_NE(screen.FindText("Bind a key"), nullptr);

    // Two keys in one frame: the lower code wins; the dialog ends itself.
    keyboard.OnKeyEvent(0x2C, true, false); // Z
    Press(keyboard, 0x15);                  // Y
    screen.Draw();
    EXPECT_EQ(working.mCharacterMoveForward, 0x15u);
    EXPECT_EQ(std::string(keyButton->GetText()), "Y");
    EXPECT_TRUE(dialog->IsDestroyed());
    dialog->Release();
    dialog = nullptr;
    Lift(keyboard, 0x15);
    Lift(keyboard, 0x2C);

    // Escape binds too, shown by its language name; cancel keeps what is.
    dialog = new GUIBindKeyDialog(&screen.mManager, "KeyMap", Rect(0, 0, 400, 300), nullptr);
    dialog->Open("Stop", &working.mCharacterStop, keyButton, &dialog);
    Press(keyboard, 1);
    screen.Draw();
    EXPECT_EQ(working.mCharacterStop, 1u);
    EXPECT_EQ(std::string(keyButton->GetText()), "Escape");
    dialog->Release();
    Lift(keyboard, 1);
    dialog = new GUIBindKeyDialog(&screen.mManager, "KeyMap", Rect(0, 0, 400, 300), nullptr);
    dialog->Open("Stop", &working.mCharacterStop, keyButton, &dialog);
    Click(dialog->GetCancelButton());
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(working.mCharacterStop, 1u);
    EXPECT_EQ(std::string(keyButton->GetText()), "Escape");

    // The settings take the working copy; Y now walks the player, W not.
    gSettings.mKeyMap = working;
    World client(World::kClient);
    Creature* ann = WindowTestScreen::AddCreature(client, 0x43000001, "Ann", "Light");
    ann->mPosition = Vector3(50.0f, 0.0f, -50.0f);
    gGlobalState.playerCharacter = ann;
    gClient.mWorld = &client;
    Camera camera;
    camera.mTarget = ann->mPosition;
    gCamera = &camera;
    gClient.mDestination = ann->mPosition;
    Press(keyboard, 17);
    HandleGameInput(nullptr, &keyboard, 0.02f);
    EXPECT_EQ(gClient.mDestination, ann->mPosition);
    Lift(keyboard, 17);
    Press(keyboard, 0x15);
    HandleGameInput(nullptr, &keyboard, 0.02f);
    const Vector3 step = gClient.mDestination - ann->mPosition;
    EXPECT_NEAR(std::sqrt(Vec3LengthSq(&step)), 2.0f, 0.01f);

    Lift(keyboard, 0x15);
    gCamera = nullptr;
    gClient.mWorld = nullptr;
    gClient.mWaypoints.clear();
    gSettings.mKeyMap = savedKeys;
    gSettings.mEnableWASD = savedWasd;
    gApplication.mKeyboard = savedKeyboard;
    keyButton->Destroy();
    keyButton->Release();
}

// The tutorial's box steps on by its button: each step sets its texts and
// button, and Continue tells the mode to go on. Its height follows its
// texts and whether the button shows.
TEST(TutorialBox, StepsThroughTheTutorialByClickingContinue)
{
    WindowTestScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    GUITutorialBoxInterface* box = gCreateGUITutorialBox("Tutorial");
    ASSERT_NE(box, nullptr);
    GUITutorialBox* element = static_cast<GUITutorialBoxWindow*>(box)->GetBox();

    // The first steps as the mode runs them: the texts, then continue, and
    // the step id sent on with sub-type 61 when the button is pressed.
    struct Step
    {
        const char* id;
        const char* upper;
        const char* lower;
        const char* button;
        const char* position;
    };
    const Step steps[] = {
        {"welcome", "tutorial.popup.map.headline", "tutorial.popup.map.content", "continue", "top"},
        {"walk", "tutorial.popup.chat.headline", "tutorial.popup.chat.content", "Skip", "center"},
        {"fight", "tutorial.popup.respawn.headline", "tutorial.popup.respawn.content", "", "bottom"},
    };
    size_t current = 0;
    auto start = [&](const Step& step)
    {
        box->SetButton(step.button);
        box->SetText(step.upper, step.lower, step.position);
    };
    element->mOnContinue = [&]()
    {
        NetPacket packet(PACKET_GAME_MODE);
        packet.WriteUInt8(61);
        packet.WriteString(steps[current].id);
        gClient.Send(packet);
        ++current;
        start(steps[current]);
    };
    start(steps[0]);
    screen.Draw();
    EXPECT_EQ(std::string(element->GetUpperText()->GetText()), "The map");
    EXPECT_FALSE(element->GetButton()->IsHidden());
    EXPECT_EQ(std::string(element->GetButton()->GetText()), "Continue");
    const float h1 = element->GetUpperText()->GetTextHeight();
    const float h2 = element->GetLowerText()->GetTextHeight();
    Rect at = element->GetRect();
    EXPECT_FLOAT_EQ(at.bottom - at.top, h1 + h2 + 100.0f);
    EXPECT_EQ(at.left, WindowTestScreen::kWidth / 2 - 245.0f);
    EXPECT_EQ(at.top, 55.0f);
    EXPECT_EQ(element->GetLowerText()->GetRect().top, at.top + h1 + 40.0f);
    EXPECT_EQ(element->GetButton()->GetRect().left, at.left + 340.0f);
    EXPECT_GT(screen.LitPixels(int(at.left) + 20, int(at.top) + 20, int(at.left) + 120, int(at.top) + 20 + int(h1)),
              30);

    Release(element->GetButton());
    EXPECT_EQ(current, 1u);
    EXPECT_EQ(std::string(element->GetButton()->GetText()), "Skip");
    at = element->GetRect();
    EXPECT_FLOAT_EQ(at.top, WindowTestScreen::kHeight / 2 - (at.bottom - at.top) / 2.0f);
    Release(element->GetButton());
    EXPECT_EQ(current, 2u);
    EXPECT_TRUE(element->GetButton()->IsHidden());
    at = element->GetRect();
    const float height = element->GetUpperText()->GetTextHeight() + element->GetLowerText()->GetTextHeight() + 65.0f;
    EXPECT_FLOAT_EQ(at.bottom - at.top, height);
    EXPECT_FLOAT_EQ(at.top, WindowTestScreen::kHeight - height - 90.0f);
    std::vector<std::vector<uint8_t>> sent = screen.TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{128, 61, 'w', 'e', 'l', 'c', 'o', 'm', 'e', 0}));
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{128, 61, 'w', 'a', 'l', 'k', 0}));
    box->Destroy();
    screen.Draw();
    EXPECT_TRUE(screen.mManager.GetTopLevel().empty());
}

namespace
{
std::vector<std::vector<uint8_t>> gTutorialSent;
void KeepTutorialMessage(NetPacket& packet)
{
    const uint8_t* bytes = packet.GetMessageBytes();
    gTutorialSent.emplace_back(bytes, bytes + packet.GetSize());
}
} // namespace

// The shipped tutorial's own client half makes the box, shows the step the
// server names, and the box's Continue goes on through the mode, which tells
// the server the step it leaves.
TEST(TutorialBox, TheShippedTutorialGoesOnThroughItsBox)
{
    WindowTestScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    World world(World::kClient);
    std::unique_ptr<GameMode> created(CreateGameMode("Tutorial", &world));
    auto* mode = dynamic_cast<Tutorial*>(created.get());
    ASSERT_NE(mode, nullptr);
    auto* window = dynamic_cast<GUITutorialBoxWindow*>(mode->mOverlay);
    ASSERT_NE(window, nullptr) << "the mode shows no box of the interface";

    const char step[] = "movement";
    std::vector<uint8_t> bytes{Tutorial::kStepMessage};
    bytes.insert(bytes.end(), step, step + sizeof step);
    NetPacket named;
    named.SetBytes(bytes.data(), unsigned(bytes.size()));
    named.MarkReceived();
    mode->HandlePacket(nullptr, &named);
    ASSERT_TRUE(mode->IsCurrentStep("movement"));
    screen.Draw();
    GUITutorialBox* element = window->GetBox();
    EXPECT_EQ(std::string(element->GetUpperText()->GetText()), Language::Translate("tutorial.movement.title"));
    ASSERT_FALSE(element->GetButton()->IsHidden());

    auto* const previous = gSendTutorialMessage;
    gSendTutorialMessage = KeepTutorialMessage;
    gTutorialSent.clear();
    Release(element->GetButton());
    gSendTutorialMessage = previous;
    ASSERT_EQ(gTutorialSent.size(), 1u);
    std::vector<uint8_t> expected{PACKET_GAME_MODE, Tutorial::kNextStepMessage};
    expected.insert(expected.end(), step, step + sizeof step);
    EXPECT_EQ(gTutorialSent[0], expected);
    EXPECT_FALSE(mode->IsCurrentStep("movement"));
}

// Hints are shown once each per run, one at a time, and not at all once
// switched off; entries lacking a part are skipped with a warning.
TEST(TutorialPopups, QueueShowsEachHintOnceInTurn)
{
    WindowTestScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    const std::filesystem::path folder = MakeScratchGameFolder("system");
    {
        std::ofstream file(folder / "system" / "tutorialPopups.xml");
        file << "<tutorialPopUps>\n"
                "<tutorialPopUp id=\"Chat\"><headline>Chat</headline><content>Say hello.</content></tutorialPopUp>\n"
                "<tutorialPopUp id=\"Map\"><headline>Map</headline><content>Press M.</content></tutorialPopUp>\n"
                "<tutorialPopUp id=\"Bare\"><headline>Bare</headline></tutorialPopUp>\n"
                "</tutorialPopUps>\n";
    }
    const bool savedDisplay = gSettings.mDisplayTutorialPopUps;
    gSettings.mDisplayTutorialPopUps = true;
    UnloadTutorialPopups();
    {
        CapturedLog log;
        LoadTutorialPopups();
        EXPECT_TRUE(log.Contains("Invalid entry found in \"system/tutorialPopups.xml\""));
    }
    ASSERT_EQ(gTutorialPopups.size(), 2u);
    gGUITutorialPopUp = new GUITutorialPopUp(&screen.mManager, "guiTutorialPopUp", Rect(0, 0, 0, 0), nullptr);

    // A chat line from a muted player asks for nothing; from another player
    // it brings up the chat hint, once.
    World client(World::kClient);
    WindowTestScreen::AddCreature(client, 0x43000002, "Bo", "Light");
    gClient.mWorld = &client;
    InstallHudHooks();
    NetPacket said;
    IdTextMessage{0x43000002, "hello"}.Write(said, PACKET_SAY);
    const std::vector<uint8_t> bytes(said.GetMessageBytes(), said.GetMessageBytes() + said.GetSize());
    gClient.mMuteList.push_back("Bo");
    NetPacket muted = AsReceivedPacket(bytes);
    gClient.HandlePacket(muted);
    EXPECT_TRUE(gTutorialPopupQueue.empty());
    gClient.mMuteList.clear();
    NetPacket heard = AsReceivedPacket(bytes);
    gClient.HandlePacket(heard);
    gHudHooks = HudHooks();
    gClient.mWorld = nullptr;
    ShowTutorialPopUp("Chat", 30.0f);
    ShowTutorialPopUp("Bare", 30.0f);
    ShowTutorialPopUp("Nothing", 30.0f);
    ShowTutorialPopUp("Map", 5.0f);
    ASSERT_EQ(gTutorialPopupQueue.size(), 2u);
    EXPECT_EQ(std::string(gGUITutorialPopUp->GetText()), "|cFFFFCC00Chat|r\nSay hello.");
    screen.Draw();
    EXPECT_FALSE(gGUITutorialPopUp->IsHidden());
    EXPECT_GT(screen.LitPixels(WindowTestScreen::kWidth - 320, WindowTestScreen::kHeight - 200,
                               WindowTestScreen::kWidth, WindowTestScreen::kHeight - 100),
              200);

    UpdateTutorialPopups(29.0f);
    EXPECT_EQ(std::string(gGUITutorialPopUp->GetText()), "|cFFFFCC00Chat|r\nSay hello.");
    UpdateTutorialPopups(1.0f);
    EXPECT_EQ(std::string(gGUITutorialPopUp->GetText()), "|cFFFFCC00Map|r\nPress M.");
    // Switching hints off drops the one on screen; none is queued after it.
    OnNoMoreTutorial();
    EXPECT_TRUE(gGUITutorialPopUp->IsEmpty());
    EXPECT_TRUE(gTutorialPopupQueue.empty());
    EXPECT_FALSE(gSettings.mDisplayTutorialPopUps);
    UnloadTutorialPopups();
    LoadTutorialPopups();
    ShowTutorialPopUp("Chat", 30.0f);
    EXPECT_TRUE(gTutorialPopupQueue.empty());
    screen.Draw();
    EXPECT_TRUE(gGUITutorialPopUp->IsHidden());

    gGUITutorialPopUp->Destroy();
    gGUITutorialPopUp->Release();
    gGUITutorialPopUp = nullptr;
    UnloadTutorialPopups();
    gSettings.mDisplayTutorialPopUps = savedDisplay;
}

// The hints are read once and each is shown once per run; the client's
// shutdown frees the table and the queue.
TEST(TutorialPopups, TheTableOutlivesTheGameAndGoesWithTheClient)
{
    const std::filesystem::path folder = MakeScratchGameFolder("system");
    std::ofstream(folder / "system" / "tutorialPopups.xml")
        << "<tutorialPopUps><tutorialPopUp id=\"Chat\"><headline>Chat</headline><content>Say hello.</content>"
           "</tutorialPopUp><tutorialPopUp id=\"Map\"><headline>Map</headline><content>Press M.</content>"
           "</tutorialPopUp></tutorialPopUps>\n";
    const bool savedDisplay = gSettings.mDisplayTutorialPopUps;
    gSettings.mDisplayTutorialPopUps = true;
    UnloadTutorialPopups();
    InstallHudHooks();
    LoadTutorialPopups();
    ShowTutorialPopUp("Chat", 30.0f);
    ShowTutorialPopUp("Map", 30.0f);
    ASSERT_EQ(gTutorialPopupQueue.size(), 2u);
    LoadTutorialPopups();
    EXPECT_EQ(gTutorialPopups.size(), 2u) << "loaded once";
    ShowTutorialPopUp("Chat", 30.0f);
    EXPECT_EQ(gTutorialPopupQueue.size(), 2u) << "once per run";

    ClientShutdown();
    EXPECT_TRUE(gTutorialPopups.empty());
    EXPECT_TRUE(gTutorialPopupQueue.empty());
    gHudHooks = HudHooks();
    gSettings.mDisplayTutorialPopUps = savedDisplay;
    GetStorage()->SetRoot("");
}

// The HUD makes the map and the hint box with itself and ends them, the
// players overlay and an open menu with it.
TEST(IngameMenu, TheHudEndsItsWindowsWithItself)
{
    WindowTestScreen screen;
    if (!screen.mOpen)
        GTEST_SKIP() << "no display";
    CreateGameGUI();
    EXPECT_NE(gGUIMap, nullptr);
    EXPECT_NE(gGUITutorialPopUp, nullptr);
    ShowPlayersOverlay();
    ToggleIngameMenu();
    ASSERT_NE(gGUIPlayersOverlay, nullptr);
    UpdateGameGUI(0.0f, float(WindowTestScreen::kWidth), float(WindowTestScreen::kHeight));
    EXPECT_EQ(gGUIMap->GetRect().left, WindowTestScreen::kWidth - 157.0f);
    DestroyGameGUI();
    EXPECT_EQ(gGUIMap, nullptr);
    EXPECT_EQ(gGUITutorialPopUp, nullptr);
    EXPECT_EQ(gGUIPlayersOverlay, nullptr);
    EXPECT_EQ(gGUIIngameMenu, nullptr);
    screen.Draw();
    EXPECT_TRUE(screen.mManager.GetTopLevel().empty());
    UnloadTutorialPopups();

    // The keys reach the menu and the map through the client's hooks; the
    // map key makes a map where there is no HUD.
    InstallHudHooks();
    gHudHooks.mToggleIngameMenu();
    EXPECT_NE(gGUIIngameMenu, nullptr);
    gHudHooks.mToggleIngameMenu();
    EXPECT_EQ(gGUIIngameMenu, nullptr);
    gHudHooks.mToggleBigMap();
    ASSERT_NE(gGUIMap, nullptr);
    EXPECT_TRUE(gGUIMap->mBigMapOpen);
    gHudHooks.mToggleBigMap();
    EXPECT_FALSE(gGUIMap->mBigMapOpen);
    DestroyMapWindow();
    gHudHooks = HudHooks();
}
