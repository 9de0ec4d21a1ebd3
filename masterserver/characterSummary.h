#pragma once

#include "util/array.h"
#include "util/string.h"

class XMLNode;

// One learned skill of a character: the skill's name as the skill factory
// knows it, its level and the number of its quick slot (the order in which
// the character's skills stand in its quick-slot row; 0 when the record
// gives none).
struct CharacterSkillEntry
{
    char* mId; // owned copy
    int mLevel;
    int mQuickslot;
};

// The part of a character record (a master-server reply or a local character
// file) that the game needs: a root element with the attributes name,
// className, guildShortName, experience and rating, and "skill" elements
// (id, level, quickslot) anywhere below it.
class CharacterSummary
{
public:
    CharacterSummary();
    ~CharacterSummary();

    CharacterSummary(const CharacterSummary&) = delete;
    CharacterSummary& operator=(const CharacterSummary&) = delete;

    // Empties the texts, zeroes the numbers and deletes every skill entry.
    void Clear();
    // Clear, then read the character text. False, with an empty summary, when
    // the text is not XML.
    bool Parse(const char* text);
    // Adds the character element's values without clearing first: a reused
    // summary gets Clear (or Parse) from its caller. Always true.
    bool FromXml(XMLNode* character);

    String mName;
    String mClassName;
    String mGuildShortName;
    int mExperience;
    int mRating;
    Array<CharacterSkillEntry*> mSkills;
};

// One of the six character classes (exact names).
bool IsKnownCharacterClass(const char* className);
// The level file of a character's skill: data/skills/<id>.xml for the
// attribute skills, data/skills/<className>/<id>.xml for the others. Both
// texts come from outside: false, and no path, for a class that is not one of
// the six or an id that is not a plain name.
bool GetSkillLevelFilePath(const char* className, const char* id, String& path);
