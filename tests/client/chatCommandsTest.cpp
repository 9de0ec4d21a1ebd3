/*
 * Typed chat lines go through HandleChatCommand, and the tests check what comes out: a message to
 * the server, a notice in the chat window or a changed setting. Send puts a line into
 * gChatInputLine, runs the handler and returns the bytes that the capturing net client kept.
 * Notices arrive by way of the HUD hook and collect in gNotices. The client, settings and renderer
 * state are globals, so the fixture sets them up before each test and puts them back afterwards.
 */
#include "client/chatCommands.h"

#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/client.h"
#include "client/frameDebugModes.h"
#include "client/hudHooks.h"
#include "client/renderer.h"
#include "clientTestSupport.h"
#include "creatures/creature.h"
#include "server/packetType.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> gNotices;

bool KeepNotice(const char* text, int)
{
    gNotices.emplace_back(text);
    return true;
}

// A client in a game with a creature of its own, every message sent alone,
// and a chat window that keeps its lines.
class ChatCommands : public testing::Test
{
protected:
    void SetUp() override
    {
        mNet = new CapturingNetClient();
        gClient.mNet = mNet;
        // With merging on, messages could share a packet, and Send's check for at most one sent
        // message relies on separate ones.
        gSettings.mUsePacketMerging = false;
        gClient.mMuteList.clear();
        gClient.mWorld = new World(World::kClient);
        Creature* player = new Creature(gClient.mWorld);
        player->mWorldId.SetType(WorldId::CREATURE);
        player->mWorldId.SetNumber(7);
        gClient.mWorld->AddObject(player);
        // The creature is still used after this, so from here the world's reference keeps it
        // alive.
        player->Release();
        gGlobalState.playerCharacter = player;
        gGlobalState.clientMode = GlobalState::kNetworkGame;
        gHudHooks.mAddChatLine = KeepNotice;
        gNotices.clear();
    }
    void TearDown() override
    {
        gHudHooks.mAddChatLine = nullptr;
        // The session is left while gClient.mNet still points at the capturing client, which is
        // deleted afterwards.
        LeaveGameSession();
        delete gClient.mNet;
        gClient.mNet = nullptr;
        gSettings.mUsePacketMerging = true;
        gClient.mMuteList.clear();
        gWorldStopped = false;
        gShadowState.mSplitCount = 3;
    }

    // Sends a line as the chat input line does; the message it sent, empty
    // when none.
    std::vector<uint8_t> Send(const char* line)
    {
        // Without this a line that sends nothing would return the previous line's message.
        mNet->mSent.clear();
        gChatInputLine.mText = line;
        HandleChatCommand();
        EXPECT_TRUE(gChatInputLine.mText.empty()) << line;
        EXPECT_LE(mNet->mSent.size(), 1u) << line;
        return mNet->mSent.empty() ? std::vector<uint8_t>() : mNet->mSent.back();
    }
    // The whole message, type byte and any zero bytes included, becomes a string, so a search
    // finds the text wherever it lies.
    static std::string TextOf(const std::vector<uint8_t>& message)
    {
        return std::string(message.begin(), message.end());
    }

    CapturingNetClient* mNet = nullptr;
};
} // namespace

// Which message a line becomes: the chat forms, the emotes, the team
// change, and the server's line for anything else; prefixes that miss their
// length fall through.
TEST_F(ChatCommands, LinesBecomeTheirMessages)
{
    const struct
    {
        const char* line;
        int type; // -1: nothing is sent
        // Null where the message's type alone is checked.
        const char* text;
    } cases[] = {
        {"/say hello all", PACKET_SAY, "hello all"},
        {"/teamSay to the gate", PACKET_TEAM_SAY, "to the gate"},
        {"/SAY loud", PACKET_SAY, "loud"},
        {"/whisper Ann meet me", PACKET_WHISPER, "Ann meet me"},
        {"/W Ann hi", PACKET_WHISPER, "Ann hi"},
        {"/w Ann", -1, nullptr},
        {"/wavefoo", PACKET_EMOTE, "Wave"},
        {"/point", PACKET_EMOTE, "Point"},
        {"/cheer", PACKET_EMOTE, "Cheer"},
        {"/changeTeam", PACKET_CHANGE_TEAM, nullptr},
        {"/say ", PACKET_CHAT_LINE, "/say "},
        {"/mute ", PACKET_CHAT_LINE, "/mute "},
        {"/kick Bob", PACKET_CHAT_LINE, "/kick Bob"},
        {"good game", PACKET_CHAT_LINE, "good game"},
        {"/crash now", -1, nullptr},
        {"", -1, nullptr},
        {"/time and more", -1, nullptr},
    };
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> sent = Send(c.line);
        if (c.type < 0)
        {
            EXPECT_TRUE(sent.empty()) << c.line;
            continue;
        }
        // Stops here on an empty message, since the next check reads its first byte, the type.
        ASSERT_FALSE(sent.empty()) << c.line;
        EXPECT_EQ(sent[0], c.type) << c.line;
        if (c.text != nullptr)
        {
            EXPECT_NE(TextOf(sent).find(c.text), std::string::npos) << c.line;
        }
    }
}

// The mute list: names are muted exactly as typed and unmuted regardless
// of case, each with its notice.
TEST_F(ChatCommands, MuteIsExactAndUnmuteIgnoresCase)
{
    // The steps share one list, so their order matters: Bob and bob become two entries, and
    // /unmute BOB removes both with one notice each, which leaves nothing for the second /unmute
    // BOB to find.
    const struct
    {
        const char* line;
        std::vector<std::string> notices;
        std::vector<std::string> list;
    } steps[] = {
        {"/mute Bob", {"game.ui.muted"}, {"Bob"}},        {"/mute Bob", {"game.ui.alreadyMuted"}, {"Bob"}},
        {"/mute bob", {"game.ui.muted"}, {"Bob", "bob"}}, {"/unmute BOB", {"game.ui.unmuted", "game.ui.unmuted"}, {}},
        {"/unmute BOB", {"game.ui.notMuted"}, {}},
    };
    for (const auto& step : steps)
    {
        gNotices.clear();
        EXPECT_TRUE(Send(step.line).empty()) << step.line;
        EXPECT_EQ(gNotices, step.notices) << step.line;
        EXPECT_EQ(gClient.mMuteList, step.list) << step.line;
    }
}

// The renderer switches take their numbers within their limits.
TEST_F(ChatCommands, RendererSwitchesKeepTheirLimits)
{
    const struct
    {
        const char* line;
        unsigned splits;
    } splits[] = {{"/setShadowMapSplits 1", 1},
                  {"/setShadowMapSplits 7", 3},
                  {"/setShadowMapSplits -1", 3},
                  {"/setShadowMapSplits", 3}};
    for (const auto& c : splits)
    {
        // Index 19 is just past the command word: a space before a number, or the terminating
        // zero. Lines with a number start from 2, so the 3 expected for 7 and -1 must have been
        // written by the command.
        gShadowState.mSplitCount = c.line[19] == 0 ? 3 : 2;
        gNotices.clear();
        EXPECT_TRUE(Send(c.line).empty());
        EXPECT_EQ(gShadowState.mSplitCount, c.splits) << c.line;
        EXPECT_EQ(gNotices, std::vector<std::string>{"Changed ShadowMap Splits"}) << c.line;
    }
    const unsigned resolution = gSettings.mShadowMapResolution;
    // The size 300 follows an accepted 512, so the expected 1024 shows a fallback value being set,
    // not the old size being kept.
    for (const auto& [line, size] :
         {std::pair{"/setShadowMapSize 512", 512u}, std::pair{"/setShadowMapSize 300", 1024u},
          std::pair{"/setShadowMapSize x", 1024u}})
    {
        Send(line);
        EXPECT_EQ(gSettings.mShadowMapResolution, size) << line;
    }
    // TearDown does not restore the resolution, so the test does it here.
    gSettings.mShadowMapResolution = resolution;
    Send("/stopWorld");
    EXPECT_TRUE(gWorldStopped);
}
