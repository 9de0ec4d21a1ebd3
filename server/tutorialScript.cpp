/*
 * Gives the step ids their effect in the server's world and draws the client's map markers.
 * SetUpStep, CleanUpStep and IsGoalReached choose by id; what one step brings in is often cleared
 * by a later one, so the order of steps in the settings matters. The relic passes from PlaceRelic
 * through UnlockRelic and StartInteraction to GiveRelic, and ends in TestDelivery. The outpost
 * goes from PlaceOutpost through StartInteraction to CompleteConquest. The player is held by
 * counters on the creature, and a hold that is raised needs its matching release. Objects are
 * found again by file name and opponents by creature name, not by stored ids.
 */
#include "creatures/action.h"
#include "creatures/animationScript.h"
#include "creatures/bonusModifier.h"
#include "creatures/controllerFactory.h"
#include "creatures/creature.h"
#include "creatures/creatureController.h"
#include "creatures/skill.h"
#include "platform/storage/storage.h"
#include "server/gameModeSupport.h"
#include "server/relic.h"
#include "server/server.h"
#include "server/tutorial.h"
#include "util/log.h"
#include "world/compoundObject.h"
#include "world/mapWindowInterface.h"
#include "world/world.h"

#include <string>

// The rows must follow the TutorialOpponent enum, which indexes this table directly. The names
// must differ from one another, because RemoveOpponent and IsGoalReached find the creatures by
// them.
const TutorialOpponentInfo kTutorialOpponents[TUTORIAL_OPPONENT_COUNT] = {
    {"TutorialWitch", "Witch", "ChannelLife,ChannelMana,PlagueOfWeakness", "Dark", 100, "attackWitchStartingPosition",
     "attackWitchStartingRotation", "attackWitchSkills"},
    {"TutorialReaver", "Reaver", "FocusAttack,Gash,BoneBlades", "Dark", 90, "useSkillsReaverStartingPosition",
     "useSkillsReaverStartingRotation", "useSkillsReaverSkills"},
    {"TutorialTemplar", "Templar", "Heal,Shield,Cure,Bash", "Light", 90, "combatTemplarStartingPosition",
     "combatTemplarStartingRotation", "combatTemplarSkills"},
    {"TutorialShadowblade", "Shadowblade", "Poison", "Dark", 90, "combatShadowbladeStartingPosition",
     "combatShadowbladeStartingRotation", "combatShadowbladeSkills"},
    {"TutorialSeeker", "Seeker", "BersekerFury,BrutalCombination", "Dark", 90, "combatSeekerStartingPosition",
     "combatSeekerStartingRotation", "combatSeekerSkills"},
};

namespace
{
// The attribute skills are shared by every class and live outside the
// class folders.
bool IsAttributeSkill(const std::string& name)
{
    // Exact case: "strength" would be looked for in the class folder.
    return name == "Agility" || name == "Constitution" || name == "Endurance" || name == "Strength" || name == "Wisdom";
}

// The counters the script holds the player by never go below zero, so a
// step that releases what an earlier one never held changes nothing.
void Release(int& counter)
{
    if (counter > 0)
    {
        --counter;
    }
}

// Ignores case, so a list entry that differs from a known skill only in case still counts as the
// same skill.
Skill* FindSkill(Creature* creature, const char* name)
{
    for (Skill* skill : creature->mSkills)
    {
        if (skill->GetName() != nullptr && String::TextEqualsNoCase(skill->GetName(), name))
        {
            return skill;
        }
    }
    return nullptr;
}

// The skills of a comma-separated list at one level. A name the catalogue
// does not know is passed over; a skill the class file gave already is
// raised to the level rather than given twice.
void GiveSkills(Creature* creature, const char* className, const char* list, int level)
{
    std::string fields = list != nullptr ? list : "";
    size_t start = 0;
    // For "Heal,Shield", 11 characters long, the first round takes "Heal" and sets start to 5; the
    // second finds no comma, takes "Shield" and sets start to 12, which ends the loop. After a
    // trailing comma start equals the size, and one more round gives an empty name that is passed
    // over.
    while (start <= fields.size())
    {
        size_t end = fields.find(',', start);
        if (end == std::string::npos)
        {
            end = fields.size();
        }
        const std::string name = fields.substr(start, end - start);
        start = end + 1;
        // Names are not trimmed, so a space after a comma would become part of the name.
        if (name.empty())
        {
            continue;
        }
        Skill* skill = CreateSkill(name.c_str());
        if (skill == nullptr)
        {
            continue;
        }
        // The creature keeps the skill it has, and the newly created one is still this function's
        // to delete.
        if (Skill* known = FindSkill(creature, name.c_str()))
        {
            delete skill;
            known->SetLevel(level);
            continue;
        }
        // For a Templar, "Heal" is read from data/skills/Templar/Heal.xml and "Strength" from
        // data/skills/Strength.xml.
        const std::string file = IsAttributeSkill(name) ? "data/skills/" + name + ".xml"
                                                        : "data/skills/" + std::string(className) + "/" + name + ".xml";
        // The skill is not in the creature's list yet, so a failure has to delete it here.
        if (!skill->LoadLevelFile(file.c_str()))
        {
            LogError("Failed to load skill levels file \"%s\"", file.c_str());
            delete skill;
            continue;
        }
        creature->mSkills.Add(skill);
        skill->Load(creature, level);
    }
}

void PlayScript(Creature* creature, const char* name)
{
    if (creature != nullptr)
    {
        creature->PlayAnimationScriptByName(name, 1.0f);
    }
}
} // namespace

// Builds the creature completely, then adds it to the world and announces it to the clients. The
// result is null when the class file does not load, so callers that use it must test it. Otherwise
// the pointer is borrowed: it is good while the world keeps the creature, and the caller must not
// release it.
Creature* Tutorial::SpawnOpponent(TutorialOpponent which)
{
    const TutorialOpponentInfo& info = kTutorialOpponents[which];
    const TutorialPlace& start = mOpponentStarts[which];
    Creature* creature = new Creature(mWorld);
    const std::string path = std::string("data/creatures/") + info.className + ".xml";
    if (!creature->Load(path.c_str()))
    {
        LogError("Tutorial: the creature file %s does not load; %s stays out", path.c_str(), info.name);
        creature->Release();
        return nullptr;
    }
    // The table's name replaces the one from the class file. Without it the later searches by name
    // would miss this creature.
    delete[] creature->mName;
    creature->mName = StringDuplicate(info.name);
    GiveSkills(creature, info.className, mOpponentSkills[which].GetText(), kOpponentSkillLevel);
    creature->RecalculateAttributes();
    creature->SetTeam(mWorld->GetTeam(info.team));
    creature->SetRotation(start.mRotation);
    creature->SetPosition(start.mPosition);
    // With its destination at its own position the creature has nowhere to walk to.
    creature->SetDestination(start.mPosition, false);
    if (info.handicap != 0)
    {
        // A handicap of 100 gives -0.5 * 100 * 0.01 = -0.5, which is half off; 90 gives -0.45. The
        // same figure lowers health and the six kinds of damage below.
        const float weaker = -0.5f * float(info.handicap) * 0.01f;
        GenericBonusModifier* handicap = new GenericBonusModifier();
        handicap->mHealthBonusPercent = weaker;
        handicap->mDamageBonusColdPercent = weaker;
        handicap->mDamageBonusFirePercent = weaker;
        handicap->mDamageBonusLightningPercent = weaker;
        handicap->mDamageBonusMagicPercent = weaker;
        handicap->mDamageBonusPoisonPercent = weaker;
        handicap->mDamageBonusPhysicalPercent = weaker;
        creature->AddBonusModifier(handicap);
        // Gives up the reference from new; from here on the modifier belongs to the creature.
        handicap->Release();
    }
    // One still update and a tiny step settle it on walkable ground.
    creature->Update(0.0f);
    Vector3 settle = creature->mPosition;
    settle.z += 0.01f;
    mWorld->MoveCreature(creature, settle, mWorld->mTimeStep);
    // The old controller is deleted before its pointer is overwritten, or it would leak.
    delete creature->mController;
    creature->mController = CreateController("Experimental", creature);
    creature->mIsBot = true;
    mWorld->AddObject(creature);
    if (Server* server = GetModeServer(mWorld))
    {
        server->SendCreateCreature(nullptr, creature);
    }
    // The world holds it now.
    creature->Release();
    return creature;
}

void Tutorial::RemoveOpponent(TutorialOpponent which)
{
    // Every one of that name: a step played again (a rejoin, a skipped
    // fight) may have brought in a second one, and none may stay behind.
    while (Creature* creature = mWorld->FindCreatureByName(kTutorialOpponents[which].name))
    {
        // The clients are told while the creature is certainly still alive; RemoveObject may drop
        // the last reference to it. The loop relies on that call to take the creature out of the
        // search by name.
        if (Server* server = GetModeServer(mWorld))
        {
            server->SendDestroyCreature(nullptr, creature);
        }
        mWorld->RemoveObject(creature);
    }
}

// The pillar is not remembered anywhere: RemovePillar finds it again by kPillarFile. If the file
// does not load, the Release at the end gives up the only reference and the step goes on without a
// marker.
void Tutorial::AddPillar(const Vector3& position, float rotation)
{
    CompoundObject* pillar = new CompoundObject(mWorld);
    if (pillar->LoadFile(kPillarFile))
    {
        pillar->mRotation = Vector3(0.0f, rotation, 0.0f);
        pillar->SetPosition(position.x, position.y, position.z);
        mWorld->AddObject(pillar);
    }
    else
    {
        LogError("Tutorial: the marker %s does not load", kPillarFile);
    }
    pillar->Release();
}

// Takes away one pillar, the first found. This suits a script in which one pillar stands at a
// time, so a new step that adds one must follow the step whose cleanup removes the last.
void Tutorial::RemovePillar()
{
    if (CompoundObject* pillar = FindObjectByFile(kPillarFile))
    {
        mWorld->RemoveObject(pillar);
    }
}

CompoundObject* Tutorial::FindObjectByFile(const char* fileName) const
{
    // A file name missing from the settings must match nothing rather than some object at random.
    if (fileName == nullptr || fileName[0] == '\0')
    {
        return nullptr;
    }
    for (WorldObject* object : mWorld->mObjects)
    {
        // The type has to be checked before the cast below, since the world's list also holds
        // creatures and other objects.
        if (object->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
        {
            continue;
        }
        CompoundObject* compound = static_cast<CompoundObject*>(object);
        if (compound->mFileName != nullptr && FileNameCompare(compound->mFileName, fileName))
        {
            return compound;
        }
    }
    return nullptr;
}

// Server only, called by StartStep. An id without a branch here changes nothing in the world and
// merely shows its text. With no player present the parts that concern the player are skipped.
void Tutorial::SetUpStep(const TutorialStep& step)
{
    Creature* player = GetPlayer();
    const String& id = step.mId;
    if (id.Equals("welcome"))
    {
        if (player != nullptr)
        {
            // This hold outlasts the step: the counter goes from 0 to 1 here and back to 0 in
            // "movement".
            ++player->mIncapacitated;
        }
    }
    else if (id.Equals("thisIsYourCharacter"))
    {
        if (player != nullptr)
        {
            AddPillar(player->mPosition, player->mRotation);
        }
    }
    else if (id.Equals("movement"))
    {
        if (player != nullptr)
        {
            // One restraint is exchanged for two others, which last until "learnAboutSkills"
            // releases them.
            Release(player->mIncapacitated);
            ++player->mSilenced;
            ++player->mExhausted;
            // Drops a destination left from before, so the player does not set off by itself once
            // released.
            player->SetDestination(player->mPosition, false);
        }
    }
    else if (id.Equals("attack"))
    {
        if (Creature* witch = SpawnOpponent(TUTORIAL_WITCH))
        {
            // A target that stands still and never fights back.
            ++witch->mIncapacitated;
            AddPillar(witch->mPosition, witch->mRotation);
        }
    }
    else if (id.Equals("learnAboutSkills"))
    {
        if (player != nullptr)
        {
            Release(player->mSilenced);
            Release(player->mExhausted);
        }
    }
    else if (id.Equals("useSkills"))
    {
        SpawnOpponent(TUTORIAL_REAVER);
    }
    else if (id.Equals("allySpawn"))
    {
        SpawnOpponent(TUTORIAL_TEMPLAR);
    }
    else if (id.Equals("combat"))
    {
        SpawnOpponent(TUTORIAL_SHADOWBLADE);
        SpawnOpponent(TUTORIAL_SEEKER);
    }
    else if (id.Equals("relic"))
    {
        PlaceRelic();
    }
    else if (id.Equals("relicUnlock"))
    {
        UnlockRelic();
    }
    else if (id.Equals("relicCarryAndReturn"))
    {
        // After a finished pickup the carrier is already set. If "relicUnlock" ended without one,
        // the relic is handed over here, as the delivery test does nothing without a carrier.
        if (mRelic->mCarrier.Get() == nullptr && player != nullptr)
        {
            GiveRelic(player, false);
        }
        if (CompoundObject* drop = FindObjectByFile(mDropPointFileName.GetText()))
        {
            // Uses the place of the object itself, so there is no marker if the drop point did not
            // load.
            AddPillar(drop->mPosition, 0.0f);
        }
    }
    else if (id.Equals("outpost"))
    {
        PlaceOutpost();
    }
}

// Opponents outlive the step that spawned them. IsGoalReached must still find the dead creature by
// name, so removal waits for the matching "Completed" step; the Templar stays from "allySpawn" to
// the end of "combatCompleted".
void Tutorial::CleanUpStep(const TutorialStep& step)
{
    const String& id = step.mId;
    // The pillar cleared at the end of "relicUnlock" is the one PlaceRelic put up in the step
    // "relic".
    if (id.Equals("thisIsYourCharacter") || id.Equals("attack") || id.Equals("relicUnlock"))
    {
        RemovePillar();
    }
    else if (id.Equals("relicCarryAndReturn"))
    {
        RemovePillar();
        // Finishes the delivery if the step ends with the relic still being carried. After a
        // normal delivery the carrier is already null and this does nothing.
        TestDelivery(true);
    }
    else if (id.Equals("attackCompleted"))
    {
        RemoveOpponent(TUTORIAL_WITCH);
    }
    else if (id.Equals("useSkillsCompleted"))
    {
        RemoveOpponent(TUTORIAL_REAVER);
    }
    else if (id.Equals("combatCompleted"))
    {
        RemoveOpponent(TUTORIAL_SHADOWBLADE);
        RemoveOpponent(TUTORIAL_SEEKER);
        RemoveOpponent(TUTORIAL_TEMPLAR);
    }
    else if (id.Equals("relicCaptured"))
    {
        // Three objects go here: the relic that was left picked empty, the drop point, and the
        // captured relic lying on it.
        if (CompoundObject* relic = FindObjectByFile(mRelic->mCompoundObjectFileName.GetText()))
        {
            mWorld->RemoveObject(relic);
        }
        if (CompoundObject* drop = FindObjectByFile(mDropPointFileName.GetText()))
        {
            mWorld->RemoveObject(drop);
        }
        if (CompoundObject* ground = mRelic->mGroundObject.Get())
        {
            mWorld->RemoveObject(ground);
        }
        mRelic->mGroundObject = nullptr;
    }
    else if (id.Equals("outpost"))
    {
        // Makes the outpost conquered even when the step was left early, so "outpostConquered"
        // finds it in that state.
        CompleteConquest();
        RemovePillar();
    }
    else if (id.Equals("outpostConquered"))
    {
        if (CompoundObject* outpost = FindObjectByFile(mOutpostFileName.GetText()))
        {
            mWorld->RemoveObject(outpost);
        }
    }
}

bool Tutorial::IsGoalReached(const TutorialStep& step)
{
    auto beaten = [this](TutorialOpponent which)
    {
        Creature* creature = mWorld->FindCreatureByName(kTutorialOpponents[which].name);
        // A creature that is not there does not count as beaten, so a failed spawn cannot pass for
        // a victory.
        return creature != nullptr && !creature->IsAlive();
    };
    if (step.mId.Equals("attack"))
    {
        return beaten(TUTORIAL_WITCH);
    }
    if (step.mId.Equals("useSkills"))
    {
        return beaten(TUTORIAL_REAVER);
    }
    if (step.mId.Equals("combat"))
    {
        // Both must be found dead in the same check; the order in which they fell does not matter.
        return beaten(TUTORIAL_SHADOWBLADE) && beaten(TUTORIAL_SEEKER);
    }
    // Other steps go on through the box's button, a timer or the delivery of the relic.
    return false;
}

// Places the relic and the drop point independently: if one file does not load, the other object
// still appears.
void Tutorial::PlaceRelic()
{
    Creature* player = GetPlayer();
    CompoundObject* relic = new CompoundObject(mWorld);
    if (relic->LoadFile(mRelic->mCompoundObjectFileName.GetText()))
    {
        relic->SetPosition(mRelicPosition.x, mRelicPosition.y, mRelicPosition.z);
        mWorld->AddObject(relic);
        // Set only once the object has loaded. StartInteraction asks for it, so a relic that is
        // not standing cannot start a pickup.
        mRelic->mLockedObject = relic;
        relic->StartAnimationByName("RelicLocked", Now());
        AddPillar(relic->mPosition, 0.0f);
        if (player != nullptr)
        {
            // Closed to the player while locked; UnlockRelic opens it again.
            player->SetInteractivity(relic, false);
        }
    }
    else
    {
        LogError("Tutorial: the relic object %s does not load", mRelic->mCompoundObjectFileName.GetText());
    }
    // The world and mLockedObject keep a loaded relic; a failed one goes with this last reference.
    relic->Release();

    CompoundObject* drop = new CompoundObject(mWorld);
    if (drop->LoadFile(mDropPointFileName.GetText()))
    {
        drop->SetPosition(mDropPointPosition.x, mDropPointPosition.y, mDropPointPosition.z);
        mWorld->AddObject(drop);
        if (player != nullptr)
        {
            // Closed until GiveRelic opens it to the carrier.
            player->SetInteractivity(drop, false);
        }
    }
    else
    {
        LogError("Tutorial: the drop point %s does not load", mDropPointFileName.GetText());
    }
    drop->Release();
}

void Tutorial::UnlockRelic()
{
    CompoundObject* relic = FindObjectByFile(mRelic->mCompoundObjectFileName.GetText());
    if (relic == nullptr)
    {
        return;
    }
    relic->StartAnimationByName("RelicUnlock", Now());
    // Started together with the unlocking animation. GiveRelic later stops this one by name when
    // the relic is taken.
    relic->StartAnimationByName("RelicUnlocked", Now());
    relic->StopAnimationByName("RelicLocked");
    if (Creature* player = GetPlayer())
    {
        PlayScript(player, "OnRelicUnlock");
        player->SetInteractivity(relic, true);
    }
}

// Starts the timed pickup or conquest; Update counts it down and finishes it. The answer is true
// in every case, so an interaction that does not fit the current step passes without effect.
bool Tutorial::StartInteraction(Creature* creature, CompoundObject* object)
{
    if (!IsServerWorld() || !mAvailable || creature == nullptr || object == nullptr || creature != GetPlayer())
    {
        return true;
    }
    // Each channel runs once at a time and only in its own step: a second
    // start would hold the player twice and release it once.
    if (IsCurrentStep("relicUnlock") && mPickupTimer == -1.0f && mRelic->mLockedObject.Get() != nullptr &&
        object == FindObjectByFile(mRelic->mCompoundObjectFileName.GetText()))
    {
        // The counter goes from 0 to 1 here. It is released once, either by GiveRelic when the
        // three seconds are over or by OnTerminateAction if the pickup is broken off.
        ++creature->mIncapacitated;
        PlayScript(creature, "RelicPickup");
        mPickupTimer = kPickupSeconds;
    }
    else if (IsCurrentStep("outpost") && mConquestTimer == -1.0f &&
             object == FindObjectByFile(mOutpostFileName.GetText()))
    {
        object->StartAnimationByName("StartConquest", Now());
        PlayScript(creature, "SpawnPointConquest");
        // CompleteConquest releases this hold after ten seconds. OnTerminateAction does not touch
        // it, as that method acts only in "relicUnlock".
        ++creature->mIncapacitated;
        mConquestTimer = kConquestSeconds;
    }
    return true;
}

bool Tutorial::OnTerminateAction(Creature* creature, Action* action)
{
    // Only the player's own pickup is broken off, and only while it runs.
    if (creature == nullptr || creature != GetPlayer() || action == nullptr ||
        !String::TextEquals(action->GetName(), "Interact") || !IsCurrentStep("relicUnlock") || mPickupTimer == -1.0f)
    {
        return true;
    }
    // Undoes what StartInteraction did. With the timer back at -1 the player can try again, and
    // the new pickup lasts the full three seconds.
    Release(creature->mIncapacitated);
    creature->StopAnimationScript("RelicPickup");
    mPickupTimer = -1.0f;
    return true;
}

// Called when the pickup's timer runs out, or by the carry step when nobody has the relic yet. The
// creature must not be null.
void Tutorial::GiveRelic(Creature* creature, bool held)
{
    TutorialRelic& relic = *mRelic;
    mPickupTimer = -1.0f;
    relic.mCarrier = creature;
    if (CompoundObject* locked = relic.mLockedObject.Get())
    {
        // The emptied object must not be picked up a second time.
        creature->SetInteractivity(locked, false);
        locked->StartAnimationByName("RelicPickedUp", Now());
        locked->StopAnimationByName("RelicUnlocked");
        // The object stays in the world, picked empty.
        relic.mLockedObject = nullptr;
    }
    if (CompoundObject* drop = FindObjectByFile(mDropPointFileName.GetText()))
    {
        // The delivery itself does not wait for an interaction: Update tests the distance to the
        // drop point.
        creature->SetInteractivity(drop, true);
    }
    creature->StopAnimationScript("RelicPickup");
    PlayScript(creature, "RelicPickedUp");
    if (AnimationScript* carry = creature->GetAnimationScript(relic.mAnimationScriptName.GetText(), true))
    {
        creature->PlayAnimationScript(carry, 1.0f);
    }
    // TestDelivery must remove this same modifier object again, or the bonuses would outlast the
    // carrying.
    creature->AddBonusModifier(relic.mCarrierBonuses);
    AttachCarrierEffect(creature);
    // Null on a first pickup, since only PlaceRelicObject sets it.
    if (CompoundObject* ground = relic.mGroundObject.Get())
    {
        mWorld->RemoveObject(ground);
        relic.mGroundObject = nullptr;
    }
    if (held)
    {
        Release(creature->mIncapacitated);
    }
}

// Creates the relic's power on the first call and keeps it in mKind; while it exists, later calls
// only move it to the new holder. Without a carrierEffect element the relic is carried with its
// bonuses alone.
void Tutorial::AttachCarrierEffect(WorldObject* holder)
{
    TutorialRelic& relic = *mRelic;
    if (relic.mCarrierEffect == nullptr)
    {
        return;
    }
    if (Relic* kind = relic.mKind.Get())
    {
        kind->SetCarrierOrGround(holder);
        return;
    }
    const char* id = relic.mCarrierEffect->GetAttribute("id");
    Relic* created = CreateRelicKind(id, mWorld, holder);
    if (created == nullptr)
    {
        LogError("Relic \"%s\" referenced for relic \"%s\" doesn't exist", id, relic.mName.GetText());
        return;
    }
    if (created->LoadSettings(*relic.mCarrierEffect))
    {
        // Kept and added to the world only once its settings have loaded. Otherwise the Release
        // below gives up the only reference.
        relic.mKind = created;
        mWorld->AddObject(created);
    }
    else
    {
        LogError("Relic \"%s\" referenced for relic \"%s\" failed to load settings from configuration node", id,
                 relic.mName.GetText());
    }
    created->Release();
}

void Tutorial::TestDelivery(bool forced)
{
    TutorialRelic& relic = *mRelic;
    // A counted copy, because relic.mCarrier is cleared below while the creature is still needed
    // to the end of the method.
    SmartPointer<Creature> carrier = relic.mCarrier;
    CompoundObject* drop = FindObjectByFile(mDropPointFileName.GetText());
    if (carrier.Get() == nullptr || drop == nullptr)
    {
        return;
    }
    // The limit itself is still too far: a distance of 2.5 returns here, 2.4 captures.
    if (!forced && RelicDistance(carrier->mPosition, drop->mPosition) >= kDeliveryDistance)
    {
        return;
    }
    // Must be cleared before NextStep. The step's cleanup calls this method again with forced set,
    // and the missing carrier makes that call return at once.
    relic.mCarrier = nullptr;
    // Set before PlaceRelicObject, which chooses the captured object's file by it.
    relic.mCaptureTarget = drop;
    if (Relic* kind = relic.mKind.Get())
    {
        mWorld->RemoveObject(kind);
        relic.mKind = nullptr;
    }
    PlaceRelicObject(drop->mPosition, 0.0f);
    if (CompoundObject* ground = relic.mGroundObject.Get())
    {
        carrier->SetInteractivity(ground, false);
    }
    carrier->StopAnimationScript(relic.mAnimationScriptName.GetText());
    carrier->RemoveBonusModifier(relic.mCarrierBonuses);
    // A forced delivery comes from CleanUpStep while the script is already leaving the step.
    // Advancing here as well would skip a step.
    if (!forced)
    {
        PlayScript(carrier.Get(), "RelicCapture");
        NextStep();
    }
}

// Loads the new object before removing the previous one, so a file that fails to load leaves the
// old object standing.
void Tutorial::PlaceRelicObject(const Vector3& position, float rotation)
{
    TutorialRelic& relic = *mRelic;
    const String& file = relic.mCaptureTarget.Get() != nullptr ? relic.mCapturedCompoundObjectFileName
                                                               : relic.mDroppedCompoundObjectFileName;
    CompoundObject* object = new CompoundObject(mWorld);
    if (!object->LoadFile(file.GetText()))
    {
        LogError("Tutorial: the relic object %s does not load", file.GetText());
        object->Release();
        return;
    }
    // It rests where it is put, on the drop point's stone.
    object->mPositionLocked = true;
    object->mRotation = Vector3(0.0f, rotation, 0.0f);
    object->SetPosition(position.x, position.y, position.z);
    // The pointer can outlive the object's stay in the world, so removal is asked for only while
    // it is still in it.
    if (CompoundObject* previous = relic.mGroundObject.Get(); previous != nullptr && previous->mInWorld)
    {
        mWorld->RemoveObject(previous);
    }
    relic.mGroundObject = object;
    mWorld->AddObject(object);
    object->Release();
}

// The pillar goes when the step "outpost" ends, but the outpost itself stays until
// "outpostConquered" has ended.
void Tutorial::PlaceOutpost()
{
    CompoundObject* outpost = new CompoundObject(mWorld);
    if (outpost->LoadFile(mOutpostFileName.GetText()))
    {
        outpost->mRotation = Vector3(0.0f, mOutpost.mRotation, 0.0f);
        outpost->SetPosition(mOutpost.mPosition.x, mOutpost.mPosition.y, mOutpost.mPosition.z);
        mWorld->AddObject(outpost);
        AddPillar(outpost->mPosition, 0.0f);
    }
    else
    {
        LogError("Tutorial: the outpost %s does not load", mOutpostFileName.GetText());
    }
    outpost->Release();
}

// Runs when the countdown ends and again when the step is cleaned up, so it must bear being called
// twice. It also serves a step that was left before a conquest began.
void Tutorial::CompleteConquest()
{
    CompoundObject* outpost = FindObjectByFile(mOutpostFileName.GetText());
    if (outpost == nullptr)
    {
        return;
    }
    // Read before the timer is cleared, because the timer is the only record that the player is
    // being held.
    const bool held = mConquestTimer != -1.0f;
    mConquestTimer = -1.0f;
    if (Creature* player = GetPlayer())
    {
        // Only a conquest that ran holds the player.
        if (held)
        {
            Release(player->mIncapacitated);
        }
        player->StopAnimationScript("SpawnPointConquest");
    }
    outpost->StopAnimationByName("StartConquest");
    outpost->StartAnimationByName("ConqueredByLight", Now());
}

void Tutorial::DrawMapMarkers(MapWindowInterface* mapWindow)
{
    // The relic is null when the settings were not usable, and its file name is needed just below.
    if (mapWindow == nullptr || mWorld == nullptr || mWorld->mMode != World::kClient || mRelic == nullptr)
    {
        return;
    }
    constexpr uint32_t kWhite = 0xFFFFFFFF;
    CompoundObject* relic = FindObjectByFile(mRelic->mCompoundObjectFileName.GetText());
    // The emptied relic stays in the world after the pickup, so its running animation is what
    // shows that there is nothing left to mark.
    if (relic != nullptr && !relic->IsAnimationRunning("RelicPickedUp"))
    {
        const Vector3& at = relic->mPosition;
        mapWindow->AddPing(at.x, at.y, at.z, &mMapIcons[0], 24.0f, 0.5f, kWhite, nullptr, mRelicLabel.GetText());
    }
    if (CompoundObject* drop = FindObjectByFile(mDropPointFileName.GetText()))
    {
        const Vector3& at = drop->mPosition;
        mapWindow->AddPing(at.x, at.y, at.z, &mMapIcons[1], 24.0f, 0.5f, kWhite, nullptr, mDropPointLabel.GetText());
    }
    if (CompoundObject* outpost = FindObjectByFile(mOutpostFileName.GetText()))
    {
        const Vector3& at = outpost->mPosition;
        const char* label = outpost->mName != nullptr ? outpost->mName : "";
        // The client's current step decides the icon: a conquered outpost gets two pings at one
        // place, otherwise a single one.
        if (IsCurrentStep("outpostConquered"))
        {
            mapWindow->AddPing(at.x, at.y, at.z, &mMapIcons[3], 24.0f, 0.5f, kWhite, nullptr, label);
            mapWindow->AddPing(at.x, at.y, at.z, &mMapIcons[4], 24.0f, 0.6f, kWhite, nullptr, label);
        }
        else
        {
            mapWindow->AddPing(at.x, at.y, at.z, &mMapIcons[2], 24.0f, 0.5f, kWhite, nullptr, label);
        }
    }
}
