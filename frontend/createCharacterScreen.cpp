/*
 * Runs a front-end screen that makes a new character in three pages: class, then build, then name.
 * Its widgets, choices and request flags share one state object, and showing a page first destroys
 * what the page before it made, then builds anew from the stored choices. After the name page a
 * create request goes to the master server; a later frame picks up the reply, stores the new id
 * and asks for the character list. When the list arrives, a custom build leads on to the skills
 * and attributes screen, and another build back to the start screen. Enter must run before Frame,
 * and Leave takes everything down in an order that respects who points at whom.
 */
#include "frontend/createCharacterScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/characterPreview.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/screen.h"
#include "frontend/alphaFade.h"
#include "frontend/characterScreenEntry.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/playerAccount.h"
#include "frontend/skillsAndAttributesScreen.h"
#include "interface/gameHud.h"
#include "interface/guiFrameBox.h"
#include "interface/guiImage.h"
#include "interface/interfaceSounds.h"
#include "interface/layoutText.h"
#include "masterserver/characterName.h"
#include "masterserver/masterServerConnection.h"
#include "masterserver/masterServerQuery.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiCheckBox.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "platform/storage/storage.h"
#include "util/log.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

const Screen kCreateCharacterScreen = {CreateCharacterScreen::Enter, CreateCharacterScreen::Frame,
                                       CreateCharacterScreen::Leave, nullptr, nullptr};

namespace
{
// The screen's plain texts are this wide.
constexpr float kTextWidth = 700.0f;
using CharacterScreens::SkillIconWidget;
using CreateCharacterScreen::PlayableClass;

// Matched against WasKeyPressed in Frame, where the key does the same as the back button.
constexpr int kF10 = 68;
constexpr uint32_t kGold = 0xFFFFCC00;
// The class buttons stand side by side over the class models, each as wide
// as a model's place in the row.
constexpr float kClassButtonWidth = 110.0f;
constexpr float kClassButtonHeight = 200.0f;
// Counted from left edge to left edge, so buttons 110 wide leave a gap of 5 between them.
constexpr float kClassButtonStep = 115.0f;
// The models stand this far apart, and the view's middle is between the
// third and fourth of six.
constexpr float kFigureSpacing = 1.2f;
// With figures 1.2 apart, x = 4.2 lies midway between index 3 (3.6) and index 4 (4.8).
// GetPreviewRect reaches further right than left of the window's middle, so this value and that
// rectangle have to be changed together to keep the models over their buttons.
constexpr float kViewCentreX = 4.2f;

// A class's place on the class page: a button as large as its model, with
// the class's name and description on it.
struct ClassButton
{
    // The name as the class list spells it. RenderPreview uses it to find the button that belongs
    // to a model.
    std::string mName;
    GUIButton* mButton = nullptr;
    GUIText* mTitle = nullptr;
    GUIText* mDescription = nullptr;
};

// A build's (or the custom build's) check box on the build page, with its
// title beside it.
struct BuildCheck
{
    // The build's name, or "Custom". CheckOnly compares it exactly, case included, with the chosen
    // build.
    std::string mName;
    GUICheckBox* mBox = nullptr;
    GUIText* mTitle = nullptr;
};

// Holds the choices, which outlive a change of page, beside the widgets, which do not. A widget
// pointer is good just until the next ClearPage, while the boxes, the buttons and the two standing
// texts last from Enter to Leave.
struct CreateCharacterScreenState
{
    std::string mTitle;
    std::vector<PlayableClass> mClasses;
    // 0 is class, 1 is build, 2 is name. ShowPage indexes a three-entry table with it, so it must
    // stay in that range; OnNext and OnPrevious hold it there.
    int mPage = 0;
    std::string mClassName;
    // One of the chosen class's builds or "Custom". It is empty until the build page has been
    // shown for this class, since ShowBuildPage fills in a default.
    std::string mBuildName;
    // A copy of what was typed, taken by HideNamePage. While the name page is up, the input may be
    // ahead of it.
    std::string mCharacterName;
    std::string mError;
    // Together with mListing this tells Poll which request a reply belongs to. The creation comes
    // first and the list second, and while either flag is set OnNext and OnPrevious do nothing.
    bool mCreating = false;
    bool mListing = false;
    GUIElement2* mBackButton = nullptr;
    // The back button fades in from half a second after Enter.
    AlphaFade mBackFade;
    GUIElement2* mNextButton = nullptr;
    GUIElement2* mPreviousButton = nullptr;
    GUIElement2* mHeadline = nullptr;
    GUIElement2* mErrorText = nullptr;
    // Each page's frame; the frames stay from Enter to Leave, what is in
    // them is made anew whenever the page shows.
    GUIFrameBox* mClassBox = nullptr;
    GUIFrameBox* mBuildBox = nullptr;
    GUIFrameBox* mNameBox = nullptr;
    // Shown while the master server makes the character.
    GUIFrameBox* mCreatingBox = nullptr;
    GUIText* mCreatingText = nullptr;
    // The class page.
    std::vector<ClassButton> mClassButtons;
    GUIText* mClassSkillsHeadline = nullptr;
    std::vector<SkillIconWidget> mClassSkills;
    // The build page: the class's builds, then the custom one.
    std::vector<BuildCheck> mBuildChecks;
    GUIText* mCustomDescription = nullptr;
    std::vector<SkillIconWidget> mBuildSkills;
    // The name page.
    GUIText* mNameLimitText = nullptr;
    GUIText* mNameDescriptionText = nullptr;
    GUIElement2* mNameInput = nullptr;
    GUIRenderFrame* mInputFrame = nullptr;
    // The page's class buttons or build check boxes, in order.
    std::vector<GUIElement2*> mChoices;
    Texture* mIconSheet = nullptr;
    Texture* mInterfaceSheet = nullptr;
    // One model per class (its index in mFigures is the class's in
    // mClasses; -1 for a class whose creature does not load).
    CharacterPreview* mPreview = nullptr;
    std::vector<int> mFigures;
};
// One instance serves the whole screen, so two of these screens cannot be up at once.
CreateCharacterScreenState gState;

bool SameName(const std::string& a, const std::string& b)
{
    // A case-blind match at position 0 between strings of equal length covers the whole string.
    // Without the length test "Mage" would also match "MageLord", which merely begins with it.
    return a.size() == b.size() && String(a.c_str()).FindNoCase(b.c_str()) == 0;
}

const PlayableClass* SelectedClass()
{
    // The first match wins if a name occurs twice. The result points into mClasses, so it goes
    // stale when Enter refills the list, and it is null when no class has the chosen name.
    for (const PlayableClass& playable : gState.mClasses)
        if (SameName(playable.mName, gState.mClassName))
            return &playable;
    return nullptr;
}

// Moves a child to a place inside its parent.
void PlaceIn(GUIElement2* parent, GUIElement2* child, float x, float y)
{
    // MoveTo works in screen co-ordinates, as GetRect does, so the parent's corner is added to the
    // offset.
    child->MoveTo(parent->GetRect().left + x, parent->GetRect().top + y);
}

GUIText* MakeChildText(GUIElement2* parent, FontDescription2* font, uint32_t colour, const std::string& text, float x,
                       float y)
{
    // The element starts with an empty rectangle at the origin, and PlaceIn then gives it its
    // place. The caller keeps the pointer and has to destroy the element when the page goes.
    GUIText* element = new GUIText(gGlobalState.guiManager, "", Rect(0, 0, 0, 0), parent);
    element->SetFont(font);
    element->SetText(text.c_str());
    element->mColour = colour;
    PlaceIn(parent, element, x, y);
    return element;
}

// A text broken into lines no wider than width in the font.
std::string BrokenText(FontDescription2* font, const char* text, float width)
{
    // Without a font nothing can be measured, so the text comes back unbroken. The word list is
    // filled by LayoutText but not needed here; the result is the string with the breaks in it.
    if (font == nullptr)
        return text;
    std::vector<LayoutWord> words;
    String broken;
    LayoutText(words, font, width, text, broken);
    return broken.GetText();
}

// Centres a text across its parent, keeping its top.
void CentreInParent(GUIText* text)
{
    const Rect& parent = text->GetParent()->GetRect();
    const float width = text->GetFont() != nullptr ? text->GetTextWidth() : 0.0f;
    // The cast drops the fraction so the text starts on a whole pixel. With a parent at 182, 110
    // wide, and a text 61 wide, 182 + 24.5 gives 206. A text wider than its parent sticks out on
    // both sides, and one without a font starts at the parent's middle.
    text->MoveTo(float(int(parent.left + (parent.GetWidth() - width) * 0.5f)), text->GetRect().top);
}

GUIFrameBox* MakeBox(const char* name, float width, float height)
{
    GUIFrameBox* box = CreateFrontEndBox(name, width, height);
    // Enter makes all the boxes at once, so they start hidden and ShowPage or SendCreate brings up
    // the one that is wanted.
    box->Hide();
    return box;
}

void DestroyWidgets(std::vector<SkillIconWidget>& widgets)
{
    for (SkillIconWidget& widget : widgets)
        CharacterScreens::DestroySkillIconWidget(widget);
    // The list is emptied as well, so a second call, which ClearPage makes on every page change,
    // finds nothing left to destroy.
    widgets.clear();
}

void ShowClassSkills()
{
    // SelectClass calls this again on the page while it is up, so the old class's icons have to go
    // before the new ones are made, and before the early return for an unknown class.
    DestroyWidgets(gState.mClassSkills);
    const PlayableClass* selected = SelectedClass();
    if (selected == nullptr || gState.mClassBox == nullptr)
        return;
    for (size_t k = 0; k < selected->mSkills.size(); ++k)
    {
        SkillIconWidget widget = CharacterScreens::MakeSkillIconWidget(gState.mIconSheet, gState.mInterfaceSheet,
                                                                       selected->mSkills[k], 0, gState.mClassBox);
        // Four to a row, 160 apart across and 40 down: k = 5 is column 1 of row 1, at x 180 and y
        // 85.
        PlaceIn(gState.mClassBox, widget.mFrame, 20.0f + 160.0f * float(k % 4), 45.0f + 40.0f * float(k / 4));
        gState.mClassSkills.push_back(widget);
    }
}

void HideClassPage()
{
    for (ClassButton& button : gState.mClassButtons)
    {
        // The two texts are children of the button, so they are destroyed before it.
        DestroyElement(button.mDescription);
        DestroyElement(button.mTitle);
        DestroyElement(button.mButton);
    }
    // mChoices still holds these buttons' pointers at this point. ClearPage empties it, which is
    // why a page is to be taken down through ClearPage and not by this function alone.
    gState.mClassButtons.clear();
    DestroyWidgets(gState.mClassSkills);
    DestroyElement(gState.mClassSkillsHeadline);
    if (gState.mClassBox != nullptr)
        gState.mClassBox->Hide();
}

void ShowClassPage()
{
    gState.mClassBox->Show();
    for (const PlayableClass& playable : gState.mClasses)
    {
        ClassButton entry;
        entry.mName = playable.mName;
        // No caption and no frame: the class's model shows through it.
        entry.mButton = new GUIButton(gGlobalState.guiManager, playable.mName.c_str(),
                                      Rect(0, 0, kClassButtonWidth, kClassButtonHeight), nullptr);
        entry.mButton->SetFlag(GUIElement2::FlagReceivesMouse, false);
        // The callback captures its own copy of the name, because it runs long after this loop. A
        // click ends in SelectClass, which rebuilds the skill icons but not the buttons, so the
        // callback's own button outlives the call.
        const std::string name = playable.mName;
        entry.mButton->SetCallback(GUIEventType::MouseUp,
                                   [name](GUIElement2*, GUIEvent*) { CreateCharacterScreen::OnClassClick(name); });
        entry.mTitle =
            MakeChildText(entry.mButton, gClientFonts.mChatFont, kGold,
                          Language::Translate(("createCharacterScreen.class" + playable.mName).c_str()), 0.0f, 150.0f);
        const std::string description =
            Language::Translate(("createCharacterScreen.classDescription" + playable.mName).c_str());
        // Broken at 100 so that the lines fit the button's 110. Title and description are placed
        // at x 0 here, and Layout centres them once the button has its final place.
        entry.mDescription =
            MakeChildText(entry.mButton, gClientFonts.mSmallFont, 0xFFFFFFFF,
                          BrokenText(gClientFonts.mSmallFont, description.c_str(), 100.0f), 0.0f, 170.0f);
        gState.mClassButtons.push_back(entry);
        gState.mChoices.push_back(entry.mButton);
    }
    gState.mClassSkillsHeadline = MakeChildText(gState.mClassBox, gClientFonts.mChatFont, kGold,
                                                Language::Translate("createCharacterScreen.skills"), 18.0f, 18.0f);
    ShowClassSkills();
}

void HideBuildPage()
{
    // From the inside out: the skill icons and the custom description hang on the check titles,
    // the titles on the boxes. Destroying a box first would leave its children's pointers dangling
    // in these lists.
    DestroyWidgets(gState.mBuildSkills);
    DestroyElement(gState.mCustomDescription);
    for (BuildCheck& check : gState.mBuildChecks)
    {
        DestroyElement(check.mTitle);
        DestroyElement(check.mBox);
    }
    gState.mBuildChecks.clear();
    if (gState.mBuildBox != nullptr)
        gState.mBuildBox->Hide();
}

// Checks the one box of that build, the others unchecked.
void CheckOnly(const std::string& name)
{
    // The comparison is exact, so a name that matches no box leaves them all unchecked.
    for (BuildCheck& check : gState.mBuildChecks)
        check.mBox->SetChecked(check.mName == name);
}

BuildCheck MakeBuildCheck(const std::string& name, const std::string& caption, float x)
{
    BuildCheck check;
    check.mName = name;
    check.mBox = CreateCheckBox(name.c_str(), gState.mBuildBox);
    PlaceIn(gState.mBuildBox, check.mBox, x, 25.0f);
    // The name is captured by value because the caller's string need not live as long as the box.
    check.mBox->mOnChange = [name](GUICheckBox*, bool checked)
    { CreateCharacterScreen::OnBuildChecked(name, checked); };
    // The title hangs on the box, 24 to its right and 4 up, so it is placed from the box and must
    // be made after the box has been put in its column.
    check.mTitle = MakeChildText(check.mBox, gClientFonts.mChatFont, kGold, caption, 24.0f, -4.0f);
    check.mTitle->SetName(name.c_str());
    return check;
}

void ShowBuildPage()
{
    gState.mBuildBox->Show();
    const PlayableClass* selected = SelectedClass();
    bool matched = false;
    // Without a chosen class the loop is skipped, and the custom build alone is offered.
    for (size_t j = 0; selected != nullptr && j < selected->mBuilds.size(); ++j)
    {
        const std::string& name = selected->mBuilds[j];
        BuildCheck check = MakeBuildCheck(name, Language::Translate(("createCharacterScreen.build" + name).c_str()),
                                          20.0f + 240.0f * float(j));
        matched = matched || name == gState.mBuildName;
        // Under each build's title its skills, the attributes set apart
        // below them.
        float gap = 0.0f;
        // mBuilds and mBuildSkills run in parallel; ReadPlayableClasses adds to both or to
        // neither, so j is good for both.
        const std::vector<std::pair<std::string, int>>& skills = selected->mBuildSkills[j];
        for (size_t k = 0; k < skills.size(); ++k)
        {
            // The gap opens at the first attribute and stays for the rest of the list. With two
            // skills followed by an attribute the rows stand at 25, 58 and 20 + 66 + 25 = 111
            // below the title. Attributes therefore have to come last in the data to stand apart.
            if (gap == 0.0f && CharacterScreens::IsAttribute(skills[k].first))
                gap = 20.0f;
            SkillIconWidget widget = CharacterScreens::MakeSkillIconWidget(
                gState.mIconSheet, gState.mInterfaceSheet, skills[k].first, skills[k].second, check.mTitle);
            PlaceIn(check.mTitle, widget.mFrame, 0.0f, gap + 33.0f * float(k) + 25.0f);
            gState.mBuildSkills.push_back(widget);
        }
        gState.mBuildChecks.push_back(check);
    }
    // The builds stand at x 20 and 260, and 500 is the place the next one would take, so the row
    // has room for two builds beside the custom one.
    BuildCheck custom = MakeBuildCheck("Custom", Language::Translate("createCharacterScreen.custom"), 500.0f);
    gState.mCustomDescription = MakeChildText(
        custom.mTitle, gClientFonts.mSmallFont, 0xFFFFFFFF,
        BrokenText(gClientFonts.mSmallFont, Language::Translate("createCharacterScreen.customDescription"), 170.0f),
        0.0f, 32.0f);
    gState.mBuildChecks.push_back(custom);
    // The build chosen before stays chosen; otherwise the class's first.
    if (gState.mBuildName != "Custom" && !matched)
        gState.mBuildName = gState.mBuildChecks.size() > 1 ? gState.mBuildChecks[0].mName : "Custom";
    CheckOnly(gState.mBuildName);
    for (const BuildCheck& check : gState.mBuildChecks)
        gState.mChoices.push_back(check.mBox);
}

void HideNamePage()
{
    // The typed text has to be read before the input is destroyed. OnNext relies on this for the
    // name it checks and sends, and ShowNamePage for refilling the input. ClearPage also comes
    // here from the other pages, where there is no input and the stored name must stay as it is.
    if (gState.mNameInput != nullptr)
        gState.mCharacterName = static_cast<GUIInput*>(gState.mNameInput)->GetText();
    DestroyElement(gState.mNameInput);
    DestroyElement(gState.mNameLimitText);
    DestroyElement(gState.mNameDescriptionText);
    if (gState.mNameBox != nullptr)
        gState.mNameBox->Hide();
}

void ShowNamePage()
{
    gState.mNameBox->Show();
    gState.mNameLimitText = MakeChildText(gState.mNameBox, gClientFonts.mChatFont, kGold,
                                          Language::Translate("createCharacterScreen.nameMax15"), 0.0f, 140.0f);
    // Layout moves the box but does not centre its texts, so that is done here, once, when they
    // are made.
    CentreInParent(gState.mNameLimitText);
    gState.mNameDescriptionText =
        MakeChildText(gState.mNameBox, gClientFonts.mSmallFont, 0xFFFFFFFF,
                      Language::Translate("createCharacterScreen.nameDescription"), 0.0f, 200.0f);
    CentreInParent(gState.mNameDescriptionText);
    GUIInput* input = new GUIInput(gGlobalState.guiManager, "nameSelectInput", Rect(0, 0, 210, 20), gState.mNameBox);
    PlaceIn(gState.mNameBox, input, 250.0f, 170.0f);
    // The input borrows the frame, which belongs to the screen state. Leave deletes the frame
    // after ClearPage has destroyed the input.
    input->mFrame = gState.mInputFrame;
    input->mFont = gClientFonts.mFont;
    input->mKeyboard = gApplication.mKeyboard;
    input->SetMaxLength(kMaxCharacterNameLength);
    input->mTextOffsetX = 2.0f;
    input->mTextOffsetY = 2.0f;
    // Puts back a name typed earlier, so it survives a step back to the builds or a refused
    // request.
    input->SetText(gState.mCharacterName.c_str());
    gState.mNameInput = input;
    // Takes the keyboard focus so that the player can type without clicking the input first.
    gGlobalState.guiManager->Focus(input);
}

void ClearPage()
{
    // All three are taken down whichever page was up, so the callers need not know. mChoices goes
    // last because its pointers belong to widgets the first two have just destroyed.
    HideClassPage();
    HideBuildPage();
    HideNamePage();
    gState.mChoices.clear();
}

void SetError(const std::string& text)
{
    // The plain text is kept for GetErrorText; the colour code in front goes to the shown text
    // alone.
    gState.mError = text;
    static_cast<GUIText*>(gState.mErrorText)->SetText(("|cffff4040" + text).c_str());
}

void Layout();

// The previous button on the first page: it looks disabled and gives no
// hover or click feedback, but a click still says no.
void SetPreviousLooksEnabled(bool enabled)
{
    GUIElement2* previous = gState.mPreviousButton;
    // An empty callback takes the feedback away. MouseUp is not touched, so OnPrevious still runs
    // on the first page and does the refusing there. The dimmed colour is white at 0x99 of 0xFF,
    // or 60 percent opacity.
    previous->SetCallback(GUIEventType::MouseDown, enabled ? GUICallback(ButtonClickSound) : GUICallback());
    previous->SetCallback(GUIEventType::MouseOver, enabled ? GUICallback(ButtonMouseOver) : GUICallback());
    previous->SetCallback(GUIEventType::MouseOut, enabled ? GUICallback(ButtonMouseOut) : GUICallback());
    previous->mColour = enabled ? 0xFFFFFFFF : 0x99FFFFFF;
}

void ShowPage()
{
    // Has to come before anything is built: it stores the typed name, and the page about to show
    // adds its own entries to mChoices.
    ClearPage();
    static const char* const kPageKeys[] = {"createCharacterScreen.selectClass", "createCharacterScreen.selectBuild",
                                            "createCharacterScreen.selectName"};
    const int page = gState.mPage;
    // Pages are counted from 1 for the player, so mPage 1 reads "(2 / 3)" between the two
    // translated texts.
    gState.mTitle = std::string(Language::Translate("createCharacterScreen.top")) + " (" + std::to_string(page + 1) +
                    " / 3) " + Language::Translate(kPageKeys[page]);
    static_cast<GUIText*>(gState.mHeadline)
        ->SetText((std::string("|cffffcc00") + Language::Translate(kPageKeys[page])).c_str());
    static_cast<GUIButton*>(gState.mNextButton)->SetText(Language::Translate(page == 2 ? "done" : "next"));
    // SendCreate hides the buttons and the headline and shows the creating box. This puts them
    // back when Fail returns to the page.
    gState.mNextButton->Show();
    gState.mPreviousButton->Show();
    gState.mHeadline->Show();
    gState.mCreatingBox->Hide();
    SetPreviousLooksEnabled(page != 0);
    if (page == 0)
        ShowClassPage();
    else if (page == 1)
        ShowBuildPage();
    else
        ShowNamePage();
    // Comes last because new class buttons stand at the origin until they are moved, and their
    // titles can be centred just when the buttons are in place.
    Layout();
}

void Fail(const std::string& text);

// The class models side by side, seen straight from the front without
// perspective so that each stands over its class button; the chosen class
// and the one under the pointer are drawn solid, the others faded.
void RenderPreview()
{
    CharacterPreview* preview = gState.mPreview;
    if (preview == nullptr || gState.mPage != 0)
        return;
    const float dt = gApplication.mLastFrameTime;
    const float mouseX = gGlobalState.guiManager->GetMouseX();
    const float mouseY = gGlobalState.guiManager->GetMouseY();
    for (size_t i = 0; i < gState.mFigures.size(); ++i)
    {
        // mFigures runs parallel to mClasses, so i names the class and the value names its model
        // in the preview. A class with no model keeps its entry of -1 and its gap in the row.
        const int figure = gState.mFigures[i];
        if (figure < 0)
            continue;
        bool solid = SameName(gState.mClasses[i].mName, gState.mClassName);
        // The pointer is tested against the button's rectangle, not against the model, so the
        // empty space around a figure counts as being over it.
        for (const ClassButton& button : gState.mClassButtons)
            if (button.mName == gState.mClasses[i].mName && button.mButton->GetRect().Contains(mouseX, mouseY))
                solid = true;
        preview->Place(unsigned(figure), Vector3(kFigureSpacing * float(i), 0.0f, 0.0f), 3.1415927f);
        preview->SetOpacity(unsigned(figure), solid ? 1.0f : 0.8f);
    }
    // Placing and opacity come first, so that the animation step and the render below use this
    // frame's values.
    preview->Update(dt);
    PreviewView view;
    view.mEye = Vector3(kViewCentreX, 1.0f, -10.0f);
    view.mTarget = Vector3(kViewCentreX, 1.0f, 0.0f);
    view.mFieldOfView = 0.0f;
    view.mOrthographicWidth = 10.0f;
    const FloatRect rect = CreateCharacterScreen::GetPreviewRect();
    // The aspect is taken from the rectangle that DrawPreview fills; a different one would stretch
    // the models.
    view.mAspect = (rect.mRight - rect.mLeft) / (rect.mBottom - rect.mTop);
    preview->Render(gApplication.mDevice, view);
}

void DrawPreview()
{
    // Handed to DrawFrontEndFrame, which decides when it is drawn. It shows what RenderPreview
    // rendered earlier in the same frame, so its condition has to match the one there.
    if (gState.mPreview != nullptr && gState.mPage == 0)
        gState.mPreview->Draw(gApplication.mDevice, CreateCharacterScreen::GetPreviewRect(), 1.0f);
}

// False, with the page shown again and the reason, when nothing was sent.
void SendCreate()
{
    // OnNext has already checked the name and cleared the page. Whether a request went out can be
    // told from mCreating: it is set at the end after a successful send, while the failing paths
    // go through Fail, which clears it and builds the page again.
    MasterServerConnection* master = gClient.mMasterServer;
    if (master == nullptr || master->IsBusy() || gPlayerAccount == nullptr)
    {
        LogWarning("A character cannot be created without an idle master-server connection and an account");
        Fail(Language::Translate("game.ui.dataReadError"));
        return;
    }
    String query("command=createCharacter");
    const std::string sessionKey = gClient.mPlayer != nullptr ? gClient.mPlayer->mSessionKey : "";
    // The chain stops at the first value that cannot be added, and then nothing is sent. A missing
    // player or language code is sent as an empty value.
    const bool sendable =
        AppendQueryValue(query, "playerId", gPlayerAccount->mPlayerId) &&
        AppendQueryValue(query, "sessionKey", sessionKey.c_str()) &&
        AppendQueryValue(query, "className", gState.mClassName.c_str()) &&
        AppendQueryValue(query, "buildName", gState.mBuildName.c_str()) &&
        AppendQueryValue(query, "characterName", gState.mCharacterName.c_str()) &&
        AppendQueryValue(query, "languageCode", gSettings.mLanguageCode ? gSettings.mLanguageCode : "");
    if (!sendable || !master->SendRequest(query.GetText(), nullptr))
    {
        Fail(master->GetErrorText().GetText());
        return;
    }
    gState.mCreating = true;
    // Hidden so that the choices cannot change while the server works on them. The back button
    // stays, and Layout keeps it in place.
    gState.mNextButton->Hide();
    gState.mPreviousButton->Hide();
    gState.mHeadline->Hide();
    SetError("");
    gState.mCreatingBox->Show();
}

void SendList()
{
    gState.mListing = CharacterScreens::RequestCharacterList();
}

void Fail(const std::string& text)
{
    // Both flags are dropped first so that the buttons answer again. ShowPage leaves the error
    // text alone, so the message set here stays up beside the rebuilt page until OnNext clears it.
    gState.mCreating = false;
    gState.mListing = false;
    SetError(text);
    ShowPage();
}

void Poll()
{
    // Called once a frame. A state that is neither Failed nor Arrived means there is nothing to do
    // yet.
    std::string text;
    const CharacterScreens::ReplyState state = CharacterScreens::PollReply(text);
    if (state == CharacterScreens::ReplyState::Failed)
    {
        Fail(text);
        return;
    }
    if (state != CharacterScreens::ReplyState::Arrived)
        return;
    XMLDocument reply;
    const MasterReplyKind kind = ReadMasterReplyKind(text.c_str(), reply);
    if (kind == MasterReplyKind::NotXml)
    {
        LogWarning("The master server's reply to a new character is not XML");
        Fail(Language::Translate("invalidXMLResponse"));
        return;
    }
    if (kind == MasterReplyKind::Error)
    {
        // Cut to 200 characters so that a long reply does not flood the single error line.
        Fail(std::string(reply.GetText()).substr(0, 200));
        return;
    }
    if (gState.mCreating)
    {
        // Cleared before the reply is read, so that each way out of this block leaves the creation
        // finished. The return at its end keeps this reply from also being read as the character
        // list.
        gState.mCreating = false;
        unsigned id = 0;
        if (!CreateCharacterScreen::ReadNewCharacterId(reply.GetText(), id))
        {
            LogWarning("The master server's new character id is not a number");
            Fail(Language::Translate("invalidXMLResponse"));
            return;
        }
        // The new character is put into the start screen's entry before the list is asked for,
        // because the branch for the list below takes the id from here.
        gStartScreenEntry.mCharacterId = id;
        gStartScreenEntry.mSessionKey = gClient.mPlayer != nullptr ? gClient.mPlayer->mSessionKey : "";
        gStartScreenEntry.mPlayerId = gPlayerAccount != nullptr ? gPlayerAccount->mPlayerId : 0u;
        gStartScreenEntry.mReplyText.clear();
        SendList();
        return;
    }
    if (gState.mListing)
    {
        gState.mListing = false;
        if (gPlayerAccount != nullptr)
            CharacterScreens::ReadCharacterList(reply, *gPlayerAccount);
        // A custom build has no skills chosen yet, so the screen for choosing them comes next. For
        // the others the new id is stored in the settings as the player's character before the
        // start screen takes over.
        if (gState.mBuildName == "Custom")
            gPendingScreen = &kSkillsAndAttributesScreen;
        else
        {
            Settings::SetText(gSettings.mPlayerCharacterFile, std::to_string(gStartScreenEntry.mCharacterId).c_str());
            gPendingScreen = gStartScreen;
        }
    }
}

void Layout()
{
    // Runs in every drawn frame as well as from ShowPage, so the screen follows a change of window
    // size. The offsets are halves of the widths given in Enter: 355 for the boxes of 710, 100 and
    // 50 for the creating box of 200 by 100.
    const float cx = float(gApplication.mClientWidth) / 2.0f;
    const float cy = float(gApplication.mClientHeight) / 2.0f;
    gState.mHeadline->MoveTo(0.0f, cy - 240.0f);
    CenterTextHorizontally(static_cast<GUIText*>(gState.mHeadline));
    gState.mClassBox->MoveTo(cx - 355.0f, cy + 10.0f);
    gState.mBuildBox->MoveTo(cx - 355.0f, cy - 180.0f);
    gState.mNameBox->MoveTo(cx - 355.0f, cy - 180.0f);
    gState.mCreatingBox->MoveTo(cx - 100.0f, cy - 50.0f);
    // Each class button over its model, its name and description centred on it.
    for (size_t j = 0; j < gState.mClassButtons.size(); ++j)
    {
        const ClassButton& button = gState.mClassButtons[j];
        // Six buttons span 5 * 115 + 110 = 685, from cx - 330 to cx + 355, ending level with the
        // class box's right edge. They end at cy, 10 above the box. The texts are centred after
        // the move because they are centred on the button's new rectangle.
        button.mButton->MoveTo(cx - 330.0f + kClassButtonStep * float(j), cy - 200.0f);
        CentreInParent(button.mTitle);
        CentreInParent(button.mDescription);
    }
    gState.mErrorText->MoveTo(cx - 355.0f, cy + 130.0f);
    gState.mPreviousButton->MoveTo(cx - 150.0f, cy + 170.0f);
    gState.mNextButton->MoveTo(cx, cy + 170.0f);
    gState.mBackButton->MoveTo(cx - 75.0f, float(gApplication.mClientHeight) - 50.0f);
}
} // namespace

namespace CreateCharacterScreen
{
bool ReadNewCharacterId(const char* text, unsigned& id)
{
    // strtoull would skip leading blanks and accept a sign, turning "-1" into a huge number, so
    // the first character must be a digit. An empty text fails here too.
    if (text == nullptr || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not reset it on success, so an old ERANGE would
    // otherwise be taken for a new one.
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // The whole text has to be the number and fit 32 bits: "12x" and "4294967296" are refused,
    // "4294967295" is accepted. On failure id keeps its old value.
    if (end == nullptr || *end != '\0' || errno == ERANGE || value > 0xFFFFFFFFull)
        return false;
    id = unsigned(value);
    return true;
}

std::vector<PlayableClass> ReadPlayableClasses(const char* text)
{
    std::vector<PlayableClass> classes;
    XMLDocument document;
    // A missing or unreadable text gives an empty list, the same as a document without classes;
    // Enter logs both alike.
    if (text == nullptr || !document.ParseText(text))
        return classes;
    XMLNodeList* list = document.GetChildren("class");
    for (int i = 0; list != nullptr && i < list->Length(); ++i)
    {
        XMLNode* node = list->Get(i);
        const char* name = node->GetAttribute("name");
        // A class without a name is left out, because choosing, translating and sending it all go
        // by the name.
        if (name == nullptr || name[0] == '\0' || !node->AttributeExists("name"))
            continue;
        PlayableClass playable;
        playable.mName = name;
        XMLNodeList* groups = node->GetChildren("skills");
        // Just the first "skills" group is read, and a skill without an id is passed over.
        XMLNodeList* skills =
            groups != nullptr && groups->Length() > 0 ? groups->Get(0)->GetChildren("skill") : nullptr;
        for (int k = 0; skills != nullptr && k < skills->Length(); ++k)
            if (skills->Get(k)->AttributeExists("id"))
                playable.mSkills.push_back(skills->Get(k)->GetAttribute("id"));
        XMLNodeList* builds = node->GetChildren("build");
        for (int j = 0; builds != nullptr && j < builds->Length(); ++j)
        {
            XMLNode* build = builds->Get(j);
            if (!build->AttributeExists("name"))
                continue;
            // From here to the push of the build's skills nothing may skip out of the loop, or the
            // two lists would no longer match by index. A build without skills still adds an empty
            // list.
            playable.mBuilds.push_back(build->GetAttribute("name"));
            std::vector<std::pair<std::string, int>> buildSkills;
            XMLNodeList* chosen = build->GetChildren("skill");
            for (int k = 0; chosen != nullptr && k < chosen->Length(); ++k)
                if (chosen->Get(k)->AttributeExists("id"))
                    buildSkills.emplace_back(chosen->Get(k)->GetAttribute("id"),
                                             chosen->Get(k)->GetAttributeInt("level"));
            playable.mBuildSkills.push_back(buildSkills);
        }
        classes.push_back(playable);
    }
    return classes;
}

const std::vector<PlayableClass>& GetClasses()
{
    return gState.mClasses;
}

void Enter()
{
    // Comes before the flags are reset below, so that a reply meant for another screen is not
    // taken for one of this screen's.
    CharacterScreens::DropOtherRequests();
    EnterFrontEndScreen();
    gState.mClasses.clear();
    if (File* file = GetStorage()->OpenFile("system/playableClasses.xml", "rb"))
    {
        std::string text(file->Size(), '\0');
        // The string is cut to what was really read, so a short read leaves no zero bytes at its
        // end. An empty file is not read at all.
        text.resize(text.empty() ? 0 : file->Read(text.data(), unsigned(text.size())));
        delete file;
        gState.mClasses = ReadPlayableClasses(text.c_str());
    }
    // The screen still opens. With no class to select, OnNext refuses to leave the first page.
    if (gState.mClasses.empty())
        LogWarning("system/playableClasses.xml names no class");
    gState.mPage = 0;
    gState.mCreating = gState.mListing = false;
    gState.mBuildName.clear();
    gState.mCharacterName.clear();
    gState.mError.clear();
    gState.mIconSheet = CharacterScreens::TakeIconSheet();
    gState.mInterfaceSheet = CharacterScreens::TakeInterfaceSheet();
    gState.mInputFrame = new GUIRenderFrame(gApplication.mDevice);
    gState.mInputFrame->FromFile("system/input.xml");
    // The frames first, so that what stands on them is drawn over them.
    gState.mClassBox = MakeBox("classSelectBox", 710.0f, 210.0f);
    gState.mBuildBox = MakeBox("buildSelectBox", 710.0f, 400.0f);
    gState.mNameBox = MakeBox("nameSelectBox", 710.0f, 400.0f);
    gState.mCreatingBox = MakeBox("creatingBox", 200.0f, 100.0f);
    gState.mCreatingText = MakeChildText(gState.mCreatingBox, gClientFonts.mChatFont, kGold,
                                         Language::Translate("createCharacterScreen.creating"), 55.0f, 38.0f);
    gState.mBackButton = CreateBackButton(OnBack);
    gState.mBackFade = AlphaFade();
    // The fade writes straight into the button's colour, so it must be reset before the button is
    // destroyed; Leave does that first.
    gState.mBackFade.mColour = &gState.mBackButton->mColour;
    gState.mBackFade.mStart = 0.5f;
    gState.mBackFade.mEnd = 1.0f;
    Rect rect(0, 0, 150, 0);
    GUIButton* previous = CreateButton(Language::Translate("previous"), rect, nullptr);
    previous->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnPrevious(); });
    gState.mPreviousButton = previous;
    rect = Rect(0, 0, 150, 0);
    GUIButton* next = CreateButton(Language::Translate("next"), rect, nullptr);
    next->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnNext(); });
    gState.mNextButton = next;
    gState.mHeadline = CharacterScreens::MakeText(gClientFonts.mHugeFont, "", kTextWidth);
    gState.mErrorText = CharacterScreens::MakeText(gClientFonts.mChatFont, "", kTextWidth);
    // The first class is chosen from the start, so the class page opens with its skills showing.
    gState.mClassName = gState.mClasses.empty() ? "" : gState.mClasses[0].mName;
    gState.mFigures.clear();
    // Without a device there is no preview and mFigures stays empty. GetFigure then answers -1,
    // and the drawing functions return early.
    if (gApplication.mDevice != nullptr)
    {
        gState.mPreview = new CharacterPreview(1024);
        for (const PlayableClass& playable : gState.mClasses)
            gState.mFigures.push_back(
                gState.mPreview->AddClass(playable.mName.c_str(), "", gFrontEndBackground.mTeamName));
    }
    // Last, because it writes to the headline, the buttons and the boxes made above.
    ShowPage();
}

void Frame()
{
    gState.mBackFade.Step(gApplication.mLastFrameTime);
    // Comes before the drawing check so that a reply is taken even in frames that cannot be drawn.
    // It may itself choose the next screen, and then the rest of the frame is dropped.
    Poll();
    if (gPendingScreen != nullptr || !FrontEndFrameCanDraw())
        return;
    FrontEndGuiInput();
    if (Keyboard* keyboard = gApplication.mKeyboard; keyboard != nullptr && keyboard->WasKeyPressed(kF10))
        OnBack();
    FrontEndScreenshotKey();
    // Comes after the input, which may have changed the page, and before RenderPreview, which
    // compares the pointer with the buttons' places.
    Layout();
    RenderPreview();
    DrawFrontEndFrame(gState.mTitle.c_str(), DrawPreview);
}

void Leave()
{
    // The fade points at the back button's colour, so it lets go before the button is destroyed
    // further down.
    gState.mBackFade = AlphaFade();
    // The page's widgets hang on the boxes and use the input frame and the icon sheets, so they go
    // before all of those.
    ClearPage();
    DestroyElement(gState.mCreatingText);
    // The list holds the addresses of the members, so DestroyElement is given the member itself
    // and not a copy of the pointer.
    for (GUIFrameBox** box : {&gState.mClassBox, &gState.mBuildBox, &gState.mNameBox, &gState.mCreatingBox})
        DestroyElement(*box);
    for (GUIElement2** element :
         {&gState.mBackButton, &gState.mNextButton, &gState.mPreviousButton, &gState.mHeadline, &gState.mErrorText})
        DestroyElement(*element);
    delete gState.mInputFrame;
    gState.mInputFrame = nullptr;
    CharacterScreens::ReturnIconSheet(gState.mIconSheet);
    CharacterScreens::ReturnIconSheet(gState.mInterfaceSheet);
    delete gState.mPreview;
    gState.mPreview = nullptr;
    gState.mFigures.clear();
    gState.mPage = 0;
    // With the name gone SelectedClass finds nothing. mClasses itself stays filled until the next
    // Enter.
    gState.mClassName.clear();
    gState.mBuildName.clear();
    gState.mCharacterName.clear();
    gState.mCreating = gState.mListing = false;
}

int GetPage()
{
    return gState.mPage;
}

const std::string& GetClassName()
{
    return gState.mClassName;
}

const std::string& GetBuildName()
{
    return gState.mBuildName;
}

const std::string& GetErrorText()
{
    return gState.mError;
}

const std::vector<GUIElement2*>& GetChoiceButtons()
{
    // The pointers are good until the page is next cleared or rebuilt; on the name page the list
    // is empty.
    return gState.mChoices;
}

GUIElement2* GetNextButton()
{
    return gState.mNextButton;
}

GUIElement2* GetPageBox()
{
    switch (gState.mPage)
    {
    case 0:
        return gState.mClassBox;
    case 1:
        return gState.mBuildBox;
    default:
        return gState.mNameBox;
    }
}

std::vector<std::string> GetSkillLines()
{
    std::vector<std::string> lines;
    // ClearPage empties both lists before a page is built, so at most one of them has entries and
    // the lines are those of the page showing.
    for (const std::vector<SkillIconWidget>* widgets : {&gState.mClassSkills, &gState.mBuildSkills})
        for (const SkillIconWidget& widget : *widgets)
            lines.push_back(widget.mText->GetText());
    return lines;
}

CharacterPreview* GetPreview()
{
    return gState.mPreview;
}

FloatRect GetPreviewRect()
{
    const float cx = float(gApplication.mClientWidth) / 2.0f;
    const float cy = float(gApplication.mClientHeight) / 2.0f;
    const float aspect =
        gApplication.mClientHeight > 0 ? float(gApplication.mClientWidth) / float(gApplication.mClientHeight) : 1.0f;
    // The rectangle is 700 high and has the window's own aspect. At 1024 by 768 it runs from 162
    // to about 1095 across and from -66 to 634 down, so parts of it lie outside the window. Its
    // middle is right of the window's, which kViewCentreX makes up for.
    return FloatRect{cx - 350.0f, cy - 450.0f, cx - 350.0f + 700.0f * aspect, cy + 250.0f};
}

int GetFigure(size_t classIndex)
{
    return classIndex < gState.mFigures.size() ? gState.mFigures[classIndex] : -1;
}

int GetChosenFigure()
{
    const PlayableClass* selected = SelectedClass();
    // SelectedClass returns a pointer into mClasses, so the distance from its start is the class's
    // index, which is the index in mFigures too.
    return selected != nullptr ? GetFigure(size_t(selected - gState.mClasses.data())) : -1;
}

GUIInput* GetNameInput()
{
    // The cast holds because ShowNamePage is the one place that sets this pointer, and it stores a
    // GUIInput.
    return static_cast<GUIInput*>(gState.mNameInput);
}

void SelectClass(const std::string& name)
{
    // A build belongs to its class, so a new class drops it and ShowBuildPage picks that class's
    // first. Choosing the same class again keeps the build.
    if (name != gState.mClassName)
        gState.mBuildName.clear();
    gState.mClassName = name;
    if (gState.mPage == 0)
        ShowClassSkills();
}

void OnClassClick(const std::string& name)
{
    InterfaceSounds::PlayGenericClick();
    SelectClass(name);
}

void SelectBuild(const std::string& name)
{
    // The name is not checked here. If it is neither "Custom" nor one of the class's builds,
    // ShowBuildPage replaces it with the default when the page is next shown.
    gState.mBuildName = name;
    if (gState.mPage == 1)
        CheckOnly(name);
}

void OnBuildChecked(const std::string& name, bool checked)
{
    // The boxes are one choice: the clicked one is checked whatever the
    // click did, and a click on the checked one only says no.
    if (!checked)
        InterfaceSounds::PlayNoMana();
    else
        gState.mBuildName = name;
    CheckOnly(gState.mBuildName);
}

void OnNext()
{
    if (gState.mCreating || gState.mListing)
        return;
    // Removes the message from an earlier try; ShowPage would leave it standing.
    SetError("");
    if (gState.mPage == 0 && SelectedClass() == nullptr)
    {
        InterfaceSounds::PlayNoMana();
        return;
    }
    if (gState.mPage < 2)
    {
        ++gState.mPage;
        ShowPage();
        return;
    }
    // Clearing the page is what copies the typed text into mCharacterName, so it must come before
    // the check. Both outcomes deal with the empty screen: Fail builds the page again with the
    // name in it, and SendCreate shows the creating box.
    ClearPage();
    if (!IsValidCharacterName(gState.mCharacterName.c_str()))
    {
        InterfaceSounds::PlayNoMana();
        Fail(Language::Translate("createCharacterScreen.nameDescription"));
        return;
    }
    SendCreate();
}

void OnPrevious()
{
    if (gState.mCreating || gState.mListing)
        return;
    if (gState.mPage == 0)
    {
        InterfaceSounds::PlayNoMana();
        return;
    }
    // The choices stay stored, so going back and forth loses neither the build nor the typed name.
    --gState.mPage;
    ShowPage();
}

void OnBack()
{
    // Just asks for the change of screen; the widgets stay until Leave. Unlike OnNext and
    // OnPrevious it also works while a request is under way.
    gPendingScreen = gStartScreen;
}

GUIElement2* GetBackButton()
{
    return gState.mBackButton;
}
} // namespace CreateCharacterScreen
