#pragma once

// The level tables of every skill and their English texts, from one table of
// values in code: each value is given for level 1 and level 20, and the
// levels between lie on the straight line from one to the other (integers
// rounded), so the tables grow evenly and can be tuned in one place.
// makeSkills writes them into the game folder; the tests check that the
// shipped files are current and that the game loads them.

#include "tools/content/contentFiles.h"

#include <string>
#include <vector>

namespace ContentSkills
{
struct SkillTable
{
    // The class folder under data/skills/, or null for the attribute
    // skills, whose files lie in data/skills/ itself.
    const char* mFolder;
    const char* mName;
    // "key=first:last" pairs (a single value for a constant one); a '#'
    // before the first value makes the key an integer.
    const char* mValues;
    const char* mTitle;
    const char* mTinyDescription;
    // May hold "%p.key%" (the level's value as a percentage) and "%i.key%"
    // (as a number).
    const char* mDescription;
};

constexpr int kLevels = 20;

const std::vector<SkillTable>& Tables();

// data/skills/<folder>/<name>.xml (or data/skills/<name>.xml).
std::string TablePath(const SkillTable& table);

// The value of a key at a level (1 to 20), as written into the file; false
// when the table has no such key.
bool GetValue(const SkillTable& table, const char* key, int level, std::string& text);

// Every level table, then system/languages/en_skills.xml.
std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentSkills
