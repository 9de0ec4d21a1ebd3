#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

class MasterServerConnection;
class Server;
class Thread;
struct ThreadControl;

// One hosted game server as the front end keeps it: the thread that runs it
// and what the thread needs to know before it asks the master server for
// its games.
class RegisteredServer
{
public:
    RegisteredServer() = default;
    // Stops the thread and waits for it.
    ~RegisteredServer();
    RegisteredServer(const RegisteredServer&) = delete;
    RegisteredServer& operator=(const RegisteredServer&) = delete;

    // Starts the server thread; nothing when one runs already.
    void StartThread();
    // Asks the thread to end and waits for it (the thread tells the master
    // server first, within its own time limits).
    void StopThread();
    // Whether the thread was started and has not returned yet.
    bool IsThreadRunning() const;

    // The thread's number as a ticker of a clock a test owns (util/gameClock.h),
    // 0 while time is real.
    int mTicker = 0;
    // Given by the master server; 0 is the in-process local game.
    uint32_t mServerId = 0;
    Thread* mThread = nullptr;
    // The guild game hosted, or null.
    int* mGuildGameId = nullptr;
    // Offline play: the master server is emulated and no real one is ever
    // contacted, whatever the id.
    bool mLocalMode = false;
    // When 0 or more, the port the endpoint opens instead of the one the
    // master server names (0: any free port).
    int mPortOverride = -1;
    // When set, makes the master-server connection the thread uses instead
    // of the one the id and the mode choose (the thread deletes it).
    std::function<MasterServerConnection*()> mMakeMasterConnection;
    // The network port the running game listens on, 0 while none is open
    // (and always for the in-process local game).
    std::atomic<unsigned> mListeningPort{0};
    // Whether the running game's endpoint is open, network or in-process.
    std::atomic<bool> mAcceptingPlayers{false};
    // The thread's server while the thread runs, null before and after. A
    // reader of its world takes the server's lock.
    std::atomic<Server*> mRunningServer{nullptr};
};

// The server thread: registers with the master server, then runs games until
// the running flag is cleared or the server has to stop. Returns 0.
unsigned ServerThreadProc(ThreadControl* control);
