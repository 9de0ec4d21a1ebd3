// Reads outside bytes as a local character file (localCharacters/*.xml), the
// way a hand-edited or copied file reaches the offline master server, beside
// a file of our own. The login reply lists every file as one character under
// the name and class its file gives, and the character request of each id is
// answered; every reply is a document the game can read.
#include "fuzz/fuzzSupport.h"
#include "masterserver/characterSummary.h"
#include "masterserver/localMasterServerConnection.h"
#include "util/string.h"
#include "util/xmlDocument.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

using FuzzSupport::Check;

namespace
{
const char* kOwnCharacter = "<character name=\"Bera\" className=\"Witch\" experience=\"10\">"
                            "<skill id=\"Heal\" level=\"1\"/></character>";

bool MakeScratchFolder()
{
    if (!FuzzSupport::EnterScratchFolder("localMasterServer"))
    {
        return false;
    }
    std::filesystem::create_directories(LocalMasterServerConnection::kCharacterFolder);
    return FuzzSupport::WriteFile("localCharacters/b.xml", reinterpret_cast<const uint8_t*>(kOwnCharacter),
                                  std::strlen(kOwnCharacter));
}

const String& Ask(LocalMasterServerConnection& connection, const char* query)
{
    connection.Reset();
    Check(connection.SendRequest(query, nullptr));
    Check(connection.IsDone() && !connection.HasFailed());
    return connection.GetResponse();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = MakeScratchFolder();
    if (!ready || size > (64u << 10) || !FuzzSupport::WriteFile("localCharacters/a.xml", data, size))
    {
        return 0;
    }
    LocalMasterServerConnection connection;
    XMLDocument login;
    Check(login.ParseText(Ask(connection, "command=playerLogin&name=a&password=b").GetText()));
    XMLNodeList* characters = login.GetChildren("character");
    Check(characters->Length() == 2);

    // What the file gives is what the list shows.
    const std::string text(reinterpret_cast<const char*>(data), size);
    CharacterSummary summary;
    summary.Parse(text.c_str());
    XMLNode* first = characters->Get(0);
    Check(std::strcmp(first->GetAttribute("id"), "0") == 0);
    Check(std::strcmp(first->GetAttribute("name"), summary.mName.GetText()) == 0);
    Check(std::strcmp(first->GetAttribute("class"), summary.mClassName.GetText()) == 0);
    Check(std::strcmp(characters->Get(1)->GetAttribute("name"), "Bera") == 0);

    for (const char* id : {"0", "1", "2", "-1", "99999999999"})
    {
        const std::string query = std::string("command=serverGetCharacter&characterId=") + id + "&playerSessionKey=k";
        XMLDocument reply;
        const String& response = Ask(connection, query.c_str());
        if (std::strcmp(id, "1") == 0)
        {
            Check(reply.ParseText(response.GetText()));
            Check(std::strcmp(reply.GetName(), "success") == 0);
        }
        else
        {
            reply.ParseText(response.GetText());
        }
    }
    return 0;
}
