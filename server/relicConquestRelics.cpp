/*
 * Moves relics through a round between two teams: a relic is unlocked at its spawn point,
 * channelled up by a creature, carried, then dropped or set on a drop point. Each RelicState
 * tracks its place through mSpawnPoint, mCarrier and mCapturedAt, and the update steps change
 * these together with the drop points and the team's mCaptured count. Channels and capture bonuses
 * run down by mTickTime, while the round clock compares against mWorld->mTime. Messages share the
 * mText buffer, so one must be broadcast before the next is built. A full set of drop points or
 * the time limit leads to EndRound.
 */
#include "creatures/action.h"
#include "creatures/bonusModifier.h"
#include "creatures/botController.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "server/gameLog.h"
#include "server/relic.h"
#include "server/relicConquest.h"
#include "server/server.h"
#include "util/debugLog.h"
#include "util/log.h"
#include "util/random.h"
#include "world/compoundObject.h"
#include "world/playerConnection.h"
#include "world/world.h"

namespace
{
const char* TeamNameOf(Creature* creature)
{
    // Falls back to an empty text instead of null, so callers can pass the result straight to
    // strcmp and String comparisons.
    return creature != nullptr && creature->mTeam != nullptr ? creature->mTeam->GetName() : "";
}

// Leaves out the square root, which is enough for ranking distances. Points (0,0,0) and (3,4,0)
// give 25, not 5, so the result must not be compared with a plain length.
float DistanceSquared(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

BotController* BotControllerOf(Creature* creature)
{
    // The result is null for a creature that is no bot and also when its controller is of another
    // type, so callers test the pointer rather than mIsBot. The creature itself must not be null.
    return creature->mIsBot ? dynamic_cast<BotController*>(creature->mController) : nullptr;
}

NetPlayer* NetPlayerOf(Creature* creature)
{
    return creature->mPlayer != nullptr ? creature->mPlayer->mPlayer : nullptr;
}
} // namespace

// Interactivity is held per creature, so a change meant for everybody has to visit each one in the
// world. A null object is accepted and does nothing.
void RelicConquest::SetInteractivityForAll(CompoundObject* object, bool interactive)
{
    if (object == nullptr)
    {
        return;
    }
    for (unsigned i = 0; i < mWorld->mCreatures.Size(); ++i)
    {
        mWorld->mCreatures[i]->SetInteractivity(object, interactive);
    }
}

void RelicConquest::PlayScriptForPlayers(const char* name)
{
    Server* server = GetGameServer();
    for (unsigned i = 0; i < mWorld->mCreatures.Size(); ++i)
    {
        Creature* creature = mWorld->mCreatures[i];
        // A removed time of -1 marks a creature that has not been removed; those with any other
        // value are passed over.
        if (creature->mRemovedTime != -1.0f || !creature->mIsPlayer)
        {
            continue;
        }
        AnimationScript* script = creature->GetAnimationScript(name, true);
        if (script != nullptr && server != nullptr && NetPlayerOf(creature) != nullptr)
        {
            // The script goes only to the connection of the player whose creature it is, unlike
            // PlayScriptForTeam, which plays it on the creature itself. A creature without a
            // connection gets nothing.
            server->SendPlayAnimationScript(NetPlayerOf(creature), creature, script, 1.0f);
        }
    }
}

void RelicConquest::PlayScriptForTeam(RelicConquestTeam* team, const char* name)
{
    for (std::unique_ptr<RelicConquestMember>& member : team->mMembers)
    {
        // Members are looked up by id on every call, so one whose creature is not in the world at
        // this moment is skipped.
        Creature* creature = static_cast<Creature*>(mWorld->GetObject(WorldId(member->mCreatureId)));
        if (creature != nullptr)
        {
            creature->PlayAnimationScriptByName(name, 1.0f);
        }
    }
}

void RelicConquest::UnlockNextRelic()
{
    // The next wait is set up front and taken back to -1 below if no locked point will be left to
    // open.
    mNextUnlock = mSettings.mNextRelicUnlockTime;
    mNextRelicWarning = false;
    std::vector<RelicSpawnPoint*> locked;
    for (std::unique_ptr<RelicSpawnPoint>& point : mSpawnPoints)
    {
        if (point->mLocked)
        {
            locked.push_back(point.get());
        }
    }
    if (locked.empty())
    {
        mNextUnlock = -1.0f;
        return;
    }
    const int n = int(locked.size());
    // Maps the random number to an index by division. With 3 locked points the divisor is 32767 /
    // 3 + 1 = 10923, so 0 gives index 0 and 32767 gives 2. The added 1 keeps the largest value
    // from reaching n.
    RelicSpawnPoint* point = locked[Rand15() / (32767 / n + 1)];
    point->mLocked = false;
    ++mRelicsUnlocked;
    if (point->mDisplay.Get() != nullptr)
    {
        point->mDisplay->StartAnimationByName("RelicUnlock", 0.0f);
        point->mDisplay->StartAnimationByName("RelicUnlocked", 0.0f);
        point->mDisplay->StopAnimationByName("RelicLocked");
        // The display becomes usable only now. Unlocking the point also lifts the refusal in
        // CanPickUp, so the two changes belong together.
        SetInteractivityForAll(point->mDisplay.Get(), true);
    }
    PlayScriptForPlayers("OnRelicUnlock");
    BroadcastText("%rc.relicUnlocked%");
    LogInfo("RelicConquest: relic \"%s\" unlocked", point->mRelic != nullptr ? point->mRelic->mName.GetText() : "");
    // n was counted before this unlock, so 1 means the last locked point has just been opened and
    // no further unlock is due.
    if (n == 1)
    {
        mNextUnlock = -1.0f;
    }
}

// Looks through all relics, which is how CanPickUp holds a creature to one relic at a time. The
// creature must not be null, since a null would match any relic that nobody carries.
bool RelicConquest::IsRelicCarrier(Creature* creature)
{
    for (std::unique_ptr<RelicState>& relic : mRelics)
    {
        if (relic->mCarrier.Get() == creature)
        {
            return true;
        }
    }
    return false;
}

// Decides whether this creature may take the relic now. UpdatePickup asks again when a channel
// runs out, because the carrier, the creature's life or its stealth may have changed meanwhile.
// With tell set, the refusals for a relic in use and for invisibility are explained to the
// creature; the others stay silent.
bool RelicConquest::CanPickUp(Creature* creature, RelicState* relic, bool tell)
{
    if (!creature->IsAlive() || relic->mCarrier.Get() != nullptr)
    {
        return false;
    }
    if (relic->mSpawnPoint != nullptr && relic->mSpawnPoint->mLocked)
    {
        return false;
    }
    // A team never takes a relic back from its own drop point.
    if (relic->mCapturedAt != nullptr &&
        String::TextEqualsNoCase(relic->mCapturedAt->mTeam->mName.GetText(), TeamNameOf(creature)))
    {
        return false;
    }
    // The first entry in mPickers has the claim. A creature already at the front passes, which
    // lets its own finished channel succeed, while anybody else is refused until that entry is
    // gone.
    if (!relic->mPickers.empty() && relic->mPickers[0].mCreature.Get() != creature)
    {
        if (tell)
        {
            TellCreature(creature, "%game.objectInUse%", true);
        }
        return false;
    }
    if (IsRelicCarrier(creature))
    {
        return false;
    }
    // Invisibility blocks the pickup unless ShadowStep is playing. ShadowMeld blocks it in every
    // case, even with mInvisible at 0 or ShadowStep playing as well.
    if ((creature->mInvisible > 0 && !creature->HasPlayingAction("ShadowStep")) ||
        creature->HasPlayingAction("ShadowMeld"))
    {
        if (tell)
        {
            TellCreature(creature, "%game.noInteractInvisible%", true);
        }
        return false;
    }
    return true;
}

void RelicConquest::RemovePicker(RelicState* relic, unsigned index)
{
    // Copied out before the erase, because the entry holding the pointer is destroyed there and
    // the creature is still needed afterwards.
    SmartPointer<Creature> creature = relic->mPickers[index].mCreature;
    relic->mPickers.erase(relic->mPickers.begin() + index);
    // Gives back the one count this channel holds. The counter may be raised by other effects too,
    // so it is lowered by one and not set to zero.
    --creature->mIncapacitated;
    creature->StopAnimationScript("RelicPickup");
}

void RelicConquest::ExtendRound()
{
    // Extends only when less than mExtendTimeLimit remains, and never with a zero round limit.
    // With a start of 0, a limit of 1200 and an extension of 120, a call at 1100 extends because
    // 1200 < 1220, but a call at 1000 does not.
    if (mSettings.mRoundTimeLimit == 0.0f ||
        !(mRoundStartTime + mSettings.mRoundTimeLimit < float(mWorld->mTime) + mSettings.mExtendTimeLimit))
    {
        return;
    }
    // The end is computed as start plus limit, so moving the start later moves the end by the same
    // amount. In the example above it goes from 1200 to 1320.
    mRoundStartTime += mSettings.mExtendTimeLimit;
    // Every extension also makes this setting one larger, and the increase adds up over repeated
    // extensions.
    mSettings.mDropPointPickupTime += 1.0f;
    BroadcastText("%rc.timeExtended%");
    PlayScriptForPlayers("RelicConquestTimeExtension");
    SendRoundEnd(nullptr);
}

// Runs the channels on one relic and, once one completes, hands the relic to that creature.
// Everything after the loop undoes the relic's former place, whether spawn point, drop point or
// ground, and sets up the carrier.
void RelicConquest::UpdatePickup(RelicState* relic)
{
    Creature* winner = nullptr;
    for (unsigned i = 0; i < relic->mPickers.size();)
    {
        RelicInteraction& picker = relic->mPickers[i];
        picker.mTimeLeft -= mTickTime;
        if (picker.mTimeLeft < 0.0f)
        {
            // CanPickUp refuses anyone who is not first in mPickers, so the winner is always the
            // front entry. The check has to come before mCarrier is set, as a carried relic is
            // refused.
            if (CanPickUp(picker.mCreature.Get(), relic, false))
            {
                winner = picker.mCreature.Get();
                break;
            }
            RemovePicker(relic, i);
            // The erase has moved the next picker into slot i, so the index stays where it is.
            continue;
        }
        ++i;
    }
    if (winner == nullptr)
    {
        return;
    }
    relic->mCarrier = winner;

    if (relic->mSpawnPoint != nullptr)
    {
        RelicSpawnPoint* point = relic->mSpawnPoint;
        if (point->mDisplay.Get() != nullptr)
        {
            SetInteractivityForAll(point->mDisplay.Get(), false);
            point->mDisplay->StartAnimationByName("RelicPickedUp", 0.0f);
            point->mDisplay->StopAnimationByName("RelicUnlocked");
        }
        // Both links are cut together. From here on the relic is no longer subject to the spawn
        // point's lock, and later pickups skip this block.
        point->mRelic = nullptr;
        relic->mSpawnPoint = nullptr;
    }

    RelicConquestTeam* team = TeamOfCreature(winner);
    if (team != nullptr)
    {
        RelicDropPoint* nearest = nullptr;
        // This is a squared distance, so only drop points closer than 10000 units can be chosen as
        // nearest.
        float best = 1e8f;
        for (std::unique_ptr<RelicDropPoint>& drop : team->mDropPoints)
        {
            if (drop->mRelic != nullptr)
            {
                continue;
            }
            // Only the carrier gets its team's empty drop points opened. DropRelic and
            // UpdateCapture close them again.
            winner->SetInteractivity(drop->mObject.Get(), true);
            const float distance = DistanceSquared(drop->mPosition, winner->mPosition);
            if (distance < best)
            {
                best = distance;
                nearest = drop.get();
            }
        }
        BotController* bot = BotControllerOf(winner);
        if (bot != nullptr && nearest != nullptr)
        {
            LogDebugLine("BOT RelicConquest: %s (%d) carries its relic to a drop point",
                         winner->mName != nullptr ? winner->mName : "", winner->mCharacterId);
            bot->SetInteractWith(nearest->mObject.Get());
            bot->SetAggressiveness(0.0f);
        }
    }

    // The relic is being taken from the team that had captured it, so that team loses the count
    // and its drop point becomes free. Clearing mCapturedAt also makes a later drop use the
    // dropped model. This is the one case of a pickup that can extend the round.
    if (relic->mCapturedAt != nullptr)
    {
        RelicDropPoint* drop = relic->mCapturedAt;
        --drop->mTeam->mCaptured;
        drop->mRelic = nullptr;
        relic->mCapturedAt = nullptr;
        ExtendRound();
    }

    // Must be matched by one removal, which DropRelic or UpdateCapture does when carrying ends.
    winner->AddBonusModifier(relic->mCarrierBonus);
    winner->StopAnimationScript("RelicPickup");
    winner->PlayAnimationScriptByName("RelicPickedUp", 1.0f);
    AnimationScript* carried = winner->GetAnimationScript(relic->mAnimationScriptName.GetText(), true);
    if (carried != nullptr)
    {
        winner->PlayAnimationScript(carried, 1.0f);
    }
    Action* sprint = winner->GetPlayingAction("Sprint", -1);
    if (sprint != nullptr)
    {
        sprint->End(0);
    }

    AttachRelicKind(relic, winner);

    if (relic->mGroundObject.Get() != nullptr)
    {
        mWorld->RemoveObject(relic->mGroundObject.Get());
        relic->mGroundObject = nullptr;
    }
    // Clears the winner's own entry along with the rest, so every creature that was channelling
    // gets its mIncapacitated count back.
    while (!relic->mPickers.empty())
    {
        RemovePicker(relic, 0);
    }

    SendState();
    // The text is a key with a parameter between percent signs; a carrier named Ana gives
    // "%rc.relicPickup|by=Ana%".
    mText.Set("%rc.relicPickup|by=");
    mText.Append(winner->mName != nullptr ? winner->mName : "");
    mText.Append("%");
    BroadcastText(mText.GetText());
    if (mLog != nullptr)
    {
        mLog->AddEvent(new RelicPickupEvent(float(mWorld->mTime), relic->mName.GetText(), winner->mCharacterId));
    }
}

// Replaces the relic's object on the ground. The model depends on mCapturedAt, so callers must
// settle that field first. On a failed load it returns false and leaves the previous ground object
// as it was.
bool RelicConquest::CreateGroundObject(RelicState* relic, const Vector3& position, float rotation)
{
    const String& file =
        relic->mCapturedAt != nullptr ? relic->mCapturedCompoundObjectFileName : relic->mDroppedCompoundObjectFileName;
    CompoundObject* object = new CompoundObject(mWorld);
    if (!object->LoadFile(file.GetText()))
    {
        LogError("RelicConquest: relic object \"%s\" does not load; relic \"%s\" stays at its last position",
                 file.GetText(), relic->mName.GetText());
        object->Release();
        return false;
    }
    object->mAddedAtRunTime = true;
    object->mRotation = Vector3(0.0f, rotation, 0.0f);
    object->SetPosition(position.x, position.y, position.z);
    // The old object is taken out only after the new one has loaded, and only if it is still in
    // the world.
    if (relic->mGroundObject.Get() != nullptr && relic->mGroundObject->mInWorld)
    {
        mWorld->RemoveObject(relic->mGroundObject.Get());
    }
    relic->mGroundObject = object;
    mWorld->AddObject(object);
    // Gives up this function's own reference. It comes last so that the object stays held while it
    // is handed over.
    object->Release();
    return true;
}

void RelicConquest::DropRelic(RelicState* relic)
{
    // A copy, because mCarrier is cleared below while the creature is still needed for its
    // position, bonus and name. With no carrier the call does nothing.
    SmartPointer<Creature> carrier = relic->mCarrier;
    if (carrier.Get() == nullptr)
    {
        return;
    }
    RelicConquestTeam* team = TeamOfCreature(carrier.Get());
    if (team != nullptr)
    {
        for (std::unique_ptr<RelicDropPoint>& drop : team->mDropPoints)
        {
            carrier->SetInteractivity(drop->mObject.Get(), false);
        }
    }
    relic->mCarrier = nullptr;
    relic->mDropTime = 60000.0f;
    // Recorded before the ground object is made, so the relic has a position even if its model
    // does not load.
    relic->mPosition = carrier->mPosition;

    if (CreateGroundObject(relic, carrier->mPosition, 0.0f))
    {
        // A dropped relic is open to both teams, in contrast to a captured one.
        SetInteractivityForAll(relic->mGroundObject.Get(), true);
        AttachRelicKind(relic, relic->mGroundObject.Get());
    }
    else if (relic->mRelic.Get() != nullptr)
    {
        // Without a model to lie on, the relic's power leaves the world with
        // its carrier; the rules keep the relic where it fell.
        mWorld->RemoveObject(relic->mRelic.Get());
        relic->mRelic = nullptr;
    }
    for (unsigned i = 0; i < mWorld->mCreatures.Size(); ++i)
    {
        Creature* creature = mWorld->mCreatures[i];
        BotController* bot = BotControllerOf(creature);
        // Bots that were heading for the carrier lose their reason to do so once it holds no
        // relic.
        if (bot != nullptr && creature->IsAlive() && bot->mGoal.Get() == carrier.Get())
        {
            bot->SetIdle();
        }
    }
    carrier->StopAnimationScript(relic->mAnimationScriptName.GetText());
    carrier->RemoveBonusModifier(relic->mCarrierBonus);

    SendState();
    mText.Set("%rc.relicDrop|by=");
    mText.Append(carrier->mName != nullptr ? carrier->mName : "");
    mText.Append("%");
    BroadcastText(mText.GetText());
    if (mLog != nullptr)
    {
        mLog->AddEvent(new RelicDropEvent(float(mWorld->mTime), relic->mName.GetText(), carrier->mCharacterId));
    }
}

// Counts occupied drop points from scratch instead of adding to the old figure, so calling it
// again changes nothing. UpdatePickup lowers the count by hand when a captured relic is taken.
void RelicConquest::RecountCaptured()
{
    for (RelicConquestTeam& team : mTeams)
    {
        team.mCaptured = 0;
        for (std::unique_ptr<RelicDropPoint>& drop : team.mDropPoints)
        {
            team.mCaptured += drop->mRelic != nullptr ? 1 : 0;
        }
    }
}

// Sets a carried relic on a drop point once its carrier is close enough; no separate interaction
// is needed here. It then pays out the team bonus and checks whether the capture wins the round.
void RelicConquest::UpdateCapture(RelicState* relic)
{
    SmartPointer<Creature> carrier = relic->mCarrier;
    if (carrier.Get() == nullptr)
    {
        return;
    }
    RelicConquestMember* member = FindMember(carrier.Get());
    if (member == nullptr)
    {
        return;
    }
    RelicConquestTeam* team = member->mTeam;
    RelicDropPoint* target = nullptr;
    for (std::unique_ptr<RelicDropPoint>& drop : team->mDropPoints)
    {
        // Takes the first empty point in list order within range, not the nearest. A distance of
        // exactly 2.5 does not count.
        if (drop->mRelic == nullptr && RelicDistance(drop->mPosition, carrier->mPosition) < 2.5f)
        {
            target = drop.get();
            break;
        }
    }
    if (target == nullptr)
    {
        return;
    }
    relic->mCarrier = nullptr;
    // Set before CreateGroundObject, which picks the captured model by this field.
    relic->mCapturedAt = target;
    if (relic->mRelic.Get() != nullptr)
    {
        mWorld->RemoveObject(relic->mRelic.Get());
        relic->mRelic = nullptr;
    }
    target->mRelic = relic;
    relic->mPosition = target->mPosition;

    if (CreateGroundObject(relic, target->mPosition, 0.0f))
    {
        for (unsigned i = 0; i < mWorld->mCreatures.Size(); ++i)
        {
            Creature* creature = mWorld->mCreatures[i];
            // Creatures of the carrier's own team cannot use the captured relic, matching the
            // refusal in CanPickUp; the others can, so that it may be taken back.
            creature->SetInteractivity(relic->mGroundObject.Get(),
                                       std::strcmp(TeamNameOf(creature), TeamNameOf(carrier.Get())) != 0);
        }
    }
    for (unsigned i = 0; i < mWorld->mCreatures.Size(); ++i)
    {
        Creature* creature = mWorld->mCreatures[i];
        BotController* bot = BotControllerOf(creature);
        if (bot != nullptr && creature->IsAlive() && bot->mGoal.Get() == carrier.Get())
        {
            bot->SetIdle();
        }
    }
    for (std::unique_ptr<RelicDropPoint>& drop : team->mDropPoints)
    {
        carrier->SetInteractivity(drop->mObject.Get(), false);
    }
    for (std::unique_ptr<RelicConquestMember>& teammate : team->mMembers)
    {
        if (teammate->mCreature.Get() != nullptr)
        {
            // The point is now occupied, so it is closed to the whole team and not just to the
            // carrier.
            teammate->mCreature->SetInteractivity(target->mObject.Get(), false);
        }
    }
    carrier->PlayAnimationScriptByName("RelicCapture", 1.0f);
    carrier->StopAnimationScript(relic->mAnimationScriptName.GetText());
    carrier->RemoveBonusModifier(relic->mCarrierBonus);

    // Remembers what was given and to which team, so that UpdateCaptureBonuses can take it away
    // when the duration is over. Members whose creature is absent now do not receive it.
    RelicCaptureBonus bonus;
    bonus.mModifier = relic->mCaptureBonus;
    bonus.mTeam = team;
    bonus.mTimeLeft = relic->mCaptureBonusDuration;
    mCaptureBonuses.push_back(bonus);
    for (std::unique_ptr<RelicConquestMember>& teammate : team->mMembers)
    {
        Creature* creature = static_cast<Creature*>(mWorld->GetObject(WorldId(teammate->mCreatureId)));
        if (creature != nullptr)
        {
            creature->AddBonusModifier(relic->mCaptureBonus);
        }
    }
    ++member->mCaptures;
    // Needed before the state is sent and before LogWin, which both come after it and should see
    // the new count; LogWin prints mCaptured.
    RecountCaptured();

    SendState();
    if (mLog != nullptr)
    {
        mLog->AddEvent(new RelicCaptureEvent(float(mWorld->mTime), relic->mName.GetText(), carrier->mCharacterId));
    }
    mText.Set("%rc.relicCapture");
    mText.Append(team->mName);
    mText.Append("|by=");
    mText.Append(carrier->mName != nullptr ? carrier->mName : "");
    mText.Append("%");
    BroadcastText(mText.GetText());

    // A capture brings a distant unlock nearer: 200 becomes 60, while 45 stays. The value -1 means
    // no unlock is due and is kept.
    if (mNextUnlock != -1.0f && mNextUnlock > 60.0f)
    {
        mNextUnlock = 60.0f;
    }
    // A single empty point ends the function here, so the code below runs only when the team has
    // filled them all.
    for (std::unique_ptr<RelicDropPoint>& drop : team->mDropPoints)
    {
        if (drop->mRelic == nullptr)
        {
            return;
        }
    }
    mText.Set("%rc.allRelicsCaptured");
    mText.Append(team->mName);
    mText.Append("%");
    BroadcastText(mText.GetText());
    LogWin(team);
    PlayScriptForTeam(team, "RelicConquestWinner");
    PlayScriptForTeam(OtherTeam(team), "RelicConquestLoser");
    EndRound();
    // Raised after EndRound for players only. It is a counter, so whatever ends this state has to
    // lower it by one.
    for (unsigned i = 0; i < mWorld->mCreatures.Size(); ++i)
    {
        if (mWorld->mCreatures[i]->mIsPlayer)
        {
            ++mWorld->mCreatures[i]->mInvulnerable;
        }
    }
}

void RelicConquest::UpdateCaptureBonuses()
{
    for (unsigned i = 0; i < mCaptureBonuses.size();)
    {
        RelicCaptureBonus& bonus = mCaptureBonuses[i];
        bonus.mTimeLeft -= mTickTime;
        if (bonus.mTimeLeft >= 0.0f)
        {
            ++i;
            continue;
        }
        for (std::unique_ptr<RelicConquestMember>& member : bonus.mTeam->mMembers)
        {
            Creature* creature = static_cast<Creature*>(mWorld->GetObject(WorldId(member->mCreatureId)));
            // The check spares members who never got the modifier, such as those absent at the
            // capture.
            if (creature != nullptr && creature->HasBonusModifier(bonus.mModifier))
            {
                creature->RemoveBonusModifier(bonus.mModifier);
            }
        }
        // The erase comes last because bonus refers into the vector. The index stays, since the
        // next entry has moved into this slot.
        mCaptureBonuses.erase(mCaptureBonuses.begin() + i);
    }
}

void RelicConquest::UpdateRoundTime()
{
    const float now = float(mWorld->mTime);
    // A running restart countdown means the round is already over; without this return it would be
    // ended again on each call.
    if (mRestartCountdown != -1.0f)
    {
        return;
    }
    if (mRoundStartTime + mSettings.mRoundTimeLimit < now)
    {
        // Whoever holds more relics at this moment wins, so 2 to 1 is a win and 1 to 1 a draw.
        // Relics still being carried do not count.
        if (mTeams[0].mCaptured != mTeams[1].mCaptured)
        {
            RelicConquestTeam* winner = mTeams[0].mCaptured > mTeams[1].mCaptured ? &mTeams[0] : &mTeams[1];
            LogWin(winner);
            // The team name becomes part of the key: a team named Red gives
            // "%game.timeLimitRedWins%".
            mText.Set("%game.timeLimit");
            mText.Append(winner->mName);
            mText.Append("Wins%");
            PlayScriptForTeam(winner, "RelicConquestWinner");
            PlayScriptForTeam(OtherTeam(winner), "RelicConquestLoser");
        }
        else
        {
            mText.Set("%game.timeLimitTie%");
            PlayScriptForPlayers("RelicConquestDraw");
        }
        BroadcastText(mText.GetText());
        LogInfo("RelicConquest: the round ends by time, %d to %d", mTeams[0].mCaptured, mTeams[1].mCaptured);
        EndRound();
        for (unsigned i = 0; i < mWorld->mCreatures.Size(); ++i)
        {
            ++mWorld->mCreatures[i]->mInvulnerable;
        }
        return;
    }
    struct Warning
    {
        // Points at the member itself, so setting it in the loop lasts beyond this call and keeps
        // the same warning from repeating.
        bool* flag;
        float before;
        const char* text;
        const char* script;
    };
    const Warning warnings[] = {
        {&mTenMinuteWarning, 600.0f, "%game.tenMinutesLeft%", "OnTimeRemains10"},
        {&mFiveMinuteWarning, 300.0f, "%game.fiveMinutesLeft%", "OnTimeRemains5"},
        {&mOneMinuteWarning, 60.0f, "%game.oneMinuteLeft%", "OnTimeRemains1"},
    };
    for (const Warning& warning : warnings)
    {
        if (!*warning.flag && now > mSettings.mRoundTimeLimit - warning.before)
        {
            *warning.flag = true;
            BroadcastText(warning.text);
            PlayScriptForPlayers(warning.script);
        }
    }
}

void RelicConquest::StopConquestAnimations()
{
    for (std::unique_ptr<RelicSpawnGroup>& group : mSpawnGroups)
    {
        // Groups with conquerors are the ones whose animation is stopped, so this has to run
        // before EndRound empties those lists.
        if (!group->mConquerors.empty())
        {
            group->mObject->StopAnimationByName("StartConquest");
        }
    }
}

void RelicConquest::EndRound()
{
    mActive = false;
    StopConquestAnimations();
    // The relic and conquest steps stop with the round: every channel gives
    // its counters back now.
    for (std::unique_ptr<RelicState>& relic : mRelics)
    {
        while (!relic->mPickers.empty())
        {
            RemovePicker(relic.get(), 0);
        }
    }
    for (std::unique_ptr<RelicSpawnGroup>& group : mSpawnGroups)
    {
        while (!group->mConquerors.empty())
        {
            RemoveConqueror(group.get(), 0);
        }
    }
    for (RelicConquestTeam& team : mTeams)
    {
        for (std::unique_ptr<RelicConquestMember>& member : team.mMembers)
        {
            // The flag shows that this member's disabling counters are still raised. Clearing it
            // together with the lowering prevents a second lowering.
            if (member->mState.mPicking && member->mCreature.Get() != nullptr)
            {
                ChangeDisablingCounters(member->mCreature.Get(), -1);
                member->mState.mPicking = false;
            }
        }
    }
    // Leaving -1 also makes UpdateRoundTime return early. The timer sent below ends at the current
    // time plus the same 20, so the two values must be changed together.
    mRestartCountdown = 20.0f;
    Server* server = GetGameServer();
    for (unsigned i = 0; i < mWorld->mCreatures.Size(); ++i)
    {
        Creature* creature = mWorld->mCreatures[i];
        if (creature->mIsPlayer && server != nullptr)
        {
            server->BroadcastAddTimer(creature, "relicConquest.restart", "", float(mWorld->mTime) + 20.0f);
        }
    }
}

void RelicConquest::LogWin(RelicConquestTeam* team)
{
    LogInfo("RelicConquest: team %s wins with %d relics", team->mName.GetText(), team->mCaptured);
    if (mLog == nullptr)
    {
        return;
    }
    Array<int> players;
    for (std::unique_ptr<RelicConquestMember>& member : team->mMembers)
    {
        Creature* creature = static_cast<Creature*>(mWorld->GetObject(WorldId(member->mCreatureId)));
        // Only members who are players and present in the world are listed in the event. The text
        // log line above is written even when mLog is null.
        if (creature != nullptr && creature->mIsPlayer)
        {
            players.Add(creature->mCharacterId);
        }
    }
    mLog->AddEvent(new RelicConquestWinEvent(float(mWorld->mTime), players, team->mName.GetText()));
}
