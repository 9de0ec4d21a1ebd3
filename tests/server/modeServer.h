#pragma once

#include "platform/net/netPacket.h"
#include "server/server.h"
#include "support/capturingNetServer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class Creature;
class Device3D;
class Window;
class GameMode;
class NetPlayer;

// A game server hosting one shipped level with its mode, on a transport
// that keeps what it sends, in a game folder of the test's own (the shipped
// data, levels and system files, a logs folder, and any system file the
// test replaces). Players join through the server's own join path with the
// master server's answer given here; bots are put in by hand the way the
// server will add them. The world runs by fixed ticks of the server.
// The capturing transport, keeping also whom the server disconnected.
class ModeNet : public CapturingNetServer
{
public:
    void Disconnect(NetPlayer* player) override { mDisconnected.push_back(player); }
    std::vector<NetPlayer*> mDisconnected;
};

class ModeServer
{
public:
    ModeServer();
    ~ModeServer();
    ModeServer(const ModeServer&) = delete;
    ModeServer& operator=(const ModeServer&) = delete;

    // Replaces a system file of the game folder (before Load).
    void WriteSystemFile(const char* name, const std::string& text);
    // Loads the level; false when it or its mode is missing.
    bool Load(const char* level, uint32_t gameId = 7);
    GameMode* Mode() const;
    World* GetWorld() const { return mServer.mWorld; }

    // A human player on the named team ("Light" or "Dark").
    Creature* JoinPlayer(const char* team, const char* name = "Aldric");
    // A bot of a class file under data/creatures/ on the named team that
    // learned every skill of the file at the level.
    Creature* AddBot(const char* classFile, const char* team, int characterId, int skillLevel = 1);
    // A blow that takes far more than the victim's health, as the damage
    // model deals it: the mode hears of the kill unless something keeps the
    // victim alive.
    static void Strike(Creature* victim, Creature* attacker);
    // The player of a creature that joined through JoinPlayer.
    NetPlayer* PlayerOf(const Creature* creature) const;

    // The player chooses an option; the server's message handling hands the
    // choice on to the mode.
    void ChooseOption(Creature* creature, const char* key);
    // A game-mode message of the player's client, through the server's
    // message handling.
    void SendModeMessage(Creature* creature, uint8_t subType, const std::vector<uint8_t>& payload);
    // One server tick (world update included); false once the game asked
    // to end (the server would now move on).
    bool Tick(float dt);
    // Ticks until the game asks to end or the limit of game seconds passes;
    // the seconds run.
    float RunToEnd(float dt, float limit);
    bool EndRequested() const { return mServer.mNewGameRequested || mServer.mStopRequested; }
    // Ends the game the way the server does (the mode writes its log) and
    // reads the log file.
    std::string StopAndReadLog(uint32_t gameId = 7);

    // The game-mode messages of a sub-type that went to everyone (player
    // null) or to one player, in order: the bytes after the sub-type.
    std::vector<std::vector<uint8_t>> ModeMessages(uint8_t subType, NetPlayer* to = nullptr);
    // Every system line broadcast so far (the batch is sent first).
    std::vector<std::string> BroadcastTexts();
    // A received copy of a mode message, as a dispatcher hands it to a mode:
    // the sub-type in the type byte, the read position at the payload.
    static NetPacket AsReceived(uint8_t subType, const std::vector<uint8_t>& payload);

    // The log lines of the program since the server was made.
    static bool LogHas(const char* text);
    static std::vector<std::string> ErrorLines();

    Window* mWindow = nullptr;
    Device3D* mDevice = nullptr;
    std::filesystem::path mFolder;
    std::filesystem::path mPreviousFolder;
    ModeNet mNet;
    Server mServer;
    std::vector<NetPlayer*> mClients;
    uint32_t mNextPlayerId = 100;
};
