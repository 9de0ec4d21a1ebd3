/*
 * Runs a screen on which the player starts and stops the account's game servers inside this
 * process and chooses the guild game each one hosts. Enter builds the windows into gState, Frame
 * places them and keeps the server list in step with the threads, and Leave frees the row ids and
 * destroys the widgets. An action goes from row to id to RegisteredServer: the row's heap int is
 * looked up by ServersWithId, the handler changes the thread, and RefreshServers then redraws the
 * rows.
 */
#include "frontend/serversScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/screen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/hostedServers.h"
#include "frontend/playerAccount.h"
#include "interface/guiTabWindow.h"
#include "interface/interfaceSounds.h"
#include "interface/layoutText.h"
#include "platform/graphics/device3D.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiScrollbar.h"
#include "platform/gui/guiText.h"
#include "server/registeredServer.h"
#include "util/string.h"
#include "world/globalState.h"

#include <string>
#include <vector>

const Screen kServersScreen = {
    ServersScreen::Enter, ServersScreen::Frame, ServersScreen::Leave, nullptr, nullptr, true};

namespace
{
// The screen's widgets together with what the last refresh showed. The callbacks carry no state of
// their own and find the widgets through the single gState.
struct ServersScreenState
{
    GUITabWindow* mServersWindow = nullptr;
    GUIListBox* mServersList = nullptr;
    GUIScrollbar* mServersScrollbar = nullptr;
    GUIText* mInfoText = nullptr;
    GUIText* mHeadlineText = nullptr;
    GUIButton* mBackButton = nullptr;
    GUIButton* mStartButton = nullptr;
    GUIButton* mStopButton = nullptr;
    GUITabWindow* mGuildWindow = nullptr;
    GUIListBox* mGuildList = nullptr;
    GUIScrollbar* mGuildScrollbar = nullptr;
    std::string mStatusText;
    // Which of the listed servers were running when the list was made.
    std::vector<bool> mListedRunning;
};
ServersScreenState gState;

// Every element carries the id of its server or guild game, owned here.
int ElementId(const GUIListBoxElement& element)
{
    // -1 means that the row carries no id.
    return element.GetData() != nullptr ? *static_cast<int*>(element.GetData()) : -1;
}

// Frees the ids while the rows can still be walked. The row holds an untyped pointer, so the cast
// back to int must match the new int made by the refresh methods. A list has to pass through here
// before it is refilled or destroyed, or its ids leak.
void ClearList(GUIListBox* list)
{
    if (list == nullptr)
        return;
    for (unsigned i = 0; i < list->GetElementCount(); ++i)
        delete static_cast<int*>(list->GetElement(i)->GetData());
    list->ClearElements();
}

GUIScrollbar* MakeScrollbar(GUIManager2* gui, const char* name, GUIElement2* parent, GUIListBox* list)
{
    // The list must exist already, because the bar takes its sizes from it. The scroll callback
    // keeps the raw list pointer, so the bar must not outlive the list; Leave destroys the bar
    // first.
    GUIScrollbar* bar = new GUIScrollbar(gui, name, Rect(0.0f, 0.0f, 13.0f, 105.0f), parent);
    // Without its style the bar stays unplaced: the list works unscrolled.
    if (bar->Load("system/scrollBar.xml", gApplication.mDevice))
    {
        bar->MoveBy(374.0f, 24.0f);
        bar->SetParameters(list->GetViewSize(), list->GetScrollSize(), list->GetItemSize());
        bar->mOnScroll = [list](GUIElement2*, float position) { list->SetPosition(position); };
        bar->OnUpdate();
    }
    return bar;
}

GUITabWindow* MakeWindow(GUIManager2* gui, const char* name, const char* tab, const char* caption)
{
    GUITabWindow* window = new GUITabWindow(gui, name, Rect(0.0f, 0.0f, 400.0f, 145.0f), nullptr);
    // Adds the page that Enter then fetches as GetTabs()[0].
    window->AddTab(tab, caption);
    return window;
}

// Fits the bar to a new number of rows and puts bar and list back at the top together, so that
// they cannot disagree. When the bar has no style the list keeps its position too.
void UpdateScrollbar(GUIScrollbar* bar, GUIListBox* list)
{
    if (bar == nullptr || list == nullptr || !bar->IsLoaded())
        return;
    bar->SetParameters(list->GetViewSize(), list->GetScrollSize(), list->GetItemSize());
    bar->OnUpdate();
    bar->ScrollTo(0.0f);
    list->SetPosition(0.0f);
}

// A null mThread means that nothing runs here, so stopping a stopped server does nothing.
void StopServer(RegisteredServer* server)
{
    // Waits until the game server has told the master server and ended.
    if (server->mThread != nullptr)
        server->StopThread();
}

// A server whose thread has ended on its own (it refused its level, lost
// its port) is stopped, not running: its thread is collected so that it can
// be started again.
void CollectEndedServer(RegisteredServer* server)
{
    // A finished thread still leaves mThread set. This has to run before mThread is read as
    // "running" and before StartThread.
    if (server->mThread != nullptr && !server->IsThreadRunning())
        server->StopThread();
}

// Every holder of the id: one action reaches each server registered under it.
std::vector<RegisteredServer*> ServersWithId(int id)
{
    // The result is empty or holds one server, so callers loop instead of testing for null.
    // HostedServers is asked only about ids the account lists; a stray -1, which would turn into a
    // huge unsigned number, finds no match and stops here.
    std::vector<RegisteredServer*> found;
    if (gPlayerAccount == nullptr)
        return found;
    bool listed = false;
    for (const AccountServer& server : gPlayerAccount->mServers)
        listed = listed || server.mId == id;
    if (listed)
        if (RegisteredServer* hosted = HostedServers::Get(unsigned(id)))
            found.push_back(hosted);
    return found;
}

int SelectedServerId()
{
    GUIListBoxElement* selected = gState.mServersList != nullptr ? gState.mServersList->GetSelectedElement() : nullptr;
    // Answers -1 both without a list and without a selection.
    return selected != nullptr ? ElementId(*selected) : -1;
}

// Runs on each frame, so the windows follow a change of the client size. Offsets start from a
// centre cut to whole pixels: a width of 1025 gives 512. Both texts are centred by their measured
// width, and the headline is then moved 210 to the left. The buttons are not placed here, as they
// belong to the servers window.
void Layout()
{
    const float w = float(gApplication.mClientWidth);
    const float h = float(gApplication.mClientHeight);
    const float cx = float(int(w / 2.0f));
    const float cy = float(int(h / 2.0f));
    if (gState.mHeadlineText != nullptr)
        gState.mHeadlineText->MoveTo(float(int(cx - gState.mHeadlineText->GetTextWidth() / 2.0f)) - 210.0f,
                                     cy - 250.0f);
    if (gState.mInfoText != nullptr)
        gState.mInfoText->MoveTo(float(int(cx - gState.mInfoText->GetTextWidth() / 2.0f)), cy - 180.0f);
    if (gState.mServersWindow != nullptr)
        gState.mServersWindow->MoveTo(cx - 260.0f, cy - 80.0f);
    if (gState.mGuildWindow != nullptr)
        gState.mGuildWindow->MoveTo(cx - 260.0f, cy + 80.0f);
}

void Draw()
{
    DrawFrontEndFrame(gState.mStatusText.c_str());
}
} // namespace

namespace ServersScreen
{
void Enter()
{
    // Set ahead of the GUI check, so that Draw has its text even when no GUI exists.
    gState.mStatusText = Language::Translate("hostScreen.top");
    EnterFrontEndScreen();
    GUIManager2* gui = gGlobalState.guiManager;
    if (gui == nullptr)
        return;

    gState.mServersWindow =
        MakeWindow(gui, "serversScreenMembers.window", "Servers", Language::Translate("hostScreen.yourServers"));
    // The list and its bar are children of this page, not of the window itself.
    GUIElement2* serversPage = gState.mServersWindow->GetTabs()[0];
    gState.mHeadlineText =
        new GUIText(gui, "serversScreenMembers.headlineText", Rect(0.0f, 0.0f, 400.0f, 145.0f), nullptr);
    gState.mHeadlineText->SetFont(gClientFonts.mHugeFont);
    gState.mHeadlineText->SetText((std::string("|cffffcc00") + Language::Translate("hostScreen.host")).c_str());
    String info;
    if (gClientFonts.mSmallFont != nullptr)
    {
        std::vector<LayoutWord> words;
        LayoutText(words, gClientFonts.mSmallFont, 500.0f, Language::Translate("hostScreen.info"), info);
    }
    else
        info.Set(Language::Translate("hostScreen.info"));
    gState.mInfoText = new GUIText(gui, "serversScreenMembers.descriptionText", Rect(0.0f, 0.0f, 0.0f, 0.0f), nullptr);
    gState.mInfoText->SetFont(gClientFonts.mSmallFont);
    gState.mInfoText->SetText(info.GetText());

    gState.mServersList = CreateFrontEndList("objectListBox", 90.0f, 332.0f, serversPage);
    gState.mServersList->mOnDoubleClick = OnServerDoubleClick;
    gState.mServersScrollbar = MakeScrollbar(gui, "serversScreenMembers.scrollbar", serversPage, gState.mServersList);
    // Comes after the list and the bar, since it fills the one and sizes the other.
    RefreshServers();

    // The captions are the same in every language.
    Rect rect(0.0f, 0.0f, 150.0f, 35.0f);
    gState.mStartButton = CreateButton("start", rect, gState.mServersWindow);
    // The window is 400 wide, so 410 puts the buttons just outside its right edge. They stand 40
    // apart, at 0, 80 and, between them, 40 for stop.
    gState.mStartButton->MoveBy(410.0f, 0.0f);
    gState.mStartButton->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnStart(); });
    rect = Rect(0.0f, 0.0f, 150.0f, 35.0f);
    gState.mStopButton = CreateButton("stop", rect, gState.mServersWindow);
    gState.mStopButton->MoveBy(410.0f, 40.0f);
    gState.mStopButton->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnStop(); });
    rect = Rect(0.0f, 0.0f, 150.0f, 35.0f);
    gState.mBackButton = CreateButton("back", rect, gState.mServersWindow);
    gState.mBackButton->MoveBy(410.0f, 80.0f);
    gState.mBackButton->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnBack(); });

    gState.mGuildWindow = MakeWindow(gui, "serversScreenMembers.guildGameWindow", "GuildGames",
                                     Language::Translate("hostScreen.guildGames"));
    GUIElement2* guildPage = gState.mGuildWindow->GetTabs()[0];
    gState.mGuildList = CreateFrontEndList("objectListBox", 90.0f, 332.0f, guildPage);
    gState.mGuildList->mOnDoubleClick = OnGuildGameDoubleClick;
    gState.mGuildScrollbar =
        MakeScrollbar(gui, "serversScreenMembers.guildGamescrollbar", guildPage, gState.mGuildList);
    RefreshGuildGames();
    gui->Focus(gState.mGuildWindow);
    Layout();
}

namespace
{
// A server can stop by itself while the list shows it running (it refused
// its level, lost its port): the list follows.
void FollowServersThatStopped()
{
    // Compares each server's state now with the state noted at the last refresh, row by row. With
    // {true, false} noted, the end of the first server's thread gives false against true and the
    // list is rebuilt. A different number of servers counts as a change at once, which also keeps
    // the loop's index inside mListedRunning. The list is not rebuilt on quiet frames, since a
    // refresh scrolls it back to the top.
    if (gState.mServersList == nullptr || gPlayerAccount == nullptr)
        return;
    const std::vector<AccountServer>& servers = gPlayerAccount->mServers;
    bool changed = servers.size() != gState.mListedRunning.size();
    for (size_t i = 0; !changed && i < servers.size(); ++i)
        changed = HostedServers::IsRunning(unsigned(servers[i].mId)) != gState.mListedRunning[i];
    if (!changed)
        return;
    ServersScreen::RefreshServers();
}
} // namespace

void Frame()
{
    Layout();
    // Comes before the input, so a click meets rows that already show the present state.
    FollowServersThatStopped();
    FrontEndGuiInput();
    // Once a screen change is pending the keys are not asked again. When they are handled here,
    // the frame ends without drawing.
    if (gPendingScreen == nullptr && FrontEndQuitAndBackKeys(ServersScreen::OnBack))
        return;
    if (!FrontEndFrameCanDraw())
        return;
    FrontEndScreenshotKey();
    Draw();
}

void Leave()
{
    // The ids go first, while the lists still exist. After that each bar goes before its list, and
    // lists and buttons go before the window that holds them.
    ClearList(gState.mServersList);
    ClearList(gState.mGuildList);
    DestroyElement(gState.mServersScrollbar);
    DestroyElement(gState.mServersList);
    DestroyElement(gState.mBackButton);
    DestroyElement(gState.mStartButton);
    DestroyElement(gState.mStopButton);
    DestroyElement(gState.mServersWindow);
    DestroyElement(gState.mGuildScrollbar);
    DestroyElement(gState.mGuildList);
    DestroyElement(gState.mGuildWindow);
    DestroyElement(gState.mInfoText);
    DestroyElement(gState.mHeadlineText);
}

void RefreshServers()
{
    GUIListBox* list = gState.mServersList;
    if (list == nullptr)
        return;
    // The rows stay the account's servers: the one the player chose stays
    // chosen.
    const int selected = list->GetSelectedIndex();
    ClearList(list);
    // Refilled in the same loop as the rows, so entry i belongs to mServers[i];
    // FollowServersThatStopped relies on that order.
    gState.mListedRunning.clear();
    if (gPlayerAccount != nullptr)
    {
        for (const AccountServer& server : gPlayerAccount->mServers)
        {
            std::string text = server.mName;
            const bool running = HostedServers::IsRunning(unsigned(server.mId));
            if (running)
                text += " (Active)";
            gState.mListedRunning.push_back(running);
            list->AddElement("directory", text.c_str(), new int(server.mId));
        }
    }
    // With row 3 selected and only three rows left, the index is out of range and nothing is
    // selected again.
    if (selected >= 0 && unsigned(selected) < list->GetElementCount())
        list->SetSelectedIndex(selected);
    UpdateScrollbar(gState.mServersScrollbar, list);
}

void RefreshGuildGames()
{
    GUIListBox* list = gState.mGuildList;
    if (list == nullptr)
        return;
    ClearList(list);
    if (gPlayerAccount != nullptr)
        for (const GuildGame& game : gPlayerAccount->mGuildGames)
            list->AddElement("directory", game.mName.c_str(), new int(game.mId));
    UpdateScrollbar(gState.mGuildScrollbar, list);
}

// Switches the row's server over: running becomes stopped, stopped becomes running. The ended
// thread is collected first, so a server that died by itself is started by one double click
// instead of being stopped once more.
void OnServerDoubleClick(GUIListBox&, GUIListBoxElement& element)
{
    for (RegisteredServer* server : ServersWithId(ElementId(element)))
    {
        CollectEndedServer(server);
        if (server->mThread != nullptr)
            StopServer(server);
        else
            server->StartThread();
    }
    // Deletes the row's id and clears the rows, so element must not be touched after this call.
    RefreshServers();
}

void OnStart()
{
    if (gState.mServersList == nullptr || gState.mServersList->GetSelectedElement() == nullptr)
        return;
    // A running server keeps running.
    for (RegisteredServer* server : ServersWithId(SelectedServerId()))
    {
        CollectEndedServer(server);
        server->StartThread();
    }
    RefreshServers();
}

void OnStop()
{
    // Without a selected row there is nothing to stop, and the list is left as it is.
    if (gState.mServersList == nullptr || gState.mServersList->GetSelectedElement() == nullptr)
        return;
    for (RegisteredServer* server : ServersWithId(SelectedServerId()))
        StopServer(server);
    RefreshServers();
}

void OnBack()
{
    // Only names the next screen. The widgets, among them the button whose callback this is, stay
    // until Leave.
    gPendingScreen = gStartScreen;
}

void OnGuildGameDoubleClick(GUIListBox&, GUIListBoxElement& element)
{
    const int id = ElementId(element);
    if (gPlayerAccount == nullptr)
        return;
    for (const GuildGame& game : gPlayerAccount->mGuildGames)
    {
        if (game.mId != id)
            continue;
        for (RegisteredServer* server : ServersWithId(game.mServerId))
        {
            // Read before anything changes, as it decides what the double click means. If the
            // server hosts game 7, a double click on 7 sets -1 and leaves the server stopped; one
            // on 9 stops it, sets 9 and starts it again. In both cases the thread ends first, so
            // the game does not change under a running server.
            const bool hostsIt = HostedServers::GetGuildGame(server) == game.mId;
            StopServer(server);
            if (hostsIt)
            {
                // Taken off: the server stays stopped.
                HostedServers::SetGuildGame(server, -1);
            }
            else
            {
                HostedServers::SetGuildGame(server, game.mId);
                server->StartThread();
            }
        }
    }
    // Only the servers' rows show a running state, so the guild list needs no rebuild.
    RefreshServers();
}

GUIListBox* GetServersList()
{
    return gState.mServersList;
}

GUIListBox* GetGuildGamesList()
{
    return gState.mGuildList;
}
} // namespace ServersScreen
