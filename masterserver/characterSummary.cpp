#include "masterserver/characterSummary.h"

#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/skill.h"
#include "util/log.h"
#include "util/xmlDocument.h"

#include <algorithm>
#include <vector>

CharacterSummary::CharacterSummary() : mExperience(0), mRating(0) {}

CharacterSummary::~CharacterSummary()
{
    Clear();
    mSkills.FreeBuffer();
}

void CharacterSummary::Clear()
{
    mName.Set("");
    mClassName.Set("");
    mGuildShortName.Set("");
    mExperience = 0;
    mRating = 0;
    for (unsigned i = 0; i < mSkills.Size(); ++i)
    {
        delete[] mSkills[i]->mId;
        delete mSkills[i];
    }
    mSkills.Clear();
}

bool CharacterSummary::Parse(const char* text)
{
    Clear();
    XMLDocument document;
    if (text == nullptr || !document.ParseText(text))
        return false;
    return FromXml(&document);
}

bool CharacterSummary::FromXml(XMLNode* character)
{
    mName.Set(character->GetAttribute("name"));
    mClassName.Set(character->GetAttribute("className"));
    mGuildShortName.Set(character->GetAttribute("guildShortName"));
    mExperience = character->GetAttributeInt("experience");
    mRating = character->GetAttributeInt("rating");

    // Below the character element only: a document would list itself too.
    XMLNodeList* skills = character->XMLNode::GetChildren("skill");
    for (int i = 0; i < skills->Length(); ++i)
    {
        XMLNode* skill = skills->Get(i);
        mSkills.Add(new CharacterSkillEntry{StringDuplicate(skill->GetAttribute("id")), skill->GetAttributeInt("level"),
                                            skill->GetAttributeInt("quickslot")});
    }
    return true;
}

namespace
{
const char* const kCharacterClasses[] = {"Templar", "Reaver", "Witch", "Shadowblade", "Seeker", "Prowler"};
const char* const kAttributeSkills[] = {"Constitution", "Endurance", "Strength", "Wisdom"};

// Letters, digits and underscores only, so that it names one file and no
// folder.
bool IsPlainName(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return false;
    int length = 0;
    for (const char* c = text; *c != '\0'; ++c, ++length)
    {
        const bool plain =
            (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_';
        if (!plain || length >= 64)
            return false;
    }
    return true;
}
} // namespace

bool IsKnownCharacterClass(const char* className)
{
    for (const char* known : kCharacterClasses)
        if (String::TextEquals(known, className))
            return true;
    return false;
}

bool GetSkillLevelFilePath(const char* className, const char* id, String& path)
{
    if (!IsKnownCharacterClass(className) || !IsPlainName(id))
        return false;
    path.Set("data/skills/");
    bool attribute = false;
    for (const char* known : kAttributeSkills)
        attribute = attribute || String::TextEquals(known, id);
    if (!attribute)
    {
        path.Append(className);
        path.Append("/");
    }
    path.Append(id);
    path.Append(".xml");
    return true;
}

void CharacterSummary::ApplyToCreature(Creature* creature)
{
    String displayName;
    if (mGuildShortName.GetLength() > 0)
    {
        displayName.Set("[");
        displayName.Append(mGuildShortName.GetText());
        displayName.Append("] ");
    }
    displayName.Append(mName.GetText());
    delete[] creature->mName;
    creature->mName = StringDuplicate(displayName.GetText());
    creature->mExperience = mExperience;
    creature->mRating = mRating;

    if (!IsKnownCharacterClass(mClassName.GetText()) && !mSkills.IsEmpty())
        LogError("Unknown character class \"%s\" of playerCharacter \"%s\"", mClassName.GetText(), mName.GetText());
    for (CharacterSkillEntry* entry : mSkills)
    {
        Skill* existing = nullptr;
        for (Skill* skill : creature->mSkills)
            if (String::TextEquals(skill->GetName(), entry->mId))
                existing = skill;
        if (existing != nullptr)
        {
            existing->SetLevel(entry->mLevel);
            continue;
        }
        // Both texts come from the character record: only a known class and
        // a skill the catalogue makes become a file path.
        String path;
        Skill* skill =
            GetSkillLevelFilePath(mClassName.GetText(), entry->mId, path) ? CreateSkill(entry->mId) : nullptr;
        if (skill == nullptr)
        {
            LogWarning("Unknown skill \"%s\" referenced in playerCharacter \"%s\"", entry->mId, mName.GetText());
            continue;
        }
        if (!skill->LoadLevelFile(path.GetText()))
        {
            LogError("Failed to load skill levels file \"%s\"", path.GetText());
            delete skill;
            continue;
        }
        creature->mSkills.Add(skill);
        skill->Load(creature, entry->mLevel);
    }
    OrderSkillActions(creature);
    creature->RecalculateAttributes();
}

void CharacterSummary::OrderSkillActions(Creature* creature) const
{
    // The quick-slot number of an action's skill, compared unsigned as the
    // character screens sort them (a negative number comes last); actions of
    // skills the record does not name follow them all. The sort is stable:
    // equal numbers keep the order the actions were given in.
    auto slotOf = [this](Action* action)
    {
        unsigned slot = 0xFFFFFFFFu;
        if (action->mSkill != nullptr)
            for (CharacterSkillEntry* entry : mSkills)
                if (entry->mLevel > 0 && String::TextEquals(action->mSkill->GetName(), entry->mId))
                    slot = std::min(slot, unsigned(entry->mQuickslot));
        return slot;
    };
    std::vector<Action*> ordered(creature->mSkillActions.begin(), creature->mSkillActions.end());
    std::stable_sort(ordered.begin(), ordered.end(), [&slotOf](Action* a, Action* b) { return slotOf(a) < slotOf(b); });
    for (unsigned i = 0; i < ordered.size(); ++i)
        creature->mSkillActions[i] = ordered[i];
}
