// The client reads the master server's replies: the login, the server list,
// the character list and a character's sheet, and the classes file the
// character wizard shows. Any text must be read safely, and what a reader
// keeps must be what the text held, in its order.
#include "frontend/characterScreenEntry.h"
#include "frontend/createCharacterScreen.h"
#include "frontend/playerAccount.h"
#include "frontend/skillsAndAttributesScreen.h"
#include "frontend/startScreen.h"
#include "fuzz/fuzzSupport.h"
#include "util/xmlDocument.h"

#include <cstdint>
#include <string>
#include <vector>

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    XMLDocument reply;
    if (reply.ParseText(text.c_str()))
    {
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

    std::vector<ServerListEntry> servers;
    if (StartScreen::ReadServerList(text.c_str(), servers) && !servers.empty())
    {
        // The first entry lets the master choose: it has no address.
        Check(servers[0].mAddress.empty());
    }

    CharacterReply character;
    if (CharacterScreens::ReadCharacterReply(text.c_str(), character))
    {
        const std::vector<CharacterSkillLine> ordered = CharacterScreens::OrderByQuickslot(character.mSkills);
        Check(ordered.size() <= character.mSkills.size());
        CharacterScreens::FormatValueColumn(character);
    }

    for (const CreateCharacterScreen::PlayableClass& playable :
         CreateCharacterScreen::ReadPlayableClasses(text.c_str()))
    {
        Check(!playable.mName.empty());
        Check(playable.mBuildSkills.size() == playable.mBuilds.size());
    }
    return 0;
}
