/*
 * Builds the login form, sends its contents as a query and turns the reply into an account.
 * SendLogin starts an attempt and returns at once; PollMasterServer, run from Frame, later finds
 * the reply or the error and passes it to OnLoginResponse or ReportLoginFailure. The functions
 * share gState, whose form elements are made by Enter and destroyed by Leave, while the error text
 * and the command-line flag outlast the form. Changing screens is a request through
 * gPendingScreen, and Frame stops early once one is pending. Frame also reads the command line
 * once, which can log in without a user.
 */
#include "frontend/loginScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/clientTextures.h"
#include "client/screen.h"
#include "frontend/alphaFade.h"
#include "frontend/createAccountScreen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/playerAccount.h"
#include "interface/guiFrameBox.h"
#include "interface/interfaceSounds.h"
#include "masterserver/masterServerConnection.h"
#include "masterserver/masterServerQuery.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/webPage.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "util/log.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

#include <cstdlib>
#include <cstring>
#include <string>

const Screen kLoginScreen = {LoginScreen::Enter, LoginScreen::Frame, LoginScreen::Leave, nullptr, nullptr, true};

namespace
{
// The key codes here are compared with the keyboard's state, whereas kTabCharacter is a character
// code as it arrives in a Character event. The two kinds are not interchangeable.
constexpr int kEscape = 1;
constexpr unsigned kTabCharacter = 9;
constexpr int kEnter = 28;
constexpr int kLeftAlt = 56;
constexpr int kNumpadEnter = 156;

struct LoginScreenState
{
    GUIFrameBox* mLoginBox = nullptr;
    GUIText* mUsernameLabel = nullptr;
    GUIText* mPasswordLabel = nullptr;
    GUIText* mErrorText = nullptr;
    GUIButton* mLoginButton = nullptr;
    GUIInput* mUsernameInput = nullptr;
    GUIInput* mPasswordInput = nullptr;
    // Create an account, lost password, support: in a row along the bottom.
    GUIButton* mLinks[3] = {};
    // Each fade holds a pointer to the colour of the link with the same index, so it must be reset
    // when that link is destroyed.
    AlphaFade mLinkFades[3];
    // One frame for both inputs, owned here.
    GUIRenderFrame* mInputFrame = nullptr;
    std::string mStatusText;
    std::string mContactingText;
    // Kept without the colour prefix, and kept when the form is destroyed, so that Enter can show
    // the last failure again.
    std::string mError;
    // Set on the first Frame and not cleared again: coming back to this screen later does not
    // repeat the login from the command line.
    bool mCommandLineRead = false;
    // The login in flight was started by the command line with the password
    // from the environment: perhaps nobody is there to read the form.
    bool mUnattended = false;
};
LoginScreenState gState;

// Works without a form too: the text is stored and reaches the screen when Enter makes mErrorText.
// Null counts as no error.
void SetError(const char* text)
{
    gState.mError = text != nullptr ? text : "";
    if (gState.mErrorText != nullptr)
        gState.mErrorText->SetText(("|cffff0000" + gState.mError).c_str());
}

// The label becomes a child of mLoginBox, so the box must exist first. Its rectangle is left empty
// because Layout gives it its place.
GUIText* MakeLabel(GUIManager2* gui, const char* name, const char* key)
{
    GUIText* label = new GUIText(gui, name, Rect(0, 0, 0, 0), gState.mLoginBox);
    label->SetFont(gClientFonts.mChatFont);
    label->SetText((std::string("|cffffcc00") + Language::Translate(key)).c_str());
    return label;
}

// Needs mLoginBox and mInputFrame to be set. Both inputs point to the same frame, so it has to
// outlive them; Leave deletes it after both are gone.
GUIInput* MakeInput(GUIManager2* gui, unsigned maxLength, bool password)
{
    GUIInput* input = new GUIInput(gui, "", Rect(0, 0, 210, 20), gState.mLoginBox);
    input->mFrame = gState.mInputFrame;
    input->mFont = gClientFonts.mFont;
    input->mKeyboard = gApplication.mKeyboard;
    input->SetMaxLength(maxLength);
    input->mTextOffsetX = 2.0f;
    input->mTextOffsetY = 2.0f;
    input->SetPasswordMode(password);
    // Tab comes in the typed characters, in the order it was typed: what
    // follows it in the same frame belongs to the other input.
    input->SetCallback(GUIEventType::Character,
                       [](GUIElement2* element, GUIEvent* event)
                       {
                           const Keyboard* keyboard = gApplication.mKeyboard;
                           // A Tab typed with the left Alt key held belongs to the desktop's
                           // window switching and must not move the focus. With no keyboard object
                           // the Alt test is skipped and Tab still works.
                           if (event == nullptr || event->mCharacter != kTabCharacter ||
                               (keyboard != nullptr && keyboard->IsKeyDown(kLeftAlt)))
                               return;
                           GUIManager2* gui = gGlobalState.guiManager;
                           gui->Focus(element == gState.mUsernameInput ? gState.mPasswordInput : gState.mUsernameInput);
                       });
    return input;
}

// Runs from Enter and again on each frame that gets that far, so the form follows a change of the
// window's size. The one test of mLoginBox stands for the labels, inputs and login button as well,
// as Enter makes them together.
void Layout()
{
    if (gState.mLoginBox == nullptr)
        return;
    const float width = float(gApplication.mClientWidth);
    const float height = float(gApplication.mClientHeight);
    const float left = width / 2.0f - 140.0f;
    const float top = height / 2.0f;
    // The box goes first and its contents are then given absolute positions. In a 1024 by 768
    // window left is 372 and top is 384, which puts the user name's label at 395, 409 and its
    // input at 395, 429.
    gState.mLoginBox->MoveTo(left, top);
    gState.mUsernameLabel->MoveTo(left + 23.0f, top + 25.0f);
    gState.mUsernameInput->MoveTo(left + 23.0f, top + 45.0f);
    gState.mPasswordLabel->MoveTo(left + 23.0f, top + 75.0f);
    gState.mPasswordInput->MoveTo(left + 23.0f, top + 95.0f);
    gState.mLoginButton->MoveTo(left + 53.0f, top + 126.0f);
    // Centred on the box, whose half width is 130: a text 100 wide starts at left + 80. It is
    // measured anew each time, as SetError can change it. At top + 201 it lies just below the box,
    // which is 190 high.
    gState.mErrorText->MoveTo(left + 130.0f - gState.mErrorText->GetTextWidth() / 2.0f, top + 201.0f);
    // The widths asked for in Enter add up to 540, so starting 270 left of the middle centres the
    // row. In a window 1024 wide the links start at 242, 452 and 632.
    float x = width / 2.0f - 270.0f;
    for (GUIButton* link : gState.mLinks)
    {
        if (link == nullptr)
            continue;
        link->MoveTo(x, height - 50.0f);
        x += link->GetRect().GetWidth();
    }
}

// The form shows why a login failed; the log tells whoever started the
// program, and a host without a window, where nobody can try again, ends.
void ReportLoginFailure(const char* reason)
{
    SetError(reason);
    // SendLogin replaces the account before it sends anything, so this is the name of the attempt
    // that failed, not of an earlier login.
    const char* name = gPlayerAccount != nullptr ? gPlayerAccount->mUsername.c_str() : "";
    if (gSettings.mLocalMode)
        LogError("The login as \"%s\" failed: %s", name, reason != nullptr ? reason : "");
    else
        LogError("The login as \"%s\" at the master server %s:%u failed: %s", name,
                 gSettings.mMasterServerHost != nullptr ? gSettings.mMasterServerHost : "", gSettings.mMasterServerPort,
                 reason != nullptr ? reason : "");
    // The flag is taken and cleared first: it covers one attempt, and a later failure of a login
    // made by hand must not end the program.
    const bool unattended = gState.mUnattended;
    gState.mUnattended = false;
    if (unattended && gSettings.mNoDeviceMode)
    {
        LogFatal("Without a window nobody can log in again; the program ends");
        gApplication.Quit(1);
    }
}

// The page opens in the desktop's browser; the game steps out of its way.
void OpenPageAndMinimize(const std::string& url)
{
    // If the page could not be opened the game stays in view instead of disappearing with nothing
    // to show for it.
    if (OpenWebPage(url.c_str()))
        gApplication.Minimize();
}

// Takes the outcome of the attempt SendLogin started, and does nothing while none is outstanding.
// A finished or failed request still counts as busy until it is reset; without the reset the same
// outcome would be handled again on the next frame.
void PollMasterServer()
{
    MasterServerConnection* master = gClient.mMasterServer;
    if (master == nullptr || !master->IsBusy())
        return;
    if (master->IsDone())
    {
        // Copied before Reset, so that parsing does not depend on what the connection keeps of the
        // response.
        const std::string text = master->GetResponse().GetText();
        master->Reset();
        XMLDocument reply;
        if (!reply.ParseText(text.c_str()))
        {
            LogWarning("The master server's login reply is not XML");
            ReportLoginFailure(Language::Translate("loginScreen.invalidXML"));
            return;
        }
        // The name of the root element decides. A root called "success" carries the account; under
        // any other name the root's text is taken as the reason and shown to the player.
        if (std::strcmp(reply.GetName(), "success") == 0)
        {
            // The unattended attempt is over. Left set, the flag would make a later failed login
            // end a program without a window.
            gState.mUnattended = false;
            LoginScreen::OnLoginResponse(reply);
        }
        else
            ReportLoginFailure(reply.GetText());
    }
    else if (master->HasFailed())
    {
        // Copied before ResetAll for the same reason as the reply's text: the report needs it
        // after the connection is reset.
        const std::string error = master->GetErrorText().GetText();
        master->ResetAll();
        ReportLoginFailure(error.c_str());
    }
}

void HandleKeys()
{
    Keyboard* keyboard = gApplication.mKeyboard;
    if (keyboard == nullptr)
        return;
    if (keyboard->WasKeyPressed(kEscape))
        RequestQuit();
    // Enter works wherever the focus is. Pressed during an attempt it starts over, since SendLogin
    // cancels the outstanding request.
    if (keyboard->WasKeyPressed(kEnter) || keyboard->WasKeyPressed(kNumpadEnter))
        LoginScreen::SendLogin();
    FrontEndScreenshotKey();
}

void Draw()
{
    if (!BeginFrontEndScene())
        return;
    gFrontEndBackground.Draw();
    FrontEndMessageBox::Show(true, gState.mStatusText.c_str());
    FrontEndBottomBar::Show(true);
    DrawTitleLogo();
    RenderFrontEndGui();
    Device3D* device = gApplication.mDevice;
    // The notice is drawn directly after the GUI and is seen just while a request is outstanding.
    // The casts to int drop the fraction of a pixel: in a window 1025 wide, 392.5 becomes 392.
    if (gClient.mMasterServer != nullptr && gClient.mMasterServer->IsBusy() && gClientFonts.mChatFont != nullptr)
        RenderString2(device, gClientFonts.mChatFont, float(int(gApplication.mClientWidth / 2.0f - 120.0f)),
                      float(int(gApplication.mClientHeight / 2.0f + 200.0f)), gState.mContactingText.c_str());
    PresentFrontEndScene();
}
} // namespace

namespace LoginScreen
{
void Enter()
{
    gState.mContactingText = std::string("|cFFFFCC00") + Language::Translate("loginScreen.contactingMaster");
    gState.mStatusText = Language::Translate("loginScreen.top");
    EnterFrontEndScreen();

    GUIManager2* gui = gGlobalState.guiManager;
    // Without a GUI no form is made. Layout, SendLogin and TakeCommandLine test for that and
    // return.
    if (gui == nullptr)
        return;
    // Made before the labels, inputs and login button, which take it as their parent.
    gState.mLoginBox = new GUIFrameBox(gui, "loginBox", Rect(0, 0, 260, 190), nullptr);
    gState.mLoginBox->mFrame = new GUIRenderFrame(gApplication.mDevice);
    gState.mLoginBox->mFrame->FromFile("system/frontEndBox.xml");
    gState.mUsernameLabel = MakeLabel(gui, "loginScreenMembers.usernameText", "loginScreen.username");
    gState.mPasswordLabel = MakeLabel(gui, "loginScreenMembers.passwordText", "loginScreen.password");
    gState.mErrorText = new GUIText(gui, "loginErrorMessageText", Rect(0, 0, 0, 0), gState.mLoginBox);
    gState.mErrorText->SetFont(gClientFonts.mChatFont);
    // Hands the stored text to the new mErrorText. The string is assigned from its own buffer
    // here, which std::string allows.
    SetError(gState.mError.c_str());
    gState.mInputFrame = new GUIRenderFrame(gApplication.mDevice);
    gState.mInputFrame->FromFile("system/input.xml");
    gState.mUsernameInput = MakeInput(gui, 255, false);
    // SendLogin stores the name of each attempt in this setting, so the form opens with the last
    // one tried, whether or not that login succeeded.
    gState.mUsernameInput->SetText(gSettings.mPlayerName != nullptr ? gSettings.mPlayerName : "");
    gState.mPasswordInput = MakeInput(gui, 20, true);

    GUIButton* button = new GUIButton(gui, "Login", Rect(0, 0, 150, 42), gState.mLoginBox);
    GUIRenderFrame* frame = new GUIRenderFrame(gApplication.mDevice);
    frame->FromFile("system/buttonSelected.xml");
    button->SetFrame(frame, true);
    button->mFont = gClientFonts.mChatFont;
    button->SetText(Language::Translate("loginScreen.loginButton"));
    button->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { SendLogin(); });
    button->SetCallback(GUIEventType::MouseDown, ButtonClickSound);
    button->SetCallback(GUIEventType::MouseOver, ButtonMouseOver);
    button->SetCallback(GUIEventType::MouseOut, ButtonMouseOut);
    button->mColourFlag = true;
    gState.mLoginButton = button;

    // The links fade in one after another.
    const struct
    {
        const char* mKey;
        float mWidth;
        float mFadeStart;
    } links[3] = {{"loginScreen.createFreeAccount", 210.0f, 0.5f},
                  {"loginScreen.lostPassword", 180.0f, 0.7f},
                  {"loginScreen.support", 150.0f, 0.9f}};
    for (int i = 0; i < 3; ++i)
    {
        Rect rect(0.0f, 0.0f, links[i].mWidth, 0.0f);
        gState.mLinks[i] = CreateButton(Language::Translate(links[i].mKey), rect, nullptr);
        AlphaFade& fade = gState.mLinkFades[i];
        // Starts from a fresh fade, so the links fade in again each time the screen is entered.
        // The second one runs from 0.7 to 1.2 and so overlaps the first, which runs from 0.5 to
        // 1.0.
        fade = AlphaFade();
        fade.mColour = &gState.mLinks[i]->mColour;
        fade.mStart = links[i].mFadeStart;
        fade.mEnd = links[i].mFadeStart + 0.5f;
        fade.mFrom = 0.0f;
        fade.mTo = 1.0f;
    }
    gState.mLinks[0]->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnCreateAccount(); });
    gState.mLinks[1]->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnLostPassword(); });
    gState.mLinks[2]->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnSupport(); });

    const char* name = gState.mUsernameInput->GetText();
    // The focus goes to the first thing left to type: the password when a name is already filled
    // in, otherwise the name.
    gui->Focus(name != nullptr && name[0] != '\0' ? gState.mPasswordInput : gState.mUsernameInput);
    Layout();
}

void Frame()
{
    // Local mode needs no input, so an attempt starts on every frame until another screen is
    // pending. PollMasterServer below looks for its reply within the same frame, as the next
    // frame's SendLogin cancels an attempt that is still outstanding.
    if (gSettings.mLocalMode)
        SendLogin();
    if (!gState.mCommandLineRead)
    {
        gState.mCommandLineRead = true;
        // Sets mUnattended when it sends a login. A login that fails at once clears the flag again
        // and, without a window, ends the program from ReportLoginFailure; the test of mEnded
        // below keeps that case from being logged a second time as a missing name or password.
        TakeCommandLine(gApplication.mCommandLine);
        // Without a window nobody can fill in the form: only the command
        // line can log in, and a program it does not log in would wait for
        // ever.
        if (gSettings.mNoDeviceMode && !gSettings.mLocalMode && !gState.mUnattended && !gApplication.mEnded)
        {
            LogFatal("Without a window the program logs in by itself only with -username <name> on its command line "
                     "and the password in the environment variable %s; the program ends",
                     kPasswordVariable);
            gApplication.Quit(1);
        }
    }
    PollMasterServer();
    // A failed unattended login may have ended the program.
    if (gPendingScreen != nullptr || gApplication.mEnded)
        return;
    // Layout and input run without a device too, so that the form can be
    // driven in a run without one.
    if (gApplication.mLastFrameTime > 0.1f)
        gApplication.mLastFrameTime = 0.1f;
    // Before the input, so that the mouse is tested against the places the elements have in this
    // frame. The GUI's input in turn comes before the keys, because SendLogin reads the text of
    // the inputs.
    Layout();
    FrontEndGuiInput();
    HandleKeys();
    // Uses the frame time capped above: a first frame that took two seconds counts as 0.1, so the
    // links still fade in instead of appearing at once.
    for (AlphaFade& fade : gState.mLinkFades)
        fade.Step(gApplication.mLastFrameTime);
    if (!FrontEndFrameCanDraw())
        return;
    Draw();
}

void Leave()
{
    // The elements inside the box go before the box that is their parent.
    DestroyElement(gState.mUsernameInput);
    DestroyElement(gState.mPasswordInput);
    DestroyElement(gState.mLoginButton);
    DestroyElement(gState.mErrorText);
    DestroyElement(gState.mUsernameLabel);
    DestroyElement(gState.mPasswordLabel);
    for (GUIButton*& link : gState.mLinks)
        DestroyElement(link);
    // The links are gone, so the fades must drop their pointers to the links' colours.
    for (AlphaFade& fade : gState.mLinkFades)
        fade = AlphaFade();
    DestroyElement(gState.mLoginBox); // the box owns its frame
    // Safe to delete here because both inputs that drew with it have been destroyed above.
    delete gState.mInputFrame;
    gState.mInputFrame = nullptr;
}

void OnCreateAccount()
{
    gPendingScreen = &kCreateAccountScreen;
}

// Takes off at most one closing slash, so "host" and "host/" both give "host/lostPassword/". A
// null address gives just "/lostPassword/".
std::string LostPasswordAddress(const char* webSite)
{
    std::string url = webSite != nullptr ? webSite : "";
    if (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + "/lostPassword/";
}

void OnLostPassword()
{
    OpenPageAndMinimize(LostPasswordAddress(gSettings.mWebSiteURL));
}

void OnSupport()
{
    OpenPageAndMinimize(gSettings.mSupportLinkURL != nullptr ? gSettings.mSupportLinkURL : "");
}

// Reads the form, replaces both account objects and sends the query without waiting for the
// answer. Pointers into the old objects must not be kept across this call.
void SendLogin()
{
    MasterServerConnection* master = gClient.mMasterServer;
    if (master == nullptr || gState.mUsernameInput == nullptr)
        return;
    if (master->IsBusy())
        master->Cancel();
    // Replaced before the request goes out, so nothing of an earlier login is left while the new
    // one is pending or after it has failed.
    delete gPlayerAccount;
    gPlayerAccount = new PlayerAccount();
    gPlayerAccount->mUsername = gState.mUsernameInput->GetText();
    delete gClient.mPlayer;
    gClient.mPlayer = new SessionAccount();
    Settings::SetText(gSettings.mPlayerName, gPlayerAccount->mUsername.c_str());

    String query("command=playerLogin");
    // The values are appended in turn, and the first one that cannot be encoded stops the chain.
    // The query is then incomplete and is not sent.
    const bool encoded =
        AppendQueryValue(query, "username", gState.mUsernameInput->GetText()) &&
        AppendQueryValue(query, "password", gState.mPasswordInput->GetText()) &&
        AppendQueryValue(query, "languageCode", gSettings.mLanguageCode ? gSettings.mLanguageCode : "");
    if (!encoded)
    {
        // Control characters cannot be part of a name or a password.
        ReportLoginFailure(Language::Translate("loginScreen.invalidCharacters"));
        return;
    }
    // Success means that the request is on its way, not that the login was accepted. It clears the
    // previous error; the verdict comes through PollMasterServer.
    if (master->SendRequest(query.GetText(), nullptr))
        SetError("");
    else
        ReportLoginFailure(master->GetErrorText().GetText());
}

void OnLoginResponse(XMLDocument& reply)
{
    // SendLogin normally made both objects; making them here lets a reply be handled without a
    // preceding SendLogin.
    if (gPlayerAccount == nullptr)
        gPlayerAccount = new PlayerAccount();
    if (gClient.mPlayer == nullptr)
        gClient.mPlayer = new SessionAccount();
    ReadLoginReply(reply, *gPlayerAccount, gSettings.mLocalMode);
    LogInfo("Logged in with %d characters", int(gPlayerAccount->mCharacters.size()));
    // The ids the command line's switches take are shown nowhere else.
    std::string characters;
    // Builds one line with the entries separated by commas, such as "3 Mira (Mage), 8 Tor
    // (Thief)".
    for (const CharacterEntry& character : gPlayerAccount->mCharacters)
        characters += (characters.empty() ? "" : ", ") + std::to_string(character.mId) + " " + character.mName + " (" +
                      character.mClassName + ")";
    LogInfo("Characters by the id -selectCharacter takes: %s", characters.empty() ? "none" : characters.c_str());
    std::string servers;
    for (const AccountServer& server : gPlayerAccount->mServers)
        servers += (servers.empty() ? "" : ", ") + std::to_string(server.mId) + " " + server.mName;
    LogInfo("Servers by the id -startServers takes: %s", servers.empty() ? "none" : servers.c_str());
    // A request for the change: this screen's Frame sees it right after polling and returns
    // without drawing the form again.
    gPendingScreen = gStartScreen;
}

void TakeCommandLine(const char* commandLine)
{
    if (commandLine == nullptr || gState.mUsernameInput == nullptr)
        return;
    // Every user of the machine can read a process's arguments, so a
    // password there is already given away; it is not used, and whoever
    // wrote it is told where it belongs.
    if (std::strstr(commandLine, "-password") != nullptr)
        LogWarning("A password on the command line is ignored: set the environment variable %s instead",
                   kPasswordVariable);
    // The search includes the space after the switch. The name runs to the next space or to the
    // end of the text, so "-username Mira -x" gives "Mira", and a name containing a space is cut
    // at it.
    const char* found = std::strstr(commandLine, "-username ");
    if (found == nullptr)
        return;
    std::string name = found + std::strlen("-username ");
    name = name.substr(0, name.find(' '));
    gState.mUsernameInput->SetText(name.c_str());
    // Without the variable the name is just filled in, the focus moves to the password and nothing
    // is sent.
    const char* password = std::getenv(kPasswordVariable);
    if (password == nullptr)
    {
        GUIManager2* gui = gGlobalState.guiManager;
        if (gui != nullptr)
            gui->Focus(gState.mPasswordInput);
        return;
    }
    // A program started unattended (a dedicated host) logs in by itself.
    gState.mPasswordInput->SetText(password);
    // Set before SendLogin, which can fail before it returns; ReportLoginFailure must already see
    // the flag then.
    gState.mUnattended = true;
    SendLogin();
}

// The pointer is into gState.mError and holds until the next SetError changes that text.
const char* GetErrorText()
{
    return gState.mError.c_str();
}

void SetInputs(const char* username, const char* password)
{
    if (gState.mUsernameInput != nullptr)
        gState.mUsernameInput->SetText(username);
    if (gState.mPasswordInput != nullptr)
        gState.mPasswordInput->SetText(password);
}
} // namespace LoginScreen
