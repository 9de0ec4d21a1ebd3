#pragma once

#include "masterserver/masterServerConnection.h"
#include "platform/net/netPacket.h"
#include "platform/system/lock.h"
#include "server/authenticationGuard.h"
#include "server/clientBudget.h"
#include "server/masterServerCommands.h"
#include "util/array.h"
#include "util/string.h"
#include "world/serverInterface.h"

#include <atomic>
#include <cstdint>
#include <functional>

class Action;
class ActionTarget;
class CompoundObject;
class AnimationScript;
class Creature;
class Effect;
class MasterRequest;
class MasterRequestQueue;
class NetPlayer;
class NetServerInterface;
class PlayerRecord;
class World;
class XMLDocument;
class XMLNode;
struct ThreadControl;
class WorldObject;
struct Vector3;

// Connections, kept by their serial (NetPlayer::GetSerial) rather than by
// where their NetPlayer lies in memory, which a later connection may reuse.
class SenderSet
{
public:
    bool Contains(const NetPlayer* player) const;
    void Add(const NetPlayer* player);
    void Remove(const NetPlayer* player);
    void Clear() { mSerials.Clear(); }
    bool IsEmpty() const { return mSerials.IsEmpty(); }

private:
    Array<uint64_t> mSerials;
};

// One hosted game. Everything the server's world changes that clients must
// see goes out through one sender of this class per kind of change; each
// builds one protocol message in the send packet and hands it to one player
// or to everyone. Small messages to everyone are merged into one batch
// (PACKET_BATCH) when the usePacketMerging setting is on; a message to one
// player flushes the batch first, so that every player receives messages in
// the order the server produced them.
//
// Senders run on the server thread only; the packets are not locked.
class Server : public ServerInterface
{
public:
    Server();
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Delivery.
    // To everyone, merged when it is small enough and there is a world.
    void Broadcast(NetPacket* packet);
    // To one player (flushing the batch first), or to everyone for null.
    void Send(NetPlayer* player, NetPacket* packet);
    // Sends the batch when it holds anything, then empties it.
    void FlushMergePacket();
    void ResetMergePacket();

    // The status byte of the world snapshot and of the creation message. The
    // caller presets bit 3 to ask for the second half of the conditions.
    void WriteCreatureStatus(Creature* creature, uint8_t* status, uint8_t* health, uint8_t* mana, uint8_t* stamina);

    // Senders; a null player means everyone.
    void SendSetTarget(Creature* creature, Creature* target, bool attack) override;
    void SendDestroyCreature(NetPlayer* player, Creature* creature) override;
    void SendCompoundObjectAnimation(NetPlayer* player, CompoundObject* object, unsigned scriptHash,
                                     float startTime) override;
    void SendStopAnimationScript(NetPlayer* player, Creature* creature, const char* name) override;
    void SendStopObjectAnimation(NetPlayer* player, CompoundObject* object, unsigned scriptHash) override;
    void SendCreateObject(NetPlayer* player, CompoundObject* object) override;
    void BroadcastCreateObject(CompoundObject* object) override;
    void SendDestroyObject(NetPlayer* player, WorldObject* object) override;
    void BroadcastDestroyObject(WorldObject* object) override;
    void SendInteractivity(NetPlayer* player, CompoundObject* object, bool interactive) override;
    void SendAssignObjectId(NetPlayer* player, CompoundObject* object) override;
    // Action and creature senders.
    // To the owner of a player's creature: its queued action is cleared.
    // False (nothing sent) without a connected owner.
    bool SendUnqueueAction(Creature* creature) override;
    // The start of an action: the clone's name hash and instance number, the
    // creature's place and the target.
    void SendStartAction(Creature* creature, Action* action, const ActionTarget& target) override;
    void SendActionEnded(Creature* creature, Action* action) override;
    // One (name hash, cooldown) pair for the action's executor.
    void SendRemainingCooldown(Action* action, float cooldown) override;
    void SendCreaturePools(NetPlayer* player, Creature* creature) override;
    // A floating word over the subject, to the recipient's owner alone;
    // nothing without a connected owner or once the recipient is gone.
    void SendCombatText(Creature* recipient, Creature* subject, uint8_t kind, const char* word, bool flag) override;
    // Tells who may use an object now: the player of a player's creature;
    // else every player creature of the named team (without regard to
    // case); else everyone.
    void SetInteractivity(CompoundObject* object, bool interactive, Creature* creature, const char* teamName) override;
    // Effects as the clients show them, and the base animation scripts
    // ("Dead", "Idle" or "Move"); nothing for a creature being removed, nor
    // for a base script without a name.
    void SendAddEffect(Creature* creature, Effect* effect) override;
    void SendRemoveEffect(Creature* creature, Effect* effect) override;
    void SendBaseAnimationScript(Creature* creature, const char* which, const char* scriptName) override;
    // A creature's script started (or still playing, for a joining player),
    // with the script's target unless that is a bare position; nothing for
    // its base script, which the clients start themselves.
    void SendPlayAnimationScript(NetPlayer* player, Creature* creature, AnimationScript* script, float speed) override;
    // Every living creature's position and status; never merged, and it may
    // be lost on the way.
    void SendWorldSnapshot();
    // The item ids of the creature's equipment slots, to everyone.
    void SendEquipment(Creature* creature) override;

    // Creatures, texts, timers, popups, skill buttons and pings. A null
    // player means everyone; "owner" is the player of a player's creature,
    // and a message for an owner goes to nobody when there is none.
    // A creature appears: both status halves, the pools and, for players
    // and bots, the name.
    void SendCreateCreature(NetPlayer* player, Creature* creature) override;
    void BroadcastTeamSay(Creature* creature, const char* text);
    void BroadcastSay(Creature* creature, const char* text);
    void SendCreatureState(Creature* creature) override;
    // The arrival time is the world time at which the projectile lands.
    void SendProjectile(Creature* source, const ActionTarget& target, float arrivalTime, const char* file) override;
    // A system line (a colour in ARGB) to the owner, one player or everyone.
    void SendCreatureMessage(Creature* creature, uint32_t colour, const char* text) override;
    void SendPlayerMessage(NetPlayer* player, uint32_t colour, const char* text);
    void BroadcastMessage(uint32_t colour, const char* text);
    void SendWeaponSet(Creature* creature, uint32_t weaponSet) override;
    // An option button, by key.
    void SendOpenPopup(NetPlayer* player, const char* key, const char* text);
    void SendClosePopup(NetPlayer* player, const char* key) override;
    // A countdown over a creature that ends at a world time.
    void BroadcastAddTimer(Creature* creature, const char* timerKey, const char* textKey, float endTime);
    void SendRemoveTimer(Creature* creature, const char* timerKey) override;
    // The skill button of the executor's owner: remaining of total seconds,
    // or two counts.
    void SendActionCooldown(Action* action, float remaining, float total) override;
    void SendActionCharges(Action* action, uint16_t first, uint16_t second) override;
    // Stores the casting time on the action and tells the executor's owner.
    void SendActionCastingTime(Action* action, float castingTime) override;
    void SendMapPing(NetPlayer* player, Creature* creature, const Vector3& position, uint8_t kind);
    // To the recipient's owner, in the sender's name.
    void SendWhisper(Creature* recipient, Creature* sender, const char* text);
    // Tells a client to leave, and whether to join again; a null reason is
    // left out of the message. Never merged: the client must see it before
    // the connection ends.
    void SendDisconnect(NetPlayer* player, bool reconnect, const char* reason);
    // Tells one player to leave for good, with the reason, then ends its
    // connection; nothing for a null player.
    void Kick(NetPlayer* player, const char* reason);

    // The game's life. The tick and the master-server exchanges are driven
    // by the server thread (server/registeredServer.cpp).
    //
    // The game modes call this when a match is over: the next tick starts a
    // new game, or, for the in-process local game, stops the server.
    void RequestEndOfGame();
    // Opens the endpoint for the game that was just loaded.
    void StartNet();
    // Ends the current game: the clients are told the server stops, the
    // world and every player record go.
    void StopGame();
    // One tick's middle, under the lock: a requested stop or new game, the
    // master replies, the world update, the snapshot and the master reports.
    // False when the server must shut down without another tick.
    bool Tick(float dt, ThreadControl* control);
    // Ends the running game (telling the master server when it knows of
    // one), asks the master server for the next and loads it. False when
    // the server must stop instead: the thread was stopped, the master
    // server asked for a restart or the level did not load.
    bool StartNewGame(ThreadControl* control);
    // Puts one request to the master server in line, with this server as its
    // user data; false (nothing queued) without a queue.
    bool QueueMasterRequest(MasterCommand command, const String& query, void (*onCompleted)(MasterRequest*),
                            uint32_t userId = 0, const MasterServerFormFields* form = nullptr);
    // While no game runs the server thread drives the queue itself: it
    // passes the line and runs the callbacks until nothing is in line. A
    // request the master server refuses or fails is sent again, so this
    // returns only once every request was answered (true) or the thread was
    // stopped (false).
    bool WaitForMasterRequests(ThreadControl* control);
    // Stops the worker and drops every request, in line or answered.
    void DropMasterRequests();
    // The game's log as the form of serverEndGame, when the master server
    // asked for it and the mode keeps one; false (form untouched) otherwise.
    bool BuildEndGameForm(MasterServerFormFields& form) const;
    // Takes the waiting packets off the endpoint (connection events and
    // client messages), at most kMaxMessagesPerReceivePass of them.
    void ReceivePackets();
    static constexpr unsigned kMaxMessagesPerReceivePass = 4096;
    // Loads the map of mMapName into a new server world with its game mode;
    // false, with no world, when the level does not load.
    bool LoadGame();
    // Completion callbacks of the queued requests; their user data is the
    // Server. An answer the master server should not have given sends the
    // request again (the checked readers of server/masterServerCommands.h).
    static void OnServerStartResponse(MasterRequest* request);
    static void OnNewGameResponse(MasterRequest* request);
    // The checkout's user id is the serial of the record it is for, which
    // may have gone meanwhile.
    static void OnCheckoutResponse(MasterRequest* request);
    // A checkout that failed on the way is sent again while its player is
    // still there.
    static void OnCheckoutFailed(MasterRequest* request);
    // What a read serverNewGame answer does: a restart stops the server and
    // asks the program to restart; a game's settings are the next game's.
    void ApplyNewGameReply(NewGameReply reply, const NewGameSettings& settings);
    // The query texts the server sends the master server; false (query
    // empty) when a session key is not one the master server could have
    // given.
    bool BuildEndGameQuery(String& query) const;
    bool BuildUpdateGameQuery(String& query) const;
    bool BuildGetCharacterQuery(const PlayerRecord* record, String& query) const;

    // Players (server/serverPlayers.cpp).
    void OnConnect(NetPlayer* player);
    void OnDisconnect(NetPlayer* player);
    // A client message: joins and level-loaded reports here, everything
    // else through HandleClientMessage. Nothing more is handled from a
    // sender the server has disconnected for what it sent.
    void HandlePacket(NetPacket* packet);
    void HandleJoin(NetPacket* packet);
    void HandleLevelLoaded(NetPlayer* player);
    // The master server's serverGetCharacter answer for a record still in
    // mPlayers.
    void OnCharacterCheckout(PlayerRecord* record, const char* reply);
    void AcceptPlayer(PlayerRecord* record);
    void PickTeam(PlayerRecord* record);
    // The weight of a team when players are placed: members, experience,
    // rating, a penalty for many of one class, a full team and a team ahead.
    float GetTeamStrength(const char* teamName, const char* creatureId);
    // The player's creature leaves the game (disconnection, team change).
    void RemovePlayer(PlayerRecord* record);
    PlayerRecord* FindPlayerRecord(NetPlayer* player);
    Creature* FindCreatureOfPlayer(NetPlayer* player);
    // The player ids of mPlayers, in order.
    void GetPlayerIds(Array<uint32_t>& out) const;

    // The Server lock: held for the whole middle of a tick, while received
    // packets are handled, and by the connection, disconnection and checkout
    // paths. Recursive, because the
    // tick's new-game handling stops the game and opens the endpoint, which
    // take it again.
    RecursiveLock mLock;
    // The world of the running game (null between games).
    World* mWorld;
    NetServerInterface* mNet;
    // The line of requests to the master server (not owned: the server
    // thread keeps it, with its connection, for the server's whole life).
    MasterRequestQueue* mMasterRequests;
    NetPacket mSendPacket;
    NetPacket mMergePacket;
    bool mStarted;
    bool mNewGameRequested;
    bool mStopRequested;
    // Records whose character is still to be fetched from the master server.
    Array<PlayerRecord*> mPendingCheckouts;
    Array<PlayerRecord*> mPlayers;
    Array<uint32_t> mBannedPlayerIds;
    uint32_t mServerId;
    uint32_t mMaxPlayers;
    uint32_t mUseBotsUpTo;
    int mMinExperience;
    int mMaxExperience;
    int mMinRating;
    int mMaxRating;
    // Alternates 1, 0, 1, ... with every snapshot: which half of the status
    // conditions the snapshot carries.
    uint32_t mSnapshotParity;
    int mBotHandicap;
    uint16_t mPort;
    // When 0 or more, the port opened instead of mPort (0: any free port).
    int mPortOverride;
    String mSessionKey;
    uint32_t mGameId;
    String mMapName;
    bool mSendLog;
    bool mCoOp;
    Array<uint32_t> mDarkTeamPlayers;
    Array<uint32_t> mLightTeamPlayers;
    // Time step plus update time since the last snapshot.
    float mSnapshotAccumulator;
    // How long the last world update took, in seconds.
    float mLastUpdateSeconds;
    // When the last serverUpdateGame or serverGetCharacter went out.
    double mLastMasterUpdate;
    bool mFirstUpdate;
    // Set by the server thread while it ticks on a clock a test owns: each
    // tick then lasts exactly its time step (snapshots ignore the update's
    // own length) and the tick itself runs the master requests instead of
    // the queue's worker, so a game goes the same way on every machine.
    bool mTicksOnOwnedClock = false;
    // Numbers the player records, so that an answer for a record that has
    // gone never reaches another one made at the same address.
    uint32_t mNextRecordSerial;

    // Client messages (server/serverClientMessages.cpp). Every message is
    // read with the checked readers: one that ends early or breaks its
    // layout is dropped and its sender disconnected, with a log line that
    // names the message type and the sender's address, never its content.
    void HandleClientMessage(NetPacket* packet);
    // Drops a malformed message's sender; the reason, when the reader gave
    // one, goes into the (limited) log line.
    void DisconnectMalformed(NetPlayer* sender, unsigned type, const char* reason = nullptr);
    // Whether a line about what a client did (a connection, an ignored or
    // refused message) may be logged: at most a few dozen a second, so
    // that clients that connect again and again cannot fill the log. The
    // lines left out are counted in the next second's first line.
    bool MayLogClientLine();
    // Team chat to the allies of the speaker only.
    void SendTeamSayToAllies(Creature* speaker, const char* text);
    // A message about the sender's own creature, one case per kind; the
    // longer ones have a handler of their own.
    void HandleCreatureMessage(Creature* creature, NetPacket* packet);
    // Walking to a point inside the level ends the attack, not the target.
    void HandleSetDesiredPosition(Creature* creature, NetPacket* packet);
    void HandleSetTarget(Creature* creature, NetPacket* packet);
    // The place or the creature or object the queued skill is aimed at,
    // told back to the sender.
    void HandleSetQueuedActionTarget(Creature* creature, NetPacket* packet);
    // Say, team say, whisper and emote, each on its own budget.
    void HandleSpeech(Creature* creature, NetPacket* packet);
    void HandleSetEquipment(Creature* creature, NetPacket* packet);
    void HandleTerminateAction(Creature* creature, NetPacket* packet);
    void HandleWhisper(Creature* speaker, const char* text);
    void HandleTeamChange(NetPlayer* sender);

    // Bots (server/serverBots.cpp). The game modes that fill their teams
    // call BalanceBots once per update: at most one bot comes or goes every
    // half second.
    void BalanceBots();
    // Adds a balancing bot to the team that needs one; false when there is
    // no matching bot description or its creature does not load.
    bool AddBalancingBot();
    // Removes the first living bot of the larger team (Dark when equal).
    bool RemoveBalancingBot();
    // The chat command's bot; false when no description matched the line
    // (the line then does not go on to the game mode).
    bool AddBotFromChatLine(const char* line);
    // A creature made from one description of the bots file, in a team,
    // with the bot AI; not yet in the world. Null when it does not load.
    Creature* CreateBotCreature(XMLNode* bot, const char* team, bool forceRating);
    // Reads the bot descriptions of kBotsFile; false, logged, when it is
    // missing or does not parse.
    bool LoadBotDocument(XMLDocument& document);
    static constexpr const char* kBotsFile = "data/bots.xml";

    // Chat lines and the kick vote (server/serverChatCommands.cpp).
    void HandleChatLine(NetPacket* packet);
    void HandleKickVote(PlayerRecord* voter, const char* name);
    bool IsAuthenticated(NetPlayer* player);
    // The administrator password comes from the environment
    // (MIRELUNE_ADMIN_PASSWORD) or is set by the program hosting the server;
    // there is none by default, and then nobody can authenticate.
    void SetAdminPassword(const char* password);
    // The clock of the password's waits and of the client-line limit
    // (monotonic seconds): the system's unless a test sets its own.
    double Now() const;
    std::function<double()> mClock;

    // Bots in the world that balancing added (one reference each).
    Array<Creature*> mBots;
    float mBotTimer;
    // Parallel: one entry per kick vote (voter's and target's player id).
    Array<uint32_t> mKickVoters;
    Array<uint32_t> mKickVoteTargets;
    // Senders disconnected for what they sent whose connection has not
    // ended yet: the rest of their messages is not handled.
    SenderSet mDroppedSenders;
    String mAdminPassword;
    // Failed authentications by address and on the whole server; kept
    // across games.
    AuthenticationGuard mAuthenticationGuard;
    // What each connection may still send (world time drives it), and the
    // number of the tick whose messages are being read.
    ClientBudget mBudget;
    uint64_t mTickNumber;
    // Takes one message of the kind out of the sender's budget: false when
    // it is to be dropped (logged now and then), and the sender is
    // disconnected when it keeps exceeding its budget.
    bool SpendBudget(NetPlayer* sender, ClientBudget::Kind kind);
    // Counts a message against what one tick reads from its sender.
    bool CountTickMessage(NetPlayer* sender);
    // Handles nothing more from the sender and ends its connection.
    void DropSender(NetPlayer* sender);
    // What a budget's verdict does: true for a message to handle.
    bool TakeBudgetVerdict(NetPlayer* sender, ClientBudget::Verdict verdict, const char* beyond);
    // The largest merge batch: a broadcast that would make it larger sends
    // the batch first.
    static constexpr unsigned kMaxMergeBatchSize = 4096;
    // The second (of the monotonic clock) and count of the lines about
    // clients.
    int64_t mClientLogSecond;
    unsigned mClientLogCount;

private:
    void StartPacket(unsigned char type);
    PlayerRecord* FindRecordBySerial(uint32_t serial);
    void DeleteRecord(PlayerRecord* record);
    // No creature keeps pointing at the record, and the record lets go of
    // its creature: run before a record is deleted.
    void RemovePlayerReferences(PlayerRecord* record);
};

// Set when the master server asks the program to restart; the front end
// reads it.
extern std::atomic<bool> gServerRestartRequested;

// The equipment message's payload: the creature's id, then the item ids of
// the spare slot, boots, bracers, head, torso, left and right weapon of set
// 0, left and right weapon of set 1 (an empty text for an empty slot).
void WriteCreatureAppearance(Creature* creature, NetPacket* packet);
// Reads the nine ids (the caller has read the creature's id) and equips the
// creature's own items of those ids, then re-attaches its weapons (telling
// the clients when it runs on the server). A server takes only what fits:
// weapons in hands, each armor piece in the body slot its file names, each
// carried item in one slot (a two-handed weapon in both hands of its set),
// nothing in the spare slot; a slot named otherwise stays empty and is
// counted in refused. False, with nothing changed, for a short packet. It
// writes no log line: the caller knows whose message it was.
bool ReadCreatureAppearance(Creature* creature, NetPacket* packet, unsigned* refused = nullptr);

// The packed position of the protocol: x and -z in thousandths in 24 bits,
// the rotation plus pi in thousandths in 16 bits. Values outside what the
// fields can hold are clamped to their ends instead of wrapping around.
int32_t PackPositionComponent(float value);
uint16_t PackRotation(float rotation);
// current / maximum x 255; 0 for a pool without a maximum.
uint8_t PackFraction(float current, float maximum);
