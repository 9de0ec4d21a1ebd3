/*
 * Runs the character commands of offline play on one XML file per character. An edit takes its
 * values from the query with GetQueryValue, finds the file by its index in a fresh folder listing,
 * loads it into a StoredCharacter, changes that copy, saves it and answers from it. Nothing is
 * kept between commands, so the files hold the whole state and an id lasts only until a file is
 * added or removed. Points are counted from the skill levels each time, and CanBuy sets the limits
 * for both the reply and BuySkill.
 */
#include "masterserver/localCharacterStore.h"

#include "masterserver/characterName.h"

#include "masterserver/localMasterServerConnection.h"
#include "platform/system/durableFile.h"
#include "util/file.h"
#include "util/hexDigits.h"
#include "util/log.h"
#include "util/string.h"
#include "util/xmlDocument.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
const char* const kAttributes[] = {"Constitution", "Strength", "Wisdom"};
const char* const kPlayableClassesFile = "system/playableClasses.xml";

// Holds level 0 only in passing: SaveCharacter leaves such entries out of the file.
struct StoredSkill
{
    std::string mId;
    int mLevel = 0;
    int mQuickslot = 0;
};

struct StoredCharacter
{
    std::string mName;
    std::string mClassName;
    // Starts full, both for a new character and for a file without a refundPoints attribute.
    int mRefundPoints = LocalCharacterStore::kRefundPoints;
    std::vector<StoredSkill> mSkills;
    // Kept as they were read: the game server reads them from the same file.
    std::string mGuildShortName;
    std::string mExperience;
    std::string mRating;
};

// Decides which pool of points a level is paid from. Any id not in kAttributes counts as a class
// skill, takes part in the learned-skill limit and is numbered for a quick slot.
bool IsAttribute(const std::string& id)
{
    for (const char* attribute : kAttributes)
        if (id == attribute)
            return true;
    return false;
}

// For text placed between the double quotes of an attribute: names, classes and ids come from
// files or queries, and markup characters in them would break the document.
std::string Escaped(const std::string& text)
{
    String out;
    XMLEscapeText(text.c_str(), out);
    return out.GetText();
}

// text goes in unescaped, so callers pass fixed sentences without markup characters, not values
// from a query.
void SetError(String& reply, const char* text)
{
    reply.Set("<error>");
    reply.Append(text);
    reply.Append("</error>");
}

// Also takes a pattern: with "*.xml" the result is what DirectoryListing is asked for.
std::string FolderPath(const char* file)
{
    return std::string(LocalMasterServerConnection::kCharacterFolder) + "/" + file;
}

// On false the character keeps its defaults, with empty name and class; ListCharacters counts on
// that for files it cannot parse.
bool LoadCharacter(const std::string& path, StoredCharacter& character)
{
    // Beside the game server's reads of the same files: from the working
    // folder, not the game's storage.
    String text;
    text.Adopt(ReadTextFile(path.c_str()));
    XMLDocument document;
    if (!document.ParseText(text.GetText()))
        return false;
    const char* name = document.GetAttribute("name");
    const char* className = document.GetAttribute("className");
    character.mName = name != nullptr ? name : "";
    character.mClassName = className != nullptr ? className : "";
    // An attribute the file lacks leaves its field empty, and SaveCharacter writes no attribute
    // for an empty field, so these three come through a load and a save unchanged.
    for (auto [key, field] : {std::pair<const char*, std::string*>{"guildShortName", &character.mGuildShortName},
                              {"experience", &character.mExperience},
                              {"rating", &character.mRating}})
        if (const char* value = document.GetAttribute(key); value != nullptr && document.AttributeExists(key))
            *field = value;
    // A hand-edited count is brought into range: 9 becomes 5 and -3 becomes 0. Without the
    // attribute the default stays.
    if (document.AttributeExists("refundPoints"))
        character.mRefundPoints =
            std::clamp(document.GetAttributeInt("refundPoints"), 0, LocalCharacterStore::kRefundPoints);
    XMLNodeList* skills = document.XMLNode::GetChildren("skill");
    for (int i = 0; skills != nullptr && i < skills->Length(); ++i)
    {
        XMLNode* node = skills->Get(i);
        const char* id = node->GetAttribute("id");
        // An entry without an id could not be named by any command; skipped here, it is gone from
        // the file after the next save.
        if (id == nullptr || id[0] == '\0')
            continue;
        character.mSkills.push_back(
            StoredSkill{id, node->GetAttributeInt("level"), node->GetAttributeInt("quickslot")});
    }
    return true;
}

// Written beside its name and renamed into place, so that a reader never
// finds half a character.
bool SaveCharacter(const std::string& path, const StoredCharacter& character)
{
    std::string text = "<character name=\"" + Escaped(character.mName) + "\" className=\"" +
                       Escaped(character.mClassName) + "\" refundPoints=\"" + std::to_string(character.mRefundPoints) +
                       "\"";
    if (!character.mGuildShortName.empty())
        text += " guildShortName=\"" + Escaped(character.mGuildShortName) + "\"";
    if (!character.mExperience.empty())
        text += " experience=\"" + Escaped(character.mExperience) + "\"";
    if (!character.mRating.empty())
        text += " rating=\"" + Escaped(character.mRating) + "\"";
    text += ">\n";
    // The game gives a character its skills in file order, so the file lists
    // them in quick-slot order (attributes last): the order the player set is
    // the order the game's quick slots get.
    std::vector<StoredSkill> ordered = character.mSkills;
    // Stable, so skills that share a slot number, such as several zeros, keep the order they were
    // stored in.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const StoredSkill& a, const StoredSkill& b)
                     {
                         // Exactly one of the two is an attribute: a goes first when b is the
                         // attribute.
                         if (IsAttribute(a.mId) != IsAttribute(b.mId))
                             return IsAttribute(b.mId);
                         // Compared as unsigned, a negative slot becomes a huge number and sorts
                         // behind the valid ones: the order is 0, 1, 2, then -1.
                         return unsigned(a.mQuickslot) < unsigned(b.mQuickslot);
                     });
    for (const StoredSkill& skill : ordered)
    {
        // Selling the last level of a skill therefore removes it from the file, and buying it
        // again later gives it a new slot.
        if (skill.mLevel <= 0)
            continue;
        text += "  <skill id=\"" + Escaped(skill.mId) + "\" level=\"" + std::to_string(skill.mLevel) +
                "\" quickslot=\"" + std::to_string(skill.mQuickslot) + "\" />\n";
    }
    text += "</character>\n";
    // The ending .new keeps the temporary file out of the "*.xml" listing, so one left behind by a
    // crash takes no slot and shifts no id.
    const std::string temporary = path + ".new";
    if (!WriteTextFile(temporary.c_str(), text.c_str()) || !ReplaceFileDurably(temporary.c_str(), path.c_str()))
    {
        LogError("The local character %s could not be written", path.c_str());
        // The temporary file is of no use after either failure. When it was the write that failed,
        // the file at path has not been touched.
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The class's entry in the playable classes, read into classes; null when
// the file cannot be read or has no class of that name.
XMLNode* FindPlayableClass(XMLDocument& classes, const std::string& className)
{
    if (!classes.Load(kPlayableClassesFile))
    {
        LogWarning("%s could not be read", kPlayableClassesFile);
        return nullptr;
    }
    XMLNodeList* list = classes.GetChildren("class");
    for (int i = 0; list != nullptr && i < list->Length(); ++i)
    {
        XMLNode* node = list->Get(i);
        const char* name = node->GetAttribute("name");
        // The node belongs to classes, so a caller must keep that document alive for as long as it
        // uses the node.
        if (name != nullptr && className == name)
            return node;
    }
    return nullptr;
}

// The skills a class offers, in the order the class lists them; empty for a
// class that is not playable.
std::vector<std::string> ClassSkills(const std::string& className)
{
    // The ids are copied into strings because the document they are read from ends with this
    // function.
    std::vector<std::string> skills;
    XMLDocument classes;
    XMLNode* node = FindPlayableClass(classes, className);
    XMLNodeList* groups = node != nullptr ? node->GetChildren("skills") : nullptr;
    if (groups == nullptr || groups->Length() == 0)
        return skills;
    // Only the first "skills" group of the class counts; skills listed under its builds are not
    // offers.
    XMLNodeList* entries = groups->Get(0)->GetChildren("skill");
    for (int k = 0; entries != nullptr && k < entries->Length(); ++k)
        if (const char* id = entries->Get(k)->GetAttribute("id"))
            skills.push_back(id);
    return skills;
}

// A class's build by its exact name; false when there is none.
bool BuildSkills(const std::string& className, const std::string& buildName, std::vector<StoredSkill>& out)
{
    XMLDocument classes;
    XMLNode* node = FindPlayableClass(classes, className);
    XMLNodeList* builds = node != nullptr ? node->GetChildren("build") : nullptr;
    for (int j = 0; builds != nullptr && j < builds->Length(); ++j)
    {
        XMLNode* build = builds->Get(j);
        const char* thisName = build->GetAttribute("name");
        if (thisName == nullptr || buildName != thisName)
            continue;
        // Found by name: from here the result is true even when the build lists no skill, and
        // later builds of the same name are not looked at.
        XMLNodeList* skills = build->GetChildren("skill");
        for (int k = 0; skills != nullptr && k < skills->Length(); ++k)
        {
            XMLNode* skill = skills->Get(k);
            const char* id = skill->GetAttribute("id");
            // Slot 0 is provisional; CreateCharacter numbers the class skills once the whole build
            // is read.
            if (id != nullptr)
                out.push_back(StoredSkill{id, skill->GetAttributeInt("level"), 0});
        }
        return true;
    }
    return false;
}

// Derived from the levels and not stored, so lowering a level frees its point with no further
// bookkeeping.
struct Points
{
    int mSkillsUsed = 0;
    int mAttributesUsed = 0;
    int mLearned = 0;
};

// Each level costs one point. Strength 2, one class skill at 3, another at 1 and a third at 0 give
// 2 attribute points used, 4 skill points used and 2 skills learned.
Points CountPoints(const StoredCharacter& character)
{
    Points points;
    for (const StoredSkill& skill : character.mSkills)
    {
        if (skill.mLevel <= 0)
            continue;
        if (IsAttribute(skill.mId))
            points.mAttributesUsed += skill.mLevel;
        else
        {
            points.mSkillsUsed += skill.mLevel;
            ++points.mLearned;
        }
    }
    return points;
}

// The pointer leads into mSkills, so adding to that vector may invalidate it. Null when the
// character has no entry for the id.
StoredSkill* FindSkill(StoredCharacter& character, const std::string& id)
{
    for (StoredSkill& skill : character.mSkills)
        if (skill.mId == id)
            return &skill;
    return nullptr;
}

// A skill without an entry counts as level 0, so callers need no separate case for it.
int LevelOf(const StoredCharacter& character, const char* id)
{
    for (const StoredSkill& skill : character.mSkills)
        if (skill.mId == id)
            return skill.mLevel;
    return 0;
}

// Tells whether one more level may be bought on top of level, the current one. It does not ask
// whether the class offers the skill; BuySkill checks that itself.
bool CanBuy(const StoredCharacter& character, const std::string& id, int level)
{
    const Points points = CountPoints(character);
    // Attributes have their own pool and cap, and stay clear of the limit on learned skills.
    if (IsAttribute(id))
        return level < LocalCharacterStore::kMaxAttributeLevel &&
               points.mAttributesUsed < LocalCharacterStore::kAttributePoints;
    // Only the first level of a skill makes it a new one: with six learned, a seventh is refused
    // while the six can still be raised.
    if (level == 0 && points.mLearned >= LocalCharacterStore::kMaxLearnedSkills)
        return false;
    // Both limits are tested before the purchase, so strictly below: with 11 of 12 points used one
    // more level fits, with 12 none does.
    return level < LocalCharacterStore::kMaxSkillLevel && points.mSkillsUsed < LocalCharacterStore::kSkillPoints;
}

void AppendSkillLine(std::string& text, const std::string& id, int level, int quickslot, bool canBuy, bool canSell)
{
    text += "<skill id=\"" + Escaped(id) + "\" level=\"" + std::to_string(level) + "\" quickslot=\"" +
            std::to_string(quickslot) + "\" canBuy=\"" + (canBuy ? "true" : "false") + "\" canSell=\"" +
            (canSell ? "true" : "false") + "\" canBuyText=\"\" canSellText=\"\" />";
}

// The character document the screens read: its values, its points and every
// skill its class offers, learned or not, then the attributes.
void WriteCharacterReply(const StoredCharacter& character, String& reply)
{
    const Points points = CountPoints(character);
    const int constitution = LevelOf(character, "Constitution");
    const int strength = LevelOf(character, "Strength");
    const int wisdom = LevelOf(character, "Wisdom");
    char values[512];
    // Constitution 2, Strength 3 and Wisdom 1 give health 250, mana 125, damage 19 and armor 14.
    // Everything filled in is a number, so nothing here needs escaping.
    std::snprintf(values, sizeof(values),
                  " health=\"%d\" mana=\"%d\" stamina=\"100\" damage=\"%d\" attackSpeed=\"1\" armor=\"%d\""
                  " movementSpeed=\"5\" skillPoints=\"%d\" skillPointsRemaining=\"%d\" attributePoints=\"%d\""
                  " attributePointsRemaining=\"%d\" refundPoints=\"%d\"",
                  200 + 25 * constitution, 100 + 25 * wisdom, 10 + 3 * strength, 10 + 2 * constitution,
                  LocalCharacterStore::kSkillPoints, LocalCharacterStore::kSkillPoints - points.mSkillsUsed,
                  LocalCharacterStore::kAttributePoints, LocalCharacterStore::kAttributePoints - points.mAttributesUsed,
                  character.mRefundPoints);
    std::string text =
        "<character name=\"" + Escaped(character.mName) + "\" className=\"" + Escaped(character.mClassName) + "\"";
    text += values;
    text += ">";
    std::vector<std::string> ids = ClassSkills(character.mClassName);
    // A stored skill that the class does not list is added as well, so its levels, which count
    // against the points, stay visible and can be sold.
    for (const StoredSkill& skill : character.mSkills)
        if (!IsAttribute(skill.mId) && std::find(ids.begin(), ids.end(), skill.mId) == ids.end())
            ids.push_back(skill.mId);
    for (const char* attribute : kAttributes)
        ids.push_back(attribute);
    for (const std::string& id : ids)
    {
        // These values stand for an offered skill the character has not learned.
        int level = 0;
        int quickslot = 0;
        for (const StoredSkill& skill : character.mSkills)
            if (skill.mId == id)
            {
                level = skill.mLevel;
                quickslot = skill.mQuickslot;
            }
        // canSell follows the same conditions SellSkill enforces: a level to give up and a refund
        // point to pay with.
        AppendSkillLine(text, id, level, quickslot, CanBuy(character, id, level),
                        level > 0 && character.mRefundPoints > 0);
    }
    text += "</character>";
    reply.Set(text.c_str());
}

// The file of the character a query names with key; false, with an error
// reply, when there is none.
bool FindCharacterFile(const char* query, const char* key, std::string& path, String& reply)
{
    std::string idText;
    // At most nine digits, so the number is no greater than 999999999: stoul cannot throw and the
    // cast to unsigned loses nothing. Signs, blanks and an empty value are refused.
    if (!LocalCharacterStore::GetQueryValue(query, key, idText) || idText.empty() || idText.size() > 9 ||
        !std::all_of(idText.begin(), idText.end(), [](char c) { return c >= '0' && c <= '9'; }))
    {
        LogWarning("A local character command without a valid character id");
        SetError(reply, "Unknown character");
        return false;
    }
    const unsigned id = unsigned(std::stoul(idText));
    // Listed anew for each command. An id a screen has kept from before a creation or deletion may
    // now mean another file.
    DirectoryListing listing(FolderPath("*.xml").c_str());
    // Valid ids run from 0 to the count less one, so an empty folder refuses every id.
    if (id >= listing.GetNumFiles())
    {
        LogWarning("Local character %u asked for, but there are %u", id, listing.GetNumFiles());
        SetError(reply, "Unknown character");
        return false;
    }
    path = FolderPath(listing.GetFile(id));
    return true;
}

// The common start of the commands that load one character. On false the reply already holds the
// error and the caller just returns; on true path is where a change has to be saved.
bool LoadForCommand(const char* query, const char* key, std::string& path, StoredCharacter& character, String& reply)
{
    if (!FindCharacterFile(query, key, path, reply))
        return false;
    if (!LoadCharacter(path, character))
    {
        LogWarning("The local character %s is not readable", path.c_str());
        SetError(reply, "The character cannot be read");
        return false;
    }
    return true;
}

// A change is answered with the character as stored, or with an error when
// it could not be stored.
void SaveAndReply(const std::string& path, const StoredCharacter& character, String& reply)
{
    // The reply is built only after the save succeeded, so a screen is not shown a change that the
    // file lacks.
    if (SaveCharacter(path, character))
        WriteCharacterReply(character, reply);
    else
        SetError(reply, "The character could not be stored");
}

std::string FileNameFor(const std::string& name)
{
    std::string file;
    // "Red Fox 2" becomes red_fox_2.xml. Valid names hold no underscore, so two of them share a
    // file name only when they differ in nothing but case. The cast matters because tolower is
    // undefined for negative values other than EOF.
    for (char c : name)
        file += c == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    return file + ".xml";
}
} // namespace

namespace LocalCharacterStore
{
bool GetQueryValue(const char* query, const char* key, std::string& value)
{
    // Cleared up front, so a missing key cannot leave an earlier value behind.
    value.clear();
    if (query == nullptr || key == nullptr)
        return false;
    // The equals sign belongs to the match, so the key "id" does not fit a part that begins with
    // "idx=".
    const std::string wanted = std::string(key) + "=";
    const char* p = query;
    while (p != nullptr && *p != '\0')
    {
        // Each part ends at the next ampersand or at the end of the query. Only the start of a
        // part is compared, so a key's text inside another value is not found, and the first part
        // that matches decides.
        const char* end = std::strchr(p, '&');
        const size_t length = end != nullptr ? size_t(end - p) : std::strlen(p);
        if (length >= wanted.size() && std::strncmp(p, wanted.c_str(), wanted.size()) == 0)
        {
            for (size_t i = wanted.size(); i < length; ++i)
            {
                char c = p[i];
                if (c == '%')
                {
                    uint32_t escaped = 0;
                    // Both digits must lie within this part: "%41" gives A, while "%4" before an
                    // ampersand is refused instead of reading into the next part. value may then
                    // hold the beginning already decoded.
                    if (i + 2 >= length || !ReadHexDigits(p + i + 1, 2, escaped))
                        return false;
                    c = char(escaped);
                    // Skips the two digits; the loop's own step passes the percent sign.
                    i += 2;
                }
                // Tested after decoding, so "%0A" and "%00" are refused just like the raw
                // characters. The cast lets bytes from 0x80 up through, which would be negative
                // where char is signed.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                    return false;
                value += c;
            }
            return true;
        }
        // After the last part p becomes null, which ends the loop.
        p = end != nullptr ? end + 1 : nullptr;
    }
    return false;
}

// All checks come before the save, so a refused character leaves nothing in the folder.
void CreateCharacter(const char* query, String& reply)
{
    std::string className;
    std::string buildName;
    std::string name;
    if (!GetQueryValue(query, "className", className) || !GetQueryValue(query, "buildName", buildName) ||
        !GetQueryValue(query, "characterName", name))
    {
        SetError(reply, "The character is not described");
        return;
    }
    // Has to pass before FileNameFor sees the name: with letters, digits and blanks only, the file
    // name can hold no path separator or dot of its own.
    if (!IsValidCharacterName(name.c_str()))
    {
        SetError(reply, "A name has 1 to 15 letters and digits, with single blanks between words.");
        return;
    }
    // ClassSkills gives an empty list for an unknown class, and also when the playable classes
    // cannot be read.
    if (ClassSkills(className).empty())
    {
        LogWarning("A character of an unknown class was asked for");
        SetError(reply, "Unknown class");
        return;
    }
    StoredCharacter character;
    character.mName = name;
    character.mClassName = className;
    // "Custom" starts with no skills and all points unspent; any other name has to be a build of
    // the class.
    if (buildName != "Custom" && !BuildSkills(className, buildName, character.mSkills))
    {
        SetError(reply, "Unknown build");
        return;
    }
    // Class skills are numbered in build order and attributes passed over: a skill, Strength and
    // another skill get slots 0, none and 1.
    int quickslot = 0;
    for (StoredSkill& skill : character.mSkills)
        if (!IsAttribute(skill.mId))
            skill.mQuickslot = quickslot++;

    const std::string pattern = FolderPath("*.xml");
    DirectoryListing before(pattern.c_str());
    // Counts files, readable or not: with eight present, a ninth character is refused.
    if (before.GetNumFiles() >= unsigned(kNumberOfCharacterSlots))
    {
        SetError(reply, "There is no free character slot.");
        return;
    }
    const std::string file = FileNameFor(name);
    for (unsigned i = 0; i < before.GetNumFiles(); ++i)
    {
        StoredCharacter other;
        // Two tests, because a file may be called differently from the character in it. The file
        // name must be free or the save would replace that character, and the stored name must be
        // free or two would look alike.
        if (String::TextEqualsNoCase(before.GetFile(i), file.c_str()) ||
            (LoadCharacter(FolderPath(before.GetFile(i)), other) &&
             String::TextEqualsNoCase(other.mName.c_str(), name.c_str())))
        {
            SetError(reply, "That name is taken.");
            return;
        }
    }
    if (!SaveCharacter(FolderPath(file.c_str()), character))
    {
        SetError(reply, "The character could not be stored");
        return;
    }
    // The new file's id is its index, which is known only from a listing made after the save: it
    // can land between the others and move their ids.
    DirectoryListing after(pattern.c_str());
    for (unsigned i = 0; i < after.GetNumFiles(); ++i)
    {
        if (file == after.GetFile(i))
        {
            reply.Set("<success>");
            reply.AppendUnsigned(i);
            reply.Append("</success>");
            return;
        }
    }
    SetError(reply, "The character could not be stored");
}

void ListCharacters(String& reply)
{
    DirectoryListing listing(FolderPath("*.xml").c_str());
    std::string text = "<success>";
    for (unsigned i = 0; i < listing.GetNumFiles(); ++i)
    {
        StoredCharacter character;
        // The result is ignored on purpose of the numbering: an unreadable file still gets its
        // entry, with empty name and class, so the ids match what FindCharacterFile looks up.
        LoadCharacter(FolderPath(listing.GetFile(i)), character);
        text += "<character id=\"" + std::to_string(i) + "\" name=\"" + Escaped(character.mName) + "\" class=\"" +
                Escaped(character.mClassName) + "\" />";
    }
    text += "</success>";
    reply.Set(text.c_str());
}

void DeleteCharacter(const char* query, String& reply)
{
    std::string path;
    if (!FindCharacterFile(query, "id", path, reply))
        return;
    // The files listed after this one move down by one id, so ids from an earlier list no longer
    // fit.
    if (std::remove(path.c_str()) != 0)
    {
        LogError("The local character %s could not be deleted", path.c_str());
        SetError(reply, "The character could not be deleted");
        return;
    }
    reply.Set("<success />");
}

void GetCharacterForEdit(const char* query, String& reply)
{
    std::string path;
    StoredCharacter character;
    if (LoadForCommand(query, "id", path, character, reply))
        WriteCharacterReply(character, reply);
}

void BuySkill(const char* query, String& reply)
{
    std::string path;
    StoredCharacter character;
    std::string id;
    if (!LoadForCommand(query, "characterId", path, character, reply))
        return;
    if (!GetQueryValue(query, "skillId", id))
    {
        SetError(reply, "Unknown skill");
        return;
    }
    // The class's offer is looked up again here, since the id comes from the query and CanBuy
    // would accept any name as a class skill.
    const std::vector<std::string> offered = ClassSkills(character.mClassName);
    if (!IsAttribute(id) && std::find(offered.begin(), offered.end(), id) == offered.end())
    {
        SetError(reply, "Unknown skill");
        return;
    }
    StoredSkill* skill = FindSkill(character, id);
    // An entry that is missing and one at level 0 are treated alike, as a skill not yet learned.
    const int level = skill != nullptr ? skill->mLevel : 0;
    if (!CanBuy(character, id, level))
    {
        SetError(reply, "That level cannot be bought");
        return;
    }
    if (skill == nullptr)
    {
        int next = 0;
        // The new skill goes behind the highest slot in use: with slots 0, 1 and 3 taken it gets
        // 4, and the gap stays. Attributes and unlearned entries do not count.
        for (const StoredSkill& other : character.mSkills)
            if (!IsAttribute(other.mId) && other.mLevel > 0)
                next = std::max(next, other.mQuickslot + 1);
        character.mSkills.push_back(StoredSkill{id, 0, IsAttribute(id) ? 0 : next});
        // Taken after push_back, which may have moved the entries. The level starts at 0 and the
        // increment below makes it 1 for new and known skills alike.
        skill = &character.mSkills.back();
    }
    ++skill->mLevel;
    SaveAndReply(path, character, reply);
}

void SellSkill(const char* query, String& reply)
{
    std::string path;
    StoredCharacter character;
    std::string id;
    if (!LoadForCommand(query, "characterId", path, character, reply))
        return;
    // A missing or badly encoded skillId ends in the same refusal as a skill the character does
    // not have.
    StoredSkill* skill = GetQueryValue(query, "skillId", id) ? FindSkill(character, id) : nullptr;
    if (skill == nullptr || skill->mLevel <= 0 || character.mRefundPoints <= 0)
    {
        SetError(reply, "That level cannot be sold");
        return;
    }
    --skill->mLevel;
    // The refund point is spent for good, as the count is stored with the character; the skill or
    // attribute point comes back through CountPoints.
    --character.mRefundPoints;
    SaveAndReply(path, character, reply);
}

void SwapQuickslot(const char* query, String& reply)
{
    std::string path;
    StoredCharacter character;
    std::string first;
    std::string second;
    if (!LoadForCommand(query, "characterId", path, character, reply))
        return;
    // Both pointers stay valid through the swap, since nothing is added to mSkills in between.
    StoredSkill* a = GetQueryValue(query, "skillId0", first) ? FindSkill(character, first) : nullptr;
    StoredSkill* b = GetQueryValue(query, "skillId1", second) ? FindSkill(character, second) : nullptr;
    // a == b means that the query named one skill twice. Both skills must be learned, because
    // SaveCharacter drops the others and their slots with them.
    if (a == nullptr || b == nullptr || a == b || a->mLevel <= 0 || b->mLevel <= 0)
    {
        SetError(reply, "Those quick slots cannot be swapped");
        return;
    }
    // Saving sorts by slot, so this exchange also changes the order of the skills in the file.
    std::swap(a->mQuickslot, b->mQuickslot);
    SaveAndReply(path, character, reply);
}
} // namespace LocalCharacterStore
