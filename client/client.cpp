#include "client/client.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/frontEndHooks.h"
#include "client/hudHooks.h"
#include "creatures/creature.h"
#include "masterserver/masterServerConnection.h"
#include "platform/input/keyboard.h"
#include "platform/net/netClientInterface.h"
#include "platform/system/time.h"
#include "server/packetType.h"
#include "server/registeredServer.h"
#include "util/log.h"
#include "util/string.h"
#include "util/thread.h"
#include "world/globalState.h"
#include "world/world.h"

#include <cctype>
#include <cmath>

Client gClient;
bool gCameraTurnedByPlayer = false;

namespace
{
// Counted over a game, so that a flood of broken messages does not flood
// the log.
unsigned gDroppedMessages = 0;

Vector3 Normalised(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f))
        return Vector3(0.0f, 0.0f, 0.0f);
    return Vector3(v.x / length, v.y / length, v.z / length);
}
} // namespace

Client::Client() = default;

Client::~Client()
{
    delete mMasterServer;
    mMasterServer = nullptr;
    // Hosted servers still listed here did not end at shutdown; their
    // threads may still use them, so they are left to the process's end.
    delete mPlayer;
    mPlayer = nullptr;
}

void Client::Send(NetPacket& packet)
{
    const bool merging = gSettings.mUsePacketMerging && mWorld != nullptr;
    if (merging && packet.GetSize() <= kMaxMergedMessageSize)
    {
        if (mBatch.GetSize() <= 1)
        {
            mBatch.Reset(PACKET_BATCH);
            mBatch.WriteFloat(float(mWorld->mTime));
        }
        mBatch.WriteUInt8(uint8_t(packet.GetSize()));
        // The entry is the whole message: its type byte, then the payload.
        mBatch.WriteData(packet.GetMessageBytes(), packet.GetSize());
        return;
    }
    if (merging)
        FlushBatch();
    if (mNet != nullptr)
        mNet->Send(packet, kSendReliable, 0);
}

void Client::FlushBatch()
{
    if (mBatch.GetSize() <= 1)
        return;
    if (mNet != nullptr)
        mNet->Send(mBatch, kSendReliable, 0);
    mBatch.Reset(0);
}

bool Client::IsMuted(Creature* creature) const
{
    if (creature == nullptr)
        return true;
    const char* name = creature->mName != nullptr ? creature->mName : "";
    for (const std::string& muted : mMuteList)
    {
        if (String::TextEqualsNoCase(muted.c_str(), name))
            return true;
    }
    return false;
}

void Client::SetDestination(const Vector3& point, bool pathFinding)
{
    mWaypoints.assign(1, point);
    mDestination = point;
    mDestinationPathFinding = pathFinding;
    Creature* creature = gGlobalState.playerCharacter;
    if (creature == nullptr)
        return;
    // The target stays, but walking somewhere ends the attack on it.
    creature->SetTarget(creature->mTarget.Get(), false);
    const Vector3 d(point.x - creature->mPosition.x, 0.0f, point.z - creature->mPosition.z);
    const Vector3 direction = Normalised(d);
    mDestinationOvershoot = Vector3(point.x + 2.0f * direction.x, point.y, point.z + 2.0f * direction.z);
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    if (!(length > 0.1f))
        return;
    // A short step does not turn the camera behind the character.
    if (length < 1.0f)
        gCameraTurnedByPlayer = true;
    mTravelDirection = direction;
}

void Client::AddWaypoint(const Vector3& point)
{
    if (mWaypoints.empty() && gGlobalState.playerCharacter != nullptr)
        mWaypoints.push_back(gGlobalState.playerCharacter->mPosition);
    mWaypoints.push_back(point);
}

void LogDroppedServerMessage(unsigned type, const char* why)
{
    ++gDroppedMessages;
    if (gDroppedMessages <= 10 || gDroppedMessages % 1000 == 0)
        LogWarning("Client: dropped server message %u (%s; %u dropped so far)", type, why, gDroppedMessages);
}

void ResetDroppedServerMessages()
{
    gDroppedMessages = 0;
}

void LeaveGameSession()
{
    // A settings window opened over the game goes with it.
    if (gFrontEndHooks.mCloseSettingsWindow != nullptr)
        gFrontEndHooks.mCloseSettingsWindow();
    if (gApplication.mKeyboard != nullptr)
        gApplication.mKeyboard->SetInputString(nullptr);
    if (gHudHooks.mClearToolTip != nullptr)
        gHudHooks.mClearToolTip();
    if (gHudHooks.mDestroyGameGUI != nullptr)
        gHudHooks.mDestroyGameGUI();
    gGlobalState.playerCharacter = nullptr;
    {
        ScopedLock hold(gClient.mLock);
        delete gClient.mWorld;
        gClient.mWorld = nullptr;
    }
    // A batch collected for the old world must not reach the next one.
    gClient.mBatch.Reset(0);
    CloseChatInputLine();
}

bool StopHostedServers(std::vector<RegisteredServer*>& servers, double maxSeconds)
{
    for (RegisteredServer* server : servers)
    {
        if (server->mThread != nullptr)
            server->mThread->RequestStop();
    }
    const double start = MonotonicSeconds();
    for (;;)
    {
        bool running = false;
        for (RegisteredServer* server : servers)
            running = running || server->IsThreadRunning();
        if (!running || MonotonicSeconds() - start >= maxSeconds)
            break;
        SleepMs(5);
    }
    bool allEnded = true;
    std::vector<RegisteredServer*> left;
    for (RegisteredServer* server : servers)
    {
        if (server->IsThreadRunning())
        {
            LogError("The hosted server %u did not end within %.0f seconds; it ends with the program",
                     server->mServerId, maxSeconds);
            allEnded = false;
            left.push_back(server);
            continue;
        }
        server->StopThread();
        delete server;
    }
    // What still runs is not freed: its thread may still use it.
    servers = left;
    return allEnded;
}

void OnDisconnected()
{
    LogInfo("Client was disconnected from server");
}
