#pragma once

#include <string>

class String;

// The characters of offline play, kept as localCharacters/<file>.xml in the
// working folder. A character's id is its file's index in that folder's
// listing. Offline there is no experience: every character has the points
// of a new one, and what its skills do not use is left to spend. Every
// answer is the reply text a master server would give: the character's
// document, or an "error" element naming what was refused.
namespace LocalCharacterStore
{
constexpr int kSkillPoints = 12;
constexpr int kAttributePoints = 6;
constexpr int kRefundPoints = 5;
constexpr int kMaxSkillLevel = 12;
constexpr int kMaxAttributeLevel = 6;
// At most this many different class skills may be learned.
constexpr int kMaxLearnedSkills = 6;
constexpr int kNumberOfCharacterSlots = 8;

// The value of key in a query ("command=x&key=value"), percent-decoded.
// False when the key is missing or its value is badly encoded or holds a
// control character.
bool GetQueryValue(const char* query, const char* key, std::string& value);

// The commands: each takes the whole query and writes the reply.
void CreateCharacter(const char* query, String& reply);
void ListCharacters(String& reply);
void DeleteCharacter(const char* query, String& reply);
void GetCharacterForEdit(const char* query, String& reply);
void BuySkill(const char* query, String& reply);
void SellSkill(const char* query, String& reply);
void SwapQuickslot(const char* query, String& reply);
} // namespace LocalCharacterStore
