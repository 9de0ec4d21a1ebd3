#pragma once

#include "server/gameModeSupport.h"
#include "server/teamRoster.h"
#include "util/array.h"
#include "util/sharedObject.h"
#include "util/string.h"
#include "world/gameMode.h"

#include <cstdint>

class CompoundObjectPart;
class GUIDeathmatchScoreInterface;
struct DeathmatchTeam;

struct DeathmatchMember : TeamMember<DeathmatchTeam>
{
};

struct DeathmatchTeam : RosterTeam<DeathmatchTeam, DeathmatchMember>
{
    Array<ModeSpawnPoint> mSpawnPoints;
    uint32_t mRoundsWon = 0;
};

// The values of system/deathmatchSettings.xml (the root's attributes; a
// missing one reads 0).
struct DeathmatchSettings
{
    static constexpr const char* kFile = "system/deathmatchSettings.xml";
    bool Load();

    float mRoundTimeLimit = 0.0f;
    float mRoundRestartTime = 0.0f;
    float mInstantJoinTime = 0.0f;
    int mNumberOfRounds = 0;
};

// Two teams fight in rounds until every member of one is down or the round
// time runs out; after the last round the team with more round wins wins.
// Between rounds every action is refused, and each round starts with every
// member alive on a spawn point of its team. The server keeps the teams and
// the log and sends the score (sub-type 30) after every change; a client
// reads it into its own members for the scoreboard.
class Deathmatch : public GameMode
{
public:
    static constexpr uint8_t kScoreMessage = 30;

    explicit Deathmatch(World* world);
    ~Deathmatch() override;

    void Update(float dt) override;
    void OnPlayerJoin(Creature* creature) override;
    void OnPlayerLeave(Creature* creature) override;
    void OnCreatureKilled(Creature* victim, Creature* killer, Action* action) override;
    bool CanUseAction(Creature* creature, Action* action) override;
    void OnCreatureRevived(Creature* creature, Creature* reviver) override;
    void GetStartingPosition(Creature* creature, Vector3* position, float* rotation) override;
    void HandlePacket(NetPlayer* sender, NetPacket* packet) override;
    void ShowOverlay() override;
    void HideOverlay() override;
    virtual void OnSpawn(Creature* creature);

    DeathmatchMember* FindMember(const Creature* creature) const;
    void SendScore();

    // Client only.
    GUIDeathmatchScoreInterface* mOverlay;
    Array<DeathmatchMember*> mStaleMembers;
    // Not owned: the parts belong to their objects.
    Array<CompoundObjectPart*> mSpawnGroups;
    DeathmatchSettings mSettings;
    DeathmatchTeam mLight;
    DeathmatchTeam mDark;
    uint32_t mRoundsPlayed;
    bool mRoundRunning;
    // Exactly one of the two runs; the other is -1.
    float mRestartTimer;
    float mRoundTimer;
    String mText;
    // Without its settings the mode runs no rounds.
    bool mSettingsLoaded;

private:
    void FindSpawnGroups();
    void Respawn(Creature* creature, bool alive);
    void StartRound();
    void EndRound();
    void CheckRoundEnd();
    void OnRoundTimeLimit();
    void EndGame();
    void LogRoundWin(const DeathmatchTeam& team);
    // The team's win of a round: counted, logged, and the scripts played.
    void WinRound(DeathmatchTeam& winner, DeathmatchTeam& loser, uint32_t round, bool playScripts);
    bool IsDown(const DeathmatchTeam& team) const;
    unsigned CountStanding(const DeathmatchTeam& team) const;
    void PlayTeamScripts(const DeathmatchTeam& team, const char* script);
    // Every human player's creature gets the timer, ending at that time.
    void AddTimerToPlayers(const char* key, const char* text, float endTime);
    void Broadcast(const char* text);
    DeathmatchTeam& TeamOf(const Creature* creature) { return IsInLightTeam(creature) ? mLight : mDark; }
    float Now() const;
};
