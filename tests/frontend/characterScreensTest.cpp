#include "frontend/characterScreenEntry.h"
#include "frontend/createCharacterScreen.h"
#include "frontend/creditsScreen.h"
#include "frontend/deleteCharacterScreen.h"
#include "frontend/editQuickslotsScreen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/messageScreen.h"
#include "frontend/playerAccount.h"
#include "frontend/skillsAndAttributesScreen.h"
#include "frontend/startScreen.h"
#include "frontend/viewCharacterScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/clientTextures.h"
#include "client/screen.h"
#include "creatures/creature.h"
#include "creatures/skill.h"
#include "creatures/skillIcons.h"
#include "interface/guiImage.h"
#include "masterserver/localMasterServerConnection.h"
#include "masterserver/masterServerCommunicator.h"
#include "platform/graphics/ddsImage.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/window.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "platform/storage/storage.h"
#include "platform/system/time.h"
#include "support/clientFontsFixture.h"
#include "support/httpResponder.h"
#include "support/offlineFrontEnd.h"
#include "support/testPaths.h"
#include "util/gameClock.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"
#include "world/renderContext.h"
#include "world/world.h"

#include "support/scratchGameFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Offline play from a scratch folder holding localCharacters/, with the
// shipped game folder as storage: the screens run frame by frame and are
// driven by the pointer and typed characters, as a player drives them.
class CharacterScreensTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        const std::filesystem::path scratch = MakeScratchFolderOverShippedGame("characterScreens_");
        std::filesystem::current_path(scratch);
        gGlobalState.guiManager = &mManager;
        gApplication.mClientWidth = 800;
        gApplication.mClientHeight = 600;
        gApplication.mLastFrameTime = 0.05f;
        gStartScreen = &kStartScreen;
        StartOfflineFrontEnd();
    }
    void TearDown() override
    {
        EndOfflineFrontEnd();
        std::filesystem::current_path(mPrevious);
    }

    // The login's reply makes the account, as the login screen does.
    void LogIn()
    {
        MasterServerConnection* master = gClient.mMasterServer;
        master->Reset();
        ASSERT_TRUE(master->SendRequest("command=playerLogin&user=a&password=b", nullptr));
        XMLDocument reply;
        ASSERT_TRUE(reply.ParseText(master->GetResponse().GetText()));
        master->Reset();
        delete gPlayerAccount;
        gPlayerAccount = new PlayerAccount();
        ReadLoginReply(reply, *gPlayerAccount, true);
    }

    // Switches to the requested screen and runs its first frame.
    void Switch(const Screen* screen)
    {
        gPendingScreen = screen;
        TickScreens();
    }

    // Frames of the current screen until it asks for another (bounded),
    // then the switch.
    void FramesUntilSwitch(const Screen* expected)
    {
        for (int i = 0; i < 20 && gPendingScreen == nullptr; ++i)
            gCurrentScreen->mFrame();
        ASSERT_EQ(gPendingScreen, expected);
        TickScreens();
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            gCurrentScreen->mFrame();
    }

    // A press and a release over the element's middle. Link buttons measure
    // their caption with the font, which these tests do not load: they have
    // no area, so their action runs as a release would run it.
    void Click(GUIElement2* element)
    {
        ASSERT_NE(element, nullptr);
        const Rect rect = element->GetRect();
        if (rect.GetWidth() <= 0.0f)
        {
            GUIEvent event;
            element->CallCallback(GUIEventType::MouseUp, &event);
            return;
        }
        const float x = (rect.left + rect.right) / 2.0f;
        const float y = (rect.top + rect.bottom) / 2.0f;
        PointerFrame(x, y, true, false);
        PointerFrame(x, y, false, true);
    }

    void Type(const char* text)
    {
        for (const char* p = text; *p != '\0'; ++p)
            mManager.GetInput().AddEnteredCharacter(static_cast<unsigned char>(*p));
        PointerFrame(mManager.GetMouseX(), mManager.GetMouseY(), false, false);
    }

    void PointerFrame(float x, float y, bool press, bool release)
    {
        GUIManager2Input& input = mManager.GetInput();
        input.mPressed[0] = press;
        input.mReleased[0] = release;
        input.mDown[0] = press;
        mManager.SetMousePosition(x, y);
        mManager.UpdateInput();
        mManager.Update(0.05f);
    }

    // Enters the sheet of the start screen's character named name.
    void OpenSheet(const std::string& name)
    {
        Switch(&kStartScreen);
        const std::vector<CharacterSlot>& slots = StartScreen::GetSlots();
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].mName == name)
                StartScreen::SelectCharacter(int(i));
        ASSERT_EQ(slots[size_t(StartScreen::GetSelectedIndex())].mName, name);
        StartScreen::OnEditCharacter();
        TickScreens();
        ASSERT_EQ(gCurrentScreen, &kViewCharacterScreen);
        Frames(2);
    }

    std::filesystem::path mPrevious;
    GUIManager2 mManager;
};

std::string Named(const char* id, int level)
{
    return CharacterScreens::SkillName(id) + " (" + std::to_string(level) + ")";
}
} // namespace

TEST(CharacterReplies, SheetValuesAndQuickSlotOrder)
{
    CharacterReply reply;
    ASSERT_TRUE(CharacterScreens::ReadCharacterReply(
        "<character name=\"Wren\" className=\"Templar\" health=\"250.9\" mana=\"100\" stamina=\"80\" damage=\"12\" "
        "attackSpeed=\"1.25\" armor=\"35\" movementSpeed=\"12.5\">"
        "<skills><skill id=\"Heal\" level=\"1\" quickslot=\"3\"/><skill id=\"Cure\" level=\"2\" quickslot=\"1\"/>"
        "<skill id=\"Bash\" level=\"1\" quickslot=\"-1\"/><skill id=\"Heroism\" level=\"1\" quickslot=\"1\"/>"
        "<skill id=\"Revive\" level=\"0\" quickslot=\"0\"/><skill id=\"Wisdom\" level=\"2\"/></skills></character>",
        reply));
    const std::string values = CharacterScreens::FormatValueColumn(reply);
    // Whole numbers cut toward zero; speeds cut to three characters.
    EXPECT_EQ(values.substr(0, values.find(" (")), "250\n100\n80\n12");
    EXPECT_NE(values.find("\n35 (17% "), std::string::npos) << values;
    EXPECT_EQ(values.substr(values.rfind('\n') + 1), "12.");

    // Numbers beyond an integer's range (or no number: 400 digits overflow a
    // float) are shown, not converted out of range.
    CharacterReply outOfRange;
    ASSERT_TRUE(
        CharacterScreens::ReadCharacterReply(("<character name=\"Wren\" health=\"-0.5\" mana=\"" +
                                              std::string(22, '5') + "\" armor=\"" + std::string(400, '9') + "\" />")
                                                 .c_str(),
                                             outOfRange));
    const std::string huge = CharacterScreens::FormatValueColumn(outOfRange);
    // -0.5 cuts to 0; 22 fives as the float nearest them, all 22 digits.
    EXPECT_EQ(huge.substr(0, huge.find('\n', 2)), "0\n5555555494881277247488") << huge;
    EXPECT_NE(huge.find("\n0 (0% "), std::string::npos) << huge;

    std::vector<std::string> order;
    for (const CharacterSkillLine& line : CharacterScreens::OrderByQuickslot(reply.mSkills))
        order.push_back(line.mId);
    // Equal numbers keep reply order, a negative one goes last; unlearned
    // skills and attributes are not in the row.
    EXPECT_EQ(order, (std::vector<std::string>{"Cure", "Heroism", "Heal", "Bash"}));

    const char* refused[] = {"<error>No such character</error>", "<character", "", "<success/>"};
    for (const char* text : refused)
        EXPECT_FALSE(CharacterScreens::ReadCharacterReply(text, reply)) << text;
}

TEST_F(CharacterScreensTest, EveryClassIsCreatedAndAppearsInTheRing)
{
    LogIn();
    Switch(&kStartScreen);
    StartScreen::OnCreateCharacter();
    TickScreens();
    ASSERT_EQ(gCurrentScreen, &kCreateCharacterScreen);
    const std::vector<CreateCharacterScreen::PlayableClass> classes = CreateCharacterScreen::GetClasses();
    ASSERT_EQ(classes.size(), 6u);

    for (size_t i = 0; i < classes.size(); ++i)
    {
        if (gCurrentScreen != &kCreateCharacterScreen)
        {
            StartScreen::OnCreateCharacter();
            TickScreens();
        }
        ASSERT_EQ(CreateCharacterScreen::GetChoiceButtons().size(), classes.size());
        Click(CreateCharacterScreen::GetChoiceButtons()[i]);
        EXPECT_EQ(CreateCharacterScreen::GetClassName(), classes[i].mName);
        Click(CreateCharacterScreen::GetNextButton());
        ASSERT_EQ(CreateCharacterScreen::GetPage(), 1);
        // The class's builds and the custom one; the first is chosen.
        EXPECT_EQ(CreateCharacterScreen::GetChoiceButtons().size(), classes[i].mBuilds.size() + 1);
        EXPECT_EQ(CreateCharacterScreen::GetBuildName(), classes[i].mBuilds[0]);
        Click(CreateCharacterScreen::GetChoiceButtons()[1]);
        EXPECT_EQ(CreateCharacterScreen::GetBuildName(), classes[i].mBuilds[1]);
        Click(CreateCharacterScreen::GetNextButton());
        ASSERT_EQ(CreateCharacterScreen::GetPage(), 2);
        const std::string name = classes[i].mName + " One";
        Type(name.c_str());
        EXPECT_EQ(std::string(CreateCharacterScreen::GetNameInput()->GetText()), name);
        Click(CreateCharacterScreen::GetNextButton());
        FramesUntilSwitch(&kStartScreen);

        // The ring shows the new character, selected.
        const std::vector<CharacterSlot>& slots = StartScreen::GetSlots();
        const int selected = StartScreen::GetSelectedIndex();
        ASSERT_GE(selected, 0);
        EXPECT_EQ(slots[size_t(selected)].mName, name);
        EXPECT_EQ(slots[size_t(selected)].mClassName, classes[i].mName);
        EXPECT_EQ(gPlayerAccount->mCharacters.size(), i + 1);
    }
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator("localCharacters"), std::filesystem::directory_iterator()),
        6);
}

// The class page lists the chosen class's skills beside their icons; the
// build page every build's skills with the levels it gives them.
TEST_F(CharacterScreensTest, SkillLinesFollowTheChosenClassAndItsBuilds)
{
    LogIn();
    Switch(&kCreateCharacterScreen);
    const std::vector<CreateCharacterScreen::PlayableClass>& classes = CreateCharacterScreen::GetClasses();
    ASSERT_GE(classes.size(), 2u);
    Click(CreateCharacterScreen::GetChoiceButtons()[1]);
    const CreateCharacterScreen::PlayableClass& chosen = classes[1];
    std::vector<std::string> names;
    for (const std::string& id : chosen.mSkills)
        names.push_back(CharacterScreens::SkillName(id));
    EXPECT_EQ(CreateCharacterScreen::GetSkillLines(), names);

    Click(CreateCharacterScreen::GetNextButton());
    ASSERT_EQ(CreateCharacterScreen::GetPage(), 1);
    std::vector<std::string> lines;
    for (const std::vector<std::pair<std::string, int>>& build : chosen.mBuildSkills)
        for (const auto& [id, level] : build)
            lines.push_back(level != 0 ? Named(id.c_str(), level) : CharacterScreens::SkillName(id));
    EXPECT_EQ(CreateCharacterScreen::GetSkillLines(), lines);
    Click(CreateCharacterScreen::GetNextButton());
    EXPECT_TRUE(CreateCharacterScreen::GetSkillLines().empty());
}

// The create-character and skills screens bring their back button in from
// half a second to a second after they open (frames of 0.05 s).
TEST_F(CharacterScreensTest, BackButtonsFadeInAfterHalfASecond)
{
    std::ofstream("localCharacters/brenna.xml")
        << "<character name=\"Brenna\" className=\"Seeker\"><skill id=\"Taunt\" level=\"1\" quickslot=\"0\" />"
           "</character>";
    LogIn();
    auto alphaAfter = [this](int frames, GUIElement2* (*back)())
    {
        Frames(frames);
        return back() != nullptr ? int(back()->mColour >> 24) : -1;
    };
    Switch(&kCreateCharacterScreen);
    ASSERT_EQ(gCurrentScreen, &kCreateCharacterScreen);
    EXPECT_EQ(alphaAfter(1, CreateCharacterScreen::GetBackButton), 0);
    // The switch itself ran a frame: 0.75 s after thirteen more.
    EXPECT_NEAR(alphaAfter(13, CreateCharacterScreen::GetBackButton), 127, 2);
    EXPECT_EQ(alphaAfter(6, CreateCharacterScreen::GetBackButton), 255);

    OpenSheet("Brenna");
    ViewCharacterScreen::OnSkillsAndAttributes();
    TickScreens();
    ASSERT_EQ(gCurrentScreen, &kSkillsAndAttributesScreen);
    EXPECT_EQ(alphaAfter(1, SkillsAndAttributesScreen::GetBackButton), 0);
    EXPECT_EQ(alphaAfter(20, SkillsAndAttributesScreen::GetBackButton), 255);
}

TEST_F(CharacterScreensTest, NamesAreCheckedBeforeTheyAreSent)
{
    LogIn();
    Switch(&kCreateCharacterScreen);
    Click(CreateCharacterScreen::GetNextButton());
    Click(CreateCharacterScreen::GetNextButton());
    ASSERT_EQ(CreateCharacterScreen::GetPage(), 2);
    // The input takes fifteen characters.
    Type("Abcdefghijklmnopq");
    EXPECT_EQ(std::string(CreateCharacterScreen::GetNameInput()->GetText()), "Abcdefghijklmno");
    CreateCharacterScreen::GetNameInput()->SetText("Wren/../x");
    Click(CreateCharacterScreen::GetNextButton());
    Frames(2);
    EXPECT_EQ(gPendingScreen, nullptr);
    EXPECT_EQ(CreateCharacterScreen::GetPage(), 2);
    EXPECT_FALSE(CreateCharacterScreen::GetErrorText().empty());
    EXPECT_TRUE(std::filesystem::is_empty("localCharacters"));
}

TEST_F(CharacterScreensTest, BoughtLevelShowsOnTheSheetAndQuickSlotsReorder)
{
    std::ofstream("localCharacters/brenna.xml")
        << "<character name=\"Brenna\" className=\"Seeker\"><skill id=\"Taunt\" level=\"1\" quickslot=\"0\" />"
           "<skill id=\"Bombard\" level=\"2\" quickslot=\"1\" /></character>";
    LogIn();
    OpenSheet("Brenna");
    EXPECT_EQ(ViewCharacterScreen::GetSkillsText(), Named("Taunt", 1) + ", " + Named("Bombard", 2));

    ViewCharacterScreen::OnSkillsAndAttributes();
    TickScreens();
    Frames(2);
    const std::vector<SkillsAndAttributesScreen::Row>& rows = SkillsAndAttributesScreen::GetRows();
    ASSERT_FALSE(rows.empty());
    GUIElement2* taunt = nullptr;
    for (const SkillsAndAttributesScreen::Row& row : rows)
        if (row.mId == "Taunt")
            taunt = row.mButton;
    Click(taunt);
    ASSERT_NE(SkillsAndAttributesScreen::GetSelectedRow(), -1);
    const std::string pointsBefore = SkillsAndAttributesScreen::GetPointsText();
    Click(SkillsAndAttributesScreen::GetBuyButton());
    Frames(1);
    EXPECT_EQ(rows[size_t(SkillsAndAttributesScreen::GetSelectedRow())].mLevel, 2);
    EXPECT_NE(SkillsAndAttributesScreen::GetPointsText(), pointsBefore);
    // The edit box was rebuilt for the same skill.
    ASSERT_NE(SkillsAndAttributesScreen::GetBuyButton(), nullptr);

    SkillsAndAttributesScreen::OnBack();
    TickScreens();
    Frames(2);
    EXPECT_EQ(ViewCharacterScreen::GetSkillsText(), Named("Taunt", 2) + ", " + Named("Bombard", 2));

    ViewCharacterScreen::OnEditQuickslots();
    TickScreens();
    Frames(2);
    EXPECT_EQ(EditQuickslotsScreen::GetRow(), (std::vector<std::string>{"Taunt", "Bombard"}));
    // The last entry has no arrow.
    ASSERT_EQ(EditQuickslotsScreen::GetArrows().size(), 1u);
    Click(EditQuickslotsScreen::GetArrows()[0]);
    // A second click while the swap is outstanding sends nothing.
    EXPECT_FALSE(EditQuickslotsScreen::OnSwapArrow(0));
    Frames(1);
    EXPECT_EQ(EditQuickslotsScreen::GetRow(), (std::vector<std::string>{"Bombard", "Taunt"}));
    EditQuickslotsScreen::OnBack();
    TickScreens();
    Frames(2);
    EXPECT_EQ(ViewCharacterScreen::GetSkillsText(), Named("Bombard", 2) + ", " + Named("Taunt", 2));
    // The game reads the same file: the new order is what it gets.
    std::ifstream file("localCharacters/brenna.xml");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<skill id=\"Bombard\" level=\"2\" quickslot=\"0\" />"), std::string::npos) << text;
    EXPECT_LT(text.find("Bombard"), text.find("Taunt")) << text;
}

TEST_F(CharacterScreensTest, DeletionNeedsTheExactName)
{
    std::ofstream("localCharacters/brenna.xml") << "<character name=\"Brenna\" className=\"Seeker\" />";
    std::ofstream("localCharacters/wren.xml") << "<character name=\"Wren\" className=\"Templar\" />";
    LogIn();
    OpenSheet("Brenna");
    ViewCharacterScreen::OnDeleteCharacter();
    TickScreens();
    ASSERT_EQ(DeleteCharacterScreen::GetCharacterName(), "Brenna");
    Type("brenna");
    Click(DeleteCharacterScreen::GetOkButton());
    Frames(2);
    EXPECT_EQ(gPendingScreen, nullptr);
    EXPECT_TRUE(std::filesystem::exists("localCharacters/brenna.xml"));

    DeleteCharacterScreen::GetNameInput()->SetText("");
    Type("Brenna");
    Click(DeleteCharacterScreen::GetOkButton());
    FramesUntilSwitch(&kStartScreen);
    EXPECT_FALSE(std::filesystem::exists("localCharacters/brenna.xml"));
    EXPECT_TRUE(std::filesystem::exists("localCharacters/wren.xml"));
    ASSERT_EQ(gPlayerAccount->mCharacters.size(), 1u);
    EXPECT_EQ(gPlayerAccount->mCharacters[0].mName, "Wren");
    // One free slot more in the ring.
    EXPECT_EQ(StartScreen::GetSlots().size(), size_t(gPlayerAccount->mNumberOfCharacterSlots));
    // The character after the deleted one took its place in the folder: its
    // sheet still loads.
    OpenSheet("Wren");
    EXPECT_EQ(gPendingScreen, nullptr);
    EXPECT_FALSE(ViewCharacterScreen::GetValueText().empty());
}

TEST_F(CharacterScreensTest, CreditsListTheShippedFileAndEndByThemselves)
{
    Switch(&kCreditsScreen);
    const std::vector<CreditsScreen::Company>& companies = CreditsScreen::GetCompanies();
    ASSERT_EQ(companies.size(), 1u);
    EXPECT_EQ(companies[0].mName, "Mirelune");
    ASSERT_FALSE(companies[0].mCategories.empty());
    EXPECT_FALSE(companies[0].mCategories[0].mPersons.empty());

    XMLDocument document;
    ASSERT_TRUE(document.ParseText("<credits><company name=\"A\"><category name=\"x.y\"><person/>"
                                   "<person>Bo</person></category></company></credits>"));
    std::vector<CreditsScreen::Company> extra;
    CreditsScreen::ReadCredits(document, extra);
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0].mCategories[0].mPersons, (std::vector<std::string>{"", "Bo"}));
    EXPECT_FLOAT_EQ(CreditsScreen::ListHeight(extra), 120.0f + 40.0f + 2 * 20.0f);

    // Once the list has passed above the screen, the start screen comes back.
    gApplication.mLastFrameTime = 1000.0f;
    gCurrentScreen->mFrame();
    EXPECT_EQ(gPendingScreen, gStartScreen);
    gApplication.mLastFrameTime = 0.05f;
}

namespace
{
// The same screens in a window with the shipped fonts, drawn every frame:
// the links then have their size and are clicked like the buttons.
class DrawnCharacterScreensTest : public CharacterScreensTest
{
protected:
    void SetUp() override
    {
        CharacterScreensTest::SetUp();
        if (!WindowSystemAvailable())
            GTEST_SKIP() << "no display";
        mWindow = CreateProgramWindow("characterScreens", 0, 0, 800, 600, false);
        ASSERT_NE(mWindow, nullptr);
        mDevice = std::make_unique<Device3D>(mWindow, false);
        gApplication.mDevice = mDevice.get();
        gApplication.mActive = true;
        LoadClientFonts(mDevice.get());
        if (HasFatalFailure())
            return;
    }
    void TearDown() override
    {
        CharacterScreensTest::TearDown();
        FreeClientFonts();
        gApplication.mActive = false;
        gApplication.mDevice = nullptr;
        mDevice.reset();
        if (mWindow != nullptr)
            DestroyProgramWindow(mWindow);
    }
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
};
} // namespace

namespace
{
// The share of pixels in a box that are not black.
float LitShare(const std::vector<uint32_t>& pixels, unsigned width, int left, int top, int right, int bottom)
{
    int lit = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            lit += (pixels[size_t(y) * width + size_t(x)] & 0x00FFFFFFu) > 0x00101010u ? 1 : 0;
    return float(lit) / float((right - left) * (bottom - top));
}

std::vector<uint32_t> Pixels()
{
    std::vector<uint32_t> pixels;
    unsigned width = 0;
    unsigned height = 0;
    EXPECT_TRUE(gApplication.mDevice->ReadPixels(pixels, width, height));
    EXPECT_EQ(width, 800u);
    return pixels;
}

int ChannelDistance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}
} // namespace

TEST_F(DrawnCharacterScreensTest, CreateBuyReorderAndDeleteInAWindow)
{
    LogIn();
    Switch(&kStartScreen);
    StartScreen::OnCreateCharacter();
    TickScreens();
    Frames(1);
    // The custom build leads to the skills screen with the new character.
    Click(CreateCharacterScreen::GetChoiceButtons()[4]);
    ASSERT_EQ(CreateCharacterScreen::GetClassName(), "Seeker");
    Click(CreateCharacterScreen::GetNextButton());
    Frames(1);
    Click(CreateCharacterScreen::GetChoiceButtons().back());
    ASSERT_EQ(CreateCharacterScreen::GetBuildName(), "Custom");
    Click(CreateCharacterScreen::GetNextButton());
    Frames(1);
    Type("Brenna");
    Click(CreateCharacterScreen::GetNextButton());
    FramesUntilSwitch(&kSkillsAndAttributesScreen);
    Frames(2);

    // Two skills bought, from their rows' edit boxes.
    for (const char* id : {"Taunt", "Bombard"})
    {
        const std::vector<SkillsAndAttributesScreen::Row>& rows = SkillsAndAttributesScreen::GetRows();
        GUIElement2* row = nullptr;
        for (const SkillsAndAttributesScreen::Row& candidate : rows)
            if (candidate.mId == id)
                row = candidate.mButton;
        Click(row);
        Frames(1);
        Click(SkillsAndAttributesScreen::GetBuyButton());
        Frames(2);
        Click(SkillsAndAttributesScreen::GetSellButton());
        Frames(2);
        Click(SkillsAndAttributesScreen::GetBuyButton());
        Frames(2);
        SkillsAndAttributesScreen::CloseEditBox();
    }
    SkillsAndAttributesScreen::OnBack();
    TickScreens();
    Frames(3);
    EXPECT_EQ(ViewCharacterScreen::GetSkillsText(), Named("Taunt", 1) + ", " + Named("Bombard", 1));

    ViewCharacterScreen::OnEditQuickslots();
    TickScreens();
    Frames(3);
    ASSERT_EQ(EditQuickslotsScreen::GetArrows().size(), 1u);
    ASSERT_GT(EditQuickslotsScreen::GetArrows()[0]->GetRect().GetWidth(), 0.0f);
    // The swap arrow's art over the gap: the shafts of both arrows are light.
    const Rect arrow = EditQuickslotsScreen::GetArrows()[0]->GetRect();
    const std::vector<uint32_t> row = Pixels();
    for (const auto& [dx, dy] : {std::pair{8, 17}, {17, 38}})
    {
        const uint32_t shaft = row[size_t(int(arrow.top) + dy) * 800 + size_t(int(arrow.left) + dx)];
        EXPECT_LE(ChannelDistance(shaft, 0xFFE0D0A8u), 40) << std::hex << shaft;
    }
    Click(EditQuickslotsScreen::GetArrows()[0]);
    Frames(2);
    EXPECT_EQ(EditQuickslotsScreen::GetRow(), (std::vector<std::string>{"Bombard", "Taunt"}));
    EditQuickslotsScreen::OnBack();
    TickScreens();
    Frames(3);
    EXPECT_EQ(ViewCharacterScreen::GetSkillsText(), Named("Bombard", 1) + ", " + Named("Taunt", 1));

    ViewCharacterScreen::OnDeleteCharacter();
    TickScreens();
    Frames(1);
    Type("Brenna");
    Click(DeleteCharacterScreen::GetOkButton());
    FramesUntilSwitch(&kStartScreen);
    Frames(2);
    EXPECT_TRUE(gPlayerAccount->mCharacters.empty());
    EXPECT_TRUE(std::filesystem::is_empty("localCharacters"));

    Switch(&kCreditsScreen);
    Frames(3);
    EXPECT_EQ(gPendingScreen, nullptr);
}

TEST_F(CharacterScreensTest, RefusalsKeepTheRowOrLeaveWithAMessage)
{
    std::ofstream("localCharacters/brenna.xml")
        << "<character name=\"Brenna\" className=\"Seeker\"><skill id=\"Taunt\" level=\"1\" quickslot=\"0\" />"
           "<skill id=\"Bombard\" level=\"2\" quickslot=\"1\" /></character>";
    LogIn();
    OpenSheet("Brenna");
    ViewCharacterScreen::OnEditQuickslots();
    TickScreens();
    Frames(2);
    ASSERT_EQ(EditQuickslotsScreen::GetRow(), (std::vector<std::string>{"Taunt", "Bombard"}));
    // The character went away meanwhile: the swap is refused, the row stays
    // and nothing is asked again.
    std::filesystem::remove("localCharacters/brenna.xml");
    ASSERT_TRUE(EditQuickslotsScreen::OnSwapArrow(0));
    Frames(3);
    EXPECT_EQ(EditQuickslotsScreen::GetRow(), (std::vector<std::string>{"Taunt", "Bombard"}));
    EXPECT_FALSE(gClient.mMasterServer->IsBusy());
    EXPECT_EQ(gPendingScreen, nullptr);

    // The sheet of a character the master does not know ends on the message
    // screen, whose OK leads back to the start screen.
    EditQuickslotsScreen::OnBack();
    TickScreens();
    FramesUntilSwitch(&kMessageScreen);
}

TEST(SkillLevelStats, CostsAndTimesOfOneLevelInTheirOrder)
{
    const char* levels =
        "<skill><level manaCost=\"25\" staminaCost=\"0\" castingTime=\"1\" cooldown=\"8\" range=\"12\"/>"
        "<level range=\"12.25\" cooldown=\"7.849\" castingTime=\"0.979\" staminaCost=\"3.5\"/></skill>";
    struct Case
    {
        int mLevel;
        std::vector<std::pair<std::string, std::string>> mStats;
    };
    const Case cases[] = {
        // A value of 0 is left out.
        {1, {{"manaCost", "25"}, {"castingTime", "1"}, {"cooldown", "8"}, {"range", "12"}}},
        // The file's attribute order does not count; decimals are cut at two.
        {2, {{"staminaCost", "3.5"}, {"castingTime", "0.97"}, {"cooldown", "7.84"}, {"range", "12.25"}}},
        {0, {}},
        {3, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::pair<std::string, std::string>> stats;
        for (const SkillsAndAttributesScreen::LevelStat& stat :
             SkillsAndAttributesScreen::ReadLevelStats(levels, c.mLevel))
            stats.emplace_back(stat.mKey, stat.mText);
        EXPECT_EQ(stats, c.mStats) << "level " << c.mLevel;
    }
    EXPECT_TRUE(SkillsAndAttributesScreen::ReadLevelStats("<skill><level", 1).empty());
}

// A master server whose reply is too large to take fails the list: the
// reason fills the screen for five seconds of frames, then the start screen
// is drawn again with the failure in the list's status line.
TEST_F(DrawnCharacterScreensTest, FailedServerListFillsTheScreenThenTheScreenReturns)
{
    // The request's time limits are game time, which this test owns and does
    // not step while the reply crosses the loopback: however slowly the
    // bytes come, the limit cannot pass before the reply is refused. The
    // screen's frames keep their own frame time; real time only guards
    // against a hang.
    GameClock clock;
    LogIn();
    HttpResponder responder([](const std::string&)
                            { return HttpResponder::Reply{std::string(4u * 1024u * 1024u + 64u, 'x')}; });
    delete gClient.mMasterServer;
    MasterServerCommunicator* master = new MasterServerCommunicator();
    master->SetAddress("127.0.0.1", "/", responder.GetPort());
    gClient.mMasterServer = master;
    Switch(&kStartScreen);
    const double hangGuard = MonotonicSeconds() + GameClock::kHangGuardSeconds;
    while (!StartScreen::ShowsListError() && MonotonicSeconds() < hangGuard)
    {
        gCurrentScreen->mFrame();
        SleepMs(10);
    }
    ASSERT_TRUE(StartScreen::ShowsListError()) << StartScreen::GetListStatus();
    EXPECT_STREQ(GetStatusScreenLine(0), "Reply too large");
    // The whole screen is the message: black but for its line of text.
    EXPECT_LT(LitShare(Pixels(), 800, 0, 100, 800, 600), 0.01f);

    gApplication.mLastFrameTime = 1.0f;
    for (int second = 0; second < 4; ++second)
        gCurrentScreen->mFrame();
    EXPECT_TRUE(StartScreen::ShowsListError());
    gCurrentScreen->mFrame();
    EXPECT_FALSE(StartScreen::ShowsListError());
    gApplication.mLastFrameTime = 0.05f;
    gCurrentScreen->mFrame();
    EXPECT_GT(LitShare(Pixels(), 800, 0, 100, 800, 600), 0.5f);
    EXPECT_NE(StartScreen::GetListStatus().find(Language::Translate("startScreen.failedToGetServerList")),
              std::string::npos);
    EXPECT_EQ(gCurrentScreen, &kStartScreen);
    EXPECT_EQ(gPendingScreen, nullptr);
}

// A skill row draws its icon inside the gold frame; its edit box lists the
// level values of the skill's level file.
TEST_F(DrawnCharacterScreensTest, SkillRowsShowTheirIconsAndTheEditBoxTheLevelValues)
{
    std::ofstream("localCharacters/brenna.xml")
        << "<character name=\"Brenna\" className=\"Seeker\"><skill id=\"Taunt\" level=\"1\" quickslot=\"0\" />"
           "</character>";
    LogIn();
    OpenSheet("Brenna");
    ViewCharacterScreen::OnSkillsAndAttributes();
    TickScreens();
    Frames(2);
    const SkillsAndAttributesScreen::Row* taunt = nullptr;
    for (const SkillsAndAttributesScreen::Row& row : SkillsAndAttributesScreen::GetRows())
        if (row.mId == "Taunt")
            taunt = &row;
    ASSERT_NE(taunt, nullptr);
    ASSERT_NE(taunt->mIcon, nullptr);
    const Rect frame = taunt->mFrame->GetRect();
    const Rect icon = taunt->mIcon->GetRect();
    EXPECT_FLOAT_EQ(icon.left - frame.left, 7.0f);
    EXPECT_FLOAT_EQ(icon.GetWidth(), 48.0f);

    Frames(1);
    const std::vector<uint32_t> shown = Pixels();
    // The frame's ring, a few pixels in from the frame's left edge.
    const size_t ring = size_t(frame.top + 32.0f) * 800 + size_t(frame.left + 3.0f);
    EXPECT_LE(ChannelDistance(shown[ring], 0xFFB89848u), 12) << std::hex << shown[ring];
    // Inside the frame, the skill's own icon of the shipped sheet, pixel for pixel.
    std::ifstream sheetFile(std::filesystem::path(MIRELUNE_TEST_GAME_DIR) / "system/textures/icons.dds",
                            std::ios::binary);
    const std::string sheetBytes((std::istreambuf_iterator<char>(sheetFile)), std::istreambuf_iterator<char>());
    DdsImage sheet;
    std::string error;
    ASSERT_TRUE(ParseDds(sheetBytes.data(), sheetBytes.size(), sheet, error)) << error;
    std::vector<uint32_t> texels(size_t(sheet.mWidth) * sheet.mHeight);
    DecodeToArgb(sheet.mFormat, sheet.mWidth, sheet.mHeight, sheet.mLevels[0].data(), texels.data());
    const int index = GetSkillIconNumber("Taunt") - 1;
    ASSERT_GE(index, 0);
    const int cellX = kSkillIconPitch * (index % kSkillIconsPerRow);
    const int cellY = kSkillIconPitch * (index / kSkillIconsPerRow);
    for (const auto& [dx, dy] : {std::pair{24, 24}, {12, 12}, {36, 12}, {12, 36}, {36, 36}, {24, 8}})
    {
        const uint32_t drawn = shown[size_t(int(icon.top) + dy) * 800 + size_t(int(icon.left) + dx)];
        const uint32_t wanted = texels[size_t(cellY + dy) * sheet.mWidth + size_t(cellX + dx)];
        EXPECT_LE(ChannelDistance(drawn, wanted), 12) << dx << "," << dy << std::hex << " " << drawn << " " << wanted;
    }

    Click(taunt->mButton);
    ASSERT_NE(SkillsAndAttributesScreen::GetSelectedRow(), -1);
    std::ifstream file(std::filesystem::path(MIRELUNE_TEST_GAME_DIR) / "data/skills/Seeker/Taunt.xml");
    const std::string levels((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<std::vector<SkillsAndAttributesScreen::LevelStat>>& blocks =
        SkillsAndAttributesScreen::GetEditStats();
    ASSERT_EQ(blocks.size(), 2u);
    for (int level = 1; level <= 2; ++level)
    {
        const std::vector<SkillsAndAttributesScreen::LevelStat> expected =
            SkillsAndAttributesScreen::ReadLevelStats(levels.c_str(), level);
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(blocks[size_t(level - 1)].size(), expected.size()) << "level " << level;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(blocks[size_t(level - 1)][i].mText, expected[i].mText) << expected[i].mKey;
    }
    // Each level's own description with that level's values, as the skill
    // writes it for the game.
    const std::vector<std::string>& descriptions = SkillsAndAttributesScreen::GetEditDescriptions();
    ASSERT_EQ(descriptions.size(), 2u);
    World world(World::kClient);
    Creature* owner = new Creature(&world);
    world.AddObject(owner);
    owner->Release();
    Skill* skill = CreateSkill("Taunt");
    ASSERT_NE(skill, nullptr);
    owner->mSkills.Add(skill);
    ASSERT_TRUE(skill->LoadLevelFile("data/skills/Seeker/Taunt.xml"));
    for (int level = 1; level <= 2; ++level)
    {
        skill->Load(owner, level);
        EXPECT_EQ(descriptions[size_t(level - 1)], skill->FormatTooltip().GetText()) << "level " << level;
        EXPECT_NE(descriptions[size_t(level - 1)].find("|cFFFFCC00"), std::string::npos) << "level " << level;
    }
    EXPECT_NE(descriptions[0], descriptions[1]);

    // The page stays in view, dimmed, while the box is open, and comes back
    // when it closes.
    Frames(1);
    for (const SkillsAndAttributesScreen::Row& row : SkillsAndAttributesScreen::GetRows())
    {
        EXPECT_TRUE(row.mButton->IsVisible()) << row.mId;
        EXPECT_EQ(row.mButton->mColour >> 24, uint32_t(0.3f * 255.0f)) << row.mId;
        EXPECT_EQ(row.mNameText->mColour >> 24, uint32_t(0.3f * 255.0f)) << row.mId;
    }
    SkillsAndAttributesScreen::CloseEditBox();
    for (const SkillsAndAttributesScreen::Row& row : SkillsAndAttributesScreen::GetRows())
        EXPECT_EQ(row.mButton->mColour >> 24, 255u) << row.mId;
}

// The credits' logo blurs as the list starts and comes back into focus as it
// ends; black covers the band over the bottom bar.
TEST_F(DrawnCharacterScreensTest, CreditsLogoBlursAndTheEdgesFadeToBlack)
{
    gClientTextures.mTitle = mDevice->GetTexture("system/textures/start.dds", 4);
    ASSERT_NE(gClientTextures.mTitle, nullptr);
    gApplication.mLastFrameTime = 0.001f;
    Switch(&kCreditsScreen);
    const std::vector<uint32_t> sharp = Pixels();
    // Black under the list's end, above the bottom bar, from edge to edge.
    EXPECT_LT(LitShare(sharp, 800, 0, 600 - 95, 800, 600 - 65), 0.01f);
    EXPECT_GT(LitShare(sharp, 800, 0, 300, 800, 340), 0.5f);

    gApplication.mLastFrameTime = 4.0f;
    gCurrentScreen->mFrame();
    EXPECT_NEAR(CreditsScreen::GetBlurPhase(), 0.5f, 0.01f);
    for (int i = 0; i < 3; ++i)
        gCurrentScreen->mFrame();
    EXPECT_FLOAT_EQ(CreditsScreen::GetBlurPhase(), 1.5707964f);
    gApplication.mLastFrameTime = 0.001f;
    gCurrentScreen->mFrame();
    const std::vector<uint32_t> blurred = Pixels();
    // The logo's right end, where the list's lines do not reach: spread and
    // fainter, it lets the picture behind show through.
    int changed = 0;
    for (int y = 125; y < 275; ++y)
        for (int x = 560; x < 650; ++x)
            changed += ChannelDistance(sharp[size_t(y) * 800 + size_t(x)], blurred[size_t(y) * 800 + size_t(x)]) > 16;
    EXPECT_GT(changed, 3000) << changed;

    // Once the list's end is above 250 pixels the phase falls by an eighth a
    // second, against the eighth it would rise.
    gApplication.mLastFrameTime = 0.5f;
    const float height = CreditsScreen::ListHeight(CreditsScreen::GetCompanies());
    for (int i = 0; i < 400 && CreditsScreen::GetScrollY() + height >= 250.0f; ++i)
        gCurrentScreen->mFrame();
    const float before = CreditsScreen::GetBlurPhase();
    gCurrentScreen->mFrame();
    EXPECT_NEAR(CreditsScreen::GetBlurPhase(), before - 0.0625f, 0.001f);
    gApplication.mLastFrameTime = 0.05f;
    mDevice->Release(gClientTextures.mTitle);
    gClientTextures.mTitle = nullptr;
}

// The headlines of the delete, quick-slot and create screens stand centred
// across the window in the shipped fonts, whatever their texts' widths.
TEST_F(DrawnCharacterScreensTest, HeadlinesAreCentredAcrossTheWindow)
{
    std::ofstream("localCharacters/brenna.xml")
        << "<character name=\"Brenna\" className=\"Seeker\"><skill id=\"Taunt\" level=\"1\" quickslot=\"0\" />"
           "</character>";
    LogIn();
    const auto centreOf = [](const std::string& text, float& centre)
    {
        for (const GUIRenderItem& item : gGlobalState.guiManager->GetRenderItems())
            if (item.mKind == GUIRenderItem::Kind::Text && item.mText == text)
            {
                float width = 0.0f, height = 0.0f;
                MeasureColouredText(item.mFont, text.c_str(), width, height);
                centre = item.mRect.left + width / 2.0f;
                return true;
            }
        return false;
    };
    const struct
    {
        void (*open)();
        const char* headline;
    } screens[] = {{ViewCharacterScreen::OnDeleteCharacter, "deleteCharacterScreen.deleteCharacter"},
                   {ViewCharacterScreen::OnEditQuickslots, "editQuickslotsScreen.quickslotLayout"},
                   {StartScreen::OnCreateCharacter, "createCharacterScreen.selectClass"}};
    for (const auto& screen : screens)
    {
        OpenSheet("Brenna");
        Frames(2);
        screen.open();
        TickScreens();
        Frames(2);
        float centre = 0.0f;
        ASSERT_TRUE(centreOf(Language::Translate(screen.headline), centre)) << screen.headline;
        EXPECT_NEAR(centre, float(gApplication.mClientWidth) / 2.0f, 1.0f) << screen.headline;
    }
}
