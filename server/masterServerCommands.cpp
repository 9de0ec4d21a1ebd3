/*
 * Turns a game server's commands into query strings, wraps them in requests for the queue, and
 * turns the XML replies into checked values. A builder that takes session keys checks them before
 * it writes anything, and its query then goes to NewMasterRequest. The readers work on plain reply
 * text; the two Take functions call them from a completion callback and arrange the retry. Numbers
 * from a reply pass through one bounded parser, so the later casts to narrower types keep their
 * value.
 */
#include "server/masterServerCommands.h"

#include "masterserver/characterSummary.h"
#include "masterserver/masterServerQuery.h"
#include "server/masterRequest.h"
#include "util/log.h"
#include "util/xmlDocument.h"
#include "world/world.h"

#include <climits>
#include <cstring>
#include <vector>

namespace
{
constexpr unsigned kMaxRefusalLength = 256;
// What the player is told when the master server gave no reason.
constexpr const char* kNoCharacterReason = "Failed to get character from master server.";

// The parameter is written even for an empty list, which gives "&players=" with no value. Ids 7
// and 12 give "&players=7,12".
void AppendPlayers(String& query, const Array<uint32_t>& players)
{
    // Ids joined by commas hold nothing that needs encoding.
    query.Append("&players=");
    for (unsigned i = 0; i < players.Size(); ++i)
    {
        if (i > 0)
            query.AppendChar(',');
        query.AppendUnsigned(players[i]);
    }
}

// Returns false so that a builder can return this call directly. Emptying the query keeps text
// from the caller's earlier use of the string from being sent, and the log names the command but
// not the key.
bool RefuseKey(const char* command, String& query)
{
    query.Set("");
    LogError("Master server request %s not sent: a session key is not letters and digits", command);
    return false;
}

// A whole decimal number in [min, max]; "" (an absent attribute) reads 0.
bool ReadBoundedInt(const char* text, long long min, long long max, long long& value)
{
    // Malformed text leaves 0 here, while a number that is only out of range is still stored, so
    // callers must go by the result and not by the value.
    value = 0;
    // The range decides whether an attribute may be missing. The port's range starts at 1, so a
    // missing port fails; a missing minRating reads as 0 and passes.
    if (text == nullptr || text[0] == '\0')
        return min <= 0 && 0 <= max;
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // A lone "-" has no digits and would otherwise pass as 0.
    if (*p == '\0')
        return false;
    long long magnitude = 0;
    for (; *p != '\0'; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        magnitude = magnitude * 10 + (*p - '0');
        // Testing after each digit keeps the sum far below the limit of long long, however long
        // the text is. "4294967295" passes; "4294967296" fails at its tenth digit. Leading zeros
        // do no harm.
        if (magnitude > 0xFFFFFFFFll)
            return false;
    }
    value = negative ? -magnitude : magnitude;
    return value >= min && value <= max;
}

// Reports the failing attribute by name. The calls in ReadNewGameReply are chained with ||, so the
// first failure ends the chain and is the one logged.
bool ReadAttribute(XMLNode* node, const char* name, long long min, long long max, long long& value)
{
    if (ReadBoundedInt(node->GetAttribute(name), min, max, value))
        return true;
    LogWarning("Master server's new game refused: attribute %s is out of range", name);
    return false;
}

// Reads " 12, 7" as 12 and 7. Null or empty text is a valid empty list, and repeated ids are kept.
// After a failure the array still holds the ids read before the bad one, so it must not be used.
bool ReadIdList(const char* text, Array<uint32_t>& ids)
{
    ids.Clear();
    if (text == nullptr)
        return true;
    const char* p = text;
    while (*p != '\0')
    {
        const char* end = std::strchr(p, ',');
        const char* first = p;
        const char* last = end != nullptr ? end : p + std::strlen(p);
        // Blanks around an id are allowed, nothing else.
        while (first < last && *first == ' ')
            ++first;
        while (last > first && last[-1] == ' ')
            --last;
        // The largest id, 4294967295, has ten digits, so a longer item is refused before it could
        // overrun the buffer below. Length 0 catches an empty item, as in "1,,2".
        const size_t length = static_cast<size_t>(last - first);
        if (length == 0 || length > 10)
            return false;
        // The zero fill supplies the terminator that memcpy does not write.
        char digits[11] = {};
        std::memcpy(digits, first, length);
        long long id = 0;
        // The sign needs its own test: "-0" has the value 0 and would pass the range.
        if (digits[0] == '-' || !ReadBoundedInt(digits, 0, 0xFFFFFFFFll, id))
            return false;
        // Tested before adding, so a list of exactly the maximum size passes and one more id fails
        // the whole list.
        if (ids.Size() >= NewGameSettings::kMaxTeamListSize)
            return false;
        ids.Add(static_cast<uint32_t>(id));
        if (end == nullptr)
            break;
        // After a trailing comma, as in "1,2,", p stands on the terminator, which the loop
        // condition would take for a normal end. The test that follows refuses such a list.
        p = end + 1;
        if (*p == '\0')
            return false;
    }
    return true;
}

// The order of the tests matters: the root's name is looked at only after a successful parse, and
// null text never gets to the parser.
bool ParseReply(XMLDocument& document, const char* reply)
{
    return reply != nullptr && document.ParseText(reply) && std::strcmp(document.GetName(), "success") == 0;
}

// Writes an element of a parsed document back as text. The parser keeps
// attribute values and texts as they were written (no decoding), and they
// held no quote or '<' there, so writing them unchanged reproduces them.
void AppendElementText(const XMLDocument& document, const XMLEntry& element, String& out)
{
    // The walk relies on a flat list in document order, where each entry names its parent by
    // index. A stack of open elements restores the nesting: a character element holding an empty
    // element a and the text hi comes out as <character><a />hi</character>.
    const std::vector<XMLEntry>& entries = document.GetParser().GetEntries();
    struct Open
    {
        int mIndex;
        const char* mName;
        // True while the start tag still lacks its ">", which is when attributes can be added. An
        // element that closes in this state had no content and is written in the short form.
        bool mTagOpen;
    };
    std::vector<Open> open;
    auto closeTop = [&]()
    {
        Open& top = open.back();
        if (top.mTagOpen)
        {
            out.Append(" />");
        }
        else
        {
            out.Append("</");
            out.Append(top.mName);
            out.Append(">");
        }
        open.pop_back();
    };
    // Must run before any content is written; without it a text or child would land inside the
    // parent's start tag.
    auto endStartTag = [&]()
    {
        if (!open.empty() && open.back().mTagOpen)
        {
            out.Append(">");
            open.back().mTagOpen = false;
        }
    };
    // Entry indexes count from 1, so the entry with index 1 is entries[0].
    for (size_t i = static_cast<size_t>(element.mIndex - 1); i < entries.size(); ++i)
    {
        const XMLEntry& entry = entries[i];
        // Ends the walk at the first entry outside the element. For an element with index 4 under
        // parent 2, entries with parent 4 or higher lie inside it, and a following sibling with
        // parent 2 stops the loop.
        if (entry.mIndex != element.mIndex && entry.mParent < element.mIndex)
            break;
        // Closes finished elements until the entry's parent is on top. The stack is empty for the
        // starting element itself, so its own parent is not looked for.
        while (!open.empty() && open.back().mIndex != entry.mParent)
            closeTop();
        switch (entry.mType)
        {
        // Attributes have to precede the content of their element in the list, since nothing here
        // reopens a finished start tag.
        case XMLEntry::Attribute:
            out.Append(" ");
            out.Append(entry.mName);
            out.Append("=\"");
            out.Append(entry.mValue);
            out.Append("\"");
            break;
        case XMLEntry::Text:
            endStartTag();
            out.Append(entry.mValue);
            break;
        default:
            endStartTag();
            out.Append("<");
            out.Append(entry.mName);
            open.push_back({entry.mIndex, entry.mName, true});
            break;
        }
    }
    // The last elements have no following entry to close them, so they are closed here, innermost
    // first.
    while (!open.empty())
        closeTop();
}
} // namespace

// The builders below spell the same names in their "command=" text, so a renamed command has to
// change in both places. The empty string is returned only for a value that is none of the
// enumerators.
const char* GetMasterCommandName(MasterCommand command)
{
    switch (command)
    {
    case MasterCommand::ServerStart:
        return "serverStart";
    case MasterCommand::ServerNewGame:
        return "serverNewGame";
    case MasterCommand::ServerEndGame:
        return "serverEndGame";
    case MasterCommand::ServerUpdateGame:
        return "serverUpdateGame";
    case MasterCommand::ServerGetCharacter:
        return "serverGetCharacter";
    }
    return "";
}

MasterRequest* NewMasterRequest(MasterCommand command, const char* query, const MasterServerFormFields* formFields)
{
    MasterRequest* request = new MasterRequest(GetMasterCommandName(command), query, formFields);
    // An update carries a player list rather than a change to an earlier one, so an older update
    // still waiting can give way to a newer one.
    if (command == MasterCommand::ServerUpdateGame)
        request->SetOnlyNewestPending(true);
    return request;
}

// Takes no session key, because the reply to this command is what supplies it. A null guildGameId
// leaves its parameter out, whereas a null version is sent as an empty value.
void BuildServerStartQuery(uint32_t serverId, const char* version, const int* guildGameId, String& query)
{
    query.Set("command=serverStart");
    AppendQueryValue(query, "serverId", static_cast<unsigned>(serverId));
    AppendQueryValue(query, "version", version != nullptr ? version : "");
    if (guildGameId != nullptr)
        AppendQueryValue(query, "guildGameId", *guildGameId);
}

bool BuildServerNewGameQuery(uint32_t serverId, const char* sessionKey, String& query)
{
    // The key is tested before the first Set, so a refusal cannot leave a half-built query behind.
    if (!IsValidSessionKey(sessionKey))
        return RefuseKey("serverNewGame", query);
    query.Set("command=serverNewGame");
    AppendQueryValue(query, "serverId", static_cast<unsigned>(serverId));
    AppendQueryValue(query, "sessionKey", sessionKey);
    return true;
}

bool BuildServerUpdateGameQuery(uint32_t serverId, uint32_t gameId, const Array<uint32_t>& players,
                                const char* sessionKey, String& query)
{
    if (!IsValidSessionKey(sessionKey))
        return RefuseKey("serverUpdateGame", query);
    query.Set("command=serverUpdateGame");
    AppendQueryValue(query, "serverId", static_cast<unsigned>(serverId));
    AppendQueryValue(query, "gameId", static_cast<unsigned>(gameId));
    AppendPlayers(query, players);
    // The status is a fixed text whose blank depends on the encoding in AppendQueryValue;
    // AppendPlayers writes straight to the query and may only do so because it writes digits and
    // commas.
    AppendQueryValue(query, "status", "Server Up");
    AppendQueryValue(query, "sessionKey", sessionKey);
    return true;
}

bool BuildServerGetCharacterQuery(uint32_t serverId, uint32_t characterId, const char* playerSessionKey,
                                  const char* serverSessionKey, const Array<uint32_t>& players, String& query)
{
    // Either bad key refuses the whole query, and the log does not tell which of the two it was.
    if (!IsValidSessionKey(playerSessionKey) || !IsValidSessionKey(serverSessionKey))
        return RefuseKey("serverGetCharacter", query);
    query.Set("command=serverGetCharacter");
    AppendQueryValue(query, "serverId", static_cast<unsigned>(serverId));
    AppendQueryValue(query, "characterId", static_cast<unsigned>(characterId));
    AppendQueryValue(query, "playerSessionKey", playerSessionKey);
    AppendQueryValue(query, "serverSessionKey", serverSessionKey);
    AppendPlayers(query, players);
    return true;
}

bool BuildServerEndGameQuery(uint32_t serverId, const char* sessionKey, uint32_t gameId, String& query)
{
    if (!IsValidSessionKey(sessionKey))
        return RefuseKey("serverEndGame", query);
    query.Set("command=serverEndGame");
    AppendQueryValue(query, "serverId", static_cast<unsigned>(serverId));
    AppendQueryValue(query, "sessionKey", sessionKey);
    AppendQueryValue(query, "gameId", static_cast<unsigned>(gameId));
    return true;
}

// Carries no session key, so there is nothing to refuse and no result to test. MasterCommand has
// no entry for this command.
void BuildServerShutdownQuery(uint32_t serverId, String& query)
{
    query.Set("command=serverShutdown");
    AppendQueryValue(query, "serverId", static_cast<unsigned>(serverId));
}

// The caller's sessionKey changes only on success; after a failure it still holds what it held
// before. When the reply has several sessionKey elements, the first one decides.
bool ReadServerStartReply(const char* reply, String& sessionKey)
{
    XMLDocument document;
    if (!ParseReply(document, reply))
        return false;
    XMLNodeList* keys = document.GetChildren("sessionKey");
    if (keys->Length() == 0)
        return false;
    const char* key = keys->Get(0)->GetText();
    if (!IsValidSessionKey(key))
    {
        LogWarning("Master server's session key refused: not 1 to 64 letters and digits");
        return false;
    }
    sessionKey.Set(key);
    return true;
}

NewGameReply ReadNewGameReply(const char* reply, NewGameSettings& settings)
{
    XMLDocument document;
    if (!ParseReply(document, reply))
        return NewGameReply::Invalid;
    // Tested before the game, so a reply holding both asks for a restart, and settings stay
    // untouched.
    if (document.GetChildren("restart")->Length() > 0)
        return NewGameReply::Restart;
    XMLNodeList* games = document.GetChildren("game");
    if (games->Length() == 0)
        return NewGameReply::Invalid;
    XMLNode* game = games->Get(0);

    // The values are read into wide locals first, so that a number too large for its field is
    // refused instead of being cut down by the cast.
    long long id = 0;
    long long maxPlayers = 0;
    long long useBotsUpTo = 0;
    long long port = 0;
    long long handicap = 0;
    long long limits[4] = {};
    // The INT_MIN to INT_MAX ranges only make the casts below lossless; the real limits on the two
    // player counts are applied after rounding and the co-op adjustment.
    if (!ReadAttribute(game, "id", 0, UINT32_MAX, id) ||
        !ReadAttribute(game, "maxNumberOfPlayers", INT_MIN, INT_MAX, maxPlayers) ||
        !ReadAttribute(game, "useBotsUpTo", INT_MIN, INT_MAX, useBotsUpTo) ||
        !ReadAttribute(game, "port", 1, 65535, port) || !ReadAttribute(game, "botHandicap", 0, 100, handicap) ||
        !ReadAttribute(game, "minExperience", INT_MIN, INT_MAX, limits[0]) ||
        !ReadAttribute(game, "maxExperience", INT_MIN, INT_MAX, limits[1]) ||
        !ReadAttribute(game, "minRating", INT_MIN, INT_MAX, limits[2]) ||
        !ReadAttribute(game, "maxRating", INT_MIN, INT_MAX, limits[3]))
        return NewGameReply::Invalid;

    const char* map = game->GetAttribute("map");
    // An empty map is what an unconfigured offline game gets; the level load
    // reports it. Anything else must name one folder under levels/.
    if (map[0] != '\0' && (!World::IsValidLevelName(map) || std::strlen(map) > NewGameSettings::kMaxMapNameLength))
    {
        LogWarning("Master server's new game refused: the map is not a level name");
        return NewGameReply::Invalid;
    }

    // From here on settings is being filled, and the checks that follow can still refuse the game,
    // so a caller may use it only after the result Game.
    settings.mGameId = static_cast<uint32_t>(id);
    settings.mMapName.Set(map);
    settings.mSendLog = game->GetAttributeBool("sendLog");
    // Halving and doubling keeps the two sides equal.
    settings.mMaxPlayers = static_cast<int>(maxPlayers / 2 * 2);
    // Integer division drops the odd one: 7 becomes 6 and 1 becomes 0.
    settings.mUseBotsUpTo = static_cast<int>(useBotsUpTo / 2 * 2);
    settings.mMinExperience = static_cast<int>(limits[0]);
    settings.mMaxExperience = static_cast<int>(limits[1]);
    settings.mMinRating = static_cast<int>(limits[2]);
    settings.mMaxRating = static_cast<int>(limits[3]);
    settings.mPort = static_cast<uint16_t>(port);
    settings.mBotHandicap = static_cast<int>(handicap);
    settings.mCoOp = game->GetAttributeBool("isCoOp");
    if (settings.mCoOp)
    {
        // All humans play on one side; bots fill the other.
        if (settings.mMaxPlayers > NewGameSettings::kCoOpSideLimit)
            settings.mMaxPlayers = NewGameSettings::kCoOpSideLimit;
        // The cap applies to one side, then the doubling adds the other. A received 5 becomes 4,
        // then 8 players; a received 10 is capped to 8 and gives 16. The received useBotsUpTo is
        // replaced by that total.
        settings.mMaxPlayers *= 2;
        settings.mUseBotsUpTo = settings.mMaxPlayers;
    }
    // Has to follow the rounding and doubling, as the limits apply to the final total. A received
    // 1 has become 0 by now and is refused, and so is a missing maxNumberOfPlayers.
    if (settings.mMaxPlayers < 2 || settings.mMaxPlayers > NewGameSettings::kMaxPlayersLimit)
    {
        LogWarning("Master server's new game refused: %d players", settings.mMaxPlayers);
        return NewGameReply::Invalid;
    }
    if (settings.mUseBotsUpTo < 0 || settings.mUseBotsUpTo > NewGameSettings::kMaxPlayersLimit)
    {
        LogWarning("Master server's new game refused: bots up to %d players", settings.mUseBotsUpTo);
        return NewGameReply::Invalid;
    }
    if (!ReadIdList(game->GetAttribute("darkTeamPlayers"), settings.mDarkTeamPlayers) ||
        !ReadIdList(game->GetAttribute("lightTeamPlayers"), settings.mLightTeamPlayers))
    {
        LogWarning("Master server's new game refused: a team list is not a list of player ids");
        return NewGameReply::Invalid;
    }
    return NewGameReply::Game;
}

// False means that the retry is already arranged. A malformed key logs twice: the reader gives the
// cause, and this function the outcome.
bool TakeServerStartReply(MasterRequest* request, String& sessionKey)
{
    if (ReadServerStartReply(request->GetResponse().GetText(), sessionKey))
        return true;
    LogWarning("Master server did not register the server: no usable session key");
    request->RetryAfter(MasterRequest::kRefusedRetryDelay);
    return false;
}

NewGameReply TakeNewGameReply(MasterRequest* request, NewGameSettings& settings)
{
    const NewGameReply reply = ReadNewGameReply(request->GetResponse().GetText(), settings);
    // Restart is a usable answer and is passed on without a retry; only Invalid sends the request
    // again.
    if (reply == NewGameReply::Invalid)
    {
        LogWarning("Master server gave no usable new game");
        request->RetryAfter(MasterRequest::kRefusedRetryDelay);
    }
    return reply;
}

CheckoutReply ReadCharacterCheckoutReply(const char* reply, String& characterXml, String& refusal)
{
    // Both outputs are emptied first, so after the call just one of them holds text: characterXml
    // for Character, refusal for Refused.
    characterXml.Set("");
    refusal.Set("");
    XMLDocument document;
    // ParseReply does not fit here, since it rejects an "error" root, whose text this function has
    // to pass on.
    if (reply == nullptr || !document.ParseText(reply))
    {
        refusal.Set(kNoCharacterReason);
        return CheckoutReply::Refused;
    }
    if (std::strcmp(document.GetName(), "error") == 0)
    {
        const char* text = document.GetText();
        const size_t length = std::strlen(text);
        // Longer reasons are cut to the maximum length. An "error" element without text falls
        // through to the fixed reason, so a refused player gets some message in either case.
        refusal.AppendRange(text, 0, static_cast<unsigned>(length < kMaxRefusalLength ? length : kMaxRefusalLength));
        if (refusal.IsEmpty())
            refusal.Set(kNoCharacterReason);
        return CheckoutReply::Refused;
    }
    // The character is the reply's character element; another element there
    // (or in its place) is no character, whatever attributes it carries.
    XMLNode* character = nullptr;
    // A root that is neither "error" nor "success" leaves character null and ends in the fixed
    // refusal below.
    if (std::strcmp(document.GetName(), "success") == 0)
    {
        XMLNodeList* children = document.GetChildren();
        for (int i = 0; i < children->Length() && character == nullptr; ++i)
        {
            XMLNode* child = children->Get(i);
            if (std::strcmp(child->GetName(), "character") == 0)
                character = child;
        }
    }
    if (character == nullptr)
    {
        refusal.Set(kNoCharacterReason);
        return CheckoutReply::Refused;
    }
    // Tested before any text is produced, so characterXml is still empty when the class is
    // refused.
    if (!IsKnownCharacterClass(character->GetAttribute("className")))
    {
        LogWarning("Master server's character refused: its class is not one of the six");
        refusal.Set("The character's class is unknown");
        return CheckoutReply::Refused;
    }
    // Only the character element is written out, without the surrounding "success" element.
    AppendElementText(document, *character->GetEntry(), characterXml);
    return CheckoutReply::Character;
}
