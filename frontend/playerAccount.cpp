/*
 * Turns a master server's XML reply into the front end's account record. The text is first parsed
 * and sorted by its root element; a success reply to the login is then read field by field into
 * the PlayerAccount passed in and, when gClient.mPlayer exists, into the client's session. Rows
 * are appended and replace nothing, so reading twice into one account lists everything twice.
 */
#include "frontend/playerAccount.h"

#include "client/client.h"
#include "util/string.h"
#include "util/xmlDocument.h"

#include <cstdlib>

PlayerAccount* gPlayerAccount = nullptr;

namespace
{
// Null when there is no such child, which lets a caller leave its field as it was.
const char* FirstText(XMLDocument& reply, const char* name)
{
    XMLNodeList* list = reply.GetChildren(name);
    if (list == nullptr || list->Length() == 0)
        return nullptr;
    return list->Get(0)->GetText();
}
} // namespace

void AppendCharacterEntries(XMLDocument& reply, PlayerAccount& account)
{
    XMLNodeList* characters = reply.GetChildren("character");
    for (int i = 0; characters != nullptr && i < characters->Length(); ++i)
    {
        XMLNode* node = characters->Get(i);
        CharacterEntry entry;
        entry.mId = node->GetAttributeInt("id");
        // The two flags keep a missing attribute apart from an empty one.
        entry.mHasName = node->AttributeExists("name");
        entry.mHasClassName = node->AttributeExists("class");
        if (entry.mHasName)
            entry.mName = node->GetAttribute("name");
        if (entry.mHasClassName)
            entry.mClassName = node->GetAttribute("class");
        account.mCharacters.push_back(entry);
    }
}

MasterReplyKind ReadMasterReplyKind(const char* text, XMLDocument& reply)
{
    // Parsing comes first, as the root's name exists only after it. Null text counts as not XML.
    if (text == nullptr || !reply.ParseText(text))
        return MasterReplyKind::NotXml;
    if (String::TextEqualsNoCase(reply.GetName(), "error"))
        return MasterReplyKind::Error;
    if (String::TextEqualsNoCase(reply.GetName(), "success"))
        return MasterReplyKind::Success;
    return MasterReplyKind::Other;
}

void ReadLoginReply(XMLDocument& reply, PlayerAccount& account, bool localMode)
{
    if (const char* slots = FirstText(reply, "numberOfCharacterSlots"))
        account.mNumberOfCharacterSlots = atoi(slots);
    SessionAccount* session = gClient.mPlayer;
    if (const char* key = FirstText(reply, "sessionKey"); key != nullptr && session != nullptr)
        session->mSessionKey = key;
    if (const char* id = FirstText(reply, "playerId"))
        account.mPlayerId = unsigned(strtoul(id, nullptr, 10));
    // Runs even when the reply had no playerId: the session then gets the id the account already
    // held, 0 in a fresh one.
    if (session != nullptr)
        session->mPlayerId = account.mPlayerId;

    AppendCharacterEntries(reply, account);
    XMLNodeList* servers = reply.GetChildren("server");
    for (int i = 0; servers != nullptr && i < servers->Length(); ++i)
    {
        XMLNode* node = servers->Get(i);
        account.mServers.push_back(AccountServer{node->GetAttributeInt("id"),
                                                 node->AttributeExists("name") ? node->GetAttribute("name") : ""});
    }
    XMLNodeList* games = reply.GetChildren("guildGame");
    for (int i = 0; games != nullptr && i < games->Length(); ++i)
    {
        XMLNode* node = games->Get(i);
        account.mGuildGames.push_back(GuildGame{node->GetAttributeInt("id"), node->GetAttributeInt("serverId"),
                                                node->AttributeExists("name") ? node->GetAttribute("name") : ""});
    }
    // Added last, so it stands below the servers the reply named.
    if (localMode)
        account.mServers.push_back(AccountServer{1, "Local Server"});
}
