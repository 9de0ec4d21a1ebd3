#pragma once

#include "creatures/creature.h"
#include "creatures/team.h"
#include "platform/net/netPlayer.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/server.h"
#include "support/capturedLog.h"
#include "support/capturingNetServer.h"
#include "support/testPaths.h"
#include "util/log.h"
#include "world/gameMode.h"
#include "world/world.h"

#include <cstring>

#include <string>
#include <vector>

// A server hosting an empty server world on a capturing transport, with the
// shipped creature and bot files readable, and players that join through
// the server's own join path.
class HostedGame
{
public:
    HostedGame()
    {
        mPreviousRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        mServer.mNet = &mNet;
        mServer.mServerId = 1;
        mWorld = new World(World::kServer);
        mWorld->SetServer(&mServer);
        mServer.mWorld = mWorld;
        mNet.Start(64, 0);
    }
    ~HostedGame()
    {
        mServer.StopGame();
        for (NetPlayer* player : mClients)
        {
            player->Release();
        }
        GetStorage()->SetRoot(mPreviousRoot.c_str());
    }
    HostedGame(const HostedGame&) = delete;
    HostedGame& operator=(const HostedGame&) = delete;

    NetPlayer* NewClient()
    {
        const unsigned n = unsigned(mClients.size()) + 1;
        const unsigned char address[4] = {10, 0, uint8_t(n >> 8), uint8_t(n)};
        return NewClientAt(address);
    }
    // A connection from a given address (a client that connects again).
    NetPlayer* NewClientAt(const unsigned char address[4])
    {
        NetPlayer* player = new NetPlayer(address, uint16_t(4000 + mClients.size()));
        mClients.push_back(player);
        return player;
    }

    // A client that joined, was checked out and loaded the level: it has a
    // creature of the class in the team (0 Light, 1 Dark). It joins on the
    // connection given, else on a new one.
    NetPlayer* AddPlayer(const char* name, uint8_t team, const char* className = "Templar",
                         NetPlayer* connection = nullptr)
    {
        NetPlayer* player = connection != nullptr ? connection : NewClient();
        NetPacket join(PACKET_JOIN);
        join.WriteUInt32(100 + unsigned(mClients.size()));
        join.WriteUInt32(0);
        join.WriteString("key1");
        Deliver(player, join);
        PlayerRecord* record = mServer.FindPlayerRecord(player);
        if (record == nullptr)
        {
            return player;
        }
        record->mTeam = team;
        std::string reply = std::string("<success><character name=\"") + name + "\" className=\"" + className +
                            "\" experience=\"1000\" rating=\"1200\" /></success>";
        mServer.OnCharacterCheckout(record, reply.c_str());
        NetPacket loaded(PACKET_LEVEL_LOADED);
        Deliver(player, loaded);
        return player;
    }

    // The packet as the transport hands it to the server.
    void Deliver(NetPlayer* player, NetPacket& written)
    {
        NetPacket received;
        received.SetBytes(written.GetMessageBytes(), written.GetSize());
        received.MarkReceived();
        received.SetSender(player);
        mServer.HandlePacket(&received);
    }
    void DeliverBytes(NetPlayer* player, const std::vector<uint8_t>& bytes)
    {
        if (bytes.empty())
        {
            return;
        }
        NetPacket received;
        received.SetBytes(bytes.data(), unsigned(bytes.size()));
        received.MarkReceived();
        received.SetSender(player);
        mServer.HandlePacket(&received);
    }

    Creature* CreatureOf(NetPlayer* player)
    {
        PlayerRecord* record = mServer.FindPlayerRecord(player);
        return record != nullptr ? record->mCreature : nullptr;
    }
    uint32_t IdOf(NetPlayer* player)
    {
        Creature* creature = CreatureOf(player);
        return creature != nullptr ? creature->mWorldId.GetValue() : 0;
    }
    bool WasDisconnected(NetPlayer* player) const
    {
        for (NetPlayer* gone : mNet.mDisconnected)
        {
            if (gone == player)
            {
                return true;
            }
        }
        return false;
    }
    // The messages of one type that reached the player (alone or as one of
    // everyone).
    std::vector<std::vector<uint8_t>> MessagesTo(NetPlayer* player, int type)
    {
        mServer.FlushMergePacket();
        std::vector<std::vector<uint8_t>> found;
        for (const CapturingNetServer::Sent& sent : mNet.Messages())
        {
            if ((sent.player == player || sent.player == nullptr) && !sent.bytes.empty() && sent.bytes[0] == type)
            {
                found.push_back(sent.bytes);
            }
        }
        return found;
    }
    // The system lines that reached the player, as texts.
    std::vector<std::string> SystemLinesTo(NetPlayer* player)
    {
        std::vector<std::string> lines;
        for (const std::vector<uint8_t>& bytes : MessagesTo(player, PACKET_SYSTEM_MESSAGE))
        {
            if (bytes.size() > 5)
            {
                lines.emplace_back(reinterpret_cast<const char*>(bytes.data()) + 5);
            }
        }
        return lines;
    }

    CapturingNetServer mNet;
    Server mServer;
    World* mWorld = nullptr;
    std::vector<NetPlayer*> mClients;
    std::string mPreviousRoot;
};

// A mode that only answers whether a team is ahead and keeps what it hears.
class RecordingGameMode : public GameMode
{
public:
    explicit RecordingGameMode(World* world) : GameMode(world, "Deathmatch") {}
    void Update(float) override {}
    void OnPlayerJoin(Creature*) override {}
    void OnPlayerLeave(Creature*) override {}
    void OnCreatureKilled(Creature*, Creature*, Action*) override {}
    bool CanUseAction(Creature*, Action*) override { return true; }
    void OnCreatureRevived(Creature*, Creature*) override { ++mRevived; }
    void GetStartingPosition(Creature*, Vector3* position, float* rotation) override
    {
        *position = Vector3(0, 0, 0);
        *rotation = 0.0f;
    }
    void HandlePacket(NetPlayer*, NetPacket* packet) override
    {
        mTypes.push_back(packet->GetType());
        mTexts.emplace_back(packet->IsAtEnd() ? "" : packet->ReadString());
    }
    void ShowOverlay() override {}
    void HideOverlay() override {}
    bool IsTeamAhead(Team* team) override { return mAhead != nullptr && strcmp(team->GetName(), mAhead) == 0; }

    const char* mAhead = nullptr;
    int mRevived = 0;
    std::vector<int> mTypes;
    std::vector<std::string> mTexts;
};
