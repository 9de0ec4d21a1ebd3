#pragma once

#include "masterserver/masterServerConnection.h"

// The master-server connection of offline play: it answers the commands a
// game server sends, the login and "setServerConfig" at once with fixed
// texts, and reads characters from localCharacters/*.xml of the game folder
// (the storage root; a character's id is its index in that folder's listing,
// sorted by name without regard to case).
// Commands it does not know get an "error" reply: offline there is no account
// to change.
//
// A local game's server may wrap a real connection: its "serverGetCharacter"
// requests then go to the master server, so that the joining player's
// character still comes from there.
//
// The map cycle and the bot settings are shared by every connection of the
// process: the front end's connection stores them ("setServerConfig", the
// practice start) and a game server's connection hands them out in its
// "serverNewGame" reply.
class LocalMasterServerConnection : public MasterServerConnection
{
public:
    static constexpr const char* kCharacterFolder = "localCharacters";

    LocalMasterServerConnection();
    ~LocalMasterServerConnection() override;

    LocalMasterServerConnection(const LocalMasterServerConnection&) = delete;
    LocalMasterServerConnection& operator=(const LocalMasterServerConnection&) = delete;

    bool SendRequest(const char* query, const MasterServerFormFields* formFields) override;
    bool IsBusy() override;
    const String& GetResponse() override;
    const String& GetErrorText() override;
    bool IsDone() override;
    bool HasFailed() override;
    void Reset() override;
    void ResetAll() override;
    void Cancel() override;

    // Takes ownership of the real connection that "serverGetCharacter"
    // requests go to.
    void SetWrappedConnection(MasterServerConnection* connection);
    MasterServerConnection* GetWrappedConnection() const { return mWrapped; }

    // The process-wide configuration.
    static void SetMapCycle(const char* mapCycle);
    static void SetUseBotsUpTo(int useBotsUpTo);
    static void SetBotHandicap(int botHandicap);
    static void GetMapCycle(String& mapCycle);
    static int GetUseBotsUpTo();
    static int GetBotHandicap();
    // Back to an empty map cycle and no bots.
    static void ResetConfiguration();

private:
    bool Forwarding() const { return mForwarding && mWrapped != nullptr; }
    void StoreServerConfig(const MasterServerFormFields* formFields);
    void AnswerGetCharacter();
    void AnswerLogin();

    String mQuery;
    String mResponse;
    String mErrorText;
    bool mBusy = false;
    bool mDone = false;
    bool mFailed = false;
    MasterServerConnection* mWrapped = nullptr;
    bool mForwarding = false;
};
