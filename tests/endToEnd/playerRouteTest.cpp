#include "endToEnd/programDriver.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/gameScreen.h"
#include "client/screen.h"
#include "creatures/action.h"
#include "creatures/actionTarget.h"
#include "creatures/creature.h"
#include "frontend/createCharacterScreen.h"
#include "frontend/messageScreen.h"
#include "frontend/playerAccount.h"
#include "frontend/startScreen.h"
#include "interface/guiChat.h"
#include "interface/guiIngameMenu.h"
#include "interface/guiMapWindow.h"
#include "interface/guiQuickslot.h"
#include "platform/graphics/geometry.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiManager2.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace ProgramDriver;

constexpr int kKeyEscape = 1;
constexpr int kKeyReturn = 28;
constexpr int kKeyF10 = 68;

const char* const kClass = "Reaver";
const char* const kBuild = "Berserker";
const char* const kName = "Korvath";

float Width()
{
    return float(ScreenWidth());
}

float Height()
{
    return float(ScreenHeight());
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Translated(const char* key)
{
    return Language::Translate(key);
}

// Where a point of the world is on the screen; false when it is behind the
// camera or off the part of the screen a click reaches the world through
// (the HUD's rows lie along the bottom).
bool OnScreen(const Vector3& point, float* x, float* y)
{
    Vector3 screen;
    if (!Point3DToScreenSpace(gApplication.mDevice, point, &screen) || screen.z <= 0.0f || screen.z >= 1.0f)
        return false;
    if (screen.x < 40.0f || screen.x > Width() - 40.0f || screen.y < 60.0f || screen.y > Height() - 150.0f)
        return false;
    *x = screen.x;
    *y = screen.y;
    return true;
}

Vector3 Chest(const Creature* creature)
{
    Vector3 at = creature->mPosition;
    at.y += creature->mAttributes[ATTRIBUTE_HEIGHT] * 0.5f;
    return at;
}

float DistanceSq(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The chat window's line holding the text, or null.
const GUIChat::Line* ChatLineWith(const std::string& text)
{
    if (gGUIChat == nullptr)
        return nullptr;
    for (const GUIChat::Line* line : gGUIChat->GetLines())
        if (std::string(line->mText.GetText()).find(text) != std::string::npos)
            return line;
    return nullptr;
}

// The key bound to the slot; the slots past the key map's have none.
int KeyOf(const GUIQuickslot* slot)
{
    const auto& keys = gSettings.mKeyMap.mQuickSlot;
    const size_t index = size_t(slot->mSlotIndex);
    return index < std::size(keys) ? int(keys[index]) : 0;
}

GUIQuickslot* SlotOf(const std::string& actionName)
{
    for (GUIQuickslot* slot : gQuickslotRow)
        if (String::TextEqualsNoCase(slot->GetActionName(), actionName.c_str()))
            return slot;
    return nullptr;
}

// The steps after the kill are played in whichever practice game runs.
constexpr const char* kGameOnStep = "a practice game is on";

// The player's creature while the game runs; null while there is none to
// play (dead and waiting to rise again, or the game over). A match ends by
// itself once a team holds the field: the route then goes back to
// kGameOnStep, which starts another, and plays its steps again there.
Creature* PlayerInGame()
{
    if (gCurrentScreen != &kGameScreen || gClient.mWorld == nullptr)
    {
        GoBackTo(kGameOnStep);
        return nullptr;
    }
    return gGlobalState.playerCharacter;
}

// What the route saw, for the checks that need two moments of it.
struct Seen
{
    bool mLogin = false;
    std::vector<uint32_t> mEmptyRing;
    std::set<std::string> mBotNames;
    std::string mKillLine;
    int mFightFrames = 0;
    int mPractices = 1;
    int mFramesOnStartScreen = 0;
    std::vector<uint32_t> mBeforeMap;
    std::string mSkill;
    int mSkillPresses = 0;
    int mFramesSinceSkill = 0;
    std::vector<uint32_t> mBeforeSkill;
};
Seen gSeen;

// The part of the start screen where the selected place of the ring stands,
// its name over it.
Rect RingFront()
{
    return Rect(Width() / 2.0f - 110.0f, Height() / 2.0f - 140.0f, Width() / 2.0f + 110.0f, Height() / 2.0f - 60.0f);
}

// Leaves the front end's fades time to end before a picture is taken.
bool Settled(int frames)
{
    static int count = 0;
    if (++count < frames)
        return false;
    count = 0;
    return true;
}

void AddLoginAndCharacterSteps()
{
    AddStep("the login screen comes first",
            []
            {
                gSeen.mLogin = gCurrentScreen == gLoginScreen;
                if (!gSeen.mLogin)
                    Fail("the program did not open on the login screen");
                return true;
            });
    // Offline the login sends the stored user name by itself, in its
    // first frame: there is nothing to type.
    AddStep("the offline login leads to the start screen", [] { return gCurrentScreen == gStartScreen; });
    AddStep("the ring of a fresh account shows only free places",
            []
            {
                if (!Settled(40))
                    return false;
                const std::vector<CharacterSlot>& slots = StartScreen::GetSlots();
                EXPECT_FALSE(slots.empty());
                for (const CharacterSlot& slot : slots)
                    EXPECT_EQ(slot.mName, "") << "a fresh game folder has no characters";
                EXPECT_TRUE(DrewTextContaining(Translated("startScreen.createCharacter")))
                    << "the free place offers to create a character";
                EXPECT_TRUE(DrewTextContaining(Translated("startScreen.practice")));
                gSeen.mEmptyRing = ReadScreen("startScreenEmpty");
                // The create-character button, in the middle under the ring.
                Click(Width() / 2.0f - 129.0f + 120.0f, Height() / 2.0f + 38.0f + 25.0f);
                return true;
            });
    AddStep("the class is chosen",
            []
            {
                if (gCurrentScreen != &kCreateCharacterScreen)
                    return false;
                const std::vector<CreateCharacterScreen::PlayableClass>& classes = CreateCharacterScreen::GetClasses();
                const std::vector<GUIElement2*>& buttons = CreateCharacterScreen::GetChoiceButtons();
                if (buttons.size() != classes.size() || !Settled(5))
                    return false;
                size_t index = classes.size();
                for (size_t i = 0; i < classes.size(); ++i)
                    if (classes[i].mName == kClass)
                        index = i;
                if (index == classes.size())
                {
                    Fail("the class is not offered");
                    return true;
                }
                EXPECT_TRUE(DrewTextContaining(kClass)) << "the class's button shows its name";
                ReadScreen("createCharacterClass");
                ClickMiddleOf(buttons[index]);
                return true;
            });
    AddStep("the build is chosen",
            []
            {
                if (CreateCharacterScreen::GetClassName() != kClass)
                    return false;
                if (CreateCharacterScreen::GetPage() == 0)
                {
                    ClickMiddleOf(CreateCharacterScreen::GetNextButton());
                    Wait(2);
                    return false;
                }
                const std::vector<std::string>& builds = []
                {
                    for (const CreateCharacterScreen::PlayableClass& c : CreateCharacterScreen::GetClasses())
                        if (c.mName == kClass)
                            return c.mBuilds;
                    return std::vector<std::string>();
                }();
                const auto found = std::find(builds.begin(), builds.end(), kBuild);
                const std::vector<GUIElement2*>& buttons = CreateCharacterScreen::GetChoiceButtons();
                const size_t index = size_t(found - builds.begin());
                if (found == builds.end() || index >= buttons.size())
                {
                    Fail("the build is not offered");
                    return true;
                }
                EXPECT_TRUE(DrewTextContaining(kBuild));
                ReadScreen("createCharacterBuild");
                ClickMiddleOf(buttons[index]);
                return true;
            });
    AddStep("the name is typed",
            []
            {
                if (CreateCharacterScreen::GetBuildName() != kBuild)
                    return false;
                if (CreateCharacterScreen::GetPage() == 1)
                {
                    ClickMiddleOf(CreateCharacterScreen::GetNextButton());
                    Wait(2);
                    return false;
                }
                ClickMiddleOf(CreateCharacterScreen::GetNameInput());
                Type(kName);
                Wait(2);
                return true;
            });
    AddStep("the character is made",
            []
            {
                GUIInput* input = CreateCharacterScreen::GetNameInput();
                if (input == nullptr || std::string(input->GetText()) != kName)
                {
                    Fail("the typed name is not in the name input");
                    return true;
                }
                EXPECT_TRUE(DrewTextContaining(kName)) << "the input shows the typed name";
                ReadScreen("createCharacterName");
                ClickMiddleOf(CreateCharacterScreen::GetNextButton());
                return true;
            });
    AddStep("the new character stands in the ring, selected",
            []
            {
                if (gCurrentScreen != gStartScreen || !Settled(60))
                    return false;
                const std::vector<CharacterSlot>& slots = StartScreen::GetSlots();
                const int selected = StartScreen::GetSelectedIndex();
                if (selected < 0 || size_t(selected) >= slots.size())
                {
                    Fail("no place of the ring is selected");
                    return true;
                }
                EXPECT_EQ(slots[size_t(selected)].mName, kName);
                EXPECT_EQ(slots[size_t(selected)].mClassName, kClass);
                // The character can play: Play Now takes the place of Create
                // Character.
                EXPECT_TRUE(DrewTextContaining(Translated("startScreen.playNow")));
                EXPECT_FALSE(DrewTextContaining(Translated("startScreen.createCharacter")));
                const std::vector<uint32_t> ring = ReadScreen("startScreenWithCharacter");
                EXPECT_GT(Difference(ring, gSeen.mEmptyRing, RingFront()), 1.0f)
                    << "the ring's front place looks as it did while it was free";
                // The practice button, right of Play Now.
                Click(Width() / 2.0f + 66.0f + 74.0f, Height() / 2.0f + 48.0f + 21.0f);
                return true;
            });
}

Creature* NearestEnemyBot(Creature* player, World* world)
{
    Creature* nearest = nullptr;
    for (Creature* creature : world->mCreatures)
    {
        if (creature == player || !creature->mIsBot)
            continue;
        if (creature->mName != nullptr)
            gSeen.mBotNames.insert(creature->mName);
        if (!creature->IsAlive() || !creature->mTargetable || player->IsAlly(creature))
            continue;
        if (nearest == nullptr ||
            DistanceSq(creature->mPosition, player->mPosition) < DistanceSq(nearest->mPosition, player->mPosition))
            nearest = creature;
    }
    return nearest;
}

// The broadcast of a kill by the player: "<bot> was killed by <player>"
// (with the skill used, when one was).
bool FindKillByPlayer()
{
    if (gGUIChat == nullptr)
        return false;
    const std::string killedBy = " was killed by ";
    for (const GUIChat::Line* line : gGUIChat->GetLines())
    {
        const std::string text = line->mText.GetText();
        const size_t at = text.find(killedBy);
        if (at == std::string::npos || text.find(kName, at) == std::string::npos)
            continue;
        for (const std::string& bot : gSeen.mBotNames)
            if (text.rfind(bot, at) != std::string::npos)
            {
                gSeen.mKillLine = text;
                return true;
            }
    }
    return false;
}

// The quick slot of the first skill aimed at an enemy, or null.
GUIQuickslot* StrikeSlot(Creature* player)
{
    for (GUIQuickslot* slot : gQuickslotRow)
    {
        Action* action = player->GetAction(slot->GetActionName());
        if (action != nullptr && action->mTargetKind == TARGET_ENEMY && KeyOf(slot) != 0)
            return slot;
    }
    return nullptr;
}

// A player's fight: every few frames the nearest enemy is clicked, which
// targets and attacks it, and the strike skill's key is pressed while the
// creature is at it; one out of sight is walked towards with a click on the
// ground in its direction.
// Practice games end by themselves once a team holds the field: on a slow
// machine that can come before the player's first kill. The player then
// confirms the message and starts another, as a person would.
bool StartAnotherPractice()
{
    if (gCurrentScreen == gMessageScreen && gMessageScreenState.mOkButton != nullptr)
    {
        // The message says in words why the game ended.
        EXPECT_NE(Translated("practiceOver"), "practiceOver");
        EXPECT_EQ(std::string(gMessageScreenState.mMessage.GetText()), Translated("practiceOver"));
        ClickMiddleOf(gMessageScreenState.mOkButton);
        Wait(2);
        return true;
    }
    if (gCurrentScreen != gStartScreen)
        return false;
    if (++gSeen.mFramesOnStartScreen < 20)
        return true;
    gSeen.mFramesOnStartScreen = 0;
    if (++gSeen.mPractices > 5)
    {
        Fail("five practice games ended before the player was through with them");
        return true;
    }
    Click(Width() / 2.0f + 66.0f + 74.0f, Height() / 2.0f + 48.0f + 21.0f);
    Wait(2);
    return true;
}

bool FightUntilAKill()
{
    ++gSeen.mFightFrames;
    if (FindKillByPlayer())
        return true;
    if (StartAnotherPractice())
        return false;
    // Loading the next practice game, or waiting to rise again.
    Creature* player = gGlobalState.playerCharacter;
    if (gCurrentScreen != &kGameScreen || player == nullptr || gClient.mWorld == nullptr)
        return false;
    World* world = gClient.mWorld;
    // A move as soon as the last one has gone in.
    if (!player->IsAlive())
        return false;
    Creature* enemy = NearestEnemyBot(player, world);
    if (enemy == nullptr)
        return false;
    Vector3 toward = enemy->mPosition - player->mPosition;
    const float distance = std::sqrt(toward.x * toward.x + toward.z * toward.z);
    if (player->mTarget.Get() == enemy && player->mAttackTarget)
    {
        GUIQuickslot* strike = StrikeSlot(player);
        Action* action = strike != nullptr ? player->GetAction(strike->GetActionName()) : nullptr;
        if (action != nullptr && distance < 4.0f && action->mRemainingCooldown <= 0.0f)
            PressKey(KeyOf(strike));
        return false;
    }
    float x = 0.0f, y = 0.0f;
    if (OnScreen(Chest(enemy), &x, &y))
    {
        Click(x, y);
        return false;
    }
    if (distance < 0.001f)
        return false;
    // As far ahead as the screen shows the ground.
    for (const float ahead : {30.0f, 15.0f, 6.0f})
    {
        const float step = std::min(ahead, distance);
        const Vector3 point = player->mPosition + Vector3(toward.x, 0.0f, toward.z) * (step / distance);
        if (OnScreen(point, &x, &y))
        {
            Click(x, y);
            break;
        }
    }
    return false;
}

void AddGameSteps()
{
    AddStep(
        "the practice game starts with bots",
        []
        {
            Creature* player = gGlobalState.playerCharacter;
            World* world = gClient.mWorld;
            if (gCurrentScreen != &kGameScreen || player == nullptr || world == nullptr || gQuickslotRow.empty())
                return false;
            bool bots = false;
            for (Creature* creature : world->mCreatures)
                bots |= creature != player && creature->mIsBot;
            if (!bots || !Settled(20))
                return false;
            EXPECT_STREQ(player->mName, kName) << "the game plays the created character";
            EXPECT_TRUE(player->IsAlive());
            // The HUD is up: the team's list names the player, and the
            // quick slots lie along the bottom over the game's view.
            EXPECT_TRUE(DrewTextContaining(kName));
            ReadScreen("gameStarted");
            const Rect slot = gQuickslotRow.front()->GetRect();
            EXPECT_GT(slot.top, Height() / 2.0f);
            bool slotDrawn = false;
            if (GUIManager2* gui = gGlobalState.guiManager)
            {
                for (const GUIRenderItem& item : gui->GetRenderItems())
                    slotDrawn |= item.mTexture != nullptr && item.mRect.left >= slot.left &&
                                 item.mRect.right <= slot.right && item.mRect.top >= slot.top &&
                                 item.mRect.bottom <= slot.bottom;
            }
            EXPECT_TRUE(slotDrawn) << "no quick slot on the screen";
            return true;
        },
        // The level loads on the server's thread inside one step, then on
        // the client's; a minute of game time is far more than that takes.
        1800);
    // A bound well beyond what a fight takes: over three minutes of game.
    AddStep("the player's creature kills a bot", FightUntilAKill, 6000);
    AddStep("the kill shows in the chat window",
            []
            {
                // The kill can end the game at once (the bot was its
                // team's last): then the player needs another.
                if (gCurrentScreen != &kGameScreen)
                {
                    GoBackTo("the player's creature kills a bot");
                    return false;
                }
                if (!Settled(2))
                    return false;
                ReadScreen("gameKill");
                EXPECT_TRUE(DrewTextContaining("was killed by")) << gSeen.mKillLine;
                return true;
            });
    AddStep(
        kGameOnStep,
        []
        {
            if (StartAnotherPractice())
                return false;
            Creature* player = gGlobalState.playerCharacter;
            return gCurrentScreen == &kGameScreen && player != nullptr && player->IsAlive() && !gQuickslotRow.empty();
        },
        1800);
    AddStep("the map opens on its key",
            []
            {
                if (PlayerInGame() == nullptr)
                    return false;
                if (gGUIMap == nullptr)
                {
                    Fail("the game has no map window");
                    return true;
                }
                gSeen.mBeforeMap = ReadScreen("gameBeforeMap");
                PressKey(int(gSettings.mKeyMap.mToggleMap));
                return true;
            });
    AddStep("the map window is on the screen",
            []
            {
                if (PlayerInGame() == nullptr)
                    return false;
                if (!gGUIMap->mBigMapOpen || !Settled(3))
                    return false;
                const std::vector<uint32_t> map = ReadScreen("gameMap");
                EXPECT_TRUE(DrewTextContaining(Translated("game.ui.map"))) << "the map window's title";
                const Rect area = gGUIMap->GetBigMapRect();
                EXPECT_GT(area.GetWidth(), 100.0f);
                EXPECT_GT(Difference(map, gSeen.mBeforeMap, area), 10.0f) << "the level's map is drawn over the game";
                PressKey(int(gSettings.mKeyMap.mToggleMap));
                return true;
            });
    AddStep("a chat line is typed and sent",
            []
            {
                if (PlayerInGame() == nullptr)
                    return false;
                if (gGUIMap->mBigMapOpen)
                    return false;
                // Enter opens the line for the team, Enter sends it.
                PressKey(kKeyReturn);
                Type("meet me at the ford");
                PressKey(kKeyReturn);
                return true;
            });
    AddStep(
        "the chat line shows in the chat window",
        []
        {
            if (PlayerInGame() == nullptr)
                return false;
            if (ChatLineWith("meet me at the ford") == nullptr || !Settled(2))
                return false;
            ReadScreen("gameChat");
            bool drawn = false;
            for (const std::string& text : DrawnTexts())
                drawn |= text.find("meet me at the ford") != std::string::npos;
            EXPECT_TRUE(drawn) << "the line is in the chat window's model but not drawn";
            return true;
        },
        1200);
    AddStep("a skill is used by its quick-slot key",
            []
            {
                Creature* player = PlayerInGame();
                if (player == nullptr || !player->IsAlive())
                    return false;
                // A skill on oneself needs no aim: the key alone uses it.
                gSeen.mSkill.clear();
                gSeen.mFramesSinceSkill = 0;
                for (GUIQuickslot* slot : gQuickslotRow)
                {
                    Action* action = player->GetAction(slot->GetActionName());
                    if (action != nullptr && action->mTargetKind == TARGET_SELF && action->mRemainingCooldown <= 0.0f &&
                        KeyOf(slot) != 0)
                    {
                        gSeen.mSkill = slot->GetActionName();
                        break;
                    }
                }
                if (gSeen.mSkill.empty())
                    return false;
                if (++gSeen.mSkillPresses > 5)
                {
                    Fail("five presses of a quick-slot key used no skill");
                    return true;
                }
                gSeen.mBeforeSkill = ReadScreen("gameBeforeSkill");
                PressKey(KeyOf(SlotOf(gSeen.mSkill)));
                return true;
            });
    AddStep(
        "the quick slot shows the skill in use",
        []
        {
            Creature* player = PlayerInGame();
            if (player == nullptr)
                return false;
            // A creature struck down (or held by a stun) as the key went in
            // has not used the skill: the player presses it again once able.
            if (!player->IsAlive() || ++gSeen.mFramesSinceSkill > 120)
            {
                GoBackTo("a skill is used by its quick-slot key");
                return false;
            }
            Action* skill = player->GetAction(gSeen.mSkill.c_str());
            GUIQuickslot* quickslot = SlotOf(gSeen.mSkill);
            if (skill == nullptr || quickslot == nullptr)
            {
                Fail("the skill or its quick slot went away");
                return true;
            }
            // A skill that cools down from its end (the Reaver's stances)
            // shows its active tab on the slot while it lasts instead.
            const bool active = skill->IsActiveOn(player);
            if ((skill->mRemainingCooldown <= 0.0f && !active) || !Settled(2))
                return false;
            const std::vector<uint32_t> after = ReadScreen("gameSkillCooldown");
            const Rect slot = quickslot->GetRect();
            // The sweep: an untextured rectangle over part of the slot's icon.
            bool sweep = false;
            if (GUIManager2* gui = gGlobalState.guiManager)
            {
                for (const GUIRenderItem& item : gui->GetRenderItems())
                    sweep |= item.mKind == GUIRenderItem::Kind::Rectangle && item.mTexture == nullptr &&
                             item.mRect.left >= slot.left && item.mRect.right <= slot.right &&
                             item.mRect.top > slot.top && item.mRect.bottom <= slot.bottom &&
                             item.mRect.GetHeight() > 0.0f && item.mRect.GetHeight() < 48.0f;
            }
            EXPECT_TRUE(sweep || active) << gSeen.mSkill;
            EXPECT_GT(Difference(after, gSeen.mBeforeSkill, slot), 4.0f) << "the slot looks as it did before";
            return true;
        },
        600);
    AddStep("the in-game menu opens",
            []
            {
                if (PlayerInGame() == nullptr)
                    return false;
                PressKey(kKeyF10);
                return true;
            });
    AddStep("the menu's disconnect leaves the game",
            []
            {
                if (PlayerInGame() == nullptr)
                    return false;
                if (gGUIIngameMenu == nullptr)
                    return false;
                if (gGUIIngameMenu->mDisconnectButton == nullptr || !Settled(3))
                    return false;
                EXPECT_TRUE(DrewTextContaining(Translated("game.ui.disconnect")));
                ReadScreen("gameMenu");
                ClickMiddleOf(gGUIIngameMenu->mDisconnectButton);
                return true;
            });
    AddStep("the start screen is back with the character",
            []
            {
                if (gCurrentScreen != gStartScreen || !Settled(40))
                    return false;
                ReadScreen("startScreenAfterGame");
                EXPECT_TRUE(DrewTextContaining(Translated("startScreen.practice")));
                const std::vector<CharacterSlot>& slots = StartScreen::GetSlots();
                const int selected = StartScreen::GetSelectedIndex();
                EXPECT_TRUE(selected >= 0 && size_t(selected) < slots.size() && slots[size_t(selected)].mName == kName);
                // Escape on the start screen ends the program.
                PressKey(kKeyEscape);
                return true;
            });
}
} // namespace

// A player's first evening: "Mirelune local" in a fresh game folder, the
// offline login, a character made through the create-character screen, a
// practice game against bots played until the player's creature kills one,
// the map, a chat line and a skill, then back to the start screen and quit.
// Every step looks at what the program drew.
TEST(EndToEnd, APlayerMakesACharacterAndPlaysAPracticeGame)
{
    const fs::path folder = EnterFreshGameFolder("player_", false);
    // The one setting the player has made: a window of 800 x 600, which the
    // display's software renderer draws at a pace that lets the fight end
    // soon.
    std::ofstream(folder / "settings.xml") << "<settings resolutionX=\"800\" resolutionY=\"600\" />\n";
    AddLoginAndCharacterSteps();
    AddGameSteps();

    const int result = RunProgram("local", folder);

    LeaveGameFolder();
    ASSERT_EQ(GetFailure(), "");
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(gSeen.mLogin);
    EXPECT_FALSE(gSeen.mKillLine.empty());
    // The character is the game folder's own, and quitting kept the
    // settings with it chosen.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "localCharacters"), fs::directory_iterator()), 1);
    const std::string settings = ReadFile(folder / "settings.xml");
    EXPECT_NE(settings.find("playerCharacterFile = \"0\""), std::string::npos) << settings;
    const std::vector<std::string> errors = ErrorLines(folder / "application.log");
    EXPECT_TRUE(errors.empty()) << errors.size() << " error lines, the first: " << errors.front();
}
