/*
 * Shows the sheet of one character: name, stats, skills, attributes and a rendered figure. Enter
 * makes the widgets with empty texts and hidden links, and Frame hands the screen's steps to
 * CharacterFrame. Once Poll gets a reply, ShowCharacter fills the texts, makes the icons and the
 * figure and reveals the links. All of this is kept in gState, whose widgets exist from Enter to
 * Leave. The ways out differ in whether they clear the reply text in gStartScreenEntry before they
 * ask for the next screen.
 */
#include "frontend/viewCharacterScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "client/characterPreview.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/screen.h"
#include "frontend/characterScreenEntry.h"
#include "frontend/deleteCharacterScreen.h"
#include "frontend/editQuickslotsScreen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/skillsAndAttributesScreen.h"
#include "interface/guiImage.h"
#include "interface/interfaceSounds.h"
#include "masterserver/masterServerConnection.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "util/log.h"
#include "util/string.h"
#include "world/globalState.h"

#include <algorithm>
#include <utility>

const Screen kViewCharacterScreen = {ViewCharacterScreen::Enter, ViewCharacterScreen::Frame, ViewCharacterScreen::Leave,
                                     nullptr, nullptr};

namespace
{
// The screen's plain texts are this wide.
constexpr float kTextWidth = 400.0f;

struct ViewCharacterScreenState
{
    std::string mTitle;
    // Copies of the shown texts for the getters. Enter clears them and Leave does not, so they
    // outlast the screen.
    std::string mValues;
    std::string mSkills;
    std::string mAttributes;
    // Made by Enter and destroyed by Leave; Layout uses these widgets without a null test, so it
    // may run only in between.
    GUIElement2* mBackButton = nullptr;
    GUIElement2* mSkillsLink = nullptr;
    GUIElement2* mQuickslotsLink = nullptr;
    GUIElement2* mDeleteLink = nullptr;
    GUIElement2* mNameText = nullptr;
    GUIElement2* mLabelColumn = nullptr;
    GUIElement2* mStatsHeadline = nullptr;
    GUIElement2* mValueColumn = nullptr;
    GUIElement2* mSkillsText = nullptr;
    GUIElement2* mAttributesText = nullptr;
    GUIElement2* mLoadingText = nullptr;
    // Taken in Enter and handed back in Leave; the icons are made from it.
    Texture* mIconSheet = nullptr;
    // The learned skills' icons in quick-slot order, then the attributes'.
    std::vector<GUIElement2*> mSkillIcons;
    std::vector<GUIElement2*> mAttributeIcons;
    // The character's figure, and the seconds since the reply that fade its
    // picture in.
    CharacterPreview* mPreview = nullptr;
    std::string mClassName;
    float mSinceReply = 0.0f;
};
ViewCharacterScreenState gState;

// The cast is unchecked, so only elements made as texts may be passed; null is ignored.
void SetText(GUIElement2* element, const std::string& text)
{
    if (element != nullptr)
        static_cast<GUIText*>(element)->SetText(text.c_str());
}

// The rectangle is empty because Layout places the link, which stays hidden until ShowCharacter
// has a character for it to act on.
GUIElement2* MakeLink(const char* key, GUICallback action)
{
    Rect rect(0, 0, 0, 0);
    GUIButton* link = CreateLinkButton(Language::Translate(key), rect, nullptr);
    link->SetCallback(GUIEventType::MouseUp, std::move(action));
    link->Hide();
    return link;
}

void ClearIcons()
{
    // Each icon is destroyed before the list is emptied; clearing alone would lose the pointers
    // needed to destroy them.
    for (std::vector<GUIElement2*>* icons : {&gState.mSkillIcons, &gState.mAttributeIcons})
    {
        for (GUIElement2*& icon : *icons)
            DestroyElement(icon);
        icons->clear();
    }
}

// The eye stands where each class shows best, a little to the side.
Vector3 CameraFor(const std::string& className)
{
    struct Camera
    {
        const char* mClassName;
        Vector3 mPosition;
    };
    static const Camera kCameras[] = {
        {"Shadowblade", Vector3(-1.2f, 0.6f, 2.0f)}, {"Templar", Vector3(2.4f, 1.3f, 2.7f)},
        {"Reaver", Vector3(-0.5f, 0.7f, 2.3f)},      {"Prowler", Vector3(-0.5f, 0.8f, 2.5f)},
        {"Witch", Vector3(-0.7f, 1.05f, 3.1f)},      {"Seeker", Vector3(1.4f, 0.8f, 1.8f)},
    };
    // The comparison ignores case, so "witch" finds the Witch entry; a class that is not in the
    // table gets the position after the loop.
    for (const Camera& camera : kCameras)
        if (String::TextEqualsNoCase(camera.mClassName, className.c_str()))
            return camera.mPosition;
    return Vector3(3.5f, 1.3f, 2.8f);
}

void ShowFigure(const CharacterReply& reply)
{
    // The old figure goes before a new one is made. A class that cannot be added leaves mPreview
    // null, as does a run without a device, so a pointer that is set has a figure in it.
    delete gState.mPreview;
    gState.mPreview = nullptr;
    gState.mClassName = reply.mClassName;
    gState.mSinceReply = 0.0f;
    if (gApplication.mDevice == nullptr)
        return;
    gState.mPreview = new CharacterPreview(1024);
    if (gState.mPreview->AddClass(reply.mClassName.c_str(), reply.mName.c_str(), gFrontEndBackground.mTeamName) < 0)
    {
        delete gState.mPreview;
        gState.mPreview = nullptr;
    }
}

void RenderFigure()
{
    if (gState.mPreview == nullptr)
        return;
    gState.mSinceReply += gApplication.mLastFrameTime;
    gState.mPreview->Update(gApplication.mLastFrameTime);
    PreviewView view;
    // Eye and target both move 0.5 along x, which shifts the picture sideways without turning the
    // view. They share one height, so the view is level: for the Templar the eye is at (2.9, 1.3,
    // 2.7) and the target at (0.5, 1.3, 0).
    view.mEye = CameraFor(gState.mClassName) + Vector3(0.5f, 0.0f, 0.0f);
    view.mTarget = Vector3(0.5f, view.mEye.y, 0.0f);
    const FloatRect rect = ViewCharacterScreen::GetPreviewRect();
    // Taken from the rectangle DrawFigure uses, so the figure is rendered in the proportions it is
    // drawn in. The rectangle is 512 high, so the divisor is not zero.
    view.mAspect = (rect.mRight - rect.mLeft) / (rect.mBottom - rect.mTop);
    gState.mPreview->Render(gApplication.mDevice, view);
}

void DrawFigure()
{
    // The fade factor reaches 1 after half a second: 0.25 s after the reply it is 0.5.
    if (gState.mPreview != nullptr)
        gState.mPreview->Draw(gApplication.mDevice, ViewCharacterScreen::GetPreviewRect(),
                              std::clamp(2.0f * gState.mSinceReply, 0.0f, 1.0f));
}

void ShowCharacter(const CharacterReply& reply)
{
    ClearIcons();
    ShowFigure(reply);
    gState.mValues = CharacterScreens::FormatValueColumn(reply);
    gState.mSkills.clear();
    // The text below is built in the same order, so the icon and the name at one position belong
    // to the same skill.
    for (const CharacterSkillLine& line : CharacterScreens::OrderByQuickslot(reply.mSkills))
        gState.mSkillIcons.push_back(CharacterScreens::MakeSkillIcon(gState.mIconSheet, line.mId, 32.0f, nullptr));
    for (const CharacterSkillLine& line : reply.mSkills)
        if (CharacterScreens::IsAttribute(line.mId) && line.mLevel > 0)
            gState.mAttributeIcons.push_back(
                CharacterScreens::MakeSkillIcon(gState.mIconSheet, line.mId, 32.0f, nullptr));
    // The comma goes before each entry but the first, giving a line such as "A (3), B (1)".
    for (const CharacterSkillLine& line : CharacterScreens::OrderByQuickslot(reply.mSkills))
        gState.mSkills += (gState.mSkills.empty() ? "" : ", ") + CharacterScreens::SkillName(line.mId) + " (" +
                          std::to_string(line.mLevel) + ")";
    gState.mAttributes.clear();
    for (const CharacterSkillLine& line : reply.mSkills)
        if (CharacterScreens::IsAttribute(line.mId) && line.mLevel > 0)
            gState.mAttributes += (gState.mAttributes.empty() ? "" : ", ") + CharacterScreens::SkillName(line.mId) +
                                  " (" + std::to_string(line.mLevel) + ")";
    SetText(gState.mNameText, "|cffffcc00" + reply.mName);
    // Labels and values are separate texts side by side, so the order here has to match the lines
    // of FormatValueColumn.
    const std::string labels = std::string(Language::Translate("health")) + ":\n" + Language::Translate("mana") +
                               ":\n" + Language::Translate("stamina") + ":\n" + Language::Translate("damage") + ":\n" +
                               Language::Translate("armor") + ":\n" + Language::Translate("movementSpeed");
    SetText(gState.mLabelColumn, labels);
    SetText(gState.mValueColumn, gState.mValues);
    SetText(gState.mSkillsText, std::string("|cffffcc00") + Language::Translate("viewCharacterScreen.skills") +
                                    "\n|cffffffff" + gState.mSkills);
    SetText(gState.mAttributesText, std::string("|cffffcc00") + Language::Translate("viewCharacterScreen.attributes") +
                                        "\n|cffffffff" + gState.mAttributes);
    for (GUIElement2* link : {gState.mSkillsLink, gState.mQuickslotsLink, gState.mDeleteLink})
        link->Show();
    gState.mLoadingText->Hide();
    gState.mStatsHeadline->Show();
}

void Poll()
{
    CharacterReply reply;
    if (CharacterScreens::TakeCharacterReply(reply, nullptr, "The character could not be fetched"))
        ShowCharacter(reply);
}

// Positions count from the window's centre, so each call follows a changed window size; the back
// button keeps to the lower edge instead. In a window 1024 wide the left column is at 512 - 345 =
// 167.
void Layout()
{
    const float cx = float(gApplication.mClientWidth) / 2.0f;
    const float cy = float(gApplication.mClientHeight) / 2.0f;
    gState.mNameText->MoveTo(cx - 345.0f, cy - 245.0f);
    gState.mStatsHeadline->MoveTo(cx - 345.0f, cy - 180.0f);
    gState.mLabelColumn->MoveTo(cx - 345.0f, cy - 155.0f);
    gState.mValueColumn->MoveTo(cx - 230.0f, cy - 155.0f);
    gState.mSkillsText->MoveTo(cx - 345.0f, cy - 19.0f);
    gState.mAttributesText->MoveTo(cx - 345.0f, cy + 55.0f);
    for (size_t k = 0; k < gState.mSkillIcons.size(); ++k)
        gState.mSkillIcons[k]->MoveTo(cx - 345.0f + 36.0f * float(k), cy + 18.0f);
    for (size_t k = 0; k < gState.mAttributeIcons.size(); ++k)
        gState.mAttributeIcons[k]->MoveTo(cx - 345.0f + 36.0f * float(k), cy + 92.0f);
    gState.mSkillsLink->MoveTo(cx - 345.0f, cy + 140.0f);
    gState.mQuickslotsLink->MoveTo(cx - 345.0f, cy + 160.0f);
    gState.mDeleteLink->MoveTo(cx - 345.0f, cy + 180.0f);
    gState.mLoadingText->MoveTo(cx - 40.0f, cy - 10.0f);
    gState.mBackButton->MoveTo(cx - 75.0f, float(gApplication.mClientHeight) - 50.0f);
}
} // namespace

namespace ViewCharacterScreen
{
void Enter()
{
    CharacterScreens::DropOtherRequests();
    gState.mTitle = Language::Translate("viewCharacterScreen.top");
    // Held before a reply can be shown, as ShowCharacter makes its icons from it.
    gState.mIconSheet = CharacterScreens::TakeIconSheet();
    EnterFrontEndScreen();
    gState.mBackButton = CreateBackButton(OnBack);
    gState.mSkillsLink = MakeLink("viewCharacterScreen.buySellSkillsAndAttributes",
                                  [](GUIElement2*, GUIEvent*) { OnSkillsAndAttributes(); });
    gState.mQuickslotsLink =
        MakeLink("viewCharacterScreen.editQuickslots", [](GUIElement2*, GUIEvent*) { OnEditQuickslots(); });
    gState.mDeleteLink =
        MakeLink("viewCharacterScreen.deleteCharacter", [](GUIElement2*, GUIEvent*) { OnDeleteCharacter(); });
    gState.mNameText = CharacterScreens::MakeText(gClientFonts.mHugeFont, "", kTextWidth);
    gState.mLabelColumn = CharacterScreens::MakeText(gClientFonts.mSmallFont, "", kTextWidth);
    gState.mStatsHeadline = CharacterScreens::MakeText(
        gClientFonts.mChatFont, std::string("|cffffcc00") + Language::Translate("viewCharacterScreen.stats"),
        kTextWidth);
    gState.mStatsHeadline->Hide();
    gState.mValueColumn = CharacterScreens::MakeText(gClientFonts.mSmallFont, "", kTextWidth);
    gState.mSkillsText = CharacterScreens::MakeText(gClientFonts.mChatFont, "", kTextWidth);
    gState.mAttributesText = CharacterScreens::MakeText(gClientFonts.mChatFont, "", kTextWidth);
    gState.mLoadingText = CharacterScreens::MakeText(
        gClientFonts.mChatFont, std::string("|cffffcc00") + Language::Translate("viewCharacterScreen.loading"),
        kTextWidth);
    gState.mValues.clear();
    gState.mSkills.clear();
    gState.mAttributes.clear();
    // Comes last because it moves the elements made above.
    Layout();
}

void Frame()
{
    // F10 leaves the reply as it is; only the back button forgets it.
    CharacterScreens::CharacterFrame(
        Poll, Layout, [] { gPendingScreen = gStartScreen; }, gState.mTitle, RenderFigure, DrawFigure);
}

void Leave()
{
    for (GUIElement2** element :
         {&gState.mBackButton, &gState.mSkillsLink, &gState.mQuickslotsLink, &gState.mDeleteLink, &gState.mNameText,
          &gState.mLabelColumn, &gState.mStatsHeadline, &gState.mValueColumn, &gState.mSkillsText,
          &gState.mAttributesText, &gState.mLoadingText})
        DestroyElement(*element);
    // The icons go before the sheet they were made from is returned.
    ClearIcons();
    CharacterScreens::ReturnIconSheet(gState.mIconSheet);
    delete gState.mPreview;
    gState.mPreview = nullptr;
    gState.mClassName.clear();
}

// Null before a reply, without a device or when the class could not be added. The screen owns the
// object, and the next reply or Leave deletes it, so callers must not keep the pointer.
CharacterPreview* GetPreview()
{
    return gState.mPreview;
}

FloatRect GetPreviewRect()
{
    const float w = float(gApplication.mClientWidth);
    const float h = float(gApplication.mClientHeight);
    const float cx = w / 2.0f, cy = h / 2.0f;
    // Gives the rectangle the window's proportions at a fixed height of 512: a window of 1024 by
    // 768 gives a width of about 683, from x 212 to 895. A window height of 0 gives a square
    // instead of a division by zero.
    const float width = h > 0.0f ? 512.0f * w / h : 512.0f;
    return FloatRect{cx - 300.0f, cy - 256.0f, cx - 300.0f + width, cy + 256.0f};
}

// Empty from Enter until a reply is shown. The reference stays valid, but its text changes with
// the next reply.
const std::string& GetValueText()
{
    return gState.mValues;
}

const std::string& GetSkillsText()
{
    return gState.mSkills;
}

const std::string& GetAttributesText()
{
    return gState.mAttributes;
}

void OnBack()
{
    gStartScreenEntry.mReplyText.clear();
    gPendingScreen = gStartScreen;
}

void OnSkillsAndAttributes()
{
    // Clears the reply as OnBack does; otherwise this character's old text would still be stored
    // when the next screen opens.
    gStartScreenEntry.mReplyText.clear();
    gPendingScreen = &kSkillsAndAttributesScreen;
}

void OnEditQuickslots()
{
    gStartScreenEntry.mReplyText.clear();
    gPendingScreen = &kEditQuickslotsScreen;
}

// The delete screen reads the character's name from the reply kept here.
void OnDeleteCharacter()
{
    gPendingScreen = &kDeleteCharacterScreen;
}
} // namespace ViewCharacterScreen
