/*
 * Shows a character's skills as a row of framed icons with swap arrows between them. Frame hands
 * Poll, Layout and OnBack to CharacterScreens::CharacterFrame; when Poll gets a character reply it
 * tears the row down and builds it again from that reply. An arrow only sends the ids of its two
 * neighbours, so what the row shows is what the server last reported. The vectors in gState belong
 * together: ids, frames, icons and names share one index, and there is one arrow fewer than
 * entries.
 */
#include "frontend/editQuickslotsScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/screen.h"
#include "frontend/characterScreenEntry.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/viewCharacterScreen.h"
#include "graphics/textureRect.h"
#include "interface/gameHud.h"
#include "interface/guiImage.h"
#include "interface/interfaceSounds.h"
#include "masterserver/masterServerConnection.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "util/log.h"
#include "world/globalState.h"

const Screen kEditQuickslotsScreen = {EditQuickslotsScreen::Enter, EditQuickslotsScreen::Frame,
                                      EditQuickslotsScreen::Leave, nullptr, nullptr};

namespace
{
// The screen's plain texts are this wide.
constexpr float kTextWidth = 530.0f;

struct EditQuickslotsScreenState
{
    std::string mTitle;
    // The skill ids from left to right. OnSwapArrow looks up here which two skills an arrow stands
    // between.
    std::vector<std::string> mRow;
    // Per entry: its icon's frame, the icon, and its name under them.
    std::vector<GUIElement2*> mFrames;
    // The names' texts, not the icons; Layout casts them to GUIText to measure them.
    std::vector<GUIElement2*> mSlots;
    // Arrow i stands between entries i and i + 1.
    std::vector<GUIElement2*> mArrows;
    std::vector<GUIElement2*> mIcons;
    // Both sheets are taken in Enter and given back in Leave; the images in the row only borrow
    // them.
    Texture* mIconSheet = nullptr;
    Texture* mInterfaceSheet = nullptr;
    GUIElement2* mBackButton = nullptr;
    GUIElement2* mHeadline = nullptr;
    GUIElement2* mHowTo = nullptr;
    // Shown from Enter until BuildRow hides it at the first reply; later swaps do not bring it
    // back.
    GUIElement2* mLoadingText = nullptr;
    // A refused request's notice.
    GUIElement2* mNotice = nullptr;
};
EditQuickslotsScreenState gState;

void ClearSlots()
{
    for (GUIElement2*& slot : gState.mSlots)
        DestroyElement(slot);
    for (GUIElement2*& arrow : gState.mArrows)
        DestroyElement(arrow);
    // The icons go before the frames they were made in, so none is left with a frame that is gone.
    for (GUIElement2*& icon : gState.mIcons)
        DestroyElement(icon);
    for (GUIElement2*& frame : gState.mFrames)
        DestroyElement(frame);
    // Layout walks these vectors, so the pointers to destroyed elements must not stay in them.
    gState.mFrames.clear();
    gState.mIcons.clear();
    gState.mSlots.clear();
    gState.mArrows.clear();
    gState.mRow.clear();
}

void Layout();

// Appends to the vectors, so they must be empty; Poll calls ClearSlots first. A reply without
// skills gives an empty row without arrows.
void BuildRow(const CharacterReply& reply)
{
    gState.mTitle = std::string(Language::Translate("editQuickslotsScreen.topFor")) + " " + reply.mName;
    for (const CharacterSkillLine& line : CharacterScreens::OrderByQuickslot(reply.mSkills))
    {
        gState.mRow.push_back(line.mId);
        GUIImage* frame = CharacterScreens::MakeIconFrame(gState.mInterfaceSheet, 64.0f, nullptr);
        gState.mFrames.push_back(frame);
        gState.mIcons.push_back(CharacterScreens::MakeSkillIcon(gState.mIconSheet, line.mId, 48.0f, frame));
        // The place is relative to the frame. Layout moves only the frames, and the icons go with
        // them.
        gState.mIcons.back()->MoveTo(7.0f, 7.0f);
        gState.mSlots.push_back(
            CharacterScreens::MakeText(gClientFonts.mSmallFont, CharacterScreens::SkillName(line.mId), kTextWidth));
    }
    // The last entry has no right-hand neighbour, so no arrow. The arrows
    // come after the frames so that they lie over the frames' edges.
    for (size_t i = 0; i + 1 < gState.mRow.size(); ++i)
    {
        GUIButton* arrow = new GUIButton(gGlobalState.guiManager, "", Rect(0, 0, 25, 55), nullptr);
        TextureRect cell;
        cell.mTexture = gState.mInterfaceSheet;
        // The cell is 25 x 55 like the button, so the arrow is drawn at its own size.
        cell.SetPixels(225.0f, 103.0f, 25.0f, 55.0f);
        arrow->mTexture = cell.mTexture;
        arrow->mTextureRect = Rect(cell.mLeft, cell.mTop, cell.mRight, cell.mBottom);
        arrow->SetCallback(GUIEventType::MouseDown, ButtonClickSound);
        // The index itself is stored as the pointer's value, not an address, because the callback
        // captures nothing. Arrow 0 therefore stores a null pointer, which is a valid index and
        // must not be taken for a missing one.
        arrow->SetUserData("index", reinterpret_cast<void*>(i));
        arrow->SetCallback(
            GUIEventType::MouseUp, [](GUIElement2* element, GUIEvent*)
            { EditQuickslotsScreen::OnSwapArrow(reinterpret_cast<size_t>(element->GetUserData("index"))); });
        gState.mArrows.push_back(arrow);
    }
    gState.mLoadingText->Hide();
    // The new elements have no place in the window yet.
    Layout();
}

void Poll()
{
    // A refused swap leaves the row as the last reply showed it.
    CharacterReply reply;
    // Without a character reply to show, the present row and its arrows stay as they are.
    if (!CharacterScreens::TakeCharacterReply(reply, static_cast<GUIText*>(gState.mNotice),
                                              "The quick slots request failed"))
        return;
    ClearSlots();
    BuildRow(reply);
}

// Also runs before the first reply, when the vectors are empty and only the fixed elements are
// placed.
void Layout()
{
    const float cx = float(gApplication.mClientWidth) / 2.0f;
    const float cy = float(gApplication.mClientHeight) / 2.0f;
    // Frames 64 wide on an 80-pixel pitch; each arrow covers the right edge
    // of its frame, the gap and the left edge of the next. The names take
    // turns at two heights so that long ones do not run into each other.
    const float x0 = cx - 40.0f * float(gState.mFrames.size()) + 5.0f;
    for (size_t i = 0; i < gState.mFrames.size(); ++i)
    {
        const float x = x0 + 80.0f * float(i);
        gState.mFrames[i]->MoveTo(x, cy - 45.0f);
        const float width = static_cast<GUIText*>(gState.mSlots[i])->GetTextWidth();
        // Centres the name under the middle of its 64-pixel frame and cuts to a whole pixel: a
        // name 100 wide starts 18 left of the frame. Odd entries stand 15 lower.
        gState.mSlots[i]->MoveTo(float(int(x + 32.0f - width / 2.0f)), cy + 25.0f + 15.0f * float(i % 2));
    }
    // An arrow spans 58 to 83 from its frame's left edge: the frame's last 6 pixels, the gap of 16
    // and the first 3 of the next frame.
    for (size_t i = 0; i < gState.mArrows.size(); ++i)
        gState.mArrows[i]->MoveTo(x0 + 80.0f * float(i) + 58.0f, cy - 41.0f);
    gState.mHeadline->MoveTo(cx - 200.0f, cy - 155.0f);
    CenterTextHorizontally(static_cast<GUIText*>(gState.mHeadline));
    gState.mHowTo->MoveTo(cx - 200.0f, cy + 65.0f);
    gState.mLoadingText->MoveTo(cx - 40.0f, cy - 10.0f);
    gState.mNotice->MoveTo(cx - 200.0f, cy + 95.0f);
    gState.mBackButton->MoveTo(cx - 75.0f, float(gApplication.mClientHeight) - 50.0f);
}
} // namespace

namespace EditQuickslotsScreen
{
void Enter()
{
    CharacterScreens::DropOtherRequests();
    gState.mTitle = Language::Translate("editQuickslotsScreen.top");
    gState.mIconSheet = CharacterScreens::TakeIconSheet();
    gState.mInterfaceSheet = CharacterScreens::TakeInterfaceSheet();
    EnterFrontEndScreen();
    gState.mBackButton = CreateBackButton(OnBack);
    gState.mHeadline = CharacterScreens::MakeText(
        gClientFonts.mHugeFont, std::string("|cffffcc00") + Language::Translate("editQuickslotsScreen.quickslotLayout"),
        kTextWidth);
    gState.mHowTo = CharacterScreens::MakeText(gClientFonts.mSmallFont,
                                               Language::Translate("editQuickslotsScreen.clickArrows"), kTextWidth);
    gState.mLoadingText = CharacterScreens::MakeText(
        gClientFonts.mChatFont, std::string("|cffffcc00") + Language::Translate("editQuickslotsScreen.loading"),
        kTextWidth);
    gState.mNotice = CharacterScreens::MakeText(gClientFonts.mChatFont, "", kTextWidth);
    // Comes last because Layout uses each of the elements made above without a null test.
    Layout();
}

void Frame()
{
    CharacterScreens::CharacterFrame(Poll, Layout, OnBack, gState.mTitle);
}

void Leave()
{
    ClearSlots();
    for (GUIElement2** element :
         {&gState.mBackButton, &gState.mHeadline, &gState.mHowTo, &gState.mLoadingText, &gState.mNotice})
        DestroyElement(*element);
    // The sheets go back only after the elements that draw from them are destroyed.
    CharacterScreens::ReturnIconSheet(gState.mIconSheet);
    CharacterScreens::ReturnIconSheet(gState.mInterfaceSheet);
}

const std::vector<std::string>& GetRow()
{
    return gState.mRow;
}

// A reply destroys these arrows and makes new ones, so a pointer taken from here does not last
// beyond it.
const std::vector<GUIElement2*>& GetArrows()
{
    return gState.mArrows;
}

bool OnSwapArrow(size_t index)
{
    // With three skills, arrows 0 and 1 pass and 2 is refused. In an empty row index 0 is refused
    // too, as 1 >= 0.
    if (index + 1 >= gState.mRow.size())
        return false;
    // Sends the skills' ids, not their positions. The row is left alone here; Poll rebuilds it
    // when the answer arrives.
    return CharacterScreens::SendCharacterCommand(
        "swapQuickslot", "characterId", {{"skillId0", gState.mRow[index]}, {"skillId1", gState.mRow[index + 1]}});
}

void OnBack()
{
    gStartScreenEntry.mReplyText.clear();
    gPendingScreen = &kViewCharacterScreen;
}
} // namespace EditQuickslotsScreen
