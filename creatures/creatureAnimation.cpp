/*
 * Runs a creature's scripts and model animations, and turns script events into particles, sounds
 * and camera shakes in the world. Scripts are looked up in the creature's script set and tracked
 * in mPlayingScripts, while single animations are found by name in the model and handed to its
 * mixer. On the server, script plays and changes of the dead, idle and move scripts are passed on
 * to the server interface; particles and sounds are refused in a server world. Looping effects
 * hand a reference to the caller, who must give it back through EndLoopingParticle or
 * EndLoopingSound.
 */
#include "creatures/creature.h"

#include "audio/audioSample.h"
#include "creatures/animationScript.h"
#include "creatures/animationScriptSet.h"
#include "creatures/creatureInterface.h"
#include "creatures/creatureModel.h"
#include "creatures/item.h"
#include "platform/rigging/model.h"
#include "platform/rigging/riggingBaseAnimation.h"
#include "util/crc32.h"
#include "util/log.h"
#include "util/random.h"
#include "world/cameraShake.h"
#include "world/globalState.h"
#include "world/particleSystem.h"
#include "world/particleSystemManager.h"
#include "world/particleSystemObject.h"
#include "world/positionedSound.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cassert>

// A creature without a script set answers null here, just as the hash lookup does.
AnimationScript* Creature::GetAnimationScript(const char* name, bool warn)
{
    return mAnimationScripts != nullptr ? mAnimationScripts->Find(name, warn) : nullptr;
}

AnimationScript* Creature::GetAnimationScriptByHash(uint32_t hash)
{
    return mAnimationScripts != nullptr ? mAnimationScripts->FindByHash(hash) : nullptr;
}

// Returns what Play reports, or 0 for a null script, so a caller can pass a lookup's result
// straight in.
float Creature::PlayAnimationScript(AnimationScript* script, float speed)
{
    if (script == nullptr)
        return 0.0f;
    const float length = script->Play(speed);
    // A result of -1 goes back to the caller but is not announced, so clients hear nothing of that
    // play.
    if (length != -1.0f && IsRunningOnServer() && mWorld->GetServer() != nullptr)
        mWorld->GetServer()->SendPlayAnimationScript(nullptr, this, script, speed);
    return length;
}

// Meant for clients only; the assert checks this in debug builds and vanishes when NDEBUG is
// defined.
void Creature::StopAnimationScriptByCrc(uint32_t hash)
{
    assert(IsRunningOnClient() && "StopAnimationScript by CRC run on server");
    for (AnimationScript* script : mPlayingScripts)
        if (script->GetNameHash() == hash)
            script->Stop();
}

// Compares hashes, not text, so two names with the same hash count as one. A null name is looked
// up as the empty string.
bool Creature::IsAnimationScriptPlaying(const char* name) const
{
    const uint32_t hash = Crc32(name != nullptr ? name : "");
    for (AnimationScript* script : mPlayingScripts)
        if (script->GetNameHash() == hash)
            return true;
    return false;
}

// Compares the text itself without regard to case and returns the first match in playing order.
// The pointer is borrowed: no reference is added.
AnimationScript* Creature::GetPlayingAnimationScript(const char* name) const
{
    for (AnimationScript* script : mPlayingScripts)
        if (String::TextEqualsNoCase(script->GetName(), name))
            return script;
    return nullptr;
}

// An unchanged name returns early, which avoids restarting the script and sending it again. A
// living creature just stores the name, and PlayIdleAnimation picks it up once the state is dead.
void Creature::SetDeadAnimationScript(const char* name)
{
    if (mDeadScriptName.Equals(name))
        return;
    mDeadScriptName.Set(name);
    if (mBaseAnimationState == 0 && mState == STATE_DEAD)
    {
        // State 0 is idle and 1 is moving. PlayIdleAnimation returns at once when the state is
        // already 0, so 2 is set first to force the restart; the call then puts 0 back.
        mBaseAnimationState = 2;
        PlayIdleAnimation();
    }
    if (IsRunningOnServer() && mWorld->GetServer() != nullptr)
        mWorld->GetServer()->SendBaseAnimationScript(this, "Dead", name);
}

void Creature::SetIdleAnimationScript(const char* name)
{
    if (mIdleScriptName.Equals(name))
        return;
    mIdleScriptName.Set(name);
    // A moving creature keeps its move script and takes the new idle one when it next stands.
    if (mBaseAnimationState == 0)
    {
        mBaseAnimationState = 2;
        PlayIdleAnimation();
    }
    if (IsRunningOnServer() && mWorld->GetServer() != nullptr)
        mWorld->GetServer()->SendBaseAnimationScript(this, "Idle", name);
}

void Creature::SetMoveAnimationScript(const char* name)
{
    if (mMoveScriptName.Equals(name))
        return;
    mMoveScriptName.Set(name);
    // Mirrors the idle case: 2 gets past the early return in PlayMoveAnimation, which sets the
    // state to 1 again.
    if (mBaseAnimationState == 1)
    {
        mBaseAnimationState = 2;
        PlayMoveAnimation();
    }
    if (IsRunningOnServer() && mWorld->GetServer() != nullptr)
        mWorld->GetServer()->SendBaseAnimationScript(this, "Move", name);
}

// Gives the length at normal speed, and 0 when the model or animation is missing, where the play
// methods give -1.
float Creature::GetAnimationDuration(const char* name) const
{
    AnimationInfo* info = mModel != nullptr ? mModel->FindAnimation(name) : nullptr;
    return info != nullptr ? info->mDuration : 0.0f;
}

// Asks the mixer whether a running animation is one the model marks as blocking; without a loaded
// model nothing blocks.
bool Creature::IsBlockingAnimationPlaying() const
{
    if (mModel == nullptr || mModel->mModel == nullptr)
        return false;
    return mModel->mModel->GetMixer()->AnyPlaying([this](const RiggingAnimation& animation)
                                                  { return mModel->IsBlocking(animation.GetBaseAnimation()); });
}

// Built from the bone alone. The rotation comes first in the product, so the translation is
// applied unrotated.
Matrix Creature::GetBoneWorldMatrix(Model* /*model*/, Bone* bone)
{
    Matrix translation;
    const Vector3& at = bone->GetTranslationAbsolute();
    MatrixTranslation(&translation, at.x, at.y, at.z);
    Matrix result;
    MatrixMultiply(&result, &bone->GetRotationMatrix(), &translation);
    return result;
}

// Returns the playing time at the given speed: a duration of 2 at speed 0.5 gives 4. On failure it
// returns -1 and starts nothing.
float Creature::PlayActionByName(const char* name, float delayIn, float delayOut, float speed)
{
    AnimationInfo* info = mModel != nullptr ? mModel->FindAnimation(name) : nullptr;
    // Written as a negated comparison so that NaN is refused along with zero and negative speeds,
    // which would spoil the division below.
    if (info == nullptr || mModel->mModel == nullptr || !(speed > 0.0f))
        return -1.0f;
    mModel->mModel->GetMixer()->PlayAction(info->mId, delayIn, delayOut, speed);
    return info->mDuration / speed;
}

// Same checks and result as PlayActionByName, but the returned time covers one round of the cycle,
// which the mixer keeps blending until it is cleared.
float Creature::BlendCycleByName(const char* name, float delayIn, float delayOut, float speed)
{
    AnimationInfo* info = mModel != nullptr ? mModel->FindAnimation(name) : nullptr;
    if (info == nullptr || mModel->mModel == nullptr || !(speed > 0.0f))
        return -1.0f;
    mModel->mModel->GetMixer()->BlendCycle(info->mId, delayIn, delayOut, speed);
    return info->mDuration / speed;
}

void Creature::StopActionByName(const char* name, float delay)
{
    AnimationInfo* info = mModel != nullptr ? mModel->FindAnimation(name) : nullptr;
    if (info != nullptr && mModel->mModel != nullptr)
        mModel->mModel->GetMixer()->StopAction(info->mId, delay);
}

void Creature::ClearCycleByName(const char* name, float delay)
{
    AnimationInfo* info = mModel != nullptr ? mModel->FindAnimation(name) : nullptr;
    if (info != nullptr && mModel->mModel != nullptr)
        mModel->mModel->GetMixer()->ClearCycle(info->mId, delay);
}

// Goes through the model's whole animation list, not just what is playing, and leaves cycles alone
// so that the base movement goes on.
void Creature::StopAllActions(float delay)
{
    if (mModel == nullptr || mModel->mModel == nullptr)
        return;
    for (AnimationInfo* info : mModel->mAnimations)
        if (!info->mCycle)
            mModel->mModel->GetMixer()->StopAction(info->mId, delay);
}

// Picks a random sample from the first entry with this name. The entry keeps the reference, so a
// caller that stores the sample must add its own.
AudioSample* Creature::GetSound(const char* name)
{
    for (SoundEntry* entry : mSounds)
    {
        if (!String::TextEqualsNoCase(entry->mName, name))
            continue;
        const int n = static_cast<int>(entry->mSamples.Size());
        if (n == 0)
            return nullptr;
        // Divides the random range into n equal parts. With 3 samples the divisor is 10923, so a
        // draw of 20000 gives index 1; the check below keeps a larger draw in bounds.
        int k = Rand15() / (32767 / n + 1);
        if (k >= n)
            k = 0;
        // Avoids playing the same sample twice running by moving to the next, wrapping at the end:
        // with 3 samples, a repeated 2 becomes 0. A single sample has to repeat.
        if (n > 1 && k == entry->mLastIndex)
            k = (k + 1) % n;
        entry->mLastIndex = k;
        return entry->mSamples[k];
    }
    LogWarning("No sample with name \"%s\" exists on creature \"%s\"", name != nullptr ? name : "", GetScriptOwnerId());
    return nullptr;
}

bool Creature::HasLocalPlayerCreature() const
{
    return gGlobalState.playerCharacter != nullptr;
}

bool Creature::IsLocalPlayerCreature() const
{
    return gGlobalState.playerCharacter == this;
}

// Creatures without a team are nobody's allies, even when the player has no team either.
bool Creature::IsAllyOfLocalPlayer() const
{
    Creature* player = gGlobalState.playerCharacter;
    return player != nullptr && mTeam != nullptr && player->mTeam == mTeam;
}

bool Creature::HasEffect(const char* name) const
{
    return const_cast<Creature*>(this)->GetEffect(name, nullptr) != nullptr;
}

bool Creature::HasPlayingAction(const char* name) const
{
    return const_cast<Creature*>(this)->GetPlayingAction(name, -1) != nullptr;
}

bool Creature::IsArmed() const
{
    // Any value other than 1 counts as the first set. The index is added to the slot constants, so
    // each hand's two slots must stay next to each other.
    const int set = mActiveWeaponSet == 1 ? 1 : 0;
    return mSlots[SLOT_WEAPON_LEFT_0 + set] != nullptr || mSlots[SLOT_WEAPON_RIGHT_0 + set] != nullptr;
}

void (*gShowCreatureBigText)(const char* text, float seconds) = nullptr;
void (*gShowCreatureTutorialPopUp)(const char* id, float seconds) = nullptr;

// Texts and pop-ups belong to the in-game interface; without one they show
// nothing.
void Creature::ShowBigText(const char* text, float duration)
{
    if (gShowCreatureBigText != nullptr)
        gShowCreatureBigText(text, duration);
}

void Creature::ShowTutorialPopUp(const char* id, float duration)
{
    if (gShowCreatureTutorialPopUp != nullptr)
        gShowCreatureTutorialPopUp(id, duration);
}

void Creature::PreloadParticleSystem(const char* name)
{
    if (mWorld == nullptr || IsInServerWorld() || name == nullptr)
        return;
    // No carrier takes this system, so the reference from Load is given up at once.
    if (ParticleSystem* system = gParticleSystemManager.Load(mWorld, name, false))
        system->Release();
}

// Returns true once the carrier is in the world. The caller's loopingCarrier is written only for a
// looping system, so it should be initialised beforehand.
bool Creature::StartParticleSystem(AnimationScript* script, const AnimationParticleEvent& event, float offset,
                                   ParticleSystemObject** loopingCarrier)
{
    // Effects are the clients' business; the server only keeps time.
    if (mWorld == nullptr || IsInServerWorld())
        return false;
    ParticleSystem* system = gParticleSystemManager.Load(mWorld, event.mName, false);
    if (system == nullptr)
        return false; // the script reports the missing system
    // Scaled before its first step, so that its first particles are too.
    if (script != nullptr && script->GetParticleScale() != 1.0f)
        system->SetScale(script->GetParticleScale());
    ParticleSystemObject* carrier = new ParticleSystemObject(mWorld);
    // A hit's sparks or a move click's mark stand where the target is; a
    // system bound to a creature or bone moves from there as it says.
    system->SetPosition(event.mPlayAt == 0 && script != nullptr ? script->GetTarget().GetPosition() : mPosition);
    carrier->Attach(system, this, script != nullptr ? &script->GetTarget() : nullptr);
    carrier->mBoundingBox = system->mBoundingBox;
    // Keeps the event's address, not a copy, so the event must outlive the carrier's use of it.
    carrier->mSourceEvent = &event;
    if (system->IsLooping() && loopingCarrier != nullptr)
    {
        // This extra reference belongs to the caller; the one from creation is released below in
        // either case.
        carrier->AddRef();
        *loopingCarrier = carrier;
    }
    mWorld->AddObject(carrier);
    // Catches up when the event is started late, so the effect does not lag behind its script.
    if (offset > 0.0f)
        carrier->Update(offset);
    carrier->Release();
    system->Release();
    return true;
}

void Creature::UpdateLoopingParticleVisibility(const Array<ParticleSystemObject*>& carriers)
{
    // A creature the local player cannot see shows none of its lasting effects.
    Creature* viewer = gGlobalState.playerCharacter;
    const bool visible = viewer == nullptr || viewer == this || viewer->CanSee(this);
    for (ParticleSystemObject* carrier : carriers)
        carrier->mVisible = visible;
}

// Lets a looping effect run out instead of removing it at once, and drops the reference
// StartParticleSystem handed over. The pointer must not be used afterwards.
void Creature::EndLoopingParticle(ParticleSystemObject* carrier, bool instaKill)
{
    if (carrier == nullptr)
        return;
    // With instaKill the system's lifetime ends immediately, while the carrier still gets its half
    // second.
    if (carrier->mParticleSystem != nullptr)
        carrier->mParticleSystem->SetLifetime(instaKill ? 0.0f : 0.5f);
    carrier->mLifetime = 0.5f;
    carrier->Release();
}

bool Creature::StartSound(AnimationScript* script, const AnimationSoundEvent& event, float offset,
                          PositionedSound** loopingSound)
{
    if (mWorld == nullptr || IsInServerWorld())
        return false;
    AudioSample* sample = GetSound(event.mName);
    if (sample == nullptr)
        return false;
    PositionedSound* sound = new PositionedSound(mWorld);
    sound->mSample = sample;
    // GetSound lends the sample, so the sound needs a reference of its own.
    sample->AddRef();
    sound->mLooping = event.mLoop;
    sound->mFullVolumeRange = event.mFullVolumeRange;
    sound->mRange = event.mRange;
    if (offset > 0.0f)
        sound->Update(offset);
    const ActionTarget* target = script != nullptr ? &script->GetTarget() : nullptr;
    // 2 attaches the sound to this creature and 1 to the target's; otherwise it stays unattached
    // at the position set below.
    if (event.mAttachTo == 2)
        sound->mAttachedCreature = this;
    else if (event.mAttachTo == 1 && target != nullptr)
        sound->mAttachedCreature = target->GetCreature();
    sound->SetPosition(event.mPlayAt == 0 && target != nullptr ? target->GetPosition() : mPosition);
    mWorld->AddObject(sound);
    if (event.mLoop && loopingSound != nullptr)
        *loopingSound = sound; // the creator's reference goes to the event
    else
        sound->Release();
    return true;
}

// Counterpart of StartSound for loops: leaves half a second to finish and gives back the creator's
// reference.
void Creature::EndLoopingSound(PositionedSound* sound)
{
    if (sound == nullptr)
        return;
    sound->mLifetime = 0.5f;
    sound->Release();
}

void Creature::StartShake(AnimationScript* script, const AnimationShakeEvent& event)
{
    if (mWorld == nullptr || !IsRunningOnClient())
        return;
    CameraShake* shake = new CameraShake(mWorld);
    // As with particles and sounds, a mPlayAt of 0 means the script's target; without a script the
    // creature's own position serves.
    shake->SetPosition(event.mPlayAt == 0 && script != nullptr ? script->GetTarget().GetPosition() : mPosition);
    shake->mPower = event.mPower;
    shake->mRange = event.mRange;
    shake->mFullPowerRange = event.mFullPowerRange;
    shake->mDuration = event.mDuration;
    mWorld->AddObject(shake);
    shake->Release();
}
