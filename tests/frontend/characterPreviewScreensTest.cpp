#include "frontend/characterScreenEntry.h"
#include "frontend/createCharacterScreen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/playerAccount.h"
#include "frontend/startScreen.h"
#include "frontend/viewCharacterScreen.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/characterPreview.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/renderer.h"
#include "client/screen.h"
#include "creatures/creature.h"
#include "creatures/shippedGameFolder.h"
#include "masterserver/localMasterServerConnection.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/renderTarget.h"
#include "platform/graphics/window.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/storage/storage.h"
#include "support/clientFontsFixture.h"
#include "support/offlineFrontEnd.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;
constexpr int kKeyLeft = 203;

// The front end in an 800 x 600 window as the program runs it offline, with
// the shipped fonts, the renderer's programs and the account of the shipped
// offline characters (one of each class).
class CharacterPreviewScreens : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!WindowSystemAvailable())
            GTEST_SKIP() << "no display";
        mPrevious = fs::current_path();
        const fs::path scratch = MakeScratchFolderOverShippedGame("previewScreens_");
        fs::create_directory(scratch / "temporary");
        for (const fs::directory_entry& file :
             fs::directory_iterator(fs::path(MIRELUNE_TEST_GAME_DIR) / "localCharacters"))
            fs::copy_file(file.path(), scratch / "localCharacters" / file.path().filename());
        fs::current_path(scratch);
        mWindow = CreateProgramWindow("previewScreens", 0, 0, 800, 600, false);
        ASSERT_NE(mWindow, nullptr);
        mDevice = std::make_unique<Device3D>(mWindow, false);
        gApplication.mDevice = mDevice.get();
        gApplication.mActive = true;
        gApplication.mClientWidth = 800;
        gApplication.mClientHeight = 600;
        gApplication.mLastFrameTime = 0.05f;
        gApplication.mMouse = &mMouse;
        gApplication.mKeyboard = &mKeyboard;
        LoadRendererPrograms(mDevice.get());
        LoadClientFonts(mDevice.get());
        if (HasFatalFailure())
            return;
        gGlobalState.guiManager = &mManager;
        gStartScreen = &kStartScreen;
        StartOfflineFrontEnd();
        LogIn();
    }
    void TearDown() override
    {
        EndOfflineFrontEnd();
        FreeClientFonts();
        ReleaseRendererPrograms();
        gApplication.mMouse = nullptr;
        gApplication.mKeyboard = nullptr;
        gApplication.mActive = false;
        gApplication.mDevice = nullptr;
        mDevice.reset();
        if (mWindow != nullptr)
            DestroyProgramWindow(mWindow);
        if (!mPrevious.empty())
            fs::current_path(mPrevious);
    }

    void LogIn()
    {
        MasterServerConnection* master = gClient.mMasterServer;
        master->Reset();
        ASSERT_TRUE(master->SendRequest("command=playerLogin&user=a&password=b", nullptr));
        XMLDocument reply;
        ASSERT_TRUE(reply.ParseText(master->GetResponse().GetText()));
        master->Reset();
        gPlayerAccount = new PlayerAccount();
        ReadLoginReply(reply, *gPlayerAccount, true);
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            mMouse.Update();
            mKeyboard.Update();
            gCurrentScreen->mFrame();
        }
    }

    // Frames until the ring has turned to its selection (bounded).
    void TurnToSelection()
    {
        for (int i = 0; i < 300 && std::fabs(StartScreen::GetCurrentAngle() - StartScreen::GetTargetAngle()) > 0.01f;
             ++i)
            Frames(1);
        ASSERT_LE(std::fabs(StartScreen::GetCurrentAngle() - StartScreen::GetTargetAngle()), 0.01f);
    }

    // The window's pixels as the last frame left them.
    std::vector<uint32_t> Screen()
    {
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        EXPECT_TRUE(mDevice->ReadPixels(pixels, width, height));
        EXPECT_EQ(width, 800u);
        EXPECT_EQ(height, 600u);
        return pixels;
    }

    fs::path mPrevious;
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
    GUIManager2 mManager;
    Mouse mMouse;
    Keyboard mKeyboard;
};

// The figure nearest the ring's eye: the one in front.
int FrontFigure(const CharacterPreview& preview)
{
    int front = -1;
    for (unsigned f = 0; f < preview.GetCount(); ++f)
        if (preview.GetCreature(f) != nullptr &&
            (front < 0 || preview.GetCreature(f)->mPosition.z > preview.GetCreature(unsigned(front))->mPosition.z))
            front = int(f);
    return front;
}

// Where the figure's chest shows on the screen.
void ChestOnScreen(const CharacterPreview& preview, int figure, int& x, int& y)
{
    const Creature* creature = preview.GetCreature(unsigned(figure));
    float fx = 0.0f, fy = 0.0f;
    ASSERT_TRUE(preview.Project(creature->mPosition + Vector3(0.0f, 1.3f, 0.0f) + creature->GetDirection() * 0.1f,
                                StartScreen::GetCarouselRect(), fx, fy));
    x = int(fx);
    y = int(fy);
    ASSERT_TRUE(x >= 0 && y >= 0 && x < 800 && y < 600) << x << "," << y;
}

bool Differs(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift : {0, 8, 16})
        d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
    return d > 24;
}

} // namespace

TEST_F(CharacterPreviewScreens, TheRingShowsEachCharacterAndTurnsTheChosenOneToTheFront)
{
    // The stored choice is the fourth character: the ring turns to it.
    const std::vector<CharacterSlot> slots = StartScreen::MakeSlots(*gPlayerAccount);
    ASSERT_GE(slots.size(), 6u);
    Settings::SetText(gSettings.mPlayerCharacterFile, slots[3].mIdText.c_str());
    const LogWatch log;
    gPendingScreen = &kStartScreen;
    TickScreens();
    ASSERT_EQ(gCurrentScreen, &kStartScreen);
    CharacterPreview* preview = StartScreen::GetCarouselPreview();
    ASSERT_NE(preview, nullptr);
    // Every place has its figure: the character's class, or for a free
    // place the placeholder.
    ASSERT_EQ(preview->GetCount(), StartScreen::GetSlots().size());
    for (const CharacterSlot& slot : StartScreen::GetSlots())
    {
        ASSERT_GE(slot.mFigure, 0) << slot.mIdText;
        EXPECT_EQ(preview->GetClassName(unsigned(slot.mFigure)),
                  slot.mName.empty() ? "emptyCharacterSlot" : slot.mClassName);
        EXPECT_STREQ(preview->GetCreature(unsigned(slot.mFigure))->mName, slot.mName.c_str());
    }
    ASSERT_EQ(StartScreen::GetSelectedIndex(), 3);
    TurnToSelection();
    Frames(10); // the fade-in is done
    EXPECT_EQ(log.NewText().find("ERROR"), std::string::npos) << log.NewText();

    const CharacterSlot& chosen = StartScreen::GetSlots()[3];
    ASSERT_EQ(FrontFigure(*preview), chosen.mFigure) << "the chosen character is not in front";
    int x = 0, y = 0;
    ChestOnScreen(*preview, chosen.mFigure, x, y);
    EXPECT_EQ(preview->Pick(StartScreen::GetCarouselRect(), float(x), float(y)), chosen.mFigure);
    const std::vector<uint32_t> withFigures = Screen();

    // Without the figures the same places show the background.
    for (unsigned f = 0; f < preview->GetCount(); ++f)
        preview->SetOpacity(f, 0.0f);
    Frames(1);
    const std::vector<uint32_t> background = Screen();
    EXPECT_TRUE(Differs(withFigures[size_t(y) * 800 + size_t(x)], background[size_t(y) * 800 + size_t(x)]))
        << "no figure drawn at " << x << "," << y;
    for (unsigned f = 0; f < preview->GetCount(); ++f)
        preview->SetOpacity(f, 1.0f);

    // Left selects the next one, and the ring brings it to the front; the
    // sheet's link under its name fades in as it comes.
    GUIButton* link = StartScreen::GetEditCharacterLink();
    ASSERT_NE(link, nullptr);
    mKeyboard.OnKeyEvent(kKeyLeft, true, false);
    mKeyboard.OnKeyEvent(kKeyLeft, false, false);
    Frames(1);
    ASSERT_EQ(StartScreen::GetSelectedIndex(), 4);
    EXPECT_LT(link->mColour >> 24, 255u);
    TurnToSelection();
    Frames(1);
    const CharacterSlot& next = StartScreen::GetSlots()[4];
    EXPECT_EQ(FrontFigure(*preview), next.mFigure);
    EXPECT_EQ(preview->GetClassName(unsigned(next.mFigure)), next.mClassName);
    EXPECT_TRUE(link->IsVisible());
    EXPECT_GE(link->mColour >> 24, 250u);
    int chestX = 0, chestY = 0;
    ChestOnScreen(*preview, next.mFigure, chestX, chestY);
    EXPECT_GT(link->GetRect().top, float(chestY)) << "the link is not under the chosen one";
    EXPECT_NEAR((link->GetRect().left + link->GetRect().right) / 2.0f, float(chestX), 4.0f);

    // A click on a figure beside it selects that one.
    const CharacterSlot& beside = StartScreen::GetSlots()[5];
    ChestOnScreen(*preview, beside.mFigure, x, y);
    gApplication.mMouseX = x;
    gApplication.mMouseY = y;
    mMouse.OnButton(0, true);
    Frames(1);
    mMouse.OnButton(0, false);
    EXPECT_EQ(StartScreen::GetSelectedIndex(), 5);

    // A free place shows the way to make a character under its name instead,
    // and that link leads there.
    size_t free = 0;
    while (free < StartScreen::GetSlots().size() && !StartScreen::GetSlots()[free].mName.empty())
        ++free;
    ASSERT_LT(free, StartScreen::GetSlots().size());
    StartScreen::SelectCharacter(int(free));
    TurnToSelection();
    Frames(1);
    GUIButton* newLink = StartScreen::GetNewCharacterLink();
    ASSERT_NE(newLink, nullptr);
    EXPECT_TRUE(newLink->IsVisible());
    EXPECT_FALSE(link->IsVisible());
    GUIEvent up;
    newLink->CallCallback(GUIEventType::MouseUp, &up);
    EXPECT_EQ(gPendingScreen, &kCreateCharacterScreen);
    gPendingScreen = nullptr;

    // Leaving lets go of the figures.
    gPendingScreen = &kCreateCharacterScreen;
    TickScreens();
    EXPECT_EQ(StartScreen::GetCarouselPreview(), nullptr);
}

TEST_F(CharacterPreviewScreens, TheChosenClassAndTheSheetsCharacterAreDrawn)
{
    gPendingScreen = &kCreateCharacterScreen;
    TickScreens();
    Frames(2);
    CharacterPreview* preview = CreateCharacterScreen::GetPreview();
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->GetCount(), CreateCharacterScreen::GetClasses().size());
    // What the picture shows: the drawn pixels' places and colours.
    auto picture = [&]
    {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(preview->GetTarget()->ReadPixels(pixels));
        return pixels;
    };
    const std::vector<uint32_t> first = picture();
    size_t drawn = 0;
    for (uint32_t pixel : first)
        drawn += (pixel >> 24) != 0 ? 1 : 0;
    EXPECT_GT(drawn, first.size() / 50) << "the chosen class is not drawn";

    const std::string firstClass = CreateCharacterScreen::GetClassName();
    CreateCharacterScreen::SelectClass(CreateCharacterScreen::GetClasses()[3].mName);
    Frames(1);
    ASSERT_NE(CreateCharacterScreen::GetClassName(), firstClass);
    EXPECT_EQ(preview->GetClassName(unsigned(CreateCharacterScreen::GetChosenFigure())),
              CreateCharacterScreen::GetClassName());
    const std::vector<uint32_t> second = picture();
    size_t changed = 0;
    for (size_t i = 0; i < first.size(); ++i)
        changed += Differs(first[i], second[i]) || (first[i] >> 24) != (second[i] >> 24) ? 1 : 0;
    EXPECT_GT(changed, first.size() / 50) << "the picture did not follow the class";

    // The sheet shows the character it was opened for.
    const CharacterEntry& character = gPlayerAccount->mCharacters[2];
    gStartScreenEntry.mCharacterId = unsigned(character.mId);
    gStartScreenEntry.mPlayerId = gPlayerAccount->mPlayerId;
    gPendingScreen = &kViewCharacterScreen;
    TickScreens();
    EXPECT_EQ(CreateCharacterScreen::GetPreview(), nullptr);
    for (int i = 0; i < 20 && ViewCharacterScreen::GetPreview() == nullptr; ++i)
        Frames(1);
    CharacterPreview* sheet = ViewCharacterScreen::GetPreview();
    ASSERT_NE(sheet, nullptr);
    Frames(2);
    ASSERT_EQ(sheet->GetCount(), 1u);
    EXPECT_EQ(sheet->GetClassName(0), character.mClassName);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(sheet->GetTarget()->ReadPixels(pixels));
    drawn = 0;
    for (uint32_t pixel : pixels)
        drawn += (pixel >> 24) != 0 ? 1 : 0;
    EXPECT_GT(drawn, pixels.size() / 100) << "the sheet's character is not drawn";
}
