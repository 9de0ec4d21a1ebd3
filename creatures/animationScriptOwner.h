#pragma once

#include "util/array.h"

class AnimationScript;
class AnimationParticleEvent;
class AnimationShakeEvent;
class AnimationSoundEvent;
class ParticleSystemObject;
class PositionedSound;

// What an animation script needs of the creature it plays on: its playing
// list, its place in the world and towards the local player, its model's
// mixer by animation name, and the client-side effects the events start.
class AnimationScriptOwner
{
public:
    virtual ~AnimationScriptOwner() = default;

    // The id log lines name the creature by.
    virtual const char* GetScriptOwnerId() const = 0;
    // The scripts playing on the creature (not owned).
    virtual Array<AnimationScript*>& GetPlayingScripts() = 0;

    // The creature's world is a server world (scripts only keep time there).
    virtual bool IsInServerWorld() const = 0;
    virtual bool IsRunningOnClient() const = 0;
    virtual bool HasLocalPlayerCreature() const = 0;
    virtual bool IsLocalPlayerCreature() const = 0;
    // Both have a team and it is the same one.
    virtual bool IsAllyOfLocalPlayer() const = 0;
    virtual bool HasEffect(const char* name) const = 0;
    virtual bool HasPlayingAction(const char* name) const = 0;
    // Holds an item in a hand of its active weapon set.
    virtual bool IsArmed() const = 0;
    virtual void SetAlpha(float alpha) = 0;

    // The model's mixer by animation name. Durations are 0 without a model or
    // such an animation; the play and blend calls give duration / speed, or
    // -1 when the name is missing.
    virtual bool HasModel() const = 0;
    virtual float GetAnimationDuration(const char* name) const = 0;
    virtual float PlayActionByName(const char* name, float delayIn, float delayOut, float speed) = 0;
    virtual float BlendCycleByName(const char* name, float delayIn, float delayOut, float speed) = 0;
    virtual void StopActionByName(const char* name, float delay) = 0;
    virtual void ClearCycleByName(const char* name, float delay) = 0;
    virtual void StopAllActions(float delay) = 0;

    // Client-side effects.
    virtual void ShowBigText(const char* text, float duration) = 0;
    virtual void ShowTutorialPopUp(const char* id, float duration) = 0;
    // Loads the particle system once so that its file is cached before the
    // first play.
    virtual void PreloadParticleSystem(const char* name) = 0;
    // Starts the event's particle system at the creature, advanced by offset
    // seconds. False when there is no such system. A looping system's carrier
    // comes back with one reference held for the script.
    virtual bool StartParticleSystem(AnimationScript* script, const AnimationParticleEvent& event, float offset,
                                     ParticleSystemObject** loopingCarrier) = 0;
    // Shows or hides the script's looping carriers as the local player can
    // see the creature.
    virtual void UpdateLoopingParticleVisibility(const Array<ParticleSystemObject*>& carriers) = 0;
    // Lets a looping carrier die out (at once for instaKill) and gives the
    // script's reference back.
    virtual void EndLoopingParticle(ParticleSystemObject* carrier, bool instaKill) = 0;
    // Starts the event's sound, advanced by offset seconds. False when the
    // creature has no sample of that name. A looping sound comes back with one
    // reference held for the event.
    virtual bool StartSound(AnimationScript* script, const AnimationSoundEvent& event, float offset,
                            PositionedSound** loopingSound) = 0;
    // Gives a looping sound half a second more and its reference back.
    virtual void EndLoopingSound(PositionedSound* sound) = 0;
    virtual void StartShake(AnimationScript* script, const AnimationShakeEvent& event) = 0;
};
