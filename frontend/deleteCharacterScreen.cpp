/*
 * Deletes a character in two requests to the master server: the deletion, then a fresh character
 * list. Delete sends the first when the typed name equals the one Enter read from the stored
 * reply; Poll, run at the start of each Frame, takes the answers and tells them apart by mListing.
 * An accepted deletion also removes the entry from gPlayerAccount at once, so the account is right
 * even if the new list never arrives. Once the deletion is accepted, the way out is the start
 * screen, whatever becomes of the list.
 */
#include "frontend/deleteCharacterScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/screen.h"
#include "frontend/characterScreenEntry.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/playerAccount.h"
#include "frontend/viewCharacterScreen.h"
#include "interface/gameHud.h"
#include "interface/interfaceSounds.h"
#include "masterserver/masterServerConnection.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "util/log.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

#include <algorithm>

const Screen kDeleteCharacterScreen = {DeleteCharacterScreen::Enter, DeleteCharacterScreen::Frame,
                                       DeleteCharacterScreen::Leave, nullptr, nullptr};

namespace
{
// The screen's plain texts are this wide.
constexpr float kTextWidth = 430.0f;
constexpr int kEnter = 28;

struct DeleteCharacterScreenState
{
    std::string mTitle;
    // The name as the character reply gave it; Delete compares the typed text with it.
    std::string mCharacterName;
    GUIElement2* mBackButton = nullptr;
    GUIElement2* mHeadline = nullptr;
    GUIElement2* mHowTo = nullptr;
    GUIElement2* mNameInput = nullptr;
    GUIElement2* mOkButton = nullptr;
    // Owned here. The name input only points to it, so it must outlive the input.
    GUIRenderFrame* mInputFrame = nullptr;
    // Set while the deletion is unanswered. It is never set together with mListing, and Delete
    // does nothing while either is.
    bool mDeleting = false;
    bool mListing = false;
};
DeleteCharacterScreenState gState;

// Takes at most one answer a call. Each answer clears the flag of the request it belongs to, and
// every branch but None either sets the next screen or starts the list request.
void Poll()
{
    std::string text;
    switch (CharacterScreens::PollReply(text))
    {
    case CharacterScreens::ReplyState::Arrived:
        gState.mDeleting = false;
        if (gState.mListing)
        {
            // The ids of the characters after the deleted one may have
            // changed (offline they follow the files), so the list is read
            // anew; without it the list as edited here stays.
            gState.mListing = false;
            if (gPlayerAccount == nullptr || !DeleteCharacterScreen::ReadListAfterDeletion(text, *gPlayerAccount))
                LogWarning("The character list after a deletion could not be read");
            gPendingScreen = gStartScreen;
            return;
        }
        // A refusal leaves the account's list as it was and leaves the screen with a general
        // message, not the server's text.
        if (!DeleteCharacterScreen::ReadDeleteReply(text))
        {
            LogWarning("The master server refused to delete the character");
            gStartScreenEntry.mReplyText.clear();
            CharacterScreens::LeaveWithMessage(Language::Translate("game.ui.dataReadError"));
            return;
        }
        else if (gPlayerAccount != nullptr)
        {
            std::vector<CharacterEntry>& characters = gPlayerAccount->mCharacters;
            auto found = std::find_if(characters.begin(), characters.end(),
                                      [](const CharacterEntry& entry)
                                      { return unsigned(entry.mId) == gStartScreenEntry.mCharacterId; });
            // An entry that is not found is no error, as the list is asked for again in any case.
            if (found != characters.end())
                characters.erase(found);
        }
        gStartScreenEntry.mReplyText.clear();
        // False means that no request is under way, so no answer would come to end the screen; it
        // goes to the start screen with the list as edited above.
        gState.mListing = CharacterScreens::RequestCharacterList();
        if (!gState.mListing)
            gPendingScreen = gStartScreen;
        return;
    case CharacterScreens::ReplyState::Failed:
        gState.mDeleting = false;
        // Here the character is already deleted and only the list is missing, so the failure is
        // logged and not shown as a failed deletion.
        if (gState.mListing)
        {
            gState.mListing = false;
            LogWarning("The character list after a deletion could not be fetched: %s", text.c_str());
            gPendingScreen = gStartScreen;
            return;
        }
        LogWarning("The character could not be deleted: %s", text.c_str());
        CharacterScreens::LeaveWithMessage(text);
        return;
    case CharacterScreens::ReplyState::None:
        break;
    }
}

// Needs all five elements, so Enter calls it last; Frame repeats it to follow the window's size.
// 215 is half of kTextWidth and 75 half the OK button's 150, which keeps them centred.
void Layout()
{
    const float w = float(gApplication.mClientWidth);
    const float h = float(gApplication.mClientHeight);
    gState.mHeadline->MoveTo(w / 2.0f - 215.0f, h / 2.0f - 155.0f);
    CenterTextHorizontally(static_cast<GUIText*>(gState.mHeadline));
    gState.mHowTo->MoveTo(w / 2.0f - 215.0f, h / 2.0f - 55.0f);
    gState.mNameInput->MoveTo(w / 2.0f - 110.0f, h / 2.0f - 15.0f);
    gState.mOkButton->MoveTo(w / 2.0f - 75.0f, h / 2.0f + 20.0f);
    gState.mBackButton->MoveTo(w / 2.0f - 75.0f, h - 50.0f);
}
} // namespace

namespace DeleteCharacterScreen
{
// Only the word decides, in capitals or not: any text without it, even an empty one, counts as a
// deletion.
bool ReadDeleteReply(const std::string& text)
{
    return String(text.c_str()).FindNoCase("error") < 0;
}

bool ReadListAfterDeletion(const std::string& text, PlayerAccount& account)
{
    XMLDocument reply;
    // Both tests come before the account is touched, and the root's name is only looked at once
    // the text has parsed.
    if (!reply.ParseText(text.c_str()) || String(reply.GetName()).FindNoCase("error") >= 0)
        return false;
    CharacterScreens::ReadCharacterList(reply, account);
    return true;
}

void Enter()
{
    CharacterScreens::DropOtherRequests();
    CharacterReply reply;
    // The character comes from the reply text kept in gStartScreenEntry. If that yields no name,
    // the screen still opens but Delete refuses to send.
    CharacterScreens::ReadCharacterReply(gStartScreenEntry.mReplyText.c_str(), reply);
    gState.mCharacterName = reply.mName;
    gState.mTitle = std::string(Language::Translate("deleteCharacterScreen.top")) + " " + reply.mName;
    gState.mDeleting = false;
    gState.mListing = false;
    EnterFrontEndScreen();
    GUIManager2* gui = gGlobalState.guiManager;
    gState.mBackButton = CreateBackButton(OnBack);
    gState.mHeadline = CharacterScreens::MakeText(
        gClientFonts.mHugeFont,
        std::string("|cffffcc00") + Language::Translate("deleteCharacterScreen.deleteCharacter"), kTextWidth);
    gState.mHowTo = CharacterScreens::MakeText(gClientFonts.mSmallFont,
                                               Language::Translate("deleteCharacterScreen.description"), kTextWidth);
    gState.mInputFrame = new GUIRenderFrame(gApplication.mDevice);
    gState.mInputFrame->FromFile("system/input.xml");
    GUIInput* input = new GUIInput(gui, "deleteCharacterScreenMembers.nameInput", Rect(0, 0, 210, 20), nullptr);
    input->mFrame = gState.mInputFrame;
    input->mFont = gClientFonts.mFont;
    input->mKeyboard = gApplication.mKeyboard;
    input->SetMaxLength(30);
    input->mTextOffsetX = 2.0f;
    input->mTextOffsetY = 2.0f;
    gState.mNameInput = input;
    // The player can type the name without clicking the field first.
    gui->Focus(input);
    Rect rect(0, 0, 150, 0);
    GUIButton* ok = CreateButton(Language::Translate("ok"), rect, nullptr);
    ok->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { Delete(); });
    gState.mOkButton = ok;
    Layout();
}

void Delete()
{
    MasterServerConnection* master = gClient.mMasterServer;
    // One request at a time: a second click or Enter key during the wait is ignored without a
    // sound.
    if (gState.mDeleting || gState.mListing || master == nullptr || master->IsBusy())
        return;
    // The comparison is exact, so "anna" does not match "Anna". The test for an empty name is
    // needed because an untouched field would otherwise equal it.
    if (gState.mCharacterName.empty() || gState.mCharacterName != GetNameInput()->GetText())
    {
        gGlobalState.guiManager->Focus(gState.mNameInput);
        InterfaceSounds::PlayNoMana();
        return;
    }
    // Set only if the command was really sent; after a failed send the player can try again.
    gState.mDeleting = CharacterScreens::SendCharacterCommand("deleteCharacter", "id", {});
}

void OnBack()
{
    gStartScreenEntry.mReplyText.clear();
    gPendingScreen = &kViewCharacterScreen;
}

void Frame()
{
    // Comes before the drawing test so that answers are taken even while nothing can be drawn. If
    // it chose a new screen, the rest of the frame, input included, is skipped.
    Poll();
    if (gPendingScreen != nullptr || !FrontEndFrameCanDraw())
        return;
    FrontEndGuiInput();
    if (FrontEndQuitAndBackKeys(OnBack))
        return;
    if (Keyboard* keyboard = gApplication.mKeyboard; keyboard != nullptr && keyboard->WasKeyPressed(kEnter))
        Delete();
    FrontEndScreenshotKey();
    Layout();
    DrawFrontEndFrame(gState.mTitle.c_str());
}

void Leave()
{
    for (GUIElement2** element :
         {&gState.mBackButton, &gState.mHeadline, &gState.mHowTo, &gState.mNameInput, &gState.mOkButton})
        DestroyElement(*element);
    // After the loop, because the name input pointed to this frame until it was destroyed.
    delete gState.mInputFrame;
    gState.mInputFrame = nullptr;
}

GUIElement2* GetOkButton()
{
    return gState.mOkButton;
}

GUIInput* GetNameInput()
{
    // The cast holds because Enter puts nothing but a GUIInput in this field.
    return static_cast<GUIInput*>(gState.mNameInput);
}

const std::string& GetCharacterName()
{
    return gState.mCharacterName;
}
} // namespace DeleteCharacterScreen
