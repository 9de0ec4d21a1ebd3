/*
 * Reads a character's XML record into plain fields and works out which level file a class and a
 * skill id lead to. Parse clears the summary, parses the text and hands the document to FromXml,
 * which appends to mSkills; Clear is the one place that deletes those entries.
 * GetSkillLevelFilePath builds a path only from a class in the fixed list and an id that passes
 * IsPlainName.
 */
#include "masterserver/characterSummary.h"

#include "util/log.h"
#include "util/xmlDocument.h"

CharacterSummary::CharacterSummary() : mExperience(0), mRating(0) {}

CharacterSummary::~CharacterSummary()
{
    // Clear runs first, while the array still holds the pointers it has to delete.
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
        // The id is an array of its own, so it goes before the entry that points to it.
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
        // The id is duplicated because the entry outlives the document, which Parse destroys on
        // return.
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
        // length counts the characters before this one, so 64 pass and a 65th is refused.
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
    // path is first touched here, after both checks, so a refusal leaves the caller's text as it
    // was. Class Witch with id Wisdom gives data/skills/Wisdom.xml, with id Frost
    // data/skills/Witch/Frost.xml.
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
