#include "server/registeredServer.h"

#include "masterserver/localMasterServerConnection.h"
#include "masterserver/masterServerCommunicator.h"
#include "platform/net/netServer.h"
#include "platform/system/time.h"
#include "server/server.h"
#include "util/log.h"
#include "util/string.h"
#include "util/thread.h"
#include "util/timer.h"
#include "util/xmlDocument.h"
#include "world/world.h"

#include <cstdlib>

namespace
{
// The program version the master server is told at registration.
constexpr const char* kVersionText = "v 1.39";
constexpr double kTickSeconds = 0.033;
// The requests sent directly at shutdown get this many 10 ms steps.
constexpr int kShutdownWaitSteps = 500;

MasterServerConnection* ChooseMasterConnection(const RegisteredServer& owner)
{
    if (owner.mMakeMasterConnection)
    {
        return owner.mMakeMasterConnection();
    }
    if (owner.mLocalMode)
    {
        return new LocalMasterServerConnection();
    }
    if (owner.mServerId != 0)
    {
        return new MasterServerCommunicator();
    }
    // A local game emulates the master server but still fetches the
    // player's real character through it.
    LocalMasterServerConnection* local = new LocalMasterServerConnection();
    local->SetWrappedConnection(new MasterServerCommunicator());
    return local;
}

// Sends one request directly on the connection and waits for it in 10 ms
// steps, at most 5 s; true with the reply when it was answered.
bool SendDirectly(MasterServerConnection* master, const char* query, const MasterServerFormFields* form,
                  String& reply)
{
    if (master->IsBusy())
    {
        master->Cancel();
        master->Reset();
    }
    if (!master->SendRequest(query, form))
    {
        return false;
    }
    for (int step = 0; step < kShutdownWaitSteps; ++step)
    {
        if (master->IsDone())
        {
            reply.Set(master->GetResponse());
            master->Reset();
            return true;
        }
        if (master->HasFailed())
        {
            master->Reset();
            return false;
        }
        SleepMs(10);
    }
    master->Cancel();
    master->Reset();
    return false;
}

void ReadSessionKey(const char* reply, String& key)
{
    XMLDocument document;
    if (!document.ParseText(reply))
    {
        return;
    }
    XMLNodeList* keys = document.GetChildren("sessionKey");
    if (keys != nullptr && keys->Length() > 0)
    {
        key.Set(keys->Get(0)->GetText());
    }
}

void WarnSlowTick(double total, const Server& server)
{
    const World* world = server.mWorld;
    double stages[5];
    for (int i = 0; i < 5; ++i)
    {
        stages[i] = Timer::TicksToSeconds(world->mProfileCounters[i]);
    }
    LogWarning("Server failed to process a game tick in 0.033 sec, took %f sec (W: %f, P: %f, E: %f, A: %f, AI: %f, "
               "G: %f)",
               total, double(server.mLastUpdateSeconds), stages[0], stages[1], stages[2], stages[3], stages[4]);
}

void ShutDown(Server& server, MasterServerConnection* master)
{
    LogInfo("Server shutting down");
    if (server.mGameId != 0)
    {
        server.CancelMasterRequests();
        String query;
        server.BuildEndGameQuery(query);
        MasterServerFormFields form;
        const bool withLog = server.BuildEndGameForm(form);
        String reply;
        if (!SendDirectly(master, query.GetText(), withLog ? &form : nullptr, reply) ||
            !Server::IsMasterSuccess(reply.GetText()))
        {
            LogError("serverEndGame request to master failed");
        }
        server.mGameId = 0;
    }
    server.StopGame();
    server.CancelMasterRequests();
    String query("command=serverShutdown&serverId=");
    query.AppendUnsigned(server.mServerId);
    String reply;
    if (!SendDirectly(master, query.GetText(), nullptr, reply))
    {
        LogWarning("serverShutdown got no answer from the master server");
    }
}
} // namespace

RegisteredServer::~RegisteredServer()
{
    StopThread();
}

void RegisteredServer::StartThread()
{
    if (mThread != nullptr)
    {
        return;
    }
    mThread = new Thread(this);
    mThread->Start(ServerThreadProc);
}

void RegisteredServer::StopThread()
{
    if (mThread == nullptr)
    {
        return;
    }
    mThread->Stop();
    delete mThread;
    mThread = nullptr;
}

bool RegisteredServer::IsThreadRunning() const
{
    return mThread != nullptr && mThread->IsStarted() && !mThread->HasFinished();
}

unsigned ServerThreadProc(ThreadControl* control)
{
    RegisteredServer* owner = static_cast<RegisteredServer*>(control->mOwner);
    Server server;
    server.mServerId = owner->mServerId;
    server.mPortOverride = owner->mPortOverride;
    if (!Timer::IsCalibrated())
    {
        Timer::Calibrate(10);
    }
    server.mNewGameRequested = true;

    MasterServerConnection* master = ChooseMasterConnection(*owner);
    server.mMaster = master;

    String query("command=serverStart&serverId=");
    query.AppendUnsigned(server.mServerId);
    query.Append("&version=");
    query.Append(kVersionText);
    if (owner->mGuildGameId != nullptr)
    {
        query.Append("&guildGameId=");
        query.AppendInt(*owner->mGuildGameId);
    }
    ReplaceBlanks(query);
    String reply;
    if (!server.ExchangeWithMaster("serverStart", query, reply, control))
    {
        server.mMaster = nullptr;
        delete master;
        return 0;
    }
    ReadSessionKey(reply.GetText(), server.mSessionKey);

    srand(TimeGetTimeMs());
    // The in-process transport of the local game takes the network server's
    // place once it exists; until then every game listens on the network.
    NetServer* net = new NetServer();
    server.mNet = net;

    double tickStart = MonotonicSeconds();
    bool warnedInactive = false;
    for (;;)
    {
        if (!control->IsRunning())
        {
            break;
        }
        const double now = MonotonicSeconds();
        const float dt = float(now - tickStart);
        tickStart = now;
        const bool newGame = server.mNewGameRequested;
        if (!server.Tick(dt, control))
        {
            break;
        }
        if (newGame && !server.mNewGameRequested)
        {
            // The level's load time does not count as game time.
            tickStart = MonotonicSeconds();
        }
        owner->mListeningPort.store(net->IsStarted() ? net->GetPort() : 0);

        double left = kTickSeconds - (MonotonicSeconds() - tickStart);
        if (left < 0.0 && server.mWorld != nullptr)
        {
            WarnSlowTick(MonotonicSeconds() - tickStart, server);
        }
        do
        {
            if (net->IsStarted())
            {
                server.ReceivePackets();
            }
            SleepMs(1);
            left = kTickSeconds - (MonotonicSeconds() - tickStart);
        } while (left > 0.0);
        if (!net->IsStarted() && !warnedInactive)
        {
            LogError("NetServer is not active in server thread");
            warnedInactive = true;
        }
    }

    ShutDown(server, master);
    owner->mListeningPort.store(0);
    server.mNet = nullptr;
    server.mMaster = nullptr;
    delete net;
    delete master;
    return 0;
}
