/*
 * Runs a two-team match in which held outposts drain the opposing team's score until one side
 * falls below zero. The constructor reads the settings and collects the outposts from the world;
 * after that Update drives the match on the server. StartInteraction opens a conquest,
 * UpdateConquests counts it down, and OnOutpostConquered moves the outpost to its new team, which
 * feeds both the drain and the blessings. The start, restart and pause timers share one
 * convention: exactly -1 means not running, so an expired timer is set back to -1. mRunning gates
 * the scoring part of Update and is cleared by a win or a failed setup.
 */
#include "server/domination.h"

#include "creatures/action.h"
#include "creatures/actionTarget.h"
#include "creatures/bonusModifier.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "platform/net/netPacket.h"
#include "server/gameLog.h"
#include "server/guiDominationWindowInterface.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/server.h"
#include "util/log.h"
#include "util/mathHelpers.h"
#include "util/xmlDocument.h"
#include "world/compoundObject.h"
#include "world/relicConquestSpawnGroupPart.h"
#include "world/world.h"

#include <cstring>

namespace
{
// The index is the god number used for mGodSlots, and the text is compared with outpost names, so
// an outpost named "Thamra" resolves to 1. Reordering the entries changes which slot an outpost
// fills.
const char* const kGodNames[GOD_COUNT] = {"Oshtar", "Thamra", "Vulmek", "Sel Aurin"};
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kOpaqueRed = 0xFFFF0000;
// The time to win of a team that drains nothing.
constexpr float kNeverWins = 100000.0f;

// The five counters a conqueror is held by while it takes an outpost.
void HoldConqueror(Creature* creature, int delta)
{
    // These are counters, not flags, so other effects can hold the same creature at the same time.
    // Each +1 given when a conquest starts has to be matched by one -1 in DropConqueror, or the
    // creature stays held.
    creature->mImmobilized += delta;
    creature->mDisarmed += delta;
    creature->mSilenced += delta;
    creature->mExhausted += delta;
    creature->mIncapacitated += delta;
}
} // namespace

// A sequence of its own: a position in this array is not a god number. Read the entry to get the
// number that indexes mGodSlots.
const int kDominationStateGodOrder[GOD_COUNT] = {GOD_VULMEK, GOD_THAMRA, GOD_OSHTAR, GOD_SEL_AURIN};

// Returns the god number for an exact, case-sensitive match and -1 for anything else, null
// included. Callers test for >= 0 before using the result as an index, since an outpost need not
// be named after a god.
int DominationGodFromName(const char* name)
{
    for (int god = 0; god < GOD_COUNT; ++god)
    {
        if (name != nullptr && std::strcmp(name, kGodNames[god]) == 0)
        {
            return god;
        }
    }
    return -1;
}

const char* DominationGodName(int god)
{
    return god >= 0 && god < GOD_COUNT ? kGodNames[god] : "";
}

// The outpost owns its conqueror records but not the creatures they point to. Deleting a record
// here does not lift the counters set by HoldConqueror; that happens in DropConqueror.
DominationOutpost::~DominationOutpost()
{
    for (OutpostConqueror* conqueror : mConquerors)
    {
        delete conqueror;
    }
}

const char* DominationOutpost::GetName() const
{
    // The world object is held by reference and may be gone, and an object may have no name; both
    // give an empty string, so callers can use the result without a null check.
    const CompoundObject* object = mObject.Get();
    return object != nullptr && object->mName != nullptr ? object->mName : "";
}

DominationTeam::~DominationTeam()
{
    for (HeldOutpost* held : mHeldOutposts)
    {
        delete held;
    }
}

// Ignores case, unlike DominationGodFromName. The pointer returned belongs to the team and dies
// when the outpost is lost, so it must not be kept across a conquest.
HeldOutpost* DominationTeam::FindHeld(const char* name) const
{
    for (HeldOutpost* held : mHeldOutposts)
    {
        if (held->mName.EqualsNoCase(name))
        {
            return held;
        }
    }
    return nullptr;
}

DominationBlessing::~DominationBlessing()
{
    for (GenericBonusModifier* modifier : mLevels)
    {
        // Balances the new in DominationSettings::Load. Held outposts merely point at these
        // modifiers, so the settings have to outlive any use of HeldOutpost::mModifier.
        modifier->Release();
    }
}

DominationSettings::~DominationSettings()
{
    for (DominationBlessing* blessing : mBlessings)
    {
        delete blessing;
    }
}

// Returns false only when the file cannot be loaded, and the constructor then keeps the match from
// running. Blessings are appended to mBlessings, so the function is meant to be called once per
// object.
bool DominationSettings::Load()
{
    XMLDocument document;
    // Shipped content, but a missing file must not end a hosting server:
    // the mode stays unavailable instead.
    if (!document.Load(kFile))
    {
        LogError("%s was not found, game mode unavailable", kFile);
        return false;
    }
    mSpawnGroupConquestTime = document.GetAttributeFloat("spawnGroupConquestTime");
    mInactivityKickTime = document.GetAttributeFloat("inactivityKickTime");
    mInitialScore = document.GetAttributeFloat("initialScore");
    mRoundTimeLimit = document.GetAttributeFloat("roundTimeLimit");
    mRespawnTime = document.GetAttributeFloat("respawnTime");
    mStartTime = document.GetAttributeFloat("startTime");
    // Stored from index 0, so level N uses entry N - 1. UpdateBlessings searches from the highest
    // level down, which gives the expected result when the three times rise with the level.
    mBlessingLevelTimes[0] = document.GetAttributeFloat("blessingLevel1Time");
    mBlessingLevelTimes[1] = document.GetAttributeFloat("blessingLevel2Time");
    mBlessingLevelTimes[2] = document.GetAttributeFloat("blessingLevel3Time");
    mCompleteDominationTime = document.GetAttributeFloat("completeDominationTime");
    mPauseTime = document.GetAttributeFloat("pauseTime");
    mNextLevelDueToInactivityTime = document.GetAttributeFloat("nextLevelDueToInactivityTime");
    XMLNodeList* blessings = document.GetChildren("blessing");
    for (int i = 0; i < blessings->Length(); ++i)
    {
        XMLNode* node = blessings->Get(i);
        DominationBlessing* blessing = new DominationBlessing();
        const char* god = node->GetAttribute("godId");
        // A blessing without a godId is kept under an empty id. GetBlessing looks blessings up by
        // the name of the held outpost, so the id has to equal that name for the bonus to be
        // found.
        blessing->mGodId.Set(god != nullptr ? god : "");
        XMLNodeList* levels = node->GetChildren("level");
        for (int j = 0; j < levels->Length(); ++j)
        {
            GenericBonusModifier* modifier = new GenericBonusModifier();
            modifier->Load(*levels->Get(j));
            // Document order decides the level: the first level node becomes level 1, the second
            // level 2.
            blessing->mLevels.Add(modifier);
        }
        mBlessings.Add(blessing);
    }
    return true;
}

GenericBonusModifier* DominationSettings::GetBlessing(const char* godId, uint32_t level) const
{
    for (DominationBlessing* blessing : mBlessings)
    {
        if (blessing->mGodId.Equals(godId))
        {
            // Levels count from 1 and the array from 0, so level 2 reads entry 1. Level 0, or a
            // level beyond those loaded for this god, gives null, which UpdateBlessings treats as
            // no bonus. The first blessing with a matching id settles the answer.
            return level >= 1 && level <= blessing->mLevels.Size() ? blessing->mLevels[level - 1] : nullptr;
        }
    }
    return nullptr;
}

// A client sets up its window and stops there, and a world that is neither client nor server gets
// just the linked teams. The rest of the setup is for the server.
Domination::Domination(World* world)
    : GameMode(world, "Domination"), mStartTimer(-1.0f), mRunning(false), mRestartTimer(-1.0f), mStateTimer(1.0f),
      mIdleTime(0.0f), mElapsed(0.0f), mSettingsLoaded(false), mRoundTimeLimit(0.0f), mWindow(nullptr)
{
    mLight.mName = "Light";
    mDark.mName = "Dark";
    // The teams point at each other, and the drain, the win check and the conquest code follow
    // mOpponent without a null check. The link is therefore made before any early return.
    mLight.mOpponent = &mDark;
    mDark.mOpponent = &mLight;
    if (world->mMode == World::kClient)
    {
        SetUpWindow();
        return;
    }
    if (world->mMode != World::kServer)
    {
        return;
    }
    mSettingsLoaded = mSettings.Load();
    Server* server = GetModeServer(world);
    mGameLog = new GameLog(server != nullptr ? server->mGameId : 0, String(mName));
    mStartTimer = mSettings.mStartTime;
    mLight.mScore = mSettings.mInitialScore;
    mDark.mScore = mSettings.mInitialScore;
    // Set before FindOutposts because that call can clear it when a team has nowhere to spawn. The
    // line after it combines both results, so the match runs only if the outposts and the settings
    // are both in order.
    mRunning = true;
    FindOutposts();
    mRunning = mRunning && mSettingsLoaded;
}

Domination::~Domination()
{
    for (DominationOutpost* outpost : mOutposts)
    {
        delete outpost;
    }
    mOutposts.Clear();
    // The queue holds one reference per entry, taken in OnCreatureKilled. Creatures still waiting
    // when the mode ends are given back here.
    for (Creature* creature : mRespawnQueue)
    {
        creature->Release();
    }
    mRespawnQueue.Clear();
    if (GameLog* log = static_cast<GameLog*>(mGameLog))
    {
        // The events are gathered in memory during the match and written here, so the log has to
        // be written before it is deleted.
        log->WriteFile();
        delete log;
        mGameLog = nullptr;
    }
    if (mWindow != nullptr)
    {
        mWindow->Destroy();
        mWindow = nullptr;
    }
}

// Turns every compound object with a spawn group part into an outpost. The match needs each team
// to start with at least one outpost that has spawn points; if either side lacks one, mRunning is
// cleared. An outpost with any other initial owner text keeps the owner it was constructed with.
void Domination::FindOutposts()
{
    bool light = false;
    bool dark = false;
    for (WorldObject* object : mWorld->mObjects)
    {
        if (object->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
        {
            continue;
        }
        CompoundObject* compound = static_cast<CompoundObject*>(object);
        CompoundObjectPart* part = FindSpawnGroupPart(compound);
        if (part == nullptr)
        {
            continue;
        }
        const RelicConquestSpawnGroupPart* group = static_cast<RelicConquestSpawnGroupPart*>(part);
        DominationOutpost* outpost = new DominationOutpost();
        outpost->mObject = compound;
        if (String::TextEqualsNoCase(group->mInitiallyOwnedBy, "Light"))
        {
            outpost->mOwner = &mLight;
        }
        else if (String::TextEqualsNoCase(group->mInitiallyOwnedBy, "Dark"))
        {
            outpost->mOwner = &mDark;
        }
        outpost->mCanBeConquered = group->mCanBeConquered;
        CollectSpawnPoints(compound, outpost->mSpawnPoints);
        if (outpost->mSpawnPoints.IsEmpty())
        {
            // Nobody can come back there; the outpost still counts.
            LogError("Domination outpost \"%s\" has no spawn points", outpost->GetName());
        }
        // Owning an outpost is not enough to qualify a team. If Light starts with two outposts and
        // neither has spawn points, light stays false and the mode is unavailable.
        light = light || (outpost->mOwner == &mLight && !outpost->mSpawnPoints.IsEmpty());
        dark = dark || (outpost->mOwner == &mDark && !outpost->mSpawnPoints.IsEmpty());
        mOutposts.Add(outpost);
    }
    if (!light || !dark)
    {
        LogError("Domination could not locate player spawn groups for both teams, game mode unavailable");
        mRunning = false;
    }
}

float Domination::Now() const
{
    return float(mWorld->mTime);
}

void Domination::Broadcast(const char* text)
{
    if (Server* server = GetModeServer(mWorld))
    {
        server->BroadcastMessage(kOpaqueWhite, text);
    }
}

DominationMember* Domination::FindMember(const Creature* creature) const
{
    // The roster is searched by world id, and a null creature gives null. Callers can therefore
    // pass a killer or conqueror that may not exist and test just the result.
    return creature != nullptr ? FindRosterMember(mLight, mDark, creature->mWorldId.GetValue()) : nullptr;
}

DominationOutpost* Domination::FindOutpost(const CompoundObject* object) const
{
    for (DominationOutpost* outpost : mOutposts)
    {
        if (outpost->mObject.Get() == object)
        {
            return outpost;
        }
    }
    return nullptr;
}

// Compares the projected times from UpdateDrain, where the smaller one is ahead. Equal times, such
// as when neither team drains anything, make both teams answer false. Any team not named like
// mLight is taken as Dark.
bool Domination::IsTeamAhead(Team* team)
{
    if (team == nullptr)
    {
        return false;
    }
    const bool light = String::TextEquals(team->GetName(), mLight.mName);
    const DominationTeam& own = light ? mLight : mDark;
    return own.mTimeToWin < own.mOpponent->mTimeToWin;
}

void Domination::OnSpawn(Creature* creature)
{
    const DominationMember* member = FindMember(creature);
    const bool conquerable =
        member != nullptr && member->mRespawnOutpost != nullptr && member->mRespawnOutpost->mCanBeConquered;
    // The shorter protection applies at an outpost that can be taken, where enemies may already be
    // close. A home outpost, a missing respawn outpost or a creature outside the roster gets the
    // longer 6.0.
    GiveSpawnInvulnerability(creature, conquerable ? 3.0f : 6.0f, true);
    PlayOnSpawn(creature);
}

void Domination::Respawn(Creature* creature)
{
    PlaceCreature(this, creature, true);
}

// Writes the outputs only when a usable outpost is found. For a creature outside the roster, or an
// outpost without spawn points, position and rotation keep the values the caller passed in.
void Domination::GetStartingPosition(Creature* creature, Vector3* position, float* rotation)
{
    DominationMember* member = FindMember(creature);
    if (member == nullptr)
    {
        return;
    }
    // A bot's first placement, with no deaths yet, skips this choice and uses the outpost assigned
    // on joining.
    if (creature->mIsBot && member->mDeaths > 0)
    {
        // A bot comes back where the fight is: at its team's outpost
        // nearest to everyone.
        DominationOutpost* best = nullptr;
        // The starting 0 is never compared, because the test for a null best accepts the first
        // candidate. After that the smaller sum wins: with totals of 55 and then 40, the second
        // outpost is chosen. The sum covers creatures of both teams.
        float bestSum = 0.0f;
        for (DominationOutpost* outpost : mOutposts)
        {
            if (outpost->mOwner != member->mTeam || outpost->mSpawnPoints.IsEmpty())
            {
                continue;
            }
            float sum = 0.0f;
            for (Creature* other : mWorld->mCreatures)
            {
                sum += Distance(outpost->mObject->mPosition, other->mPosition);
            }
            if (best == nullptr || sum < bestSum)
            {
                best = outpost;
                bestSum = sum;
            }
        }
        if (best != nullptr)
        {
            member->mRespawnOutpost = best;
        }
    }
    DominationOutpost* outpost = member->mRespawnOutpost;
    if (outpost == nullptr || outpost->mSpawnPoints.IsEmpty())
    {
        return;
    }
    const unsigned count = outpost->mSpawnPoints.Size();
    // The first use of an outpost draws a random start, and later uses step through the points in
    // turn so that successive spawns do not share a spot. With 3 points and a last index of 2, the
    // next is 3, which wraps to 0.
    unsigned index = outpost->mLastSpawnIndex < 0 ? DrawSpawnIndex(count) : unsigned(outpost->mLastSpawnIndex) + 1;
    if (index >= count)
    {
        index = 0;
    }
    outpost->mLastSpawnIndex = int(index);
    *position = outpost->mSpawnPoints[index].position;
    *rotation = outpost->mSpawnPoints[index].rotation;
}

// The roster entry has to be added first, since SendRespawnOutpost and OnSpawn look the creature
// up through FindMember. SendRespawnOutpost also precedes OnSpawn, because the length of the
// protection depends on the respawn outpost it assigns.
void Domination::OnPlayerJoin(Creature* creature)
{
    DominationTeam& team = TeamOf(creature);
    DominationMember* member = team.AddMember(creature->mWorldId.GetValue());
    member->mCreature = creature;

    Server* server = GetModeServer(mWorld);
    NetPlayer* player = GetCreaturePlayer(creature);
    if (server != nullptr && player != nullptr)
    {
        if (IsHumanPlayer(creature))
        {
            server->SendPlayAnimationScript(player, creature, creature->GetAnimationScript("Domination", true), 1.0f);
        }
        NetPacket& packet = BeginModeMessage(server, kRoundTimeMessage);
        packet.WriteFloat(mSettings.mRoundTimeLimit);
        SendModeMessage(server, player, kSendGameMode);
    }
    for (DominationOutpost* outpost : mOutposts)
    {
        // Interaction is offered per creature, and only for outposts its team could take.
        // OnOutpostConquered updates this when the owner changes.
        creature->SetInteractivity(outpost->mObject, outpost->mCanBeConquered && outpost->mOwner != &team);
    }
    SendRespawnOutpost(creature);
    SendOutposts();
    SendState();
    OnSpawn(creature);
    if (GameLog* log = static_cast<GameLog*>(mGameLog))
    {
        log->AddEvent(new PlayerJoinEvent(Now(), creature->mCharacterId, team.mName));
    }
    Respawn(creature);
    if (mStartTimer != -1.0f)
    {
        if (server != nullptr)
        {
            server->BroadcastAddTimer(creature, "domination.start", "", Now() + mStartTimer);
        }
        // Records that this member was given the two counters below. UpdateStartCountdown lifts
        // them only from members with this mark, so nobody who was not held loses a count.
        member->mHeldForStart = true;
        ++creature->mImmobilized;
        ++creature->mTurnLocked;
    }
}

// Resets the member to its team's home, the outpost that cannot be conquered. If a team has
// several, the last one in the list is used.
void Domination::SendRespawnOutpost(Creature* creature)
{
    DominationMember* member = FindMember(creature);
    if (member == nullptr)
    {
        return;
    }
    DominationOutpost* home = nullptr;
    for (DominationOutpost* outpost : mOutposts)
    {
        if (!outpost->mCanBeConquered && outpost->mOwner == member->mTeam)
        {
            home = outpost;
        }
    }
    member->mRespawnOutpost = home;
    // Assigning the home outpost counts as a valid choice, so the member is not left waiting in
    // UpdateRespawnQueue for a confirmation.
    member->mRespawnConfirmed = true;
    Server* server = GetModeServer(mWorld);
    NetPlayer* player = GetCreaturePlayer(creature);
    if (server != nullptr && player != nullptr && IsHumanPlayer(creature))
    {
        NetPacket& packet = BeginModeMessage(server, kRespawnPointMessage);
        // A team without a home outpost sends the zero vector, so the message has the same layout
        // either way.
        packet.WriteVector3(home != nullptr ? home->mObject->mPosition : Vector3(0, 0, 0));
        SendModeMessage(server, player, kSendReliable);
    }
}

void Domination::RemoveHeldModifiers(DominationTeam& team, Creature* creature)
{
    for (HeldOutpost* held : team.mHeldOutposts)
    {
        // The creature is asked first because it may not have received the modifier yet:
        // UpdateBlessings hands modifiers out during a tick, not at the moment of joining.
        if (held->mModifier != nullptr && creature->HasBonusModifier(held->mModifier))
        {
            creature->RemoveBonusModifier(held->mModifier);
        }
    }
}

// The bonuses and the conquest are undone before the roster entry is removed. After that,
// UpdateBlessings no longer visits this creature and could not take a bonus back. An entry in the
// respawn queue is left to UpdateRespawnQueue, which drops creatures marked as removed.
void Domination::OnPlayerLeave(Creature* creature)
{
    DominationTeam& team = TeamOf(creature);
    RemoveHeldModifiers(team, creature);
    CancelConquest(creature);
    team.RemoveMember(creature->mWorldId.GetValue());
    SendState();
    if (GameLog* log = static_cast<GameLog*>(mGameLog))
    {
        log->AddEvent(new PlayerLeaveEvent(Now(), creature->mCharacterId));
    }
}

// There are three cases. During play everything is allowed; during the start countdown only
// ShadowStep and NetherGate are refused, as the creature is being held in place; once mRunning is
// false every action is refused.
bool Domination::CanUseAction(Creature* creature, Action* action)
{
    if (mRunning && mStartTimer == -1.0f)
    {
        return true;
    }
    if (mRunning && !String::TextEqualsNoCase(action->GetName(), "ShadowStep") &&
        !String::TextEqualsNoCase(action->GetName(), "NetherGate"))
    {
        return true;
    }
    // Dropping the order also tells a player's client to forget it.
    creature->ClearOrder();
    return false;
}

// A conquest lasts only as long as its Interact action. Whatever ends that action also drops the
// conqueror record and lifts its counters. Other actions leave the conquest alone.
bool Domination::OnTerminateAction(Creature* creature, Action* action)
{
    if (action != nullptr && std::strcmp(action->GetName(), "Interact") == 0)
    {
        CancelConquest(creature);
    }
    return true;
}

void Domination::OnCreatureRevived(Creature* creature, Creature* reviver)
{
    if (!IsHumanPlayer(creature))
    {
        return;
    }
    if (reviver != nullptr)
    {
        mText.Set("%game.revived|revived=");
        AppendNameParameter(mText, creature);
        mText.Append("|by=");
        AppendNameParameter(mText, reviver);
        mText.Append("%");
        Broadcast(mText.GetText());
    }
    if (GameLog* log = static_cast<GameLog*>(mGameLog))
    {
        log->AddEvent(new PlayerRevivedEvent(Now(), creature->mCharacterId));
    }
}

bool Domination::CancelInteraction(Creature* creature)
{
    CancelConquest(creature);
    return true;
}

// Returns false when the interaction is refused and true when the object may be handled as usual.
// True does not mean that a conquest began: it is also returned when the object is no outpost this
// team can take, or when the Interact action could not be used.
bool Domination::StartInteraction(Creature* creature, CompoundObject* object)
{
    DominationMember* member = FindMember(creature);
    // Only the teams' fighters take outposts; anyone else uses the object
    // as it is.
    if (member == nullptr)
    {
        return true;
    }
    DominationTeam* team = member->mTeam;
    Server* server = GetModeServer(mWorld);
    for (DominationOutpost* outpost : mOutposts)
    {
        if (outpost->mObject.Get() != object || !outpost->mCanBeConquered || outpost->mOwner == team)
        {
            continue;
        }
        // One conqueror at a time per outpost, teammates included. The creature's target is
        // cleared only if it is this very object, so a target chosen meanwhile is kept.
        if (!outpost->mConquerors.IsEmpty())
        {
            if (server != nullptr)
            {
                server->SendCreatureMessage(creature, kOpaqueRed, "%game.objectInUse%");
            }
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
        const bool shadowStep = creature->HasPlayingAction("ShadowStep");
        // Invisibility blocks a conquest, with an exception for the kind that comes with
        // ShadowStep, which is ended just below. ShadowMeld blocks it in any case, even while
        // ShadowStep is playing.
        if ((creature->mInvisible > 0 && !shadowStep) || creature->HasPlayingAction("ShadowMeld"))
        {
            if (server != nullptr)
            {
                server->SendCreatureMessage(creature, kOpaqueRed, "%game.noInteractInvisible%");
            }
            return false;
        }
        if (Action* step = creature->GetPlayingAction("ShadowStep", -1))
        {
            if (!step->mEnded)
            {
                step->End(END_DONE);
                step->Update(0.0f);
            }
        }
        Action* interact = creature->GetAction("Interact");
        if (interact == nullptr)
        {
            LogWarning("Failed to start interaction with outpost");
            return true;
        }
        object->StartAnimationByName("StartConquest", Now());
        creature->PlayAnimationScriptByName("SpawnPointConquest", 1.0f);
        if (server != nullptr)
        {
            // The cast time is set to the same value as mTimeLeft below, so the visible cast and
            // the countdown in UpdateConquests cover the same span. It has to be set before
            // UseAction starts the cast.
            server->SendActionCastingTime(interact, mSettings.mSpawnGroupConquestTime);
        }
        else
        {
            interact->mCastingTime = mSettings.mSpawnGroupConquestTime;
        }
        ActionTarget target;
        target.mKind = TARGET_OBJECT;
        target.mObject = object;
        if (creature->UseAction(interact, target, -1))
        {
            // The record and the counters are added only after the action was accepted. The
            // failure branch therefore has just the two animations to undo.
            OutpostConqueror* conqueror = new OutpostConqueror();
            conqueror->mCreature = creature;
            conqueror->mTimeLeft = mSettings.mSpawnGroupConquestTime;
            outpost->mConquerors.Add(conqueror);
            HoldConqueror(creature, 1);
        }
        else
        {
            object->StopAnimationByName("StartConquest");
            creature->StopAnimationScript("SpawnPointConquest");
            LogWarning("Failed to start interaction with outpost");
        }
    }
    return true;
}

// The one place where a conquest record ends, whether it was completed, cancelled or lost through
// death. It undoes what StartInteraction set up: both animations, the action and the five
// counters. If the creature no longer exists, only the object's animation and the record remain to
// be cleared.
void Domination::DropConqueror(DominationOutpost* outpost, unsigned index)
{
    OutpostConqueror* conqueror = outpost->mConquerors[index];
    // Taken out of the list before the action is ended. Should ending Interact lead back through
    // OnTerminateAction to CancelConquest, this record is no longer found and the counters are not
    // lowered twice.
    outpost->mConquerors.RemoveAt(index);
    outpost->mObject->StopAnimationByName("StartConquest");
    if (Creature* creature = conqueror->mCreature.Get())
    {
        creature->StopAnimationScript("SpawnPointConquest");
        if (Action* interact = creature->GetPlayingAction("Interact", -1))
        {
            if (!interact->mEnded)
            {
                interact->End(END_DONE);
            }
        }
        HoldConqueror(creature, -1);
    }
    delete conqueror;
}

void Domination::CancelConquest(Creature* creature)
{
    for (DominationOutpost* outpost : mOutposts)
    {
        // Counts down because DropConqueror removes the entry at i. Entries after it move forward,
        // but those have already been checked.
        for (unsigned i = outpost->mConquerors.Size(); i-- > 0;)
        {
            if (outpost->mConquerors[i]->mCreature.Get() == creature)
            {
                DropConqueror(outpost, i);
            }
        }
    }
}

void Domination::UpdateConquests(float dt)
{
    for (unsigned o = 0; o < mOutposts.Size(); ++o)
    {
        DominationOutpost* outpost = mOutposts[o];
        bool conquered = false;
        // This pass only counts down and reports a finished conquest; nothing is removed while
        // iterating. The second pass does the removal, and after a success it clears every
        // conqueror of the outpost.
        for (OutpostConqueror* conqueror : outpost->mConquerors)
        {
            conqueror->mTimeLeft -= dt;
            if (conqueror->mTimeLeft <= 0.0f)
            {
                // The creature may be gone by now. OnOutpostConquered then finds no roster member
                // and leaves the owner unchanged, while the record is still dropped below.
                OnOutpostConquered(outpost, conqueror->mCreature);
                conquered = true;
                break;
            }
        }
        for (unsigned i = outpost->mConquerors.Size(); i-- > 0;)
        {
            Creature* creature = outpost->mConquerors[i]->mCreature.Get();
            if (conquered || creature == nullptr || !creature->IsAlive())
            {
                DropConqueror(outpost, i);
            }
        }
    }
}

// Moves the outpost in a strict order: the old team's bonus and record go first, then the new
// owner and record are set, then clients are told. A conqueror outside the roster changes nothing.
void Domination::OnOutpostConquered(DominationOutpost* outpost, Creature* conqueror)
{
    DominationMember* member = FindMember(conqueror);
    if (member == nullptr)
    {
        return;
    }
    DominationTeam* owner = member->mTeam;
    const char* name = outpost->GetName();
    if (DominationTeam* previous = outpost->mOwner)
    {
        // Held records are created only by a conquest, so an outpost still with its initial owner
        // has none here, and there is no bonus to take away.
        if (HeldOutpost* held = previous->FindHeld(name))
        {
            if (held->mModifier != nullptr)
            {
                for (DominationMember* other : previous->mMembers)
                {
                    // The bonus must be removed while the record still exists, because the record
                    // is what tells which modifier the members carry.
                    if (other->mCreature.Get() != nullptr && other->mCreature->HasBonusModifier(held->mModifier))
                    {
                        other->mCreature->RemoveBonusModifier(held->mModifier);
                    }
                }
            }
            const int god = DominationGodFromName(held->mName.GetText());
            // The slot is cleared only if it still points at this record, as a later outpost with
            // the same god name may have taken it over. Clearing it before the delete keeps the
            // slot from dangling.
            if (god >= 0 && previous->mGodSlots[god] == held)
            {
                previous->mGodSlots[god] = nullptr;
            }
            previous->mHeldOutposts.Remove(held);
            delete held;
        }
    }
    outpost->mOwner = owner;
    // A new record starts the blessing time afresh, so retaking an outpost does not bring back the
    // level it had before.
    HeldOutpost* held = new HeldOutpost();
    held->mName.Set(name);
    owner->mHeldOutposts.Add(held);
    const int god = DominationGodFromName(name);
    if (god >= 0)
    {
        owner->mGodSlots[god] = held;
    }
    // Opponents who meant to return here lose that choice. Clearing the confirmation makes a
    // waiting player stay in the respawn queue until a new choice is confirmed, instead of being
    // respawned without an outpost.
    for (DominationMember* other : owner->mOpponent->mMembers)
    {
        if (other->mRespawnOutpost == outpost)
        {
            other->mRespawnOutpost = nullptr;
            other->mRespawnConfirmed = false;
        }
    }
    // The team name becomes part of the text key, so a conquest by Light starts with
    // "%game.conqueredLight|by=". Renaming a team would therefore need matching text keys, and the
    // animation names below are built the same way.
    mText.Set("%game.conquered");
    mText.Append(owner->mName);
    mText.Append("|by=");
    AppendNameParameter(mText, conqueror);
    mText.Append("|what=");
    mText.Append(name);
    mText.Append("%");
    Broadcast(mText.GetText());
    String animation("ConqueredBy");
    animation.Append(owner->mName);
    outpost->mObject->StartAnimationByName(animation.GetText(), Now());
    animation.Set("ConqueredBy");
    animation.Append(owner->mOpponent->mName);
    outpost->mObject->StopAnimationByName(animation.GetText());
    SendOutposts();
    for (Creature* creature : mWorld->mCreatures)
    {
        const bool other = TeamOf(creature).mName != owner->mName;
        creature->SetInteractivity(outpost->mObject, other);
    }
    conqueror->SetTarget(nullptr, false);
    if (GameLog* log = static_cast<GameLog*>(mGameLog))
    {
        log->AddEvent(new ConquerSpawnPointEvent(Now(), name, conqueror->mCharacterId));
    }
    // Starts the grace period during which UpdateDrain takes nothing from this team. Another
    // conquest sets it back to the full time rather than adding to it.
    owner->mPauseTimer = mSettings.mPauseTime;
}

// Raises the level of each held outpost with the time it has been held and brings the members'
// modifiers in line. Members are compared on every call, so one who joins late gets the current
// bonus on the next tick.
void Domination::UpdateBlessings(DominationTeam& team, float dt)
{
    for (HeldOutpost* held : team.mHeldOutposts)
    {
        held->mHeldTime += dt;
        uint32_t level = 0;
        // Searches from the top so the highest level reached wins. With example times of 60, 120
        // and 180, an outpost held for 130 fails level 3 and gets level 2; at exactly 120 it is
        // still level 1, because the comparison is strict.
        for (uint32_t i = 3; i > 0; --i)
        {
            if (held->mHeldTime > mSettings.mBlessingLevelTimes[i - 1])
            {
                level = i;
                break;
            }
        }
        held->mLevel = level;
        GenericBonusModifier* current = level > 0 ? mSettings.GetBlessing(held->mName.GetText(), level) : nullptr;
        GenericBonusModifier* previous = held->mModifier;
        held->mModifier = current;
        for (DominationMember* member : team.mMembers)
        {
            Creature* creature = member->mCreature.Get();
            if (creature == nullptr)
            {
                continue;
            }
            // The old modifier is removed only when it differs from the new one, so an unchanged
            // level does not take the bonus off and put it back every tick.
            if (previous != nullptr && previous != current && creature->HasBonusModifier(previous))
            {
                creature->RemoveBonusModifier(previous);
            }
            if (current != nullptr && !creature->HasBonusModifier(current))
            {
                creature->AddBonusModifier(current);
            }
        }
    }
}

// Handles two kinds of idleness: a single player who does nothing is kicked, and a world without
// human players asks for the end of the game. Setting ended makes Update skip the rest of its
// tick.
void Domination::UpdateInactivity(float dt, bool* ended)
{
    Server* server = GetModeServer(mWorld);
    bool anyHuman = false;
    for (Creature* creature : mWorld->mCreatures)
    {
        if (!IsHumanPlayer(creature) || creature->mRemovedTime != -1.0f)
        {
            continue;
        }
        anyHuman = true;
        // A value of -1 means the clock has not started for this creature; it begins at 0 here, so
        // the kick limit counts from the first tick it is seen.
        if (creature->mInactivityTime == -1.0f)
        {
            creature->mInactivityTime = 0.0f;
        }
        NetPlayer* player = GetCreaturePlayer(creature);
        if (creature->mInactivityTime > mSettings.mInactivityKickTime && server != nullptr && player != nullptr)
        {
            // The kick ends the connection; until the transport reports it
            // the clock starts again, so the player is not kicked every tick.
            server->Kick(player, "%game.kickedInactivity%");
            creature->mInactivityTime = 0.0f;
        }
    }
    if (!anyHuman)
    {
        mIdleTime += dt;
        if (mIdleTime > mSettings.mNextLevelDueToInactivityTime)
        {
            if (server != nullptr)
            {
                server->RequestEndOfGame();
            }
            *ended = true;
        }
    }
}

void Domination::UpdateStartCountdown(float dt)
{
    if (mStartTimer == -1.0f)
    {
        return;
    }
    mStartTimer -= dt;
    if (mStartTimer >= 0.0f)
    {
        return;
    }
    // Set to exactly -1, since CanUseAction, OnPlayerJoin and Update compare with that value to
    // tell whether the countdown is over. Players joining later are then not held.
    mStartTimer = -1.0f;
    for (DominationTeam* team : {&mLight, &mDark})
    {
        for (DominationMember* member : team->mMembers)
        {
            if (member->mHeldForStart && member->mCreature.Get() != nullptr)
            {
                --member->mCreature->mImmobilized;
                --member->mCreature->mTurnLocked;
            }
        }
    }
}

void Domination::UpdateRespawnQueue(float dt)
{
    Server* server = GetModeServer(mWorld);
    // The index advances only for creatures that stay in the queue. After a removal the next entry
    // has moved into the same position and must not be skipped.
    for (unsigned i = 0; i < mRespawnQueue.Size();)
    {
        Creature* creature = mRespawnQueue[i];
        if (creature->mRemovedTime != -1.0f)
        {
            mRespawnQueue.RemoveAt(i);
            creature->Release();
            continue;
        }
        if (creature->mState != STATE_DEAD)
        {
            String line;
            mWorld->GetTimeText(line);
            LogInfo("%s : Creature \"%s\" was removed from the respawn cue due to magically being alive again",
                    line.GetText(), creature->mName != nullptr ? creature->mName : "");
            if (server != nullptr)
            {
                server->SendRemoveTimer(creature, "core.respawn");
            }
            mRespawnQueue.RemoveAt(i);
            creature->Release();
            continue;
        }
        creature->mRespawnTime -= dt;
        if (creature->mRespawnTime > 0.0f)
        {
            ++i;
            continue;
        }
        DominationMember* member = FindMember(creature);
        // A human waits past the timer until a respawn outpost is confirmed; mRespawnTime simply
        // goes on falling below 0. Bots need no confirmation and return as soon as the time is up.
        if (IsHumanPlayer(creature) && (member == nullptr || !member->mRespawnConfirmed))
        {
            ++i;
            continue;
        }
        Respawn(creature);
        mRespawnQueue.RemoveAt(i);
        OnSpawn(creature);
        if (server != nullptr)
        {
            server->SendRemoveTimer(creature, "core.respawn");
        }
        LogInfo("Creature \"%s\" was respawned", creature->mName != nullptr ? creature->mName : "");
        // Gives back the queue's reference, which may be the last one, so it comes after the final
        // use of the creature.
        creature->Release();
    }
}

// Scores can end slightly below 0 because the drain subtracts a whole tick at once. Both are
// raised to 0 before they go into the log.
void Domination::LogWin(DominationTeam& winner)
{
    for (DominationTeam* team : {&winner, winner.mOpponent})
    {
        if (team->mScore < 0.0f)
        {
            team->mScore = 0.0f;
        }
    }
    if (GameLog* log = static_cast<GameLog*>(mGameLog))
    {
        log->AddEvent(new DominationWinEvent(Now(), winner.mName, winner.mScore, winner.mOpponent->mScore));
    }
}

void Domination::StopConquestAnimations()
{
    for (DominationOutpost* outpost : mOutposts)
    {
        if (!outpost->mConquerors.IsEmpty())
        {
            outpost->mObject->StopAnimationByName("StartConquest");
        }
    }
}

void Domination::CheckWin()
{
    // A score of exactly 0 is not yet lost; it has to fall below. The drain runs later in Update
    // than this check, so a win is noticed on the following tick.
    if (!mRunning || (mLight.mScore >= 0.0f && mDark.mScore >= 0.0f))
    {
        return;
    }
    // The higher score wins: Light at -0.5 against Dark at 12 gives Dark the match. If both fall
    // below 0 in the same tick, the one nearer to 0 wins, and a tie goes to Light.
    DominationTeam& winner = mLight.mScore >= mDark.mScore ? mLight : mDark;
    DominationTeam& loser = *winner.mOpponent;
    loser.mScore = 0.0f;
    SendState();
    LogWin(winner);
    mText.Set("%domination.win");
    mText.Append(winner.mName);
    mText.Append("%");
    Broadcast(mText.GetText());
    for (DominationMember* member : winner.mMembers)
    {
        PlayScriptOn(mWorld, member->mCreatureId, "RelicConquestWinner");
    }
    for (DominationMember* member : loser.mMembers)
    {
        PlayScriptOn(mWorld, member->mCreatureId, "RelicConquestLoser");
    }
    // Keeps this function from announcing the win again on the next tick and stops the drain, the
    // blessings and the conquests. The restart timer is counted outside that gate in Update, so it
    // still runs.
    mRunning = false;
    StopConquestAnimations();
    mRestartTimer = kRestartSeconds;
    Server* server = GetModeServer(mWorld);
    for (Creature* creature : mWorld->mCreatures)
    {
        // No creature present can be harmed between the win and the restart. The counter is not
        // lowered again here, since the restart timer leads to the end of the game.
        ++creature->mInvulnerable;
        if (server != nullptr && IsHumanPlayer(creature))
        {
            server->BroadcastAddTimer(creature, "domination.restart", "", Now() + kRestartSeconds);
        }
    }
}

// Turns the number of conquerable outposts per team into a drain rate, projects the time to win
// from it and then lowers the scores. Home outposts and outposts without an owner do not count.
void Domination::UpdateDrain(float dt)
{
    float rates[2] = {0.0f, 0.0f};
    for (const DominationOutpost* outpost : mOutposts)
    {
        if (!outpost->mCanBeConquered || outpost->mOwner == nullptr)
        {
            continue;
        }
        float& rate = rates[outpost->mOwner == &mLight ? 0 : 1];
        // The rate doubles with every outpost. The floor of 0.5 makes the first one give 1, and
        // the next ones 2, 4 and 8; without it a start from 0 would stay 0.
        rate = (rate > 0.5f ? rate : 0.5f) * 2.0f;
    }
    for (float& rate : rates)
    {
        // Reached from the fourth outpost on, as a rate of 8 becomes 32. It is applied after the
        // counting so that the doubling itself is not affected.
        if (rate >= 8.0f)
        {
            rate *= 4.0f;
        }
    }
    // A team wins by emptying the other's score, so the opponent's score is divided by the team's
    // own rate. With 600 points left on Dark and two Light outposts, Light needs 600 / 2 = 300. A
    // pause is not counted in, and the zero test avoids a division by 0.
    mLight.mTimeToWin = rates[0] != 0.0f ? mDark.mScore / rates[0] : kNeverWins;
    mDark.mTimeToWin = rates[1] != 0.0f ? mLight.mScore / rates[1] : kNeverWins;
    // A team that just conquered loses nothing for a while; it still drains.
    const float darkDrain = mLight.mPauseTimer != -1.0f ? 0.0f : rates[1];
    const float lightDrain = mDark.mPauseTimer != -1.0f ? 0.0f : rates[0];
    // Each drain is taken from the other side. With one Light outpost, three Dark ones, no pause
    // and a dt of 0.1, Light loses 0.4 and Dark loses 0.1.
    mLight.mScore -= darkDrain * dt;
    mDark.mScore -= lightDrain * dt;
}

// The order matters: respawns, the win check and the restart timer run even when the match has
// stopped, while everything after the mRunning test belongs to a live match. Conquests come last,
// so an outpost taken in this tick begins to drain, and its pause timer to fall, on the next one.
void Domination::Update(float dt)
{
    // Without its settings every limit would read 0: nothing runs.
    if (mWorld->mMode != World::kServer || !mSettingsLoaded)
    {
        return;
    }
    mElapsed = dt;
    mKillTracker.Update(dt, mWorld);
    bool ended = false;
    UpdateInactivity(dt, &ended);
    if (ended)
    {
        return;
    }
    UpdateStartCountdown(dt);
    if (mRunning && mStartTimer == -1.0f)
    {
        if (Server* server = GetModeServer(mWorld))
        {
            server->BalanceBots();
        }
    }
    UpdateRespawnQueue(dt);
    CheckWin();
    if (mRestartTimer != -1.0f)
    {
        mRestartTimer -= dt;
        if (mRestartTimer < 0.0f)
        {
            mRestartTimer = -1.0f;
            if (Server* server = GetModeServer(mWorld))
            {
                server->RequestEndOfGame();
            }
        }
    }
    if (!mRunning)
    {
        return;
    }
    // Sends the state about once a second for the slowly changing scores. Events such as a kill or
    // a player leaving send it at once and do not reset this timer.
    mStateTimer -= dt;
    if (mStateTimer < 0.0f)
    {
        SendState();
        mStateTimer = 1.0f;
    }
    for (DominationTeam* team : {&mLight, &mDark})
    {
        if (team->mPauseTimer != -1.0f)
        {
            team->mPauseTimer -= dt;
            if (team->mPauseTimer < 0.0f)
            {
                team->mPauseTimer = -1.0f;
            }
        }
    }
    UpdateBlessings(mLight, dt);
    UpdateBlessings(mDark, dt);
    UpdateDrain(dt);
    UpdateConquests(dt);
}

// Covers players and bots; other creatures that die are ignored. It queues the respawn, counts the
// kill, then announces it. The killer may be null or outside the roster, and the action may be
// null.
void Domination::OnCreatureKilled(Creature* victim, Creature* killer, Action* action)
{
    if (victim == nullptr || (!IsHumanPlayer(victim) && !victim->mIsBot) || mWorld->mMode != World::kServer)
    {
        return;
    }
    Server* server = GetModeServer(mWorld);
    victim->mRespawnTime = mSettings.mRespawnTime;
    // A creature already waiting is not queued again, which would take a second reference and
    // respawn it twice. Its respawn time is still set back to the full value above.
    if (!mRespawnQueue.Contains(victim))
    {
        victim->AddRef();
        mRespawnQueue.Add(victim);
    }
    DominationMember* victimMember = FindMember(victim);
    if (IsHumanPlayer(victim))
    {
        if (server != nullptr)
        {
            server->BroadcastAddTimer(victim, "core.respawn", "", Now() + mSettings.mRespawnTime);
        }
        if (victimMember != nullptr)
        {
            // Each death asks a human player for a new confirmation, and UpdateRespawnQueue holds
            // the player back until it is given.
            victimMember->mRespawnConfirmed = false;
        }
    }
    DominationMember* killerMember = FindMember(killer);
    if (killerMember != nullptr)
    {
        mKillTracker.RecordKill(Now(), killer->mWorldId);
    }
    const RosterKill kill = CountRosterKill(victimMember, killerMember);
    SendState();
    if (GameLog* log = static_cast<GameLog*>(mGameLog))
    {
        log->AddEvent(new PlayerDeathEvent(Now(), victim->mCharacterId, killer != nullptr ? killer->mCharacterId : -1,
                                           action != nullptr ? action->GetName() : ""));
    }
    // Without a killer only the plain death message is sent. The return also protects the messages
    // below, which use the killer without a further check.
    if (killer == nullptr)
    {
        mText.Set("%game.died|died=");
        AppendNameParameter(mText, victim);
        mText.Append("%");
        Broadcast(mText.GetText());
        return;
    }
    // A missing action is reported like a plain Attack. Any other action is named through its text
    // key, so a kill with NetherGate ends in "|using=NetherGate.name%".
    if (action == nullptr || std::strcmp(action->GetName(), "Attack") == 0)
    {
        mText.Set("%game.killed|killed=");
    }
    else
    {
        mText.Set("%game.killedUsing|killed=");
    }
    AppendNameParameter(mText, victim);
    mText.Append("|killer=");
    AppendNameParameter(mText, killer);
    if (action != nullptr && std::strcmp(action->GetName(), "Attack") != 0)
    {
        mText.Append("|using=");
        mText.Append(action->GetName());
        mText.Append(".name");
    }
    mText.Append("%");
    Broadcast(mText.GetText());
    // The three results are independent, so one kill can end the victim's spree, start one for the
    // killer and make the killer dominate, each with its own message. mText is shared and is
    // refilled with Set before every broadcast.
    if (kill.spreeEnded)
    {
        mText.Set("%game.killingSpreeEnded|killed=");
        AppendNameParameter(mText, victim);
        mText.Append("|killer=");
        AppendNameParameter(mText, killer);
        mText.Append("%");
        Broadcast(mText.GetText());
    }
    if (kill.spreeStarted)
    {
        mText.Set("%game.killingSpree|killer=");
        AppendNameParameter(mText, killer);
        mText.Append("%");
        Broadcast(mText.GetText());
        killer->PlayAnimationScriptByName("KillingSpree", 1.0f);
    }
    if (kill.dominating)
    {
        mText.Set("%game.dominating|killer=");
        AppendNameParameter(mText, killer);
        mText.Append("%");
        Broadcast(mText.GetText());
        killer->PlayAnimationScriptByName("Dominating", 1.0f);
    }
}
