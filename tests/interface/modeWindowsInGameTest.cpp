#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/gameInput.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "interface/modeWindows.h"
#include "masterserver/localMasterServerConnection.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "platform/system/lock.h"
#include "server/deathmatch.h"
#include "server/domination.h"
#include "server/guiDeathmatchScoreInterface.h"
#include "server/guiDominationWindowInterface.h"
#include "server/guiLobbyWindowInterface.h"
#include "server/guiLoungeWindowInterface.h"
#include "server/guiRelicConquestWindowInterface.h"
#include "server/guiTutorialBoxInterface.h"
#include "server/lobby.h"
#include "server/lounge.h"
#include "server/relicConquest.h"
#include "server/server.h"
#include "support/playedGameFixture.h"
#include "support/protocolPlayer.h"
#include "support/sheetPixels.h"
#include "support/testPaths.h"
#include "world/compoundObject.h"
#include "world/compoundObjectPart.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;
constexpr uint32_t kOwnRowColour = 0xFFFFCC55u;

// The makers the game program installs, kept to be put back: the other
// tests of the program build their modes without windows.
struct ModeWindowMakers
{
    GUIDeathmatchScoreInterface* (*deathmatch)(const char*) = gCreateGUIDeathmatchScore;
    GUIDominationWindowInterface* (*domination)(const char*) = gCreateGUIDominationWindow;
    GUILobbyWindowInterface* (*lobby)(const char*) = gCreateGUILobbyWindow;
    GUILoungeWindowInterface* (*lounge)(const char*) = gCreateGUILoungeWindow;
    GUIRelicConquestWindowInterface* (*relicConquest)(const char*) = gCreateGUIRelicConquestWindow;
    GUITutorialBoxInterface* (*tutorial)(const char*) = gCreateGUITutorialBox;
    void (*sendTutorial)(NetPacket&) = gSendTutorialMessage;

    void Restore() const
    {
        gCreateGUIDeathmatchScore = deathmatch;
        gCreateGUIDominationWindow = domination;
        gCreateGUILobbyWindow = lobby;
        gCreateGUILoungeWindow = lounge;
        gCreateGUIRelicConquestWindow = relicConquest;
        gCreateGUITutorialBox = tutorial;
        gSendTutorialMessage = sendTutorial;
    }
};

// A text the interface drew in the last frame, with the box its glyphs fill.
struct DrawnText
{
    std::string mText;
    Rect mBox;
    uint32_t mColour = 0;
};

// The in-process game of one shipped level on a real window, with the mode
// windows installed as the game program installs them. Each test plays the
// game into a known state through the server and the player's client, then
// checks what the mode's window shows and keeps the screenshot in the
// test's folder.
class ModeWindowsInGame : public PlayedGameFixture
{
protected:
    void SetUp() override
    {
        if (!OpenGame(kWidth, kHeight, "modes_",
                      "<character name=\"Aldric\" className=\"Templar\" experience=\"1200\" rating=\"1500\" />\n"))
            return;
        gApplication.mMouse = &mMouse;
        gApplication.mKeyboard = &mKeyboard;
        ASSERT_TRUE(mChatFont.Load("system/font_chat.xml", gApplication.mDevice));
        ASSERT_TRUE(mSmallFont.Load("system/font_small.xml", gApplication.mDevice));
        gClientFonts = ClientFonts{&mFont, &mChatFont, &mSmallFont, &mSmallFont, &mSmallFont};
        gGlobalState.guiManager = &mManager;
        InstallModeWindowMakers();
        gGameInput.mOverlayShown = false;
        // A blow would redden the screen's edges; the checks look elsewhere,
        // but the screenshots are the clearer without.
        gSettings.mRenderDamageFade = false;
        StartClient();
        std::string error;
        ASSERT_TRUE(LoadSheet("system/textures/gameGUI.dds", mSheet, error)) << error;
    }
    void TearDown() override
    {
        if (!LeaveGame())
            return;
        CloseGame();
        mMakers.Restore();
        gGameInput.mOverlayShown = false;
        gSettings.mRenderDamageFade = true;
        gGlobalState.guiManager = nullptr;
        gClientFonts = ClientFonts{};
    }

    // Gives the game folder a system folder of its own that reads every
    // shipped file but one, which is the shipped file with the attributes
    // given set to new values: a test then plays the mode's real rules with
    // shorter times.
    void UseSystemFileWith(const char* name, std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        namespace fs = std::filesystem;
        const fs::path shipped = fs::path(MIRELUNE_TEST_GAME_DIR) / "system";
        const fs::path own = mFolder / "system";
        if (fs::is_symlink(own))
        {
            fs::remove(own);
            fs::create_directory(own);
            for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
            {
                if (entry.is_directory())
                    fs::create_directory_symlink(entry.path(), own / entry.path().filename());
                else
                    fs::create_symlink(entry.path(), own / entry.path().filename());
            }
        }
        std::stringstream text;
        text << std::ifstream(shipped / name).rdbuf();
        std::string xml = text.str();
        for (const auto& [attribute, value] : attributes)
        {
            const std::string key = std::string(attribute) + "=\"";
            size_t at = xml.find(key);
            // The whole name, not the end of a longer one.
            while (at != std::string::npos && at > 0 && !std::isspace(static_cast<unsigned char>(xml[at - 1])))
                at = xml.find(key, at + 1);
            ASSERT_NE(at, std::string::npos) << name << " has no " << attribute;
            const size_t start = at + key.size();
            xml.replace(start, xml.find('"', start) - start, value);
        }
        fs::remove(own / name);
        std::ofstream(own / name) << xml;
    }

    // Plays the level: the server thread starts on it and the player joins.
    void Play(const char* level)
    {
        LocalMasterServerConnection::SetMapCycle(level);
        Join();
        if (HasFatalFailure())
            return;
        ASSERT_NE(gClient.mWorld, nullptr);
        ASSERT_NE(gClient.mWorld->mGameMode, nullptr);
    }

    // The client world's mode, checked by its name.
    template <class Mode> Mode* ClientMode(const char* name)
    {
        GameMode* mode = gClient.mWorld != nullptr ? gClient.mWorld->mGameMode : nullptr;
        EXPECT_TRUE(mode != nullptr && std::strcmp(mode->mName, name) == 0) << "the level plays " << name;
        return mode != nullptr && std::strcmp(mode->mName, name) == 0 ? static_cast<Mode*>(mode) : nullptr;
    }

    // Sets a creature down at a point on the server and tells the clients,
    // as a teleport does.
    static void Teleport(Server& server, Creature* creature, const Vector3& point)
    {
        creature->SetPosition(point);
        creature->SetDestination(point, false);
        server.SendCreatureState(creature);
    }
    // Where a creature of the server stands on an object's first interactive
    // part, so that its use starts at once.
    static bool InteractiveSpot(CompoundObject* object, Vector3* spot)
    {
        for (CompoundObjectPart* part : object->mParts)
        {
            if (part->mIsInteractive)
            {
                *spot = part->mWorldPosition;
                return true;
            }
        }
        return false;
    }
    // The player uses the object of the client world, as a click on it does.
    void UseObject(uint32_t id)
    {
        WorldObject* object = gClient.mWorld->GetObject(WorldId(id));
        ASSERT_NE(object, nullptr) << "the client has the object " << std::hex << id;
        gClient.SendSetTarget(object, true);
    }

    // A key press of one frame.
    void Press(unsigned key)
    {
        mKeyboard.OnKeyEvent(int(key), true, false);
        Frames(1);
        mKeyboard.OnKeyEvent(int(key), false, false);
        Frames(1);
    }
    void ToggleOverlay() { Press(gSettings.mKeyMap.mToggleGameModeOverlay); }

    // The screen of the last frame, also kept as a picture in the test's folder.
    std::vector<uint32_t> Screenshot(const char* name)
    {
        std::vector<uint32_t> pixels = Screen(name);
        const std::string path = (mFolder / (std::string(name) + ".bmp")).string();
        EXPECT_TRUE(WriteBmpFile(path.c_str(), pixels.data(), mWidth, mHeight)) << path;
        return pixels;
    }
    ScreenColour At(const std::vector<uint32_t>& pixels, float x, float y) const
    {
        return UnpackScreenColour(pixels[size_t(y) * mWidth + size_t(x)]);
    }
    // The screen shows the sheet's opaque texel unchanged where a cell is
    // drawn at its own size.
    void ExpectSheetPixel(const std::vector<uint32_t>& pixels, float screenX, float screenY, unsigned texelX,
                          unsigned texelY, const char* what)
    {
        ScreenColour texel;
        ASSERT_TRUE(SheetTexel(mSheet, texelX, texelY, &texel)) << what;
        ASSERT_EQ(texel.a, 255) << what << ": choose an opaque texel";
        const ScreenColour shown = At(pixels, screenX, screenY);
        EXPECT_TRUE(NearColour(shown, texel, 12))
            << what << " at " << screenX << ", " << screenY << ": " << shown.r << " " << shown.g << " " << shown.b
            << " for " << texel.r << " " << texel.g << " " << texel.b;
    }
    // Whether some pixel of the box shows the colour (glyphs are drawn in
    // the text's colour, their edges blended with what lies below).
    bool BoxShows(const std::vector<uint32_t>& pixels, const Rect& box, uint32_t colour) const
    {
        const ScreenColour wanted = UnpackScreenColour(colour);
        for (int y = int(box.top); y < int(box.bottom) && y < int(mHeight); ++y)
            for (int x = int(box.left); x < int(box.right) && x < int(mWidth); ++x)
                if (x >= 0 && y >= 0 && NearColour(At(pixels, float(x), float(y)), wanted, 16))
                    return true;
        return false;
    }

    // The texts the interface drew in the last frame.
    std::vector<DrawnText> Texts() const
    {
        std::vector<DrawnText> texts;
        for (const GUIRenderItem& item : mManager.GetRenderItems())
        {
            if (item.mKind != GUIRenderItem::Kind::Text)
                continue;
            DrawnText text{item.mText, item.mRect, item.mColour};
            if (item.mFont != nullptr)
            {
                const Vector2 size = item.mFont->GetStringSize(item.mText.c_str());
                text.mBox = Rect(item.mRect.left, item.mRect.top, item.mRect.left + size.x, item.mRect.top + size.y);
            }
            texts.push_back(text);
        }
        return texts;
    }
    static const DrawnText* Find(const std::vector<DrawnText>& texts, const std::string& text)
    {
        for (const DrawnText& drawn : texts)
            if (drawn.mText == text)
                return &drawn;
        return nullptr;
    }
    // The texts on the row of a text, left to right as drawn, itself excluded.
    static std::vector<std::string> RowOf(const std::vector<DrawnText>& texts, const DrawnText& first)
    {
        std::vector<std::string> row;
        for (const DrawnText& drawn : texts)
            if (&drawn != &first && drawn.mBox.top == first.mBox.top && drawn.mBox.left > first.mBox.left)
                row.push_back(drawn.mText);
        return row;
    }

    // The two panels of the team windows stand in the middle of the screen,
    // Light above Dark, each drawn with its frame.
    void ExpectTeamPanels(const std::vector<uint32_t>& pixels)
    {
        const float left = kWidth / 2.0f - 190.0f, top = kHeight / 2.0f - 221.0f;
        ExpectSheetPixel(pixels, left + 1.0f, top + 108.0f, 628 + 1, 400 + 108, "the Light panel's frame");
        ExpectSheetPixel(pixels, left + 394.0f, top + 30.0f, 628 + 394, 400 + 30, "the Light panel's frame");
        ExpectSheetPixel(pixels, left + 1.0f, top + 212.0f + 108.0f, 628 + 1, 630 + 108, "the Dark panel's frame");
    }
    // The player's team's panel: Light above, Dark below.
    static Rect TeamPanel(bool light)
    {
        const float left = kWidth / 2.0f - 190.0f, top = kHeight / 2.0f - 221.0f + (light ? 0.0f : 212.0f);
        return Rect(left, top, left + 396.0f, top + 216.0f);
    }
    static bool IsLight(const Creature* creature)
    {
        return creature->mTeam != nullptr && std::strcmp(creature->mTeam->GetName(), "Light") == 0;
    }

    FontDescription2 mChatFont, mSmallFont;
    GUIManager2 mManager;
    ModeWindowMakers mMakers;
    DdsImage mSheet;
};
} // namespace

// A Deathmatch round between the player and a second player on the other
// team: the player kills the other with its weapon, which ends the round.
// The score table shows the kill and the death on the two players' rows,
// the fallen one as not alive, and the round line the round won and the
// wait for the next.
TEST_F(ModeWindowsInGame, DeathmatchScoresAKillByThePlayer)
{
    // However long the machine takes to let the second player in, it
    // joins the running round rather than waiting for the next.
    UseSystemFileWith("deathmatchSettings.xml", {{"instantJoinTime", "600"}});
    if (HasFatalFailure())
        return;
    std::ofstream("localCharacters/brenna.xml")
        << "<character name=\"Brenna\" className=\"Templar\" experience=\"0\" rating=\"1500\" />\n";
    Play("vale");
    auto* mode = ClientMode<Deathmatch>("Deathmatch");
    ASSERT_NE(mode, nullptr);
    ProtocolPlayer brenna(1);
    ASSERT_TRUE(FramesUntilWithinHangGuard([&] { return brenna.Connect(); }));
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            brenna.Receive();
            return brenna.Joined() && mode->FindMember(gClient.mWorld->FindCreatureByName("Brenna")) != nullptr;
        }))
        << "the second player never joined";
    Creature* player = gGlobalState.playerCharacter;
    Creature* victim = gClient.mWorld->FindCreatureByName("Brenna");
    ASSERT_NE(IsLight(player), IsLight(victim)) << "a second player joins the weaker team";

    // The other player stands before the player, held there with little
    // health left once its protection from the spawn has gone.
    const uint32_t playerId = player->mWorldId.GetValue(), victimId = brenna.GetId();
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            brenna.Receive();
            bool ready = false;
            OnServer(
                [&](Server& server)
                {
                    Creature* own = CreatureOnServer(server, playerId);
                    Creature* other = CreatureOnServer(server, victimId);
                    if (own == nullptr || other == nullptr || other->mInvulnerable > 0)
                        return;
                    Vector3 before = own->mPosition;
                    before.x += 1.5f;
                    before.y = server.mWorld->GetHeight(before);
                    Teleport(server, other, before);
                    ++other->mImmobilized;
                    other->mHealth.current = 1.0f;
                    ready = true;
                });
            return ready;
        }))
        << "the spawn's protection never ended";
    gClient.SendSetTarget(victim, true);
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            brenna.Receive();
            const DeathmatchMember* killer = mode->FindMember(player);
            return killer != nullptr && killer->mKills == 1 && !victim->IsAlive();
        }))
        << "the player's blows never killed";
    ASSERT_TRUE(FramesUntilWithinHangGuard([&] { return mode->mDark.mRoundsWon + mode->mLight.mRoundsWon == 1; }))
        << "the round did not end";

    ToggleOverlay();
    Frames(2);
    const std::vector<uint32_t> pixels = Screenshot("deathmatchKill");
    ExpectTeamPanels(pixels);
    const std::vector<DrawnText> texts = Texts();
    for (const char* header : {"Light Team", "Dark Team", "Kills", "Deaths", "Alive"})
        EXPECT_NE(Find(texts, header), nullptr) << header;
    // The player's row in the own colour on its team's panel: one kill, no
    // death, alive; the other's: no kill, one death, not alive.
    const DrawnText* own = Find(texts, "Aldric");
    const DrawnText* other = Find(texts, "Brenna");
    ASSERT_TRUE(own != nullptr && other != nullptr);
    const Rect ownPanel = TeamPanel(IsLight(player)), otherPanel = TeamPanel(IsLight(victim));
    EXPECT_EQ(own->mBox.left, ownPanel.left + 13.0f);
    EXPECT_EQ(own->mBox.top, ownPanel.top + 35.0f);
    EXPECT_EQ(own->mColour, kOwnRowColour);
    EXPECT_EQ(RowOf(texts, *own), (std::vector<std::string>{"1", "0", "Yes"}));
    EXPECT_EQ(other->mBox.top, otherPanel.top + 35.0f);
    EXPECT_NE(other->mColour, kOwnRowColour);
    EXPECT_EQ(RowOf(texts, *other), (std::vector<std::string>{"0", "1", "No"}));
    EXPECT_TRUE(BoxShows(pixels, own->mBox, kOwnRowColour)) << "the own row reaches the screen in its colour";
    EXPECT_FALSE(BoxShows(pixels, other->mBox, kOwnRowColour));
    // The round is the player's team's, and the next one has not begun.
    const std::string score = IsLight(player) ? "1 - 0" : "0 - 1";
    EXPECT_NE(Find(texts, "\t\t  " + score + "\n (Waiting for next round)"), nullptr) << score;

    // Closed again by the key: nothing of the table is drawn.
    ToggleOverlay();
    Frames(1);
    EXPECT_EQ(Find(Texts(), "Aldric"), nullptr);
}

// A Domination game in which the player stands on a god's open outpost
// until its team owns it: the top bar lights that god's slot of the team
// with its frame and level, and the team's winning time shows on its side.
TEST_F(ModeWindowsInGame, DominationShowsTheOutpostThePlayerTook)
{
    // A score of ten minutes at the one outpost's point a second.
    UseSystemFileWith("dominationSettings.xml",
                      {{"spawnGroupConquestTime", "1"}, {"blessingLevel1Time", "1"}, {"initialScore", "600"}});
    if (HasFatalFailure())
        return;
    Play("crossing");
    auto* mode = ClientMode<Domination>("Domination");
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(FramesUntilWithinHangGuard([&] { return mode->mOutposts.Size() > 0; })) << "no outposts came";

    // An outpost of a god that no one holds, and where to stand on it.
    Creature* player = gGlobalState.playerCharacter;
    const uint32_t playerId = player->mWorldId.GetValue();
    uint32_t outpostId = 0;
    std::string god;
    ASSERT_TRUE(OnServer(
        [&](Server& server)
        {
            auto* rules = static_cast<Domination*>(server.mWorld->mGameMode);
            Vector3 spot;
            for (DominationOutpost* outpost : rules->mOutposts)
            {
                if (outpostId != 0 || !outpost->mCanBeConquered || outpost->mOwner != nullptr ||
                    DominationGodFromName(outpost->GetName()) < 0 || !InteractiveSpot(outpost->mObject.Get(), &spot))
                    continue;
                outpostId = outpost->mObject->mWorldId.GetValue();
                god = outpost->GetName();
                if (Creature* own = CreatureOnServer(server, playerId))
                    Teleport(server, own, spot);
            }
        }));
    ASSERT_NE(outpostId, 0u) << "the level has an open outpost of a god";
    Frames(2);
    UseObject(outpostId);
    if (HasFatalFailure())
        return;
    const int godIndex = DominationGodFromName(god.c_str());
    DominationTeam& team = mode->TeamOf(player);
    const auto owned = [&]
    {
        for (DominationOutpost* outpost : mode->mOutposts)
            if (outpost->mObject.Get() != nullptr && outpost->mObject->mWorldId.GetValue() == outpostId)
                return outpost->mOwner == &team;
        return false;
    };
    ASSERT_TRUE(FramesUntilWithinHangGuard([&] { return owned() && team.mGodLevels[godIndex] > 0; }))
        << "the player never took " << god;
    Frames(2);
    const std::vector<uint32_t> pixels = Screenshot("dominationOutpost");

    // The bar's slots: Oshtar, Vulmek, Sel Aurin, Thamra from the left, the
    // player's team on its own side of the middle.
    const char* const slots[] = {"Oshtar", "Vulmek", "Sel Aurin", "Thamra"};
    int slot = 0;
    while (slot < 4 && god != slots[slot])
        ++slot;
    ASSERT_LT(slot, 4) << god;
    const float half = kWidth / 2.0f;
    const float side = IsLight(player) ? half - 217.0f : half + 113.0f;
    const float otherSide = IsLight(player) ? half + 113.0f : half - 217.0f;
    for (int k = 0; k < 4; ++k)
    {
        ExpectSheetPixel(pixels, side + 32.0f * float(k), 40.0f, 702, 976 + 30, "a slot's background");
        ExpectSheetPixel(pixels, otherSide + 32.0f * float(k), 40.0f, 702, 976 + 30, "a slot's background");
    }
    // The blessed slot wears the own team's frame (blue at its left edge).
    const float xk = side + 32.0f * float(slot);
    ExpectSheetPixel(pixels, xk + 3.0f + 1.0f, 13.0f + 12.0f, 869 + 1, 992 + 12, "the own team's slot frame");

    // The scores, and the winning time on the side of the team that holds
    // the only outpost: the other team drains from its first point.
    const std::vector<DrawnText> texts = Texts();
    const std::string ownScore = std::string(IsLight(player) ? "Light" : "Dark") + ": 600";
    const DrawnText* score = Find(texts, ownScore);
    ASSERT_NE(score, nullptr) << ownScore;
    EXPECT_EQ(score->mBox.left, side);
    EXPECT_EQ(score->mBox.top, 60.0f);
    const DrawnText* winsIn = nullptr;
    for (const DrawnText& text : texts)
        if (text.mText.rfind("(wins in 09:", 0) == 0)
            winsIn = &text;
    ASSERT_NE(winsIn, nullptr) << "ten minutes of the other team's score at one point a second";
    EXPECT_EQ(winsIn->mBox.left, side);
    EXPECT_EQ(winsIn->mBox.top, 80.0f);
}

// A RelicConquest game in which the player takes the first relic from its
// shrine: the player's team's track shows that relic as carried, nearest
// the middle, and every other relic of both teams as still open.
TEST_F(ModeWindowsInGame, RelicConquestShowsTheRelicThePlayerCarries)
{
    UseSystemFileWith("relicConquestSettings.xml", {{"startTime", "1"},
                                                    {"firstRelicUnlockTime", "1"},
                                                    {"nextRelicUnlockTime", "600"},
                                                    {"spawnPointPickupTime", "1"}});
    if (HasFatalFailure())
        return;
    Play("shrines");
    auto* mode = ClientMode<RelicConquest>("RelicConquest");
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->mOverlay, nullptr);
    GUIRelicConquestWindowInterface* window = mode->mOverlay;

    // The first shrine to open, and the player set down on it.
    Creature* player = gGlobalState.playerCharacter;
    const uint32_t playerId = player->mWorldId.GetValue();
    uint32_t shrineId = 0;
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            OnServer(
                [&](Server& server)
                {
                    auto* rules = static_cast<RelicConquest*>(server.mWorld->mGameMode);
                    Vector3 spot;
                    for (const std::unique_ptr<RelicSpawnPoint>& point : rules->mSpawnPoints)
                    {
                        if (shrineId != 0 || point->mLocked || point->mRelic == nullptr ||
                            point->mDisplay.Get() == nullptr || !InteractiveSpot(point->mDisplay.Get(), &spot))
                            continue;
                        shrineId = point->mDisplay->mWorldId.GetValue();
                        if (Creature* own = CreatureOnServer(server, playerId))
                            Teleport(server, own, spot);
                    }
                });
            return shrineId != 0;
        }))
        << "no relic was unlocked";
    Frames(2);
    UseObject(shrineId);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            for (const SmartPointer<Creature>& carrier : mode->mCarriers)
                if (carrier.Get() == player)
                    return true;
            return false;
        }))
        << "the player never took the relic";
    Frames(2);
    const std::vector<uint32_t> pixels = Screenshot("relicCarried");

    const int relics = window->mRelicCount;
    ASSERT_GT(relics, 0);
    EXPECT_EQ(IsLight(player) ? window->mLightCarriers : window->mDarkCarriers, 1);
    // The first icon of each track, nearest the middle, sampled left of
    // where the next one overlaps it: carried on the player's side, open on
    // the other.
    const float half = kWidth / 2.0f;
    const float lightFirst = half - 90.0f - 32.0f * float(relics) + 32.0f * float(relics - 1);
    const float darkFirst = half + 100.0f;
    const bool light = IsLight(player);
    ExpectSheetPixel(pixels, lightFirst + 16.0f, 10.0f + 24.0f, (light ? 880 : 976) + 16, 304 + 24,
                     light ? "the Light relic carried" : "the Light relic open");
    ExpectSheetPixel(pixels, darkFirst + 16.0f, 10.0f + 24.0f, (light ? 976 : 880) + 16, 256 + 24,
                     light ? "the Dark relic open" : "the Dark relic carried");
    // Every further icon is an open one.
    for (int k = 1; k < relics; ++k)
    {
        ExpectSheetPixel(pixels, lightFirst - 32.0f * float(k) + 16.0f, 34.0f, 976 + 16, 304 + 24,
                         "a Light relic open");
        ExpectSheetPixel(pixels, darkFirst + 32.0f * float(k) + 16.0f, 34.0f, 976 + 16, 256 + 24, "a Dark relic open");
    }
}

// The Lobby's ready list: the player's row says it is not ready until the
// player says so, then that it is.
TEST_F(ModeWindowsInGame, LobbyListsThePlayerReadyOnceItSaysSo)
{
    Play("lobby");
    auto* mode = ClientMode<Lobby>("Lobby");
    ASSERT_NE(mode, nullptr);
    Creature* player = gGlobalState.playerCharacter;
    ASSERT_TRUE(FramesUntilWithinHangGuard([&] { return mode->FindPlayer(player->mWorldId.GetValue()) != nullptr; }))
        << "the player's record never came";
    ToggleOverlay();
    Frames(2);
    const Rect panel = TeamPanel(IsLight(player));
    const auto readyColumn = [&](const std::vector<DrawnText>& texts) -> std::string
    {
        for (const DrawnText& text : texts)
            if (text.mBox.left == panel.left + 263.0f && text.mBox.top == panel.top + 35.0f)
                return text.mText;
        return "";
    };
    EXPECT_EQ(readyColumn(Texts()), "No");

    gClient.SendOptionChosen("lobby.okToStart");
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            const WaitingRoomPlayer* record = mode->FindPlayer(player->mWorldId.GetValue());
            return record != nullptr && record->mOkToStart;
        }))
        << "the server never heard the player was ready";
    Frames(2);
    const std::vector<uint32_t> pixels = Screenshot("lobbyReady");
    ExpectTeamPanels(pixels);
    const std::vector<DrawnText> texts = Texts();
    const DrawnText* title = Find(texts, IsLight(player) ? "Light Team" : "Dark Team");
    // The other team's panel says the same once its bots are ready: the
    // line looked for is the one in the player's panel.
    const DrawnText* ready = nullptr;
    for (const DrawnText& text : texts)
        if (text.mText == "Ready to go" && text.mBox.left >= panel.left && text.mBox.left < panel.right &&
            text.mBox.top >= panel.top && text.mBox.top < panel.bottom)
            ready = &text;
    ASSERT_TRUE(title != nullptr && ready != nullptr);
    EXPECT_EQ(title->mBox.left, panel.left + 13.0f);
    EXPECT_EQ(title->mBox.top, panel.top + 9.0f);
    EXPECT_EQ(ready->mBox.top, panel.top + 9.0f);
    const DrawnText* own = Find(texts, "Aldric");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->mBox.left, panel.left + 13.0f);
    EXPECT_EQ(own->mBox.top, panel.top + 35.0f);
    EXPECT_EQ(own->mColour, kOwnRowColour);
    EXPECT_EQ(readyColumn(texts), "Yes");
    EXPECT_TRUE(BoxShows(pixels, own->mBox, kOwnRowColour));
}

// The Lounge lists who is there: the player under its team's title, in the
// own colour, and no one under the other's.
TEST_F(ModeWindowsInGame, LoungeListsThePlayerUnderItsTeam)
{
    Play("lounge");
    auto* mode = ClientMode<Lounge>("Lounge");
    ASSERT_NE(mode, nullptr);
    Creature* player = gGlobalState.playerCharacter;
    ASSERT_TRUE(FramesUntilWithinHangGuard([&] { return mode->FindPlayer(player->mWorldId.GetValue()) != nullptr; }))
        << "the player's record never came";
    ToggleOverlay();
    Frames(2);
    const std::vector<uint32_t> pixels = Screenshot("loungeList");
    ExpectTeamPanels(pixels);
    const std::vector<DrawnText> texts = Texts();
    const Rect panel = TeamPanel(IsLight(player)), otherPanel = TeamPanel(!IsLight(player));
    const DrawnText* own = Find(texts, "Aldric");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->mBox.left, panel.left + 13.0f);
    EXPECT_EQ(own->mBox.top, panel.top + 35.0f);
    EXPECT_EQ(own->mColour, kOwnRowColour);
    EXPECT_TRUE(BoxShows(pixels, own->mBox, kOwnRowColour));
    for (const DrawnText& text : texts)
        EXPECT_FALSE(text.mBox.top >= otherPanel.top + 30.0f && text.mBox.top < otherPanel.bottom)
            << "a row under the empty team: " << text.mText;
}
