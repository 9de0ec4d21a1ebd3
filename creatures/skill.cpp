/*
 * Holds what skills have in common: reading level values, choosing the current level, tying a
 * skill to its action and writing its tooltip. The levels must be given first; Load then has each
 * one read into the skill's own table and ends with SetLevel, which picks the element the tooltip
 * takes its values from. CreateAction works on the owner's action list and so needs the owner that
 * Load sets. The falloff function at the end stands apart and uses no skill state.
 */
#include "creatures/skill.h"

#include "app/language.h"
#include "creatures/action.h"
#include "creatures/creature.h"
#include "skills/skillFactories.h"
#include "util/format.h"
#include "util/log.h"

#include <cstdio>
#include <cstring>

void SkillLevel::LoadCommon(XMLNode& element)
{
    mCastingTime = element.GetAttributeFloat("castingTime");
    mCooldown = element.GetAttributeFloat("cooldown");
    mManaCost = element.GetAttributeFloat("manaCost");
    mStaminaCost = element.GetAttributeFloat("staminaCost");
    mRange = element.GetAttributeFloat("range");
    mMinRange = element.GetAttributeFloat("minRange");
    // Must come before the execution time, which is a sum with this value. A casting time of 1.5
    // with an executionTime of 0.8 gives 2.3, and without the attribute 2.0.
    if (mCastingTime < 0.0f)
    {
        mCastingTime = 0.0f;
    }
    if (element.AttributeExists("executionTime"))
    {
        const float after = element.GetAttributeFloat("executionTime");
        mExecutionTime = mCastingTime + (after > 0.0f ? after : 0.0f);
    }
    else
    {
        mExecutionTime = mCastingTime + 0.5f;
    }
}

void SkillLevel::ApplyToAction(Action& action)
{
    action.mRange = mRange;
    action.mMinRange = mMinRange;
    action.mExecutionTime = mExecutionTime;
    action.mCastingTime = mCastingTime;
    action.mCooldown = mCooldown;
    action.mManaCost = mManaCost;
    action.mStaminaCost = mStaminaCost;
    // The action keeps a plain pointer to this record, so the record must stay in place as long as
    // the action may read it.
    action.mLevel = this;
}

Skill::~Skill()
{
    delete[] mName;
}

void Skill::LoadLevel(XMLNode*, int) {}

bool Skill::LoadLevelFile(const char* path)
{
    // Replaces the former levels even when loading fails. The current element belongs to the
    // former file, so Load or SetLevel must follow before it is read again.
    mLevelFile = SkillLevelFile::Load(path);
    return mLevelFile != nullptr;
}

bool Skill::ParseLevelText(const char* text)
{
    mLevelFile = SkillLevelFile::FromText(text);
    return mLevelFile != nullptr;
}

void Skill::Load(Creature* owner, int level)
{
    String id(mName != nullptr ? mName : "");
    id.Append(".shortDescription");
    mShortDescription.Set(Language::Translate(id.GetText()));
    id.Set(mName != nullptr ? mName : "");
    id.Append(".tinyDescription");
    mTinyDescription.Set(Language::Translate(id.GetText()));

    mLevelCount = mLevelFile != nullptr ? mLevelFile->GetLevelCount() : 0;
    // A skill holds twenty levels; a file with more is a content fault that
    // must not reach past the level records.
    if (mLevelCount > kMaxSkillLevels)
    {
        LogError("The skill file of \"%s\" has %d levels; only the first %d are used", mName != nullptr ? mName : "",
                 mLevelCount, kMaxSkillLevels);
        mLevelCount = kMaxSkillLevels;
    }
    for (int i = 0; i < mLevelCount; ++i)
    {
        LoadLevel(mLevelFile->GetLevel(i), i);
    }
    mOwner = owner;
    // Last, because a skill's own SetLevel may need the owner and the level table filled above.
    SetLevel(level);
}

void Skill::SetLevel(int level)
{
    // The upper bound goes first: without levels any positive level becomes 0. Level 1 is element
    // 0 of the file, and level 0 has no element.
    if (level > mLevelCount)
    {
        level = mLevelCount;
    }
    if (level < 0)
    {
        level = 0;
    }
    mCurrentLevelElement = level > 0 && mLevelFile != nullptr ? mLevelFile->GetLevel(level - 1) : nullptr;
    mLevel = level;
}

// An active call with an empty slot makes the action and then falls through to the second block,
// which also refreshes the values of an existing one. Calling again at a new level is therefore
// enough to update it.
void Skill::CreateAction(const char* actionName, Action** slot, SkillLevel* level, bool active)
{
    if (active && *slot == nullptr)
    {
        Action* action = ::CreateAction(actionName);
        if (action == nullptr)
        {
            // A skill file naming an action the program lacks is a content
            // fault: the skill stays without its action.
            LogError("The skill \"%s\" found no action \"%s\"", mName != nullptr ? mName : "",
                     actionName != nullptr ? actionName : "");
        }
        else
        {
            action->mExecutor = mOwner;
            action->mSkill = this;
            // The catalogue's reference becomes the owner's list's.
            mOwner->mSkillActions.Add(action);
            *slot = action;
        }
    }
    if (active && *slot != nullptr)
    {
        // An action the skill made itself hands its reference to the list.
        if (!mOwner->mSkillActions.Contains(*slot))
        {
            // Added only when absent: the list holds a single reference, and a second entry would
            // outlive the removal below.
            mOwner->mSkillActions.Add(*slot);
        }
        if (level != nullptr)
        {
            level->ApplyToAction(**slot);
        }
        return;
    }
    // The reference is released only if the list really held the action; otherwise the slot keeps
    // its pointer. The slot is emptied before the release, which may destroy the action.
    if (*slot != nullptr && mOwner != nullptr && mOwner->mSkillActions.Remove(*slot))
    {
        Action* action = *slot;
        *slot = nullptr;
        action->Release();
    }
}

// Rebuilds mTooltip on each call, so the returned reference shows the latest text only. With slow
// at 0.25, "%p.slow%" becomes "25%" between the colour codes.
String& Skill::FormatTooltip()
{
    mTooltip.Set(mShortDescription.GetText());
    // Percentages first, then plain numbers, as the texts are written.
    for (int pass = 0; pass < 2; ++pass)
    {
        const char* opening = pass == 0 ? "%p." : "%i.";
        String result;
        const char* text = mTooltip.GetText();
        for (;;)
        {
            const char* start = std::strstr(text, opening);
            const char* close = start != nullptr ? std::strchr(start + 3, '%') : nullptr;
            // A marker without its closing percent sign is copied as it stands, along with the
            // rest of the text.
            if (close == nullptr)
            {
                result.Append(text);
                break;
            }
            result.AppendRange(text, 0, unsigned(start - text));
            String key;
            // The key starts after the three characters of the opening and ends before the closing
            // sign.
            key.AppendRange(start, 3, unsigned(close - start));
            const float value =
                mCurrentLevelElement != nullptr ? mCurrentLevelElement->GetAttributeFloat(key.GetText()) : 0.0f;
            result.Append("|cFFFFCC00");
            if (pass == 0)
            {
                char number[32];
                // The cast cuts the fraction off: 0.125 shows as 12.
                std::snprintf(number, sizeof(number), "%d", static_cast<int>(100.0f * value));
                result.Append(number);
                result.Append("%|r");
            }
            else
            {
                FormatNumber(value, result);
                result.Append("|r");
            }
            text = close + 1;
        }
        // Only now, since text points into mTooltip's own buffer during the loop.
        mTooltip.Set(result.GetText());
    }
    return mTooltip;
}

// From 100 at 2 down to 20 at 6, x = 3 gives t = 0.25 and 20 + 0.75 * 80 = 80. At x = 6 the result
// is still 20; just beyond, it drops to 0.
float RampValue(float start, float end, float startValue, float endValue, float x)
{
    if (x < start)
    {
        return startValue;
    }
    if (x > end)
    {
        return 0.0f;
    }
    // With start equal to end only x at that point gets here; t = 1 avoids dividing by zero and
    // gives endValue.
    float t = end != start ? (x - start) / (end - start) : 1.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return endValue + (1.0f - t) * (startValue - endValue);
}
