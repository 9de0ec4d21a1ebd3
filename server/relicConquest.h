#pragma once

#include "graphics/textureRect.h"
#include "server/killStreakTracker.h"
#include "util/math/vector3.h"
#include "util/sharedObject.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/gameMode.h"
#include "world/worldId.h"
#include "world/worldObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class CompoundObject;
class Creature;
class GameLog;
class GenericBonusModifier;
class GUIRelicConquestWindowInterface;
class Relic;
class Server;
class Texture;
struct RelicConquestTeam;
struct RelicSpawnGroup;
struct RelicSpawnPoint;
struct RelicState;

// The RelicConquest mode: relics appear locked at spawn points of the level,
// unlock one after another, are picked up in a timed channel, carried and
// captured at the carrier's team's drop points. The team that fills all its
// drop points wins, otherwise the team with more captured relics when the
// round time runs out. Teams respawn at spawn groups, some of which can be
// conquered. The server's world keeps the rules; each client's world keeps a
// mirror of the relics, spawn groups and scores for its window and its map.

struct RelicTeamSettings
{
    String mName;
    String mDropPointFileNameSuffix;
};

// One relic definition of the settings file.
struct RelicSettings
{
    RelicSettings() = default;
    ~RelicSettings();
    RelicSettings(const RelicSettings&) = delete;
    RelicSettings& operator=(const RelicSettings&) = delete;

    String mName;
    String mAnimationScriptName;
    String mCompoundObjectFileName;
    String mDroppedCompoundObjectFileName;
    String mCapturedCompoundObjectFileName;
    float mCaptureBonusDuration = 0.0f;
    bool mInUse = false;
    // One reference each.
    GenericBonusModifier* mCarrierBonus = nullptr;
    GenericBonusModifier* mCaptureBonus = nullptr;
    // An element of the settings document; null without one.
    XMLNode* mCarrierEffect = nullptr;
};

// system/relicConquestSettings.xml.
struct RelicConquestSettings
{
    // False, with a log line, when the file is missing or does not parse.
    bool Load(const char* path);

    RelicTeamSettings mTeams[2];
    std::vector<std::unique_ptr<RelicSettings>> mRelics;
    String mSpawnPointFileNameSuffix;
    float mDropPointPickupTime = 0.0f;
    float mSpawnPointPickupTime = 0.0f;
    float mDroppedPickupTime = 0.0f;
    float mRoundTimeLimit = 0.0f;
    float mExtendTimeLimit = 0.0f;
    float mRespawnTime = 0.0f;
    float mSpawnGroupConquestTime = 0.0f;
    float mFirstRelicUnlockTime = 0.0f;
    float mNextRelicUnlockTime = 0.0f;
    float mInactivityKickTime = 0.0f;
    float mStartTime = 0.0f;
    // Declared last: the relic definitions point into it.
    XMLDocument mDocument;
};

// A creature channelling a pickup or a conquest, and the seconds it has left.
struct RelicInteraction
{
    SmartPointer<Creature> mCreature;
    float mTimeLeft = 0.0f;
};

struct RelicDropPoint
{
    Vector3 mPosition;
    RelicState* mRelic = nullptr;
    RelicConquestTeam* mTeam = nullptr;
    uint8_t mColour = 255;
    SmartPointer<CompoundObject> mObject;
};

struct RelicSpawnPoint
{
    Vector3 mPosition;
    Vector3 mRotation;
    // Null once its relic was picked up: a spawn point never gets one again.
    RelicState* mRelic = nullptr;
    bool mLocked = true;
    String mBaseName;
    String mRelicObjectFile;
    SmartPointer<CompoundObject> mDisplay;
    uint8_t mColour = 255;
};

struct RelicSpawnPosition
{
    Vector3 mPosition;
    float mRotation = 0.0f;
};

struct RelicSpawnGroup
{
    SmartPointer<CompoundObject> mObject;
    RelicConquestTeam* mOwner = nullptr;
    bool mCanBeConquered = false;
    std::vector<RelicInteraction> mConquerors;
    std::vector<RelicSpawnPosition> mPositions;
    int mLastIndex = -1;
};

// A relic in play on the server.
struct RelicState
{
    String mName;
    String mAnimationScriptName;
    String mCompoundObjectFileName;
    String mDroppedCompoundObjectFileName;
    String mCapturedCompoundObjectFileName;
    SmartPointer<Relic> mRelic;
    // The dropped or captured model.
    SmartPointer<CompoundObject> mGroundObject;
    SmartPointer<Creature> mCarrier;
    // The definition's, not owned.
    GenericBonusModifier* mCarrierBonus = nullptr;
    GenericBonusModifier* mCaptureBonus = nullptr;
    float mDropTime = 0.0f;
    float mCaptureBonusDuration = 0.0f;
    RelicSpawnPoint* mHomeSpawnPoint = nullptr;
    // Set while the relic waits at its spawn point.
    RelicSpawnPoint* mSpawnPoint = nullptr;
    // Set while it lies captured.
    RelicDropPoint* mCapturedAt = nullptr;
    Vector3 mPosition;
    std::vector<RelicInteraction> mPickers;
    XMLNode* mCarrierEffect = nullptr;
};

// The creature's record in the mode, made at join and deleted at leave.
struct RelicConquestPlayerState
{
    RelicSpawnGroup* mChosenGroup = nullptr;
    // The four disabling counters are raised for a pickup channel.
    bool mPicking = false;
    bool mDropPopupShown = false;
    // The mode started the creature's "Interact".
    bool mInteracting = false;
    bool mSpawnChosen = false;
};

struct RelicConquestMember
{
    uint32_t mCreatureId = 0;
    uint32_t mKills = 0;
    uint32_t mDeaths = 0;
    uint32_t mCaptures = 0;
    uint32_t mKillStreak = 0;
    // Client: the creature carries a relic.
    bool mCarrier = false;
    // Held still by the start countdown.
    bool mHeld = false;
    RelicConquestTeam* mTeam = nullptr;
    SmartPointer<Creature> mCreature;
    RelicConquestPlayerState mState;
    // A bot's seconds until it thinks about its orders again.
    float mThinkTimer = 0.0f;
};

struct RelicConquestTeam
{
    String mName;
    std::vector<std::unique_ptr<RelicDropPoint>> mDropPoints;
    std::vector<std::unique_ptr<RelicConquestMember>> mMembers;
    int mCaptured = 0;
};

struct RelicCaptureBonus
{
    GenericBonusModifier* mModifier = nullptr;
    RelicConquestTeam* mTeam = nullptr;
    float mTimeLeft = 0.0f;
};

// The client's copy of a relic from the state message.
struct ClientRelic
{
    SmartPointer<Creature> mCarrier;
    SmartPointer<WorldObject> mObject;
    bool mCaptured = false;
    bool mAtSpawnPoint = false;
};

struct ClientSpawnGroup
{
    SmartPointer<WorldObject> mObject;
    // 0 Light, 1 Dark, -1 nobody.
    int mOwner = -1;
    bool mCanBeConquered = false;
};

// The game-mode sub-messages of the mode.
enum RelicConquestMessage : uint8_t
{
    RC_MESSAGE_STATE = 1,
    RC_MESSAGE_ROUND_END = 2,
    RC_MESSAGE_SPAWN_GROUPS = 3,
    RC_MESSAGE_SPAWN_CHOICE = 4,
    RC_MESSAGE_CHOOSE_SPAWN = 5,
    RC_MESSAGE_DROP_POINTS = 6,
};

// The relic states of the state message.
enum RelicWireState : uint8_t
{
    RELIC_CARRIED = 0,
    RELIC_CAPTURED = 1,
    RELIC_AT_SPAWN_POINT = 2,
    RELIC_DROPPED = 3,
};

class RelicConquest : public GameMode
{
public:
    static constexpr const char* kSettingsFile = "system/relicConquestSettings.xml";

    explicit RelicConquest(World* world);
    ~RelicConquest() override;

    // The GameMode slots.
    void Update(float dt) override;
    void OnPlayerJoin(Creature* creature) override;
    void OnPlayerLeave(Creature* creature) override;
    void OnCreatureKilled(Creature* victim, Creature* killer, Action* action) override;
    bool CanUseAction(Creature* creature, Action* action) override;
    bool OnTerminateAction(Creature* creature, Action* action) override;
    void OnCreatureRevived(Creature* creature, Creature* reviver) override;
    bool StartInteraction(Creature* creature, CompoundObject* object) override;
    bool CancelInteraction(Creature* creature) override;
    void GetStartingPosition(Creature* creature, Vector3* position, float* rotation) override;
    void HandlePacket(NetPlayer* sender, NetPacket* packet) override;
    void ShowOverlay() override;
    void HideOverlay() override;
    void DrawMapMarkers(MapWindowInterface* mapWindow) override;
    bool IsTeamAhead(Team* team) override;
    // Spawn protection and the spawn script.
    void OnSpawn(Creature* creature);

    // Set-up (server).
    void ScanLevel();
    void PlaceRelics();
    void CreateSpawnDisplay(RelicSpawnPoint* point);
    // Logs the line with ", game mode unavailable" and makes the mode inactive.
    void FailSetup(const char* text);

    // Relics (server).
    void AttachRelicKind(RelicState* relic, WorldObject* holder);
    void UnlockNextRelic();
    bool CanPickUp(Creature* creature, RelicState* relic, bool tell);
    void UpdatePickup(RelicState* relic);
    void DropRelic(RelicState* relic);
    void UpdateCapture(RelicState* relic);
    // The dropped or captured model at a point; false when it does not load.
    bool CreateGroundObject(RelicState* relic, const Vector3& position, float rotation);
    bool IsRelicCarrier(Creature* creature);
    void ExtendRound();
    void UpdateRoundTime();
    void UpdateCaptureBonuses();
    void EndRound();
    void LogWin(RelicConquestTeam* team);
    void StopConquestAnimations();
    void PlayScriptForPlayers(const char* name);
    void PlayScriptForTeam(RelicConquestTeam* team, const char* name);
    void RemovePicker(RelicState* relic, unsigned index);
    // Every creature can (or no longer can) use the object.
    void SetInteractivityForAll(CompoundObject* object, bool interactive);
    void RecountCaptured();

    // Players, spawning and conquest (server).
    void UpdateInactivityAndBots();
    void UpdateStartCountdown();
    void UpdateRespawns();
    void Respawn(Creature* creature);
    void SendSpawnChoice(Creature* creature);
    void UpdatePlayerInteraction(Creature* creature);
    void UpdateConquests();
    void RemoveConqueror(RelicSpawnGroup* group, unsigned index);
    void LeaveConquest(Creature* creature);
    void ConquerSpawnGroup(RelicSpawnGroup* group, Creature* conqueror);
    void UpdateBotOrders(Creature* bot);
    RelicConquestMember* FindMember(Creature* creature);
    RelicConquestMember* FindMemberById(WorldId id);
    // The slot a team name stands for: "Light" 0, anything else 1.
    static int SlotOfTeamName(const char* name);
    RelicConquestTeam* TeamOfCreature(Creature* creature);
    RelicConquestTeam* OtherTeam(RelicConquestTeam* team);
    // Raises (+1) or lowers (-1) the movement, attack, silence and
    // exhaustion blocks.
    static void ChangeDisablingCounters(Creature* creature, int change);

    // Messages. The server sends its sub-messages straight to the transport.
    void SendState();
    void SendRoundEnd(Creature* creature);
    void SendSpawnGroups();
    void SendDropPoints(Creature* creature);
    void SendGameModePacket(NetPlayer* player, NetPacket& packet, unsigned flags);
    void ReadState(NetPacket* packet);
    void ReadSpawnGroups(NetPacket* packet);
    void HandleChatLine(NetPlayer* sender, NetPacket* packet);
    void HandleSpawnChoice(NetPlayer* sender, NetPacket* packet);
    void HandleOptionChosen(NetPlayer* sender, NetPacket* packet);
    Creature* CreatureOfSender(NetPlayer* sender);
    Server* GetGameServer() const;
    void BroadcastText(const char* text);
    void TellCreature(Creature* creature, const char* text, bool red);

    bool IsServerWorld() const;
    bool IsClientWorld() const;

    float mStartCountdown;
    float mRoundEndTime;
    // Map markers (client): dropped, at spawn or captured, friend carrier,
    // enemy carrier, open group, enemy group, own group, Light emblem, Dark
    // emblem, own drop point.
    TextureRect mMarkers[12];
    // One use of the device's gameGUI.dds (client), or null.
    Texture* mInterfaceTexture = nullptr;
    GUIRelicConquestWindowInterface* mOverlay;
    Vector3 mChosenSpawnMarker;
    RelicConquestSettings mSettings;
    String mDropPointLabel;
    String mRelicLabel;
    RelicConquestTeam mTeams[2];
    bool mActive;
    bool mNextRelicWarning;
    bool mTenMinuteWarning;
    bool mFiveMinuteWarning;
    bool mOneMinuteWarning;
    float mTickTime;
    float mRestartCountdown;
    float mNextUnlock;
    float mRoundStartTime;
    std::vector<std::unique_ptr<RelicState>> mRelics;
    std::vector<std::unique_ptr<RelicSpawnPoint>> mSpawnPoints;
    std::vector<std::unique_ptr<RelicSpawnGroup>> mSpawnGroups;
    std::vector<RelicCaptureBonus> mCaptureBonuses;
    int mRelicsUnlocked;
    String mText;
    KillStreakTracker mKillTracker;
    // Server: dead creatures waiting to respawn.
    std::vector<SmartPointer<Creature>> mRespawnList;
    // The server's match log; null on clients.
    GameLog* mLog;

    // Client mirror.
    std::vector<ClientRelic> mClientRelics;
    std::vector<ClientSpawnGroup> mClientSpawnGroups;
    std::vector<SmartPointer<Creature>> mCarriers;
    std::vector<Vector3> mDropPointPositions;
    int mCapturedCounts[2];
};

GameMode* CreateRelicConquest(World* world);
