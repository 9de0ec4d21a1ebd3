#pragma once

#include "graphics/textureRect.h"
#include "server/gameModeSupport.h"
#include "server/killStreakTracker.h"
#include "server/teamRoster.h"
#include "util/array.h"
#include "util/sharedObject.h"
#include "util/string.h"
#include "world/gameMode.h"

#include <cstdint>

class CompoundObject;
class GenericBonusModifier;
class GUIDominationWindowInterface;
struct DominationOutpost;
struct DominationTeam;

// The four gods whose outposts bless their holders, in the order of a
// team's god slots and levels.
enum DominationGod
{
    GOD_OSHTAR = 0,
    GOD_THAMRA,
    GOD_VULMEK,
    GOD_SEL_AURIN,
    GOD_COUNT
};
// The god an outpost's name (exact case) belongs to, or -1.
int DominationGodFromName(const char* name);
const char* DominationGodName(int god);
// The order in which the state message carries the levels: the god of each
// of its four bytes. Writer and reader both go through this one table.
extern const int kDominationStateGodOrder[GOD_COUNT];

struct DominationMember : TeamMember<DominationTeam>
{
    DominationOutpost* mRespawnOutpost = nullptr;
    bool mRespawnConfirmed = false;
    // Frozen by the start countdown.
    bool mHeldForStart = false;
};

struct OutpostConqueror
{
    SmartPointer<Creature> mCreature;
    float mTimeLeft = 0.0f;
};

// A compound object of the level with a spawn group.
struct DominationOutpost
{
    ~DominationOutpost();
    const char* GetName() const;

    SmartPointer<CompoundObject> mObject;
    DominationTeam* mOwner = nullptr;
    bool mCanBeConquered = false;
    // Owned.
    Array<OutpostConqueror*> mConquerors;
    Array<ModeSpawnPoint> mSpawnPoints;
    int mLastSpawnIndex = -1;
};

// An outpost a team holds, and how far its blessing has grown.
struct HeldOutpost
{
    String mName;
    // The settings' modifier of the current level; null at level 0 or
    // without a blessing.
    GenericBonusModifier* mModifier = nullptr;
    float mHeldTime = 0.0f;
    uint32_t mLevel = 0;
};

struct DominationTeam : RosterTeam<DominationTeam, DominationMember>
{
    ~DominationTeam();
    HeldOutpost* FindHeld(const char* name) const;

    // Owned.
    Array<HeldOutpost*> mHeldOutposts;
    float mScore = 0.0f;
    float mTimeToWin = 0.0f;
    float mPauseTimer = -1.0f;
    DominationTeam* mOpponent = nullptr;
    // Server: the held god outposts; null when not held.
    HeldOutpost* mGodSlots[GOD_COUNT] = {};
    // Client: the levels the state message reported.
    uint32_t mGodLevels[GOD_COUNT] = {};
};

// The bonus of one god's outpost at each level (owned; the first is level 1).
struct DominationBlessing
{
    ~DominationBlessing();
    String mGodId;
    Array<GenericBonusModifier*> mLevels;
};

// The values of system/dominationSettings.xml (missing keys read 0).
struct DominationSettings
{
    static constexpr const char* kFile = "system/dominationSettings.xml";
    ~DominationSettings();
    bool Load();
    // The modifier of a god's blessing at a level (1-3), or null.
    GenericBonusModifier* GetBlessing(const char* godId, uint32_t level) const;

    float mSpawnGroupConquestTime = 0.0f;
    float mInactivityKickTime = 0.0f;
    float mInitialScore = 0.0f;
    float mRoundTimeLimit = 0.0f;
    float mRespawnTime = 0.0f;
    float mStartTime = 0.0f;
    float mBlessingLevelTimes[3] = {};
    float mCompleteDominationTime = 0.0f;
    float mPauseTime = 0.0f;
    float mNextLevelDueToInactivityTime = 0.0f;
    Array<DominationBlessing*> mBlessings;
};

// The mode of outposts: every spawn group of the level is one; both teams
// start with a score, and each conquerable outpost a team holds drains the
// other's, the faster the more it holds. The first team whose score falls
// below zero loses. Outposts of the four gods also bless their holders.
// Dead creatures wait in a respawn queue and come back at an outpost of
// their team, which players choose. The server mirrors its state to the
// clients with the sub-types 50 to 54; a client keeps the mirror for its
// window and the map.
class Domination : public GameMode
{
public:
    static constexpr uint8_t kStateMessage = 50;
    static constexpr uint8_t kRoundTimeMessage = 51;
    static constexpr uint8_t kOutpostsMessage = 52;
    static constexpr uint8_t kRespawnPointMessage = 53;
    static constexpr uint8_t kRespawnChoiceMessage = 54;
    static constexpr float kRestartSeconds = 20.0f;

    explicit Domination(World* world);
    ~Domination() override;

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
    virtual void OnSpawn(Creature* creature);

    DominationMember* FindMember(const Creature* creature) const;
    DominationOutpost* FindOutpost(const CompoundObject* object) const;
    DominationTeam& TeamOf(const Creature* creature) { return IsInLightTeam(creature) ? mLight : mDark; }

    // The senders of the mirror.
    void SendState();
    void SendOutposts();
    void SendRespawnOutpost(Creature* creature);
    // The team that holds a creature's respawn outpost is its own; the
    // outpost becomes its respawn place and the choice is confirmed.
    void ChooseRespawnOutpost(DominationMember* member, uint32_t objectId);

    float mStartTimer;
    DominationSettings mSettings;
    DominationTeam mLight;
    DominationTeam mDark;
    bool mRunning;
    float mRestartTimer;
    float mStateTimer;
    float mIdleTime;
    // Owned.
    Array<DominationOutpost*> mOutposts;
    String mText;
    // The queue holds one reference on each creature.
    Array<Creature*> mRespawnQueue;
    // The elapsed time of the update that runs.
    float mElapsed;
    // Without its settings the mode runs nothing.
    bool mSettingsLoaded;
    KillStreakTracker mKillTracker;

    // Client state.
    float mRoundTimeLimit;
    GUIDominationWindowInterface* mWindow;
    Vector3 mRespawnPointPosition;
    // No owner, the other team's, the own team's, named Light, named Dark.
    TextureRect mOutpostMarkerImages[5];
    TextureRect mWindowImages[9];
    Array<DominationMember*> mStaleMembers;

private:
    void FindOutposts();
    void SetUpWindow();
    void Respawn(Creature* creature);
    void UpdateInactivity(float dt, bool* ended);
    void UpdateStartCountdown(float dt);
    void UpdateRespawnQueue(float dt);
    void CheckWin();
    void UpdateDrain(float dt);
    void UpdateBlessings(DominationTeam& team, float dt);
    void UpdateConquests(float dt);
    void CancelConquest(Creature* creature);
    void DropConqueror(DominationOutpost* outpost, unsigned index);
    void OnOutpostConquered(DominationOutpost* outpost, Creature* conqueror);
    void LogWin(DominationTeam& winner);
    void StopConquestAnimations();
    void RemoveHeldModifiers(DominationTeam& team, Creature* creature);
    void Broadcast(const char* text);
    void ReadState(NetPacket* packet);
    void ReadOutposts(NetPacket* packet);
    float Now() const;
};
