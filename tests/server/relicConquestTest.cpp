/*
 * These tests drive the relic conquest mode on a small flat world and check the rules one by one,
 * from setup and unlocking to pickup, capture, respawn and the end of the round. The fixture
 * builds a level with Build, adds creatures with Join or JoinPlayer, and then either runs the
 * world with Tick or calls a single step of the mode directly. Results are read from the mode's
 * own state, its event log, the application log and the messages recorded in mNet. Build has to
 * come before Join, JoinPlayer and Tick, since these use the mWorld and mMode it sets.
 */
#include "server/relicConquest.h"

#include "app/application.h"
#include "creatures/action.h"
#include "creatures/bonusModifier.h"
#include "creatures/botController.h"
#include "creatures/creature.h"
#include "creatures/orderController.h"
#include "creatures/team.h"
#include "platform/graphics/device3D.h"
#include "platform/net/netPlayer.h"
#include "platform/storage/storage.h"
#include "server/gameLog.h"
#include "server/guiRelicConquestWindowInterface.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/relic.h"
#include "server/server.h"
#include "skills/invulnerableEffect.h"
#include "support/capturingNetServer.h"
#include "support/flatTerrain.h"
#include "support/testPaths.h"
#include "util/random.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/mapWindowInterface.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Read in binary so that positions in the string agree with file_size, which NewLog relies on. A
// file that cannot be opened gives an empty string rather than an error.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a level of the test holds, in the shipped objects' files.
struct LevelPlan
{
    // The defaults make a level the mode accepts, with as many spawn points as each team has drop
    // points. A test names only the counts it changes: {.darkDrops = 3} keeps two spawn points and
    // two Light drops, and is refused because 3 differs from 2.
    int lightGroups = 1;
    int darkGroups = 1;
    int outposts = 1;
    int spawnPoints = 2;
    int lightDrops = 2;
    int darkDrops = 2;
};

// A server world of flat ground, built from the shipped RelicConquest
// objects, on a server whose transport records; the shipped settings. The
// game folder is linked into the test's own folder so that the match log
// stays out of the checkout.
class RelicConquestRules : public testing::Test
{
protected:
    // The working folder is changed before the log size is taken, because application.log is
    // looked up relative to it. The device must be in gApplication before any test places objects
    // that load through it.
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        const std::filesystem::path folder = mPrevious / "relicConquestRules";
        std::filesystem::create_directories(folder);
        for (const char* top : {"data", "system"})
        {
            const std::filesystem::path link = folder / top;
            // symlink_status looks at the link itself and not at its target, so a link left by an
            // earlier run counts as present even when its target is gone. Creating it a second
            // time would throw.
            if (!std::filesystem::exists(std::filesystem::symlink_status(link)))
            {
                std::filesystem::create_directory_symlink(std::filesystem::path(MIRELUNE_TEST_GAME_DIR) / top, link);
            }
        }
        std::filesystem::current_path(folder);
        mPreviousRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot("");
        // The folder outlives a run, so the log may already hold lines of earlier tests. Its
        // present size is where this test's own lines begin.
        mLogStart = std::filesystem::exists("application.log") ? std::filesystem::file_size("application.log") : 0;
        mDevice = std::make_unique<Device3D>(nullptr, true);
        // Only a plain pointer is handed over; mDevice keeps ownership, and TearDown clears this
        // pointer before it destroys the device.
        gApplication.mDevice = mDevice.get();
        // A fixed seed makes the random choices, such as which relic is unlocked first, the same
        // on every run. Tests still look up the unlocked point instead of assuming its index.
        SeedRand15(11);
        mServer.mNet = &mNet;
    }
    void TearDown() override
    {
        // The game is stopped while the device still exists, since the level's objects were loaded
        // through it.
        mServer.StopGame();
        gApplication.mDevice = nullptr;
        mDevice.reset();
        GetStorage()->SetRoot(mPreviousRoot.c_str());
        // SetUp makes its folder below the current one. Without this return, the next test would
        // nest a second relicConquestRules inside the first.
        std::filesystem::current_path(mPrevious);
    }

    // The creation's reference is released once the world has taken the object, so the returned
    // pointer is borrowed and good only while the world keeps the object. A failed load is
    // reported with EXPECT, because ASSERT needs a function returning void, and the object is
    // added all the same.
    CompoundObject* Place(const char* file, float x, float z)
    {
        CompoundObject* object = new CompoundObject(mWorld);
        EXPECT_TRUE(object->LoadFile(file)) << file;
        object->SetPosition(x, 0.0f, z);
        mWorld->AddObject(object);
        object->Release();
        return object;
    }

    // The level, then the mode on it.
    RelicConquest* Build(const LevelPlan& plan)
    {
        // The server gets the world before anything is placed, and StopGame in TearDown ends it. A
        // test that builds twice calls StopGame in between, as this assignment drops the pointer
        // to the earlier world.
        mWorld = new World(World::kServer);
        mWorld->SetServer(&mServer);
        mServer.mWorld = mWorld;
        MakeFlatWalkableTerrain(*mWorld, 8, 8);
        mWorld->mLoading = true;
        // Each base pointer ends up at the last object placed. With lightGroups = 2 the groups
        // stand at z -60 and z -70, and mLightBase is the one at -70.
        for (int i = 0; i < plan.lightGroups; ++i)
            mLightBase = Place("data/objects/bannerLight.cmp", 20, -60 - 10.0f * i);
        for (int i = 0; i < plan.darkGroups; ++i)
            mDarkBase = Place("data/objects/bannerDark.cmp", 100, -60 - 10.0f * i);
        for (int i = 0; i < plan.outposts; ++i)
            mOutpost = Place("data/objects/outpost.cmp", 60, -60 - 20.0f * i);
        // Spawn points stand in a row at x 50, 54, 58 and so on with z -20. That is why tests let
        // creatures join at (50, -22) or (54, -22): each is two units from a point.
        for (int i = 0; i < plan.spawnPoints; ++i)
            Place("data/objects/shrineRelicSpawn.cmp", 50 + 4.0f * i, -20);
        for (int i = 0; i < plan.lightDrops; ++i)
            Place("data/objects/shrineRelicDropLight.cmp", 30, -40 - 6.0f * i);
        for (int i = 0; i < plan.darkDrops; ++i)
            Place("data/objects/shrineRelicDropDark.cmp", 90, -40 - 6.0f * i);
        mWorld->mLoading = false;
        // The mode comes last because its constructor searches the level for groups, spawn points
        // and drop points. Anything placed afterwards is unknown to it until a new mode is made.
        mMode = new RelicConquest(mWorld);
        mWorld->mGameMode = mMode;
        return mMode;
    }

    // Adds a templar without a player record, either as a bot with a BotController or, with bot
    // false, as a creature that keeps its loaded controller and takes no orders from the mode.
    // Tests use the second kind for bystanders that must stay put.
    Creature* Join(const char* team, float x, float z, bool bot)
    {
        Creature* creature = new Creature(mWorld);
        EXPECT_TRUE(creature->Load("data/creatures/templar.xml"));
        creature->mIsBot = bot;
        // Taken before the creature is added, so the first to join gets 1 and the next 2.
        creature->mCharacterId = int(mWorld->mCreatures.Size()) + 1;
        if (bot)
        {
            // The loaded controller is held by a plain pointer and would be lost if it were
            // overwritten without being deleted.
            delete creature->mController;
            creature->mController = new BotController(creature);
        }
        creature->SetTeam(mWorld->GetTeam(team));
        creature->SetPosition(Vector3(x, 0, z));
        mWorld->AddObject(creature);
        creature->Release();
        mMode->OnPlayerJoin(creature);
        // Set again after the join, so that the creature stands where the test wants it whatever
        // the mode did with its position on joining.
        creature->SetPosition(Vector3(x, 0, z));
        return creature;
    }

    // A player's creature with its record, as the server's join leaves it.
    Creature* JoinPlayer(const char* team, float x, float z, bool authenticated)
    {
        // The last byte grows with the number of players, 10 for the first and 11 for the second,
        // which keeps the connections of one test apart.
        const unsigned char address[4] = {127, 0, 0, uint8_t(10 + mServer.mPlayers.Size())};
        NetPlayer* net = new NetPlayer(address, 4000);
        PlayerRecord* record = new PlayerRecord(&mServer, net);
        // The record holds the connection from here on; tests reach it again through
        // creature->mPlayer->mPlayer.
        net->Release();
        record->mAuthenticated = authenticated;
        mServer.mPlayers.Add(record);
        Creature* creature = new Creature(mWorld);
        EXPECT_TRUE(creature->Load("data/creatures/templar.xml"));
        creature->mIsPlayer = true;
        // Creature and record are linked both ways before the mode hears of the join, so the mode
        // can get from a connection to its creature and from a creature to its connection.
        creature->mPlayer = record;
        record->mCreature = creature;
        creature->SetTeam(mWorld->GetTeam(team));
        // The record keeps the creation's reference, as the server's join does.
        mWorld->AddObject(creature);
        mMode->OnPlayerJoin(creature);
        creature->SetPosition(Vector3(x, 0, z));
        return creature;
    }

    // Time passes in whole steps, so a length that is no multiple of the step is rounded up: 0.25
    // seconds at a step of 0.1 runs three updates. Callers add 0.2 or so to a waiting time to stay
    // clear of rounding in the summed floats.
    void Tick(float seconds, float step = 0.1f)
    {
        for (float t = 0.0f; t < seconds; t += step)
            mWorld->Update(step);
    }

    // The game-mode messages of one sub-type that went out, newest last.
    std::vector<std::vector<uint8_t>> Sent(uint8_t subType) const
    {
        // Byte 0 of a recorded message is the packet type and byte 1 the sub-type; the size is
        // tested first so that shorter messages are passed over. The whole message is kept, so its
        // payload starts at index 2.
        std::vector<std::vector<uint8_t>> found;
        for (const CapturingNetServer::Sent& sent : mNet.Messages())
            if (sent.bytes.size() >= 2 && sent.bytes[0] == PACKET_GAME_MODE && sent.bytes[1] == subType)
                found.push_back(sent.bytes);
        return found;
    }

    // Only the part of the log written since mLogStart. The file must not have shrunk in the
    // meantime, as substr throws when the start lies beyond the end.
    std::string NewLog() const { return ReadFile("application.log").substr(mLogStart); }

    std::filesystem::path mPrevious;
    std::string mPreviousRoot;
    uintmax_t mLogStart = 0;
    std::unique_ptr<Device3D> mDevice;
    // Declared before mServer, which keeps a pointer to it, so that it is destroyed after the
    // server.
    CapturingNetServer mNet;
    Server mServer;
    // These pointers are borrowed, and the fixture deletes none of them. After StopGame the ones
    // from that level must not be used until Build has set them again.
    World* mWorld = nullptr;
    RelicConquest* mMode = nullptr;
    CompoundObject* mLightBase = nullptr;
    CompoundObject* mDarkBase = nullptr;
    CompoundObject* mOutpost = nullptr;
};

// The packet a client world's mode reads: the sub-type in the type byte.
NetPacket Incoming(const std::vector<uint8_t>& payload, uint8_t type)
{
    // The payload excludes the leading PACKET_GAME_MODE and the sub-type, so a recorded message is
    // passed from index 2 on. A payload of {1, 2} becomes a packet of three bytes, with the type
    // first.
    std::vector<uint8_t> bytes{type};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    NetPacket packet;
    packet.SetBytes(bytes.data(), unsigned(bytes.size()));
    packet.MarkReceived();
    return packet;
}
} // namespace

// Builds three levels, each lacking one thing, and expects the matching log line, an inactive mode
// without relics, and a refusal of even a plain attack.
TEST_F(RelicConquestRules, ALevelWithoutWhatTheModeNeedsLeavesItUnavailable)
{
    // Each row breaks one rule and keeps the others. The first has two groups in total but none
    // for Dark. The second also has no drop points, so that the counts match at 0 and the missing
    // spawn points are what is reported. The third has 2 spawn points against 3 Dark drops.
    const struct
    {
        LevelPlan plan;
        const char* error;
    } cases[] = {
        {{.lightGroups = 2, .darkGroups = 0}, "could not locate player spawn groups for both teams"},
        {{.spawnPoints = 0, .lightDrops = 0, .darkDrops = 0}, "could not locate any spawn points"},
        {{.darkDrops = 3}, "non matching number of spawn and drop points"},
    };
    for (const auto& row : cases)
    {
        // Moved forward for each row, so that the "game mode unavailable" line of an earlier row
        // cannot satisfy a later one.
        mLogStart = std::filesystem::exists("application.log") ? std::filesystem::file_size("application.log") : 0;
        RelicConquest* mode = Build(row.plan);
        EXPECT_FALSE(mode->mActive) << row.error;
        EXPECT_TRUE(mode->mRelics.empty()) << row.error;
        const std::string log = NewLog();
        EXPECT_NE(log.find(row.error), std::string::npos) << row.error;
        EXPECT_NE(log.find(", game mode unavailable"), std::string::npos) << row.error;
        // Everything is refused while the mode is unavailable.
        Creature* player = Join("Light", 20, -60, true);
        EXPECT_FALSE(mode->CanUseAction(player, player->GetAction("Attack")));
        // Ends this row's world before the next Build replaces mWorld.
        mServer.StopGame();
    }
}

// With five points for five definitions each relic must turn up exactly once, and with six points
// the surplus point has to stay empty without making the mode unavailable.
TEST_F(RelicConquestRules, EveryDefinitionIsPlacedOnceAndSpareSpawnPointsStayEmpty)
{
    RelicConquest* mode = Build({.spawnPoints = 5, .lightDrops = 5, .darkDrops = 5});
    ASSERT_TRUE(mode->mActive);
    std::vector<std::string> names;
    for (auto& relic : mode->mRelics)
        names.push_back(relic->mName.GetText());
    // Which relic goes to which point is left open, so the names are sorted before the comparison.
    // A definition used twice would show up as a repeated name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Earth Relic", "Fire Relic", "Shock Relic", "Summoning Relic",
                                               "Sympathy Relic"}));
    for (auto& point : mode->mSpawnPoints)
    {
        ASSERT_NE(point->mDisplay.Get(), nullptr);
        EXPECT_TRUE(point->mDisplay->IsAnimationRunning("RelicLocked"));
    }
    mServer.StopGame();

    // One spawn point more than there are relics: set up, with the last one
    // empty and a line saying so.
    mode = Build({.spawnPoints = 6, .lightDrops = 6, .darkDrops = 6});
    EXPECT_TRUE(mode->mActive);
    EXPECT_EQ(mode->mRelics.size(), 5u);
    EXPECT_EQ(mode->mSpawnPoints.back()->mRelic, nullptr);
    EXPECT_EQ(mode->mSpawnPoints.back()->mDisplay.Get(), nullptr);
    EXPECT_NE(NewLog().find("no unused relic definition"), std::string::npos);
}

// Follows one relic through its whole path: unlocked at a spawn point, channelled by a bot,
// carried, and captured at a drop point. At each stage it checks both the relic's links and what
// the creature holds, since the two have to change together.
TEST_F(RelicConquestRules, APickupChannelCarryAndCaptureHoldAndFreeTheCarrier)
{
    RelicConquest* mode = Build({});
    // A countdown of -1 means that none is running, so the round counts as started and the test
    // need not wait for it.
    mode->mStartCountdown = -1.0f;
    Creature* bot = Join("Light", 50, -22, true);
    // The rival stands idle: a fighting one would stun the picker and the
    // channel this test follows would end early.
    Creature* rival = Join("Dark", 51, -22, false);
    // One relic is unlocked, and which of the two points it is at is up to the mode; the loop
    // below finds it by its lock.
    mode->UnlockNextRelic();
    RelicSpawnPoint* point = nullptr;
    for (auto& candidate : mode->mSpawnPoints)
        if (!candidate->mLocked)
            point = candidate.get();
    ASSERT_NE(point, nullptr);
    RelicState* relic = point->mRelic;
    EXPECT_TRUE(point->mDisplay->IsAnimationRunning("RelicUnlocked"));
    bot->SetPosition(point->mPosition);

    ASSERT_TRUE(mode->StartInteraction(bot, point->mDisplay.Get()));
    ASSERT_EQ(relic->mPickers.size(), 1u);
    // mIncapacitated is a count of holds and not a flag, so the channel raises it from 0 to 1 and
    // must lower it by exactly one when it ends.
    EXPECT_EQ(bot->mIncapacitated, 1);
    // The first picker holds the relic: a second one gets no entry.
    mode->StartInteraction(rival, point->mDisplay.Get());
    EXPECT_EQ(relic->mPickers.size(), 1u);

    Tick(mode->mSettings.mSpawnPointPickupTime + 0.2f);
    ASSERT_EQ(relic->mCarrier.Get(), bot);
    EXPECT_EQ(bot->mIncapacitated, 0) << "the channel's hold ends with the pickup";
    EXPECT_TRUE(bot->HasBonusModifier(relic->mCarrierBonus));
    EXPECT_EQ(point->mRelic, nullptr);
    ASSERT_NE(relic->mRelic.Get(), nullptr) << "the relic's power goes with its carrier";
    EXPECT_EQ(relic->mRelic->mCarrier.Get(), bot);
    BotController* controller = dynamic_cast<BotController*>(bot->mController);
    EXPECT_EQ(controller->mOrder, BOT_INTERACT_WITH) << "the carrier heads for a drop point";
    // No relic is captured yet, so this passes only because a carried relic also counts towards
    // the lead.
    EXPECT_TRUE(mode->IsTeamAhead(bot->mTeam));

    RelicDropPoint* drop = mode->mTeams[0].mDropPoints[0].get();
    // A capture needs no click: standing at a free drop point of the own team is enough, and the
    // next tick notices it.
    bot->SetPosition(drop->mPosition);
    Tick(0.2f);
    EXPECT_EQ(relic->mCarrier.Get(), nullptr);
    EXPECT_EQ(relic->mCapturedAt, drop);
    EXPECT_EQ(drop->mRelic, relic);
    EXPECT_EQ(mode->mTeams[0].mCaptured, 1);
    EXPECT_EQ(mode->FindMember(bot)->mCaptures, 1u);
    EXPECT_FALSE(bot->HasBonusModifier(relic->mCarrierBonus));
    // Two bonuses change hands at once. The carrier's own bonus goes away, while the capture bonus
    // is given to the team, here seen on the former carrier.
    EXPECT_TRUE(bot->HasBonusModifier(relic->mCaptureBonus)) << "the team's capture bonus";
    EXPECT_EQ(relic->mRelic.Get(), nullptr);
    ASSERT_NE(relic->mGroundObject.Get(), nullptr);
    // The own team cannot take it back; the enemy can.
    EXPECT_FALSE(mode->CanPickUp(bot, relic, false));
    EXPECT_TRUE(mode->CanPickUp(rival, relic, false));

    std::vector<std::string> events;
    for (GameLogEvent* event : mode->mLog->GetEvents())
        events.push_back(event->mType.GetText());
    EXPECT_NE(std::find(events.begin(), events.end(), "relicPickup"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "relicCapture"), events.end());
}

// Covers three ways of losing a relic: a carrier dies, a creature leaves while channelling, and a
// carrier leaves. Whichever happens, the relic must stay obtainable and the creature's hold counts
// must return to 0.
TEST_F(RelicConquestRules, ACarrierThatDiesOrLeavesDropsTheRelicAndEveryHoldIsGivenBack)
{
    RelicConquest* mode = Build({});
    mode->mStartCountdown = -1.0f;
    Creature* bot = Join("Light", 50, -22, true);
    // Not a bot: it must not set out for the other relic by itself.
    Creature* other = Join("Light", 54, -22, false);
    mode->UnlockNextRelic();
    // The default level has two spawn points, so two calls unlock both and the test can address
    // them by index.
    mode->UnlockNextRelic();
    RelicState* first = mode->mSpawnPoints[0]->mRelic;
    RelicState* second = mode->mSpawnPoints[1]->mRelic;
    bot->SetPosition(mode->mSpawnPoints[0]->mPosition);
    ASSERT_TRUE(mode->StartInteraction(bot, mode->mSpawnPoints[0]->mDisplay.Get()));
    Tick(mode->mSettings.mSpawnPointPickupTime + 0.2f);
    ASSERT_EQ(first->mCarrier.Get(), bot);

    // The mode is not told about this death; it has to notice during the ticks that the carrier is
    // no longer alive.
    bot->Die();
    Tick(0.2f);
    EXPECT_EQ(first->mCarrier.Get(), nullptr);
    ASSERT_NE(first->mGroundObject.Get(), nullptr) << "dropped where the carrier fell";
    EXPECT_NEAR(first->mGroundObject->mPosition.x, mode->mSpawnPoints[0]->mPosition.x, 0.5f);
    ASSERT_NE(first->mRelic.Get(), nullptr);
    // The relic's power moves from the carrier to the object on the ground, so both links must
    // name the same object.
    EXPECT_EQ(first->mRelic->mGroundObject.Get(), first->mGroundObject.Get());

    // A creature that leaves in the middle of a channel gets its holds back.
    other->SetPosition(mode->mSpawnPoints[1]->mPosition);
    ASSERT_TRUE(mode->StartInteraction(other, mode->mSpawnPoints[1]->mDisplay.Get()));
    ASSERT_EQ(other->mIncapacitated, 1);
    // No tick runs between this call and the checks, so leaving has to give back the hold and
    // remove the picker within the call itself.
    mode->OnPlayerLeave(other);
    EXPECT_EQ(other->mIncapacitated, 0);
    EXPECT_TRUE(second->mPickers.empty());
    EXPECT_EQ(mode->FindMember(other), nullptr);

    // A carrier that leaves puts the relic down where it stood.
    Creature* third = Join("Light", 58, -22, false);
    third->SetPosition(mode->mSpawnPoints[1]->mPosition);
    ASSERT_TRUE(mode->StartInteraction(third, mode->mSpawnPoints[1]->mDisplay.Get()));
    Tick(mode->mSettings.mSpawnPointPickupTime + 0.2f);
    ASSERT_EQ(second->mCarrier.Get(), third);
    mode->OnPlayerLeave(third);
    EXPECT_EQ(second->mCarrier.Get(), nullptr);
    ASSERT_NE(second->mGroundObject.Get(), nullptr);
    EXPECT_NEAR(second->mGroundObject->mPosition.x, third->mPosition.x, 0.01f);
    EXPECT_EQ(third->mIncapacitated + third->mImmobilized + third->mSilenced, 0);
}

// Calls the conquest directly, without the channel before it, to look only at what it changes: the
// owner, the spawn choice of the losing team and the event log.
TEST_F(RelicConquestRules, ConqueringAnOutpostChangesItsOwnerAndClearsTheLosersChoice)
{
    RelicConquest* mode = Build({});
    mode->mStartCountdown = -1.0f;
    Creature* dark = Join("Dark", 60, -56, true);
    Creature* light = Join("Light", 20, -60, true);
    RelicSpawnGroup* outpost = nullptr;
    for (auto& group : mode->mSpawnGroups)
        if (group->mCanBeConquered)
            outpost = group.get();
    ASSERT_NE(outpost, nullptr);
    // A choice of the outpost is set by hand together with its Light owner, so there is something
    // to clear. Left in place, it would let Light respawn at a group that now belongs to Dark.
    mode->FindMember(light)->mState.mChosenGroup = outpost;
    outpost->mOwner = &mode->mTeams[0];

    mode->ConquerSpawnGroup(outpost, dark);
    EXPECT_EQ(outpost->mOwner, &mode->mTeams[1]);
    EXPECT_EQ(mode->FindMember(light)->mState.mChosenGroup, nullptr);
    EXPECT_FALSE(mode->FindMember(light)->mState.mSpawnChosen);
    bool logged = false;
    for (GameLogEvent* event : mode->mLog->GetEvents())
        logged = logged || event->mType == String("conquerSpawnPoint");
    EXPECT_TRUE(logged);
}

// Asks for orders directly instead of ticking, so the bot stays at (60, -50) and each answer
// depends only on what the test has just set up.
TEST_F(RelicConquestRules, BotOrdersFollowWhatIsInPlay)
{
    RelicConquest* mode = Build({});
    mode->mStartCountdown = -1.0f;
    Creature* bot = Join("Light", 60, -50, true);
    BotController* controller = dynamic_cast<BotController*>(bot->mController);

    // Nothing to fetch, guard or carry: an Idle bot goes for the nearest
    // group it does not own.
    controller->SetIdle();
    mode->UpdateBotOrders(bot);
    EXPECT_EQ(controller->mOrder, BOT_INTERACT_WITH);
    // The outpost is 10 away, at (60, -60), and Dark's base about 41 away, at (100, -60). Light's
    // own base is no candidate.
    EXPECT_EQ(controller->mGoal.Get(), mOutpost);

    // A Defend bot never sets out to conquer.
    controller->SetDefend(5.0f, 60, 0, -50, -1.0f);
    // The same situation as before with a different order, which shows that the order itself holds
    // the bot back.
    mode->UpdateBotOrders(bot);
    EXPECT_EQ(controller->mOrder, BOT_DEFEND);

    // An unlocked relic is fetched.
    mode->UnlockNextRelic();
    RelicSpawnPoint* point = mode->mSpawnPoints[0]->mLocked ? mode->mSpawnPoints[1].get() : mode->mSpawnPoints[0].get();
    controller->SetIdle();
    mode->UpdateBotOrders(bot);
    EXPECT_EQ(controller->mOrder, BOT_INTERACT_WITH);
    EXPECT_EQ(controller->mGoal.Get(), point->mDisplay.Get());

    // Walking somewhere to use something is never changed.
    controller->SetInteractWith(mLightBase);
    // The unlocked relic is still in play and would draw an Idle bot. The goal stays because the
    // bot is already on its way to use something.
    mode->UpdateBotOrders(bot);
    EXPECT_EQ(controller->mGoal.Get(), mLightBase);
}

// Checks three kinds of input from players: a chat command bound to authentication, a spawn choice
// bound to the own team's groups, and a menu option bound to carrying a relic. Refused input must
// leave the state as it was.
TEST_F(RelicConquestRules, TheServerReadsOnlyWhatItsSendersMayAsk)
{
    RelicConquest* mode = Build({});
    Creature* guest = JoinPlayer("Light", 20, -60, false);
    Creature* admin = JoinPlayer("Light", 21, -60, true);
    NetPlayer* guestNet = guest->mPlayer->mPlayer;
    NetPlayer* adminNet = admin->mPlayer->mPlayer;
    const float timer = mode->mNextUnlock;

    // The text is written with the ordinary packet writer and then wrapped again without its first
    // byte, because Incoming puts the type in front itself.
    NetPacket chat(PACKET_CHAT_LINE);
    chat.WriteString("/unlockNextRelic");
    NetPacket line =
        Incoming(std::vector<uint8_t>(chat.GetData() + 1, chat.GetData() + chat.GetSize()), PACKET_CHAT_LINE);
    mode->HandlePacket(guestNet, &line);
    EXPECT_EQ(mode->mNextUnlock, timer) << "only an authenticated player may unlock";
    // The packet was read by the first call. Position 1 lies just behind the type byte, so the
    // second player's message starts with the same text.
    line.SetReadPosition(1);
    mode->HandlePacket(adminNet, &line);
    // The command only sets the timer to 0; the relic is unlocked by the next Update.
    EXPECT_EQ(mode->mNextUnlock, 0.0f);
    ASSERT_NE(mode->mStartCountdown, -1.0f);
    mode->Update(0.1f);
    EXPECT_EQ(mode->mRelicsUnlocked, 1) << "the next tick unlocks a relic, even before the start";

    // The spawn choice: an enemy group is ignored, an own one is taken, 0
    // withdraws.
    RelicConquestMember* member = mode->FindMember(guest);
    // Starts from "nothing chosen", so that a wrongly accepted enemy group would show.
    member->mState.mSpawnChosen = false;
    member->mState.mChosenGroup = nullptr;
    auto choose = [&](uint32_t id)
    {
        // Ids travel with the lowest byte first: 0x01020304 is sent as 04 03 02 01.
        const uint8_t bytes[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
        NetPacket packet = Incoming(std::vector<uint8_t>(bytes, bytes + 4), RC_MESSAGE_CHOOSE_SPAWN);
        mode->HandlePacket(guestNet, &packet);
    };
    choose(mDarkBase->mWorldId.GetValue());
    EXPECT_FALSE(member->mState.mSpawnChosen);
    choose(mLightBase->mWorldId.GetValue());
    EXPECT_TRUE(member->mState.mSpawnChosen);
    ASSERT_NE(member->mState.mChosenGroup, nullptr);
    EXPECT_EQ(member->mState.mChosenGroup->mObject.Get(), mLightBase);
    choose(0);
    EXPECT_FALSE(member->mState.mSpawnChosen);
    // A cut message changes nothing.
    member->mState.mSpawnChosen = true;
    // Two bytes where the id needs four. The flag was set to true just before, so a cut id read as
    // 0 would be seen as a withdrawal.
    NetPacket cut = Incoming({1, 2}, RC_MESSAGE_CHOOSE_SPAWN);
    mode->HandlePacket(guestNet, &cut);
    EXPECT_TRUE(member->mState.mSpawnChosen);

    // The drop option from a creature that carries nothing does nothing.
    NetPacket option(PACKET_OPTION_CHOSEN);
    option.WriteString("relicConquest.drop");
    NetPacket chosen =
        Incoming(std::vector<uint8_t>(option.GetData() + 1, option.GetData() + option.GetSize()), PACKET_OPTION_CHOSEN);
    // Dropping a relic would have to be told to the clients, so an unchanged number of messages
    // shows that nothing was done.
    const size_t sentBefore = mNet.Messages().size();
    mode->HandlePacket(guestNet, &chosen);
    EXPECT_EQ(mNet.Messages().size(), sentBefore);
}

namespace
{
// Records what the mode gives its window.
class RecordingWindow : public GUIRelicConquestWindowInterface
{
public:
    // A running balance of Show and Hide: one Show without a Hide gives 1, and a second Show would
    // give 2.
    void Show() override { ++mShown; }
    void Hide() override { --mShown; }
    int mShown = 0;
};

GUIRelicConquestWindowInterface* CreateRecordingWindow(const char*)
{
    return new RecordingWindow();
}

// What the client mirror holds, to compare before and after a message.
std::string Mirror(const RelicConquest& mode)
{
    // Puts the compared state into one string, so a single comparison covers all of it and a
    // failure prints both sides. A member written as " 7:2/0/1c" is creature 7 with two kills, no
    // deaths and one capture, carrying a relic. Missing objects are written as id 0.
    std::ostringstream out;
    out << mode.mCapturedCounts[0] << "/" << mode.mCapturedCounts[1] << " relics";
    for (const ClientRelic& relic : mode.mClientRelics)
        out << " [" << (relic.mCarrier.Get() ? relic.mCarrier->mWorldId.GetValue() : 0) << ","
            << (relic.mObject.Get() ? relic.mObject->mWorldId.GetValue() : 0) << "," << relic.mCaptured
            << relic.mAtSpawnPoint << "]";
    for (const RelicConquestTeam& team : mode.mTeams)
    {
        out << " team";
        for (const auto& member : team.mMembers)
            out << " " << member->mCreatureId << ":" << member->mKills << "/" << member->mDeaths << "/"
                << member->mCaptures << (member->mCarrier ? "c" : "");
    }
    out << " groups";
    for (const ClientSpawnGroup& group : mode.mClientSpawnGroups)
        out << " " << group.mObject->mWorldId.GetValue() << ":" << group.mOwner << group.mCanBeConquered;
    out << " drops " << mode.mDropPointPositions.size() << " end " << mode.mRoundEndTime << " choice "
        << mode.mChosenSpawnMarker.x;
    return out.str();
}
} // namespace

// Takes the messages a real server mode has sent and feeds them to a second mode in a client
// world, first cut short at many places and then whole. The server's bytes are compared with a
// hand-built message first, so an error made alike in writing and reading is noticed too.
TEST_F(RelicConquestRules, TheClientMirrorReadsEveryMessageTheServerWritesAndRefusesCutOnes)
{
    RelicConquest* mode = Build({});
    mode->mStartCountdown = -1.0f;
    Creature* player = JoinPlayer("Light", 50, -22, false);
    Creature* bot = Join("Dark", 90, -40, true);
    mode->UnlockNextRelic();
    RelicSpawnPoint* point = mode->mSpawnPoints[0]->mLocked ? mode->mSpawnPoints[1].get() : mode->mSpawnPoints[0].get();
    player->SetPosition(point->mPosition);
    ASSERT_TRUE(mode->StartInteraction(player, point->mDisplay.Get()));
    Tick(mode->mSettings.mSpawnPointPickupTime + 0.2f);
    ASSERT_TRUE(mode->IsRelicCarrier(player));
    // Sent on request, so that the recorded messages include the drop points and a state in which
    // the player carries a relic.
    mode->SendDropPoints(player);
    mode->SendState();

    // The state message, byte for byte: both captured counts, the relics in
    // order, then the members of Light and of Dark.
    const std::vector<uint8_t> state = Sent(RC_MESSAGE_STATE).back();
    // The header is followed by both captured counts and the number of relics. With two relics of
    // 5 bytes and two members of 10 bytes, the whole message is 2 + 3 + 10 + 20 = 35 bytes long.
    std::vector<uint8_t> expected{PACKET_GAME_MODE, RC_MESSAGE_STATE, 0, 0, 2};
    auto u32 = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            expected.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v)
    {
        expected.push_back(uint8_t(v));
        expected.push_back(uint8_t(v >> 8));
    };
    // A relic is one byte for its situation and the id of the object that shows where it is: its
    // carrier, or the display at its spawn point.
    for (auto& relic : mode->mRelics)
    {
        if (relic->mCarrier.Get() != nullptr)
        {
            expected.push_back(RELIC_CARRIED);
            u32(relic->mCarrier->mWorldId.GetValue());
        }
        else
        {
            expected.push_back(RELIC_AT_SPAWN_POINT);
            u32(relic->mSpawnPoint->mDisplay->mWorldId.GetValue());
        }
    }
    // Light's members come before Dark's. The three 16-bit zeros are kills, deaths and captures.
    for (Creature* member : {player, bot})
    {
        u32(member->mWorldId.GetValue());
        u16(0);
        u16(0);
        u16(0);
    }
    EXPECT_EQ(state, expected);
    const std::vector<uint8_t> groups = Sent(RC_MESSAGE_SPAWN_GROUPS).back();
    // Each group takes 6 bytes: a 4-byte id, the owner and whether it can be conquered. The owner
    // is the team's index plus one, so 1 stands for Light here, and the 2 in the message further
    // down is read as mOwner 1, Dark.
    ASSERT_EQ(groups.size(), 2u + 6u * mode->mSpawnGroups.size());
    EXPECT_EQ(groups[2 + 4], 1) << "the first group is the Light base";
    EXPECT_EQ(groups[2 + 5], 0) << "which cannot be conquered";

    // A client world that knows the same objects by their ids.
    gCreateGUIRelicConquestWindow = CreateRecordingWindow;
    World client(World::kClient);
    RelicConquest* mirror = new RelicConquest(&client);
    client.mGameMode = mirror;
    gCreateGUIRelicConquestWindow = nullptr;
    ASSERT_NE(mirror->mOverlay, nullptr);
    EXPECT_EQ(mirror->mOverlay->mMode, mirror);
    for (Creature* creature : {player, bot})
    {
        Creature* copy = new Creature(&client);
        // The state message names members by id alone and says nothing of their team, so the
        // mirror can sort them only by the team of its own copy of the creature.
        copy->SetTeam(client.GetTeam(creature->mTeam->GetName()));
        copy->mWorldId = creature->mWorldId;
        client.AddObject(copy);
        copy->Release();
    }
    for (WorldObject* object : mWorld->mObjects)
    {
        // The creatures were copied above with their teams. Of the rest, only compound objects are
        // copied, which are what the messages name as displays, groups and dropped relics.
        if (object->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
            continue;
        CompoundObject* copy = new CompoundObject(&client);
        copy->mWorldId = object->mWorldId;
        client.AddObject(copy);
        copy->Release();
    }
    for (uint8_t type : {RC_MESSAGE_DROP_POINTS, RC_MESSAGE_SPAWN_GROUPS, RC_MESSAGE_SPAWN_CHOICE, RC_MESSAGE_ROUND_END,
                         RC_MESSAGE_STATE})
    {
        for (const std::vector<uint8_t>& message : Sent(type))
        {
            // Every prefix of a message that the reader would have to cut
            // leaves the mirror as it was.
            for (size_t cut = 2; cut + 1 < message.size(); ++cut)
            {
                // Taken anew for each cut, because a prefix that ends between two entries is
                // applied and changes the mirror.
                const std::string before = Mirror(*mirror);
                NetPacket partial = Incoming(std::vector<uint8_t>(message.begin() + 2, message.begin() + cut), type);
                mirror->HandlePacket(nullptr, &partial);
                // These lists have no end mark, so a prefix that stops between entries is a valid
                // shorter message. For the 35-byte state the relics end after 3 + 5 * 2 = 13
                // payload bytes, so cuts at 15 and 25 are whole. The size is compared first
                // because the unsigned subtraction would wrap for shorter prefixes.
                const bool wholeEntries = (type == RC_MESSAGE_SPAWN_GROUPS && (cut - 2) % 6 == 0) ||
                                          (type == RC_MESSAGE_DROP_POINTS && (cut - 2) % 12 == 0) ||
                                          (type == RC_MESSAGE_STATE && cut - 2 >= 3 + 5 * size_t(message[4]) &&
                                           (cut - 2 - 3 - 5 * size_t(message[4])) % 10 == 0);
                if (!wholeEntries)
                {
                    EXPECT_EQ(Mirror(*mirror), before) << "message " << int(type) << " cut to " << cut;
                }
            }
            NetPacket whole = Incoming(std::vector<uint8_t>(message.begin() + 2, message.end()), type);
            mirror->HandlePacket(nullptr, &whole);
        }
    }
    // Two, although the level has four drop points: the player is sent only one team's.
    EXPECT_EQ(mirror->mDropPointPositions.size(), 2u);
    EXPECT_FLOAT_EQ(mirror->mChosenSpawnMarker.x, mLightBase->mPosition.x);
    EXPECT_FLOAT_EQ(mirror->mRoundEndTime, mode->mSettings.mRoundTimeLimit);
    ASSERT_EQ(mirror->mClientSpawnGroups.size(), mode->mSpawnGroups.size());
    for (size_t i = 0; i < mode->mSpawnGroups.size(); ++i)
        EXPECT_EQ(mirror->mClientSpawnGroups[i].mCanBeConquered, mode->mSpawnGroups[i]->mCanBeConquered);
    ASSERT_EQ(mirror->mClientRelics.size(), 2u);
    ASSERT_EQ(mirror->mCarriers.size(), 1u);
    EXPECT_EQ(mirror->mCarriers[0]->mWorldId, player->mWorldId);
    ASSERT_EQ(mirror->mTeams[0].mMembers.size(), 1u);
    EXPECT_TRUE(mirror->mTeams[0].mMembers[0]->mCarrier);
    EXPECT_EQ(mirror->mTeams[1].mMembers.size(), 1u);
    EXPECT_EQ(mirror->mOverlay->mRelicCount, 2);
    EXPECT_EQ(mirror->mOverlay->mLightCarriers, 1);
    EXPECT_EQ(mirror->mOverlay->mDarkCarriers, 0);
    mirror->ShowOverlay();
    EXPECT_EQ(static_cast<RecordingWindow*>(mirror->mOverlay)->mShown, 1);

    // A state with fewer relics leaves the surplus alone; a member it no
    // longer names is gone.
    const std::string second = std::to_string(mirror->mClientRelics[1].mObject.Get() != nullptr);
    // Captured counts 1 and 0, then one relic on the ground whose object id is 0, then the player
    // as the only member.
    std::vector<uint8_t> shorter{1, 0, 1, RELIC_DROPPED, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        shorter.push_back(uint8_t(player->mWorldId.GetValue() >> (8 * i)));
    // Three 16-bit numbers with the low byte first: two kills, one death, no captures.
    shorter.insert(shorter.end(), {2, 0, 1, 0, 0, 0});
    NetPacket less = Incoming(shorter, RC_MESSAGE_STATE);
    mirror->HandlePacket(nullptr, &less);
    EXPECT_EQ(mirror->mClientRelics.size(), 2u);
    EXPECT_EQ(std::to_string(mirror->mClientRelics[1].mObject.Get() != nullptr), second);
    EXPECT_EQ(mirror->mCapturedCounts[0], 1);
    EXPECT_TRUE(mirror->mTeams[1].mMembers.empty()) << "the Dark member was not named";
    ASSERT_EQ(mirror->mTeams[0].mMembers.size(), 1u);
    EXPECT_EQ(mirror->mTeams[0].mMembers[0]->mKills, 2u);

    // A spawn group message naming an object the client does not know ends
    // there; the entries before it stay applied.
    std::vector<uint8_t> unknown;
    for (int i = 0; i < 4; ++i)
        unknown.push_back(uint8_t(mOutpost->mWorldId.GetValue() >> (8 * i)));
    // Finishes the outpost's entry with owner 2, Dark, and adds a second entry whose id belongs to
    // no object in the client world.
    unknown.insert(unknown.end(), {2, 1, 0x99, 0x99, 0x99, 0x4F, 1, 1});
    NetPacket groupsIn = Incoming(unknown, RC_MESSAGE_SPAWN_GROUPS);
    mirror->HandlePacket(nullptr, &groupsIn);
    // The number of groups is unchanged, so the outpost's entry updated the group already known
    // instead of adding another.
    ASSERT_EQ(mirror->mClientSpawnGroups.size(), mode->mSpawnGroups.size());
    bool outpostDark = false;
    for (const ClientSpawnGroup& group : mirror->mClientSpawnGroups)
        outpostDark = outpostDark || (group.mObject->mWorldId == mOutpost->mWorldId && group.mOwner == 1);
    EXPECT_TRUE(outpostDark);
}

namespace
{
// An action known only by its name, for the mode's checks of what may be used.
class NamedAction : public Action
{
public:
    explicit NamedAction(const char* name) : Action(name) {}
    Action* Clone() override { return new NamedAction(mName); }
};

// Looks for a message sent to this one player; broadcasts are recorded without a player and do not
// match. The text is searched for anywhere in the raw bytes, and a null text accepts any message
// of the type.
bool SentTo(const CapturingNetServer& net, NetPlayer* player, uint8_t type, const char* text)
{
    for (const CapturingNetServer::Sent& sent : net.Messages())
    {
        if (sent.player != player || sent.bytes.empty() || sent.bytes[0] != type)
            continue;
        const std::string bytes(sent.bytes.begin(), sent.bytes.end());
        if (text == nullptr || bytes.find(text) != std::string::npos)
            return true;
    }
    return false;
}
} // namespace

// Sets the inactivity time first exactly to the limit and then 0.01 above it, which fixes the
// comparison as strictly greater.
TEST_F(RelicConquestRules, InactivityKicksOnlyPastTheLimit)
{
    RelicConquest* mode = Build({});
    Creature* player = JoinPlayer("Light", 20, -60, false);
    NetPlayer* net = player->mPlayer->mPlayer;
    player->mInactivityTime = mode->mSettings.mInactivityKickTime;
    // A tick of length 0 runs the check without letting any time pass, so the inactivity is still
    // exactly what was set.
    mode->Update(0.0f);
    EXPECT_FALSE(SentTo(mNet, net, PACKET_DISCONNECT, nullptr)) << "exactly the limit does not kick";
    player->mInactivityTime = mode->mSettings.mInactivityKickTime + 0.01f;
    mode->Update(0.0f);
    EXPECT_TRUE(SentTo(mNet, net, PACKET_DISCONNECT, "%game.kickedInactivity%"));
}

// Once the start countdown is over the server fills the teams from its bot
// descriptions, one bot every half second, each to the smaller team.
TEST_F(RelicConquestRules, TheServerFillsTheTeamsWithBotsOnceTheStartIsOver)
{
    RelicConquest* mode = Build({});
    // The limit counts players as well, so one player leaves room for three bots.
    mServer.mUseBotsUpTo = 4;
    JoinPlayer("Light", 20, -60, false);
    auto members = [&](int team) { return mode->mTeams[team].mMembers.size(); };
    // The argument is worked out once, before the countdown starts to fall, and stops the clock
    // half a second before the start.
    Tick(mode->mStartCountdown - 0.5f);
    EXPECT_TRUE(mServer.mBots.IsEmpty()) << "no bot before the start";
    // Half a second ends the countdown, and the remaining 2.5 seconds are ample for three bots at
    // one every half second. The player is in Light, so filling the smaller team each time must
    // end at two against two.
    Tick(3.0f);
    EXPECT_EQ(mServer.mBots.Size(), 3u);
    EXPECT_EQ(members(0), 2u);
    EXPECT_EQ(members(1), 2u);
    for (Creature* bot : mServer.mBots)
    {
        EXPECT_TRUE(bot->mIsBot);
        EXPECT_NE(mode->FindMember(bot), nullptr) << "the mode heard of the bot";
    }
}

// Two quick kills by one fighter are announced to everyone as a double kill
// once the series pauses.
TEST_F(RelicConquestRules, TwoQuickKillsAreAnnouncedAsADoubleKill)
{
    RelicConquest* mode = Build({});
    mode->mStartCountdown = -1.0f;
    Creature* killer = JoinPlayer("Light", 20, -60, false);
    // Checked before use, since joining a null name to a string is undefined.
    ASSERT_NE(killer->mName, nullptr);
    const std::string announcement = std::string("%game.DoubleKill|killer=") + killer->mName + "%";
    // Broadcasts go to everyone, merged into batches.
    auto announced = [&]
    {
        // A broadcast may still be waiting in the current batch. Without the flush, "not
        // announced" could only mean "not sent yet".
        mServer.FlushMergePacket();
        for (const CapturingNetServer::Sent& sent : mNet.Messages())
            if (sent.player == nullptr &&
                std::string(sent.bytes.begin(), sent.bytes.end()).find(announcement) != std::string::npos)
                return true;
        return false;
    };
    for (int i = 0; i < 2; ++i)
    {
        // Each kill needs a fresh victim, as the one before is already dead.
        Creature* victim = Join("Dark", 24, -60, true);
        victim->Die();
        // Die alone names no killer, so the test reports the kill itself and credits it to the
        // same fighter both times.
        mode->OnCreatureKilled(victim, killer, nullptr);
        Tick(0.1f);
    }
    EXPECT_FALSE(announced()) << "not before the series pauses";
    // At the first check 0.1 seconds have passed since the second kill, and at the next one 0.4,
    // so the announcement has to fall between them.
    Tick(0.3f);
    EXPECT_TRUE(announced());
}

// Checks two separate bans by action name: ShadowStep is refused during the start countdown and to
// a carrier, Sprint only to a carrier. Attack stays allowed while carrying, which shows that the
// ban is not a general one.
TEST_F(RelicConquestRules, ACarrierCannotSprintAndNobodyStepsAwayBeforeTheStart)
{
    RelicConquest* mode = Build({});
    Creature* player = JoinPlayer("Light", 20, -60, false);
    NetPlayer* net = player->mPlayer->mPlayer;
    // Counted objects: each is made with its one reference and released at the end.
    NamedAction& sprint = *new NamedAction("Sprint");
    NamedAction& step = *new NamedAction("ShadowStep");
    NamedAction& attack = *new NamedAction("Attack");
    ASSERT_NE(mode->mStartCountdown, -1.0f);
    EXPECT_FALSE(mode->CanUseAction(player, &step)) << "no shadow step while the start countdown runs";
    EXPECT_TRUE(mode->CanUseAction(player, &sprint));
    mode->mStartCountdown = -1.0f;
    EXPECT_TRUE(mode->CanUseAction(player, &step));

    // The carrier is set directly, because CanUseAction only needs to find the creature on a relic
    // and no pickup has to run.
    mode->mRelics[0]->mCarrier = player;
    EXPECT_FALSE(mode->CanUseAction(player, &sprint));
    // A refusal must also be explained to the player, with the action's name filled into the
    // message.
    EXPECT_TRUE(SentTo(mNet, net, PACKET_SYSTEM_MESSAGE, "%rc.actionNoWork|action=Sprint.name%"));
    EXPECT_FALSE(mode->CanUseAction(player, &step));
    EXPECT_TRUE(mode->CanUseAction(player, &attack));
    mode->mRelics[0]->mCarrier = nullptr;
    for (NamedAction* action : {&sprint, &step, &attack})
        action->Release();
}

// A player who joins while the start countdown runs stays where it spawned,
// facing the way it spawned, until the countdown ends; a player who leaves in
// the meantime takes nothing of the hold along.
TEST_F(RelicConquestRules, TheStartCountdownHoldsPlayersInPlaceAndFacingUntilItEnds)
{
    RelicConquest* mode = Build({});
    Creature* player = JoinPlayer("Light", 20, -60, false);
    Creature* leaver = JoinPlayer("Dark", 100, -60, false);
    // Walks where its player clicks, as the server's join gives it.
    player->mController = new OrderController(player);
    // The one-second tick below has to end while the countdown still runs, or the checks would
    // look at a player already set free.
    ASSERT_GT(mode->mStartCountdown, 1.5f);
    const Vector3 spawned = player->mPosition;
    const float facing = player->mRotation;
    // The target lies diagonally from the player, so a creature that obeyed even in part would
    // move or turn.
    auto orderWalk = [&] { player->SetDestination(player->mPosition + Vector3(6.0f, 0.0f, 6.0f), true); };
    orderWalk();
    Tick(1.0f);
    EXPECT_EQ(player->mPosition, spawned);
    EXPECT_EQ(player->mRotation, facing) << "turned while held for the start";
    mode->OnPlayerLeave(leaver);
    // Both holds are counts, and leaving must bring them back to 0 at once, without waiting for
    // the countdown.
    EXPECT_EQ(leaver->mImmobilized, 0);
    EXPECT_EQ(leaver->mTurnLocked, 0);

    Tick(mode->mStartCountdown + 0.2f);
    ASSERT_EQ(mode->mStartCountdown, -1.0f);
    EXPECT_EQ(player->mImmobilized, 0);
    EXPECT_EQ(player->mTurnLocked, 0);
    // Ordered again, so that the check after the start does not depend on what became of the order
    // given during the hold.
    orderWalk();
    Tick(1.0f);
    EXPECT_NE(player->mRotation, facing) << "free to turn once the round starts";
}

// Sets the two ways of respawning side by side. A player stays dead until it names a group of its
// team, while a bot is placed by the mode, here at the outpost because the fighting is there. It
// also compares the spawn protection at both kinds of group.
TEST_F(RelicConquestRules, ADeadPlayerWaitsForItsSpawnChoiceAndABotRespawnsNearTheFight)
{
    RelicConquest* mode = Build({});
    mode->mStartCountdown = -1.0f;
    Creature* player = JoinPlayer("Light", 20, -60, false);
    Creature* bot = Join("Light", 22, -60, true);
    // The fighting is round the outpost.
    for (int i = 0; i < 3; ++i)
        Join("Dark", 62, -62, false);
    RelicSpawnGroup* outpost = nullptr;
    for (auto& group : mode->mSpawnGroups)
        if (group->mCanBeConquered)
            outpost = group.get();
    // Given to Light so that the bot may respawn there. The only other choice is Light's base, 40
    // units away at x 20.
    outpost->mOwner = &mode->mTeams[0];

    for (Creature* victim : {player, bot})
    {
        victim->Die();
        // Without a killer nobody is credited, but the deaths still count and the respawn wait
        // begins.
        mode->OnCreatureKilled(victim, nullptr, nullptr);
    }
    EXPECT_FALSE(mode->FindMember(player)->mState.mSpawnChosen) << "a dead player chooses again";
    // Up to the bot's respawn, and not a tick more: a bot among enemies
    // swings at once, which ends its protection.
    for (float t = 0.0f; t < mode->mSettings.mRespawnTime + 1.0f && bot->mState != STATE_ALIVE; t += 0.1f)
        mWorld->Update(0.1f);
    EXPECT_EQ(player->mState, STATE_DEAD) << "no choice, no respawn";
    ASSERT_EQ(bot->mState, STATE_ALIVE);
    EXPECT_LT(RelicDistance(bot->mPosition, mOutpost->mPosition), 8.0f) << "the owned group nearest to everyone";
    // Spawn protection: shorter at a group that can be conquered; the first
    // action ends it.
    auto protection = [](Creature* creature) -> InvulnerableEffect*
    { return dynamic_cast<InvulnerableEffect*>(creature->GetEffect("Invulnerable", nullptr)); };
    ASSERT_NE(protection(bot), nullptr);
    EXPECT_FLOAT_EQ(protection(bot)->mDuration, 3.0f);
    EXPECT_TRUE(protection(bot)->mEndsOnAction);
    EXPECT_EQ(bot->mInvulnerable, 1);

    const uint32_t id = mLightBase->mWorldId.GetValue();
    const uint8_t bytes[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    NetPacket choice = Incoming(std::vector<uint8_t>(bytes, bytes + 4), RC_MESSAGE_CHOOSE_SPAWN);
    // The respawn time is already over by now, so only the choice was missing and two ticks are
    // enough.
    mode->HandlePacket(player->mPlayer->mPlayer, &choice);
    Tick(0.2f);
    EXPECT_EQ(player->mState, STATE_ALIVE);
    EXPECT_LT(RelicDistance(player->mPosition, mLightBase->mPosition), 8.0f);
    EXPECT_EQ(mode->FindMember(player)->mDeaths, 1u);
    ASSERT_NE(protection(player), nullptr);
    EXPECT_FLOAT_EQ(protection(player)->mDuration, 6.0f);
    EXPECT_GT(player->mInvulnerable, 0);
    // The protection here lasts 6 seconds, against 3 at the outpost. The player does nothing
    // meanwhile, so it ends by time and not by an action.
    Tick(6.5f);
    EXPECT_EQ(protection(player), nullptr) << "the protection runs out";
    EXPECT_EQ(player->mInvulnerable, 0);
}

namespace
{
// One marker as the mode asked for it. The icon is kept as a pointer, so a test can tell which of
// the mode's mMarkers was used by its address.
struct Ping
{
    Vector3 at;
    const TextureRect* icon;
    float weight;
};

class RecordingMap : public MapWindowInterface
{
public:
    void AddPing(float x, float y, float z, const TextureRect* icon, float, float weight, uint32_t, Creature*,
                 const char*) override
    {
        mPings.push_back({Vector3(x, y, z), icon, weight});
    }
    // The test fills mPinged, and the mode reads it back through these two calls as the creatures
    // currently pinged on the map.
    int GetPingedCreatureCount() const override { return int(mPinged.size()); }
    Creature* GetPingedCreature(int index) const override { return mPinged[size_t(index)]; }
    std::vector<Ping> mPings;
    std::vector<Creature*> mPinged;
};
} // namespace

// Fills the client's relic list by hand and looks at which markers are drawn. All creatures stand
// on one line, so the distances can be read from their x values.
TEST_F(RelicConquestRules, MapMarkersShowEnemyCarriersOnlyWhereTheTeamCanSeeThem)
{
    World client(World::kClient);
    RelicConquest* mode = new RelicConquest(&client);
    client.mGameMode = mode;
    auto creature = [&](const char* team, float x, float z)
    {
        Creature* made = new Creature(&client);
        made->SetTeam(client.GetTeam(team));
        made->SetPosition(Vector3(x, 0, z));
        client.AddObject(made);
        made->Release();
        return made;
    };
    Creature* me = creature("Light", 0, 0);
    Creature* friendCarrier = creature("Light", 10, 0);
    Creature* nearEnemy = creature("Dark", 90, 0);
    Creature* farEnemy = creature("Dark", 300, 0);
    Creature* scout = creature("Light", 320, 0);
    // The mode takes the viewer from this global. It has to be cleared at the end, as the creature
    // goes away with the local client world.
    gGlobalState.playerCharacter = me;
    mode->mClientRelics.resize(5);
    mode->mClientRelics[0].mCarrier = me;
    mode->mClientRelics[1].mCarrier = friendCarrier;
    mode->mClientRelics[2].mCarrier = nearEnemy;
    mode->mClientRelics[3].mCarrier = farEnemy;
    CompoundObject* dropped = new CompoundObject(&client);
    client.AddObject(dropped);
    dropped->Release();
    mode->mClientRelics[4].mObject = dropped;
    mode->mDropPointPositions.push_back(Vector3(5, 0, 5));

    RecordingMap map;
    mode->DrawMapMarkers(&map);
    // Icon and x together identify a marker here. The comparison can be exact because the
    // positions are whole numbers passed through unchanged.
    auto shown = [&](const TextureRect* icon, float x)
    {
        for (const Ping& ping : map.mPings)
            if (ping.icon == icon && ping.at.x == x)
                return true;
        return false;
    };
    EXPECT_TRUE(shown(&mode->mMarkers[9], 5)) << "the own drop point";
    EXPECT_FALSE(shown(&mode->mMarkers[2], 0)) << "the player's own carrying is not marked";
    EXPECT_TRUE(shown(&mode->mMarkers[2], 10));
    EXPECT_TRUE(shown(&mode->mMarkers[3], 90)) << "within 96 of the player";
    // The scout stands only 20 units from this enemy but has not been pinged, so a team mate
    // nearby is not enough to show the carrier.
    EXPECT_FALSE(shown(&mode->mMarkers[3], 300));
    EXPECT_TRUE(shown(&mode->mMarkers[0], 0)) << "the dropped relic";

    map.mPings.clear();
    // Now the scout is pinged, and 320 - 300 = 20 lies within its range of 32.
    map.mPinged.push_back(scout);
    mode->DrawMapMarkers(&map);
    EXPECT_TRUE(shown(&mode->mMarkers[3], 300)) << "within 32 of a pinged creature";
    gGlobalState.playerCharacter = nullptr;
}

// Calls the capture and pickup steps directly and sets the clock by hand, so that a whole round is
// played through without waiting. The parts build on each other: the relic captured by Dark is
// taken back by Light, and Light's capture then wins.
TEST_F(RelicConquestRules, TheClockEndsTheRoundAndATakenBackRelicExtendsIt)
{
    RelicConquest* mode = Build({});
    mode->mStartCountdown = -1.0f;
    Creature* light = Join("Light", 30, -40, false);
    Creature* dark = Join("Dark", 90, -40, false);
    RelicState* relic = mode->mRelics[0].get();
    // The relic lies captured at Dark's first drop point.
    RelicDropPoint* darkDrop = mode->mTeams[1].mDropPoints[0].get();
    // Does by hand what a pickup leaves behind. The link has to be cut on both sides, or the spawn
    // point would still claim the relic.
    relic->mSpawnPoint->mRelic = nullptr;
    relic->mSpawnPoint = nullptr;
    relic->mCarrier = dark;
    dark->SetPosition(darkDrop->mPosition);
    mode->UpdateCapture(relic);
    ASSERT_EQ(relic->mCapturedAt, darkDrop);
    EXPECT_EQ(mode->mTeams[1].mCaptured, 1);

    // A capture brings the next unlock within a minute, never later.
    mode->mNextUnlock = 90.0f;
    relic->mCapturedAt = nullptr;
    darkDrop->mRelic = nullptr;
    relic->mCarrier = dark;
    mode->UpdateCapture(relic);
    EXPECT_EQ(mode->mNextUnlock, 60.0f);

    // Taken back with less than extendTimeLimit left: the round grows and the
    // next recapture takes a second longer.
    const float limit = mode->mSettings.mRoundTimeLimit;
    const float pickupTime = mode->mSettings.mDropPointPickupTime;
    // Leaves half of the extension time on the clock, well inside the span in which a recapture
    // extends the round.
    mWorld->mTime = limit - mode->mSettings.mExtendTimeLimit / 2.0f;
    light->SetPosition(darkDrop->mPosition);
    ASSERT_TRUE(mode->StartInteraction(light, relic->mGroundObject.Get()));
    // UpdatePickup takes the length of the tick from this field. One tick longer than the pickup
    // time finishes the channel in a single call.
    mode->mTickTime = pickupTime + 0.1f;
    mode->UpdatePickup(relic);
    ASSERT_EQ(relic->mCarrier.Get(), light);
    // The round is extended by moving its start later and not by raising the limit: the start goes
    // from 0 to mExtendTimeLimit.
    EXPECT_EQ(mode->mRoundStartTime, mode->mSettings.mExtendTimeLimit);
    // Compared with the value saved above, as the setting itself is raised by each recapture.
    EXPECT_EQ(mode->mSettings.mDropPointPickupTime, pickupTime + 1.0f);
    EXPECT_EQ(mode->mTeams[1].mCaptured, 0);

    // A carrier by its own full drop point captures at the next free one.
    RelicDropPoint* full = mode->mTeams[0].mDropPoints[0].get();
    RelicDropPoint* free = mode->mTeams[0].mDropPoints[1].get();
    // Only the drop point's side is set, which is enough to make it count as taken.
    full->mRelic = mode->mRelics[1].get();
    light->SetPosition(full->mPosition);
    mode->UpdateCapture(relic);
    EXPECT_EQ(relic->mCarrier.Get(), light) << "no capture at a full drop point";
    light->SetPosition(free->mPosition);
    mode->UpdateCapture(relic);
    EXPECT_EQ(relic->mCapturedAt, free);
    // Light has two drop points. One was filled by hand and this capture fills the other, so the
    // round ends and the restart counts down from 20.
    EXPECT_EQ(mode->mRestartCountdown, 20.0f) << "every Light drop point holds a relic: Light wins";
    bool won = false;
    for (GameLogEvent* event : mode->mLog->GetEvents())
        won = won || event->mType == String("relicConquestWin");
    EXPECT_TRUE(won);
    EXPECT_FALSE(mode->mActive);
}

TEST_F(RelicConquestRules, EqualCountsAtTheTimeLimitDrawAndNoLimitNeverEnds)
{
    RelicConquest* mode = Build({});
    mode->mStartCountdown = -1.0f;
    Join("Light", 30, -40, false);
    // A limit of 0 switches the clock off, so even a world time of 100000 must bring neither an
    // end nor a warning.
    mode->mSettings.mRoundTimeLimit = 0.0f;
    mWorld->mTime = 100000.0;
    mode->Update(0.1f);
    EXPECT_TRUE(mode->mActive) << "without a limit the clock never ends the round";
    EXPECT_FALSE(mode->mTenMinuteWarning);

    mode->mSettings.mRoundTimeLimit = 600.0f;
    // One second past the limit with no captures on either side, which makes the round a draw.
    mWorld->mTime = 601.0;
    mode->Update(0.1f);
    EXPECT_FALSE(mode->mActive);
    // The tick that ends the round may already have taken its 0.1 seconds off the 20, hence the
    // tolerance of 0.11.
    EXPECT_NEAR(mode->mRestartCountdown, 20.0f, 0.11f) << "the restart counts down from the end";
    for (GameLogEvent* event : mode->mLog->GetEvents())
        EXPECT_NE(event->mType, String("relicConquestWin")) << "a draw logs no winner";
    bool told = false;
    mServer.FlushMergePacket();
    for (const CapturingNetServer::Sent& sent : mNet.Messages())
        told =
            told || std::string(sent.bytes.begin(), sent.bytes.end()).find("%game.timeLimitTie%") != std::string::npos;
    EXPECT_TRUE(told);
}

// Goes through each relic of the shipped settings and loads all that it names, so a wrong file
// name shows up here and not at the first drop or capture in a match.
TEST_F(RelicConquestRules, EveryShippedRelicLoadsItsObjectsItsPowerAndItsCreatures)
{
    RelicConquest* mode = Build({});
    ASSERT_FALSE(mode->mSettings.mRelics.empty());
    for (auto& definition : mode->mSettings.mRelics)
    {
        SCOPED_TRACE(definition->mName.GetText());
        for (const String* file : {&definition->mCompoundObjectFileName, &definition->mDroppedCompoundObjectFileName,
                                   &definition->mCapturedCompoundObjectFileName})
        {
            // Loaded only to see that it works; it is never added to the world, so this one
            // release gives it up.
            CompoundObject* object = new CompoundObject(mWorld);
            EXPECT_TRUE(object->LoadFile(file->GetText())) << file->GetText();
            object->Release();
        }
        ASSERT_NE(definition->mCarrierEffect, nullptr);
        // The id attribute selects the kind of relic. Creating it directly tests the settings
        // without a carrier.
        Relic* relic = CreateRelicKind(definition->mCarrierEffect->GetAttribute("id"), mWorld, nullptr);
        ASSERT_NE(relic, nullptr);
        EXPECT_TRUE(relic->LoadSettings(*definition->mCarrierEffect));
        // Only this kind names a further file, the creature it summons.
        if (SummoningRelic* summoning = dynamic_cast<SummoningRelic*>(relic))
        {
            Creature* summoned = new Creature(mWorld);
            EXPECT_TRUE(summoned->Load(summoning->mSummonCreatureFile.GetText()));
            // The world's end lets go of what a loaded creature holds.
            mWorld->AddObject(summoned);
            summoned->Release();
        }
        relic->Release();
    }
    EXPECT_GT(mode->mSettings.mSpawnPointPickupTime, 0.0f);
    EXPECT_GT(mode->mSettings.mRoundTimeLimit, 0.0f);
    EXPECT_GT(mode->mSettings.mNextRelicUnlockTime, 0.0f);
    // The order matters to the other tests, which take mTeams[0] as Light and mTeams[1] as Dark.
    EXPECT_STREQ(mode->mSettings.mTeams[0].mName.GetText(), "Light");
    EXPECT_STREQ(mode->mSettings.mTeams[1].mName.GetText(), "Dark");
}

TEST_F(RelicConquestRules, ContentThatCannotServeIsRefusedWithALogLine)
{
    // A spawn group without a place to stand is left out, not divided by.
    {
        // Written into the test's own working folder. The block closes the file at its end, so the
        // content is complete on disk before Place loads it.
        std::ofstream file("groupWithoutPoints.cmp");
        file << "<compoundObject name=\"Empty Camp\">\n"
                "  <object type=\"relicConquestSpawnGroup\" id=\"camp\" initiallyOwnedBy=\"Light\" "
                "canBeConquered=\"true\" />\n</compoundObject>\n";
    }
    RelicConquest* mode = Build({});
    CompoundObject* empty = Place("groupWithoutPoints.cmp", 40, -40);
    // The mode again, now that the level holds the empty group.
    delete mode;
    // Cleared so that the world does not point to a deleted mode while the new one is being
    // constructed.
    mWorld->mGameMode = nullptr;
    mode = new RelicConquest(mWorld);
    mWorld->mGameMode = mode;
    // Join reports to mMode, so the fixture has to follow the exchange.
    mMode = mode;
    for (auto& group : mode->mSpawnGroups)
        EXPECT_NE(group->mObject.Get(), empty);
    EXPECT_NE(NewLog().find("has no spawn points and is left out"), std::string::npos);
    EXPECT_TRUE(mode->mActive);

    // A dropped model that does not load keeps the relic where it fell.
    mode->mStartCountdown = -1.0f;
    Creature* carrier = Join("Light", 50, -22, false);
    RelicState* relic = mode->mRelics[0].get();
    relic->mSpawnPoint->mRelic = nullptr;
    relic->mSpawnPoint = nullptr;
    relic->mCarrier = carrier;
    // A name that does not exist makes the load fail when the relic is dropped.
    relic->mDroppedCompoundObjectFileName.Set("data/objects/relics/missing.cmp");
    carrier->SetPosition(Vector3(44, 0, -30));
    mode->DropRelic(relic);
    EXPECT_EQ(relic->mCarrier.Get(), nullptr);
    EXPECT_EQ(relic->mGroundObject.Get(), nullptr);
    // Without a ground object the relic's own position is all that tells where it fell, so it must
    // be the carrier's, x 44.
    EXPECT_FLOAT_EQ(relic->mPosition.x, 44.0f);
    EXPECT_NE(NewLog().find("stays at its last position"), std::string::npos);
}

// Tries the same gate with a carrier and with a creature that carries nothing, and another object
// with the carrier. The refusal must need both the gate and the relic.
TEST_F(RelicConquestRules, ARelicCarrierCannotStepIntoTheNetherGate)
{
    RelicConquest* mode = Build({});
    mode->mStartCountdown = -1.0f;
    Creature* bot = Join("Light", 50, -22, true);
    Creature* rival = Join("Dark", 51, -22, false);
    mode->UnlockNextRelic();
    RelicSpawnPoint* point = nullptr;
    for (auto& candidate : mode->mSpawnPoints)
        if (!candidate->mLocked)
            point = candidate.get();
    ASSERT_NE(point, nullptr);
    RelicState* relic = point->mRelic;
    bot->SetPosition(point->mPosition);
    ASSERT_TRUE(mode->StartInteraction(bot, point->mDisplay.Get()));
    Tick(mode->mSettings.mSpawnPointPickupTime + 0.2f);
    ASSERT_EQ(relic->mCarrier.Get(), bot);

    // Only the file tells a gate from any other object.
    auto* gate = new CompoundObject(bot->mWorld);
    gate->mFileName = StringDuplicate("data/objects/netherGate.cmp");
    auto* other = new CompoundObject(bot->mWorld);
    other->mFileName = StringDuplicate("data/objects/torch.cmp");
    EXPECT_FALSE(mode->StartInteraction(bot, gate));
    EXPECT_TRUE(mode->StartInteraction(bot, other)) << "other objects stay open to a carrier";
    EXPECT_TRUE(mode->StartInteraction(rival, gate)) << "anyone else may enter";
    // Neither object was given to the world, so the test releases the one reference each was
    // created with.
    gate->Release();
    other->Release();
}
