#pragma once

#include <string>
#include <vector>

// A character of the account as the login reply lists it.
struct CharacterEntry
{
    int mId = 0;
    std::string mName;
    std::string mClassName;
    bool mHasName = false;
    bool mHasClassName = false;
};

// A guild game the account may host, and the registered server that hosts it.
struct GuildGame
{
    int mId = 0;
    int mServerId = 0;
    std::string mName;
};

// A game server the account has registered, which this program can host.
struct AccountServer
{
    int mId = 0;
    std::string mName;
};

// What the front end knows of the logged-in player beyond the session the
// client keeps: the user name, the character slots and list, the servers and
// the guild games. Made anew at every login attempt.
struct PlayerAccount
{
    unsigned mPlayerId = 0;
    int mNumberOfCharacterSlots = 0;
    std::string mUsername;
    std::vector<CharacterEntry> mCharacters;
    std::vector<AccountServer> mServers;
    std::vector<GuildGame> mGuildGames;
};
extern PlayerAccount* gPlayerAccount;

class XMLDocument;

// The reply's "character" elements, in reply order, added to the account's
// character list.
void AppendCharacterEntries(XMLDocument& reply, PlayerAccount& account);
// What a master server's reply says by its root element, the name compared
// without regard to case.
enum class MasterReplyKind
{
    NotXml,  // not an XML document at all
    Error,   // "error": the command was refused, its text says why
    Success, // "success"
    Other,   // any other root
};
// Parses a reply's text into the document and tells its kind.
MasterReplyKind ReadMasterReplyKind(const char* text, XMLDocument& reply);
// Reads a success reply of the login command into the account and the
// client's session (id and key); in offline play the in-process local
// server is added to the servers.
void ReadLoginReply(XMLDocument& reply, PlayerAccount& account, bool localMode);
