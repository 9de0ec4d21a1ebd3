#include "masterserver/characterSummary.h"

#include "util/xmlDocument.h"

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
        mSkills.Add(
            new CharacterSkillEntry{StringDuplicate(skill->GetAttribute("id")), skill->GetAttributeInt("level")});
    }
    return true;
}
