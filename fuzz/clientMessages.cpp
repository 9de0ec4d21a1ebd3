// Feeds outside bytes to a live server world as client messages, single and
// batched, from three joined players and one connection that never joined,
// with bots in both teams. Whatever arrives, the server neither crashes nor
// reads past a message, and its records, creatures and bots stay consistent.
//
// The input is a list of messages: a selector byte, a length byte and that
// many bytes of message (type first). The selector's low two bits pick the
// sender; its next three bits may write an id over the message's first four
// payload bytes, so that the fuzzer reaches the paths for its own creature,
// another player's, a bot's and an object that is no creature. Between
// messages the world ticks now and then.
#include "creatures/creature.h"
#include "fuzz/fuzzServer.h"
#include "mireluneSourcePaths.h"
#include "platform/net/netPacket.h"
#include "platform/net/netPlayer.h"
#include "platform/net/netServerInterface.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/server.h"
#include "util/random.h"
#include "world/compoundObject.h"
#include "world/world.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using FuzzSupport::Check;
using FuzzSupport::SilentNetServer;

namespace
{
struct Game
{
    Game()
    {
        SeedRand15(1);
        mServer.mNet = &mNet;
        mServer.mServerId = 1;
        mServer.SetAdminPassword("fuzz-admin");
        mWorld = new World(World::kServer);
        mWorld->SetServer(&mServer);
        mServer.mWorld = mWorld;
        const char* classes[] = {"Templar", "Witch", "Reaver"};
        for (int i = 0; i < 4; ++i)
        {
            const unsigned char address[4] = {10, 1, 0, uint8_t(i + 1)};
            mPlayers.push_back(new NetPlayer(address, 5000));
        }
        for (int i = 0; i < 3; ++i)
        {
            PlayerRecord* record = FuzzSupport::JoinPlayer(mServer, mPlayers[i], uint32_t(200 + i), uint8_t(i % 2),
                                                           classes[i], std::string("P") + char('0' + i));
            Check(record->mCreature != nullptr);
        }
        mServer.FindPlayerRecord(mPlayers[0])->mAuthenticated = true;
        // One balancing bot per team.
        mServer.mUseBotsUpTo = 5;
        mWorld->mTimeStep = 0.5f;
        for (int i = 0; i < 2; ++i)
        {
            mServer.BalanceBots();
        }
        mObject = new CompoundObject(mWorld);
        mWorld->AddObject(mObject);
        mObject->Release();
        for (NetPlayer* player : mPlayers)
        {
            mServer.OnConnect(player);
        }
    }
    ~Game()
    {
        mServer.StopGame();
        for (NetPlayer* player : mPlayers)
        {
            player->Release();
        }
    }

    // Players' creatures (new ones after a team change), bots, an object
    // and an id of nothing.
    void RefreshIds()
    {
        mIds.clear();
        for (NetPlayer* player : mPlayers)
        {
            PlayerRecord* record = mServer.FindPlayerRecord(player);
            mIds.push_back(record != nullptr && record->mCreature != nullptr ? record->mCreature->mWorldId.GetValue()
                                                                             : 0);
        }
        for (unsigned i = 0; i < 2; ++i)
        {
            mIds.push_back(i < mServer.mBots.Size() ? mServer.mBots[i]->mWorldId.GetValue() : 0);
        }
        mIds.push_back(mObject->mWorldId.GetValue());
        mIds.push_back(0x43FFFFFEu);
    }

    // What must hold whatever the clients sent.
    void CheckConsistent()
    {
        for (PlayerRecord* record : mServer.mPlayers)
        {
            if (record->mCreature != nullptr)
            {
                Check(record->mCreature->mPlayer == record);
                Check(mWorld->mCreatures.Contains(record->mCreature));
            }
        }
        for (Creature* bot : mServer.mBots)
        {
            Check(bot->mIsBot && mWorld->mCreatures.Contains(bot));
        }
        for (Creature* creature : mWorld->mCreatures)
        {
            Check(creature->mPlayer == nullptr ||
                  mServer.mPlayers.Contains(static_cast<PlayerRecord*>(creature->mPlayer)));
        }
    }

    SilentNetServer mNet;
    Server mServer;
    World* mWorld = nullptr;
    std::vector<NetPlayer*> mPlayers;
    CompoundObject* mObject = nullptr;
    std::vector<uint32_t> mIds;
};

// Making the game loads five creatures, which takes far longer than the
// messages do: one game serves a run of inputs. Before each input the
// connections the server ended are let back in, so that every input meets
// three players; the ended connections are reported to the server when the
// game is made anew.
constexpr int kInputsPerGame = 64;
std::unique_ptr<Game> gGame;
int gInputs = 0;
std::vector<NetPlayer*> gEnded;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (gGame == nullptr || ++gInputs >= kInputsPerGame)
    {
        if (gGame != nullptr)
        {
            for (NetPlayer* player : gEnded)
            {
                gGame->mServer.OnDisconnect(player);
            }
            gGame->CheckConsistent();
        }
        gEnded.clear();
        gGame.reset();
        GetStorage()->SetRoot(MIRELUNE_GAME_DIR);
        gGame = std::make_unique<Game>();
        gInputs = 0;
    }
    Game& game = *gGame;
    for (NetPlayer* player : game.mNet.mDisconnected)
    {
        gEnded.push_back(player);
        game.mServer.mDroppedSenders.Remove(player);
    }
    game.mNet.mDisconnected.clear();
    // Every input starts with full budgets, so that the readers behind them
    // are reached however many inputs came before.
    game.mServer.mBudget.Clear();
    game.RefreshIds();
    size_t position = 0;
    unsigned messages = 0;
    // One buffer for every message, filled anew each time.
    std::vector<uint8_t> bytes;
    while (position + 2 <= size)
    {
        const uint8_t selector = data[position];
        const size_t length = std::min<size_t>(data[position + 1], size - position - 2);
        position += 2;
        if (length == 0)
        {
            continue;
        }
        bytes.assign(data + position, data + position + length);
        position += length;
        const unsigned patch = (selector >> 2) & 7;
        if (patch != 0 && bytes.size() >= 5)
        {
            const uint32_t id = game.mIds[(patch - 1) % game.mIds.size()];
            for (int i = 0; i < 4; ++i)
            {
                bytes[1 + i] = uint8_t(id >> (8 * i));
            }
        }
        NetPacket packet;
        packet.SetBytes(bytes.data(), unsigned(bytes.size()));
        packet.MarkReceived();
        packet.SetSender(game.mPlayers[selector & 3]);
        game.mServer.HandlePacket(&packet);
        game.CheckConsistent();
        if (++messages % 8 == 0)
        {
            game.mWorld->mTimeStep = 0.05f;
            game.mWorld->Update(0.05f);
            game.mServer.BalanceBots();
            game.mServer.FlushMergePacket();
            game.CheckConsistent();
        }
    }
    game.mServer.FlushMergePacket();
    game.CheckConsistent();
    return 0;
}
