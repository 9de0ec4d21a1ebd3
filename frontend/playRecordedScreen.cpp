/*
 * Lists the recordings in a folder and plays the one that is double-clicked. Enter builds the
 * window, fills the list from ReadRecordingNames and then adds the options; Leave takes it all
 * down again. A name is tested by IsListableRecordingName both when the list is filled and when
 * StartPlayback turns it into a path. The elements are shared through gState, which the GUI
 * callbacks use as well. Leaving the screen is a request through gPendingScreen.
 */
#include "frontend/playRecordedScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/gameScreen.h"
#include "client/playback.h"
#include "client/recording.h"
#include "client/screen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/messageScreen.h"
#include "interface/guiTabWindow.h"
#include "platform/graphics/device3D.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiCheckBox.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiScrollbar.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "platform/storage/storage.h"
#include "util/log.h"
#include "util/string.h"
#include "world/globalState.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

const Screen kPlayRecordedScreen = {PlayRecordedScreen::Enter, PlayRecordedScreen::Frame, PlayRecordedScreen::Leave,
                                    nullptr, nullptr};

namespace
{
constexpr int kEscape = 1;
// Longer names are not ones the recorder writes; they are not offered.
constexpr size_t kMaxNameLength = 128;

struct PlayRecordedScreenState
{
    GUITabWindow* mWindow = nullptr;
    // Belongs to mWindow and is not destroyed by itself; Leave clears the pointer once the window
    // is gone.
    GUIElement2* mPage = nullptr;
    GUIListBox* mList = nullptr;
    GUIScrollbar* mScrollbar = nullptr;
    GUIButton* mBackButton = nullptr;
    GUIInput* mPlayFromInput = nullptr;
    GUIRenderFrame* mInputFrame = nullptr;
    GUICheckBox* mBenchmarkCheckBox = nullptr;
    GUIText* mBenchmarkText = nullptr;
    std::string mTitle;
};
PlayRecordedScreenState gState;

// Compares letter by letter in lower case; a name that is the beginning of another comes first.
// The casts are needed because std::tolower is undefined for negative values, which a plain char
// can hold.
bool LessNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y)
        { return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y)); });
}

// Has to run again whenever the number of rows changes, as the bar works from the sizes the list
// had at the last call.
void UpdateScrollbar()
{
    if (gState.mScrollbar == nullptr || gState.mList == nullptr)
        return;
    GUIListBox* list = gState.mList;
    gState.mScrollbar->SetParameters(list->GetViewSize(), list->GetScrollSize(), list->GetItemSize());
    gState.mScrollbar->OnUpdate();
}

void FillList()
{
    GUIListBox* list = gState.mList;
    for (const std::string& name : PlayRecordedScreen::ReadRecordingNames(PlayRecordedScreen::kFolder))
        list->AddElement("directory", name.c_str(), nullptr);
    // After the rows are added, so that the bar learns the full scroll size; then the list is put
    // back to its top.
    UpdateScrollbar();
    list->SetPosition(0.0f);
}

void MakeWidgets(GUIManager2* gui)
{
    gState.mWindow = new GUITabWindow(gui, "recordedGameListWindow", Rect(0.0f, 0.0f, 400.0f, 245.0f), nullptr);
    // The controls lie on the window's one page, which covers its area.
    gState.mPage = gState.mWindow->AddTab("RecordedGames", Language::Translate("playRecordedScreen.recordedGames"));
    // The wheel works anywhere over the window, not just over the bar. The bar takes the event,
    // and its mOnScroll moves the list. A bar whose style did not load is left out.
    gState.mWindow->SetCallback(GUIEventType::MouseWheel,
                                [](GUIElement2*, GUIEvent* event)
                                {
                                    if (gState.mScrollbar != nullptr && gState.mScrollbar->IsLoaded())
                                        gState.mScrollbar->OnMouseWheel(event);
                                });

    GUIListBox* list = CreateFrontEndList("objectListBox", 190.0f, 348.0f, gState.mPage);
    list->mOnDoubleClick = PlayRecordedScreen::StartPlayback;
    gState.mList = list;

    gState.mScrollbar =
        new GUIScrollbar(gui, "recordedGameListScrollbar", Rect(0.0f, 0.0f, 13.0f, 205.0f), gState.mPage);
    // Without its style the bar stays unplaced: the list works unscrolled.
    if (gState.mScrollbar->Load("system/scrollBar.xml", gApplication.mDevice))
    {
        gState.mScrollbar->MoveBy(374.0f, 24.0f);
        // Tests the list because Leave destroys it before the scrollbar.
        gState.mScrollbar->mOnScroll = [](GUIElement2*, float position)
        {
            if (gState.mList != nullptr)
                gState.mList->SetPosition(position);
        };
        UpdateScrollbar();
    }

    Rect rect(0.0f, 0.0f, 150.0f, 35.0f);
    // Has no parent, unlike the other controls: it stays at the bottom of the screen and does not
    // move with the window.
    gState.mBackButton = CreateButton(Language::Translate("back"), rect, nullptr);
    gState.mBackButton->MoveBy(210.0f, 0.0f);
    gState.mBackButton->SetCallback(GUIEventType::MouseUp,
                                    [](GUIElement2*, GUIEvent*) { PlayRecordedScreen::OnBack(); });
}

// Puts its controls on mPage, so MakeWidgets must have run.
void MakeOptions(GUIManager2* gui)
{
    gState.mInputFrame = new GUIRenderFrame(gApplication.mDevice);
    gState.mInputFrame->FromFile("system/input.xml");
    // The start time of a playback; kept out of sight, it always reads 0.
    GUIInput* input = new GUIInput(gui, "recordedGamePlayFromInput", Rect(0.0f, 0.0f, 160.0f, 20.0f), gState.mPage);
    input->mFrame = gState.mInputFrame;
    input->mFont = gClientFonts.mFont;
    input->mKeyboard = gApplication.mKeyboard;
    input->SetMaxLength(10);
    input->mTextOffsetX = 2.0f;
    input->mTextOffsetY = 2.0f;
    // StartPlayback reads the start time from this text.
    input->SetText("0");
    input->MoveBy(-190.0f, 30.0f);
    input->Hide();
    gState.mPlayFromInput = input;

    gState.mBenchmarkText =
        new GUIText(gui, "recordedGameBenchmarkCheckBoxText", Rect(0.0f, 0.0f, 160.0f, 20.0f), gState.mPage);
    gState.mBenchmarkText->SetFont(gClientFonts.mFont);
    gState.mBenchmarkText->SetText(Language::Translate("playRecordedScreen.benchmark"));

    gState.mBenchmarkCheckBox = CreateCheckBox("recordedGameBenchmarkCheckBox", gState.mPage);
    // Set before mOnChange is attached, so that showing the stored setting does not count as a
    // click by the player.
    gState.mBenchmarkCheckBox->SetChecked(gSettings.mBenchmark);
    gState.mBenchmarkCheckBox->mOnChange = [](GUICheckBox*, bool checked)
    { PlayRecordedScreen::OnBenchmarkToggled(checked); };
}

void Layout()
{
    // The button stands for the other controls, which Enter makes before the first call.
    if (gState.mBackButton == nullptr)
        return;
    const float w = float(gApplication.mClientWidth);
    const float h = float(gApplication.mClientHeight);
    const float cx = w * 0.5f;
    const float cy = h * 0.5f;
    // The offsets of 75 and 200 are half the widths of the button and the window. In a 1024 by 768
    // window the button goes to 437, 718, the window to 312, 234 and the check box to 322, 474.
    gState.mBackButton->MoveTo(cx - 75.0f, h - 50.0f);
    gState.mWindow->MoveTo(cx - 200.0f, cy - 150.0f);
    // After the window: its children move with it.
    gState.mBenchmarkCheckBox->MoveTo(cx - 190.0f, cy + 90.0f);
    gState.mBenchmarkText->MoveTo(cx - 172.0f, cy + 89.0f);
}
} // namespace

namespace PlayRecordedScreen
{
// Accepts a plain file name and nothing that could lead out of the folder: "fight.mlr" passes,
// while "../fight.mlr" fails at its leading dot and "a/fight.mlr" at the slash.
bool IsListableRecordingName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '.')
        return false;
    const std::string text = name;
    // The size test asks for at least one character before the ending, which is matched in either
    // case.
    if (text.size() > kMaxNameLength || text.size() <= 4 || !String::TextEndsWithNoCase(text.c_str(), ".mlr"))
        return false;
    for (char c : text)
    {
        // Read as unsigned, so that bytes from 0x80 up do not turn negative. The range leaves
        // printable ASCII, from the space to the tilde.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

std::vector<std::string> ReadRecordingNames(const char* folder)
{
    std::vector<std::string> names;
    // The collection is owned here and freed on each way out. A folder that cannot be opened gives
    // an empty list, not an error.
    std::unique_ptr<FileNameCollection> collection(GetStorage()->OpenDirectory(folder));
    if (collection == nullptr)
        return names;
    unsigned refused = 0;
    for (unsigned i = 0; i < collection->GetCount(); ++i)
    {
        const char* name = collection->GetName(i);
        // A directory is passed over even when its name ends like a recording's.
        if (collection->IsDirectory(i))
            continue;
        // A file such as "notes.txt" is skipped silently; ".old.mlr" has the right ending but a
        // refused name, so it is counted for the warning.
        if (!IsListableRecordingName(name))
        {
            // Not named in the log: such a name may hold anything.
            if (String::TextEndsWithNoCase(name, ".mlr"))
                ++refused;
            continue;
        }
        names.push_back(name);
    }
    if (refused > 0)
        LogWarning("%u recording names in %s are not offered for playback", refused, folder);
    // The arguments are swapped to sort in descending order: "b.mlr" comes before "A.mlr".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return LessNoCase(b, a); });
    return names;
}

void Enter()
{
    gState.mTitle = Language::Translate("playRecordedScreen.top");
    GUIManager2* gui = gGlobalState.guiManager;
    // The order matters: FillList needs the list, MakeOptions the page, and Layout the check box
    // that MakeOptions creates.
    MakeWidgets(gui);
    gui->Focus(gState.mWindow);
    FillList();
    MakeOptions(gui);
    Layout();
}

void Frame()
{
    // Nothing else happens in a frame that cannot be drawn: layout, mouse and keys wait as well.
    if (!FrontEndFrameCanDraw())
        return;
    Layout();
    FrontEndGuiInput();
    if (Keyboard* keyboard = gApplication.mKeyboard)
        if (keyboard->WasKeyPressed(kEscape))
            OnBack();
    FrontEndScreenshotKey();
    Device3D* device = gApplication.mDevice;
    // A scene that did not begin must not be ended or presented, so the rest of the frame is
    // dropped.
    if (!device->SceneBegin())
        return;
    device->SceneClear(0, true, true, true);
    device->Alpha(true);
    device->SetAlphaCompare(0);
    device->SetTextureFilterMode(0, 1);
    gFrontEndBackground.Draw();
    FrontEndBottomBar::Show(true);
    FrontEndMessageBox::Show(true, gState.mTitle.c_str());
    GUIManager2* gui = gGlobalState.guiManager;
    gui->Update(gApplication.mLastFrameTime, nullptr);
    gui->Render(device);
    DrawFrontEndVersionText();
    device->SceneEnd();
    device->ScenePresent();
}

void Leave()
{
    // The rows carry no data of their own to free.
    DestroyElement(gState.mList);
    DestroyElement(gState.mScrollbar);
    DestroyElement(gState.mBackButton);
    DestroyElement(gState.mPlayFromInput);
    // The input that draws with this frame is destroyed first.
    delete gState.mInputFrame;
    gState.mInputFrame = nullptr;
    DestroyElement(gState.mBenchmarkCheckBox);
    DestroyElement(gState.mBenchmarkText);
    DestroyElement(gState.mWindow);
    gState.mPage = nullptr;
}

void StartPlayback(GUIListBox&, GUIListBoxElement& element)
{
    const char* name = element.GetText();
    // The list holds only what the folder offered; checked again, as the
    // name reaches a path.
    if (!IsListableRecordingName(name))
    {
        LogWarning("A recording whose name is not a plain recording name was not played");
        return;
    }
    const std::string path = std::string(kFolder) + "/" + name;
    const char* from = gState.mPlayFromInput != nullptr ? gState.mPlayFromInput->GetText() : "0";
    // std::atof gives 0 for a text that is not a number, which means playing from the beginning.
    float start = float(std::atof(from != nullptr ? from : "0"));
    // Written as a negation so that it also catches NaN, for which every comparison is false.
    // Negative values and those above ten million fall back to 0 too.
    if (!(start >= 0.0f) || start > 1.0e7f)
        start = 0.0f;
    // A recording is watched through the recorded camera.
    gSettings.mUseManualPlaybackCamera = false;
    // The leading colons pick the global function; without them the name would mean the
    // StartPlayback of this namespace.
    if (!::StartPlayback(path.c_str()))
    {
        // The text is set before the screen is asked for, because the message screen sizes its
        // window by it.
        ShowMessage(Language::Translate("playRecordedScreen.cannotPlay"));
        gPendingScreen = &kMessageScreen;
        return;
    }
    // With the input at 0 this is skipped and the recording runs from its beginning. A start of 30
    // would set the recorder's clock to 30 and leave it paused.
    if (start > 0.0f && gGameRecorder != nullptr)
    {
        gGameRecorder->mClock = start;
        gGameRecorder->mPaused = true;
    }
}

void OnBenchmarkToggled(bool checked)
{
    // Written straight to the settings, so the choice is there for the next playback and for the
    // check box when the screen is entered again.
    gSettings.mBenchmark = checked;
}

void OnBack()
{
    gPendingScreen = gStartScreen;
}

// Null before the first Enter. The pointer must not be kept beyond Leave, which destroys the
// element; the same holds for the getters below.
GUIListBox* GetList()
{
    return gState.mList;
}

GUIButton* GetBackButton()
{
    return gState.mBackButton;
}

GUICheckBox* GetBenchmarkCheckBox()
{
    return gState.mBenchmarkCheckBox;
}

GUIInput* GetPlayFromInput()
{
    return gState.mPlayFromInput;
}
} // namespace PlayRecordedScreen
