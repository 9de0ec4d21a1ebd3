/*
 * Builds the events of an animation script from XML and makes independent copies of them. Create
 * picks the class for a type, fills in the keys only that class has, and leaves the keys shared by
 * all types to LoadBase. Clone works the same way round: each class makes a fresh object, lets
 * CopyBase fill the shared part and then copies its own fields. Scripts share events until one of
 * them has to change an event, so a field left out of Clone would be lost at that moment. Create
 * and Clone both return objects the caller has to delete.
 */
#include "creatures/animationEvent.h"

#include "util/xmlDocument.h"

namespace
{
// Null and an empty text mean different things to the script: null switches the condition off,
// while a present key is always tested, even if its text is empty.
std::unique_ptr<String> OptionalText(XMLNode& element, const char* key)
{
    if (!element.AttributeExists(key))
        return nullptr;
    return std::make_unique<String>(element.GetAttribute(key));
}

// Makes a second string, as each event owns its condition texts alone and frees them with itself.
std::unique_ptr<String> CopyText(const std::unique_ptr<String>& text)
{
    return text ? std::make_unique<String>(*text) : nullptr;
}

// Lets a missing key keep a default that the caller may have computed from other keys.
float FloatOr(XMLNode& element, const char* key, float fallback)
{
    return element.AttributeExists(key) ? element.GetAttributeFloat(key) : fallback;
}

// Any text other than "target" gives 1, so a misspelt word plays at the owner.
int PlayAt(XMLNode& element)
{
    return String::TextEqualsNoCase(element.GetAttribute("playAt"), "target") ? 0 : 1;
}
} // namespace

// Compares word by word, ignoring case. A null text is treated as empty, which matches no word and
// so ends as AnimationEventTypeNone, which Create turns into null.
AnimationEventType AnimationEventTypeFromText(const char* text)
{
    static const struct
    {
        const char* word;
        AnimationEventType type;
    } kWords[] = {
        {"sound", AnimationEventTypeSound}, {"animation", AnimationEventTypeAnimation},
        {"cycle", AnimationEventTypeCycle}, {"particleSystem", AnimationEventTypeParticleSystem},
        {"fade", AnimationEventTypeFade},   {"shake", AnimationEventTypeShake},
        {"text", AnimationEventTypeText},   {"tutorial", AnimationEventTypeTutorial},
    };
    for (const auto& word : kWords)
        if (String::TextEqualsNoCase(text ? text : "", word.word))
            return word.type;
    return AnimationEventTypeNone;
}

AnimationEvent::~AnimationEvent() = default;

// Copies the time as it stands now, which may already have been moved by a running fade or a
// repeating sound. The clones of those two classes therefore copy mInitialTime as well.
void AnimationEvent::CopyBase(AnimationEvent* copy) const
{
    copy->mTime = mTime;
    copy->mType = mType;
    copy->mName.Set(mName);
    copy->mOnlyIfSelf = mOnlyIfSelf;
    copy->mOnlyIfOther = mOnlyIfOther;
    copy->mOnlyIfSameTeam = mOnlyIfSameTeam;
    copy->mOnlyIfOtherTeam = mOnlyIfOtherTeam;
    copy->mOnlyIfGore = mOnlyIfGore;
    copy->mOnlyIfNoGore = mOnlyIfNoGore;
    copy->mOnlyIfHasEffect = CopyText(mOnlyIfHasEffect);
    copy->mOnlyIfHasPlayingAction = CopyText(mOnlyIfHasPlayingAction);
    copy->mOnlyIfNotHasEffect = CopyText(mOnlyIfNotHasEffect);
    copy->mOnlyIfNotHasPlayingAction = CopyText(mOnlyIfNotHasPlayingAction);
}

// Reads only what all types share. The type is not among it, because Create has already decided it
// and stores it itself.
void AnimationEvent::LoadBase(XMLNode& element)
{
    mTime = element.GetAttributeFloat("time");
    mName.Set(element.GetAttribute("name"));
    mOnlyIfSelf = element.GetAttributeBool("onlyIfSelf");
    mOnlyIfOther = element.GetAttributeBool("onlyIfOther");
    mOnlyIfSameTeam = element.GetAttributeBool("onlyIfSameTeam");
    mOnlyIfOtherTeam = element.GetAttributeBool("onlyIfOtherTeam");
    mOnlyIfGore = element.GetAttributeBool("onlyIfGore");
    mOnlyIfNoGore = element.GetAttributeBool("onlyIfNoGore");
    mOnlyIfHasEffect = OptionalText(element, "onlyIfHasEffect");
    mOnlyIfHasPlayingAction = OptionalText(element, "onlyIfHasPlayingAction");
    mOnlyIfNotHasEffect = OptionalText(element, "onlyIfNotHasEffect");
    mOnlyIfNotHasPlayingAction = OptionalText(element, "onlyIfNotHasPlayingAction");
}

AnimationEvent* AnimationEvent::Create(AnimationEventType type, XMLNode& element)
{
    AnimationEvent* event = nullptr;
    switch (type)
    {
    case AnimationEventTypeAnimation:
    case AnimationEventTypeCycle:
    {
        // Both types share this class and differ only in mType, which the script later uses to
        // choose between a one-time action and a cycle.
        auto* mixer = new AnimationMixerEvent();
        mixer->mAllowStop = element.GetAttributeBool("allowStop");
        event = mixer;
        break;
    }
    case AnimationEventTypeSound:
    {
        auto* sound = new AnimationSoundEvent();
        sound->mLoop = element.GetAttributeBool("loop");
        // The single key sets both ends of the delay, and the two keys below may then override
        // either one. For example, replayDelay 4 with maxReplayDelay 6 gives a delay between 4 and
        // 6. An end that no key sets stays at -1, and the script repeats the sound only when
        // neither end is -1.
        if (element.AttributeExists("replayDelay"))
            sound->mMinReplayDelay = sound->mMaxReplayDelay = element.GetAttributeFloat("replayDelay");
        sound->mMinReplayDelay = FloatOr(element, "minReplayDelay", sound->mMinReplayDelay);
        sound->mMaxReplayDelay = FloatOr(element, "maxReplayDelay", sound->mMaxReplayDelay);
        sound->mFullVolumeRange = FloatOr(element, "fullVolumeRange", 0.0f);
        sound->mRange = FloatOr(element, "range", 64.0f);
        // Without the key the sound stays unattached at 0. Once the key is there, every word but
        // "target" attaches it to the owner.
        if (element.AttributeExists("attachTo"))
            sound->mAttachTo = String::TextEqualsNoCase(element.GetAttribute("attachTo"), "target") ? 1 : 2;
        sound->mPlayAt = PlayAt(element);
        event = sound;
        break;
    }
    case AnimationEventTypeParticleSystem:
    {
        auto* particle = new AnimationParticleEvent();
        particle->mInstaKill = element.GetAttributeBool("instaKill");
        particle->mPlayAt = PlayAt(element);
        event = particle;
        break;
    }
    case AnimationEventTypeFade:
    {
        auto* fade = new AnimationFadeEvent();
        fade->mDuration = element.GetAttributeFloat("duration");
        fade->mFromAlpha = element.GetAttributeFloat("fromAlpha");
        fade->mToAlpha = element.GetAttributeFloat("toAlpha");
        event = fade;
        break;
    }
    case AnimationEventTypeShake:
    {
        auto* shake = new AnimationShakeEvent();
        shake->mPlayAt = PlayAt(element);
        shake->mDuration = element.GetAttributeFloat("duration");
        shake->mPower = element.GetAttributeFloat("power");
        shake->mRange = element.GetAttributeFloat("range");
        // Has to follow the reading of mRange, since half of it is the default: a range of 20
        // without this key gives full power up to 10.
        shake->mFullPowerRange = FloatOr(element, "fullPowerRange", shake->mRange * 0.5f);
        event = shake;
        break;
    }
    case AnimationEventTypeText:
    {
        auto* text = new AnimationTextEvent();
        text->mText.Set(element.GetAttribute("text"));
        text->mDuration = FloatOr(element, "duration", 5.0f);
        event = text;
        break;
    }
    case AnimationEventTypeTutorial:
    {
        auto* tutorial = new AnimationTutorialEvent();
        tutorial->mId.Set(element.GetAttribute("id"));
        tutorial->mDuration = FloatOr(element, "duration", 30.0f);
        event = tutorial;
        break;
    }
    // Nothing has been allocated on this path, so returning null leaves nothing to free.
    default:
        return nullptr;
    }
    // The constructors leave mType at none, so without this line the script would ignore the event
    // when its time comes.
    event->mType = type;
    event->LoadBase(element);
    return event;
}

// The copy gets its mType through CopyBase, which is what keeps a cycle a cycle, as the class
// alone does not tell.
AnimationEvent* AnimationMixerEvent::Clone() const
{
    auto* copy = new AnimationMixerEvent();
    CopyBase(copy);
    copy->mAllowStop = mAllowStop;
    return copy;
}

AnimationSoundEvent::~AnimationSoundEvent() = default;

AnimationEvent* AnimationSoundEvent::Clone() const
{
    auto* copy = new AnimationSoundEvent();
    CopyBase(copy);
    copy->mLoop = mLoop;
    copy->mMinReplayDelay = mMinReplayDelay;
    copy->mMaxReplayDelay = mMaxReplayDelay;
    copy->mFullVolumeRange = mFullVolumeRange;
    copy->mRange = mRange;
    // Goes together with the copied mTime: when a repeat has moved the time, this is the only
    // record of where the event began, and Stop needs it to put the event back.
    copy->mInitialTime = mInitialTime;
    copy->mAttachTo = mAttachTo;
    copy->mPlayAt = mPlayAt;
    // The held sound stays with the original: a copy holds none.
    return copy;
}

AnimationEvent* AnimationParticleEvent::Clone() const
{
    auto* copy = new AnimationParticleEvent();
    CopyBase(copy);
    copy->mInstaKill = mInstaKill;
    copy->mPlayAt = mPlayAt;
    return copy;
}

AnimationEvent* AnimationFadeEvent::Clone() const
{
    auto* copy = new AnimationFadeEvent();
    CopyBase(copy);
    copy->mDuration = mDuration;
    copy->mFromAlpha = mFromAlpha;
    copy->mToAlpha = mToAlpha;
    // As with sounds, a fade that has begun has a moved mTime, and this value is the way back to
    // the scripted one.
    copy->mInitialTime = mInitialTime;
    return copy;
}

AnimationEvent* AnimationShakeEvent::Clone() const
{
    auto* copy = new AnimationShakeEvent();
    CopyBase(copy);
    copy->mPlayAt = mPlayAt;
    copy->mDuration = mDuration;
    copy->mPower = mPower;
    copy->mRange = mRange;
    copy->mFullPowerRange = mFullPowerRange;
    return copy;
}

AnimationEvent* AnimationTextEvent::Clone() const
{
    auto* copy = new AnimationTextEvent();
    CopyBase(copy);
    copy->mText.Set(mText);
    copy->mDuration = mDuration;
    return copy;
}

AnimationEvent* AnimationTutorialEvent::Clone() const
{
    auto* copy = new AnimationTutorialEvent();
    CopyBase(copy);
    copy->mId.Set(mId);
    copy->mDuration = mDuration;
    return copy;
}
