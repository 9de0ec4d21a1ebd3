/*
 * Runs a two-team game of rounds on the server and shows its score on clients. Update drives a
 * round timer and a restart timer that hand over to each other: the first ends a round at its
 * limit, the second starts the next round or asks the server to end the game. A round also ends
 * early when OnCreatureKilled finds a team with nobody standing. SendScore and HandlePacket are
 * the two ends of one message and must agree on its fields and their order. Announcements are
 * built in the shared mText, so each must be broadcast before another method reuses it.
 */
#include "server/deathmatch.h"

#include "creatures/action.h"
#include "creatures/creature.h"
#include "platform/net/netPacket.h"
#include "server/gameLog.h"
#include "server/guiDeathmatchScoreInterface.h"
#include "server/packetType.h"
#include "server/server.h"
#include "util/log.h"
#include "util/xmlDocument.h"
#include "world/compoundObject.h"
#include "world/relicConquestSpawnGroupPart.h"
#include "world/world.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// While this is null, a client's constructor makes no overlay, which is why each use of mOverlay
// checks it first.
GUIDeathmatchScoreInterface* (*gCreateGUIDeathmatchScore)(const char* name) = nullptr;

namespace
{
// Shared by the timers sent at a round's end and to late joiners, because they announce the same
// moment; the end of the game uses a different key.
const char* const kNextRound = "dm.nextRound";

// The round numbers travel in 8 bits: a number beyond stays at the largest
// value instead of wrapping to a small one.
uint8_t ClampToU8(uint32_t value)
{
    return uint8_t(std::min<uint32_t>(value, 0xFFu));
}
} // namespace

bool DeathmatchSettings::Load()
{
    XMLDocument document;
    // Shipped content, but a missing file must not end a hosting server:
    // the mode stays unavailable instead.
    if (!document.Load(kFile))
    {
        LogError("%s was not found, game mode unavailable", kFile);
        return false;
    }
    mRoundTimeLimit = document.GetAttributeFloat("roundTimeLimit");
    mRoundRestartTime = document.GetAttributeFloat("roundRestartTime");
    mInstantJoinTime = document.GetAttributeFloat("instantJoinTime");
    mNumberOfRounds = document.GetAttributeInt("numberOfRounds");
    return true;
}

// Only a server world loads settings, opens a log and looks for spawn points; a client gets at
// most the overlay. The round timer starts at 0, not -1, so the first round is under way without a
// call to StartRound.
Deathmatch::Deathmatch(World* world)
    : GameMode(world, "Deathmatch"), mOverlay(nullptr), mRoundsPlayed(0), mRoundRunning(false), mRestartTimer(-1.0f),
      mRoundTimer(0.0f), mSettingsLoaded(false)
{
    mLight.mName = "Light";
    mDark.mName = "Dark";
    if (world->mMode == World::kClient)
    {
        if (gCreateGUIDeathmatchScore != nullptr)
        {
            mOverlay = gCreateGUIDeathmatchScore("Deathmatch");
        }
        if (mOverlay != nullptr)
        {
            mOverlay->mMode = this;
            mOverlay->mTextureFile = kGameGUITexture;
            mOverlay->mBackgrounds[0] = kModeWindowBackgroundTop;
            mOverlay->mBackgrounds[1] = kModeWindowBackgroundBottom;
        }
        return;
    }
    if (world->mMode != World::kServer)
    {
        return;
    }
    mSettingsLoaded = mSettings.Load();
    Server* server = GetModeServer(world);
    // A world without a Server object still keeps a log, under game id 0.
    mGameLog = new GameLog(server != nullptr ? server->mGameId : 0, String(mName));
    // This must come before FindSpawnGroups, which clears the flag when a team has no spawn point;
    // in the other order that result would be overwritten.
    mRoundRunning = mSettingsLoaded;
    FindSpawnGroups();
}

Deathmatch::~Deathmatch()
{
    // The events are written out here, so WriteFile has to run before the log is deleted.
    if (GameLog* log = static_cast<GameLog*>(mGameLog))
    {
        log->WriteFile();
        delete log;
        mGameLog = nullptr;
    }
    if (mOverlay != nullptr)
    {
        mOverlay->Destroy();
        mOverlay = nullptr;
    }
}

void Deathmatch::FindSpawnGroups()
{
    for (WorldObject* object : mWorld->mObjects)
    {
        if (object->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
        {
            continue;
        }
        CompoundObject* compound = static_cast<CompoundObject*>(object);
        for (CompoundObjectPart* part : compound->mParts)
        {
            if (part->mType != CompoundObjectPart::TYPE_RELIC_CONQUEST_SPAWN_GROUP)
            {
                continue;
            }
            // The group is kept before its owner is checked: one that belongs to neither team
            // gives no spawn points, but OnPlayerJoin still sends its object to joining players.
            mSpawnGroups.Add(part);
            const char* owner = static_cast<RelicConquestSpawnGroupPart*>(part)->mInitiallyOwnedBy;
            DeathmatchTeam* team = nullptr;
            if (String::TextEqualsNoCase(owner, "Light"))
            {
                team = &mLight;
            }
            else if (String::TextEqualsNoCase(owner, "Dark"))
            {
                team = &mDark;
            }
            if (team == nullptr)
            {
                LogError("Deathmatch found spawn group which is not initiallyOwnedBy either team, skipping.");
                continue;
            }
            // Points add up, so a team that owns several groups can start at any of them.
            CollectSpawnPoints(compound, team->mSpawnPoints);
        }
    }
    // A team without a point has nowhere to start: the level is unusable.
    if (mLight.mSpawnPoints.IsEmpty() || mDark.mSpawnPoints.IsEmpty())
    {
        LogError("Deathmatch could not locate player spawn groups for both teams, game mode unavailable");
        mRoundRunning = false;
    }
}

float Deathmatch::Now() const
{
    return float(mWorld->mTime);
}

// Looks the creature up by world id in both teams. A null creature gives null, which lets
// OnCreatureKilled pass on a missing killer unchecked.
DeathmatchMember* Deathmatch::FindMember(const Creature* creature) const
{
    return creature != nullptr ? FindRosterMember(mLight, mDark, creature->mWorldId.GetValue()) : nullptr;
}

// Picks one of the team's points. Without a member or a point, position and rotation are left as
// the caller set them, so the caller needs usable values in them beforehand.
void Deathmatch::GetStartingPosition(Creature* creature, Vector3* position, float* rotation)
{
    DeathmatchMember* member = FindMember(creature);
    assert(member && "Deathmatch::GetStartingPosition couldn't find team member");
    if (member == nullptr || member->mTeam->mSpawnPoints.IsEmpty())
    {
        return;
    }
    const Array<ModeSpawnPoint>& points = member->mTeam->mSpawnPoints;
    const ModeSpawnPoint& point = points[DrawSpawnIndex(points.Size())];
    *position = point.position;
    *rotation = point.rotation;
}

// The flag is false only for a player who joins too late to play at once and has to wait for the
// next round.
void Deathmatch::Respawn(Creature* creature, bool alive)
{
    PlaceCreature(this, creature, alive);
}

void Deathmatch::OnSpawn(Creature* creature)
{
    GiveSpawnInvulnerability(creature, 5.0f, false);
    PlayOnSpawn(creature);
}

void Deathmatch::Broadcast(const char* text)
{
    if (Server* server = GetModeServer(mWorld))
    {
        server->BroadcastMessage(0xFFFFFFFF, text);
    }
}

// The end time is a moment on the Now() clock, not a duration: callers add the length of the wait
// to the current time.
void Deathmatch::AddTimerToPlayers(const char* key, const char* text, float endTime)
{
    Server* server = GetModeServer(mWorld);
    if (server == nullptr)
    {
        return;
    }
    for (Creature* creature : mWorld->mCreatures)
    {
        if (IsHumanPlayer(creature))
        {
            server->BroadcastAddTimer(creature, key, text, endTime);
        }
    }
}

void Deathmatch::PlayTeamScripts(const DeathmatchTeam& team, const char* script)
{
    for (const DeathmatchMember* member : team.mMembers)
    {
        PlayScriptOn(mWorld, member->mCreatureId, script);
    }
}

void Deathmatch::SendScore()
{
    Server* server = GetModeServer(mWorld);
    if (server == nullptr)
    {
        return;
    }
    NetPacket& packet = BeginModeMessage(server, kScoreMessage);
    packet.WriteUInt8(ClampToU8(mLight.mRoundsWon));
    packet.WriteUInt8(ClampToU8(mDark.mRoundsWon));
    // The number of the round being played; once a round has been counted, it already names the
    // next one.
    packet.WriteUInt8(ClampToU8(mRoundsPlayed + 1));
    // Sends the moment the round ends, so the client needs no further updates to count down. At
    // time 500 with a limit of 300 and 120 elapsed, it sends 680. Between rounds the timer is -1
    // and 0 is sent instead.
    packet.WriteFloat(mRoundTimer != -1.0f ? Now() + mSettings.mRoundTimeLimit - mRoundTimer : 0.0f);
    // The roster goes last because its length varies; the reader checks it from the bytes that
    // remain after the fixed fields.
    WriteRosterCounts(packet, mLight, mDark);
    SendModeMessage(server, nullptr, kSendGameMode);
}

void Deathmatch::Update(float dt)
{
    if (mWorld->mMode != World::kServer || !mSettingsLoaded)
    {
        return;
    }
    // With a setting of 0 or less there is no last round and the game goes on. The casts to
    // unsigned below are reached only with a positive number.
    const bool roundsCounted = mSettings.mNumberOfRounds > 0;
    if (mRoundTimer != -1.0f)
    {
        mRoundTimer += dt;
        if (mSettings.mRoundTimeLimit < mRoundTimer)
        {
            // The round is counted and the timers are switched before OnRoundTimeLimit, which uses
            // mRoundsPlayed as the finished round's number and sends a score that depends on
            // mRoundTimer.
            ++mRoundsPlayed;
            mRoundTimer = -1.0f;
            mRestartTimer = 0.0f;
            mRoundRunning = false;
            OnRoundTimeLimit();
            if (roundsCounted && mRoundsPlayed == uint32_t(mSettings.mNumberOfRounds))
            {
                // Comes after OnRoundTimeLimit so that the final round's win is included in the
                // result.
                EndGame();
            }
        }
    }
    if (mRestartTimer != -1.0f)
    {
        mRestartTimer += dt;
        if (mSettings.mRoundRestartTime < mRestartTimer)
        {
            // The round timer has to be reset before StartRound, whose SendScore would otherwise
            // see -1 and send clients an end time of 0.
            mRoundTimer = 0.0f;
            mRestartTimer = -1.0f;
            if (roundsCounted && mRoundsPlayed == uint32_t(mSettings.mNumberOfRounds))
            {
                if (Server* server = GetModeServer(mWorld))
                {
                    // EndGame only announced the result; the server is asked to end the game here,
                    // once the pause is over.
                    server->RequestEndOfGame();
                }
            }
            else
            {
                StartRound();
            }
        }
    }
}

// Counts members whose creature still exists, is not dead and has not been removed; a member whose
// creature reference is empty does not count.
unsigned Deathmatch::CountStanding(const DeathmatchTeam& team) const
{
    unsigned standing = 0;
    for (const DeathmatchMember* member : team.mMembers)
    {
        const Creature* creature = member->mCreature.Get();
        if (creature != nullptr && creature->mState != STATE_DEAD && creature->mRemovedTime == -1.0f)
        {
            ++standing;
        }
    }
    return standing;
}

// A team without members is down as well, since its count is 0.
bool Deathmatch::IsDown(const DeathmatchTeam& team) const
{
    return CountStanding(team) == 0;
}

void Deathmatch::LogRoundWin(const DeathmatchTeam& team)
{
    if (GameLog* log = static_cast<GameLog*>(mGameLog))
    {
        log->AddEvent(new DeathmatchWinEvent(Now(), team.mName));
    }
}

// Appends to mText without clearing or broadcasting it, so the caller sets the beginning first and
// sends the line afterwards. The time limit yields "Round Time Limit Reached - Light wins round
// 3", a team going down just "Light wins round 3".
void Deathmatch::WinRound(DeathmatchTeam& winner, DeathmatchTeam& loser, uint32_t round, bool playScripts)
{
    ++winner.mRoundsWon;
    mText.Append(winner.mName);
    mText.Append(" wins round ");
    mText.AppendUnsigned(round);
    LogRoundWin(winner);
    if (playScripts)
    {
        PlayTeamScripts(winner, "DeathmatchRoundWinner");
        PlayTeamScripts(loser, "DeathmatchRoundLoser");
    }
}

// The team with more members standing takes the round: 3 against 1 is a win, 2 against 2 a draw
// that adds to neither score. Update has already counted the round, so its number is mRoundsPlayed
// without adding 1.
void Deathmatch::OnRoundTimeLimit()
{
    const bool last = mSettings.mNumberOfRounds > 0 && mRoundsPlayed == uint32_t(mSettings.mNumberOfRounds);
    const unsigned light = CountStanding(mLight);
    const unsigned dark = CountStanding(mDark);
    mText.Set("Round Time Limit Reached - ");
    if (light > dark)
    {
        WinRound(mLight, mDark, mRoundsPlayed, !last);
    }
    else if (dark > light)
    {
        WinRound(mDark, mLight, mRoundsPlayed, !last);
    }
    else
    {
        mText.Append("We Have a Draw");
    }
    // After the last round this line and the next-round timer are left out, because Update calls
    // EndGame right afterwards to announce the game's result.
    if (!last)
    {
        Broadcast(mText.GetText());
        AddTimerToPlayers(kNextRound, "Next round starts in ", Now() + mSettings.mRoundRestartTime);
    }
    SendScore();
}

void Deathmatch::CheckRoundEnd()
{
    // A death between rounds (a lasting effect, a fall) decides nothing: the
    // round that ended was counted once already.
    if (!mRoundRunning)
    {
        return;
    }
    // Dark is tested first: when both are down at once, Light wins.
    const bool darkDown = IsDown(mDark);
    const bool lightDown = IsDown(mLight);
    if (!darkDown && !lightDown)
    {
        return;
    }
    mText.Set("");
    if (darkDown)
    {
        // The round is not counted until EndRound below, hence the 1 added: with two rounds
        // played, this is round 3.
        WinRound(mLight, mDark, mRoundsPlayed + 1, true);
    }
    else
    {
        WinRound(mDark, mLight, mRoundsPlayed + 1, true);
    }
    // Has to go out before EndRound, which may call EndGame and replace the text.
    Broadcast(mText.GetText());
    EndRound();
}

// Closes a round that ended by a team going down, with the same count and timer switch that Update
// makes at the time limit.
void Deathmatch::EndRound()
{
    ++mRoundsPlayed;
    mRoundRunning = false;
    mRoundTimer = -1.0f;
    mRestartTimer = 0.0f;
    if (mSettings.mNumberOfRounds > 0 && mRoundsPlayed == uint32_t(mSettings.mNumberOfRounds))
    {
        EndGame();
    }
    else
    {
        AddTimerToPlayers(kNextRound, "Next round starts in ", Now() + mSettings.mRoundRestartTime);
    }
    SendScore();
}

void Deathmatch::StartRound()
{
    // From here CanUseAction accepts actions again and a death can decide the round.
    mRoundRunning = true;
    for (DeathmatchTeam* team : {&mLight, &mDark})
    {
        for (DeathmatchMember* member : team->mMembers)
        {
            if (member->mCreature.Get() != nullptr)
            {
                // Late joiners who were placed with the flag false enter play here too.
                Respawn(member->mCreature, true);
            }
        }
    }
    mText.Set("Round ");
    mText.AppendUnsigned(mRoundsPlayed + 1);
    mText.Append(" starts");
    Broadcast(mText.GetText());
    SendScore();
}

// Compares rounds won, not kills. Drawn rounds count for nobody, so three rounds with one win each
// and one draw end in a draw. Both callers have already started the restart timer, whose length
// matches the timer announced here.
void Deathmatch::EndGame()
{
    if (mLight.mRoundsWon != mDark.mRoundsWon)
    {
        DeathmatchTeam& winner = mLight.mRoundsWon > mDark.mRoundsWon ? mLight : mDark;
        DeathmatchTeam& loser = &winner == &mLight ? mDark : mLight;
        mText.Set(winner.mName);
        mText.Append(" wins game with ");
        mText.AppendUnsigned(winner.mRoundsWon);
        mText.Append(" - ");
        mText.AppendUnsigned(loser.mRoundsWon);
        PlayTeamScripts(winner, "DeathmatchWinner");
        PlayTeamScripts(loser, "DeathmatchLoser");
    }
    else
    {
        mText.Set("WE HAVE A DRAW");
    }
    Broadcast(mText.GetText());
    AddTimerToPlayers("dm.nextGame", "Next game starts in ", Now() + mSettings.mRoundRestartTime);
}

void Deathmatch::OnCreatureKilled(Creature* victim, Creature* killer, Action* action)
{
    if (!IsHumanPlayer(victim) || mWorld->mMode != World::kServer)
    {
        return;
    }
    // Counted before SendScore so that the score sent already includes this kill.
    const RosterKill kill = CountRosterKill(FindMember(victim), FindMember(killer));
    SendScore();
    if (GameLog* log = static_cast<GameLog*>(mGameLog))
    {
        // A death without a killer is logged with -1 as the killer's id and a missing action as an
        // empty name.
        log->AddEvent(new PlayerDeathEvent(Now(), victim->mCharacterId, killer != nullptr ? killer->mCharacterId : -1,
                                           action != nullptr ? action->GetName() : ""));
    }
    if (killer != nullptr)
    {
        mText.Set("");
        AppendNameParameter(mText, victim);
        mText.Append(" was killed by ");
        AppendNameParameter(mText, killer);
        // The plain "Attack" is not worth naming, so its line ends with the killer.
        if (action != nullptr && std::strcmp(action->GetName(), "Attack") != 0)
        {
            // This line is not expanded on the clients: it carries the
            // skill's name as a player reads it, not its language key.
            mText.Append(" using ");
            mText.Append(action->mDisplayName.GetText());
        }
        Broadcast(mText.GetText());
        if (kill.spreeEnded)
        {
            mText.Set("");
            AppendNameParameter(mText, victim);
            mText.Append(" killing spree was ended by ");
            AppendNameParameter(mText, killer);
            Broadcast(mText.GetText());
        }
        if (kill.spreeStarted)
        {
            mText.Set("");
            AppendNameParameter(mText, killer);
            mText.Append(" is on a killing spree");
            Broadcast(mText.GetText());
            killer->PlayAnimationScriptByName("KillingSpree", 1.0f);
        }
        if (kill.dominating)
        {
            mText.Set("");
            AppendNameParameter(mText, killer);
            mText.Append(" is dominating");
            Broadcast(mText.GetText());
            killer->PlayAnimationScriptByName("Dominating", 1.0f);
        }
    }
    else
    {
        mText.Set("");
        AppendNameParameter(mText, victim);
        mText.Append(" died");
        Broadcast(mText.GetText());
    }
    // Comes last so that players read about the death before the round's result. The victim counts
    // as fallen only if it is already marked dead or removed by now.
    CheckRoundEnd();
}

bool Deathmatch::CanUseAction(Creature* creature, Action*)
{
    // The flag also stays false when the settings could not be loaded, so actions are refused then
    // as well.
    if (mRoundRunning)
    {
        return true;
    }
    // Dropping the order also tells a player's client to forget it.
    creature->ClearOrder();
    return false;
}

void Deathmatch::OnCreatureRevived(Creature* creature, Creature* reviver)
{
    if (!IsHumanPlayer(creature))
    {
        return;
    }
    // Without a reviver only the chat line is skipped; the score and the log entry still follow.
    if (reviver != nullptr)
    {
        mText.Set("");
        AppendNameParameter(mText, creature);
        mText.Append(" was revived by ");
        AppendNameParameter(mText, reviver);
        Broadcast(mText.GetText());
    }
    SendScore();
    if (GameLog* log = static_cast<GameLog*>(mGameLog))
    {
        log->AddEvent(new PlayerRevivedEvent(Now(), creature->mCharacterId));
    }
}

void Deathmatch::OnPlayerJoin(Creature* creature)
{
    DeathmatchTeam& team = TeamOf(creature);
    // The member is added before any placing, because GetStartingPosition finds the team through
    // the roster and asserts when there is no member.
    team.AddMember(creature->mWorldId.GetValue())->mCreature = creature;

    Server* server = GetModeServer(mWorld);
    NetPlayer* player = GetCreaturePlayer(creature);
    if (server != nullptr && player != nullptr)
    {
        for (CompoundObjectPart* part : mSpawnGroups)
        {
            server->SendAssignObjectId(player, part->mOwner);
            server->SendInteractivity(player, part->mOwner, false);
        }
    }
    SendScore();
    // Compared with the world's time, not the time since the round began: with a setting of 30, a
    // player joining at 45 waits for the next round.
    if (mSettings.mInstantJoinTime < Now())
    {
        Respawn(creature, false);
        float start = Now();
        if (mRoundTimer != -1.0f)
        {
            // What is left of the round plus the pause: at time 500 with a limit of 300, 120
            // elapsed and a pause of 10, the timer ends at 690. Should the round end earlier, a
            // new timer is sent under the same key.
            start += mSettings.mRoundTimeLimit - mRoundTimer + mSettings.mRoundRestartTime;
        }
        else
        {
            // Already in the pause, so only its remainder counts: 4 seconds into a pause of 10
            // leaves 6.
            start += mSettings.mRoundRestartTime - mRestartTimer;
        }
        if (server != nullptr)
        {
            server->BroadcastAddTimer(creature, kNextRound, "Next round starts in ", start);
        }
    }
    else
    {
        Respawn(creature, true);
        OnSpawn(creature);
    }
    if (GameLog* log = static_cast<GameLog*>(mGameLog))
    {
        log->AddEvent(new PlayerJoinEvent(Now(), creature->mCharacterId, team.mName));
    }
}

void Deathmatch::OnPlayerLeave(Creature* creature)
{
    DeathmatchTeam& team = TeamOf(creature);
    // Removed before SendScore, so the roster sent no longer lists the player.
    team.RemoveMember(creature->mWorldId.GetValue());
    SendScore();
    if (GameLog* log = static_cast<GameLog*>(mGameLog))
    {
        log->AddEvent(new PlayerLeaveEvent(Now(), creature->mCharacterId));
    }
}

void Deathmatch::HandlePacket(NetPlayer*, NetPacket* packet)
{
    if (mWorld->mMode == World::kServer || packet->GetType() != kScoreMessage)
    {
        return;
    }
    // The whole message is checked first: a short one changes nothing.
    constexpr unsigned kHeaderSize = 1 + 1 + 1 + 4;
    // The fixed part is three one-byte counts and a four-byte float, 7 bytes; whatever follows
    // must be a whole number of member records.
    const unsigned remaining = packet->GetRemaining();
    if (remaining < kHeaderSize || (remaining - kHeaderSize) % kRosterMemberBytes != 0)
    {
        LogWarning("Deathmatch dropped a score message of %u bytes", remaining);
        return;
    }
    // Reads the fields in the order SendScore writes them. The teams are updated even without an
    // overlay.
    mLight.mRoundsWon = packet->ReadUInt8();
    mDark.mRoundsWon = packet->ReadUInt8();
    const uint32_t round = packet->ReadUInt8();
    const float roundEnd = packet->ReadFloat();
    if (mOverlay != nullptr)
    {
        mOverlay->mLightRoundsWon = mLight.mRoundsWon;
        mOverlay->mDarkRoundsWon = mDark.mRoundsWon;
        mOverlay->mRound = round;
        mOverlay->mRoundEndTime = roundEnd;
    }
    ReadRosterCounts(*packet, mWorld, mLight, mDark, mStaleMembers);
}

void Deathmatch::ShowOverlay()
{
    if (mOverlay != nullptr)
    {
        mOverlay->Show();
    }
}

void Deathmatch::HideOverlay()
{
    if (mOverlay != nullptr)
    {
        mOverlay->Hide();
    }
}
