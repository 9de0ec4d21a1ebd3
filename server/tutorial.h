#pragma once

#include "creatures/creature.h"
#include "graphics/textureRect.h"
#include "server/relic.h"
#include "util/array.h"
#include "util/math/vector3.h"
#include "util/sharedObject.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/compoundObject.h"
#include "world/gameMode.h"

#include <cstdint>

class CantBeKilledActionModifier;
class GenericBonusModifier;
class GUITutorialBoxInterface;

// One step of the tutorial as the settings give it: what the box shows,
// which button it offers, and the id that names what the step sets up.
struct TutorialStep
{
    String mId;
    // Read and kept; no step goes on by itself after a time.
    float mAutoNextStepTime = 0.0f;
    bool mCanContinue = false;
    bool mCanSkip = false;
    // Read and kept; nothing is played.
    String mSample;
    // Language keys of the box's upper and lower text.
    String mSmallText;
    String mBigText;
    // "bottom" when the settings leave it out; an empty one stays empty.
    String mBoxPosition;
};

// The one relic of the tutorial: locked where the settings put it, then
// unlocked, picked up, carried to the drop point and captured there.
struct TutorialRelic
{
    TutorialRelic();
    ~TutorialRelic();
    TutorialRelic(const TutorialRelic&) = delete;
    TutorialRelic& operator=(const TutorialRelic&) = delete;

    String mName;
    String mAnimationScriptName;
    String mCompoundObjectFileName;
    String mDroppedCompoundObjectFileName;
    String mCapturedCompoundObjectFileName;
    // The power the carrier takes along; null until the first pickup, and
    // again once captured.
    SmartPointer<Relic> mKind;
    // The relic's object lying in the world (at the drop point once
    // captured).
    SmartPointer<CompoundObject> mGroundObject;
    SmartPointer<Creature> mCarrier;
    // The locked relic until it is picked up.
    SmartPointer<CompoundObject> mLockedObject;
    // The drop point, once the relic is captured there.
    SmartPointer<CompoundObject> mCaptureTarget;
    // One reference.
    GenericBonusModifier* mCarrierBonuses;
    // The relic element's first carrierEffect element, in the mode's
    // settings document; null when it has none.
    XMLNode* mCarrierEffect;
};

// A place of the settings: ground position (y 0) and facing in radians.
struct TutorialPlace
{
    Vector3 mPosition;
    float mRotation = 0.0f;
};

// The creatures the tutorial brings in, in the order of its table.
enum TutorialOpponent
{
    TUTORIAL_WITCH = 0,
    TUTORIAL_REAVER,
    TUTORIAL_TEMPLAR,
    TUTORIAL_SHADOWBLADE,
    TUTORIAL_SEEKER,
    TUTORIAL_OPPONENT_COUNT
};

// One row of that table.
struct TutorialOpponentInfo
{
    const char* name;
    // The class file under data/creatures/, and the folder of its skills.
    const char* className;
    // The skills it is given when the settings name none.
    const char* skills;
    const char* team;
    // Percent by which its health and damage are lowered, halved.
    int handicap;
    // The settings keys of its start and of its skill list.
    const char* positionKey;
    const char* rotationKey;
    const char* skillsKey;
};
extern const TutorialOpponentInfo kTutorialOpponents[TUTORIAL_OPPONENT_COUNT];

// The mode of the tutorial level: one player works alone through a fixed
// sequence of steps, each shown in the tutorial box, while the server sets
// up and clears opponents, markers, a relic and an outpost step by step.
// The server tells the client which step runs (sub-type 60); the client's
// box button tells the server that the player goes on (sub-type 61).
//
// Without steps or without a relic in its settings the mode is unavailable:
// it logs the content error and runs no step.
class Tutorial : public GameMode
{
public:
    static constexpr uint8_t kStepMessage = 60;
    static constexpr uint8_t kNextStepMessage = 61;
    // The step message's send flags: reliable, in order.
    static constexpr unsigned kStepMessageFlags = 8;
    static constexpr const char* kSettingsFile = "system/tutorialSettings.xml";
    static constexpr const char* kPillarFile = "data/objects/pillarOfLight_01.cmp";
    static constexpr float kPickupSeconds = 3.0f;
    static constexpr float kConquestSeconds = 10.0f;
    // A carrier this close to the drop point captures the relic.
    static constexpr float kDeliveryDistance = 2.5f;
    static constexpr int kOpponentSkillLevel = 12;

    explicit Tutorial(World* world);
    ~Tutorial() override;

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
    // Server: 61; client: 60.
    void HandlePacket(NetPlayer* sender, NetPacket* packet) override;
    // The box stays whatever the interface shows.
    void ShowOverlay() override;
    void HideOverlay() override;
    void DrawMapMarkers(MapWindowInterface* mapWindow) override;
    // The spawn script alone: nobody in the tutorial is protected.
    void OnSpawn(Creature* creature);

    // The server goes on to the following step (the end of the game after
    // the last one); a client ends its step and tells the server.
    void NextStep();
    void StartStep(TutorialStep* step);
    void EndStep(TutorialStep* step);

    bool IsAvailable() const { return mAvailable; }
    bool IsCurrentStep(const char* id) const;
    // The first step of that id (exact case), or null.
    TutorialStep* FindStep(const char* id) const;
    // The first creature of the world that a player plays.
    Creature* GetPlayer() const;

    // What each step sets up when it starts and clears when it ends, and
    // whether the step's goal has been reached (tutorialScript.cpp).
    void SetUpStep(const TutorialStep& step);
    void CleanUpStep(const TutorialStep& step);
    bool IsGoalReached(const TutorialStep& step);
    Creature* SpawnOpponent(TutorialOpponent which);
    void AddPillar(const Vector3& position, float rotation);
    void RemovePillar();
    // The first compound object of the world loaded from that file, or null.
    CompoundObject* FindObjectByFile(const char* fileName) const;
    void PlaceRelic();
    void UnlockRelic();
    // The creature carries the relic from now on; held is set when the
    // pickup's channel kept it still.
    void GiveRelic(Creature* creature, bool held);
    // A carrier at the drop point captures the relic; forced captures it
    // wherever the carrier is, without the capture's flourish or advance.
    void TestDelivery(bool forced);
    void PlaceOutpost();
    void CompleteConquest();

    // Client only.
    GUITutorialBoxInterface* mOverlay;
    // Relic, drop point, outpost, and the outpost taken (two markers).
    TextureRect mMapIcons[5];

    // Reset at every step end; nothing counts it.
    float mAutoNextTimer;
    // Seconds left of the outpost conquest and of the relic pickup; -1
    // while none runs.
    float mConquestTimer;
    float mPickupTimer;
    // Owned, in file order.
    Array<TutorialStep*> mSteps;
    TutorialStep* mCurrentStep;
    // Owned; null when the settings have no relic.
    TutorialRelic* mRelic;
    // Kept for the mode's life: the relic's carrier effect is read from it.
    XMLDocument mSettings;
    String mDropPointFileName;
    String mOutpostFileName;
    String mDropPointLabel;
    String mRelicLabel;
    TutorialPlace mPlayerStart;
    TutorialPlace mOpponentStarts[TUTORIAL_OPPONENT_COUNT];
    // The skill list each opponent is given.
    String mOpponentSkills[TUTORIAL_OPPONENT_COUNT];
    Vector3 mRelicPosition;
    Vector3 mDropPointPosition;
    TutorialPlace mOutpost;
    // One reference; a new one for every joining player.
    CantBeKilledActionModifier* mCantBeKilledModifier;
    bool mAvailable;

private:
    void LoadSettings();
    void SetUpBox();
    void AttachCarrierEffect(WorldObject* holder);
    void PlaceRelicObject(const Vector3& position, float rotation);
    void RemoveOpponent(TutorialOpponent which);
    bool IsServerWorld() const;
    float Now() const;
};

// An "x,z" text as a ground position (y 0); anything but two fields, or a
// value beyond a float's range, reads as the origin.
Vector3 ParseTutorialPosition(const char* text);
