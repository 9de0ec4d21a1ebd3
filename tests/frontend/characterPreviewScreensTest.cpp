#include "frontend/characterScreenEntry.h"
#include "frontend/createCharacterScreen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/playerAccount.h"
#include "frontend/startScreen.h"
#include "frontend/viewCharacterScreen.h"

#include "app/application.h"
#include "app/language.h"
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
#include "platform/graphics/texture.h"
#include "platform/graphics/window.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiCheckBox.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/storage/storage.h"
#include "support/clientFontsFixture.h"
#include "support/drawnSheetCells.h"
#include "support/offlineFrontEnd.h"
#include "support/scratchGameFolder.h"
#include "support/sheetPixels.h"
#include "support/testPaths.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <algorithm>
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

    // A press and a release of the left button at a screen point, as the
    // window's mouse gives them, a frame each.
    void ClickAt(float x, float y)
    {
        gApplication.mMouseX = int(x);
        gApplication.mMouseY = int(y);
        Frames(1);
        mMouse.OnButton(0, true);
        Frames(1);
        mMouse.OnButton(0, false);
        Frames(1);
    }

    // The first free place of the ring, or the number of places.
    static size_t FirstFreePlace(const std::vector<CharacterSlot>& slots)
    {
        size_t free = 0;
        while (free < slots.size() && !slots[free].mName.empty())
            ++free;
        return free;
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

// Where the last frame drew a text through the interface.
bool DrawnText(const GUIManager2& manager, const std::string& text, Rect& box)
{
    for (const GUIRenderItem& item : manager.GetRenderItems())
    {
        if (item.mKind != GUIRenderItem::Kind::Text || item.mText != text)
            continue;
        float w = 0.0f, h = 0.0f;
        MeasureColouredText(item.mFont, item.mText.c_str(), w, h);
        box = Rect(item.mRect.left, item.mRect.top, item.mRect.left + w, item.mRect.top + h);
        return true;
    }
    return false;
}

bool Overlap(const Rect& a, const FloatRect& b)
{
    return a.left < b.mRight && b.mLeft < a.right && a.top < b.mBottom && b.mTop < a.bottom;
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
    const size_t free = FirstFreePlace(StartScreen::GetSlots());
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

// The class page: every class's model in one row, each standing over its
// class button with the class's name on it; the chosen class and the one
// under the pointer solid, the others faded; a click on a button chooses
// that class. The build page's choices are check boxes, and each page's
// content stands in its frame.
TEST_F(CharacterPreviewScreens, TheClassesStandSideBySideOverTheirButtonsAndBuildsAreCheckBoxes)
{
    gPendingScreen = &kCreateCharacterScreen;
    TickScreens();
    gApplication.mMouseX = 5;
    gApplication.mMouseY = 595;
    Frames(2);
    CharacterPreview* preview = CreateCharacterScreen::GetPreview();
    ASSERT_NE(preview, nullptr);
    const std::vector<CreateCharacterScreen::PlayableClass>& classes = CreateCharacterScreen::GetClasses();
    ASSERT_EQ(classes.size(), 6u);
    const std::vector<GUIElement2*> buttons = CreateCharacterScreen::GetChoiceButtons();
    ASSERT_EQ(buttons.size(), classes.size());
    std::vector<uint32_t> picture;
    ASSERT_TRUE(preview->GetTarget()->ReadPixels(picture));
    const unsigned side = unsigned(std::lround(std::sqrt(double(picture.size()))));
    ASSERT_EQ(size_t(side) * side, picture.size());
    const FloatRect shownIn = CreateCharacterScreen::GetPreviewRect();
    auto fade = [&](size_t i) { return preview->GetCreature(unsigned(CreateCharacterScreen::GetFigure(i)))->mFade; };
    for (size_t i = 0; i < classes.size(); ++i)
    {
        const std::string& name = classes[i].mName;
        ASSERT_GE(CreateCharacterScreen::GetFigure(i), 0) << name;
        const Creature* model = preview->GetCreature(unsigned(CreateCharacterScreen::GetFigure(i)));
        ASSERT_NE(model, nullptr) << name;
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(preview->Project(model->mPosition + Vector3(0.0f, 1.3f, 0.0f), shownIn, x, y)) << name;
        const Rect at = buttons[i]->GetRect();
        EXPECT_TRUE(at.Contains(x, y)) << name << "'s model at " << x << "," << y << " is not over its button";
        // The model is in the picture there: a band of the picture's columns
        // around its middle holds drawn pixels.
        const int column = int((x - shownIn.mLeft) / (shownIn.mRight - shownIn.mLeft) * float(side));
        size_t drawn = 0;
        for (unsigned row = 0; row < side; ++row)
            for (int c = std::max(0, column - 8); c < std::min(int(side), column + 8); ++c)
                drawn += (picture[size_t(row) * side + size_t(c)] >> 24) != 0 ? 1 : 0;
        EXPECT_GT(drawn, size_t(side)) << name << "'s model is not drawn";
        // The class's name is drawn on its button, centred.
        Rect title;
        ASSERT_TRUE(DrawnText(mManager, Language::Translate(("createCharacterScreen.class" + name).c_str()), title))
            << name;
        EXPECT_TRUE(at.Contains(title.left, title.top) && at.Contains(title.right, title.bottom)) << name;
        EXPECT_NEAR((title.left + title.right) / 2.0f, (at.left + at.right) / 2.0f, 1.0f) << name;
        EXPECT_FLOAT_EQ(fade(i), i == 0 ? 1.0f : 0.8f) << name;
    }

    // The pointer over the fourth button draws its model solid as well.
    const Rect fourth = buttons[3]->GetRect();
    gApplication.mMouseX = int((fourth.left + fourth.right) / 2.0f);
    gApplication.mMouseY = int(fourth.top + 60.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(fade(3), 1.0f);
    EXPECT_FLOAT_EQ(fade(0), 1.0f);
    EXPECT_FLOAT_EQ(fade(1), 0.8f);
    // A click there chooses that class: its skills show in the class frame.
    ClickAt(float(gApplication.mMouseX), float(gApplication.mMouseY));
    ASSERT_EQ(CreateCharacterScreen::GetClassName(), classes[3].mName);
    EXPECT_FLOAT_EQ(fade(0), 0.8f);
    std::vector<std::string> skills;
    for (const std::string& id : classes[3].mSkills)
        skills.push_back(CharacterScreens::SkillName(id));
    EXPECT_EQ(CreateCharacterScreen::GetSkillLines(), skills);

    // Each page draws its frame, and its content lies inside it.
    auto framed = [&](const char* page)
    {
        GUIElement2* box = CreateCharacterScreen::GetPageBox();
        ASSERT_NE(box, nullptr) << page;
        const Rect at = box->GetRect();
        bool corner = false;
        for (const GUIRenderItem& item : mManager.GetRenderItems())
            corner = corner || (item.mKind == GUIRenderItem::Kind::Rectangle && item.mTexture != nullptr &&
                                item.mRect.left == at.left && item.mRect.top == at.top);
        EXPECT_TRUE(corner) << page << ": no frame drawn";
        for (GUIElement2* child : box->GetChildren())
            EXPECT_TRUE(at.Contains(child->GetRect().left, child->GetRect().top) &&
                        at.Contains(child->GetRect().right, child->GetRect().bottom))
                << page << ": " << child->GetName() << " is outside its frame";
    };
    framed("class");

    // The build page: a check box per build and the custom one, clicked where
    // they are drawn; the boxes are one choice.
    ClickAt((CreateCharacterScreen::GetNextButton()->GetRect().left +
             CreateCharacterScreen::GetNextButton()->GetRect().right) /
                2.0f,
            CreateCharacterScreen::GetNextButton()->GetRect().top + 20.0f);
    ASSERT_EQ(CreateCharacterScreen::GetPage(), 1);
    Frames(1);
    framed("build");
    const std::vector<GUIElement2*> checks = CreateCharacterScreen::GetChoiceButtons();
    ASSERT_EQ(checks.size(), classes[3].mBuilds.size() + 1);
    auto checked = [&]
    {
        std::vector<bool> states;
        for (GUIElement2* check : checks)
        {
            auto* box = dynamic_cast<GUICheckBox*>(check);
            EXPECT_NE(box, nullptr) << check->GetName() << " is not a check box";
            states.push_back(box != nullptr && box->IsChecked());
        }
        return states;
    };
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(CreateCharacterScreen::GetBuildName(), classes[3].mBuilds[0]);
    const struct
    {
        size_t box;
        std::string build;
        std::vector<bool> states;
    } clicks[] = {{1, classes[3].mBuilds[1], {false, true, false}},
                  {1, classes[3].mBuilds[1], {false, true, false}}, // the checked one stays checked
                  {2, "Custom", {false, false, true}},
                  {0, classes[3].mBuilds[0], {true, false, false}}};
    for (const auto& click : clicks)
    {
        const Rect at = checks[click.box]->GetRect();
        ClickAt((at.left + at.right) / 2.0f, (at.top + at.bottom) / 2.0f);
        EXPECT_EQ(CreateCharacterScreen::GetBuildName(), click.build) << click.box;
        EXPECT_EQ(checked(), click.states) << click.box;
    }
    // The build's title stands beside its box.
    Rect title;
    ASSERT_TRUE(DrawnText(mManager,
                          Language::Translate(("createCharacterScreen.build" + classes[3].mBuilds[1]).c_str()), title));
    EXPECT_NEAR(title.left, checks[1]->GetRect().left + 24.0f, 1.0f);

    ClickAt((CreateCharacterScreen::GetNextButton()->GetRect().left +
             CreateCharacterScreen::GetNextButton()->GetRect().right) /
                2.0f,
            CreateCharacterScreen::GetNextButton()->GetRect().top + 20.0f);
    ASSERT_EQ(CreateCharacterScreen::GetPage(), 2);
    Frames(1);
    framed("name");
    EXPECT_EQ(CreateCharacterScreen::GetNameInput()->GetParent(), CreateCharacterScreen::GetPageBox());

    // Leaving lets go of the models.
    gPendingScreen = &kStartScreen;
    TickScreens();
    EXPECT_EQ(CreateCharacterScreen::GetPreview(), nullptr);
}

TEST_F(CharacterPreviewScreens, TheSheetsCharacterIsDrawn)
{
    // The sheet shows the character it was opened for.
    const CharacterEntry& character = gPlayerAccount->mCharacters[2];
    gStartScreenEntry.mCharacterId = unsigned(character.mId);
    gStartScreenEntry.mPlayerId = gPlayerAccount->mPlayerId;
    gPendingScreen = &kViewCharacterScreen;
    TickScreens();
    for (int i = 0; i < 20 && ViewCharacterScreen::GetPreview() == nullptr; ++i)
        Frames(1);
    CharacterPreview* sheet = ViewCharacterScreen::GetPreview();
    ASSERT_NE(sheet, nullptr);
    Frames(2);
    ASSERT_EQ(sheet->GetCount(), 1u);
    EXPECT_EQ(sheet->GetClassName(0), character.mClassName);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(sheet->GetTarget()->ReadPixels(pixels));
    size_t drawn = 0;
    for (uint32_t pixel : pixels)
        drawn += (pixel >> 24) != 0 ? 1 : 0;
    EXPECT_GT(drawn, pixels.size() / 100) << "the sheet's character is not drawn";
}

// Every place's name reads where the ring draws it, also where it lies over
// a nearer figure: inside each name's box the letters stand apart from
// what is around them.
TEST_F(CharacterPreviewScreens, EveryNameOnTheRingReadsOverTheFigures)
{
    const std::vector<CharacterSlot> slots = StartScreen::MakeSlots(*gPlayerAccount);
    ASSERT_GE(slots.size(), 6u);
    Settings::SetText(gSettings.mPlayerCharacterFile, slots[3].mIdText.c_str());
    gPendingScreen = &kStartScreen;
    TickScreens();
    ASSERT_EQ(gCurrentScreen, &kStartScreen);
    TurnToSelection();
    Frames(10);
    const std::vector<uint32_t> pixels = Screen();
    auto luma = [&](int x, int y)
    {
        const uint32_t p = pixels[size_t(y) * 800 + size_t(x)];
        return (int((p >> 16) & 0xFF) * 3 + int((p >> 8) & 0xFF) * 6 + int(p & 0xFF)) / 10;
    };
    const std::vector<FloatRect>& boxes = StartScreen::GetNameBoxes();
    ASSERT_EQ(boxes.size(), StartScreen::GetSlots().size());
    int named = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const FloatRect& box = boxes[i];
        if (box.mRight <= box.mLeft)
            continue;
        ++named;
        // The strongest step in brightness between neighbouring pixels of
        // the name's box: letters that stand apart make a large one.
        int step = 0;
        for (int y = std::max(0, int(box.mTop)); y < std::min(599, int(box.mBottom)); ++y)
            for (int x = std::max(0, int(box.mLeft)); x < std::min(799, int(box.mRight)); ++x)
                step = std::max({step, std::abs(luma(x, y) - luma(x + 1, y)), std::abs(luma(x, y) - luma(x, y + 1))});
        EXPECT_GE(step, 90) << "place " << i << " (" << StartScreen::GetSlots()[i].mName << ") does not read";
    }
    EXPECT_GE(named, 6);
}

// The links under the chosen name are clicked where they are drawn, as a
// player clicks them: the pointer on the caption, a press and a release.
TEST_F(CharacterPreviewScreens, TheLinksUnderTheChosenNameTakeClicksWhereTheyAreDrawn)
{
    const std::vector<CharacterSlot> slots = StartScreen::MakeSlots(*gPlayerAccount);
    ASSERT_FALSE(slots.empty());
    Settings::SetText(gSettings.mPlayerCharacterFile, slots[0].mIdText.c_str());
    gPendingScreen = &kStartScreen;
    TickScreens();
    ASSERT_EQ(gCurrentScreen, &kStartScreen);
    TurnToSelection();
    Frames(10);
    const struct
    {
        bool freePlace;
        const char* caption;
        const ::Screen* opens;
    } links[] = {{false, "edit", &kViewCharacterScreen}, {true, "new", &kCreateCharacterScreen}};
    for (const auto& link : links)
    {
        if (link.freePlace)
        {
            const size_t free = FirstFreePlace(StartScreen::GetSlots());
            ASSERT_LT(free, StartScreen::GetSlots().size());
            StartScreen::SelectCharacter(int(free));
            TurnToSelection();
            Frames(2);
        }
        Rect caption;
        ASSERT_TRUE(DrawnText(mManager, Language::Translate(link.caption), caption)) << link.caption;
        const FloatRect name = StartScreen::GetSelectedNameBox();
        ASSERT_GT(name.mRight, name.mLeft) << link.caption;
        EXPECT_FALSE(Overlap(caption, name)) << link.caption << " covers the name";
        EXPECT_GE(caption.top, name.mTop) << link.caption << " stands over the name";
        const float x = (caption.left + caption.right) / 2.0f, y = (caption.top + caption.bottom) / 2.0f;
        // The ground under the link is not the link.
        GUIElement2* under = mManager.ElementAt(x, y + 78.0f);
        EXPECT_TRUE(under == nullptr || std::string(under->GetName()) != Language::Translate(link.caption))
            << link.caption;
        ClickAt(x, y);
        EXPECT_EQ(gPendingScreen, link.opens) << link.caption;
        gPendingScreen = nullptr;
    }
}

// "Play Now!" and "Create Character" are their pictures of the interface
// sheet, captioned on them; neither covers the captions of the tutorial and
// practice buttons whose inner ends they lie over.
TEST_F(CharacterPreviewScreens, TheBigButtonsArePicturesThatLeaveTheCaptionsBesideThemClear)
{
    DdsImage sheet;
    std::string error;
    ASSERT_TRUE(LoadSheet(MIRELUNE_TEST_GAME_DIR "/system/textures/gameGUI.dds", sheet, error)) << error;
    const std::vector<CharacterSlot> slots = StartScreen::MakeSlots(*gPlayerAccount);
    const size_t free = FirstFreePlace(slots);
    ASSERT_LT(free, slots.size());
    Settings::SetText(gSettings.mPlayerCharacterFile, slots[0].mIdText.c_str());
    gPendingScreen = &kStartScreen;
    TickScreens();
    ASSERT_EQ(gCurrentScreen, &kStartScreen);

    const struct
    {
        size_t slot;
        GUIButton* (*button)();
        const char* caption;
        float cellX, cellY;
    } buttons[] = {{0, StartScreen::GetPlayNowButton, "startScreen.playNow", 769.0f, 848.0f},
                   {free, StartScreen::GetCreateCharacterButton, "startScreen.createCharacter", 10.0f, 700.0f}};
    for (const auto& big : buttons)
    {
        StartScreen::SelectCharacter(int(big.slot));
        TurnToSelection();
        Frames(10);
        GUIButton* button = big.button();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsVisible()) << big.caption;
        const Rect at = button->GetRect();
        EXPECT_EQ(at.GetWidth(), 240.0f);
        EXPECT_EQ(at.GetHeight(), 50.0f);
        // The picture is drawn from its cell over the button's place.
        bool pictured = false;
        for (const GUIRenderItem& item : mManager.GetRenderItems())
            pictured = pictured || (item.mKind == GUIRenderItem::Kind::Rectangle && item.mTexture != nullptr &&
                                    std::string(item.mTexture->GetName()).find("gameGUI.dds") != std::string::npos &&
                                    item.mRect.left == at.left && item.mRect.top == at.top &&
                                    std::fabs(item.mTextureRect.left * 1024.0f - big.cellX) < 0.01f &&
                                    std::fabs(item.mTextureRect.top * 1024.0f - big.cellY) < 0.01f &&
                                    std::fabs(item.mTextureRect.right * 1024.0f - big.cellX - 240.0f) < 0.01f);
        EXPECT_TRUE(pictured) << big.caption;
        EXPECT_TRUE(button->mFrame == nullptr || !button->mFrameFlag) << big.caption << " is a framed button";
        Rect caption;
        ASSERT_TRUE(DrawnText(mManager, Language::Translate(big.caption), caption)) << big.caption;
        EXPECT_TRUE(at.Contains(caption.left, caption.top) && at.Contains(caption.right, caption.bottom))
            << big.caption;

        // The words of the captions beside it: the pointer finds their
        // buttons there, and the picture is clear over them.
        for (const char* word : {"startScreen.tutorial", "startScreen.practice"})
        {
            const std::string text = Language::Translate(word);
            Rect box;
            bool found = false;
            for (const GUIRenderItem& item : mManager.GetRenderItems())
            {
                if (item.mKind != GUIRenderItem::Kind::Text || item.mText.find(text) == std::string::npos)
                    continue;
                float lead = 0.0f, width = 0.0f, h = 0.0f;
                const size_t at = item.mText.find(text);
                MeasureColouredText(item.mFont, item.mText.substr(0, at).c_str(), lead, h);
                MeasureColouredText(item.mFont, text.c_str(), width, h);
                box = Rect(item.mRect.left + lead, item.mRect.top, item.mRect.left + lead + width, item.mRect.top + h);
                found = true;
            }
            ASSERT_TRUE(found) << text;
            for (float fx : {0.1f, 0.5f, 0.9f})
                for (float fy : {0.3f, 0.7f})
                {
                    const float x = box.left + fx * box.GetWidth(), y = box.top + fy * box.GetHeight();
                    auto* hit = dynamic_cast<GUIButton*>(mManager.ElementAt(x, y));
                    ASSERT_NE(hit, nullptr) << text << " at " << x << "," << y;
                    EXPECT_NE(std::string(hit->GetText()).find(text), std::string::npos)
                        << text << " at " << x << "," << y << " is " << hit->GetText();
                    if (!at.Contains(x, y))
                        continue;
                    ScreenColour texel;
                    ASSERT_TRUE(SheetTexel(sheet, unsigned(big.cellX + (x - at.left)),
                                           unsigned(big.cellY + (y - at.top)), &texel));
                    EXPECT_EQ(texel.a, 0) << big.caption << " covers " << text << " at " << x << "," << y;
                }
        }
    }

    // A click on the picture is the button's.
    const Rect at = StartScreen::GetCreateCharacterButton()->GetRect();
    ClickAt((at.left + at.right) / 2.0f, (at.top + at.bottom) / 2.0f);
    EXPECT_EQ(gPendingScreen, &kCreateCharacterScreen);
    gPendingScreen = nullptr;
}

// Whatever the start screen draws from the interface sheet holds pixels
// there: the bars' emblem, the refresh button, both big buttons.
TEST_F(CharacterPreviewScreens, EveryCellTheStartScreenDrawsHasPixels)
{
    const std::vector<CharacterSlot> slots = StartScreen::MakeSlots(*gPlayerAccount);
    const size_t free = FirstFreePlace(slots);
    ASSERT_LT(free, slots.size());
    gPendingScreen = &kStartScreen;
    TickScreens();
    ASSERT_EQ(gCurrentScreen, &kStartScreen);
    for (size_t slot : {size_t(0), free})
    {
        StartScreen::SelectCharacter(int(slot));
        TurnToSelection();
        Frames(10);
        int drawn = 0;
        const std::vector<std::string> empty = EmptyDrawnSheetCells(mManager, "system/textures/gameGUI.dds", &drawn);
        EXPECT_TRUE(empty.empty()) << ::testing::PrintToString(empty);
        // The emblem, the refresh button and a big button at least.
        EXPECT_GE(drawn, 3);
    }
}
