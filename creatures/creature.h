#pragma once

#include "creatures/actionTarget.h"
#include "creatures/animationScriptOwner.h"
#include "creatures/attributeBonuses.h"
#include "creatures/damage.h"
#include "creatures/pool.h"
#include "util/array.h"
#include "util/math/vector3.h"
#include "util/sharedObject.h"
#include "util/string.h"
#include "world/position3D.h"
#include "world/worldObject.h"

#include <cstdint>

class Action;
class AudioSample;
class Bone;
class Device3D;
class Model;
struct Plane;
class ActionModifier;
class AnimationScript;
class AnimationScriptSet;
class Body;
class BonusModifier;
class CompoundObject;
class CreatureCallback;
class CreatureController;
class CreatureModel;
class Effect;
class Item;
class PlayerConnection;
class ServerInterface;
class Skill;
class SoundEntry;
class Team;
class XMLNode;
class XMLNodeList;

// The order of the base attributes (mBaseAttributes) and of their totals
// (mAttributes).
enum CreatureAttribute
{
    ATTRIBUTE_HEIGHT = 0,
    ATTRIBUTE_RADIUS,
    ATTRIBUTE_ATTACK_RATING,
    ATTRIBUTE_DEFENCE_RATING,
    ATTRIBUTE_ATTACK_SPEED,
    ATTRIBUTE_ROTATION_SPEED,
    ATTRIBUTE_MOVEMENT_SPEED,
    ATTRIBUTE_ARMOR,
    ATTRIBUTE_UNARMED_DAMAGE,
    ATTRIBUTE_DAMAGE_BONUS,
    ATTRIBUTE_HEALTH,
    ATTRIBUTE_HEALTH_REGENERATION,
    ATTRIBUTE_MANA,
    ATTRIBUTE_MANA_REGENERATION,
    ATTRIBUTE_STAMINA,
    ATTRIBUTE_STAMINA_REGENERATION,
    ATTRIBUTE_COUNT
};

// The equipment slots, in the order of mSlots.
enum EquipmentSlot
{
    SLOT_WEAPON_LEFT_0 = 0,
    SLOT_WEAPON_LEFT_1,
    SLOT_WEAPON_RIGHT_0,
    SLOT_WEAPON_RIGHT_1,
    SLOT_HEAD,
    SLOT_TORSO,
    SLOT_BOOTS,
    SLOT_BRACERS,
    SLOT_COUNT
};

// Creature::mState.
enum CreatureState
{
    STATE_ALIVE = 0,
    STATE_DEAD = 1,
};

// What one step of Creature::MoveTowards did; the values are those of
// World::MoveCreature.
enum MoveResult
{
    MOVE_MOVED = 1,   // moved, or still turning to face the point
    MOVE_BLOCKED = 2, // the world blocked the step
    MOVE_DONE = 3,    // arrived, nothing to do or unable to move
};

// What the server's world snapshot last sent for a creature.
struct CreatureSnapshot
{
    float mTime = 0.0f;
    Vector3 mPosition;
    int32_t mPackedX = 0;
    int32_t mPackedZ = 0;
    uint16_t mPackedRotation = 0;
    // One status byte per half (bit 3 clear, bit 3 set).
    uint8_t mStatus[2] = {0, 0};
    uint8_t mPools[3] = {0, 0, 0};
};

// The world object of every character, monster, pet, summon and trap (type
// letter 'C'). The same class runs in the server's world and in the client's
// world; IsRunningOnServer and IsRunningOnClient decide which side's code runs.
// A creature without a world (the front end's previews) runs client code.
//
// Status counters are raised and lowered by whatever imposes a state; the
// state holds while its counter is above 0.
class Creature : public WorldObject, public AnimationScriptOwner
{
public:
    explicit Creature(World* world);
    ~Creature() override;

    // The removal countdown: on the server, a creature whose countdown runs out
    // answers false and the world announces and removes it.
    bool Update(float dt) override;
    // Drops the target, the interactive objects and the team.
    void OnRemovedFromWorld() override;
    Vector3 GetPosition() override { return mPosition; }

    bool IsAlive() const { return mState != STATE_DEAD && mRemovedTime == -1.0f; }
    bool IsRunningOnServer() const;
    // No world, or a world that is not the server's.
    bool IsRunningOnClient() const override { return !IsRunningOnServer(); }
    ServerInterface* GetServer() const;
    void SetState(CreatureState state) { mState = state; }

    // The facing: (0, 0, 1) turned by the drawing transform's orientation.
    Vector3 GetDirection() const;
    // Places the creature without any collision test. A position that is
    // not a number is refused: it would spread through the bounds, the
    // world's patch filing and the snapshots.
    void SetPosition(const Vector3& position);

    // Movement primitives of the controllers. MoveTowards makes one step
    // towards a point. A creature only walks once it faces where it goes.
    static MoveResult MoveTowards(Creature* creature, Vector3 point, float dt);
    // Turns by at most dt x the rotation speed; true once facing the point
    // (or standing on it).
    static bool TurnTowards(Creature* creature, const Vector3& point, float dt);
    // The yaw of a direction in the horizontal plane; pi for no direction.
    static float GetYawFromDirection(Vector3 direction);
    // Units per second: slower when badly hurt, never below a fifth.
    float GetMovementSpeed();
    // The world's collision-tested move: 1 moved, 2 blocked, 3 unchanged.
    int MoveTo(const Vector3& position);
    int MoveBy(const Vector3& offset);
    // Wraps once towards [-pi, pi]; values that are not finite become 0.
    void SetRotation(float yaw);
    void Rotate(float angle);
    // The server's next update plans a path there (or walks straight).
    void SetDestination(const Vector3& position, bool planPath);
    void AddWaypoint(const Vector3& position);
    void ClearWaypoints();
    // Fills the waypoints towards the target; true when it can be reached.
    // Not coarse: the way is searched on the grid even where the straight
    // walk test finds no obstacle, and its cells are all kept as waypoints,
    // for a walker that got blocked where those coarse tests saw nothing.
    // A search that does not fit in the tick's budget leaves the waypoints
    // empty and the creature waiting (IsWaitingForPath), and false is
    // returned; the server's updates go on with it until it is answered.
    static bool PlanPath(Creature* creature, const Vector3& target, bool coarse = true);
    bool IsWaitingForPath() const { return mPathTicket != 0; }
    // The order starts without a target; the client sets it.
    void SetOrder(Action* action);
    void Die();

    // Effects. AddEffect keeps an effect that wants to run and tells the
    // clients (pushes excepted: the clients see the movement); RemoveEffect
    // dispels one.
    void AddEffect(Effect* effect);
    void RemoveEffect(Effect* effect);
    // The first effect of that name (without regard to case), from that
    // source unless it is null.
    Effect* GetEffect(const char* name, Action* source);
    bool HasEffect(Effect* effect) const;
    // Every effect's elapsed time, once per world tick before the updates.
    void AdvanceEffectTimes(float dt);

    // All harm goes through here, on the server: the attacker's bonuses, a
    // shield block, the defence, the hit's consequences, health and death.
    // The attacker may be null (then the action's executor attacks); the
    // credited creature receives the numbers and the kill instead of the
    // attacker. Answers what was dealt.
    Damage TakeDamage(Damage damage, Creature* attacker, Action* action, Creature* credited);
    // One shield's try at a blow from in front: a roll against the block
    // chance, then the shield's absorption. True when it blocked.
    bool TryShieldBlock(Damage& damage, Creature* attacker, Creature* credited, float shieldBlockChance,
                        float shieldAbsorb);
    // The weapon values of a swing (null: bare hands). The damage is the
    // two-handed figure when the weapon has one, in three physical parts.
    Damage GetWeaponDamage(Item* weapon);
    // The attack rating total with its bonuses (the same for every weapon).
    float GetAttackRating(Item* weapon);
    float GetWeaponAttackTime(Item* weapon);
    // The longest swing time of the active weapons (bare hands without any).
    float GetAttackTime();
    // The longest reach of the active weapons (at least 1) plus the radius.
    float GetAttackRange();

    // Animation scripts by name; a creature without a script set plays
    // nothing (stopping still tells the clients).
    float PlayAnimationScriptByName(const char* name, float speed);
    void StopAnimationScript(const char* name);
    // The base script while standing (or lying dead) and while walking;
    // asking for the one already playing changes nothing.
    void PlayIdleAnimation();
    void PlayMoveAnimation();

    // Same team; a creature without a team is nobody's ally.
    bool IsAlly(Creature* other) const;
    // Another team, or none while this one has one (other must not be null).
    bool IsEnemy(Creature* other) const;
    // Whether this creature perceives the other (blindness, teams,
    // invisibility range). Seen by the client's own creature, an invisible
    // one gets a fade that shows how close it is.
    bool CanSee(Creature* other) const;
    // The two bodies plus extra reach each other (three dimensions).
    bool IsWithinRange(Creature* other, float extra) const;
    // Defence less fatigue, never below 1.
    float GetEffectiveDefence() const;
    float GetBaseDefenceRating() const { return mBaseAttributes[ATTRIBUTE_DEFENCE_RATING]; }
    float GetRadius() const { return mAttributes[ATTRIBUTE_RADIUS]; }
    // Where the world's creature grid keeps this creature; its own to set.
    uint32_t mCreatureGridSlot = 0xFFFFFFFFu;
    bool HasCreatureCallback(CreatureCallback* callback) const { return mCreatureCallbacks.Contains(callback); }
    void SetChannelingAction(Action* action) { mChannelingAction = action; }

    // Counts the new target; a player's creature on the server tells the
    // clients. The current target with the same flag changes nothing.
    void SetTarget(WorldObject* target, bool attack);
    // Server: lets the creature use an object now, or no longer.
    void SetInteractivity(CompoundObject* object, bool enabled);
    // Leaves the old team and joins the new one (counted both ways).
    void SetTeam(Team* team);

    // Equipment. EquipItem only fills slots (armor in "head", "torso",
    // "boots" or "bracers"; weapons in "weaponLeft0/1", "weaponRight0/1",
    // names without regard to case) and then makes each weapon set hold its
    // two-handed weapons in both hands; callers recalculate.
    bool EquipItem(const char* slot, Item* item);
    // Both weapon sets, set 0 first: a two-handed weapon ("yes") fills both
    // hands of its set, an optional one a free hand.
    void NormaliseWeaponSets();
    // Empties every slot (the spare one too) that holds the item.
    bool RemoveItemFromSlots(Item* item);
    // The active set: first the right hand's item (the left's when the right
    // is empty), second the left hand's when both hands hold different ones.
    struct ActiveWeapons
    {
        Item* first;
        Item* second;
    };
    ActiveWeapons GetActiveWeapons() const;
    bool IsUnarmed() const;
    // The active set holds something, and not one item in both hands.
    bool HasSeparateHands() const;
    // The first carried item with that id, without regard to case.
    Item* GetItem(const char* id) const;
    // After the equipment changed: the weapon meshes, the attributes, and on
    // the server the clients are told when send is set.
    void AttachWeapons(bool send);
    // Hangs the weapon's mesh on the bone in the current body (client).
    void AttachWeaponMesh(Item* weapon, Bone* bone);

    // Starts the creature's "Interact" on an object that accepts it; false
    // when the action, a lock, the game mode or the object refuses.
    bool InteractWith(CompoundObject* object);

    // Bonus modifiers and the attribute totals they feed. The creature holds
    // one reference per attachment; the same modifier may be added twice.
    void AddBonusModifier(BonusModifier* modifier);
    void RemoveBonusModifier(BonusModifier* modifier);
    bool HasBonusModifier(BonusModifier* modifier) const;
    // Rebuilds the bonuses, totals, armor and pool sizes from the base
    // attributes, the modifiers and the equipment, and the action list.
    void RecalculateAttributes();

    // Action modifiers (attached once) and creature callbacks (as often as
    // they are added). The notifications re-read the list after each call,
    // so a hook may detach itself while it is told.
    void AddActionModifier(ActionModifier* modifier);
    void RemoveActionModifier(ActionModifier* modifier);
    bool HasActionModifier(ActionModifier* modifier) const;
    void NotifyActionModifiers(int event, Action* action, void* data);
    void AddCreatureCallback(CreatureCallback* callback);
    void RemoveCreatureCallback(CreatureCallback* callback);
    void CallCreatureCallbacks(int event, void* data);

    // Using actions. UseAction validates (on the server), starts and clones
    // a prototype; the clone plays until it ends. instanceId -1 keeps the
    // prototype's numbering; a client passes the server's.
    bool UseAction(Action* action, const ActionTarget& target, int instanceId);
    bool UseActionByName(const char* name, const ActionTarget& target, int instanceId);
    bool UseActionByCrc(uint32_t nameCrc, const ActionTarget& target, int instanceId);
    // Prototypes by name (without regard to case) or by the name's CRC-32.
    Action* GetAction(const char* name);
    Action* GetActionByCrc(uint32_t nameCrc);
    // Playing clones by exact name and, unless -1, instance number.
    Action* GetPlayingAction(const char* name, int instanceId);
    bool HasPlayingAction(const char* name);
    // Client: ends and removes the clones the server reported ended.
    void StopPlayingActionByCrc(uint32_t nameCrc, int instanceId);

    // The world tick around the creature's update: the playing clones'
    // times, then (in the update) locks, cooldowns and the clones, and after
    // every creature was updated the refunds of interrupted clones.
    void AdvanceActionAndEffectTimes(float dt);
    void UpdateActions(float dt);
    void RefundInterruptedActions();
    // A single action or effect update (what is "Action" or "Effect") that
    // took longer than a hundredth of a second is worth a log line.
    static void WarnSlowUpdate(const char* what, const char* name, double seconds, bool removed);
    static constexpr double kSlowUpdateSeconds = 0.01;

    // Interrupts actions still casting, unless the game mode or a
    // resistance stops it; true when an interruption was attempted.
    bool InterruptActions(const char* sourceName);
    // Callbacks first, then a roll against the resistance.
    bool ResistsInterrupt(const char* sourceName);
    bool ResistsStun(const char* sourceName);
    bool IsSilenced() const { return mSilenced != 0 || mIncapacitated != 0; }
    bool IsExhausted() const { return mExhausted != 0 || mIncapacitated != 0; }
    // Drops the current order; a player's client is told to forget its
    // queued action.
    void ClearOrder();
    // Leaving the world: ends and releases the playing clones (reason 1), then
    // releases the prototypes, modifiers and callbacks, which would otherwise
    // keep the creature alive through their executor references.
    void ReleaseActionsAndHooks();
    // Ends and releases the playing clones (reason 1, then a last update),
    // then finishes every effect with a last update and releases it. A
    // world's teardown does this for all its creatures first, while the
    // game mode can still hear of kills and ends.
    void EndActionsAndEffects();
    void EndPlayingActions();
    void EndEffects();

    // Loading from a creature file (data/creatures/<name>.xml and the like).
    // True when the creature is usable; the caller then adds it to its world.
    bool Load(const char* fileName);

    // Animation scripts. Playing and stopping on the server also tells the
    // clients; the three base scripts (dead, idle, move) replace each other.
    AnimationScript* GetAnimationScript(const char* name, bool warn);
    AnimationScript* GetAnimationScriptByHash(uint32_t hash);
    float PlayAnimationScript(AnimationScript* script, float speed);
    void StopAnimationScriptByCrc(uint32_t hash);
    bool IsAnimationScriptPlaying(const char* name) const;
    AnimationScript* GetPlayingAnimationScript(const char* name) const;
    void SetDeadAnimationScript(const char* name);
    void SetIdleAnimationScript(const char* name);
    void SetMoveAnimationScript(const char* name);
    bool IsBlockingAnimationPlaying() const;
    static Matrix GetBoneWorldMatrix(Model* model, Bone* bone);

    // A sample of the named sound, never the same one twice in a row when
    // there are several; null (logged) when the creature has no such sound.
    AudioSample* GetSound(const char* name);

    // Draws the creature in one of the renderer's passes (client only).
    void Render(const RenderContext& context, int pass) override;
    // The shadow and target decals on the ground (the decal pass).
    void RenderGroundDecals(const RenderContext& context);

    // What the animation scripts ask of the creature.
    const char* GetScriptOwnerId() const override { return mId != nullptr ? mId : ""; }
    Array<AnimationScript*>& GetPlayingScripts() override { return mPlayingScripts; }
    bool IsInServerWorld() const override { return IsRunningOnServer(); }
    bool HasLocalPlayerCreature() const override;
    bool IsLocalPlayerCreature() const override;
    bool IsAllyOfLocalPlayer() const override;
    bool HasEffect(const char* name) const override;
    bool HasPlayingAction(const char* name) const override;
    bool IsArmed() const override;
    void SetAlpha(float alpha) override { mFade = alpha; }
    bool HasModel() const override { return mModel != nullptr; }
    float GetAnimationDuration(const char* name) const override;
    float PlayActionByName(const char* name, float delayIn, float delayOut, float speed) override;
    float BlendCycleByName(const char* name, float delayIn, float delayOut, float speed) override;
    void StopActionByName(const char* name, float delay) override;
    void ClearCycleByName(const char* name, float delay) override;
    void StopAllActions(float delay) override;
    void ShowBigText(const char* text, float duration) override;
    void ShowTutorialPopUp(const char* id, float duration) override;
    void PreloadParticleSystem(const char* name) override;
    bool StartParticleSystem(AnimationScript* script, const AnimationParticleEvent& event, float offset,
                             ParticleSystemObject** loopingCarrier) override;
    void UpdateLoopingParticleVisibility(const Array<ParticleSystemObject*>& carriers) override;
    void EndLoopingParticle(ParticleSystemObject* carrier, bool instaKill) override;
    bool StartSound(AnimationScript* script, const AnimationSoundEvent& event, float offset,
                    PositionedSound** loopingSound) override;
    void EndLoopingSound(PositionedSound* sound) override;
    void StartShake(AnimationScript* script, const AnimationShakeEvent& event) override;

    // Transform. mPosition3D is the drawing transform; its orientation
    // gives the facing.
    Position3D mPosition3D;
    Vector3 mPosition;
    // Yaw in radians; 0 faces +z.
    float mRotation;
    // mPosition when the creature was last drawn in the scene pass.
    Vector3 mLastRenderedPosition;

    // Attributes and pools. The bonus modifiers, callbacks and interactive
    // objects are counted: the creature holds one reference per element.
    AttributeBonuses mBonuses;
    Array<BonusModifier*> mBonusModifiers;
    Array<CreatureCallback*> mCreatureCallbacks;
    // Totals after items and bonuses, in CreatureAttribute order.
    float mAttributes[ATTRIBUTE_COUNT];
    Pool mMana;
    Pool mHealth;
    Pool mStamina;
    // How close another creature must come to see this one while invisible.
    float mInvisibilityRange;
    float mDefenceRating;
    float mDefenceFatigue;
    // Half-angle of the front arc for blocking, radians.
    float mFrontArc;

    // Removal.
    float mRemovedTime;
    float mRemovalCountdown;
    float mInactivityTime;
    int mExperience;
    int mRating;
    int mCharacterId;

    // Flags.
    bool mTargetable;
    bool mStatic;
    bool mIsPlayer;
    bool mIsBot;
    bool mAmbidextrous;
    bool mInanimate;
    bool mNoCreatureCollision;
    bool mNoTerrainCollision;

    // Status counters: a state holds while its counter is above 0.
    int mImmobilized;
    int mInvisible;
    int mBlinded;
    int mSilenced;
    int mExhausted;
    int mDisarmed;
    int mInvulnerable;
    int mPoisoned;
    int mBleeding;
    int mIncapacitated;
    int mTurnLocked;

    // The game server's record of the player who controls the creature.
    PlayerConnection* mPlayer;

    // From the creature file, in CreatureAttribute order.
    float mBaseAttributes[ATTRIBUTE_COUNT];

    // Equipment: the slots do not own their items, mItems does. The spare
    // slot is filled only by the equipment message.
    Item* mSlots[SLOT_COUNT];
    Item* mSpareSlot;
    int mActiveWeaponSet;
    Array<Item*> mItems;
    float mAttachmentRadius;

    // Owned texts (null when not set).
    char* mId;
    char* mName;
    char* mFileName;
    char* mAi;
    String mDeadScriptName;
    String mIdleScriptName;
    String mMoveScriptName;

    // Team (counted), life and locks.
    Team* mTeam;
    CreatureState mState;
    // Non-zero while a blocking animation or a cast holds the creature.
    float mMovementLock;
    float mActionLockTime;
    float mAttackLockTime;
    // Seconds until a dead creature's game mode brings it back: the mode
    // counts it down every tick, and a revive cast on the creature holds it
    // still while it runs.
    float mRespawnTime;
    // Drawing opacity on the client, 0 to 1.
    float mFade;

    // Bodies (owned) and the one drawn.
    Array<Body*> mBodies;
    Body* mCurrentBody;
    // The renderer's shadow-atlas cell: left, top, right, bottom in atlas
    // texture coordinates; top -1 when the creature has none.
    float mShadowMapRegion[4];

    // Movement, target and orders.
    Array<Vector3> mWaypoints;
    Vector3 mDestination;
    SmartPointer<WorldObject> mTarget;
    bool mHasDestination;
    bool mPlanPath;
    // Seconds the walk along the waypoints has been blocked without a break,
    // and how often it was blocked for long on its way to the destination.
    float mBlockedTime = 0.0f;
    int mBlockedRecoveries = 0;
    // The walkable grid's number of the path search it waits for, 0 for
    // none, and whether that plan is coarse.
    uint32_t mPathTicket = 0;
    bool mPathCoarse = true;
    bool mAttackTarget;
    // Owned.
    CreatureController* mController;
    Action* mChannelingAction;
    Action* mOrderAction;
    ActionTarget mOrderTarget;
    CreatureSnapshot mSnapshotCache;

    // Skills (owned), actions, effects and hooks (counted), sounds (owned),
    // animation scripts and the model (owned).
    Array<Skill*> mSkills;
    Array<ActionModifier*> mActionModifiers;
    Array<Action*> mSkillActions;
    Array<Action*> mOwnActions;
    Array<Action*> mPlayingActions;
    Array<Action*> mInterruptedActions;
    Array<Effect*> mEffects;
    Array<SoundEntry*> mSounds;
    // 0 idle (or dead), 1 moving, 2 replay the base script at the next call.
    int mBaseAnimationState;
    AnimationScriptSet* mAnimationScripts;
    AnimationScript* mBaseScript;
    Array<AnimationScript*> mPlayingScripts;
    CreatureModel* mModel;

    Array<CompoundObject*> mInteractiveObjects;
    Array<CompoundObject*> mKnownInteractiveObjects;

private:
    // The steps of Load, in its order. LoadBodies is false when the model's
    // skeleton does not load.
    void LoadRootAttributes(XMLNode* root);
    void LoadAnimationScripts(XMLNode* root, XMLNode* firstBody, const char* fileName);
    void LoadSounds(XMLNode* root);
    bool LoadBodies(XMLNodeList* bodies);
    void LoadBodyParts(Body* body, XMLNode* bodyElement);
    void AddOwnActions();
    void LoadItems(XMLNode* root);
    void LoadSkills(XMLNode* root);

    // The steps of Update. The fade is the client's; the life (removal,
    // fatigue, regeneration), the effects and the path are the server's, and
    // UpdateLife is false when the creature is to be removed.
    void UpdateFade(float dt);
    bool UpdateLife(float dt);
    void UpdateEffects(float dt);
    void UpdatePlayingScripts(float dt);
    void UpdateTransform();
    void UpdateBounds(Model* model, bool onServer);
    void UpdatePath();
};

// 0 outside the six planes, 1 inside all of them, 2 crossing one.
int ClassifyBoxInFrustum(const Plane* frustum, const BoundingBox& box);
