#pragma once

#include "util/string.h"
#include "world/playerConnection.h"

#include <cstdint>

class CharacterSummary;
class Creature;
class NetPlayer;
class Server;

// One client of a game server that asked to join. The record holds one
// reference on the client's NetPlayer; the world owns the creature.
class PlayerRecord : public PlayerConnection
{
public:
    PlayerRecord(Server* server, NetPlayer* player);
    ~PlayerRecord();
    PlayerRecord(const PlayerRecord&) = delete;
    PlayerRecord& operator=(const PlayerRecord&) = delete;

    char* mPlayerSessionKey;
    uint32_t mPlayerId;
    uint32_t mCharacterId;
    // The player's creature once accepted (the world owns it; the creature
    // points back at this record, which RemovePlayer and the destructor's
    // caller clear).
    Creature* mCreature;
    // The accepted character (owned), else null.
    CharacterSummary* mCharacter;
    // 0 Light, 1 Dark, 255 not chosen.
    uint8_t mTeam;
    String mCharacterXml;
    bool mCheckedOut;
    bool mLevelLoaded;
    bool mAuthenticated;
    uint32_t mRating;
    float mLastTeamChangeTime;
    Server* mServer;
    // Tells records apart after one has gone (see Server::mNextRecordSerial).
    uint32_t mSerial;
};
