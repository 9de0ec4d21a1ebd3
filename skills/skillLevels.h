#pragma once

#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/skill.h"
#include "util/xmlDocument.h"

#include <cstddef>
#include <functional>
#include <span>
#include <type_traits>

// What a skill of the catalogue may rely on for its levels:
// - A level record holds the common values (as a SkillLevel base or a
//   "common" member, or none for a skill without an action) and values of its
//   own. The own values that a level element holds as plain attributes are
//   listed once, key to member, in a table (LevelKeys()); one loop reads them
//   all. A missing attribute reads as 0, as everywhere in the skill files.
// - A skill reads the rest of a level (values scaled on the way in, nested
//   records, checks of what was read) in ReadLevelRest, after the table.
// - The skill's action lives one way: while the skill has a level it is one of
//   the owner's skill actions carrying that level's values, at level 0 it is
//   gone (BindAction).

// One entry of a skill's table of level keys: the attribute's name in the
// level element and the member of the level record it fills, read as a
// number or as a whole number.
template <class Level> struct LevelKey
{
    constexpr LevelKey(const char* name, float Level::*member) : key(name), number(member) {}
    constexpr LevelKey(const char* name, int Level::*member) : key(name), whole(member) {}

    const char* key;
    float Level::*number = nullptr;
    int Level::*whole = nullptr;
};

// The common values of a level record, or null for a record without them.
template <class Level> SkillLevel* GetCommonValues(Level& level)
{
    if constexpr (std::is_base_of_v<SkillLevel, Level>)
    {
        return &level;
    }
    else if constexpr (requires { level.common; })
    {
        return &level.common;
    }
    else
    {
        return nullptr;
    }
}

// Reads the common values of the record and every key of the table from one
// level element.
template <class Level> void ReadLevelKeys(XMLNode& element, Level& level, std::span<const LevelKey<Level>> keys)
{
    if (SkillLevel* common = GetCommonValues(level))
    {
        common->LoadCommon(element);
    }
    for (const LevelKey<Level>& entry : keys)
    {
        if (entry.number != nullptr)
        {
            level.*entry.number = element.GetAttributeFloat(entry.key);
        }
        else
        {
            level.*entry.whole = element.GetAttributeInt(entry.key);
        }
    }
}

template <class Level, std::size_t N>
void ReadLevelKeys(XMLNode& element, Level& level, const LevelKey<Level> (&keys)[N])
{
    ReadLevelKeys(element, level, std::span<const LevelKey<Level>>(keys));
}

// A skill whose levels are read through a table of keys, seen without its
// record type: what a check of the shipped files against the tables needs.
class KeyedSkillBase : public Skill
{
public:
    using LevelValueVisitor = std::function<void(const char* key, bool whole, double value)>;
    // Calls visit with every key of the table and the value level index (from
    // 0) holds for it, in the table's order.
    virtual void VisitLevelValues(int index, const LevelValueVisitor& visit) const = 0;
};

// The base of a skill Self whose records are Self::mLevels[kMaxSkillLevels],
// with an optional static LevelKeys() table and an optional
// ReadLevelRest(XMLNode&, Level&, int index) for what the table cannot say.
template <class Self> class KeyedSkill : public KeyedSkillBase
{
public:
    void LoadLevel(XMLNode* levelElement, int index) override
    {
        if (levelElement == nullptr || index < 0 || index >= kMaxSkillLevels)
        {
            return;
        }
        Self& self = static_cast<Self&>(*this);
        auto& level = self.mLevels[index];
        ReadLevelKeys(*levelElement, level, GetKeys());
        if constexpr (requires { self.ReadLevelRest(*levelElement, level, index); })
        {
            self.ReadLevelRest(*levelElement, level, index);
        }
    }

    void VisitLevelValues(int index, const LevelValueVisitor& visit) const override
    {
        if (index < 0 || index >= kMaxSkillLevels)
        {
            return;
        }
        const auto& level = static_cast<const Self&>(*this).mLevels[index];
        for (const auto& entry : GetKeys())
        {
            if (entry.number != nullptr)
            {
                visit(entry.key, false, double(level.*entry.number));
            }
            else
            {
                visit(entry.key, true, double(level.*entry.whole));
            }
        }
    }

protected:
    // The record of the current level; only while the skill has one.
    auto& GetCurrentLevel() { return static_cast<Self&>(*this).mLevels[mLevel - 1]; }

    // Makes, updates or drops the skill's action for the level just set:
    // while the skill has a level and an owner, the action in slot (made here
    // as an ActionType when the slot is empty) is one of the owner's skill
    // actions with the level's common values, and is returned so that the
    // skill gives it its own values; otherwise the action has left the owner
    // and the slot, and null is returned.
    template <class ActionType, class Slot> ActionType* BindAction(Slot*& slot)
    {
        if (mOwner == nullptr)
        {
            return nullptr;
        }
        const bool active = mLevel > 0;
        Action* held = slot;
        if (active && held == nullptr)
        {
            held = new ActionType();
            held->mExecutor = mOwner;
            held->mSkill = this;
        }
        CreateAction(GetName(), &held, active ? GetCommonValues(GetCurrentLevel()) : nullptr, active);
        slot = static_cast<Slot*>(held);
        return active ? static_cast<ActionType*>(held) : nullptr;
    }

private:
    static auto GetKeys()
    {
        using Level = std::remove_cvref_t<decltype(std::declval<Self&>().mLevels[0])>;
        if constexpr (requires { Self::LevelKeys(); })
        {
            return std::span<const LevelKey<Level>>(Self::LevelKeys());
        }
        else
        {
            return std::span<const LevelKey<Level>>();
        }
    }
};
