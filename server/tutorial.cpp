/*
 * Runs a scripted lesson, step by step, in both the server's and the client's world. LoadSettings
 * fills the step list from the settings document and makes the first step current. On the server,
 * Update and the client's button message lead to NextStep, which ends the current step, moves on
 * in file order and starts the following one. StartStep sends the step's id, and the client looks
 * that id up in its own step list to fill the box. The world changes behind a step happen on the
 * server alone. mCurrentStep and the two countdown timers are the state that ties the methods
 * together.
 */
#include "server/tutorial.h"

#include "app/language.h"
#include "creatures/bonusModifier.h"
#include "creatures/creature.h"
#include "platform/net/netPacket.h"
#include "server/cantBeKilledActionModifier.h"
#include "server/gameModeSupport.h"
#include "server/guiPixelRegion.h"
#include "server/guiTutorialBoxInterface.h"
#include "server/packetType.h"
#include "server/relic.h"
#include "server/server.h"
#include "util/log.h"
#include "world/world.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Both hooks may stay null. SetUpBox then leaves mOverlay null, and a client's NextStep clears its
// step without sending anything.
GUITutorialBoxInterface* (*gCreateGUITutorialBox)(const char* name) = nullptr;
void (*gSendTutorialMessage)(NetPacket& packet) = nullptr;

namespace
{
// Pi divided by 180: a setting of 90 degrees becomes about 1.5708 radians.
constexpr float kDegreesToRadians = 0.017453292f;

// The map icons' corners in the interface texture, in the order of
// Tutorial::mMapIcons; each is 24 pixels square.
const GUIPixelRegion kMapIconPixels[5] = {
    {206, 528, 24, 24}, {332, 560, 24, 24}, {303, 528, 24, 24}, {303, 592, 24, 24}, {303, 624, 24, 24},
};

float ReadDegrees(XMLNode* node, const char* key)
{
    // A value that is not finite, or overflows, would spoil every rotation worked out from it, so
    // it reads as facing 0 instead.
    const float radians = node->GetAttributeFloat(key) * kDegreesToRadians;
    return std::isfinite(radians) ? radians : 0.0f;
}

XMLNode* FirstElement(XMLDocument& document, const char* name)
{
    XMLNodeList* list = document.GetChildren(name);
    return list->Length() > 0 ? list->Get(0) : nullptr;
}
} // namespace

// Splits at commas and takes the first field as x and the second as z: "12.5,-3" gives (12.5, 0,
// -3). Null is read like an empty text, which has no fields and so gives the origin.
Vector3 ParseTutorialPosition(const char* text)
{
    std::vector<std::string> fields;
    std::string field;
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c)
    {
        if (*c == ',')
        {
            // A comma closes a field even when it is empty, so ",5" counts as two fields. At the
            // end of the text only a non-empty field is added: "5," has one field and reads as the
            // origin, while "1,2," still has two and is accepted.
            fields.push_back(field);
            field.clear();
        }
        else
        {
            field += *c;
        }
    }
    // A trailing separator adds no empty last field.
    if (!field.empty())
    {
        fields.push_back(field);
    }
    if (fields.size() != 2)
    {
        return Vector3(0.0f, 0.0f, 0.0f);
    }
    const float x = float(StringToFloat(fields[0].c_str()));
    const float z = float(StringToFloat(fields[1].c_str()));
    // A number too large for a float is no place either.
    if (!std::isfinite(x) || !std::isfinite(z))
    {
        return Vector3(0.0f, 0.0f, 0.0f);
    }
    return Vector3(x, 0.0f, z);
}

// The modifier is made even if the settings describe no bonuses, so GiveRelic and TestDelivery can
// use it without a null test.
TutorialRelic::TutorialRelic() : mCarrierBonuses(new GenericBonusModifier()), mCarrierEffect(nullptr) {}

TutorialRelic::~TutorialRelic()
{
    mCarrierBonuses->Release();
}

// The value -1 in a timer means "not running" and is compared exactly, so a stopped timer must be
// set to -1 and not merely to something negative. The settings are loaded on the client too, since
// the server sends only a step's id and the texts come from the client's own list.
Tutorial::Tutorial(World* world)
    : GameMode(world, "Tutorial"), mOverlay(nullptr), mAutoNextTimer(-1.0f), mConquestTimer(-1.0f), mPickupTimer(-1.0f),
      mCurrentStep(nullptr), mRelic(nullptr), mCantBeKilledModifier(nullptr), mAvailable(false)
{
    mDropPointLabel.Set(Language::Translate("rc.dropPoint"));
    mRelicLabel.Set(Language::Translate("rc.relic"));
    if (world != nullptr && world->mMode == World::kClient)
    {
        SetUpBox();
    }
    LoadSettings();
}

Tutorial::~Tutorial()
{
    if (mOverlay != nullptr)
    {
        mOverlay->Destroy();
        mOverlay = nullptr;
    }
    for (TutorialStep* step : mSteps)
    {
        delete step;
    }
    mSteps.Clear();
    // The relic holds a pointer into mSettings. As a member, mSettings is destroyed only after
    // this body has run, so the pointer stays good until here.
    delete mRelic;
    if (mCantBeKilledModifier != nullptr)
    {
        mCantBeKilledModifier->Release();
    }
}

void Tutorial::SetUpBox()
{
    if (gCreateGUITutorialBox == nullptr)
    {
        return;
    }
    mOverlay = gCreateGUITutorialBox("Tutorial");
    if (mOverlay == nullptr)
    {
        return;
    }
    // The box points back at this mode, which is why the destructor destroys the box before
    // anything else.
    mOverlay->mMode = this;
    mOverlay->mTextureFile = kGameGUITexture;
    for (unsigned i = 0; i < 5; ++i)
    {
        mMapIcons[i].mTexture = mOverlay->mTexture;
        mMapIcons[i].SetPixels(kMapIconPixels[i].x, kMapIconPixels[i].y, kMapIconPixels[i].width,
                               kMapIconPixels[i].height);
    }
}

// mAvailable is set at the very end, so an early return leaves the mode unavailable with
// mCurrentStep null. Update and StartStep both do nothing in that state.
void Tutorial::LoadSettings()
{
    if (!mSettings.Load(kSettingsFile))
    {
        LogError("Tutorial: %s was not found or does not parse, game mode unavailable", kSettingsFile);
        return;
    }
    // The document stands for its root element.
    XMLNode* root = &mSettings;
    mDropPointFileName.Set(root->GetAttribute("dropPointFileName"));
    mOutpostFileName.Set(root->GetAttribute("outpostFileName"));
    mPlayerStart.mPosition = ParseTutorialPosition(root->GetAttribute("playerStartingPosition"));
    mPlayerStart.mRotation = ReadDegrees(root, "playerStartingRotation");
    // The loop index is the TutorialOpponent value, so starts, skills and table rows share one
    // order. The table's skills stand in only when the attribute is absent; an attribute that is
    // present but empty gives the opponent no extra skills.
    for (int i = 0; i < TUTORIAL_OPPONENT_COUNT; ++i)
    {
        const TutorialOpponentInfo& info = kTutorialOpponents[i];
        mOpponentStarts[i].mPosition = ParseTutorialPosition(root->GetAttribute(info.positionKey));
        mOpponentStarts[i].mRotation = ReadDegrees(root, info.rotationKey);
        mOpponentSkills[i].Set(root->AttributeExists(info.skillsKey) ? root->GetAttribute(info.skillsKey)
                                                                     : info.skills);
    }
    mRelicPosition = ParseTutorialPosition(root->GetAttribute("relicPosition"));
    mDropPointPosition = ParseTutorialPosition(root->GetAttribute("dropPointPosition"));
    mOutpost.mPosition = ParseTutorialPosition(root->GetAttribute("outpostPosition"));
    mOutpost.mRotation = ReadDegrees(root, "outpostRotation");

    XMLNodeList* steps = mSettings.GetChildren("step");
    for (int i = 0; i < steps->Length(); ++i)
    {
        XMLNode* element = steps->Get(i);
        TutorialStep* step = new TutorialStep();
        step->mId.Set(element->GetAttribute("id"));
        step->mAutoNextStepTime = element->GetAttributeFloat("autoNextStepTime");
        step->mBigText.Set(element->GetAttribute("bigText"));
        step->mCanContinue = element->GetAttributeBool("canContinue");
        step->mCanSkip = element->GetAttributeBool("canSkip");
        step->mSample.Set(element->GetAttribute("sample"));
        step->mSmallText.Set(element->GetAttribute("smallText"));
        step->mBoxPosition.Set(element->AttributeExists("boxPosition") ? element->GetAttribute("boxPosition")
                                                                       : "bottom");
        mSteps.Add(step);
    }

    XMLNode* relic = FirstElement(mSettings, "relic");
    if (mSteps.IsEmpty() || relic == nullptr)
    {
        LogError("Tutorial: %s has %s, game mode unavailable", kSettingsFile,
                 mSteps.IsEmpty() ? "no steps" : "no relic");
        return;
    }
    // Made only after both checks above, so on the server a current step implies that mRelic
    // exists. The step methods rely on this and use mRelic untested.
    mRelic = new TutorialRelic();
    mRelic->mName.Set(relic->GetAttribute("name"));
    mRelic->mAnimationScriptName.Set(relic->GetAttribute("animationScriptName"));
    mRelic->mCompoundObjectFileName.Set(relic->GetAttribute("compoundObjectFileName"));
    mRelic->mDroppedCompoundObjectFileName.Set(relic->GetAttribute("droppedCompoundObjectFileName"));
    mRelic->mCapturedCompoundObjectFileName.Set(relic->GetAttribute("capturedCompoundObjectFileName"));
    XMLNodeList* effects = relic->GetChildren("carrierEffect");
    mRelic->mCarrierEffect = effects->Length() > 0 ? effects->Get(0) : nullptr;
    if (XMLNode* bonuses = FirstElement(mSettings, "carrierBonuses"))
    {
        mRelic->mCarrierBonuses->Load(*bonuses);
    }
    // Current but not yet started: the server sets this step up when the player joins.
    mCurrentStep = mSteps[0];
    mAvailable = true;
}

// A null world gives false, so code that has passed this test may use mWorld directly.
bool Tutorial::IsServerWorld() const
{
    return mWorld != nullptr && mWorld->mMode == World::kServer;
}

float Tutorial::Now() const
{
    return mWorld != nullptr ? float(mWorld->mTime) : 0.0f;
}

bool Tutorial::IsCurrentStep(const char* id) const
{
    return mCurrentStep != nullptr && mCurrentStep->mId.Equals(id);
}

// Ids should be unique in the settings. Of two steps with the same id this finds the first,
// whereas the server's NextStep walks the list by pointer.
TutorialStep* Tutorial::FindStep(const char* id) const
{
    for (TutorialStep* step : mSteps)
    {
        if (step->mId.Equals(id))
        {
            return step;
        }
    }
    return nullptr;
}

// Uses mWorld untested, so callers must have made sure there is a world. A removal time of -1
// marks a creature that is not leaving.
Creature* Tutorial::GetPlayer() const
{
    for (Creature* creature : mWorld->mCreatures)
    {
        // A player who left stays listed for a while, marked for removal.
        if (creature->mIsPlayer && creature->mRemovedTime == -1.0f)
        {
            return creature;
        }
    }
    return nullptr;
}

void Tutorial::StartStep(TutorialStep* step)
{
    if (step == nullptr || mWorld == nullptr)
    {
        return;
    }
    if (mWorld->mMode == World::kClient)
    {
        if (mOverlay != nullptr)
        {
            // A step that allows both shows "continue"; "skip" is offered only where continuing is
            // not allowed.
            mOverlay->SetButton(step->mCanContinue ? "continue" : step->mCanSkip ? "skip" : "");
            mOverlay->SetText(step->mSmallText.GetText(), step->mBigText.GetText(), step->mBoxPosition.GetText());
        }
        return;
    }
    if (!IsServerWorld())
    {
        return;
    }
    // If no server is found only the message is left out; the step is still set up in the world.
    if (Server* server = GetModeServer(mWorld))
    {
        BeginModeMessage(server, kStepMessage).WriteString(step->mId.GetText());
        SendModeMessage(server, nullptr, kStepMessageFlags);
    }
    SetUpStep(*step);
}

void Tutorial::EndStep(TutorialStep* step)
{
    mAutoNextTimer = -1.0f;
    if (step != nullptr && IsServerWorld())
    {
        CleanUpStep(*step);
    }
}

void Tutorial::NextStep()
{
    if (mCurrentStep == nullptr || mWorld == nullptr)
    {
        return;
    }
    if (mWorld->mMode == World::kClient)
    {
        // The pointer is kept because the id is still needed after EndStep. With mCurrentStep null
        // a second press returns at the top, so one shown step sends at most one message until the
        // server names the next.
        TutorialStep* step = mCurrentStep;
        EndStep(step);
        NetPacket packet(PACKET_GAME_MODE);
        packet.WriteUInt8(kNextStepMessage);
        packet.WriteString(step->mId.GetText());
        if (gSendTutorialMessage != nullptr)
        {
            gSendTutorialMessage(packet);
        }
        mCurrentStep = nullptr;
        return;
    }
    if (!IsServerWorld())
    {
        return;
    }
    unsigned index = 0;
    while (index < mSteps.Size() && mSteps[index] != mCurrentStep)
    {
        ++index;
    }
    // Adding to the index avoids subtracting from an unsigned size. With three steps, index 1
    // gives 2 and moves on, while index 2 gives 3 and asks for the end. A current step that is not
    // in the list ends the search at the size and is treated like the last one.
    if (index + 1 >= mSteps.Size())
    {
        // The last step stays; every further advance asks again.
        if (Server* server = GetModeServer(mWorld))
        {
            server->RequestEndOfGame();
        }
        return;
    }
    // The old step must be cleaned up before the next is set up. RemovePillar takes the first
    // pillar it finds, so in the reverse order it could take away the new step's marker.
    EndStep(mCurrentStep);
    mCurrentStep = mSteps[index + 1];
    StartStep(mCurrentStep);
}

// Each part below may advance the script, and the parts after it then look at the new step. One
// update can therefore pass more than one step.
void Tutorial::Update(float dt)
{
    if (!IsServerWorld() || !mAvailable)
    {
        return;
    }
    if (IsCurrentStep("relicCarryAndReturn"))
    {
        TestDelivery(false);
    }
    if (mPickupTimer != -1.0f)
    {
        mPickupTimer -= dt;
        // The test is strictly below zero: with updates of one second, 3 runs through 2, 1 and 0
        // and finishes on the fourth update, at -1.
        if (mPickupTimer < 0.0f)
        {
            Creature* player = GetPlayer();
            // With no player present the script still advances; the carry step hands the relic
            // over itself when it finds no carrier.
            if (player != nullptr)
            {
                GiveRelic(player, true);
            }
            mPickupTimer = -1.0f;
            NextStep();
        }
    }
    if (mConquestTimer != -1.0f)
    {
        mConquestTimer -= dt;
        if (mConquestTimer < 0.0f)
        {
            // This frees the player and stops the timer. The NextStep that follows cleans up the
            // outpost step and so calls CompleteConquest again, which then sees a stopped timer
            // and releases nothing twice.
            CompleteConquest();
            NextStep();
        }
    }
    if (mCurrentStep != nullptr && IsGoalReached(*mCurrentStep))
    {
        NextStep();
    }
}

void Tutorial::OnPlayerJoin(Creature* creature)
{
    if (!IsServerWorld() || creature == nullptr)
    {
        return;
    }
    // The script acts on the first player; a second one joining does not
    // set the running step up again.
    if (creature == GetPlayer())
    {
        StartStep(mCurrentStep);
    }
    OnSpawn(creature);
    PlaceCreature(this, creature, true);
    if (mCantBeKilledModifier != nullptr)
    {
        mCantBeKilledModifier->Release();
    }
    mCantBeKilledModifier = new CantBeKilledActionModifier("CantBeKilledActionModifier");
    creature->AddActionModifier(mCantBeKilledModifier);
}

// Rewinds the script, so the next player to join begins with the first step.
void Tutorial::OnPlayerLeave(Creature* creature)
{
    if (!IsServerWorld() || creature == nullptr)
    {
        return;
    }
    if (mCantBeKilledModifier != nullptr)
    {
        // The removal needs the pointer, so it comes before the mode gives up its reference.
        creature->RemoveActionModifier(mCantBeKilledModifier);
        mCantBeKilledModifier->Release();
        mCantBeKilledModifier = nullptr;
    }
    // An unavailable mode may have no steps at all, so mSteps[0] below must not be reached.
    if (!IsHumanPlayer(creature) || !mAvailable)
    {
        return;
    }
    if (mCurrentStep != nullptr)
    {
        // Runs before the timers are cleared: CompleteConquest reads mConquestTimer to know
        // whether the player is being held.
        EndStep(mCurrentStep);
    }
    // Timers of the one who left hold nobody now.
    mPickupTimer = -1.0f;
    mConquestTimer = -1.0f;
    // Only made current here; OnPlayerJoin starts it.
    mCurrentStep = mSteps[0];
}

// Deaths need no handling here, since IsGoalReached looks at the opponents on each server update.
void Tutorial::OnCreatureKilled(Creature*, Creature*, Action*) {}

bool Tutorial::CanUseAction(Creature*, Action*)
{
    return true;
}

void Tutorial::OnCreatureRevived(Creature*, Creature*) {}

// Leaves the timers alone. A running pickup is broken off in OnTerminateAction instead.
bool Tutorial::CancelInteraction(Creature*)
{
    return true;
}

// The creature is ignored: whoever asks gets the player's start. Both output pointers must be
// valid.
void Tutorial::GetStartingPosition(Creature*, Vector3* position, float* rotation)
{
    *position = mPlayerStart.mPosition;
    *rotation = mPlayerStart.mRotation;
}

void Tutorial::OnSpawn(Creature* creature)
{
    PlayOnSpawn(creature);
}

// The message types are one-way: the server accepts only kNextStepMessage from a player who has a
// creature, and a client only kStepMessage.
void Tutorial::HandlePacket(NetPlayer* sender, NetPacket* packet)
{
    if (mWorld == nullptr || packet == nullptr)
    {
        return;
    }
    if (IsServerWorld())
    {
        if (packet->GetType() != kNextStepMessage || sender == nullptr)
        {
            return;
        }
        Server* server = GetModeServer(mWorld);
        if (server == nullptr || server->FindCreatureOfPlayer(sender) == nullptr)
        {
            return;
        }
        const char* id = packet->ReadString();
        if (!ReadToEnd(*packet))
        {
            // The limit applies to the log line alone; the message is dropped either way.
            if (server->MayLogClientLine())
            {
                LogWarning("Tutorial: a malformed next-step message was dropped");
            }
            return;
        }
        // Only the box's button goes on, and only from the step the client
        // shows: a press that crossed a step the server began meanwhile
        // must not skip that one too.
        if (mCurrentStep == nullptr || !(mCurrentStep->mCanContinue || mCurrentStep->mCanSkip) ||
            !mCurrentStep->mId.Equals(id))
        {
            return;
        }
        NextStep();
        return;
    }
    if (mWorld->mMode != World::kClient || packet->GetType() != kStepMessage)
    {
        return;
    }
    const char* id = packet->ReadString();
    if (!ReadToEnd(*packet))
    {
        LogWarning("Tutorial: a malformed step message was dropped");
        return;
    }
    // Still set when the server advanced by itself, for example after a kill. After a press of the
    // button it is already null.
    if (mCurrentStep != nullptr)
    {
        EndStep(mCurrentStep);
        mCurrentStep = nullptr;
    }
    // An id missing from the client's settings gives null. StartStep then returns at once and the
    // box keeps what it showed last.
    mCurrentStep = FindStep(id);
    StartStep(mCurrentStep);
}

void Tutorial::ShowOverlay() {}

void Tutorial::HideOverlay() {}
