#include "server/server.h"

#include "creatures/creature.h"
#include "masterserver/masterServerConnection.h"
#include "platform/net/netPlayer.h"
#include "platform/net/netServerInterface.h"
#include "platform/system/time.h"
#include "server/gameLog.h"
#include "server/gameMode.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "util/log.h"
#include "util/string.h"
#include "util/thread.h"
#include "util/timer.h"
#include "util/xmlDocument.h"
#include "world/gameMode.h"
#include "world/world.h"

#include <cstdlib>
#include <cstring>

namespace
{
// How often the master server hears that the game still runs.
constexpr double kMasterUpdateInterval = 120.0;
// A snapshot goes out once this much time step plus update time gathered.
constexpr float kSnapshotInterval = 0.075f;
// A failed request to the master server is sent again after this long.
constexpr double kRetryAfterFailure = 10.0;

void ReadIdList(const char* text, Array<uint32_t>& out)
{
    out.Clear();
    const char* p = text;
    while (*p != '\0')
    {
        while (*p == ',' || *p == ' ')
        {
            ++p;
        }
        if (*p == '\0')
        {
            break;
        }
        char* end = nullptr;
        const unsigned long value = strtoul(p, &end, 10);
        if (end == p)
        {
            // Not a number: skip to the next comma.
            while (*p != '\0' && *p != ',')
            {
                ++p;
            }
            continue;
        }
        out.Add(uint32_t(value));
        p = end;
    }
}

// An even count: halved and doubled.
uint32_t MakeEven(int value)
{
    return uint32_t((value / 2) * 2);
}
} // namespace

void ReplaceBlanks(String& text)
{
    String out;
    for (const char* p = text.GetText(); *p != '\0'; ++p)
    {
        if (*p == ' ')
        {
            out.Append("%20");
        }
        else
        {
            out.AppendChar(*p);
        }
    }
    text.Set(out);
}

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
        // The creatures go with the world: none may keep a record pointer.
        for (PlayerRecord* record : mPlayers)
        {
            RemovePlayerReferences(record);
        }
        mWorld->SetServer(nullptr);
        delete mWorld;
        mWorld = nullptr;
    }
    if (mNet != nullptr)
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

void Server::OnNewGameResponse(const char* reply)
{
    XMLDocument document;
    if (!document.ParseText(reply))
    {
        LogWarning("serverNewGame reply is not XML");
        return;
    }
    XMLNodeList* restart = document.GetChildren("restart");
    if (restart != nullptr && restart->Length() > 0)
    {
        mStopRequested = true;
        gServerRestartRequested.store(true);
        return;
    }
    XMLNodeList* games = document.GetChildren("game");
    if (games == nullptr || games->Length() == 0)
    {
        return;
    }
    XMLNode* game = games->Get(0);
    mGameId = uint32_t(game->GetAttributeInt("id"));
    mMapName.Set(game->GetAttribute("map"));
    mSendLog = game->GetAttributeBool("sendLog");
    mMaxPlayers = MakeEven(game->GetAttributeInt("maxNumberOfPlayers"));
    mUseBotsUpTo = MakeEven(game->GetAttributeInt("useBotsUpTo"));
    mMinExperience = game->GetAttributeInt("minExperience");
    mMaxExperience = game->GetAttributeInt("maxExperience");
    mMinRating = game->GetAttributeInt("minRating");
    mMaxRating = game->GetAttributeInt("maxRating");
    if (game->AttributeExists("port"))
    {
        mPort = uint16_t(game->GetAttributeInt("port"));
    }
    mBotHandicap = game->GetAttributeInt("botHandicap");
    mCoOp = game->GetAttributeBool("isCoOp");
    if (mCoOp)
    {
        if (mMaxPlayers > 8)
        {
            mMaxPlayers = 8;
        }
        mMaxPlayers *= 2;
        mUseBotsUpTo = mMaxPlayers;
    }
    ReadIdList(game->GetAttribute("darkTeamPlayers"), mDarkTeamPlayers);
    ReadIdList(game->GetAttribute("lightTeamPlayers"), mLightTeamPlayers);
}

void Server::BuildEndGameQuery(String& query) const
{
    query.Set("command=serverEndGame&serverId=");
    query.AppendUnsigned(mServerId);
    query.Append("&sessionKey=");
    query.Append(mSessionKey);
    query.Append("&gameId=");
    query.AppendUnsigned(mGameId);
}

void Server::BuildUpdateGameQuery(String& query) const
{
    query.Set("command=serverUpdateGame&serverId=");
    query.AppendUnsigned(mServerId);
    query.Append("&gameId=");
    query.AppendUnsigned(mGameId);
    query.Append("&players=");
    GetPlayerIdList(query);
    query.Append("&status=Server Up&sessionKey=");
    query.Append(mSessionKey);
    ReplaceBlanks(query);
}

void Server::BuildGetCharacterQuery(const PlayerRecord* record, String& query) const
{
    query.Set("command=serverGetCharacter&serverId=");
    query.AppendUnsigned(mServerId);
    query.Append("&characterId=");
    query.AppendUnsigned(record->mCharacterId);
    // The join accepted only letters and digits as the session key, so it
    // cannot add fields of its own to the query.
    query.Append("&playerSessionKey=");
    query.Append(record->mPlayerSessionKey != nullptr ? record->mPlayerSessionKey : "");
    query.Append("&serverSessionKey=");
    query.Append(mSessionKey);
    query.Append("&players=");
    GetPlayerIdList(query);
}

bool Server::Tick(float dt, ThreadControl* control)
{
    ScopedLock hold(mLock);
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
    ProcessMasterRequests();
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

    const double now = MonotonicSeconds();
    if (mFirstUpdate || now - mLastMasterUpdate > kMasterUpdateInterval)
    {
        String query;
        BuildUpdateGameQuery(query);
        mLastMasterUpdate = now;
        mFirstUpdate = false;
        QueueMasterRequest(MasterRequestKind::kUpdateGame, query, 0);
    }
    if (!mPendingCheckouts.IsEmpty())
    {
        PlayerRecord* record = mPendingCheckouts[0];
        String query;
        BuildGetCharacterQuery(record, query);
        QueueMasterRequest(MasterRequestKind::kGetCharacter, query, record->mSerial);
        mPendingCheckouts.RemoveAt(0);
        mLastMasterUpdate = now;
    }
    return true;
}

bool Server::StartNewGame(ThreadControl* control)
{
    CancelMasterRequests();
    if (mGameId != 0)
    {
        String query;
        BuildEndGameQuery(query);
        MasterServerFormFields form;
        const bool withLog = BuildEndGameForm(form);
        String reply;
        ExchangeWithMaster("serverEndGame", query, reply, control, withLog ? &form : nullptr);
        mGameId = 0;
    }
    StopGame();
    if (control != nullptr && !control->IsRunning())
    {
        return false;
    }
    String query("command=serverNewGame&serverId=");
    query.AppendUnsigned(mServerId);
    query.Append("&sessionKey=");
    query.Append(mSessionKey);
    String reply;
    if (!ExchangeWithMaster("serverNewGame", query, reply, control))
    {
        return false;
    }
    OnNewGameResponse(reply.GetText());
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
    mNewGameRequested = false;
    mFirstUpdate = true;
    StartNet();
    return true;
}

void Server::ReceivePackets()
{
    if (mNet == nullptr || !mNet->IsStarted())
    {
        return;
    }
    NetPacket packet;
    while (mNet->Receive(packet))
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

bool Server::ExchangeWithMaster(const char* name, const String& query, String& reply, ThreadControl* control,
                                const MasterServerFormFields* form)
{
    if (mMaster == nullptr)
    {
        return false;
    }
    for (;;)
    {
        if (control != nullptr && !control->IsRunning())
        {
            return false;
        }
        if (mMaster->IsBusy())
        {
            mMaster->Cancel();
            mMaster->Reset();
        }
        double retryAfter = kRetryAfterFailure;
        if (mMaster->SendRequest(query.GetText(), form))
        {
            bool answered = false;
            while (control == nullptr || control->IsRunning())
            {
                if (mMaster->IsDone())
                {
                    reply.Set(mMaster->GetResponse());
                    mMaster->Reset();
                    answered = true;
                    break;
                }
                if (mMaster->HasFailed())
                {
                    LogWarning("%s request to master failed: %s", name, mMaster->GetErrorText().GetText());
                    mMaster->Reset();
                    break;
                }
                SleepMs(100);
            }
            if (answered)
            {
                if (IsMasterSuccess(reply.GetText()))
                {
                    return true;
                }
                LogWarning("%s refused by the master server, asking again", name);
                retryAfter = 30.0;
            }
        }
        else
        {
            LogWarning("%s request to master could not start: %s", name, mMaster->GetErrorText().GetText());
        }
        const double until = MonotonicSeconds() + retryAfter;
        while (MonotonicSeconds() < until)
        {
            if (control != nullptr && !control->IsRunning())
            {
                return false;
            }
            SleepMs(100);
        }
    }
}

bool Server::IsMasterSuccess(const char* reply)
{
    XMLDocument document;
    return document.ParseText(reply) && strcmp(document.GetName(), "success") == 0;
}

void Server::QueueMasterRequest(MasterRequestKind kind, const String& query, uint32_t recordSerial)
{
    MasterRequest request;
    request.mKind = kind;
    request.mQuery = new String(query);
    request.mRecordSerial = recordSerial;
    request.mNotBefore = 0.0;
    mMasterRequests.push_back(request);
}

void Server::ProcessMasterRequests()
{
    if (mMaster == nullptr)
    {
        CancelMasterRequests();
        return;
    }
    if (mMasterRequestSent)
    {
        MasterRequest& current = mMasterRequests.front();
        if (mMaster->IsDone())
        {
            String reply(mMaster->GetResponse());
            mMaster->Reset();
            mMasterRequestSent = false;
            const MasterRequest done = current;
            mMasterRequests.pop_front();
            if (done.mKind == MasterRequestKind::kGetCharacter)
            {
                // The player may have left while the request was out.
                PlayerRecord* record = FindRecordBySerial(done.mRecordSerial);
                if (record != nullptr)
                {
                    OnCharacterCheckout(record, reply.GetText());
                }
            }
            delete done.mQuery;
        }
        else if (mMaster->HasFailed())
        {
            LogWarning("%s request to master failed, sending it again later",
                       current.mKind == MasterRequestKind::kGetCharacter ? "serverGetCharacter" : "serverUpdateGame");
            mMaster->Reset();
            mMasterRequestSent = false;
            current.mNotBefore = MonotonicSeconds() + kRetryAfterFailure;
        }
        else
        {
            return;
        }
    }
    if (mMasterRequests.empty() || mMaster->IsBusy())
    {
        return;
    }
    MasterRequest& next = mMasterRequests.front();
    if (next.mNotBefore > MonotonicSeconds())
    {
        return;
    }
    if (!mMaster->SendRequest(next.mQuery->GetText(), nullptr))
    {
        next.mNotBefore = MonotonicSeconds() + kRetryAfterFailure;
        return;
    }
    mMasterRequestSent = true;
    // An offline master answers at once: take the answer in this tick.
    if (mMaster->IsDone())
    {
        ProcessMasterRequests();
    }
}

void Server::CancelMasterRequests()
{
    if (mMasterRequestSent && mMaster != nullptr)
    {
        mMaster->Cancel();
        mMaster->Reset();
    }
    mMasterRequestSent = false;
    for (MasterRequest& request : mMasterRequests)
    {
        delete request.mQuery;
    }
    mMasterRequests.clear();
}
