#pragma once

#include "client/messageLog.h"
#include "platform/net/netPacket.h"
#include "platform/system/lock.h"
#include "util/math/vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class Action;
class ActionTarget;
class Creature;
class MasterServerConnection;
class NetClientInterface;
class Preloader;
class RegisteredServer;
class World;
class WorldObject;

// The logged-in account as far as the game session needs it: who joins and
// with which key. The front end fills it in at login and clears it at logout.
struct SessionAccount
{
    uint32_t mPlayerId = 0;
    // Sent with the join; never logged or recorded.
    std::string mSessionKey;
    // The game servers this player hosts in this process (owned).
    std::vector<RegisteredServer*> mHostedServers;
};

// The client's game session: the client world and the lock around its
// destruction, the network client and the packets it sends and receives,
// the player's movement request, the mute list, the cursor and the
// master-server connection. There is one, gClient; everything runs on the
// UI thread except what takes mLock.
class Client
{
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Every message the client sends goes through here. With packet merging
    // on and a client world present, a message of at most 255 bytes joins
    // the batch, which leaves once per frame (FlushBatch); a longer one
    // flushes the batch first, so the server reads them in the order written.
    void Send(NetPacket& packet);
    void FlushBatch();

    // Unknown creatures count as muted: their chat and pings are dropped.
    bool IsMuted(Creature* creature) const;

    void SetDestination(const Vector3& point, bool pathFinding);
    void AddWaypoint(const Vector3& point);

    // Applies one server message (or one entry of a batch, or one recorded
    // message). Malformed messages are dropped with a log line.
    void HandlePacket(NetPacket& packet);

    // The client-to-server messages. Those that speak for the player's
    // creature send nothing while there is none.
    void SendSetDesiredPosition(float frameTime);
    // A creature to attack or follow, or an interactive object to use.
    void SendSetTarget(WorldObject* target, bool engage);
    void SendQueueAction(Action* action);
    void SendUnQueueAction();
    void SendSetQueuedActionTarget(const ActionTarget& target);
    void SendTeamSay(const char* text);
    void SendSay(const char* text);
    void SendJoin();
    void SendSetEquipment(Creature* creature);
    void SendTerminateAction(Action* action);
    void SendChangeWeaponSet();
    void SendOptionChosen(const char* option);
    void SendStopCharacter();
    void SendEmote(const char* animation);
    void SendChangeTeam();
    void SendChatLine(const char* text);
    void SendMapPing(const Vector3& point, uint8_t kind);
    void SendWhisper(const char* text);
    void SendLevelLoaded();

    // Guards the destruction of the client world against its readers on
    // other call paths (the map window's markers).
    RecursiveLock mLock;
    // Owned; null outside a game.
    World* mWorld = nullptr;
    MessageLog mMessageLog;
    // Owned; null until a route into a game makes one.
    NetClientInterface* mNet = nullptr;
    NetPacket mPacket;
    NetPacket mBatch;
    NetPacket mReceived;
    NetPacket mBatchEntry;
    // Null before login.
    SessionAccount* mPlayer = nullptr;
    std::vector<Vector3> mWaypoints;
    std::vector<Creature*> mUnchangedCreatures;
    // Owned; made by the start screen's first visit, deleted at shutdown.
    Preloader* mPreloader = nullptr;
    bool mDestinationPathFinding = true;
    std::vector<std::string> mMuteList;
    int mCursorId = 0;
    float mDesiredPositionTimer = 0.0f;
    Vector3 mDestination;
    Vector3 mDestinationOvershoot;
    Vector3 mTravelDirection;
    Vector3 mLastSentDestination;
    // Owned; made by the start-up.
    MasterServerConnection* mMasterServer = nullptr;

private:
    void StartPacket(unsigned char type);
    // The messages that need the world, in the order the dispatcher tests them.
    bool HandleWorldMessage(NetPacket& packet);
    void HandleLoadLevel(NetPacket& packet);
    void HandleProtocolVersion(NetPacket& packet);
    void HandleDisconnect(NetPacket& packet);
    void HandleCreateCreature(NetPacket& packet);
    void HandleSnapshot(NetPacket& packet);
    void HandleCreatureState(NetPacket& packet);
    void HandleDestroyCreature(NetPacket& packet);
    void HandleCreaturePools(NetPacket& packet);
    void HandleSetTarget(NetPacket& packet);
    void HandleWeaponSet(NetPacket& packet);
    void HandlePlayAnimationScript(NetPacket& packet);
    void HandleStopAnimationScript(NetPacket& packet);
    void HandleBaseAnimationScript(NetPacket& packet);
    void HandleQueuedActionTarget(NetPacket& packet);
    void HandleUnqueueAction(NetPacket& packet);
    void HandleStartAction(NetPacket& packet);
    void HandleActionEnded(NetPacket& packet);
    void HandleCooldown(NetPacket& packet);
    void HandleActionTime(NetPacket& packet);
    void HandleAddEffect(NetPacket& packet);
    void HandleRemoveEffect(NetPacket& packet);
    void HandleCreateObject(NetPacket& packet);
    void HandleDestroyObject(NetPacket& packet);
    void HandleAssignObjectId(NetPacket& packet);
    void HandleInteractivity(NetPacket& packet);
    void HandleThisIsYou(NetPacket& packet);
    void HandleSystemMessage(NetPacket& packet);
    void HandlePlayerJoined(NetPacket& packet);
    void HandleChat(NetPacket& packet);
    void HandleCombatText(NetPacket& packet);
    void HandleGameMode(NetPacket& packet);
};

extern Client gClient;

// The state bytes of a creature as the server packs them: the pools from
// their fractions, alive or dead, walking or standing, visibility, and one
// of the two groups of conditions the upper bits carry.
void ApplyCompactState(Creature* creature, uint8_t status, uint8_t health, uint8_t mana, uint8_t stamina);

// Message 50, only in recordings: in a playback on the recorded camera, a key
// for it (a malformed one is dropped with a log line); else nothing.
void ApplyRecordedCamera(NetPacket& packet);

// One line for a server message the client drops as malformed; a flood of
// them gets a line for the first few and then one per thousand.
void LogDroppedServerMessage(unsigned type, const char* why);
// A new game: its broken messages are worth a few lines again.
void ResetDroppedServerMessages();

// Tears the running game down to where a new level can be loaded or the
// front end can take over; the client world goes under the client lock.
void LeaveGameSession();

// The transport's 254: the connection has ended.
void OnDisconnected();

// Asks every hosted server thread to end and waits for them together, at
// most the given time. A thread that has not ended by then is left to the
// process's exit (logged), so that a server stuck on its network or its
// master server cannot keep the program from quitting. True when all ended.
bool StopHostedServers(std::vector<RegisteredServer*>& servers, double maxSeconds);

// Set while the player turned the camera by hand: the game frame then does
// not turn it behind the character.
extern bool gCameraTurnedByPlayer;
