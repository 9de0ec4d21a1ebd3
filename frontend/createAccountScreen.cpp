/*
 * Drives the account form as a small state machine held in one file-wide state. Submit checks the
 * inputs, swaps the form for a waiting box and sends createAccount; the polling at the top of each
 * frame then turns a good answer into a playerLogin request, and hands the answer to that one to
 * the login screen. Every failure on the way goes through one function that ends the waiting and
 * opens the error box, whose OK brings the form back. Enter builds the widgets and Leave destroys
 * them, so the other functions check for null where they may run without them.
 */
#include "frontend/createAccountScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/screen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/loginScreen.h"
#include "frontend/playerAccount.h"
#include "interface/guiFrameBox.h"
#include "interface/interfaceSounds.h"
#include "interface/layoutText.h"
#include "masterserver/masterServerConnection.h"
#include "masterserver/masterServerQuery.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiCheckBox.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "util/log.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

#include <string>
#include <vector>

const Screen kCreateAccountScreen = {CreateAccountScreen::Enter, CreateAccountScreen::Frame, CreateAccountScreen::Leave,
                                     nullptr, nullptr};

namespace
{
// This is a character code, compared with the typed character of a GUI event; the four key
// constants after it are key numbers passed to Keyboard.
constexpr unsigned kTabCharacter = 9;
constexpr int kEnter = 28;
constexpr int kNumpadEnter = 156;
constexpr int kLeftShift = 42;
constexpr int kF10 = 68;
// Counted with std::string::size on the input's text. Together with the input limit of 20 it
// accepts passwords of 6 to 20.
constexpr int kMinimumPasswordLength = 6;

// A label with its input and its hint; the label is their parent.
struct LabeledInput
{
    GUIText* mLabel = nullptr;
    GUIInput* mInput = nullptr;
    GUIText* mHint = nullptr;
};

// The widgets and the progress of the submission. The callbacks capture nothing and reach the
// screen through the one instance of this.
struct CreateAccountScreenState
{
    GUIFrameBox* mBox = nullptr;
    std::string mStatusText;
    // User name, nickname, password, confirmation: the order Tab walks.
    LabeledInput mRows[4];
    GUIText* mNewsletterText = nullptr;
    GUICheckBox* mNewsletterCheckBox = nullptr;
    GUIFrameBox* mCreatingBox = nullptr;
    GUIText* mCreatingText = nullptr;
    GUIFrameBox* mErrorBox = nullptr;
    GUIText* mErrorText = nullptr;
    GUIButton* mErrorOk = nullptr;
    GUIButton* mBackButton = nullptr;
    GUIButton* mSubmitButton = nullptr;
    GUIText* mHeadline = nullptr;
    // Also tells whether the error box is open: ShowError never leaves it empty and OnErrorOk
    // clears it, and HandleKeys chooses what Enter does by it.
    std::string mShownError;
    // A createAccount request, then the login that follows it, is outstanding.
    bool mCreating = false;
    // Never true together with mCreating: Submit sets that one and clears this, and the answer to
    // createAccount swaps them.
    bool mLoggingIn = false;
    // The inputs of the last submission: the login uses them.
    std::string mUsername;
    // Held between the two requests, because the login is built only after createAccount was
    // answered. SendLogin and Leave clear it.
    std::string mPassword;
};
CreateAccountScreenState gState;

// The values index mRows and are also what GetFocusedInput returns, so the order here, in the
// table in Enter and in SetInputs must stay the same.
enum Row
{
    kUsername = 0,
    kNickname = 1,
    kPassword = 2,
    kConfirmation = 3,
};

void FocusRow(Row row);

// Makes a box without a parent at the origin; Layout puts it in place. The width and height given
// here are the ones Layout halves to centre it, so the two change together.
GUIFrameBox* MakeBox(GUIManager2* gui, const char* name, float width, float height)
{
    GUIFrameBox* box = new GUIFrameBox(gui, name, Rect(0.0f, 0.0f, width, height), nullptr);
    box->mFrame = new GUIRenderFrame(gApplication.mDevice);
    box->mFrame->FromFile("system/frontEndBox.xml");
    return box;
}

// Builds one form row with everything hung on the label, so that Layout has to move only the
// label. The offsets set here are therefore relative to it.
LabeledInput CreateLabeledInput(const char* labelText, const char* hintText, unsigned maxLength, GUIElement2* parent)
{
    GUIManager2* gui = gGlobalState.guiManager;
    LabeledInput row;
    row.mLabel = new GUIText(gui, "", Rect(0.0f, 0.0f, 0.0f, 0.0f), parent);
    row.mLabel->SetFont(gClientFonts.mFont);
    row.mLabel->SetText(labelText);
    row.mHint = new GUIText(gui, "", Rect(0.0f, 0.0f, 0.0f, 0.0f), row.mLabel);
    row.mHint->SetFont(gClientFonts.mSmallFont);
    row.mHint->SetText(hintText);
    // The input begins 200 to the right of the label and is 210 wide, so it ends at 410 and the
    // hint starts 10 after it.
    row.mHint->MoveBy(420.0f, 0.0f);
    row.mInput = new GUIInput(gui, "inputInput", Rect(0.0f, 0.0f, 210.0f, 20.0f), row.mLabel);
    // Each input owns its frame.
    row.mInput->mFrame = new GUIRenderFrame(gApplication.mDevice);
    row.mInput->mFrame->FromFile("system/input.xml");
    row.mInput->mFont = gClientFonts.mFont;
    row.mInput->mKeyboard = gApplication.mKeyboard;
    row.mInput->SetMaxLength(maxLength);
    row.mInput->mTextOffsetX = 2.0f;
    row.mInput->mTextOffsetY = 2.0f;
    row.mInput->MoveBy(200.0f, 0.0f);
    // Tab comes in the typed characters, in the order it was typed: what
    // follows it in the same frame belongs to the next input.
    row.mInput->SetCallback(GUIEventType::Character,
                            [](GUIElement2*, GUIEvent* event)
                            {
                                const int focused = CreateAccountScreen::GetFocusedInput();
                                if (event == nullptr || event->mCharacter != kTabCharacter || focused < 0)
                                    return;
                                const Keyboard* keyboard = gApplication.mKeyboard;
                                // Adding 3 modulo 4 is one step back without a negative number:
                                // from row 0 with Shift, (0 + 3) % 4 = 3, the confirmation.
                                // Forward from row 3, (3 + 1) % 4 = 0, the user name.
                                const int step = keyboard != nullptr && keyboard->IsKeyDown(kLeftShift) ? 3 : 1;
                                FocusRow(Row((focused + step) % 4));
                            });
    return row;
}

void DestroyRow(LabeledInput& row)
{
    if (row.mInput != nullptr)
    {
        // The frame is taken off the input before the input goes and is deleted after it, so the
        // input never holds a pointer to a deleted frame. The label goes last, as it is the parent
        // of the other two.
        GUIRenderFrame* frame = row.mInput->mFrame;
        row.mInput->mFrame = nullptr;
        DestroyElement(row.mInput);
        delete frame;
    }
    DestroyElement(row.mHint);
    DestroyElement(row.mLabel);
}

const char* InputText(Row row)
{
    // Never returns null, so callers can look at the first character or build a string without a
    // check. The text is still the input's own, which is why Submit copies what it keeps.
    GUIInput* input = gState.mRows[row].mInput;
    return input != nullptr && input->GetText() != nullptr ? input->GetText() : "";
}

void FocusRow(Row row)
{
    if (GUIManager2* gui = gGlobalState.guiManager; gui != nullptr && gState.mRows[row].mInput != nullptr)
        gui->Focus(gState.mRows[row].mInput);
}

void ShowForm(bool shown)
{
    // Only the box and the headline are switched, as the rows, the newsletter line and the submit
    // button are children of the box. The back button has no parent and is left alone.
    for (GUIElement2* element : {static_cast<GUIElement2*>(gState.mBox), static_cast<GUIElement2*>(gState.mHeadline)})
    {
        if (element == nullptr)
            continue;
        if (shown)
            element->Show();
        else
            element->Hide();
    }
}

void SetCreatingShown(bool shown)
{
    if (gState.mCreatingBox == nullptr)
        return;
    if (shown)
        gState.mCreatingBox->Show();
    else
        gState.mCreatingBox->Hide();
}

void Fail(const char* text)
{
    // Both flags are cleared before the error is shown, so the next submission starts from a clean
    // state whichever of the two requests failed. The form stays hidden until the error's OK.
    gState.mCreating = false;
    gState.mLoggingIn = false;
    SetCreatingShown(false);
    CreateAccountScreen::ShowError(text);
}

void SendLogin()
{
    // Needs a connection that is not null and has been reset after the previous answer;
    // PollMasterServer sees to both before it calls this.
    MasterServerConnection* master = gClient.mMasterServer;
    String query("command=playerLogin");
    // The chain stops at the first value that cannot be added, and the request is then not sent at
    // all.
    const bool encoded =
        AppendQueryValue(query, "username", gState.mUsername.c_str()) &&
        AppendQueryValue(query, "password", gState.mPassword.c_str()) &&
        AppendQueryValue(query, "languageCode", gSettings.mLanguageCode ? gSettings.mLanguageCode : "");
    // The password is kept only until its login is sent.
    gState.mPassword.clear();
    if (!encoded || !master->SendRequest(query.GetText(), nullptr))
        Fail(master->GetErrorText().GetText());
}

// The answers of the master server: true when the frame goes on.
bool PollMasterServer()
{
    MasterServerConnection* master = gClient.mMasterServer;
    // Without a connection or a request there is nothing to wait for, and the frame runs as usual.
    if (master == nullptr || !master->IsBusy())
        return true;
    if (master->IsDone())
    {
        // The answer is copied out of the connection first, so the text outlives the Reset calls
        // below.
        const std::string text = master->GetResponse().GetText();
        XMLDocument reply;
        const MasterReplyKind kind = ReadMasterReplyKind(text.c_str(), reply);
        if (kind == MasterReplyKind::NotXml)
        {
            // The log line names the new account, but this branch also takes an unreadable answer
            // to the login.
            LogWarning("The master server's answer to the new account is not XML");
            master->Reset();
            Fail(Language::Translate("invalidXMLResponse"));
            return false;
        }
        // Covers a refused account and a refused login alike; the server's own text is what the
        // player reads.
        if (kind == MasterReplyKind::Error)
        {
            master->Reset();
            Fail(reply.GetText());
            return false;
        }
        if (gState.mCreating)
        {
            // The connection is reset before SendLogin uses it for the second request. The flags
            // change first too, because SendLogin may call Fail, which must have the last word on
            // them.
            master->Reset();
            gState.mCreating = false;
            gState.mLoggingIn = true;
            SendLogin();
            return false;
        }
        if (gState.mLoggingIn)
        {
            // The same handler as for a login from the login screen, so what follows a login is
            // decided in one place. The frame ends here.
            gState.mLoggingIn = false;
            LoginScreen::OnLoginResponse(reply);
            master->Reset();
            return false;
        }
        // Neither flag is set, so this screen is not waiting for the answer: it is dropped and the
        // frame goes on.
        master->Reset();
        return true;
    }
    if (master->HasFailed())
    {
        // Copied before ResetAll, since the error text is asked from the connection that is about
        // to be reset.
        const std::string error = master->GetErrorText().GetText();
        master->ResetAll();
        Fail(error.c_str());
        return false;
    }
    // Still waiting. Frame stops on false, so no keys or clicks are read and the form cannot be
    // sent a second time meanwhile.
    return false;
}

void Layout()
{
    const float w = float(gApplication.mClientWidth);
    const float h = float(gApplication.mClientHeight);
    // Centred text is cut to a whole pixel across: at a width of 1024 and a text width of 301, 512
    // - 150.5 = 361.5 becomes 361.
    if (gState.mHeadline != nullptr)
        gState.mHeadline->MoveTo(float(int(w / 2.0f - gState.mHeadline->GetTextWidth() / 2.0f)), h / 2.0f - 240.0f);
    // Half of the box's 200 by 100. The waiting text is its child with a fixed offset and needs no
    // line here.
    if (gState.mCreatingBox != nullptr)
        gState.mCreatingBox->MoveTo(w / 2.0f - 100.0f, h / 2.0f - 50.0f);
    if (gState.mBackButton != nullptr)
        gState.mBackButton->MoveTo(w / 2.0f - 75.0f, h - 50.0f);
    if (gState.mErrorBox != nullptr)
        gState.mErrorBox->MoveTo(w / 2.0f - 150.0f, h / 2.0f - 120.0f);
    // Placed anew each time, unlike the OK button, because its width changes with the message. It
    // sits 30 below the top of the error box.
    if (gState.mErrorText != nullptr)
        gState.mErrorText->MoveTo(float(int(w / 2.0f - gState.mErrorText->GetTextWidth() / 2.0f)),
                                  h / 2.0f - 120.0f + 30.0f);
    // The box stands for the whole form: Enter makes the rows and the submit button right after
    // it, so the lines below use them without further checks.
    if (gState.mBox == nullptr)
        return;
    // 355 is half the box's width of 710. In a window of 1024 by 768 the box starts at 157, 204,
    // the rows lie at 247, 275, 303 and 331, the newsletter line at 359 and the submit button at
    // 382.
    const float left = w / 2.0f - 355.0f;
    const float top = h / 2.0f - 180.0f;
    gState.mBox->MoveTo(left, top);
    float y = top + 15.0f + 28.0f;
    for (LabeledInput& row : gState.mRows)
    {
        row.mLabel->MoveTo(left + 15.0f, y);
        y += 28.0f;
    }
    gState.mNewsletterText->MoveTo(left + 15.0f, y);
    gState.mSubmitButton->MoveTo(left + 15.0f, y + 23.0f);
}

void HandleKeys()
{
    Keyboard* keyboard = gApplication.mKeyboard;
    if (keyboard == nullptr)
        return;
    // F10 is answered first and returns, so an Enter pressed in the same frame does not also send
    // the form.
    if (keyboard->WasKeyPressed(kF10))
    {
        gPendingScreen = gLoginScreen;
        return;
    }
    // Enter does what the visible button would: it closes an open error box, or else submits.
    // Without the distinction it would submit the hidden form again under the error.
    if (keyboard->WasKeyPressed(kEnter) || keyboard->WasKeyPressed(kNumpadEnter))
    {
        if (!gState.mShownError.empty())
            CreateAccountScreen::OnErrorOk();
        else
            CreateAccountScreen::Submit();
    }
    FrontEndScreenshotKey();
}

void Draw()
{
    DrawFrontEndFrame(gState.mStatusText.c_str());
}
} // namespace

namespace CreateAccountScreen
{
void Enter()
{
    gState.mStatusText = Language::Translate("createAccount.top");
    gState.mShownError.clear();
    EnterFrontEndScreen();
    GUIManager2* gui = gGlobalState.guiManager;
    // Every widget stays null in this case; Layout, Submit and the accessors allow for that.
    if (gui == nullptr)
        return;

    Rect rect(0.0f, 0.0f, 150.0f, 0.0f);
    gState.mBackButton = CreateButton(Language::Translate("back"), rect, nullptr);
    gState.mBackButton->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnBack(); });

    gState.mBox = MakeBox(gui, "box", 710.0f, 400.0f);
    gState.mHeadline = new GUIText(gui, "headlineText", Rect(0.0f, 0.0f, 0.0f, 0.0f), nullptr);
    gState.mHeadline->SetFont(gClientFonts.mHugeFont);
    gState.mHeadline->SetText((std::string("|cffffcc00") + Language::Translate("createAccount.createAccount")).c_str());

    struct RowText
    {
        const char* mLabel;
        const char* mHint;
        unsigned mMaxLength;
        bool mMasked;
    };
    // In the order of Row, since the loop index becomes the row. The null hint marks a row without
    // one and must not reach Translate; the loop turns it into an empty text.
    const RowText rows[4] = {
        {"createAccount.username", "createAccount.usernameReq", 100, false},
        {"createAccount.nickname", "createAccount.nicknameReq", 100, false},
        {"createAccount.password", "createAccount.passwordReq", 20, true},
        {"createAccount.confirmPassword", nullptr, 20, true},
    };
    for (int i = 0; i < 4; ++i)
    {
        const std::string label = std::string(Language::Translate(rows[i].mLabel)) + " *";
        const std::string hint =
            rows[i].mHint != nullptr ? "(" + std::string(Language::Translate(rows[i].mHint)) + ")" : "";
        gState.mRows[i] = CreateLabeledInput(label.c_str(), hint.c_str(), rows[i].mMaxLength, gState.mBox);
        gState.mRows[i].mInput->SetPasswordMode(rows[i].mMasked);
    }
    // Possible only now that the rows are stored in gState, where FocusRow looks for the input.
    FocusRow(kUsername);

    gState.mNewsletterText = new GUIText(gui, "", Rect(0.0f, 0.0f, 0.0f, 0.0f), gState.mBox);
    gState.mNewsletterText->SetFont(gClientFonts.mFont);
    gState.mNewsletterText->SetText(Language::Translate("createAccount.newsletter"));
    gState.mNewsletterCheckBox = CreateCheckBox("", gState.mNewsletterText);
    gState.mNewsletterCheckBox->SetChecked(true);
    // 200 to the right of its text, which puts the check box in line with the inputs above.
    gState.mNewsletterCheckBox->MoveBy(200.0f, -1.0f);

    rect = Rect(0.0f, 0.0f, 220.0f, 0.0f);
    gState.mSubmitButton = CreateButton(Language::Translate("createAccount.submit"), rect, gState.mBox);
    gState.mSubmitButton->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { Submit(); });

    gState.mCreatingBox = MakeBox(gui, "creatingBox", 200.0f, 100.0f);
    // The waiting and error boxes are made once and hidden; later they are only shown and hidden,
    // so submitting creates no widgets.
    gState.mCreatingBox->Hide();
    gState.mCreatingText = new GUIText(gui, "Creating", Rect(0.0f, 0.0f, 0.0f, 0.0f), gState.mCreatingBox);
    gState.mCreatingText->SetFont(gClientFonts.mChatFont);
    gState.mCreatingText->SetText((std::string("|cffffcc00") + Language::Translate("createAccount.creating")).c_str());
    gState.mCreatingText->MoveBy(55.0f, 38.0f);

    gState.mErrorBox = MakeBox(gui, "errorBox", 300.0f, 200.0f);
    gState.mErrorBox->Hide();
    gState.mErrorText = new GUIText(gui, "error", Rect(0.0f, 0.0f, 0.0f, 0.0f), gState.mErrorBox);
    gState.mErrorText->SetFont(gClientFonts.mChatFont);
    gState.mErrorText->SetText("|cffff0000Error...");
    rect = Rect(0.0f, 0.0f, 100.0f, 0.0f);
    gState.mErrorOk = CreateButton(Language::Translate("ok"), rect, gState.mErrorBox);
    // The button is 100 wide in a box of 300, so an offset of 100 centres it.
    gState.mErrorOk->MoveBy(100.0f, 140.0f);
    gState.mErrorOk->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnErrorOk(); });
    Layout();
}

void Frame()
{
    // Comes before everything else: an answer may open the error box, send the login or choose
    // another screen, and the rest of the frame is skipped then.
    if (!PollMasterServer())
        return;
    // A longer frame counts as a tenth of a second: 0.25 becomes 0.1.
    if (gApplication.mLastFrameTime > 0.1f)
        gApplication.mLastFrameTime = 0.1f;
    // Done before the GUI input, so that clicks are tested against positions that fit the present
    // window size.
    Layout();
    FrontEndGuiInput();
    // A click on the back button has chosen a screen by now, and the keys must not submit the form
    // on the way out.
    if (gPendingScreen == nullptr)
        HandleKeys();
    if (!FrontEndFrameCanDraw())
        return;
    Draw();
}

void Leave()
{
    // Children are destroyed before their parents throughout: the check box before its text, the
    // texts and the OK button before their boxes, the form's box last.
    for (LabeledInput& row : gState.mRows)
        DestroyRow(row);
    DestroyElement(gState.mNewsletterCheckBox);
    DestroyElement(gState.mNewsletterText);
    DestroyElement(gState.mCreatingText);
    DestroyElement(gState.mCreatingBox);
    DestroyElement(gState.mErrorText);
    DestroyElement(gState.mErrorOk);
    DestroyElement(gState.mErrorBox);
    DestroyElement(gState.mBackButton);
    DestroyElement(gState.mSubmitButton);
    DestroyElement(gState.mHeadline);
    DestroyElement(gState.mBox);
    gState.mShownError.clear();
    gState.mPassword.clear();
}

void Submit()
{
    struct Check
    {
        bool mFails;
        const char* mMessage;
        Row mFocus;
    };
    // Copied, so that the length check, the comparison and the query all work on the same value.
    const std::string password = InputText(kPassword);
    const std::string confirmation = InputText(kConfirmation);
    // The first failing check is the only one reported, so the order matters: an empty password is
    // called missing, not too short, and "abc" with "abd" is reported as too short before the
    // mismatch is.
    const Check checks[] = {
        {InputText(kUsername)[0] == '\0', "createAccount.usernameRequired", kUsername},
        {InputText(kNickname)[0] == '\0', "createAccount.nicknameRequired", kNickname},
        {password.empty(), "createAccount.passwordRequired", kPassword},
        {confirmation.empty(), "createAccount.confirmPasswordRequired", kConfirmation},
        {password.size() < size_t(kMinimumPasswordLength), "createAccount.passwordLength", kPassword},
        {password != confirmation, "createAccount.passwordNoMatch", kConfirmation},
    };
    for (const Check& check : checks)
    {
        if (check.mFails)
        {
            ShowError(Language::Translate(check.mMessage));
            FocusRow(check.mFocus);
            return;
        }
    }
    MasterServerConnection* master = gClient.mMasterServer;
    if (master == nullptr)
        return;
    // The query is built completely before anything is changed, so a value that cannot be encoded
    // leaves the accounts and settings as they were.
    String query("command=createAccount");
    const bool encoded =
        AppendQueryValue(query, "username", InputText(kUsername)) &&
        AppendQueryValue(query, "nickname", InputText(kNickname)) &&
        AppendQueryValue(query, "password", password.c_str()) &&
        AppendQueryValue(query, "newsletter",
                         gState.mNewsletterCheckBox != nullptr && gState.mNewsletterCheckBox->IsChecked() ? "true"
                                                                                                          : "false") &&
        AppendQueryValue(query, "languageCode", gSettings.mLanguageCode ? gSettings.mLanguageCode : "");
    if (!encoded)
    {
        // Control characters cannot be part of a name or a password.
        ShowError(Language::Translate("loginScreen.invalidCharacters"));
        return;
    }
    ShowForm(false);
    SetCreatingShown(true);
    gState.mUsername = InputText(kUsername);
    gState.mPassword = password;
    // The previous accounts are replaced before the request goes out, not when it succeeds.
    // Pointers to the old objects held elsewhere end here.
    delete gPlayerAccount;
    gPlayerAccount = new PlayerAccount();
    gPlayerAccount->mUsername = gState.mUsername;
    delete gClient.mPlayer;
    gClient.mPlayer = new SessionAccount();
    Settings::SetText(gSettings.mPlayerName, gState.mUsername.c_str());
    // A request still under way is cancelled, so its answer cannot be taken for the one to
    // createAccount.
    if (master->IsBusy())
        master->Cancel();
    // Set before sending, because Fail clears it when the request cannot be sent.
    gState.mCreating = true;
    gState.mLoggingIn = false;
    if (!master->SendRequest(query.GetText(), nullptr))
        Fail(master->GetErrorText().GetText());
}

void ShowError(const char* text)
{
    ShowForm(false);
    gState.mShownError = text != nullptr && text[0] != '\0' ? text : "Error...";
    String wrapped;
    if (gClientFonts.mSmallFont != nullptr)
    {
        std::vector<LayoutWord> words;
        // Breaks the message into lines at a width of 180, so it fits the box of 300. Without the
        // font nothing can be measured and the text is used unbroken.
        LayoutText(words, gClientFonts.mSmallFont, 180.0f, gState.mShownError.c_str(), wrapped);
    }
    else
        wrapped.Set(gState.mShownError.c_str());
    if (gState.mErrorText != nullptr)
        gState.mErrorText->SetText((std::string("|cffff0000") + wrapped.GetText()).c_str());
    if (gState.mErrorBox != nullptr)
        gState.mErrorBox->Show();
    // The new message has a new width, so the text is centred again at once.
    Layout();
}

void OnErrorOk()
{
    // Clearing the text is what marks the box as closed, so the next Enter submits again. The
    // inputs keep what was typed.
    gState.mShownError.clear();
    if (gState.mErrorBox != nullptr)
        gState.mErrorBox->Hide();
    ShowForm(true);
}

void OnBack()
{
    gPendingScreen = gLoginScreen;
}

void SetInputs(const char* username, const char* nickname, const char* password, const char* confirmation)
{
    const char* texts[4] = {username, nickname, password, confirmation};
    for (int i = 0; i < 4; ++i)
        if (gState.mRows[i].mInput != nullptr)
            gState.mRows[i].mInput->SetText(texts[i]);
}

void SetNewsletter(bool on)
{
    if (gState.mNewsletterCheckBox != nullptr)
        gState.mNewsletterCheckBox->SetChecked(on);
}

const char* GetShownError()
{
    return gState.mShownError.c_str();
}

int GetFocusedInput()
{
    GUIManager2* gui = gGlobalState.guiManager;
    if (gui == nullptr)
        return -1;
    // The focus may be on a widget outside the four rows, or on none; both give -1, which the Tab
    // callback ignores.
    for (int i = 0; i < 4; ++i)
        if (gState.mRows[i].mInput != nullptr && gui->GetFocus() == gState.mRows[i].mInput)
            return i;
    return -1;
}

const char* GetInputText(int row)
{
    // A row outside 0 to 3 gives an empty text and never indexes mRows.
    return row >= 0 && row < 4 ? InputText(Row(row)) : "";
}
} // namespace CreateAccountScreen
