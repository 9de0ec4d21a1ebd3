#include "server/registeredServer.h"

#include "masterserver/localMasterServerConnection.h"
#include "masterserver/masterServerCommunicator.h"
#include "platform/net/netServer.h"
#include "platform/system/time.h"
#include "server/masterRequest.h"
#include "server/masterRequestQueue.h"
#include "server/masterServerAddress.h"
#include "server/masterServerCommands.h"
#include "server/netLocalServer.h"
#include "server/server.h"
#include "util/gameClock.h"
#include "util/log.h"
#include "util/string.h"
#include "util/thread.h"
#include "util/timer.h"
#include "world/world.h"

#include <cstdlib>

namespace
{
constexpr double kTickSeconds = 0.033;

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
        return NewMasterServerCommunicator();
    }
    // A local game emulates the master server but still fetches the
    // player's real character through it.
    LocalMasterServerConnection* local = new LocalMasterServerConnection();
    local->SetWrappedConnection(NewMasterServerCommunicator());
    return local;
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

void ShutDown(Server& server, MasterRequestQueue& queue)
{
    LogInfo("Server shutting down");
    String response;
    String error;
    if (server.mGameId != 0)
    {
        server.DropMasterRequests();
        String query;
        MasterServerFormFields form;
        const bool withLog = server.BuildEndGameForm(form);
        if (!server.BuildEndGameQuery(query) ||
            !queue.SendNow(query.GetText(), withLog ? &form : nullptr, response, error) ||
            !IsMasterSuccessReply(response.GetText()))
        {
            LogError("serverEndGame request to master failed");
        }
        server.mGameId = 0;
    }
    server.StopGame();
    server.DropMasterRequests();
    String query;
    BuildServerShutdownQuery(server.mServerId, query);
    if (!queue.SendNow(query.GetText(), nullptr, response, error))
    {
        LogWarning("serverShutdown got no answer from the master server: %s", error.GetText());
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
    // Joins a clock a test owns before the thread runs, so that the test's
    // next step already waits for the thread's first tick.
    mTicker = GameClock::AddTicker();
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
    GameClock::RemoveTicker(mTicker);
    mTicker = 0;
}

bool RegisteredServer::IsThreadRunning() const
{
    return mThread != nullptr && mThread->IsStarted() && !mThread->HasFinished();
}

unsigned ServerThreadProc(ThreadControl* control)
{
    RegisteredServer* owner = static_cast<RegisteredServer*>(control->mOwner);
    // However the thread ends, a step of the clock no longer waits for it.
    struct LeaveClock
    {
        int mTicker;
        ~LeaveClock() { GameClock::RemoveTicker(mTicker); }
    } leaveClock{owner->mTicker};
    Server server;
    server.mServerId = owner->mServerId;
    server.mPortOverride = owner->mPortOverride;
    if (!Timer::IsCalibrated())
    {
        Timer::Calibrate(10);
    }
    server.mNewGameRequested = true;

    MasterServerConnection* master = ChooseMasterConnection(*owner);
    MasterRequestQueue* queue = new MasterRequestQueue(master);
    server.mMasterRequests = queue;

    String query;
    BuildServerStartQuery(server.mServerId, kServerVersionText, owner->mGuildGameId, query);
    server.QueueMasterRequest(MasterCommand::ServerStart, query, &Server::OnServerStartResponse);
    if (!server.WaitForMasterRequests(control))
    {
        server.mMasterRequests = nullptr;
        delete queue;
        delete master;
        return 0;
    }

    srand(TimeGetTimeMs());
    // The in-process local game talks to the player's own client through
    // the in-process transport; every hosted game listens on the network.
    NetServer* network = nullptr;
    NetServerInterface* net = nullptr;
    if (server.mServerId != 0)
    {
        network = new NetServer();
        net = network;
    }
    else
    {
        net = new NetLocalServer();
    }
    server.mNet = net;
    owner->mRunningServer.store(&server);

    // Under a clock a test owns, the thread ticks only on the steps the test
    // grants: the packets that came since the last tick, then the tick, and
    // no pacing of its own.
    int ticker = owner->mTicker;
    server.mTicksOnOwnedClock = ticker != 0;
    // A thread that did not join the clock paces itself in real time.
    const auto clockNow = [&ticker] { return ticker != 0 ? GameClock::Now() : MonotonicSeconds(); };
    double tickStart = clockNow();
    bool warnedInactive = false;
    for (;;)
    {
        if (!control->IsRunning())
        {
            break;
        }
        if (ticker != 0)
        {
            if (!GameClock::AwaitTick(ticker, [control] { return control->IsRunning(); }))
            {
                if (!control->IsRunning())
                {
                    break;
                }
                // The clock was given back: real time from here on, and the
                // worker sends the requests of a running game again.
                ticker = 0;
                server.mTicksOnOwnedClock = false;
                if (server.mWorld != nullptr && !queue->IsWorkerRunning() && !queue->Start())
                {
                    LogError("Server could not start its master-request worker");
                }
                tickStart = clockNow();
                continue;
            }
            if (net->IsStarted())
            {
                server.ReceivePackets();
            }
        }
        const double now = clockNow();
        const float dt = float(now - tickStart);
        tickStart = now;
        const bool newGame = server.mNewGameRequested;
        const bool ticked = server.Tick(dt, control);
        if (ticked && newGame && !server.mNewGameRequested)
        {
            // The level's load time does not count as game time.
            tickStart = clockNow();
        }
        if (network != nullptr)
        {
            owner->mListeningPort.store(network->IsStarted() ? network->GetPort() : 0);
        }
        owner->mAcceptingPlayers.store(net->IsStarted());
        if (ticked && !net->IsStarted() && !warnedInactive)
        {
            LogError("NetServer is not active in server thread");
            warnedInactive = true;
        }
        if (ticker != 0)
        {
            // The step that granted this tick may return: what the tick
            // sent is there for the frame after it.
            GameClock::TickDone(ticker);
            if (!ticked)
            {
                break;
            }
            continue;
        }
        if (!ticked)
        {
            break;
        }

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
    }
    // The shutdown's last requests run in real time, and no step waits for
    // them.
    GameClock::RemoveTicker(owner->mTicker);
    owner->mRunningServer.store(nullptr);
    ShutDown(server, *queue);
    owner->mListeningPort.store(0);
    owner->mAcceptingPlayers.store(false);
    server.mNet = nullptr;
    server.mMasterRequests = nullptr;
    delete net;
    delete queue;
    delete master;
    return 0;
}
