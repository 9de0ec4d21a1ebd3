/*
 * Runs the start screen: a turning ring of the account's character slots, the server list fetched
 * from the master server, and the buttons leading to the other screens. Enter builds slots,
 * figures and widgets into the shared gState and selects a character, which also sends the server
 * list request. Frame then polls for the reply, lays out the widgets, reads input, turns the ring
 * and draws; Leave destroys the widgets and figures. Buttons and keys change screens by setting
 * gPendingScreen. Widgets and the preview may be missing (no GUI manager, no device, no edit
 * mode), so code running outside Enter tests its pointers first.
 */
#include "frontend/startScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/characterPreview.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/gameScreen.h"
#include "client/preloader.h"
#include "client/screen.h"
#include "frontend/alphaFade.h"
#include "frontend/characterScreenEntry.h"
#include "frontend/createCharacterScreen.h"
#include "frontend/creditsScreen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/playRecordedScreen.h"
#include "frontend/playerAccount.h"
#include "frontend/serversScreen.h"
#include "frontend/settingsScreen.h"
#include "frontend/viewCharacterScreen.h"
#include "graphics/textureRect.h"
#include "interface/guiFrameBox.h"
#include "interface/guiTabWindow.h"
#include "interface/interfaceSounds.h"
#include "masterserver/masterServerConnection.h"
#include "masterserver/masterServerQuery.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiCheckBox.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiScrollbar.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/storage/storage.h"
#include "server/masterServerCommands.h"
#include "util/log.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

const Screen kStartScreen = {StartScreen::Enter, StartScreen::Frame, StartScreen::Leave, nullptr, nullptr, true};

namespace
{
// Key codes in the form Keyboard::WasKeyPressed takes; Frame uses them.
constexpr int kEscape = 1;
constexpr int kLeft = 203;
constexpr int kRight = 205;
constexpr int kUp = 200;
constexpr int kDown = 208;
constexpr float kPi = 3.14159265f;

// What one visit holds. Places on the ring, rows of the server list and rows of the level list are
// addressed by index, so the vectors and the widgets showing them must keep the same order.
struct StartScreenState
{
    // The account's characters first, then its free places; the index is also the place on the
    // ring.
    std::vector<CharacterSlot> mSlots;
    // Index into mSlots, or -1 before a selection and when there are no slots.
    int mSelected = -1;
    // Angles are in radians. The target is the selected index times RingStep; Frame eases the
    // current angle toward it.
    float mTargetAngle = 0.0f;
    float mCurrentAngle = 0.0f;
    // Written only when the selected name is drawn, so it keeps its last value on frames where
    // that name is skipped.
    FloatRect mSelectedNameBox;
    // Where the last frame drew each place's name (empty when it drew none).
    std::vector<FloatRect> mNameBoxes;
    // Empty, or the auto select row at index 0 followed by the servers of the reply.
    std::vector<ServerListEntry> mServers;
    std::string mListStatus;
    std::string mStatusText;
    // True from a request that was sent until its reply or failure is handled; PollServerList
    // leaves the connection alone while it is false.
    bool mAwaitingServers = false;
    // Index into mServers. It is 0 with an empty list too, which GetSelectedServer reports as -1.
    int mSelectedServer = 0;
    GUIButton* mPlayNow = nullptr;
    GUIButton* mCreateCharacter = nullptr;
    // Their captions' fonts: copies of the huge font drawn smaller.
    std::unique_ptr<FontDescription2> mPlayNowFont;
    // The two buttons hold bare pointers to these fonts, so Leave destroys the buttons before it
    // resets the fonts.
    std::unique_ptr<FontDescription2> mCreateCharacterFont;
    GUIButton* mTutorial = nullptr;
    GUIButton* mPractice = nullptr;
    GUIButton* mHost = nullptr;
    GUIButton* mPlayRecorded = nullptr;
    GUIButton* mSettings = nullptr;
    // The lower buttons fade in one after another; a fade that is done is
    // dropped.
    std::vector<std::unique_ptr<AlphaFade>> mFades;
    // While the list's fetch failure is on the whole screen: its text and
    // the time it has left there.
    std::string mListError;
    // In seconds. While it is above 0, Frame draws the message alone and handles no input.
    float mListErrorTimeLeft = 0.0f;
    GUIButton* mRefresh = nullptr;
    GUIText* mRefreshText = nullptr;
    GUICheckBox* mRecordGame = nullptr;
    GUIText* mRecordGameText = nullptr;
    // The server list: a box with its column headers, status line and list.
    GUIFrameBox* mServerListFrame = nullptr;
    GUIListBox* mServerList = nullptr;
    GUIScrollbar* mServerScrollbar = nullptr;
    GUIText* mListStatusText = nullptr;
    GUIText* mHeaders[4] = {};
    // Edit mode: the level window with its list and choices.
    GUITabWindow* mLevelWindow = nullptr;
    GUIListBox* mLevelList = nullptr;
    GUIScrollbar* mLevelScrollbar = nullptr;
    // Null outside edit mode, which Leave relies on to decide whether the settings file is
    // written.
    GUICheckBox* mEditBox = nullptr;
    GUIText* mEditText = nullptr;
    GUICheckBox* mAdvertiseBox = nullptr;
    GUIText* mAdvertiseText = nullptr;
    GUIButton* mEditCharacter = nullptr;
    GUIButton* mNewCharacter = nullptr;
    GUIButton* mCredits = nullptr;
    // The ring's figures, and the seconds since Enter that fade them in.
    CharacterPreview* mPreview = nullptr;
    // Advances only on frames that can be drawn, so the fade does not run out while nothing is
    // seen.
    float mSinceEnter = 0.0f;
};
// How long a failed fetch of the server list fills the screen.
constexpr float kListErrorSeconds = 5.0f;
// Reused by every visit. Enter and Leave reset its fields one by one instead of replacing it, so a
// new field keeps its old value across visits unless one of them resets it.
StartScreenState gState;
// The command line's switches act once per run, at the first visit.
bool gCommandLineParsed = false;
// The Edit box's state between visits (and runs: temporary/startScreenSettings).
bool gEditBoxState = false;
// Holds a single byte: nonzero means the Edit box was checked.
constexpr const char* kStartScreenSettingsFile = "temporary/startScreenSettings";

// A missing or empty file leaves gEditBoxState alone: false at first, later the value the last
// visit left.
void ReadStartScreenSettings()
{
    std::unique_ptr<File> file(GetStorage()->OpenFile(kStartScreenSettingsFile, "rb"));
    if (file != nullptr && file->Size() >= 1)
        gEditBoxState = file->ReadByte() != 0;
}

// If the file cannot be opened, the state still lives in gEditBoxState until the run ends.
void WriteStartScreenSettings()
{
    std::unique_ptr<File> file(GetStorage()->OpenFile(kStartScreenSettingsFile, "wb"));
    if (file == nullptr)
    {
        LogWarning("%s cannot be written", kStartScreenSettingsFile);
        return;
    }
    const unsigned char byte = gEditBoxState ? 1 : 0;
    file->Write(&byte, 1);
}

// Each level element owns its folder's path; "New" has none.
void ClearLevelList()
{
    GUIListBox* list = gState.mLevelList;
    if (list == nullptr)
        return;
    // The paths must go before ClearElements drops the rows that point to them. The cast has to
    // match the std::string that FillLevelList allocates; the null of "New" is harmless to delete.
    for (unsigned i = 0; i < list->GetElementCount(); ++i)
        delete static_cast<std::string*>(list->GetElement(i)->GetData());
    list->ClearElements();
}

// The label starts with an empty rectangle at the origin; the caller moves it into place.
GUIText* MakeText(GUIManager2* gui, const char* name, const char* text, GUIElement2* parent)
{
    GUIText* label = new GUIText(gui, name, Rect(0.0f, 0.0f, 0.0f, 0.0f), parent);
    label->SetFont(gClientFonts.mFont);
    label->SetText(text);
    return label;
}

// The data of a server row is its index in mServers squeezed into the pointer by
// FillServerListBox. It must not be dereferenced or deleted, and the null of the first row means
// index 0, not a lack of data.
int ServerIndexOf(const GUIListBoxElement& element)
{
    return int(reinterpret_cast<intptr_t>(element.GetData()));
}

void MakeServerList(GUIManager2* gui)
{
    // Extra height for windows taller than 660: 600 gives 0, 1080 gives 240 - 30 = 210 and so a
    // frame 338 high. Layout repeats this formula to put the refresh line below the list, so both
    // must change together.
    const float extra = std::max(0.0f, (float(gApplication.mClientHeight) - 600.0f) * 0.5f - 30.0f);
    GUIFrameBox* frame = new GUIFrameBox(gui, "serverListFrame", Rect(0.0f, 0.0f, 430.0f, extra + 128.0f), nullptr);
    frame->mFrame = new GUIRenderFrame(gApplication.mDevice);
    frame->mFrame->FromFile("system/frontEndBox.xml");
    gState.mServerListFrame = frame;
    const char* const headerKeys[4] = {"startScreen.serverName", "startScreen.serverPlayers", "startScreen.serverBots",
                                       "startScreen.serverRanked"};
    const float headerX[4] = {9.0f, 250.0f, 321.0f, 370.0f};
    for (int i = 0; i < 4; ++i)
    {
        gState.mHeaders[i] = new GUIText(gui, "", Rect(0.0f, 0.0f, 0.0f, 0.0f), frame);
        gState.mHeaders[i]->SetFont(gClientFonts.mSmallFont);
        gState.mHeaders[i]->SetText(Language::Translate(headerKeys[i]));
        gState.mHeaders[i]->MoveBy(headerX[i], 8.0f);
    }
    gState.mListStatusText = new GUIText(gui, "hostSearchStatusText", Rect(0.0f, 0.0f, 0.0f, 0.0f), frame);
    gState.mListStatusText->SetFont(gClientFonts.mFont);
    // The status line lies where the list's first row will be, which is why PollServerList empties
    // it once there are rows to show.
    gState.mListStatusText->MoveBy(10.0f, 30.0f);

    GUIListBox* list = new GUIListBox(gui, "objectListBox", Rect(0.0f, 0.0f, 405.0f, extra + 70.0f), frame);
    list->mFont = gClientFonts.mSmallFont;
    list->UseMenuColours();
    list->mItemRect = Rect(0.0f, 0.0f, 405.0f, 20.0f);
    list->mTextRect = Rect(22.0f, 3.0f, 245.0f, 19.0f);
    Texture* sheet = nullptr;
    if (Device3D* device = gApplication.mDevice)
        sheet = device->GetTexture("system/textures/gameGUI.dds", 4);
    list->AddElementType("server", sheet, "515,872,16,16", "515,872,16,16", "515,872,16,16");
    // A sheet that is not null can only have come from the device, so mDevice needs no test of its
    // own here.
    if (sheet != nullptr)
        gApplication.mDevice->Release(sheet);
    // These become columns 0, 1 and 2 in FillServerListBox: players, bots and ranked. The server's
    // name is the row's own text, and the x positions follow the headers above.
    for (float x : {250.0f, 320.0f, 370.0f})
        list->AddColumn(x);
    list->MoveBy(5.0f, 28.0f);
    // A single click only records the row; joining takes a double click or the Play Now button.
    list->mOnClick = [](GUIListBox&, GUIListBoxElement& element) { gState.mSelectedServer = ServerIndexOf(element); };
    list->mOnDoubleClick = [](GUIListBox&, GUIListBoxElement& element)
    {
        // The range test guards against an index that no longer fits mServers, which is emptied
        // whenever a new request goes out.
        const int index = ServerIndexOf(element);
        if (index >= 0 && index < int(gState.mServers.size()) && gState.mServers[size_t(index)].mCanJoin)
            StartScreen::JoinServer(index);
    };
    gState.mServerList = list;
    gState.mServerScrollbar = new GUIScrollbar(gui, "hostListScrollbar", Rect(0.0f, 0.0f, 13.0f, extra + 70.0f), frame);
    // The scrollbar is wired only when its description loads. Other places therefore ask IsLoaded
    // as well as testing the pointer.
    if (gState.mServerScrollbar->Load("system/scrollBar.xml", gApplication.mDevice))
    {
        gState.mServerScrollbar->MoveBy(413.0f, 28.0f);
        // The callback keeps a bare pointer to the list, so Leave destroys the scrollbar before
        // the list.
        gState.mServerScrollbar->mOnScroll = [list](GUIElement2*, float position) { list->SetPosition(position); };
    }
    // The wheel works anywhere over the frame, headers included, because the frame hands the event
    // on to the scrollbar.
    frame->SetCallback(GUIEventType::MouseWheel,
                       [](GUIElement2*, GUIEvent* event)
                       {
                           if (gState.mServerScrollbar != nullptr && gState.mServerScrollbar->IsLoaded())
                               gState.mServerScrollbar->OnMouseWheel(event);
                       });
}

// The list box shows the entries of the last reply.
void FillServerListBox()
{
    // Callers set mListStatus before calling, since the label only changes here.
    if (gState.mListStatusText != nullptr)
        gState.mListStatusText->SetText(gState.mListStatus.c_str());
    GUIListBox* list = gState.mServerList;
    if (list == nullptr)
        return;
    // Unlike the level list's rows, these own nothing, so there is nothing to free first.
    list->ClearElements();
    for (size_t i = 0; i < gState.mServers.size(); ++i)
    {
        const ServerListEntry& entry = gState.mServers[i];
        GUIListBoxElement* element =
            list->AddElement("server", entry.mName.c_str(), reinterpret_cast<void*>(static_cast<intptr_t>(i)));
        // A server that cannot be joined is listed with its name only.
        if (entry.mAddress.empty() || !entry.mCanJoin)
            continue;
        // Shown as "3 / 16" for 3 players of at most 16.
        list->SetColumnText(element, 0,
                            (std::to_string(entry.mPlayers) + " / " + std::to_string(entry.mMaxPlayers)).c_str());
        list->SetColumnText(element, 1, std::to_string(entry.mBots).c_str());
        list->SetColumnText(element, 2, Language::Translate(entry.mRanked ? "yes" : "no"));
    }
    // An empty list has no row to select. Otherwise mSelectedServer has to be a valid index by
    // now, which is why PollServerList sets it to 0 before it fills the box.
    if (!gState.mServers.empty())
        list->SetSelectedIndex(gState.mSelectedServer);
    if (gState.mServerScrollbar != nullptr && gState.mServerScrollbar->IsLoaded())
    {
        gState.mServerScrollbar->SetParameters(list->GetViewSize(), list->GetScrollSize(), list->GetItemSize());
        gState.mServerScrollbar->OnUpdate();
    }
    // A refill shows the top of the list, even when the selected row lies further down.
    list->SetPosition(0.0f);
}

// Called by Enter in edit mode only. The advertise box and its text have no parent, so Layout
// places them itself; the Edit box and the list sit on the window's page.
void MakeLevelWindow(GUIManager2* gui)
{
    gState.mLevelWindow = new GUITabWindow(gui, "levelListWindow", Rect(0.0f, 0.0f, 200.0f, 145.0f), nullptr);
    GUIElement2* page = gState.mLevelWindow->AddTab("Levels", "Levels");
    gState.mEditBox = CreateCheckBox("levelListCheckBox", page);
    gState.mEditBox->MoveBy(10.0f, 140.0f);
    // Enter has read the settings file before this, so the box shows the state saved by the last
    // visit.
    gState.mEditBox->SetChecked(gEditBoxState);
    gState.mEditText = MakeText(gui, "", "Edit", page);
    gState.mEditText->MoveBy(25.0f, 139.0f);
    gState.mAdvertiseBox = CreateCheckBox("advertiseServerCheckBox", nullptr);
    gState.mAdvertiseBox->SetChecked(gSettings.mAdvertiseServer);
    gState.mAdvertiseBox->mOnChange = [](GUICheckBox*, bool checked) { gSettings.mAdvertiseServer = checked; };
    gState.mAdvertiseText = MakeText(gui, "", "Advertise Server", nullptr);

    GUIListBox* list = new GUIListBox(gui, "objectListBox", Rect(0.0f, 0.0f, 150.0f, 90.0f), page);
    list->mFont = gClientFonts.mFont;
    list->UseMenuColours();
    Texture* sheet = nullptr;
    if (Device3D* device = gApplication.mDevice)
        sheet = device->GetTexture("system/textures/window.dds", 4);
    list->AddElementType("directory", sheet, "0,191,16,16", "16,191,16,16", "32,191,16,16");
    list->AddElementType("new", sheet, "0,207,16,16", "16,207,16,16", "32,207,16,16");
    if (sheet != nullptr)
        gApplication.mDevice->Release(sheet);
    list->MoveBy(20.0f, 35.0f);
    // LaunchLevel gets the row's type, "directory" or "new", and its visible text, not the folder
    // path kept as the row's data.
    list->mOnDoubleClick = [](GUIListBox&, GUIListBoxElement& element)
    {
        const std::string type = element.GetType();
        const std::string name = element.GetText();
        StartScreen::LaunchLevel(type.c_str(), name.c_str());
    };
    gState.mLevelList = list;
    gState.mLevelScrollbar =
        new GUIScrollbar(gui, "levelListScrollbar", Rect(0.0f, 0.0f, 13.0f, 105.0f), gState.mLevelWindow);
    if (gState.mLevelScrollbar->Load("system/scrollBar.xml", gApplication.mDevice))
    {
        gState.mLevelScrollbar->MoveBy(173.0f, 24.0f);
        gState.mLevelScrollbar->mOnScroll = [list](GUIElement2*, float position) { list->SetPosition(position); };
    }
    // FillLevelList reaches the list and the scrollbar through gState, so both have to be stored
    // there before this call.
    StartScreen::FillLevelList("levels/");
    gui->Focus(gState.mLevelWindow);
}

void SetShown(GUIElement2* element, bool shown)
{
    if (shown)
        element->Show();
    else
        element->Hide();
}

// Only the exact texts "true" and "1" count as true; a missing attribute or another spelling such
// as "True" is false.
bool ReadBool(XMLNode* node, const char* name)
{
    const char* value = node->GetAttribute(name);
    return value != nullptr && (std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0);
}

// The reason fills the screen for a while (the frames go on meanwhile, so
// nothing waits); the list's status line keeps it short afterwards.
void ShowListFailure(MasterServerConnection* master)
{
    // Reached from a request that failed on its way and from one that could not start. Clearing
    // the flag first keeps PollServerList from handling the same failure again.
    gState.mAwaitingServers = false;
    // Copied out of the connection before ResetAll below resets it, because Frame shows the text
    // for seconds afterwards.
    gState.mListError = master->GetErrorText().GetText();
    LogWarning("The server list could not be fetched: %s", gState.mListError.c_str());
    gState.mListErrorTimeLeft = kListErrorSeconds;
    master->ResetAll();
    // The prefix is a colour code: "|c", two hex digits of opacity and six of colour, here opaque
    // light grey. DrawCarousel builds codes of the same form.
    gState.mListStatus = std::string("|cffcccccc") + Language::Translate("startScreen.failedToGetServerList");
    FillServerListBox();
}

// A button of the lower row: invisible at first, it fades in over half a
// second from its start.
GUIButton* MakeLowerButton(const char* captionKey, float fadeStart, GUICallback action)
{
    Rect rect(0.0f, 0.0f, 148.0f, 0.0f);
    GUIButton* button = CreateButton(Language::Translate(captionKey), rect, nullptr);
    button->SetCallback(GUIEventType::MouseUp, std::move(action));
    auto fade = std::make_unique<AlphaFade>();
    // The fade writes through this pointer into the button, so it must be gone before the button
    // is: Leave clears mFades before it destroys the lower buttons.
    fade->mColour = &button->mColour;
    fade->mStart = fadeStart;
    fade->mEnd = fadeStart + 0.5f;
    gState.mFades.push_back(std::move(fade));
    return button;
}

void StepFades(float frameTime)
{
    // The index moves on only when nothing was erased. If fade 1 of 3 is done, the old fade 2
    // slides into place 1 and is stepped next, so none misses a frame.
    for (size_t i = 0; i < gState.mFades.size();)
    {
        gState.mFades[i]->Step(frameTime);
        if (gState.mFades[i]->mDone)
            gState.mFades.erase(gState.mFades.begin() + long(i));
        else
            ++i;
    }
}

void PollServerList()
{
    MasterServerConnection* master = gClient.mMasterServer;
    // A finished or failed request has to count as busy until it is reset, or the branches below
    // would never see it.
    if (!gState.mAwaitingServers || master == nullptr || !master->IsBusy())
        return;
    if (master->IsDone())
    {
        // The reply is copied before Reset frees the connection for the next request.
        const std::string text = master->GetResponse().GetText();
        master->Reset();
        gState.mAwaitingServers = false;
        gState.mSelectedServer = 0;
        // ReadServerList empties mServers before it parses, so a reply that is not XML leaves no
        // old rows behind.
        if (!StartScreen::ReadServerList(text.c_str(), gState.mServers))
        {
            LogWarning("The master server's server list is not XML");
            gState.mListStatus = std::string("|cffcccccc") + Language::Translate("startScreen.failedToGetServerList");
        }
        else if (gState.mServers.empty())
            gState.mListStatus = std::string("|cffcccccc") + Language::Translate("startScreen.noServersFound");
        else
            gState.mListStatus.clear();
        // The server "-connectToServer" names is joined once, when it can be.
        for (size_t i = 0; i < gState.mServers.size(); ++i)
        {
            // The auto select row has no address and is passed over before its id is compared with
            // the one from the command line.
            const ServerListEntry& entry = gState.mServers[i];
            if (entry.mAddress.empty() || !StartScreen::TakeCommandLineServerId(entry.mId))
                continue;
            if (entry.mCanJoin)
            {
                // Drops the rows after the named server: a match at index 2 of 5 leaves rows 0 to
                // 2. Only the tail goes, so index i stays valid for the reference passed on below.
                gState.mServers.resize(i + 1);
                StartScreen::ConnectToServer(gState.mServers[i]);
            }
            // The search ends at the match even when that server cannot be joined.
            break;
        }
        FillServerListBox();
    }
    else if (master->HasFailed())
        ShowListFailure(master);
}

// The two big buttons over the ring are pictures of the HUD sheet, 240 x 50,
// captioned in the huge font at a little over half its size.
GUIButton* MakeArtButton(GUIManager2* gui, const char* caption, float cellX, float cellY,
                         std::unique_ptr<FontDescription2>& font)
{
    // The button keeps the texture reference taken below for as long as it lives. It must
    // therefore be destroyed with DestroyArtButton, which gives the reference back.
    GUIButton* button = new GUIButton(gui, caption, Rect(0.0f, 0.0f, 240.0f, 50.0f), nullptr);
    if (Device3D* device = gApplication.mDevice)
    {
        TextureRect cell;
        cell.mTexture = device->GetTexture("system/textures/gameGUI.dds", 4);
        cell.SetPixels(cellX, cellY, 240.0f, 50.0f);
        button->mTexture = cell.mTexture;
        button->mTextureRect = Rect(cell.mLeft, cell.mTop, cell.mRight, cell.mBottom);
    }
    if (gClientFonts.mHugeFont != nullptr)
    {
        // Scaling a copy leaves the shared huge font at its own size for its other users.
        font = std::make_unique<FontDescription2>(*gClientFonts.mHugeFont);
        font->mScale = 0.55f;
        button->mFont = font.get();
    }
    button->SetText(caption);
    button->SetCallback(GUIEventType::MouseDown, ButtonClickSound);
    button->SetCallback(GUIEventType::MouseOver, ButtonMouseOver);
    button->SetCallback(GUIEventType::MouseOut, ButtonMouseOut);
    button->mColourFlag = true;
    return button;
}

void DestroyArtButton(GUIButton*& button)
{
    if (button == nullptr)
        return;
    // The texture pointer is read before the button is gone and released only afterwards, so the
    // button never holds a released texture.
    Texture* sheet = button->mTexture;
    DestroyElement(button);
    if (sheet != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(sheet);
}

// Runs at the end of Enter and again every frame, so the widgets follow a change of window size.
// Positions are measured from the window's centre, or from its bottom edge for the lower row.
void Layout()
{
    const float w = float(gApplication.mClientWidth);
    const float h = float(gApplication.mClientHeight);
    // The button is 240 wide, so 120 left of the middle centres it: in an 800 x 600 window it
    // stands at 280, 344.
    if (gState.mPlayNow != nullptr)
        gState.mPlayNow->MoveTo(w / 2.0f - 120.0f, h / 2.0f + 44.0f);
    if (gState.mCreateCharacter != nullptr)
        gState.mCreateCharacter->MoveTo(w / 2.0f - 129.0f, h / 2.0f + 38.0f);
    if (gState.mTutorial != nullptr)
        gState.mTutorial->MoveTo(w / 2.0f - 214.0f, h / 2.0f + 48.0f);
    if (gState.mPractice != nullptr)
        gState.mPractice->MoveTo(w / 2.0f + 66.0f, h / 2.0f + 48.0f);
    // The lower row steps by 150 for buttons 148 wide: Settings at -300 from the middle, Credits
    // at -150, Play Recorded at 0 and Host here at +150.
    if (gState.mHost != nullptr)
        gState.mHost->MoveTo(w / 2.0f + 150.0f, h - 50.0f);
    if (gState.mPlayRecorded != nullptr)
        gState.mPlayRecorded->MoveTo(w / 2.0f, h - 50.0f);
    if (gState.mSettings != nullptr)
        gState.mSettings->MoveTo(w / 2.0f - 300.0f, h - 50.0f);
    if (gState.mLevelWindow != nullptr)
        gState.mLevelWindow->MoveTo(w / 2.0f - 430.0f, h / 2.0f - 100.0f);
    if (gState.mServerListFrame != nullptr)
        gState.mServerListFrame->MoveTo(w / 2.0f - 215.0f, h / 2.0f + 100.0f);
    if (gState.mAdvertiseBox != nullptr)
        gState.mAdvertiseBox->MoveTo(w / 2.0f - 420.0f, h / 2.0f + 20.0f);
    if (gState.mAdvertiseText != nullptr)
        gState.mAdvertiseText->MoveTo(w / 2.0f - 405.0f, h / 2.0f + 19.0f);
    // Under the server list, which grows on tall windows.
    const float extra = std::max(0.0f, (h - 600.0f) * 0.5f - 30.0f);
    // The same corner as mServerListFrame above. The refresh line's widgets are not children of
    // the frame, so they have to be moved along with it here.
    const float listLeft = w / 2.0f - 215.0f;
    const float listTop = h / 2.0f + 100.0f;
    if (gState.mRefresh != nullptr)
        gState.mRefresh->MoveTo(listLeft + 10.0f, listTop + extra + 106.0f);
    if (gState.mRefreshText != nullptr)
    {
        gState.mRefreshText->MoveTo(listLeft + 30.0f, listTop + extra + 105.0f);
        // The record box follows the refresh caption, whose width changes with the language: 30
        // for the caption's offset and 8 as a gap. A caption 50 wide puts the box at 88 and its
        // text at 106 from the list's left edge.
        const float x = gState.mRefreshText->GetTextWidth() + 38.0f;
        if (gState.mRecordGame != nullptr)
            gState.mRecordGame->MoveTo(listLeft + x, listTop + extra + 107.0f);
        if (gState.mRecordGameText != nullptr)
            gState.mRecordGameText->MoveTo(listLeft + x + 18.0f, listTop + extra + 105.0f);
    }
    // The links under the selected name are placed where the ring draws that
    // name (PlaceSelectionLink); the pointer is tested there the next frame.
    if (gState.mCredits != nullptr)
        gState.mCredits->MoveTo(w / 2.0f - 150.0f, h - 50.0f);
}

// The ring is seen from above and in front of its centre.
const Vector3 kCarouselEye(0.0f, 3.5f, 8.0f);
constexpr const char* kEmptySlotFigure = "emptyCharacterSlot";
constexpr float kEmptySlotOpacity = 0.45f;
constexpr float kRingRadius = 2.0f;

// Each class greets its selection with a move of its own (classes without
// that move stand as they were).
void PlayClassPose(const CharacterSlot& slot)
{
    CharacterPreview* preview = gState.mPreview;
    if (preview == nullptr || slot.mFigure < 0)
        return;
    struct Pose
    {
        const char* mClassName;
        const char* mScripts[2];
    };
    // A null script is filler for classes with one move; a Templar plays both of its two. The
    // class name is compared without regard to case, and a free place, whose class name is empty,
    // matches no entry.
    static const Pose kPoses[] = {
        {"Reaver", {"FocusAttack", nullptr}},   {"Witch", {"NaturesWrath", nullptr}},
        {"Shadowblade", {"Backstab", nullptr}}, {"Templar", {"Heal", "Healed"}},
        {"Seeker", {"Taunt", nullptr}},         {"Prowler", {"AimedShot", nullptr}},
    };
    for (const Pose& pose : kPoses)
        if (String::TextEqualsNoCase(pose.mClassName, slot.mClassName.c_str()))
            for (const char* script : pose.mScripts)
                if (script != nullptr)
                    preview->PlayPose(unsigned(slot.mFigure), script);
}

// The camera for the ring's picture, looking from kCarouselEye to the ring's centre. Its aspect is
// taken from GetCarouselRect, so the figures are not stretched when the picture is laid over that
// rectangle.
PreviewView CarouselView()
{
    PreviewView view;
    view.mEye = kCarouselEye;
    view.mTarget = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 up(0.0f, 8.0f, 3.5f);
    Vec3Normalize(&up, &up);
    view.mUp = up;
    view.mFieldOfView = kPi / 4.0f;
    const FloatRect rect = StartScreen::GetCarouselRect();
    view.mAspect = (rect.mRight - rect.mLeft) / (rect.mBottom - rect.mTop);
    return view;
}

// The figures take their places on the ring, the one under the pointer is
// lit and a click on it selects it, and the picture is drawn.
void RenderCarousel(Device3D* device)
{
    CharacterPreview* preview = gState.mPreview;
    if (preview == nullptr)
        return;
    const std::vector<CharacterSlot>& slots = gState.mSlots;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        if (slots[i].mFigure < 0)
            continue;
        float x = 0.0f, z = 0.0f, yaw = 0.0f;
        StartScreen::RingPlace(i, slots.size(), gState.mCurrentAngle, x, z, yaw);
        preview->Place(unsigned(slots[i].mFigure), Vector3(x, 0.0f, z), yaw);
    }
    preview->Update(gApplication.mLastFrameTime);
    const FloatRect rect = StartScreen::GetCarouselRect();
    // Picked after the figures were placed, so the pointer is tested against where they stand in
    // this frame.
    const int picked = preview->Pick(rect, float(gApplication.mMouseX), float(gApplication.mMouseY));
    // Every figure is set, not just the picked one, so that the light goes off again on the figure
    // the pointer has left.
    for (unsigned f = 0; f < preview->GetCount(); ++f)
        preview->SetHighlighted(f, int(f) == picked);
    GUIManager2* gui = gGlobalState.guiManager;
    Mouse* mouse = gApplication.mMouse;
    // Buttons lie over the ring, so a click the GUI has used does not also select a figure, and
    // nothing is selected once another screen is pending.
    if (picked >= 0 && mouse != nullptr && mouse->WasButtonPressed(0) && gui != nullptr && !gui->InteractionOccured() &&
        gPendingScreen == nullptr)
    {
        // Figure numbers and slot indexes can differ, because a slot whose figure could not be
        // made has none; the slot is therefore searched for. Clicking the selected figure does
        // nothing, which avoids a needless new server list request.
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].mFigure == picked && int(i) != gState.mSelected)
            {
                StartScreen::SelectCharacter(int(i));
                break;
            }
    }
    preview->Render(device, CarouselView());
}

// Under the selected name stands its link: the character's sheet, or for a
// free place the way to make a character. It shows only as the ring brings
// the selection to the front.
void PlaceSelectionLink(const CharacterSlot& slot, float labelX, float labelY)
{
    // A slot without a name is a free place. The link that does not fit is hidden every frame, so
    // only one of the two can show under the name.
    GUIButton* shown = slot.mName.empty() ? gState.mNewCharacter : gState.mEditCharacter;
    GUIButton* other = slot.mName.empty() ? gState.mEditCharacter : gState.mNewCharacter;
    if (other != nullptr)
        other->Hide();
    if (shown == nullptr)
        return;
    // A free place is named too ("Empty slot"), so both links stand under
    // the name rather than over it.
    shown->MoveTo(float(int(labelX - shown->GetRect().GetWidth() / 2.0f)), float(int(labelY + 24.0f)));
    // How far the ring still has to turn, in radians. From 1.0 on the link is hidden; below that
    // its opacity grows as the turn ends.
    const float d = std::fabs(gState.mCurrentAngle - gState.mTargetAngle);
    if (d >= 1.0f)
    {
        shown->Hide();
        return;
    }
    // Only the top byte, the opacity, is replaced; the colour below it stays. A distance of 0.25
    // gives 0.75 * 255, so 191.
    shown->mColour = (shown->mColour & 0x00FFFFFFu) | (uint32_t((1.0f - d) * 255.0f) << 24);
    shown->mColourFlag = true;
    shown->Show();
}

// The picture of the ring fades in, and every place has its name under it:
// the selected one in gold, the others fading with their distance.
void DrawCarousel(Device3D* device)
{
    CharacterPreview* preview = gState.mPreview;
    if (preview == nullptr)
        return;
    // Twice the seconds since Enter: half visible after 0.25 s, fully visible from 0.5 s on.
    const float fadeIn = std::clamp(2.0f * gState.mSinceEnter, 0.0f, 1.0f);
    const FloatRect rect = StartScreen::GetCarouselRect();
    preview->Draw(device, rect, fadeIn);
    const std::vector<CharacterSlot>& slots = gState.mSlots;
    // Emptied every frame with one box per slot, so a name skipped below leaves an empty box at
    // its own index.
    gState.mNameBoxes.assign(slots.size(), FloatRect{});
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const CharacterSlot& slot = slots[i];
        const bool selected = int(i) == gState.mSelected;
        FontDescription2* font = selected ? gClientFonts.mChatFont : gClientFonts.mFont;
        if (font == nullptr)
            continue;
        float x = 0.0f, z = 0.0f, yaw = 0.0f;
        StartScreen::RingPlace(i, slots.size(), gState.mCurrentAngle, x, z, yaw);
        // A little below the ground the figure stands on, so that the name lands under its feet.
        const Vector3 foot(x, -0.35f, z);
        float labelX = 0.0f, labelY = 0.0f;
        if (!preview->Project(foot, rect, labelX, labelY))
            continue;
        const Vector3 away = foot - kCarouselEye;
        // Fades from full at distance 6 to nothing at 11. At the front of the ring the distance is
        // about 7.1 and gives roughly 0.77; at the back it is about 10.7 and gives roughly 0.06.
        float alpha = selected ? 1.0f : std::clamp(1.0f - (Vec3Length(&away) - 6.0f) * 0.2f, 0.0f, 1.0f);
        alpha *= fadeIn;
        const std::string name = slot.mName.empty() ? Language::Translate("startScreen.emptySlot") : slot.mName;
        // Room for "|c", eight hex digits and the end. An opacity of 0.5 gives 127, so a name that
        // is not selected starts with "|c7fffffff".
        char colour[16];
        std::snprintf(colour, sizeof colour, "|c%02x%s", unsigned(alpha * 255.0f) & 0xFFu,
                      selected ? "ffcc00" : "ffffff");
        const std::string text = colour + name;
        float width = 0.0f, height = 0.0f;
        MeasureColouredText(font, text.c_str(), width, height);
        // Cut to whole pixels, so the text does not shimmer between pixels while the ring turns.
        const float left = float(int(labelX - width / 2.0f)), top = float(int(labelY));
        // A dark outline keeps a name readable where it lies over a nearer
        // figure of the ring; it fades less than the name, so that a far
        // name still stands apart from what is behind it.
        char dark[16];
        // Three times the name's opacity, but no more than the ring's own fade. With the ring
        // fully faded in, a name at 0.1 gets an outline at 0.3, written as 4c.
        std::snprintf(dark, sizeof dark, "|c%02x000000", unsigned(std::min(fadeIn, 3.0f * alpha) * 255.0f) & 0xFFu);
        const std::string outline = dark + name;
        for (const auto& [dx, dy] : {std::pair{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}})
            RenderString2(device, font, left + dx, top + dy, outline.c_str());
        // Drawn last, over the four shifted copies, so that the outline shows only around its
        // edges.
        RenderString2(device, font, left, top, text.c_str());
        gState.mNameBoxes[i] = FloatRect{left, top, left + width, top + height};
        // The link is moved here, after the name's place is known and before Frame draws the
        // widgets, so both belong to the same frame.
        if (selected)
        {
            gState.mSelectedNameBox = FloatRect{left, top, left + width, top + height};
            PlaceSelectionLink(slot, labelX, labelY);
        }
    }
}
} // namespace

namespace StartScreen
{
std::vector<CharacterSlot> MakeSlots(const PlayerAccount& account)
{
    std::vector<CharacterSlot> slots;
    for (const CharacterEntry& character : account.mCharacters)
        slots.push_back(CharacterSlot{std::to_string(character.mId), character.mName, character.mClassName, nullptr});
    // Counted in signed numbers, so more characters than slots gives a negative count instead of a
    // huge one. Negative counts and those above 100 mean no free places; 5 slots with 3 characters
    // give 2.
    long free = long(account.mNumberOfCharacterSlots) - long(account.mCharacters.size());
    if (free < 0 || free > 100)
        free = 0;
    // Free places get ids counting down from the largest 32-bit number: 4294967295, 4294967294 and
    // so on. SelectCharacter finds slots by id, so each needs one of its own, and the same ids
    // come back on the next visit.
    for (long k = 0; k < free; ++k)
        slots.push_back(CharacterSlot{std::to_string(4294967295UL - static_cast<unsigned long>(k)), "", "", nullptr});
    return slots;
}

// The angle between neighbours: a full circle shared out, but at most a quarter turn. 8 slots
// stand 45 degrees apart; 3 stand 90 apart rather than 120, leaving part of the ring open. Zero
// slots return 0 to avoid the division.
float RingStep(size_t slotCount)
{
    if (slotCount == 0)
        return 0.0f;
    return std::min(2.0f * kPi / float(slotCount), kPi / 2.0f);
}

void RingPlace(size_t index, size_t count, float angle, float& x, float& z, float& yaw)
{
    // Yaw 0 is the front of the ring, nearest the eye, and slot i gets there when the angle is i
    // steps. With 4 slots and an angle of a quarter turn, slot 1 stands at x 0, z 2 and slot 2 at
    // x 2, z 0.
    yaw = -angle + float(index) * RingStep(count);
    x = kRingRadius * std::sin(yaw);
    z = kRingRadius * std::cos(yaw);
}

float GetCurrentAngle()
{
    return gState.mCurrentAngle;
}

float GetTargetAngle()
{
    return gState.mTargetAngle;
}

CharacterPreview* GetCarouselPreview()
{
    return gState.mPreview;
}

FloatRect GetCarouselRect()
{
    const float w = float(gApplication.mClientWidth);
    const float h = float(gApplication.mClientHeight);
    // The rectangle is 480 high and as wide as the window's proportions ask: about 853 in a 1920 x
    // 1080 window, from y 200 to 680. A window without height falls back to a square instead of
    // dividing by zero.
    const float width = h > 0.0f ? 480.0f * w / h : 480.0f;
    return FloatRect{w / 2.0f - width / 2.0f, h / 2.0f - 340.0f, w / 2.0f + width / 2.0f, h / 2.0f + 140.0f};
}

void SelectCharacter(int index)
{
    // A valid index first stores that slot's id in the settings; the slot is then looked up by the
    // stored id. An index out of range, such as the -1 from Enter, skips the first step and so
    // brings back the character saved earlier.
    std::vector<CharacterSlot>& slots = gState.mSlots;
    if (index >= 0 && index < int(slots.size()))
        Settings::SetText(gSettings.mPlayerCharacterFile, slots[size_t(index)].mIdText.c_str());
    const char* wanted = gSettings.mPlayerCharacterFile != nullptr ? gSettings.mPlayerCharacterFile : "";
    for (size_t i = 0; i < slots.size(); ++i)
    {
        if (String::TextEqualsNoCase(slots[i].mIdText.c_str(), wanted))
        {
            gState.mSelected = int(i);
            // The angle is not wrapped: going from the last slot to the first turns the ring all
            // the way back instead of one step on.
            gState.mTargetAngle = RingStep(slots.size()) * float(i);
            PlayClassPose(slots[i]);
            const bool character = !slots[i].mName.empty();
            if (gState.mPlayNow != nullptr)
                SetShown(gState.mPlayNow, character);
            if (gState.mCreateCharacter != nullptr)
                SetShown(gState.mCreateCharacter, !character);
            if (gState.mEditCharacter != nullptr)
                SetShown(gState.mEditCharacter, character);
            if (gState.mNewCharacter != nullptr)
                SetShown(gState.mNewCharacter, !character);
            // The request carries the character's id, so each selection fetches the list anew.
            RequestServerList();
            return;
        }
    }
    // The stored id fits none of the slots, for instance because that character is gone. Selecting
    // slot 0 stores an id that the lookup then finds, so this recurses only once. Without slots
    // the list is still fetched.
    if (!slots.empty())
        SelectCharacter(0);
    else
        RequestServerList();
}

int GetSelectedIndex()
{
    return gState.mSelected;
}

const std::vector<CharacterSlot>& GetSlots()
{
    return gState.mSlots;
}

GUIButton* GetSettingsButton()
{
    return gState.mSettings;
}

GUIButton* GetPlayRecordedButton()
{
    return gState.mPlayRecorded;
}

std::vector<GUIButton*> GetLowerButtons()
{
    // Left to right as Layout places them; null entries are possible when there is no GUI.
    return {gState.mSettings, gState.mCredits, gState.mPlayRecorded, gState.mHost};
}

bool ShowsListError()
{
    return gState.mListErrorTimeLeft > 0.0f;
}

GUIButton* GetEditCharacterLink()
{
    return gState.mEditCharacter;
}

GUIButton* GetNewCharacterLink()
{
    return gState.mNewCharacter;
}

FloatRect GetSelectedNameBox()
{
    return gState.mSelectedNameBox;
}

const std::vector<FloatRect>& GetNameBoxes()
{
    return gState.mNameBoxes;
}

GUIButton* GetPlayNowButton()
{
    return gState.mPlayNow;
}

GUIButton* GetCreateCharacterButton()
{
    return gState.mCreateCharacter;
}

bool ReadServerList(const char* text, std::vector<ServerListEntry>& entries)
{
    // Emptied before parsing, so the caller never keeps old rows. False means the text was null or
    // not XML; true with no entries means a proper reply that lists no servers.
    entries.clear();
    XMLDocument reply;
    if (text == nullptr || !reply.ParseText(text))
        return false;
    XMLNodeList* servers = reply.GetChildren("server");
    if (servers == nullptr || servers->Length() == 0)
        return true;
    // Row 0 stands for the automatic choice, so server n of the reply, counted from 0, lands at
    // index n + 1: 3 servers make 4 entries.
    ServerListEntry best;
    best.mName = Language::Translate("startScreen.autoSelectBestServer");
    entries.push_back(best);
    for (int i = 0; i < servers->Length(); ++i)
    {
        XMLNode* node = servers->Get(i);
        ServerListEntry entry;
        // A missing address or name becomes an empty text. FillServerListBox then shows a row
        // without an address by its name only, and the command line's server is never matched to
        // it.
        const char* address = node->GetAttribute("ip");
        entry.mAddress = address != nullptr ? address : "";
        entry.mPort = node->GetAttributeInt("port");
        entry.mCanJoin = ReadBool(node, "canJoin");
        entry.mPlayers = node->GetAttributeInt("players");
        entry.mMaxPlayers = node->GetAttributeInt("maxPlayers");
        entry.mBots = node->GetAttributeInt("bots");
        entry.mRanked = ReadBool(node, "ranked");
        entry.mId = node->GetAttributeInt("id");
        const char* name = node->GetAttribute("name");
        entry.mName = name != nullptr ? name : "";
        entries.push_back(entry);
    }
    return true;
}

void RequestServerList()
{
    MasterServerConnection* master = gClient.mMasterServer;
    if (master == nullptr)
        return;
    // A request still running is dropped in favour of the new one, so after several quick
    // selections only the last character's list arrives.
    if (master->IsBusy())
        master->Cancel();
    gState.mServers.clear();
    String query("command=getServers");
    const unsigned playerId = gPlayerAccount != nullptr ? gPlayerAccount->mPlayerId : 0u;
    // The chain stops at the first value that cannot be appended, and then nothing is sent.
    // Settings that are null go out as empty texts.
    const bool encoded =
        AppendQueryValue(query, "playerId", playerId) &&
        AppendQueryValue(query, "characterId", gSettings.mPlayerCharacterFile ? gSettings.mPlayerCharacterFile : "") &&
        AppendQueryValue(query, "version", kServerVersionText) &&
        AppendQueryValue(query, "languageCode", gSettings.mLanguageCode ? gSettings.mLanguageCode : "");
    gState.mListStatus = std::string("|cffcccccc") + Language::Translate("startScreen.searching");
    FillServerListBox();
    if (!encoded)
    {
        LogWarning("The server list request holds a value that cannot be sent");
        return;
    }
    // This only starts the request; PollServerList picks up the reply in a later frame.
    gState.mAwaitingServers = master->SendRequest(query.GetText(), nullptr);
    // A request that could not even start failed as a late one would.
    if (!gState.mAwaitingServers)
        ShowListFailure(master);
}

void FillLevelList(const char* folder)
{
    GUIListBox* list = gState.mLevelList;
    if (list == nullptr)
        return;
    // The old rows' paths are freed before new rows go in, so the list can be filled more than
    // once.
    ClearLevelList();
    list->AddElement("new", "New", nullptr);
    // A folder that cannot be opened gives null, and the list then holds "New" alone.
    std::unique_ptr<FileNameCollection> names(GetStorage()->OpenDirectory(folder));
    for (unsigned i = 0; names != nullptr && i < names->GetCount(); ++i)
    {
        const char* name = names->GetName(i);
        if (String::TextEqualsNoCase(name, ".svn") || !names->IsDirectory(i))
            continue;
        // The row owns this string until ClearLevelList deletes it. The folder must end in a
        // slash: "levels/" and "arena" make "levels/arena/".
        list->AddElement("directory", name, new std::string(std::string(folder) + name + "/"));
    }
    if (gState.mLevelScrollbar != nullptr && gState.mLevelScrollbar->IsLoaded())
    {
        gState.mLevelScrollbar->SetParameters(list->GetViewSize(), list->GetScrollSize(), list->GetItemSize());
        gState.mLevelScrollbar->OnUpdate();
    }
    list->SetPosition(0.0f);
}

std::vector<std::string> GetLevelNames()
{
    std::vector<std::string> names;
    // "New" is among the names, as the first.
    for (unsigned i = 0; gState.mLevelList != nullptr && i < gState.mLevelList->GetElementCount(); ++i)
        names.push_back(gState.mLevelList->GetElement(i)->GetText());
    return names;
}

bool EditBoxChecked()
{
    return gState.mEditBox != nullptr && gState.mEditBox->IsChecked();
}

void SetEditBoxChecked(bool checked)
{
    if (gState.mEditBox != nullptr)
        gState.mEditBox->SetChecked(checked);
}

void RefreshServerList()
{
    gState.mServers.clear();
    // PollServerList sets this again when a reply comes; doing it here keeps an old index from
    // outliving its rows until then or after a failure.
    gState.mSelectedServer = 0;
    RequestServerList();
}

void OnCreateCharacter()
{
    gPendingScreen = &kCreateCharacterScreen;
}

void OnEditCharacter()
{
    const int index = gState.mSelected;
    // A free place has no sheet to show, and its made-up id must not reach the view screen.
    if (index < 0 || index >= int(gState.mSlots.size()) || gState.mSlots[size_t(index)].mName.empty())
        return;
    gStartScreenEntry.mCharacterId = unsigned(std::strtoul(gState.mSlots[size_t(index)].mIdText.c_str(), nullptr, 10));
    gStartScreenEntry.mPlayerId = gPlayerAccount != nullptr ? gPlayerAccount->mPlayerId : 0u;
    gStartScreenEntry.mSessionKey = gClient.mPlayer != nullptr ? gClient.mPlayer->mSessionKey : "";
    // Emptied so that no reply from an earlier visit is taken along to the next screen.
    gStartScreenEntry.mReplyText.clear();
    gPendingScreen = &kViewCharacterScreen;
}

const std::vector<ServerListEntry>& GetServers()
{
    return gState.mServers;
}

const std::string& GetListStatus()
{
    return gState.mListStatus;
}

void SelectServer(int index)
{
    // An index out of range changes nothing, so the up and down keys stop at the ends of the list
    // instead of wrapping round.
    if (index < 0 || index >= int(gState.mServers.size()))
        return;
    gState.mSelectedServer = index;
    if (gState.mServerList != nullptr)
        gState.mServerList->SetSelectedIndex(index);
}

GUIListBox* GetServerListBox()
{
    return gState.mServerList;
}

int GetSelectedServer()
{
    return gState.mServers.empty() ? -1 : gState.mSelectedServer;
}

void Enter()
{
    gState.mStatusText = Language::Translate("mainMenu");
    gSettings.mFrontEndShowServers = true;
    // A local game that was left is over: its server stops here.
    RemoveLocalServers();
    ReadStartScreenSettings();
    EnterFrontEndScreen();
    // The first visit of a run loads what every game shares.
    PreloadCommonResources();
    // Without an account the ring stays empty; the screen still works as a server list.
    gState.mSlots = gPlayerAccount != nullptr ? MakeSlots(*gPlayerAccount) : std::vector<CharacterSlot>();
    gState.mSinceEnter = 0.0f;
    // Without a device there is no preview, and the functions that pose, render and draw the ring
    // return at once.
    if (gApplication.mDevice != nullptr)
    {
        gState.mPreview = new CharacterPreview(1024);
        // The ring stands on a shadow that fades out towards the back.
        gState.mPreview->SetGroundShadow(Vector3(0.0f, 0.0f, 1.5f), 3.0f);
        for (CharacterSlot& slot : gState.mSlots)
        {
            // A free slot stands on the ring as a pale see-through figure.
            const bool free = slot.mName.empty();
            // A negative result means the slot has no figure. It keeps its place on the ring and
            // its name, but cannot be clicked there.
            slot.mFigure = gState.mPreview->AddClass(free ? kEmptySlotFigure : slot.mClassName.c_str(),
                                                     slot.mName.c_str(), gFrontEndBackground.mTeamName);
            if (free && slot.mFigure >= 0)
                gState.mPreview->SetOpacity(unsigned(slot.mFigure), kEmptySlotOpacity);
        }
    }
    GUIManager2* gui = gGlobalState.guiManager;
    if (gui != nullptr)
    {
        // Play Now lies over the inner ends of these two, whose captions keep
        // clear of it.
        Rect rect(0.0f, 0.0f, 148.0f, 0.0f);
        gState.mTutorial =
            CreateButton((std::string(Language::Translate("startScreen.tutorial")) + "     ").c_str(), rect, nullptr);
        gState.mTutorial->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { StartTutorial(); });
        rect = Rect(0.0f, 0.0f, 148.0f, 0.0f);
        gState.mPractice =
            CreateButton((std::string("    ") + Language::Translate("startScreen.practice")).c_str(), rect, nullptr);
        gState.mPractice->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { StartPractice(); });
        gState.mPlayNow =
            MakeArtButton(gui, Language::Translate("startScreen.playNow"), 769.0f, 848.0f, gState.mPlayNowFont);
        gState.mCreateCharacter = MakeArtButton(gui, Language::Translate("startScreen.createCharacter"), 10.0f, 700.0f,
                                                gState.mCreateCharacterFont);
        // SelectCharacter later shows whichever of the two fits the slot. With no slots it touches
        // neither, so Play Now stays visible and this one hidden.
        gState.mCreateCharacter->Hide();
        gState.mPlayNow->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { JoinSelectedServer(); });
        // The lower row, left to right, each fading in a tenth of a second
        // after its left neighbour.
        gState.mCredits =
            MakeLowerButton("credits", 0.6f, [](GUIElement2*, GUIEvent*) { gPendingScreen = &kCreditsScreen; });
        gState.mPlayRecorded = MakeLowerButton("playRecorded", 0.7f,
                                               [](GUIElement2*, GUIEvent*) { gPendingScreen = &kPlayRecordedScreen; });
        // Hosting the account's registered servers.
        gState.mSettings =
            MakeLowerButton("settings", 0.5f, [](GUIElement2*, GUIEvent*) { gPendingScreen = &kSettingsScreen; });
        gState.mHost = MakeLowerButton("host", 0.8f, [](GUIElement2*, GUIEvent*) { gPendingScreen = &kServersScreen; });
        // The refresh line stands inside the list's frame, over it.
        MakeServerList(gui);

        gState.mRefresh = new GUIButton(gui, "refreshButton", Rect(0.0f, 0.0f, 15.0f, 15.0f), nullptr);
        if (Device3D* device = gApplication.mDevice)
        {
            TextureRect cell;
            cell.mTexture = device->GetTexture("system/textures/gameGUI.dds", 4);
            cell.SetPixels(496.0f, 872.0f, 15.0f, 15.0f);
            // The button keeps this texture reference; Leave releases it after destroying the
            // button.
            gState.mRefresh->mTexture = cell.mTexture;
            gState.mRefresh->mTextureRect = Rect(cell.mLeft, cell.mTop, cell.mRight, cell.mBottom);
        }
        gState.mRefresh->SetCallback(GUIEventType::MouseDown, ButtonClickSound);
        gState.mRefresh->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { RefreshServerList(); });
        gState.mRefreshText = new GUIText(gui, "refreshText", Rect(0.0f, 0.0f, 0.0f, 0.0f), nullptr);
        gState.mRefreshText->SetFont(gClientFonts.mFont);
        gState.mRefreshText->SetText(Language::Translate("startScreen.refresh"));
        gState.mRecordGame = CreateCheckBox("hostSearchRecordGameCheckBox", nullptr);
        gState.mRecordGame->SetChecked(gSettings.mRecordGame);
        // Written straight into the settings, so Leave has nothing to copy back for this box.
        gState.mRecordGame->mOnChange = [](GUICheckBox*, bool checked) { gSettings.mRecordGame = checked; };
        gState.mRecordGameText =
            new GUIText(gui, "hostSearchRecordGameCheckBoxText", Rect(0.0f, 0.0f, 0.0f, 0.0f), nullptr);
        gState.mRecordGameText->SetFont(gClientFonts.mFont);
        gState.mRecordGameText->SetText(Language::Translate("startScreen.recordGame"));
        if (gSettings.mEditMode)
            MakeLevelWindow(gui);
        gState.mCreateCharacter->SetCallback(GUIEventType::MouseUp,
                                             [](GUIElement2*, GUIEvent*) { OnCreateCharacter(); });
        rect = Rect(0.0f, 0.0f, 0.0f, 0.0f);
        gState.mEditCharacter = CreateLinkButton(Language::Translate("edit"), rect, nullptr);
        gState.mEditCharacter->Hide();
        gState.mEditCharacter->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnEditCharacter(); });
        gState.mNewCharacter = CreateLinkButton(Language::Translate("new"), rect, nullptr);
        gState.mNewCharacter->Hide();
        gState.mNewCharacter->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnCreateCharacter(); });
    }
    // Brings back the saved character and sends the first server list request. It must come after
    // the widgets are made, because it shows and hides them and fills the list box.
    SelectCharacter(-1);
    Layout();
}

void ReadCommandLineAgain()
{
    // The next Frame parses the command line again, as on the first visit of a run.
    gCommandLineParsed = false;
    ResetCommandLineServerId();
}

void Frame()
{
    // Parsed before the poll, so a server named on the command line is known by the time the first
    // reply is read.
    if (!gCommandLineParsed)
    {
        gCommandLineParsed = true;
        ParseCommandLine(gApplication.mCommandLine);
    }
    PollServerList();
    if (gState.mListErrorTimeLeft > 0.0f)
    {
        // The whole screen says why there is no list; the screen itself
        // comes back once the time is over.
        gState.mListErrorTimeLeft -= gApplication.mLastFrameTime;
        if (FrontEndFrameCanDraw())
            DrawStatusFrame(gState.mListError.c_str(), nullptr);
        return;
    }
    // After a long load, fades and the ring would jump; a step is held to 0.1 s. The application's
    // own value is changed, so everything later in the frame uses the same step.
    if (gApplication.mLastFrameTime > 0.1f)
        gApplication.mLastFrameTime = 0.1f;
    // Before the input, so that clicks are tested against where the widgets now stand.
    Layout();
    FrontEndGuiInput();
    Keyboard* keyboard = gApplication.mKeyboard;
    const int count = int(gState.mSlots.size());
    // The GUI input just above may already have asked for another screen; the keys are then
    // ignored.
    if (keyboard != nullptr && gPendingScreen == nullptr)
    {
        if (keyboard->WasKeyPressed(kEscape))
        {
            RequestQuit();
            return;
        }
        // Right goes to the previous slot and left to the next, wrapping at both ends: with 4
        // slots, right from slot 0 selects slot 3.
        if (count > 0 && keyboard->WasKeyPressed(kRight))
            SelectCharacter(gState.mSelected <= 0 ? count - 1 : gState.mSelected - 1);
        if (count > 0 && keyboard->WasKeyPressed(kLeft))
            SelectCharacter(gState.mSelected >= count - 1 ? 0 : gState.mSelected + 1);
        // The server list without a pointer: up and down move its selection.
        if (keyboard->WasKeyPressed(kUp))
            SelectServer(gState.mSelectedServer - 1);
        if (keyboard->WasKeyPressed(kDown))
            SelectServer(gState.mSelectedServer + 1);
    }
    StepFades(gApplication.mLastFrameTime);
    // The ring turns toward the selection.
    const float k = std::clamp(1.0f - 2.0f * gApplication.mLastFrameTime, 0.0f, 1.0f);
    // Each frame covers a share of the way that is left: at 0.05 s k is 0.9, so a tenth of it. The
    // ring slows as it arrives and rests once within 0.01 radians.
    if (std::fabs(gState.mCurrentAngle - gState.mTargetAngle) > 0.01f)
        gState.mCurrentAngle = k * gState.mCurrentAngle + (1.0f - k) * gState.mTargetAngle;
    // Input, fades and turning have already run, so they carry on while nothing can be drawn.
    if (!FrontEndFrameCanDraw())
        return;
    FrontEndScreenshotKey();
    gState.mSinceEnter += gApplication.mLastFrameTime;
    // Renders the ring's picture before the front end's scene is begun; DrawCarousel puts that
    // picture on the screen inside the scene. Clicks on figures are handled here too.
    RenderCarousel(gApplication.mDevice);
    if (!BeginFrontEndScene())
        return;
    // Back to front: the background, the bars, the ring with its names, and the widgets last so
    // that the buttons cover the ring.
    gFrontEndBackground.Draw();
    FrontEndBottomBar::Show(true);
    FrontEndMessageBox::Show(true, gState.mStatusText.c_str());
    DrawCarousel(gApplication.mDevice);
    RenderFrontEndGui();
    PresentFrontEndScene();
}

void Leave()
{
    DestroyArtButton(gState.mPlayNow);
    DestroyArtButton(gState.mCreateCharacter);
    gState.mPlayNowFont.reset();
    gState.mCreateCharacterFont.reset();
    DestroyElement(gState.mTutorial);
    DestroyElement(gState.mPractice);
    gState.mFades.clear();
    DestroyElement(gState.mHost);
    DestroyElement(gState.mPlayRecorded);
    DestroyElement(gState.mSettings);
    gState.mListErrorTimeLeft = 0.0f;
    gState.mListError.clear();
    if (gState.mRefresh != nullptr)
    {
        // Read before the button is destroyed, as in DestroyArtButton.
        Texture* sheet = gState.mRefresh->mTexture;
        DestroyElement(gState.mRefresh);
        if (sheet != nullptr && gApplication.mDevice != nullptr)
            gApplication.mDevice->Release(sheet);
    }
    DestroyElement(gState.mRefreshText);
    DestroyElement(gState.mRecordGame);
    DestroyElement(gState.mRecordGameText);
    // The Edit box is kept for the next run; without edit mode it did not
    // change, and the file read at Enter still holds it.
    if (gState.mEditBox != nullptr)
    {
        // Read while the box still exists; it is destroyed further down.
        gEditBoxState = gState.mEditBox->IsChecked();
        WriteStartScreenSettings();
    }
    if (gState.mAdvertiseBox != nullptr)
        gSettings.mAdvertiseServer = gState.mAdvertiseBox->IsChecked();
    // Parts go before the frame that holds them, and the scrollbar before the list its callback
    // points to.
    DestroyElement(gState.mServerScrollbar);
    DestroyElement(gState.mServerList);
    DestroyElement(gState.mListStatusText);
    for (GUIText*& header : gState.mHeaders)
        DestroyElement(header);
    DestroyElement(gState.mServerListFrame); // the box owns its frame
    // Has to come while the level list still exists, because the paths are reached through its
    // rows.
    ClearLevelList();
    DestroyElement(gState.mLevelScrollbar);
    DestroyElement(gState.mLevelList);
    DestroyElement(gState.mEditBox);
    DestroyElement(gState.mEditText);
    DestroyElement(gState.mAdvertiseBox);
    DestroyElement(gState.mAdvertiseText);
    DestroyElement(gState.mLevelWindow);
    // Into a game: the next visit shows a new picture.
    if (gPendingScreen == &kGameScreen)
        gFrontEndBackground.Unload();
    DestroyElement(gState.mEditCharacter);
    DestroyElement(gState.mNewCharacter);
    DestroyElement(gState.mCredits);
    delete gState.mPreview;
    gState.mPreview = nullptr;
    gState.mSlots.clear();
    gState.mServers.clear();
    gState.mSelected = -1;
    // The next visit starts with the ring at its first place and turns from there to the saved
    // character.
    gState.mCurrentAngle = 0.0f;
    gState.mSelectedNameBox = FloatRect{};
    gState.mNameBoxes.clear();
    gState.mTargetAngle = 0.0f;
    // A reply still under way is no longer this screen's, so a later visit waits only for the
    // request it sends itself.
    gState.mAwaitingServers = false;
    gState.mSelectedServer = 0;
}
} // namespace StartScreen
