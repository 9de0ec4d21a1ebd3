#pragma once

#include "masterserver/masterServerConnection.h"
#include "util/array.h"
#include "util/string.h"

#include <cstdint>

class MasterRequest;

// The commands a game server sends the master server: the queries, the
// requests that carry them, and the readers of their replies. Every value
// from outside (session keys, the master server's numbers and names) is
// checked here, so that the server applies only what it can use.

enum class MasterCommand
{
    ServerStart,
    ServerNewGame,
    ServerEndGame,
    ServerUpdateGame,
    ServerGetCharacter,
};

// The name the queue logs: "serverStart", "serverNewGame", ...
const char* GetMasterCommandName(MasterCommand command);

// A new request for a command (one reference, the caller's). A
// serverUpdateGame is marked only-newest: the queue keeps no more than one
// waiting. Callbacks and user data are the caller's to set; form fields
// make it a POST.
MasterRequest* NewMasterRequest(MasterCommand command, const char* query,
                                const MasterServerFormFields* formFields = nullptr);

// The version text a game server registers with.
constexpr const char* kServerVersionText = "v 1.39";

// Queries. Every value is percent-encoded (a blank becomes "%20"); the player
// lists are ids joined by ",". A builder that takes a session key returns
// false, with the query emptied, when the key is not 1 to 64 letters and
// digits: such a key did not come from the master server.
void BuildServerStartQuery(uint32_t serverId, const char* version, const int* guildGameId, String& query);
bool BuildServerNewGameQuery(uint32_t serverId, const char* sessionKey, String& query);
bool BuildServerUpdateGameQuery(uint32_t serverId, uint32_t gameId, const Array<uint32_t>& players,
                                const char* sessionKey, String& query);
bool BuildServerGetCharacterQuery(uint32_t serverId, uint32_t characterId, const char* playerSessionKey,
                                  const char* serverSessionKey, const Array<uint32_t>& players, String& query);
bool BuildServerEndGameQuery(uint32_t serverId, const char* sessionKey, uint32_t gameId, String& query);
void BuildServerShutdownQuery(uint32_t serverId, String& query);

// serverStart: the server's session key, from the "sessionKey" element of a
// "success" reply. False for any other reply, or a key that is not 1 to 64
// letters and digits.
bool ReadServerStartReply(const char* reply, String& sessionKey);

// What the master server asks a new game to be.
struct NewGameSettings
{
    static constexpr int kMaxPlayersLimit = 64;
    static constexpr unsigned kMaxTeamListSize = 64;
    static constexpr unsigned kMaxMapNameLength = 64;
    // A co-operative game has at most this many humans a side.
    static constexpr int kCoOpSideLimit = 8;

    uint32_t mGameId = 0;
    String mMapName;
    bool mSendLog = false;
    int mMaxPlayers = 0;
    int mUseBotsUpTo = 0;
    int mMinExperience = 0;
    int mMaxExperience = 0;
    int mMinRating = 0;
    int mMaxRating = 0;
    uint16_t mPort = 0;
    int mBotHandicap = 0;
    bool mCoOp = false;
    Array<uint32_t> mDarkTeamPlayers;
    Array<uint32_t> mLightTeamPlayers;
};

enum class NewGameReply
{
    // The master server wants the program to restart: nothing else is read.
    Restart,
    Game,
    // Not a "success", neither a restart nor a game, or a game whose values
    // are out of range: the request is sent again later.
    Invalid,
};

// serverNewGame: a "restart" element anywhere in a "success" reply asks for
// a restart; else the first "game" element is the game. maxNumberOfPlayers
// and useBotsUpTo are made even; a co-op game has at most 8 players a side,
// and bots fill it up to the same doubled number. The player count must come
// out between 2 and 64, useBotsUpTo between 0 and 64, the port between 1 and
// 65535, the bot handicap between 0 and 1000, the game id not negative, the
// map a level name of at most 64 characters, and the team lists decimal ids
// (at most 64 each); otherwise the reply is Invalid and settings are left in
// an unspecified state.
NewGameReply ReadNewGameReply(const char* reply, NewGameSettings& settings);

// Completion handlers' first step for serverStart and serverNewGame: read the
// request's reply, and when it is not usable, log it and send the request
// again after the longer delay (the handler then returns). Call them from
// the request's completion callback only.
bool TakeServerStartReply(MasterRequest* request, String& sessionKey);
NewGameReply TakeNewGameReply(MasterRequest* request, NewGameSettings& settings);

enum class CheckoutReply
{
    // characterXml holds the character element.
    Character,
    // The master server refused the player; refusal holds its reason.
    Refused,
};

// serverGetCharacter: a "success" reply whose first child element is a
// character of one of the six classes gives that element's text; anything
// else refuses the player, with the text of an "error" reply (at most 256
// characters) or a fixed reason.
CheckoutReply ReadCharacterCheckoutReply(const char* reply, String& characterXml, String& refusal);
