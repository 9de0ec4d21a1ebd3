/*
 * Leads the player from the start screen into a game: on a listed server, on one run inside this
 * process, or on one the account hosts. These routes meet in ConnectToServer, which replaces the
 * network client, fills gServerToJoin and asks for the game screen. The routes that host a level
 * send setServerConfig to the master server, real or emulated, before they start the server's
 * thread, and they connect last. The command line can start hosted servers without joining them,
 * or leave an id in gCommandLineServerId for the server list to take.
 */
#include "frontend/startScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/editorNewLevel.h"
#include "client/editorScreen.h"
#include "client/frontEndHooks.h"
#include "client/gameConnection.h"
#include "client/gameScreen.h"
#include "client/screen.h"
#include "frontend/hostedServers.h"
#include "frontend/playerAccount.h"
#include "interface/interfaceSounds.h"
#include "masterserver/localMasterServerConnection.h"
#include "masterserver/masterServerCommunicator.h"
#include "platform/net/netClient.h"
#include "platform/storage/storage.h"
#include "platform/system/time.h"
#include "server/gameMode.h"
#include "server/masterServerAddress.h"
#include "server/netLocalClient.h"
#include "server/registeredServer.h"
#include "util/log.h"
#include "util/random.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char* kLocalServerName = "Local Server";
// How long the offline emulation may take to answer setServerConfig; it
// answers at once, so this is only a bound against a wrong connection.
constexpr int kLocalAnswerPolls = 500;

// Negative means that no server is waiting to be joined; ParseCommandLine sets it and
// TakeCommandLineServerId clears it on a match.
int gCommandLineServerId = -1;

std::vector<RegisteredServer*>* HostedServerList()
{
    return gClient.mPlayer != nullptr ? &gClient.mPlayer->mHostedServers : nullptr;
}

void AppendAttribute(std::string& out, const char* name, const std::string& value)
{
    out += ' ';
    out += name;
    out += "=\"";
    // A registered server's name comes from the master server: escaped, it
    // cannot end the attribute or add elements.
    String escaped;
    XMLEscapeText(value.c_str(), escaped);
    out += escaped.GetText();
    out += '"';
}

// One line for the player on the message screen, which leads back here.
void ShowRefusal(const char* text)
{
    if (gFrontEndHooks.mShowMessage != nullptr)
        gFrontEndHooks.mShowMessage(text);
    gPendingScreen = gMessageScreen;
}

// The value of a switch: from its end to the next blank of the line; null
// when the line does not hold the switch.
bool SwitchValue(const char* commandLine, const char* name, std::string& value)
{
    // The names passed in end with a blank, which is part of the search. In "-startServers 3,7
    // -connectToServer 9" the name "-startServers " gives "3,7"; a second blank right after the
    // switch would give an empty value.
    const char* at = commandLine != nullptr ? std::strstr(commandLine, name) : nullptr;
    if (at == nullptr)
        return false;
    at += std::strlen(name);
    const char* end = std::strchr(at, ' ');
    value.assign(at, end != nullptr ? size_t(end - at) : std::strlen(at));
    return true;
}

// Cuts at commas and converts each piece with atoi: "3,7" gives 3 and 7. A piece without a leading
// number counts as 0, so an empty text gives a single 0 and the result is never empty.
std::vector<int> SplitIds(const std::string& text)
{
    std::vector<int> ids;
    size_t start = 0;
    for (;;)
    {
        const size_t comma = text.find(',', start);
        ids.push_back(
            std::atoi(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start).c_str()));
        if (comma == std::string::npos)
            return ids;
        start = comma + 1;
    }
}

// Does nothing for null or for a server that already has a thread, so callers can pass a lookup's
// result straight in.
void StartServerThread(RegisteredServer* server)
{
    if (server != nullptr && server->mThread == nullptr)
        server->StartThread();
}
} // namespace

namespace StartScreen
{
const char* const kPracticeLevels[3] = {"Fenholt Crossing", "Ruins of Oldmere", "Marrowbrook"};
const char* const kTutorialLevel = "tutorial";

void ConnectToServer(const ServerListEntry& entry)
{
    // The routes share the one client in gClient.mNet, so the old one goes first: it is
    // disconnected if it is connected or connecting, then deleted, before another takes its place.
    if (gClient.mNet != nullptr)
    {
        if (gClient.mNet->IsConnected() || gClient.mNet->IsConnecting())
            gClient.mNet->Disconnect();
        delete gClient.mNet;
        gClient.mNet = nullptr;
    }
    gServerToJoin.mAddress = entry.mAddress;
    gServerToJoin.mPort = static_cast<unsigned short>(entry.mPort);
    // An empty address means the in-process client, which is how StartLocalGame gets there. The
    // list's automatic entry has no address either, so JoinServer has to replace it with a real
    // server before it calls here.
    if (entry.mAddress.empty())
        gClient.mNet = new NetLocalClient();
    else
        gClient.mNet = new NetClient();
    gGlobalState.clientMode = GlobalState::kNetworkGame;
    gPendingScreen = &kGameScreen;
}

// One pass that keeps the best index so far. Player counts 0, 3, 3, 5 move it from 0 to 1 and then
// to 3, as the second 3 is not greater; counts 0, 0 end at index 1.
int PickBestServer(const std::vector<ServerListEntry>& entries)
{
    int pick = -1;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const ServerListEntry& entry = entries[i];
        // Skips the automatic entry, which has no address, and closed or full servers. A server
        // that reports 0 of 0 players counts as full.
        if (entry.mAddress.empty() || !entry.mCanJoin || entry.mPlayers >= entry.mMaxPlayers)
            continue;
        // Among empty servers the last one wins, among others the first with
        // the most players.
        if (pick < 0 || entry.mPlayers > entries[size_t(pick)].mPlayers || entries[size_t(pick)].mPlayers == 0)
            pick = int(i);
    }
    return pick;
}

void JoinServer(int index)
{
    const std::vector<ServerListEntry>& servers = GetServers();
    // The bounds are tested before the list is read, so an outdated index gets the same refusal
    // sound as a server that cannot be joined.
    if (index < 0 || index >= int(servers.size()) || !servers[size_t(index)].mCanJoin)
    {
        InterfaceSounds::PlayNoMana();
        return;
    }
    const ServerListEntry& entry = servers[size_t(index)];
    if (!entry.mAddress.empty())
    {
        InterfaceSounds::PlayClick();
        ConnectToServer(entry);
        return;
    }
    const int pick = PickBestServer(servers);
    if (pick < 0)
    {
        InterfaceSounds::PlayNoMana();
        return;
    }
    InterfaceSounds::PlayClick();
    // A copy: the connection replaces the list's owner on the next visit.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const ServerListEntry chosen = servers[size_t(pick)];
    ConnectToServer(chosen);
}

void JoinSelectedServer()
{
    JoinServer(GetSelectedServer());
}

void RemoveLocalServers()
{
    if (std::vector<RegisteredServer*>* servers = HostedServerList())
    {
        // The index moves on only past servers that stay. After an erase the next element has slid
        // into place i, so stepping as well would skip it: with ids 0, 0, 5 both zeros go while i
        // is still 0.
        for (size_t i = 0; i < servers->size();)
        {
            RegisteredServer* server = (*servers)[i];
            if (server->mServerId != 0)
            {
                ++i;
                continue;
            }
            // Waits for the thread, which tells the emulated master first.
            server->StopThread();
            delete server;
            servers->erase(servers->begin() + long(i));
        }
    }
    // The account has its own entry for the local game, added by StartLocalGame, so it is removed
    // separately.
    if (gPlayerAccount != nullptr)
    {
        std::vector<AccountServer>& names = gPlayerAccount->mServers;
        names.erase(std::remove_if(names.begin(), names.end(), [](const AccountServer& s) { return s.mId == 0; }),
                    names.end());
    }
}

// A null name or level becomes an empty attribute. The port is the one LaunchLevel connects to on
// localhost, so the two must change together. StartLocalGame("tutorial") gets id="0", name="Local
// Server", private="true" and mapCycle="tutorial".
std::string BuildServerConfig(unsigned id, const char* name, bool privateGame, const char* mapCycle)
{
    std::string config = "<server";
    AppendAttribute(config, "id", std::to_string(id));
    AppendAttribute(config, "name", name != nullptr ? name : "");
    AppendAttribute(config, "maxNumberOfPlayers", "16");
    AppendAttribute(config, "port", "3170");
    AppendAttribute(config, "private", privateGame ? "true" : "false");
    AppendAttribute(config, "mapCycle", mapCycle != nullptr ? mapCycle : "");
    config += " />";
    return config;
}

bool ReadServerConfigReply(const char* text)
{
    XMLDocument reply;
    return ReadMasterReplyKind(text, reply) == MasterReplyKind::Success;
}

bool StartLocalGame(const char* levelName)
{
    if (gClient.mPlayer == nullptr)
    {
        LogWarning("A local game needs a logged-in player");
        return false;
    }
    // The previous server with id 0 has to be gone before another is listed. The player's list
    // then owns the new one, and RemoveLocalServers deletes it by that id.
    RemoveLocalServers();
    RegisteredServer* local = new RegisteredServer();
    local->mServerId = 0;
    local->mLocalMode = gSettings.mLocalMode;
    gClient.mPlayer->mHostedServers.insert(gClient.mPlayer->mHostedServers.begin(), local);
    if (gPlayerAccount != nullptr)
        gPlayerAccount->mServers.insert(gPlayerAccount->mServers.begin(), AccountServer{0, kLocalServerName});

    // The in-process game asks the emulated master server for its level.
    String query("command=setServerConfig&serverId=0");
    MasterServerFormFields form;
    form.Add(String("config"), String(BuildServerConfig(0, kLocalServerName, true, levelName).c_str()));
    LocalMasterServerConnection connection;
    connection.SendRequest(query.GetText(), &form);
    // 500 polls of 10 ms bound the wait to about five seconds.
    for (int poll = 0; poll < kLocalAnswerPolls && !connection.IsDone(); ++poll)
        SleepMs(10);
    connection.Reset();

    LogInfo("Starting a local game on \"%s\"", levelName);
    // Started after the configuration was sent, since the game asks for its level there, and
    // before the client that joins it is made.
    local->StartThread();
    ServerListEntry inProcess;
    inProcess.mCanJoin = true;
    ConnectToServer(inProcess);
    return true;
}

// Divides the range into three nearly equal parts: 0 to 10922 gives 0, 10923 to 21845 gives 1 and
// 21846 to 32767 gives 2. A value that would land outside the table, such as 32769, falls back to
// 0.
int PracticeLevelIndex(int randomValue)
{
    const int index = randomValue / 10923;
    return index >= 3 || index < 0 ? 0 : index;
}

void StartPractice()
{
    // Bots fill both teams and play at full strength.
    LocalMasterServerConnection::SetUseBotsUpTo(6);
    LocalMasterServerConnection::SetBotHandicap(100);
    StartLocalGame(kPracticeLevels[PracticeLevelIndex(Rand15())]);
}

void StartTutorial()
{
    // Until the tutorial's rules and level are installed there is nothing to
    // start: the player is told instead of waiting for a game that never comes.
    const std::string world = std::string("levels/") + kTutorialLevel + "/world.xml";
    // Needs both the mode and the file levels/tutorial/world.xml in storage. The check comes
    // before StartLocalGame, so a refusal does not stop a local game that is already running.
    if (!IsGameModeAvailable("Tutorial") || !GetStorage()->Exists(world.c_str()))
    {
        LogWarning("The tutorial cannot start: its game mode or level is not installed");
        ShowRefusal(Language::Translate("startScreen.tutorialNotAvailable"));
        return;
    }
    StartLocalGame(kTutorialLevel);
}

bool LaunchLevel(const char* type, const char* levelName)
{
    // Making a level and editing one go to the level editor.
    if (std::strcmp(type, "new") == 0)
    {
        gPendingScreen = &kNewLevelScreen;
        return true;
    }
    // Decided before the account is looked at, so this route does not require a registered server
    // here.
    if (EditBoxChecked())
        return StartEditSession(levelName);
    if (gPlayerAccount == nullptr || gPlayerAccount->mServers.empty() || gClient.mPlayer == nullptr)
    {
        LogWarning("A level can only be launched on a registered server, and the account has none");
        ShowRefusal(Language::Translate("startScreen.noRegisteredServer"));
        return false;
    }
    const AccountServer& host = gPlayerAccount->mServers[0];
    String query("command=setServerConfig&serverId=");
    query.AppendUnsigned(unsigned(host.mId));
    MasterServerFormFields form;
    form.Add(
        String("config"),
        String(
            BuildServerConfig(unsigned(host.mId), host.mName.c_str(), !gSettings.mAdvertiseServer, levelName).c_str()));
    // The configuration must be stored before the server asks for its game.
    MasterServerConnection* master = gSettings.mLocalMode
                                         ? static_cast<MasterServerConnection*>(new LocalMasterServerConnection())
                                         : NewMasterServerCommunicator();
    bool accepted = false;
    // Blocks the caller until the connection is done or has failed. A request that could not be
    // sent, a failed connection and a reply other than success all leave accepted false and share
    // the refusal below.
    if (master->SendRequest(query.GetText(), &form))
    {
        // The connection's own time limits end a master server that does
        // not answer.
        while (!master->IsDone() && !master->HasFailed())
            SleepMs(10);
        if (master->IsDone())
            accepted = ReadServerConfigReply(master->GetResponse().GetText());
        else
            LogWarning("setServerConfig failed: %s", master->GetErrorText().GetText());
        master->ResetAll();
    }
    delete master;
    if (!accepted)
    {
        LogWarning("The master server did not take the level's configuration");
        ShowRefusal(Language::Translate("startScreen.levelNotLaunched"));
        return false;
    }

    // The player's own hosted server, joined over the network.
    StartServerThread(HostedServers::Get(unsigned(host.mId)));
    ServerListEntry own;
    // A host name instead of an empty address makes ConnectToServer choose the network client,
    // although the server runs on this machine.
    own.mAddress = "localhost";
    own.mPort = 3170;
    ConnectToServer(own);
    return true;
}

void ParseCommandLine(const char* commandLine)
{
    std::string value;
    if (SwitchValue(commandLine, "-startServers ", value) && gPlayerAccount != nullptr)
    {
        String mapCycle;
        LocalMasterServerConnection::GetMapCycle(mapCycle);
        if (gSettings.mLocalMode && mapCycle.GetLength() == 0)
            LogWarning("Offline a hosted server is given no level, so it stops at once: host with a master server, "
                       "or start a local game from the start screen");
        const std::vector<int> ids = SplitIds(value);
        std::string names;
        // Walks the account's servers and not the ids, so the names come in account order: with
        // servers 7 and 3, the value "3,7" lists 7 first. An id the account lacks adds nothing.
        for (const AccountServer& server : gPlayerAccount->mServers)
        {
            for (int id : ids)
            {
                if (id != server.mId)
                    continue;
                if (!names.empty())
                    names += ", ";
                names += server.mName;
                StartServerThread(HostedServers::Get(unsigned(server.mId)));
            }
        }
        // A host without a device has no window to show its title on: the
        // log is where its operator sees what it runs.
        LogInfo("Running Server(s): %s", names.c_str());
        if (names.empty())
            LogError("The account has no server of the ids \"%s\"", value.c_str());
        if (gSettings.mNoDeviceMode)
        {
            gApplication.SetTitle(("Mirelune - Running Server(s): " + names).c_str());
            gEndWithHostedServers = true;
        }
    }
    if (SwitchValue(commandLine, "-startGuildGames ", value) && gPlayerAccount != nullptr)
    {
        const std::vector<int> ids = SplitIds(value);
        std::string names;
        for (const GuildGame& game : gPlayerAccount->mGuildGames)
        {
            for (int id : ids)
            {
                if (id != game.mId)
                    continue;
                for (const AccountServer& server : gPlayerAccount->mServers)
                {
                    if (server.mId != game.mServerId)
                        continue;
                    RegisteredServer* hosted = HostedServers::Get(unsigned(server.mId));
                    // The guild game has to be set before the thread starts, so a server that is
                    // already running is left as it is.
                    if (hosted != nullptr && hosted->mThread == nullptr)
                    {
                        HostedServers::SetGuildGame(hosted, game.mId);
                        hosted->StartThread();
                    }
                    if (!names.empty())
                        names += ", ";
                    names += game.mName;
                }
            }
        }
        LogInfo("Running Guild Game(s): %s", names.c_str());
        if (names.empty())
            LogError("The account has no guild game of the ids \"%s\" on its servers", value.c_str());
        if (gSettings.mNoDeviceMode)
        {
            gApplication.SetTitle(("Mirelune - Running Guild Game(s): " + names).c_str());
            gEndWithHostedServers = true;
        }
    }
    if (SwitchValue(commandLine, "-selectCharacter ", value))
    {
        // SelectCharacter(-1) goes by the settings, so the new value has to be stored there first.
        Settings::SetText(gSettings.mPlayerCharacterFile, value.c_str());
        SelectCharacter(-1);
    }
    if (SwitchValue(commandLine, "-connectToServer ", value))
        gCommandLineServerId = std::atoi(value.c_str());
}

bool TakeCommandLineServerId(int id)
{
    // The negative test keeps an id of -1 from matching the empty state. After "-connectToServer
    // 9", id 4 gives false and keeps the 9, the first 9 gives true and clears it, and a second 9
    // gives false.
    if (gCommandLineServerId < 0 || id != gCommandLineServerId)
        return false;
    gCommandLineServerId = -1;
    return true;
}

void ResetCommandLineServerId()
{
    gCommandLineServerId = -1;
}
} // namespace StartScreen
