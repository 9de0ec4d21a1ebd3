/*
 * Runs the players' and bots' part of the mode on the server: joining, leaving, the start
 * countdown, deaths, respawns, and the timed interactions that take relics or conquer spawn
 * groups. The RelicConquestMember made in OnPlayerJoin ties these together: its spawn choice
 * steers GetStartingPosition, and its flags record which counters were raised on the creature.
 * Those counters are sums, not switches, so a raise needs exactly one release. Deaths fill
 * mRespawnList and UpdateRespawns empties it; StartInteraction fills the lists of pickers and
 * conquerors. mText is a shared buffer, so a text must be sent before the next is built.
 */
#include "creatures/action.h"
#include "creatures/actionTarget.h"
#include "creatures/botController.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "creatures/team.h"
#include "server/gameLog.h"
#include "server/gameModeSupport.h"
#include "server/packetType.h"
#include "server/relic.h"
#include "server/relicConquest.h"
#include "server/server.h"
#include "skills/skillFactories.h"
#include "util/log.h"
#include "util/random.h"
#include "world/compoundObject.h"
#include "world/playerConnection.h"
#include "world/world.h"

#include <cstring>

namespace
{
// An empty text in place of null lets the result go straight into SlotOfTeamName and the log
// events.
const char* TeamNameOf(Creature* creature)
{
    return creature != nullptr && creature->mTeam != nullptr ? creature->mTeam->GetName() : "";
}

const char* NameOf(Creature* creature)
{
    return creature != nullptr && creature->mName != nullptr ? creature->mName : "";
}

// Unlike TeamNameOf and NameOf this reads the creature without a null test, so the caller must
// have made one. The result is null for a creature without a connection.
NetPlayer* NetPlayerOf(Creature* creature)
{
    return creature->mPlayer != nullptr ? creature->mPlayer->mPlayer : nullptr;
}

// Invisibility that comes with a playing ShadowStep is let through, because StartInteraction ends
// that step before it goes on. ShadowMeld refuses even when mInvisible is 0.
bool IsInvisibleToInteract(Creature* creature)
{
    return (creature->mInvisible > 0 && !creature->HasPlayingAction("ShadowStep")) ||
           creature->HasPlayingAction("ShadowMeld");
}

// A playing "ShadowStep" ends before an interaction starts.
void EndShadowStep(Creature* creature)
{
    Action* step = creature->GetPlayingAction("ShadowStep", -1);
    if (step != nullptr && !step->mEnded)
    {
        step->End(0);
        step->Update(0.0f);
    }
}

// Does nothing when no Interact is playing or when it has already ended, so callers need not know
// whether the action is still running.
void EndInteract(Creature* creature)
{
    Action* interact = creature->GetPlayingAction("Interact", -1);
    if (interact != nullptr && !interact->mEnded)
    {
        interact->End(0);
    }
}
} // namespace

// The member joins its team before the rest, because the calls below find it through FindMember.
// SendSpawnChoice must also come before OnSpawn and Respawn: it sets the group from which they
// take the invulnerability time and the starting place.
void RelicConquest::OnPlayerJoin(Creature* creature)
{
    if (!IsServerWorld() || creature == nullptr)
    {
        return;
    }
    Server* server = GetGameServer();
    auto created = std::make_unique<RelicConquestMember>();
    // The raw pointer stays valid after the move below, since the team's list takes over the same
    // heap object.
    RelicConquestMember* member = created.get();
    member->mCreatureId = creature->mWorldId.GetValue();
    member->mCreature = creature;
    member->mTeam = &mTeams[SlotOfTeamName(TeamNameOf(creature))];
    member->mTeam->mMembers.push_back(std::move(created));

    // -1 means that no unlock is pending. The added half rounds to the nearest second: 12.6
    // becomes 13.1 and is told as 13.
    if (mNextUnlock != -1.0f && mNextUnlock < 60.0f)
    {
        mText.Set("%rc.nextRelic|in=");
        mText.AppendUnsigned(unsigned(mNextUnlock + 0.5f));
        mText.Append("%");
        TellCreature(creature, mText.GetText(), false);
    }
    if (mRelicsUnlocked > 0)
    {
        mText.Set("%rc.relicsUnlocked|relics=");
        mText.AppendUnsigned(unsigned(mRelicsUnlocked));
        mText.Append("%");
        TellCreature(creature, mText.GetText(), false);
    }
    SendRoundEnd(creature);

    // Interactivity is set per creature, so a newcomer has to be given the present state of each
    // object. Drop points of both teams are closed to it.
    for (RelicConquestTeam& team : mTeams)
    {
        for (std::unique_ptr<RelicDropPoint>& drop : team.mDropPoints)
        {
            creature->SetInteractivity(drop->mObject.Get(), false);
        }
    }
    for (std::unique_ptr<RelicState>& relic : mRelics)
    {
        if (relic->mGroundObject.Get() != nullptr)
        {
            // A relic captured by the other team may be taken away again, while one captured by
            // the newcomer's own team is closed to it.
            creature->SetInteractivity(relic->mGroundObject.Get(),
                                       relic->mCapturedAt == nullptr || relic->mCapturedAt->mTeam != member->mTeam);
        }
    }
    for (std::unique_ptr<RelicSpawnPoint>& point : mSpawnPoints)
    {
        if (point->mDisplay.Get() != nullptr)
        {
            // A spawn point can be used only while it holds a relic and is not locked.
            creature->SetInteractivity(point->mDisplay.Get(), point->mRelic != nullptr && !point->mLocked);
        }
    }
    for (std::unique_ptr<RelicSpawnGroup>& group : mSpawnGroups)
    {
        creature->SetInteractivity(group->mObject.Get(), group->mCanBeConquered && group->mOwner != member->mTeam);
    }

    SendSpawnChoice(creature);
    SendDropPoints(creature);
    SendSpawnGroups();
    // Goes out after the member was added, so the list that the clients receive already contains
    // the new player.
    SendState();

    OnSpawn(creature);
    if (mLog != nullptr)
    {
        mLog->AddEvent(new PlayerJoinEvent(float(mWorld->mTime), creature->mCharacterId, TeamNameOf(creature)));
    }
    Respawn(creature);

    if (mStartCountdown != -1.0f)
    {
        if (server != nullptr)
        {
            server->BroadcastAddTimer(creature, "relicConquest.start", "", float(mWorld->mTime) + mStartCountdown);
        }
        // Held in place and facing the way it spawned until the round starts.
        member->mHeld = true;
        // These two raises are given back by UpdateStartCountdown when the countdown ends, or by
        // OnPlayerLeave when the creature goes before that.
        ++creature->mImmobilized;
        ++creature->mTurnLocked;
    }
    if (creature->mIsPlayer && server != nullptr && NetPlayerOf(creature) != nullptr)
    {
        AnimationScript* script = creature->GetAnimationScript("RelicConquest", true);
        if (script != nullptr)
        {
            server->SendPlayAnimationScript(NetPlayerOf(creature), creature, script, 1.0f);
        }
    }
}

void RelicConquest::OnPlayerLeave(Creature* creature)
{
    if (!IsServerWorld() || creature == nullptr)
    {
        return;
    }
    // Whatever the creature was doing for the mode gives its counters back.
    CancelInteraction(creature);
    RelicConquestMember* member = FindMember(creature);
    if (member != nullptr)
    {
        // mPicking marks a raise made by UpdatePlayerInteraction. That method returns early for a
        // creature without a member, so the release has to happen here, before the member is
        // erased.
        if (member->mState.mPicking)
        {
            ChangeDisablingCounters(creature, -1);
            member->mState.mPicking = false;
        }
        // mHeld stays set after the countdown has released its members, so the countdown itself is
        // tested too. Without that test a creature leaving in mid-round would have its counters
        // lowered a second time.
        if (member->mHeld && mStartCountdown != -1.0f)
        {
            --creature->mImmobilized;
            --creature->mTurnLocked;
            member->mHeld = false;
        }
    }
    // A carrier that leaves puts its relic down where it stood, so the relic
    // stays in play instead of going with a creature that is no more.
    for (std::unique_ptr<RelicState>& relic : mRelics)
    {
        if (relic->mCarrier.Get() == creature)
        {
            LogInfo("RelicConquest: %s left carrying relic \"%s\"; the relic stays at %.1f %.1f %.1f", NameOf(creature),
                    relic->mName.GetText(), creature->mPosition.x, creature->mPosition.y, creature->mPosition.z);
            DropRelic(relic.get());
        }
    }
    // Erasing the entry frees the member, so the pointer found above must not be used after this
    // loop.
    for (RelicConquestTeam& team : mTeams)
    {
        for (auto it = team.mMembers.begin(); it != team.mMembers.end(); ++it)
        {
            if ((*it)->mCreatureId == creature->mWorldId.GetValue())
            {
                team.mMembers.erase(it);
                break;
            }
        }
    }
    // OnCreatureKilled lists a creature at most once, so the search can stop at the first match.
    for (auto it = mRespawnList.begin(); it != mRespawnList.end(); ++it)
    {
        if (it->Get() == creature)
        {
            mRespawnList.erase(it);
            break;
        }
    }
    // Sent after the erase: the message no longer names the creature, and ReadState on the clients
    // removes its member for that reason.
    SendState();
    if (mLog != nullptr)
    {
        mLog->AddEvent(new PlayerLeaveEvent(float(mWorld->mTime), creature->mCharacterId));
    }
}

// -1 marks a countdown that is not running. The countdown ends on the first tick that takes it
// below zero: 0.05 left with a tick of 0.1 gives -0.05. Setting it back to -1 at once makes the
// release below happen a single time.
void RelicConquest::UpdateStartCountdown()
{
    if (mStartCountdown == -1.0f)
    {
        return;
    }
    mStartCountdown -= mTickTime;
    if (mStartCountdown >= 0.0f)
    {
        return;
    }
    mStartCountdown = -1.0f;
    for (RelicConquestTeam& team : mTeams)
    {
        for (std::unique_ptr<RelicConquestMember>& member : team.mMembers)
        {
            // Only members that joined during the countdown were held, and lowering the counters
            // of others would unbalance them. The member may also have lost its creature, hence
            // the null test.
            if (member->mHeld && member->mCreature.Get() != nullptr)
            {
                --member->mCreature->mImmobilized;
                --member->mCreature->mTurnLocked;
            }
        }
    }
    // The wait for the first relic starts to count from the end of the countdown, not from the
    // time players joined.
    mNextUnlock = mSettings.mFirstRelicUnlockTime;
    mNextRelicWarning = false;
}

void RelicConquest::UpdateInactivityAndBots()
{
    Server* server = GetGameServer();
    for (unsigned i = 0; i < mWorld->mCreatures.Size(); ++i)
    {
        Creature* creature = mWorld->mCreatures[i];
        if (creature->mIsPlayer)
        {
            // -1 stands for a time that has not begun, and it is set to 0 before it is compared
            // with the limit.
            if (creature->mInactivityTime == -1.0f)
            {
                creature->mInactivityTime = 0.0f;
            }
            if (creature->mInactivityTime > mSettings.mInactivityKickTime && server != nullptr &&
                NetPlayerOf(creature) != nullptr)
            {
                server->Kick(NetPlayerOf(creature), "%game.kickedInactivity%");
            }
        }
        else if (creature->mIsBot)
        {
            RelicConquestMember* member = FindMember(creature);
            if (member == nullptr)
            {
                continue;
            }
            member->mThinkTimer -= mTickTime;
            if (member->mThinkTimer < 0.0f)
            {
                // Gives a wait from 0.5 to just under 1.5, for example 16384 / 32768 + 0.5 = 1.0.
                // The random part keeps the bots from all thinking on the same tick.
                member->mThinkTimer = float(Rand15()) * (1.0f / 32768.0f) + 0.5f;
                UpdateBotOrders(creature);
            }
        }
    }
}

// Scores and the respawn list are settled first, then SendState passes the new numbers on, and the
// texts come last, built from the flags gathered on the way. Victims other than players and bots
// are ignored.
void RelicConquest::OnCreatureKilled(Creature* victim, Creature* killer, Action* action)
{
    if (!IsServerWorld() || victim == nullptr || (!victim->mIsPlayer && !victim->mIsBot))
    {
        return;
    }
    Server* server = GetGameServer();
    victim->mRespawnTime = mSettings.mRespawnTime;
    bool listed = false;
    // A creature revived and killed again may still have its old entry. A second one would make
    // UpdateRespawns count its respawn time down twice in each tick.
    for (SmartPointer<Creature>& waiting : mRespawnList)
    {
        listed = listed || waiting.Get() == victim;
    }
    if (!listed)
    {
        mRespawnList.emplace_back(victim);
    }
    RelicConquestMember* member = FindMember(victim);
    if (victim->mIsPlayer)
    {
        if (server != nullptr)
        {
            server->BroadcastAddTimer(victim, "core.respawn", "", float(mWorld->mTime) + mSettings.mRespawnTime);
        }
        if (member != nullptr)
        {
            // A player has to choose a spawn group anew after each death. Bots are left out, since
            // UpdateRespawns does not wait for their choice.
            member->mState.mSpawnChosen = false;
        }
    }
    bool spreeEnded = false;
    if (member != nullptr)
    {
        // Has to be read before the streak is reset below. A streak of five or more counts as a
        // spree that this death ended, which matches the fifth kill that announces one.
        spreeEnded = member->mKillStreak > 4;
        ++member->mDeaths;
        member->mKillStreak = 0;
    }
    RelicConquestMember* killerMember = killer != nullptr ? FindMember(killer) : nullptr;
    bool spree = false;
    bool dominating = false;
    if (killerMember != nullptr)
    {
        mKillTracker.RecordKill(float(mWorld->mTime), killer->mWorldId);
        ++killerMember->mKills;
        ++killerMember->mKillStreak;
        // Tests for equality, not for a minimum, so each text comes once per streak: at the fifth
        // kill and again at the tenth. The two flags can therefore not both be set.
        spree = killerMember->mKillStreak == 5;
        dominating = killerMember->mKillStreak == 10;
    }
    SendState();
    if (mLog != nullptr)
    {
        mLog->AddEvent(new PlayerDeathEvent(float(mWorld->mTime), victim->mCharacterId,
                                            killer != nullptr ? killer->mCharacterId : -1,
                                            action != nullptr ? action->GetName() : ""));
    }
    // The texts further down name the killer, so without one only the death is told, even if it
    // ended a spree.
    if (killer == nullptr)
    {
        mText.Set("%game.died|died=");
        mText.Append(NameOf(victim));
        mText.Append("%");
        BroadcastText(mText.GetText());
        return;
    }
    // A plain attack or an unknown action gets the short text. Other actions are named through a
    // text key built from their name, so an action called "Sprint" adds "Sprint.name".
    if (action == nullptr || std::strcmp(action->GetName(), "Attack") == 0)
    {
        mText.Set("%game.killed|killed=");
        mText.Append(NameOf(victim));
        mText.Append("|killer=");
        mText.Append(NameOf(killer));
        mText.Append("%");
    }
    else
    {
        mText.Set("%game.killedUsing|killed=");
        mText.Append(NameOf(victim));
        mText.Append("|killer=");
        mText.Append(NameOf(killer));
        mText.Append("|using=");
        mText.Append(action->GetName());
        mText.Append(".name%");
    }
    BroadcastText(mText.GetText());
    if (spreeEnded)
    {
        mText.Set("%game.killingSpreeEnded|killed=");
        mText.Append(NameOf(victim));
        mText.Append("|killer=");
        mText.Append(NameOf(killer));
        mText.Append("%");
        BroadcastText(mText.GetText());
    }
    if (spree || dominating)
    {
        mText.Set(spree ? "%game.killingSpree|killer=" : "%game.dominating|killer=");
        mText.Append(NameOf(killer));
        mText.Append("%");
        BroadcastText(mText.GetText());
        killer->PlayAnimationScriptByName(spree ? "KillingSpree" : "Dominating", 1.0f);
    }
}

// The index moves on only for entries that stay in the list; after an erase the next entry sits at
// the same index.
void RelicConquest::UpdateRespawns()
{
    Server* server = GetGameServer();
    for (unsigned i = 0; i < mRespawnList.size();)
    {
        // A copy and not a reference, because the list entry is erased while the creature is still
        // needed below.
        SmartPointer<Creature> creature = mRespawnList[i];
        if (creature->mRemovedTime != -1.0f)
        {
            mRespawnList.erase(mRespawnList.begin() + i);
            continue;
        }
        // OnCreatureRevived leaves the list alone, so a creature brought back by other means is
        // found here, taken off the list and freed of its respawn timer.
        if (creature->mState != STATE_DEAD)
        {
            if (server != nullptr)
            {
                server->SendRemoveTimer(creature.Get(), "core.respawn");
            }
            mRespawnList.erase(mRespawnList.begin() + i);
            continue;
        }
        creature->mRespawnTime -= mTickTime;
        if (creature->mRespawnTime > 0.0f)
        {
            ++i;
            continue;
        }
        RelicConquestMember* member = FindMember(creature.Get());
        // The time goes on falling below zero while a player has not chosen, so the respawn
        // follows on the first tick after the choice. Bots come back as soon as their time is
        // over.
        if (creature->mIsPlayer && (member == nullptr || !member->mState.mSpawnChosen))
        {
            ++i;
            continue;
        }
        Respawn(creature.Get());
        mRespawnList.erase(mRespawnList.begin() + i);
        OnSpawn(creature.Get());
        if (server != nullptr)
        {
            server->SendRemoveTimer(creature.Get(), "core.respawn");
        }
    }
}

// The creature's present position and a rotation of 0 are the fallback, kept when
// GetStartingPosition finds no member or no group. The state is sent last, once life, resources
// and place are all set.
void RelicConquest::Respawn(Creature* creature)
{
    Vector3 position = creature->mPosition;
    float rotation = 0.0f;
    GetStartingPosition(creature, &position, &rotation);
    creature->SetState(STATE_ALIVE);
    creature->mHealth.current = creature->mHealth.maximum;
    creature->mMana.current = creature->mMana.maximum;
    creature->mStamina.current = creature->mStamina.maximum;
    creature->SetPosition(position);
    creature->SetRotation(rotation);
    // The destination moves along with the position, or the creature would keep the one it had
    // before it was placed here.
    creature->SetDestination(position, true);
    if (Server* server = GetGameServer())
    {
        server->SendCreatureState(creature);
    }
}

// Writes to the two outputs only when it has found a place, so the caller must fill them with
// usable values first.
void RelicConquest::GetStartingPosition(Creature* creature, Vector3* position, float* rotation)
{
    RelicConquestMember* member = FindMember(creature);
    if (member == nullptr)
    {
        return;
    }
    if (creature->mIsBot && member->mDeaths > 0)
    {
        RelicSpawnGroup* best = nullptr;
        // The score is the negative sum of the distances to all creatures in the world, so the
        // group nearest to them as a whole wins. Distances of 10 and 30 give -40 and beat 20 and
        // 50 with -70. A bot that has not died yet keeps the group set by SendSpawnChoice.
        float bestScore = -1e7f;
        for (std::unique_ptr<RelicSpawnGroup>& group : mSpawnGroups)
        {
            if (group->mOwner != member->mTeam)
            {
                continue;
            }
            float score = 0.0f;
            for (unsigned i = 0; i < mWorld->mCreatures.Size(); ++i)
            {
                score -= RelicDistance(group->mObject->mPosition, mWorld->mCreatures[i]->mPosition);
            }
            if (score > bestScore)
            {
                bestScore = score;
                best = group.get();
            }
        }
        if (best != nullptr)
        {
            member->mState.mChosenGroup = best;
        }
    }
    RelicSpawnGroup* group = member->mState.mChosenGroup;
    // Groups without places never enter the list, so n is never 0 here.
    if (group == nullptr || group->mPositions.empty())
    {
        return;
    }
    const int n = int(group->mPositions.size());
    if (group->mLastIndex < 0)
    {
        // Adding one to the divisor keeps the index below n: for 4 places it is 32767 / 4 + 1 =
        // 8192, and a roll of 32767 gives 3. Only the first use of a group is random. After that
        // the places are taken in turn, and 3 is followed by 0.
        group->mLastIndex = Rand15() / (32767 / n + 1);
    }
    else
    {
        group->mLastIndex = (group->mLastIndex + 1) % n;
    }
    *position = group->mPositions[group->mLastIndex].mPosition;
    *rotation = group->mPositions[group->mLastIndex].mRotation;
}

// A conquerable group gives 3.0 and anything else 6.0, including a creature without a member or a
// group. The spawn choice must therefore be settled before this is called.
void RelicConquest::OnSpawn(Creature* creature)
{
    RelicConquestMember* member = FindMember(creature);
    const bool conquerable =
        member != nullptr && member->mState.mChosenGroup != nullptr && member->mState.mChosenGroup->mCanBeConquered;
    GiveSpawnInvulnerability(creature, conquerable ? 3.0f : 6.0f, true);
    PlayOnSpawn(creature);
}

// Presets a group that the team owns and that cannot be conquered, so a creature has a starting
// place before its player chooses one. The loop does not stop at a match, so the last such group
// in the list wins. Bots get the preset too, just without the message.
void RelicConquest::SendSpawnChoice(Creature* creature)
{
    RelicConquestMember* member = FindMember(creature);
    if (member == nullptr)
    {
        return;
    }
    Vector3 noted(0.0f, 0.0f, 0.0f);
    for (std::unique_ptr<RelicSpawnGroup>& group : mSpawnGroups)
    {
        if (!group->mCanBeConquered && group->mOwner == member->mTeam)
        {
            member->mState.mChosenGroup = group.get();
            member->mState.mSpawnChosen = true;
            noted = group->mObject->mPosition;
        }
    }
    if (!creature->mIsPlayer || NetPlayerOf(creature) == nullptr)
    {
        return;
    }
    NetPacket packet(PACKET_GAME_MODE);
    packet.WriteUInt8(RC_MESSAGE_SPAWN_CHOICE);
    packet.WriteVector3(noted);
    SendGameModePacket(NetPlayerOf(creature), packet, 8);
}

// The respawn list is not touched here; UpdateRespawns drops the entry when it sees that the
// creature is no longer dead.
void RelicConquest::OnCreatureRevived(Creature* creature, Creature* reviver)
{
    if (!IsServerWorld() || creature == nullptr || !creature->mIsPlayer)
    {
        return;
    }
    if (reviver != nullptr)
    {
        mText.Set("%game.revived|revived=");
        mText.Append(NameOf(creature));
        mText.Append("|by=");
        mText.Append(NameOf(reviver));
        mText.Append("%");
        BroadcastText(mText.GetText());
    }
    SendState();
    if (mLog != nullptr)
    {
        mLog->AddEvent(new PlayerRevivedEvent(float(mWorld->mTime), creature->mCharacterId));
    }
}

// A client lets everything pass and leaves the decision to the server. There an action is refused
// while the mode is inactive, and a few named ones during the start countdown or while carrying a
// relic. Only the last case tells the player why.
bool RelicConquest::CanUseAction(Creature* creature, Action* action)
{
    if (!IsServerWorld())
    {
        return true;
    }
    const char* name = action != nullptr ? action->GetName() : "";
    bool refused = !mActive;
    if (!refused && mStartCountdown != -1.0f &&
        (String::TextEqualsNoCase(name, "ShadowStep") || String::TextEqualsNoCase(name, "NetherGate")))
    {
        refused = true;
    }
    if (!refused && IsRelicCarrier(creature) &&
        (String::TextEqualsNoCase(name, "ShadowStep") || String::TextEqualsNoCase(name, "ShadowMeld") ||
         String::TextEqualsNoCase(name, "Sprint")))
    {
        mText.Set("%rc.actionNoWork|action=");
        mText.Append(name);
        mText.Append(".name%");
        TellCreature(creature, mText.GetText(), false);
        refused = true;
    }
    if (!refused)
    {
        return true;
    }
    // The order is cleared here and the client is told to unqueue, so that both sides forget the
    // refused action.
    creature->ClearOrder();
    if (Server* server = GetGameServer())
    {
        server->SendUnqueueAction(creature);
    }
    return false;
}

// Relics being carried count along with captured ones. One captured and one carried against two
// captured is 2 to 2, and a tie is not ahead. A team that matches neither name is not ahead
// either.
bool RelicConquest::IsTeamAhead(Team* team)
{
    if (team == nullptr)
    {
        return false;
    }
    int slot = -1;
    if (String::TextEqualsNoCase(mTeams[0].mName.GetText(), team->GetName()))
    {
        slot = 0;
    }
    else if (String::TextEqualsNoCase(mTeams[1].mName.GetText(), team->GetName()))
    {
        slot = 1;
    }
    if (slot < 0)
    {
        return false;
    }
    int own = mTeams[slot].mCaptured;
    int other = mTeams[1 - slot].mCaptured;
    for (std::unique_ptr<RelicState>& relic : mRelics)
    {
        if (relic->mCarrier.Get() != nullptr)
        {
            (relic->mCarrier->mTeam == team ? own : other) += 1;
        }
    }
    return own > other;
}

// False stops the interaction, while true lets it go on, also for objects that have nothing to do
// with the mode. A pickup or a conquest is only begun here: the entry added to the list holds the
// time it still needs.
bool RelicConquest::StartInteraction(Creature* creature, CompoundObject* object)
{
    if (!IsServerWorld() || creature == nullptr || object == nullptr)
    {
        return true;
    }
    // A relic may not be carried through the Witch's gate: its carrier's
    // interaction with the gate never starts, so the gate never takes it in.
    if (object->mFileName != nullptr && std::strcmp(object->mFileName, "data/objects/netherGate.cmp") == 0 &&
        IsRelicCarrier(creature))
    {
        if (creature->mPlayer != nullptr)
        {
            TellCreature(creature, "You cannot use the Nether Gate while carrying a Relic", false);
        }
        return false;
    }
    for (std::unique_ptr<RelicState>& relic : mRelics)
    {
        const bool lies = relic->mGroundObject.Get() == object;
        const bool waits = relic->mSpawnPoint != nullptr && relic->mSpawnPoint->mDisplay.Get() == object;
        if ((!lies && !waits) || !CanPickUp(creature, relic.get(), true))
        {
            continue;
        }
        bool already = false;
        // A second attempt by the same creature must not add another entry, because mIncapacitated
        // would be raised again for the same pickup.
        for (RelicInteraction& picker : relic->mPickers)
        {
            already = already || picker.mCreature.Get() == creature;
        }
        if (already)
        {
            break;
        }
        EndShadowStep(creature);
        RelicInteraction picker;
        picker.mCreature = creature;
        // The time depends on where the relic is. The capture is tested first, then the spawn
        // point, and a relic at neither counts as dropped.
        picker.mTimeLeft = relic->mCapturedAt != nullptr   ? mSettings.mDropPointPickupTime
                           : relic->mSpawnPoint != nullptr ? mSettings.mSpawnPointPickupTime
                                                           : mSettings.mDroppedPickupTime;
        // The Interact action of a pickup is not started here; UpdatePlayerInteraction starts it
        // when it finds this entry.
        relic->mPickers.push_back(picker);
        ++creature->mIncapacitated;
        creature->PlayAnimationScriptByName("RelicPickup", 1.0f);
        break;
    }

    RelicConquestMember* member = FindMember(creature);
    for (std::unique_ptr<RelicSpawnGroup>& group : mSpawnGroups)
    {
        if (group->mObject.Get() != object || !group->mCanBeConquered ||
            (member != nullptr && group->mOwner == member->mTeam))
        {
            continue;
        }
        // A group takes one conqueror at a time. This also turns away the present conqueror when
        // it tries again, so its counters are not raised twice.
        if (!group->mConquerors.empty())
        {
            TellCreature(creature, "%game.objectInUse%", true);
            if (creature->mTarget.Get() == object)
            {
                creature->SetTarget(object, false);
            }
            return false;
        }
        if (!creature->IsAlive())
        {
            return false;
        }
        if (IsInvisibleToInteract(creature))
        {
            TellCreature(creature, "%game.noInteractInvisible%", true);
            return false;
        }
        EndShadowStep(creature);
        group->mObject->StartAnimationByName("StartConquest", 0.0f);
        creature->PlayAnimationScriptByName("SpawnPointConquest", 1.0f);
        Action* interact = creature->GetAction("Interact");
        Server* server = GetGameServer();
        if (interact != nullptr && server != nullptr)
        {
            server->SendActionCastingTime(interact, mSettings.mSpawnGroupConquestTime);
        }
        ActionTarget target;
        target.mKind = TARGET_OBJECT;
        target.mObject = object;
        // The entry and the counters follow only when the action has started, so a refused action
        // leaves no entry for RemoveConqueror to undo.
        if (creature->UseActionByName("Interact", target, -1))
        {
            RelicInteraction conqueror;
            conqueror.mCreature = creature;
            conqueror.mTimeLeft = mSettings.mSpawnGroupConquestTime;
            group->mConquerors.push_back(conqueror);
            ChangeDisablingCounters(creature, 1);
            ++creature->mIncapacitated;
        }
        else
        {
            LogWarning("Failed to start interaction with outpost");
        }
    }
    return true;
}

// Works out afresh what the creature is doing and compares it with the flags in its state. It acts
// only where the two differ, so popups are not sent again and counters not raised again on each
// call.
void RelicConquest::UpdatePlayerInteraction(Creature* creature)
{
    if (!creature->mIsPlayer || creature->mRemovedTime != -1.0f)
    {
        return;
    }
    RelicConquestMember* member = FindMember(creature);
    if (member == nullptr)
    {
        return;
    }
    RelicConquestPlayerState& state = member->mState;
    // Death or invisibility makes both carrier and picking false, which ends a running pickup and
    // closes the drop popup.
    const bool usable = creature->IsAlive() && creature->mInvisible <= 0;
    const bool carrier = usable && IsRelicCarrier(creature);
    bool picking = false;
    float endTime = 0.0f;
    CompoundObject* object = nullptr;
    if (!carrier && usable)
    {
        for (std::unique_ptr<RelicState>& relic : mRelics)
        {
            // Being in the list of pickers is not enough; the pickup must still be allowed at this
            // moment.
            if (!CanPickUp(creature, relic.get(), false))
            {
                continue;
            }
            for (RelicInteraction& picker : relic->mPickers)
            {
                if (picker.mCreature.Get() == creature)
                {
                    picking = true;
                    endTime = float(mWorld->mTime) + picker.mTimeLeft;
                    object = relic->mGroundObject.Get() != nullptr ? relic->mGroundObject.Get()
                             : relic->mSpawnPoint != nullptr       ? relic->mSpawnPoint->mDisplay.Get()
                                                                   : nullptr;
                }
            }
        }
    }
    if (picking)
    {
        // mInteracting is set only if the action really starts, so a refused start is tried again
        // on the next call. It is not set for a conquest, whose Interact is therefore not ended by
        // the branch below.
        if (!state.mInteracting && object != nullptr)
        {
            Action* interact = creature->GetAction("Interact");
            Server* server = GetGameServer();
            if (interact != nullptr && server != nullptr)
            {
                server->SendActionCastingTime(interact, endTime - float(mWorld->mTime));
            }
            ActionTarget target;
            target.mKind = TARGET_OBJECT;
            target.mObject = object;
            state.mInteracting = creature->UseActionByName("Interact", target, -1);
        }
    }
    else if (state.mInteracting)
    {
        EndInteract(creature);
        state.mInteracting = false;
    }
    // The counters change only when picking begins or ends, once up and once down. mPicking
    // remembers which of the two came last, and OnPlayerLeave relies on it.
    if (picking != state.mPicking)
    {
        ChangeDisablingCounters(creature, picking ? 1 : -1);
        state.mPicking = picking;
    }
    Server* server = GetGameServer();
    NetPlayer* player = NetPlayerOf(creature);
    if (server == nullptr || player == nullptr)
    {
        return;
    }
    // The popup's answer comes back through HandleOptionChosen under the same key. The flag keeps
    // the popup from being opened again while the creature goes on carrying.
    if (carrier && !state.mDropPopupShown)
    {
        server->SendOpenPopup(player, "relicConquest.drop", "");
        state.mDropPopupShown = true;
    }
    else if (!carrier && state.mDropPopupShown)
    {
        server->SendClosePopup(player, "relicConquest.drop");
        state.mDropPopupShown = false;
    }
}

// Takes back what StartInteraction did for this conqueror, including both raises of its counters.
// The index must be a valid one.
void RelicConquest::RemoveConqueror(RelicSpawnGroup* group, unsigned index)
{
    SmartPointer<Creature> creature = group->mConquerors[index].mCreature;
    // Erased before the action is ended: should that lead to OnTerminateAction, LeaveConquest
    // finds no entry any more and the counters are lowered only once. The creature was copied
    // above because the erase destroys the entry.
    group->mConquerors.erase(group->mConquerors.begin() + index);
    group->mObject->StopAnimationByName("StartConquest");
    creature->StopAnimationScript("SpawnPointConquest");
    EndInteract(creature.Get());
    ChangeDisablingCounters(creature.Get(), -1);
    --creature->mIncapacitated;
}

void RelicConquest::UpdateConquests()
{
    for (unsigned g = 0; g < mSpawnGroups.size(); ++g)
    {
        RelicSpawnGroup* group = mSpawnGroups[g].get();
        bool conquered = false;
        // This loop only counts down and picks a winner. Removal waits for the loop after it,
        // since erasing here would break the running iteration.
        for (RelicInteraction& conqueror : group->mConquerors)
        {
            conqueror.mTimeLeft -= mTickTime;
            if (conqueror.mTimeLeft <= 0.0f)
            {
                SmartPointer<Creature> winner = conqueror.mCreature;
                ConquerSpawnGroup(group, winner.Get());
                conquered = true;
                break;
            }
        }
        for (unsigned i = 0; i < group->mConquerors.size();)
        {
            // A conquest clears the list completely, the winner included. Otherwise only
            // conquerors who died are taken out, and the rest keep their time.
            if (conquered || !group->mConquerors[i].mCreature->IsAlive())
            {
                RemoveConqueror(group, i);
                continue;
            }
            ++i;
        }
    }
}

// A creature that conquers nothing passes through without effect, so the callers need not check
// first.
void RelicConquest::LeaveConquest(Creature* creature)
{
    for (std::unique_ptr<RelicSpawnGroup>& group : mSpawnGroups)
    {
        for (unsigned i = 0; i < group->mConquerors.size();)
        {
            if (group->mConquerors[i].mCreature.Get() == creature)
            {
                RemoveConqueror(group.get(), i);
                continue;
            }
            ++i;
        }
    }
}

// Covers conquests and pickups alike. The result is true in each case, so it does not tell whether
// there was anything to cancel.
bool RelicConquest::CancelInteraction(Creature* creature)
{
    if (!IsServerWorld())
    {
        return true;
    }
    LeaveConquest(creature);
    for (std::unique_ptr<RelicState>& relic : mRelics)
    {
        for (unsigned i = 0; i < relic->mPickers.size();)
        {
            if (relic->mPickers[i].mCreature.Get() == creature)
            {
                RemovePicker(relic.get(), i);
                continue;
            }
            ++i;
        }
    }
    return true;
}

// The end of an Interact action, for whatever reason, gives up the pickup or conquest it stood
// for. One removal per relic is enough, because StartInteraction does not list a creature twice
// for the same relic.
bool RelicConquest::OnTerminateAction(Creature* creature, Action* action)
{
    if (!IsServerWorld() || action == nullptr || std::strcmp(action->GetName(), "Interact") != 0)
    {
        return true;
    }
    for (std::unique_ptr<RelicState>& relic : mRelics)
    {
        for (unsigned i = 0; i < relic->mPickers.size(); ++i)
        {
            if (relic->mPickers[i].mCreature.Get() == creature)
            {
                RemovePicker(relic.get(), i);
                break;
            }
        }
    }
    LeaveConquest(creature);
    return true;
}

// The owner has to change before SendSpawnGroups, which reads it. A conqueror without a member
// changes nothing here, though UpdateConquests still takes it off the list.
void RelicConquest::ConquerSpawnGroup(RelicSpawnGroup* group, Creature* conqueror)
{
    RelicConquestMember* member = FindMember(conqueror);
    if (member == nullptr)
    {
        return;
    }
    RelicConquestTeam* owner = member->mTeam;
    RelicConquestTeam* other = OtherTeam(owner);
    group->mOwner = owner;
    for (std::unique_ptr<RelicConquestMember>& loser : other->mMembers)
    {
        // Members of the losing team may not come back at a group they no longer own. Their choice
        // is withdrawn, and a dead player among them waits in UpdateRespawns until a new one is
        // made.
        if (loser->mState.mChosenGroup == group)
        {
            loser->mState.mChosenGroup = nullptr;
            loser->mState.mSpawnChosen = false;
        }
    }
    const char* groupName = group->mObject->mName != nullptr ? group->mObject->mName : "";
    mText.Set("%game.conquered");
    // The team's name becomes part of the text key: for a team named "Light" the key reads
    // "game.conqueredLight", so such a text must exist for each team.
    mText.Append(owner->mName);
    mText.Append("|by=");
    mText.Append(NameOf(conqueror));
    mText.Append("|what=");
    mText.Append(groupName);
    mText.Append("%");
    BroadcastText(mText.GetText());
    String animation("ConqueredBy");
    animation.Append(owner->mName);
    group->mObject->StartAnimationByName(animation.GetText(), 0.0f);
    // The animation of the other team is stopped by name, so that the object shows only its new
    // owner.
    animation.Set("ConqueredBy");
    animation.Append(other->mName);
    group->mObject->StopAnimationByName(animation.GetText());
    SendSpawnGroups();
    for (unsigned i = 0; i < mWorld->mCreatures.Size(); ++i)
    {
        Creature* creature = mWorld->mCreatures[i];
        // Follows the rule of OnPlayerJoin: closed to the team that now owns the group and open to
        // the others. It is set for all creatures in the world, since the change concerns both
        // sides.
        creature->SetInteractivity(group->mObject.Get(), creature->mTeam != conqueror->mTeam);
    }
    conqueror->SetTarget(nullptr, true);
    LogInfo("RelicConquest: %s conquered \"%s\" for %s", NameOf(conqueror), groupName, owner->mName.GetText());
    if (mLog != nullptr)
    {
        mLog->AddEvent(new ConquerSpawnPointEvent(float(mWorld->mTime), groupName, conqueror->mCharacterId));
    }
}
