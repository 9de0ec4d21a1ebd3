#include "server/server.h"

#include "creatures/creature.h"
#include "masterserver/masterServerConnection.h"
#include "platform/net/netPlayer.h"
#include "platform/net/netServerInterface.h"
#include "platform/system/time.h"
#include "server/gameLog.h"
#include "server/gameMode.h"
#include "server/masterRequest.h"
#include "server/masterRequestQueue.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "util/log.h"
#include "util/string.h"
#include "util/thread.h"
#include "util/timer.h"
#include "world/gameMode.h"
#include "world/world.h"

namespace
{
// How often the master server hears that the game still runs.
constexpr double kMasterUpdateInterval = 120.0;
// A snapshot goes out once this much time step plus update time gathered.
constexpr float kSnapshotInterval = 0.075f;
// While no game runs, the server thread passes the line of master requests
// this often.
constexpr unsigned kMasterWaitStepMs = 100;
} // namespace

void Server::RequestEndOfGame()
{
    if (mServerId == 0)
    {
        // The in-process local game plays one match only.
        mStopRequested = true;
        mNewGameRequested = false;
        return;
    }
    mNewGameRequested = true;
}

void Server::StartNet()
{
    ScopedLock hold(mLock);
    mStarted = true;
    if (mNet != nullptr)
    {
        const unsigned players = mCoOp ? mMaxPlayers / 2 : mMaxPlayers;
        const uint16_t port = mPortOverride >= 0 ? uint16_t(mPortOverride) : mPort;
        if (!mNet->Start(static_cast<unsigned short>(players), port))
        {
            LogError("Server could not open its endpoint on port %u", unsigned(port));
        }
    }
}

void Server::StopGame()
{
    ScopedLock hold(mLock);
    mBannedPlayerIds.Clear();
    mKickVoters.Clear();
    mKickVoteTargets.Clear();
    // Every connection ends with the game, and its budget with it. The
    // password's failures stay: a guesser gains nothing by a new game.
    mDroppedSenders.Clear();
    mBudget.Clear();
    const bool started = mNet != nullptr && mNet->IsStarted();
    mStarted = false;
    if (started)
    {
        SendDisconnect(nullptr, true, "%game.serverStops%");
    }
    if (mWorld != nullptr)
    {
        if (mWorld->mGameMode != nullptr)
        {
            for (PlayerRecord* record : mPlayers)
            {
                if (record->mCreature != nullptr)
                {
                    mWorld->mGameMode->OnPlayerLeave(record->mCreature);
                }
            }
            delete mWorld->mGameMode;
            mWorld->mGameMode = nullptr;
        }
        // The bots go with the world.
        for (Creature* bot : mBots)
        {
            bot->Release();
        }
        mBots.Clear();
        // The creatures go with the world: none may keep a record pointer.
        for (PlayerRecord* record : mPlayers)
        {
            RemovePlayerReferences(record);
        }
        mWorld->SetServer(nullptr);
        delete mWorld;
        mWorld = nullptr;
    }
    // Before the first game the endpoint was never started: a player's own
    // client may already have connected to it in process, and that link must
    // live on into the game about to begin.
    if (started)
    {
        mNet->DisconnectAll();
        mNet->Stop();
    }
    for (PlayerRecord* record : mPlayers)
    {
        delete record;
    }
    mPlayers.Clear();
    mPendingCheckouts.Clear();
}

bool Server::LoadGame()
{
    LogInfo("Server is loading \"%s\"", mMapName.GetText());
    World* world = new World(World::kServer);
    world->SetServer(this);
    if (!world->Load(mMapName.GetText(), nullptr))
    {
        world->SetServer(nullptr);
        delete world;
        LogError("Server failed to load requested map");
        return false;
    }
    world->mGameMode = CreateGameMode(world->mGameVariant, world);
    if (world->mGameMode == nullptr)
    {
        LogWarning("Level \"%s\" names the game mode \"%s\", which this server cannot run: it runs without rules",
                   mMapName.GetText(), world->mGameVariant != nullptr ? world->mGameVariant : "");
    }
    mWorld = world;
    mSnapshotAccumulator = 0.0f;
    LogInfo("Server map loaded, starting NetServer");
    return true;
}

void Server::OnServerStartResponse(MasterRequest* request)
{
    Server* server = static_cast<Server*>(request->GetUserData());
    ScopedLock hold(server->mLock);
    TakeServerStartReply(request, server->mSessionKey);
}

void Server::OnNewGameResponse(MasterRequest* request)
{
    Server* server = static_cast<Server*>(request->GetUserData());
    ScopedLock hold(server->mLock);
    NewGameSettings settings;
    const NewGameReply reply = TakeNewGameReply(request, settings);
    server->ApplyNewGameReply(reply, settings);
}

void Server::OnCheckoutResponse(MasterRequest* request)
{
    Server* server = static_cast<Server*>(request->GetUserData());
    ScopedLock hold(server->mLock);
    // The player may have left while the request was out.
    PlayerRecord* record = server->FindRecordBySerial(request->GetUserId());
    if (record != nullptr)
    {
        server->OnCharacterCheckout(record, request->GetResponse().GetText());
    }
}

void Server::OnCheckoutFailed(MasterRequest* request)
{
    Server* server = static_cast<Server*>(request->GetUserData());
    ScopedLock hold(server->mLock);
    // Asking again for a player who has left would go on until the game ends.
    if (server->FindRecordBySerial(request->GetUserId()) != nullptr)
    {
        MasterRequest::RetryInTenSeconds(request);
    }
}

void Server::ApplyNewGameReply(NewGameReply reply, const NewGameSettings& settings)
{
    if (reply == NewGameReply::Restart)
    {
        mStopRequested = true;
        gServerRestartRequested.store(true);
        return;
    }
    if (reply != NewGameReply::Game)
    {
        return;
    }
    mGameId = settings.mGameId;
    mMapName.Set(settings.mMapName);
    mSendLog = settings.mSendLog;
    mMaxPlayers = uint32_t(settings.mMaxPlayers);
    mUseBotsUpTo = uint32_t(settings.mUseBotsUpTo);
    mMinExperience = settings.mMinExperience;
    mMaxExperience = settings.mMaxExperience;
    mMinRating = settings.mMinRating;
    mMaxRating = settings.mMaxRating;
    mPort = settings.mPort;
    mBotHandicap = settings.mBotHandicap;
    mCoOp = settings.mCoOp;
    mDarkTeamPlayers = settings.mDarkTeamPlayers;
    mLightTeamPlayers = settings.mLightTeamPlayers;
}

bool Server::BuildEndGameQuery(String& query) const
{
    return BuildServerEndGameQuery(mServerId, mSessionKey.GetText(), mGameId, query);
}

bool Server::BuildUpdateGameQuery(String& query) const
{
    Array<uint32_t> players;
    GetPlayerIds(players);
    return BuildServerUpdateGameQuery(mServerId, mGameId, players, mSessionKey.GetText(), query);
}

bool Server::BuildGetCharacterQuery(const PlayerRecord* record, String& query) const
{
    Array<uint32_t> players;
    GetPlayerIds(players);
    return BuildServerGetCharacterQuery(mServerId, record->mCharacterId,
                                        record->mPlayerSessionKey != nullptr ? record->mPlayerSessionKey : "",
                                        mSessionKey.GetText(), players, query);
}

bool Server::QueueMasterRequest(MasterCommand command, const String& query, void (*onCompleted)(MasterRequest*),
                                uint32_t userId, const MasterServerFormFields* form)
{
    if (mMasterRequests == nullptr)
    {
        return false;
    }
    MasterRequest* request = NewMasterRequest(command, query.GetText(), form);
    request->SetOnCompleted(onCompleted);
    if (command == MasterCommand::ServerGetCharacter)
    {
        request->SetOnFailed(&Server::OnCheckoutFailed);
    }
    request->SetUserData(this);
    request->SetUserId(userId);
    mMasterRequests->Add(request);
    return true;
}

bool Server::WaitForMasterRequests(ThreadControl* control)
{
    if (mMasterRequests == nullptr)
    {
        return false;
    }
    double previous = MonotonicSeconds();
    for (;;)
    {
        if (control != nullptr && !control->IsRunning())
        {
            return false;
        }
        const double now = MonotonicSeconds();
        mMasterRequests->Process(float(now - previous));
        previous = now;
        mMasterRequests->RunCompletedCallbacks();
        mMasterRequests->RunFailedCallbacks();
        if (!mMasterRequests->HasWork())
        {
            return true;
        }
        SleepMs(kMasterWaitStepMs);
    }
}

void Server::DropMasterRequests()
{
    if (mMasterRequests == nullptr)
    {
        return;
    }
    mMasterRequests->Cancel();
    // Answers already handed back belong to the game that ends: their
    // callbacks still run (a checkout finds its record gone), and whatever
    // they put back in line is dropped with the rest.
    mMasterRequests->RunCompletedCallbacks();
    mMasterRequests->RunFailedCallbacks();
    mMasterRequests->Cancel();
}

bool Server::Tick(float dt, ThreadControl* control)
{
    ScopedLock hold(mLock);
    // What each client may send in one tick starts afresh.
    ++mTickNumber;
    if (mStopRequested)
    {
        const char* text =
            String::TextEqualsNoCase(mMapName.GetText(), "Tutorial") ? "command:returnToStartMenu" : "%practiceOver%";
        for (PlayerRecord* record : mPlayers)
        {
            if (record->mPlayer != nullptr)
            {
                SendDisconnect(record->mPlayer, false, text);
            }
        }
        if (control != nullptr)
        {
            control->RequestStop();
        }
    }
    if (mNewGameRequested && (control == nullptr || control->IsRunning()))
    {
        if (!StartNewGame(control))
        {
            return false;
        }
    }
    if (mMasterRequests != nullptr)
    {
        mMasterRequests->RunCompletedCallbacks();
        mMasterRequests->RunFailedCallbacks();
    }
    if (mWorld == nullptr)
    {
        return true;
    }

    Timer updateTimer;
    updateTimer.Start();
    mWorld->Update(dt);
    const float update = updateTimer.GetElapsed();
    mLastUpdateSeconds = update;
    FlushMergePacket();
    mSnapshotAccumulator += update + dt;
    if (mSnapshotAccumulator >= kSnapshotInterval)
    {
        SendWorldSnapshot();
        mSnapshotAccumulator = 0.0f;
    }

    if (mMasterRequests == nullptr)
    {
        return true;
    }
    const double now = MonotonicSeconds();
    if (mFirstUpdate || now - mLastMasterUpdate > kMasterUpdateInterval)
    {
        String query;
        if (BuildUpdateGameQuery(query))
        {
            QueueMasterRequest(MasterCommand::ServerUpdateGame, query, nullptr);
        }
        mLastMasterUpdate = now;
        mFirstUpdate = false;
    }
    // At most one character is fetched a tick.
    if (!mPendingCheckouts.IsEmpty())
    {
        PlayerRecord* record = mPendingCheckouts[0];
        mPendingCheckouts.RemoveAt(0);
        mLastMasterUpdate = now;
        String query;
        if (BuildGetCharacterQuery(record, query))
        {
            QueueMasterRequest(MasterCommand::ServerGetCharacter, query, &Server::OnCheckoutResponse, record->mSerial);
        }
        else
        {
            Kick(record->mPlayer, "%game.failedToLoadCharacter%");
        }
    }
    return true;
}

bool Server::StartNewGame(ThreadControl* control)
{
    // No request may run while the world is replaced.
    DropMasterRequests();
    if (mGameId != 0)
    {
        String query;
        if (BuildEndGameQuery(query))
        {
            MasterServerFormFields form;
            const bool withLog = BuildEndGameForm(form);
            QueueMasterRequest(MasterCommand::ServerEndGame, query, &MasterRequest::RetryUnlessSuccess, 0,
                               withLog ? &form : nullptr);
            WaitForMasterRequests(control);
        }
        mGameId = 0;
    }
    StopGame();
    if (control != nullptr && !control->IsRunning())
    {
        return false;
    }
    String query;
    if (!BuildServerNewGameQuery(mServerId, mSessionKey.GetText(), query) ||
        !QueueMasterRequest(MasterCommand::ServerNewGame, query, &Server::OnNewGameResponse) ||
        !WaitForMasterRequests(control))
    {
        return false;
    }
    if (mStopRequested)
    {
        LogInfo("Master server asked for a restart");
        return false;
    }
    if (!LoadGame())
    {
        // Joining players would find nothing to join: the server ends.
        LogError("Server stops: its level did not load");
        if (control != nullptr)
        {
            control->RequestStop();
        }
        return false;
    }
    // While the game runs, the worker sends the requests.
    if (!mMasterRequests->Start())
    {
        LogError("Server could not start its master-request worker");
    }
    mNewGameRequested = false;
    mFirstUpdate = true;
    StartNet();
    return true;
}

void Server::ReceivePackets()
{
    // The packets change the world as a tick does, and under the same lock:
    // another thread that holds it (a host screen, a test) sees no half-made
    // change.
    ScopedLock hold(mLock);
    if (mNet == nullptr || !mNet->IsStarted())
    {
        return;
    }
    // A pass reads a bounded number of messages, so that a flood cannot
    // hold the tick; the server thread comes back for the rest once the
    // tick's own work is done.
    NetPacket packet;
    for (unsigned read = 0; read < kMaxMessagesPerReceivePass && mNet->Receive(packet); ++read)
    {
        NetPlayer* sender = packet.GetSender();
        if (sender == nullptr)
        {
            continue;
        }
        switch (packet.GetType())
        {
        case PACKET_CONNECTED:
            OnConnect(sender);
            break;
        case PACKET_DISCONNECTED:
            OnDisconnect(sender);
            break;
        default:
            HandlePacket(&packet);
            break;
        }
    }
    FlushMergePacket();
}

bool Server::BuildEndGameForm(MasterServerFormFields& form) const
{
    if (!mSendLog || mWorld == nullptr || mWorld->mGameMode == nullptr)
    {
        return false;
    }
    GameLog* log = dynamic_cast<GameLog*>(mWorld->mGameMode->mGameLog);
    if (log == nullptr)
    {
        return false;
    }
    String text;
    log->ToText(text);
    form.Add(String("log"), text);
    return true;
}
