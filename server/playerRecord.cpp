/*
 * Starts a joining client's record in its not yet accepted state, and on destruction frees what
 * the record owns and releases its NetPlayer.
 */
#include "server/playerRecord.h"

#include "masterserver/characterSummary.h"
#include "platform/net/netPlayer.h"

PlayerRecord::PlayerRecord(Server* server, NetPlayer* player)
    : mPlayerSessionKey(nullptr), mPlayerId(0), mCharacterId(0), mCreature(nullptr), mCharacter(nullptr), mTeam(255),
      mCheckedOut(false), mLevelLoaded(false), mAuthenticated(false), mRating(0), mLastTeamChangeTime(0.0f),
      mServer(server), mSerial(0)
{
    mPlayer = player;
    if (mPlayer != nullptr)
    {
        mPlayer->AddRef();
    }
}

PlayerRecord::~PlayerRecord()
{
    // The key must come from new[]; both deletes accept null.
    delete[] mPlayerSessionKey;
    delete mCharacter;
    if (mPlayer != nullptr)
    {
        mPlayer->Release();
    }
}
