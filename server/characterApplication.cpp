#include "server/characterApplication.h"
#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/skill.h"
#include "masterserver/characterSummary.h"
#include "util/log.h"

#include <algorithm>
#include <vector>

namespace
{

// Puts the creature's skill actions in the order of their quick slots.
void OrderSkillActions(const CharacterSummary& character, Creature* creature)
{
    // The quick-slot number of an action's skill, compared unsigned as the
    // character screens sort them (a negative number comes last); actions of
    // skills the record does not name follow them all. The sort is stable:
    // equal numbers keep the order the actions were given in.
    auto slotOf = [&character](Action* action)
    {
        unsigned slot = 0xFFFFFFFFu;
        if (action->mSkill != nullptr)
            for (CharacterSkillEntry* entry : character.mSkills)
                if (entry->mLevel > 0 && String::TextEquals(action->mSkill->GetName(), entry->mId))
                    slot = std::min(slot, unsigned(entry->mQuickslot));
        return slot;
    };
    std::vector<Action*> ordered(creature->mSkillActions.begin(), creature->mSkillActions.end());
    std::stable_sort(ordered.begin(), ordered.end(), [&slotOf](Action* a, Action* b) { return slotOf(a) < slotOf(b); });
    for (unsigned i = 0; i < ordered.size(); ++i)
        creature->mSkillActions[i] = ordered[i];
}

} // namespace

void ApplyCharacterToCreature(const CharacterSummary& character, Creature* creature)
{
    String displayName;
    if (character.mGuildShortName.GetLength() > 0)
    {
        displayName.Set("[");
        displayName.Append(character.mGuildShortName.GetText());
        displayName.Append("] ");
    }
    displayName.Append(character.mName.GetText());
    delete[] creature->mName;
    creature->mName = StringDuplicate(displayName.GetText());
    creature->mExperience = character.mExperience;
    creature->mRating = character.mRating;

    if (!IsKnownCharacterClass(character.mClassName.GetText()) && !character.mSkills.IsEmpty())
        LogError("Unknown character class \"%s\" of playerCharacter \"%s\"", character.mClassName.GetText(),
                 character.mName.GetText());
    for (CharacterSkillEntry* entry : character.mSkills)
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
            GetSkillLevelFilePath(character.mClassName.GetText(), entry->mId, path) ? CreateSkill(entry->mId) : nullptr;
        if (skill == nullptr)
        {
            LogWarning("Unknown skill \"%s\" referenced in playerCharacter \"%s\"", entry->mId,
                       character.mName.GetText());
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
    OrderSkillActions(character, creature);
    creature->RecalculateAttributes();
}
