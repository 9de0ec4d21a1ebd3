/*
 * Hosts a Server inside the test process, feeds it client messages and reads back what it sent and
 * logged. The constructor prepares the folder, log sink, device and transport; after it come Load,
 * then JoinPlayer or AddBot, then Tick or RunToEnd. Client messages are written to one packet,
 * copied into a second marked as received, and given to HandlePacket. The working folder, the log
 * sink and gApplication.mDevice belong to the whole process, so objects alive at the same time
 * affect one another.
 */
#include "modeServer.h"

#include "app/application.h"
#include "creatures/botController.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "creatures/effect.h"
#include "creatures/skill.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"
#include "platform/net/netPlayer.h"
#include "platform/rigging/riggingFile.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "support/scratchGameFolder.h"
#include "support/testPaths.h"
#include "util/log.h"
#include "world/gameMode.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

// Held for each access to gLines, and released before a line is passed on, so an earlier sink that
// logs again does not wait on a mutex its own thread holds.
std::mutex gLinesLock;
std::vector<std::string> gLines;
LogSink gPreviousSink = nullptr;
// Number of live ModeServer objects. Only the first saves the earlier sink; a second save would
// store CollectingSink as its own predecessor and make it call itself without end.
int gSinkUsers = 0;

void CollectingSink(const char* line)
{
    {
        std::lock_guard<std::mutex> hold(gLinesLock);
        gLines.push_back(line);
    }
    if (gPreviousSink != nullptr)
    {
        gPreviousSink(line);
    }
}

// A Templar who learned every skill of the class at the first level.
std::string CharacterReply(const char* name)
{
    // The name goes into the XML unescaped, so it must hold no quotes, ampersands or angle
    // brackets.
    std::string reply = std::string("<success><character name=\"") + name +
                        "\" className=\"Templar\" experience=\"1200\" rating=\"1500\">";
    // Slots follow the order of the list, from 0 for AngelicArc to 9 for InspiredResurgance.
    int quickslot = 0;
    for (const char* skill : {"AngelicArc", "Bash", "BlessedStrike", "Cure", "DivineShield", "Heal", "Revive",
                              "AngelicArmor", "Heroism", "InspiredResurgance"})
        reply +=
            std::string("<skill id=\"") + skill + "\" level=\"1\" quickslot=\"" + std::to_string(quickslot++) + "\" />";
    return reply + "</character></success>";
}
} // namespace

ModeServer::ModeServer()
{
    mFolder = MakeScratchGameFolder("logs");
    for (const char* sub : {"data", "levels"})
    {
        fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / sub, mFolder / sub);
    }
    // Unlike data and levels, which are linked whole, system is a real folder with one link per
    // file. A test can therefore remove or replace a single file without changing the shipped
    // folder.
    fs::create_directories(mFolder / "system");
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(MIRELUNE_TEST_GAME_DIR) / "system"))
    {
        fs::create_symlink(entry.path(), mFolder / "system" / entry.path().filename());
    }
    // Some loaders read through the working folder rather than the storage.
    mPreviousFolder = fs::current_path();
    fs::current_path(mFolder);
    {
        // Each new object empties the shared lines, so LogHas and ErrorLines report nothing that
        // was logged before it.
        std::lock_guard<std::mutex> hold(gLinesLock);
        gLines.clear();
    }
    if (gSinkUsers++ == 0)
    {
        gPreviousSink = GetLogSink();
        SetLogSink(CollectingSink);
    }
    // A device without a display: a hosting server reads the objects'
    // collision meshes through it.
    mWindow = CreateProgramWindow("modes", 0, 0, 32, 32, true);
    mDevice = new Device3D(mWindow, true);
    gApplication.mDevice = mDevice;
    mServer.mNet = &mNet;
    mServer.mServerId = 1;
    mServer.mSessionKey.Set("srv1");
    mNet.Start(32, 0);
}

ModeServer::~ModeServer()
{
    // The game stops first, while the clients, the device and the scratch folder it may still use
    // are there.
    mServer.StopGame();
    for (NetPlayer* player : mClients)
    {
        // Gives up the reference JoinPlayer kept from creating the client.
        player->Release();
    }
    // The cache is emptied while the device still exists. The global pointer is then cleared
    // before the device is deleted, so it never points at freed memory, and the window goes after
    // the device made on it.
    ClearRiggingCache();
    gApplication.mDevice = nullptr;
    delete mDevice;
    DestroyProgramWindow(mWindow);
    if (--gSinkUsers == 0)
    {
        SetLogSink(gPreviousSink);
    }
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    fs::current_path(mPreviousFolder);
}

void ModeServer::WriteSystemFile(const char* name, const std::string& text)
{
    const fs::path path = mFolder / "system" / name;
    // The entry is normally a link to the shipped file, and opening a stream on it would write
    // through the link. Removing it first makes the new text a file of the scratch folder.
    fs::remove(path);
    std::ofstream(path) << text;
}

bool ModeServer::Load(const char* level, uint32_t gameId)
{
    mServer.mMapName.Set(level);
    // The id must be set before LoadGame and names the log file: 7 gives game_7.xml.
    // StopAndReadLog needs the same id.
    mServer.mGameId = gameId;
    return mServer.LoadGame() && Mode() != nullptr;
}

GameMode* ModeServer::Mode() const
{
    return mServer.mWorld != nullptr ? mServer.mWorld->mGameMode : nullptr;
}

// Goes through the join in the server's order: the join message makes the record, the character
// reply fills it, and the level-loaded message comes last. Returns null when the server made no
// record. A team name other than exactly "Light" counts as Dark.
Creature* ModeServer::JoinPlayer(const char* team, const char* name)
{
    // The last byte and the port grow with the number of clients, so each differs: the first gets
    // 1 and port 4000, the second 2 and port 4001.
    const unsigned char address[4] = {127, 0, 0, uint8_t(1 + mClients.size())};
    NetPlayer* player = new NetPlayer(address, uint16_t(4000 + mClients.size()));
    mClients.push_back(player);
    auto deliver = [&](NetPacket& written)
    {
        NetPacket received;
        received.SetBytes(written.GetMessageBytes(), written.GetSize());
        received.MarkReceived();
        // The server finds the player's record by the sender, so it must be set before
        // HandlePacket.
        received.SetSender(player);
        mServer.HandlePacket(&received);
    };
    NetPacket join(PACKET_JOIN);
    join.WriteUInt32(mNextPlayerId++);
    join.WriteUInt32(0);
    join.WriteString("abc123");
    deliver(join);
    PlayerRecord* record = mServer.FindPlayerRecord(player);
    if (record == nullptr)
    {
        return nullptr;
    }
    // A side already given is kept when the player is placed.
    record->mTeam = std::string(team) == "Light" ? 0 : 1;
    // The answer is handed over directly on the next line, so the record must no longer wait for
    // one.
    mServer.mPendingCheckouts.Remove(record);
    mServer.OnCharacterCheckout(record, CharacterReply(name).c_str());
    NetPacket loaded(PACKET_LEVEL_LOADED);
    deliver(loaded);
    return record->mCreature;
}

// Needs a world in mServer, from Load or set by hand. Returns null when the class file cannot be
// loaded.
Creature* ModeServer::AddBot(const char* classFile, const char* team, int characterId, int skillLevel)
{
    World* world = mServer.mWorld;
    Creature* bot = new Creature(world);
    const std::string path = std::string("data/creatures/") + classFile;
    if (!bot->Load(path.c_str()))
    {
        bot->Release();
        return nullptr;
    }
    // A class file lists its skills unlearned: this bot learned them all.
    for (Skill* skill : bot->mSkills)
        skill->SetLevel(skillLevel);
    // Comes after the skill levels are set, so that the attributes are worked out from them.
    bot->RecalculateAttributes();
    bot->mIsBot = true;
    bot->mCharacterId = characterId;
    bot->SetTeam(world->GetTeam(team));
    // The creature comes with a controller of its own, which is freed before the pointer is
    // overwritten.
    delete bot->mController;
    bot->mController = new BotController(bot);
    bot->Update(0.0f);
    world->AddObject(bot);
    // Drops the reference from creation. The world keeps the bot alive from here on, so the
    // returned pointer is good only as long as the world holds it.
    bot->Release();
    // Sent before the mode hears of the bot, so that anything the mode sends about it follows its
    // creation.
    mServer.SendCreateCreature(nullptr, bot);
    if (world->mGameMode != nullptr)
    {
        world->mGameMode->OnPlayerJoin(bot);
    }
    return bot;
}

void ModeServer::Strike(Creature* victim, Creature* attacker)
{
    // The rules' tables strike players the moment they spawn: their spawn
    // protection is taken off first, as if it had run out.
    while (Effect* protection = victim->GetEffect("Invulnerable", nullptr))
    {
        // The lookup runs again after each removal until it finds nothing, so several protections
        // at once all go.
        victim->RemoveEffect(protection);
    }
    Damage blow;
    blow.mKind = DAMAGE_PURE;
    blow.mMagic = 1.0e6f;
    blow.mLethal = true;
    victim->TakeDamage(blow, attacker, nullptr, nullptr);
}

// Searches the server's records, and returns null for a creature without one, such as a bot from
// AddBot. ChooseOption and SendModeMessage therefore need a creature from JoinPlayer.
NetPlayer* ModeServer::PlayerOf(const Creature* creature) const
{
    for (PlayerRecord* record : mServer.mPlayers)
    {
        if (record->mCreature == creature)
        {
            return record->mPlayer;
        }
    }
    return nullptr;
}

void ModeServer::ChooseOption(Creature* creature, const char* key)
{
    NetPacket written(PACKET_OPTION_CHOSEN);
    written.WriteString(key);
    NetPacket received;
    received.SetBytes(written.GetMessageBytes(), written.GetSize());
    received.MarkReceived();
    received.SetSender(PlayerOf(creature));
    mServer.HandlePacket(&received);
}

void ModeServer::SendModeMessage(Creature* creature, uint8_t subType, const std::vector<uint8_t>& payload)
{
    NetPacket written(PACKET_GAME_MODE);
    // The sub-type comes right after the packet's type byte, where ModeMessages also looks for it
    // in sent messages.
    written.WriteUInt8(subType);
    written.WriteData(payload.data(), unsigned(payload.size()));
    NetPacket received;
    received.SetBytes(written.GetMessageBytes(), written.GetSize());
    received.MarkReceived();
    received.SetSender(PlayerOf(creature));
    mServer.HandlePacket(&received);
}

bool ModeServer::Tick(float dt)
{
    mServer.Tick(dt, nullptr);
    // The tick has run in full even when this returns false.
    return !EndRequested();
}

// The tick that ends the game is not counted: with dt 0.5 and an end on the third tick, the result
// is 1.0. A result below the limit thus means that the game asked to end. dt must be above zero,
// or the limit is never reached.
float ModeServer::RunToEnd(float dt, float limit)
{
    float run = 0.0f;
    while (run < limit && Tick(dt))
    {
        run += dt;
    }
    return run;
}

std::string ModeServer::StopAndReadLog(uint32_t gameId)
{
    // The log is written on stopping, so this must come before the read. The destructor calls
    // StopGame again later. A log file that is not there gives an empty string.
    mServer.StopGame();
    std::ifstream file(mFolder / "logs" / ("game_" + std::to_string(gameId) + ".xml"));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::vector<uint8_t>> ModeServer::ModeMessages(uint8_t subType, NetPlayer* to)
{
    // Messages still waiting in the merge packet are not yet captured, so without this the latest
    // would be missing.
    mServer.FlushMergePacket();
    std::vector<std::vector<uint8_t>> found;
    for (const CapturingNetServer::Sent& sent : mNet.Messages())
    {
        if (sent.player == to && sent.bytes.size() >= 2 && sent.bytes[0] == PACKET_GAME_MODE &&
            sent.bytes[1] == subType)
        {
            // Skips the type and sub-type bytes; a message of just those two gives an empty entry.
            // With a null player only broadcasts match, not messages sent to single players.
            found.emplace_back(sent.bytes.begin() + 2, sent.bytes.end());
        }
    }
    return found;
}

std::vector<std::string> ModeServer::BroadcastTexts()
{
    mServer.FlushMergePacket();
    std::vector<std::string> texts;
    for (const CapturingNetServer::Sent& sent : mNet.Messages())
    {
        // The system line: type, ARGB colour, text.
        if (sent.player == nullptr && sent.bytes.size() > 5 && sent.bytes[0] == PACKET_SYSTEM_MESSAGE)
        {
            // One type byte and four colour bytes put the text at offset 5. It is read up to its
            // closing zero.
            texts.emplace_back(reinterpret_cast<const char*>(sent.bytes.data()) + 5);
        }
    }
    return texts;
}

NetPacket ModeServer::AsReceived(uint8_t subType, const std::vector<uint8_t>& payload)
{
    // There is no PACKET_GAME_MODE byte here, unlike in SendModeMessage: sub-type 3 with payload
    // 7, 8 becomes 3, 7, 8. An empty payload still leaves one byte.
    std::vector<uint8_t> bytes{subType};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    NetPacket packet;
    packet.SetBytes(bytes.data(), unsigned(bytes.size()));
    packet.MarkReceived();
    return packet;
}

// Matches any part of a line, with case.
bool ModeServer::LogHas(const char* text)
{
    std::lock_guard<std::mutex> hold(gLinesLock);
    for (const std::string& line : gLines)
    {
        if (line.find(text) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

// Picks lines with "ERROR" in capitals anywhere in them and returns copies, so the caller can use
// them without the lock.
std::vector<std::string> ModeServer::ErrorLines()
{
    std::lock_guard<std::mutex> hold(gLinesLock);
    std::vector<std::string> errors;
    for (const std::string& line : gLines)
    {
        if (line.find("ERROR") != std::string::npos)
        {
            errors.push_back(line);
        }
    }
    return errors;
}
