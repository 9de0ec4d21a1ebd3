#pragma once

#include "creatures/skillLevelFile.h"
#include "util/string.h"

#include <memory>

class Action;
class Creature;

// Most "level" elements a skill file may have; the rest are ignored.
constexpr int kMaxSkillLevels = 20;

// The values every skill level shares, at the head of each skill's own
// per-level record. executionTime counts from the start of the action (the
// casting included).
class SkillLevel
{
public:
    // Reads castingTime, cooldown, manaCost, staminaCost, range and minRange
    // (missing ones are 0, a negative casting time becomes 0), and the
    // execution time: the "executionTime" attribute is how long the action
    // goes on after its casting (never less than nothing; 0.5 s without it).
    void LoadCommon(XMLNode& element);
    // Copies the values into the action and makes this its level record.
    void ApplyToAction(Action& action);

    float mRange = 0.0f;
    float mMinRange = 0.0f;
    float mExecutionTime = 0.0f;
    float mCastingTime = 0.0f;
    float mManaCost = 0.0f;
    float mStaminaCost = 0.0f;
    float mCooldown = 0.0f;
};

// A learned ability of a creature, with up to twenty levels of values read
// from its skill file. The creator gives it its levels (LoadLevelFile or
// ParseLevelText), then calls Load; the creature owns its skills.
class Skill
{
public:
    Skill() = default;
    Skill(const Skill&) = delete;
    Skill& operator=(const Skill&) = delete;

    // Each skill reads its own table of one level here (index from 0).
    virtual void LoadLevel(XMLNode* levelElement, int index);
    // The texts, the level elements (LoadLevel for each), the owner, then
    // the level (clamped to the levels there are) through SetLevel.
    virtual void Load(Creature* owner, int level);
    // Clamps the level to the levels of the file (0 when it has none) and
    // takes that level's element (none at 0). Skills call this first, then
    // make, update or drop their action or modifier.
    virtual void SetLevel(int level);
    virtual ~Skill();

    // Binds the skill to its action: while active, the action in *slot
    // (made by the catalogue when the slot is empty) is one of the owner's
    // skill actions and carries the level's values; otherwise it leaves the
    // owner's list and the slot. The owner's list holds the one reference
    // (a skill that made the action itself hands its reference over); the
    // slot only points at it.
    void CreateAction(const char* actionName, Action** slot, SkillLevel* level, bool active);

    // The short description with the current level's values: "%p.key%" is
    // the attribute key as a percentage, "%i.key%" as a number, both in the
    // highlight colour.
    String& FormatTooltip();

    // Takes the levels of the skill file at path, read once for every skill
    // that reads it; false when it does not load.
    bool LoadLevelFile(const char* path);
    // Takes the levels of a text of the caller's; false when it does not
    // parse.
    bool ParseLevelText(const char* text);
    // Null until the levels are given.
    const SkillLevelFile* GetLevelFile() const { return mLevelFile.get(); }

    const char* GetName() const { return mName; }
    XMLNode* GetLevelElement() const { return mCurrentLevelElement; }

    int mLevel = 0;
    int mLevelCount = 0;
    // Not counted.
    Creature* mOwner = nullptr;
    String mTinyDescription;
    String mTooltip;
    String mShortDescription;
    XMLNode* mCurrentLevelElement = nullptr;
    // Owned copy of the name the skill was created with.
    char* mName = nullptr;

private:
    // Shared with every skill of the same file; only read.
    std::shared_ptr<const SkillLevelFile> mLevelFile;
};

// startValue before start, 0 after end, and in between a straight line
// from startValue down to endValue: the falloff of area damage.
float RampValue(float start, float end, float startValue, float endValue, float x);

// A new skill of the catalogue by name (without regard to case), owned by
// the caller, named with a copy of the name as given; null for "Agility",
// for an unknown name, and (with a log line) for a skill whose class is not
// part of the program yet.
Skill* CreateSkill(const char* name);

// The class that CreateSkill makes for a name, or null when it makes none
// (a lookup only: nothing is created).
const char* GetSkillClassName(const char* name);
