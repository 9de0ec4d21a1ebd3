// The client reads the master server's replies: the login, the server list,
// the character list and a character's sheet, the classes file the
// character wizard shows, and the answers to a new account, a new character,
// a deletion and a hosted server's configuration. Any text must be read
// safely, and what a reader keeps must be what the text held, in its order.
// Every input goes through each reader of the table.
#include "frontend/characterScreenEntry.h"
#include "frontend/createCharacterScreen.h"
#include "frontend/deleteCharacterScreen.h"
#include "frontend/playerAccount.h"
#include "frontend/skillsAndAttributesScreen.h"
#include "frontend/startScreen.h"
#include "fuzz/fuzzSupport.h"
#include "util/string.h"
#include "util/xmlDocument.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using FuzzSupport::Check;

namespace
{
void LoginAndCharacterList(const std::string& text)
{
    XMLDocument reply;
    if (!reply.ParseText(text.c_str()))
        return;
    for (bool local : {false, true})
    {
        PlayerAccount account;
        ReadLoginReply(reply, account, local);
        // The local server is added after whatever the reply named.
        Check(!local || (!account.mServers.empty() && account.mServers.back().mName == "Local Server"));
        const size_t characters = account.mCharacters.size();
        AppendCharacterEntries(reply, account);
        Check(account.mCharacters.size() == 2 * characters);
        PlayerAccount listed;
        CharacterScreens::ReadCharacterList(reply, listed);
    }
}

void ServerList(const std::string& text)
{
    std::vector<ServerListEntry> servers;
    if (StartScreen::ReadServerList(text.c_str(), servers) && !servers.empty())
    {
        // The first entry lets the master choose: it has no address.
        Check(servers[0].mAddress.empty());
    }
}

void CharacterSheet(const std::string& text)
{
    CharacterReply character;
    if (CharacterScreens::ReadCharacterReply(text.c_str(), character))
    {
        const std::vector<CharacterSkillLine> ordered = CharacterScreens::OrderByQuickslot(character.mSkills);
        Check(ordered.size() <= character.mSkills.size());
        CharacterScreens::FormatValueColumn(character);
    }
}

void PlayableClasses(const std::string& text)
{
    for (const CreateCharacterScreen::PlayableClass& playable :
         CreateCharacterScreen::ReadPlayableClasses(text.c_str()))
    {
        Check(!playable.mName.empty());
        Check(playable.mBuildSkills.size() == playable.mBuilds.size());
    }
}

// The answers the account, character and hosting screens act on: the kind
// must be what the root says, and a configuration is taken only on success.
void ReplyKinds(const std::string& text)
{
    XMLDocument reply;
    const MasterReplyKind kind = ReadMasterReplyKind(text.c_str(), reply);
    XMLDocument again;
    Check((kind == MasterReplyKind::NotXml) == !again.ParseText(text.c_str()));
    if (kind != MasterReplyKind::NotXml)
    {
        Check((kind == MasterReplyKind::Error) == String::TextEqualsNoCase(reply.GetName(), "error"));
        Check((kind == MasterReplyKind::Success) == String::TextEqualsNoCase(reply.GetName(), "success"));
    }
    Check(StartScreen::ReadServerConfigReply(text.c_str()) == (kind == MasterReplyKind::Success));
}

// A new character's id: taken only when the whole text is its number.
void NewCharacterId(const std::string& text)
{
    unsigned id = 7;
    XMLDocument reply;
    const char* idText = ReadMasterReplyKind(text.c_str(), reply) != MasterReplyKind::NotXml ? reply.GetText() : "";
    if (CreateCharacterScreen::ReadNewCharacterId(idText, id))
    {
        // Leading zeros aside, the id written again is the text.
        std::string digits = idText;
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        Check(std::to_string(id) == digits);
    }
    else
        Check(id == 7);
    // The raw text as well: a reply's text can hold any byte.
    unsigned raw = 7;
    if (!CreateCharacterScreen::ReadNewCharacterId(text.c_str(), raw))
        Check(raw == 7);
}

// The deletion's answer, and the list read after it: a refused list leaves
// the account as it was.
void Deletion(const std::string& text)
{
    DeleteCharacterScreen::ReadDeleteReply(text);
    PlayerAccount account;
    account.mCharacters.push_back(CharacterEntry{4, "Wren", "Templar", true, true});
    if (!DeleteCharacterScreen::ReadListAfterDeletion(text, account))
        Check(account.mCharacters.size() == 1 && account.mCharacters[0].mName == "Wren");
}

using Reader = void (*)(const std::string&);
const Reader kReaders[] = {LoginAndCharacterList, ServerList, CharacterSheet, PlayableClasses, ReplyKinds,
                           NewCharacterId,        Deletion};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (Reader reader : kReaders)
        reader(text);
    return 0;
}
