/*
 * Checks that the game modes reach their windows and the map through interfaces, with recorders
 * behind those interfaces. A RecordedWindows object points the creator hooks at Record, which
 * returns a Recorder that logs its calls in the shared gCalls, so the order of creating, showing,
 * hiding and destroying can be compared as one list. That log is global and is cleared before a
 * sequence starts. The later tests hand a mode packets made by ModeServer::AsReceived and then
 * read the fields of its overlay or the pings it put on a RecordingMap.
 */
#include "modeServer.h"

#include "creatures/creature.h"
#include "creatures/team.h"
#include "server/deathmatch.h"
#include "server/domination.h"
#include "server/gameMode.h"
#include "server/guiDeathmatchScoreInterface.h"
#include "server/guiDominationWindowInterface.h"
#include "server/guiLobbyWindowInterface.h"
#include "server/guiLoungeWindowInterface.h"
#include "server/lobby.h"
#include "server/lounge.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/mapWindowInterface.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What the mode asked of its window, in order.
std::vector<std::string> gCalls;

// Destroy deletes the object itself, so a Recorder must come from new, as Record makes it, and
// must not be touched after that call.
template <class Interface> class Recorder : public Interface
{
public:
    void Show() override { gCalls.push_back("Show"); }
    void Hide() override { gCalls.push_back("Hide"); }
    void Destroy() override
    {
        gCalls.push_back("Destroy");
        delete this;
    }
};

// The signature has to match the creator pointers. The name comes from the caller, so "Create
// Lobby" in the log also proves which name was asked for.
template <class Interface> Interface* Record(const char* name)
{
    gCalls.push_back(std::string("Create ") + name);
    return new Recorder<Interface>();
}

// Installs the recorders for one test and takes them out again.
struct RecordedWindows
{
    // Declare this before the world and the mode in a test. Locals are destroyed in reverse order,
    // so the creators are then still set while the mode lives and go back to null afterwards.
    RecordedWindows()
    {
        gCalls.clear();
        gCreateGUIDeathmatchScore = &Record<GUIDeathmatchScoreInterface>;
        gCreateGUIDominationWindow = &Record<GUIDominationWindowInterface>;
        gCreateGUILobbyWindow = &Record<GUILobbyWindowInterface>;
        gCreateGUILoungeWindow = &Record<GUILoungeWindowInterface>;
    }
    ~RecordedWindows()
    {
        gCreateGUIDeathmatchScore = nullptr;
        gCreateGUIDominationWindow = nullptr;
        gCreateGUILobbyWindow = nullptr;
        gCreateGUILoungeWindow = nullptr;
    }
};

class RecordingMap : public MapWindowInterface
{
public:
    // The icon stays a bare pointer, so a test can tell by address which of the mode's images was
    // used. The text is copied and does not depend on the caller's buffer.
    struct Ping
    {
        const TextureRect* icon;
        float size, weight;
        std::string text;
    };
    void AddPing(float, float, float, const TextureRect* icon, float size, float weight, uint32_t, Creature*,
                 const char* text) override
    {
        mPings.push_back({icon, size, weight, text != nullptr ? text : ""});
    }
    int GetPingedCreatureCount() const override { return 0; }
    Creature* GetPingedCreature(int) const override { return nullptr; }
    std::vector<Ping> mPings;
};
} // namespace

TEST(ModeWindows, EachClientModeMakesShowsHidesAndDestroysItsWindow)
{
    RecordedWindows windows;
    const struct
    {
        const char* mode;
        const char* window;
    } cases[] = {{"Deathmatch", "Deathmatch"}, {"Domination", "Domination"}, {"Lobby", "Lobby"}, {"Lounge", "Lounge"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        gCalls.clear();
        {
            // The inner block ends the world before the log is compared: the mode is handed over
            // through mGameMode, and the expected "Destroy" comes from the world going away.
            World client(World::kClient);
            GameMode* mode = CreateGameMode(c.mode, &client);
            ASSERT_NE(mode, nullptr);
            client.mGameMode = mode;
            mode->ShowOverlay();
            mode->HideOverlay();
        }
        EXPECT_EQ(gCalls, (std::vector<std::string>{std::string("Create ") + c.window, "Show", "Hide", "Destroy"}));
    }
    // Neither a server's nor an editor's world makes one.
    gCalls.clear();
    World editor(World::kEditor);
    for (const auto& c : cases)
    {
        delete CreateGameMode(c.mode, &editor);
    }
    EXPECT_TRUE(gCalls.empty());
}

TEST(ModeWindows, TheScoreboardGetsItsPiecesAndTheRoundFromTheScore)
{
    RecordedWindows windows;
    World client(World::kClient);
    Deathmatch mode(&client);
    ASSERT_NE(mode.mOverlay, nullptr);
    EXPECT_EQ(mode.mOverlay->mMode, &mode);
    EXPECT_STREQ(mode.mOverlay->mTextureFile, "system/textures/gameGUI.dds");
    EXPECT_EQ(mode.mOverlay->mBackgrounds[0].y, 630.0f);
    EXPECT_EQ(mode.mOverlay->mBackgrounds[1].y, 400.0f);
    EXPECT_EQ(mode.mOverlay->mBackgrounds[1].width, 396.0f);
    // Light 2, Dark 1, round 4, ending at 123.5.
    NetPacket score = ModeServer::AsReceived(Deathmatch::kScoreMessage, {2, 1, 4, 0x00, 0x00, 0xF7, 0x42});
    // The last four payload bytes are a little-endian float: 00 00 F7 42 reads as 0x42F70000,
    // which is 1.9296875 times 64, or exactly 123.5, so comparing with EXPECT_EQ works.
    mode.HandlePacket(nullptr, &score);
    EXPECT_EQ(mode.mOverlay->mLightRoundsWon, 2u);
    EXPECT_EQ(mode.mOverlay->mDarkRoundsWon, 1u);
    EXPECT_EQ(mode.mOverlay->mRound, 4u);
    EXPECT_EQ(mode.mOverlay->mRoundEndTime, 123.5f);
}

TEST(ModeWindows, DominationMarksTheConquerableOutpostsOnTheMap)
{
    RecordedWindows windows;
    World client(World::kClient);
    Creature* self = new Creature(&client);
    self->mWorldId = WorldId(0x43000001);
    self->SetTeam(client.GetTeam("Dark"));
    client.AddObject(self);
    self->Release();
    const struct
    {
        uint32_t id;
        const char* name;
        uint8_t owner;
        uint8_t conquerable;
    } outposts[] = {
        {0x4F000001, "Oshtar", 0, 1},          {0x4F000002, "Vulmek", 1, 1},     {0x4F000003, "Thamra", 2, 1},
        {0x4F000004, "Banner of Light", 1, 0}, {0x4F000005, "Dark Light", 2, 1},
    };
    std::vector<uint8_t> list;
    for (const auto& outpost : outposts)
    {
        CompoundObject* object = new CompoundObject(&client);
        object->mWorldId = WorldId(outpost.id);
        object->mName = new char[32];
        snprintf(object->mName, 32, "%s", outpost.name);
        client.AddObject(object);
        object->Release();
        // Six bytes per outpost: the id with its lowest byte first, then owner and conquerable.
        // Oshtar becomes 01 00 00 4F 00 01, and the five entries make 30 bytes.
        list.insert(list.end(), {uint8_t(outpost.id), uint8_t(outpost.id >> 8), uint8_t(outpost.id >> 16),
                                 uint8_t(outpost.id >> 24), outpost.owner, outpost.conquerable});
    }
    Domination* mode = new Domination(&client);
    client.mGameMode = mode;
    NetPacket packet = ModeServer::AsReceived(Domination::kOutpostsMessage, list);
    mode->HandlePacket(nullptr, &packet);
    ASSERT_EQ(mode->mOutposts.Size(), 5u);

    // The player's team is Dark, so owner 1 means theirs and owner 2 means ours, while owner 0
    // gives the neutral image. The fourth image marks a word in the name and is an extra ping
    // beside the state marker.
    const TextureRect* none = &mode->mOutpostMarkerImages[0];
    const TextureRect* theirs = &mode->mOutpostMarkerImages[1];
    const TextureRect* ours = &mode->mOutpostMarkerImages[2];
    const TextureRect* light = &mode->mOutpostMarkerImages[3];
    RecordingMap map;
    gGlobalState.playerCharacter = self;
    mode->DrawMapMarkers(&map);
    gGlobalState.playerCharacter = nullptr;
    // The home banner gets none; a name with both words shows "Light".
    ASSERT_EQ(map.mPings.size(), 5u);
    // Four of the five outposts are conquerable and get a state marker, and Dark Light adds the
    // word marker: 4 + 1 = 5 pings, in list order, with the word marker after its outpost's own.
    EXPECT_EQ(map.mPings[0].icon, none);
    EXPECT_EQ(map.mPings[1].icon, theirs);
    EXPECT_EQ(map.mPings[2].icon, ours);
    EXPECT_EQ(map.mPings[3].icon, ours);
    EXPECT_EQ(map.mPings[4].icon, light);
    EXPECT_EQ(map.mPings[4].weight, 0.6f);
    EXPECT_EQ(map.mPings[0].weight, 0.5f);
    EXPECT_EQ(map.mPings[0].size, 24.0f);
    EXPECT_EQ(map.mPings[1].text, "Vulmek");

    // Without a player character every state marker is the neutral one.
    RecordingMap alone;
    mode->DrawMapMarkers(&alone);
    ASSERT_EQ(alone.mPings.size(), 5u);
    EXPECT_EQ(alone.mPings[1].icon, none);
}
