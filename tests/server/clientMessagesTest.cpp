/*
 * Delivers client packets to a hosted server and checks which are obeyed, which are ignored with
 * an answer or log line, and which cost the sender the connection. Tests build packets from
 * message structures, or from raw bytes where the message must be broken, then read the results
 * from the creature, the player record, the recorded network traffic and the captured log.
 * Ownership, dead creatures, destinations, targets, chat, whispers, team changes and batches are
 * covered in turn. Tests that disconnect someone or change teams mostly use a fresh game per case,
 * since those effects would carry over.
 */
#include "creatures/creature.h"
#include "creatures/team.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/protocolMessages.h"
#include "server/server.h"
#include "support/hostedGame.h"
#include "util/crc32.h"
#include "world/compoundObject.h"
#include "world/gameMode.h"
#include "world/positionedSound.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// A well-formed message of the type that names the creature id.
NetPacket MessageNaming(unsigned char type, uint32_t id)
{
    NetPacket packet;
    switch (type)
    {
    case PACKET_SET_DESIRED_POSITION:
        // This point lies inside the test level, so the owner's order is carried out and can be
        // recognised by x 5 and z -5.
        SetDesiredPositionMessage{id, Vector3(5, 0, -5), 1}.Write(packet);
        break;
    case PACKET_SET_TARGET:
        SetTargetMessage{id, 0, 1}.Write(packet);
        break;
    case PACKET_QUEUE_ACTION:
        // Actions travel as the checksum of their name. The server looks it up among the
        // creature's own actions, so the name has to be one the test creature knows.
        QueueActionMessage{id, Crc32("Attack")}.Write(packet);
        break;
    case PACKET_SET_QUEUED_ACTION_TARGET:
    {
        SetQueuedActionTargetMessage message;
        message.mId = id;
        // An area needs a position and a radius but no target object, so the message is complete
        // without a second id.
        message.mKind = TARGET_AREA;
        message.mPosition = Vector3(4, 0, -4);
        message.mRadius = 2.0f;
        message.Write(packet);
        break;
    }
    case PACKET_TEAM_SAY:
    case PACKET_SAY:
    case PACKET_WHISPER:
        // These three share one layout, id then text, and differ only in the type byte.
        IdTextMessage{id, "hello"}.Write(packet, type);
        break;
    case PACKET_EMOTE:
        // The text names a gesture here, so it has to be one a client is allowed to play.
        IdTextMessage{id, "Wave"}.Write(packet, type);
        break;
    case PACKET_SET_EQUIPMENT:
        EquipmentMessage{id, {}}.Write(packet);
        break;
    case PACKET_TERMINATE_ACTION:
        TerminateActionMessage{id, Crc32("Attack"), 0}.Write(packet);
        break;
    default:
        // For types that carry nothing but the id, such as unqueue, weapon set and stop. A type
        // with further fields needs its own case, or its message would arrive cut short.
        IdMessage{id}.Write(packet, type);
        break;
    }
    return packet;
}

// Pairs a message type with the two log texts that tell its failures apart: the sender does not
// own the creature, or the id names none.
struct CreatureMessageCase
{
    unsigned char type;
    const char* refusal;
    const char* notFound;
};
// The texts are searched for in the log as they stand, so rewording them in the server means
// changing them here as well. A type added here must also be built properly by the function above.
const CreatureMessageCase kCreatureMessages[] = {
    {PACKET_SET_DESIRED_POSITION, "SetDesiredPosition message recieved from player for another players Creature",
     "Creature not found for set desired position"},
    {PACKET_SET_TARGET, "SetTarget message recieved from player for another players Creature",
     "Creature not found for set target"},
    {PACKET_QUEUE_ACTION, "QueueAction message recieved", "Creature not found for QueueAction"},
    {PACKET_UNQUEUE_ACTION, "UnQueueAction message recieved", "Creature not found for UnQueueAction"},
    {PACKET_SET_QUEUED_ACTION_TARGET, "SetQueuedActionTarget message recieved",
     "Creature not found for SetQueuedActionTarget"},
    {PACKET_TEAM_SAY, "TeamSay message recieved", "Creature not found for TeamSay"},
    {PACKET_SAY, "Say message recieved", "Creature not found for Say"},
    {PACKET_SET_EQUIPMENT, "SetEquipment message recieved", "Creature not found for SetEquipment"},
    {PACKET_TERMINATE_ACTION, "TerminateAction message recieved", "Creature not found for TerminateAction"},
    {PACKET_CHANGE_WEAPON_SET, "ChangeWeaponSet message recieved", "Creature not found for ChangeWeaponSet"},
    {PACKET_STOP_CHARACTER, "StopCharacter message recieved", "Creature not found for StopCharacter"},
    {PACKET_EMOTE, "Emote message recieved", "Creature not found for Emote"},
    {PACKET_WHISPER, "Whisper message recieved", "Creature not found for Whisper"},
};

class ClientMessages : public testing::Test
{
protected:
    HostedGame mGame;
    // Bound to a member of the game, which therefore has to be declared first.
    Server& mServer = mGame.mServer;
};

TEST_F(ClientMessages, OnlyTheOwnerActsOnACreatureAndOthersAreDisconnected)
{
    for (const CreatureMessageCase& message : kCreatureMessages)
    {
        SCOPED_TRACE(int(message.type));
        // A new game per type, because the last case disconnects the intruder.
        HostedGame game;
        NetPlayer* owner = game.AddPlayer("Owner", 0);
        NetPlayer* intruder = game.AddPlayer("Intruder", 1);
        // An object that is in the world but is no creature: its id resolves, yet must be treated
        // like an unknown one.
        PositionedSound* sound = new PositionedSound(game.mWorld);
        game.mWorld->AddObject(sound);
        // Gives up the test's own reference after adding the object; the world's reference keeps
        // it alive for the id read below.
        sound->Release();
        // Were there no creature, the id would be 0 and the owner cases would prove nothing.
        ASSERT_NE(game.IdOf(owner), 0u);
        // A wrong id from the owner is merely logged, while naming someone else's creature ends
        // the connection. The intruder's row mutates the game most and comes last.
        const struct
        {
            const char* what;
            NetPlayer* sender;
            uint32_t id;
            bool disconnected;
            const char* logged;
        } cases[] = {
            {"own creature", owner, game.IdOf(owner), false, nullptr},
            {"unknown id", owner, 0x43000999u, false, message.notFound},
            {"id of a sound", owner, sound->mWorldId.GetValue(), false, message.notFound},
            {"another player's creature", intruder, game.IdOf(owner), true, message.refusal},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            // A new capture per case, so a text logged for the previous one cannot satisfy this
            // check.
            CapturedLog log;
            NetPacket packet = MessageNaming(message.type, c.id);
            game.Deliver(c.sender, packet);
            EXPECT_EQ(game.WasDisconnected(c.sender), c.disconnected);
            if (c.logged != nullptr)
            {
                EXPECT_TRUE(log.Contains(c.logged)) << log.All();
            }
            else
            {
                // An accepted message must have been both understood and matched to its creature;
                // either text in the log would show it was not.
                EXPECT_FALSE(log.Contains("not found")) << log.All();
                EXPECT_FALSE(log.Contains("Malformed")) << log.All();
            }
        }
        // Nothing more is heard from a sender once it was disconnected.
        game.mServer.FlushMergePacket();
        // Packets may wait to be merged, so they are flushed before counting and again after the
        // message. Otherwise a late one could be taken for an answer, or a real answer be missed.
        const size_t sent = game.mNet.mSent.size();
        // Uses the intruder's own id, not the owner's, so a silent result is not just the
        // ownership refusal over again.
        NetPacket say = MessageNaming(PACKET_SAY, game.IdOf(intruder));
        game.Deliver(intruder, say);
        game.mServer.FlushMergePacket();
        EXPECT_EQ(game.mNet.mSent.size(), sent);
    }
}

TEST_F(ClientMessages, ADeadCreatureStillChatsButNoLongerMovesTargetsOrQueues)
{
    NetPlayer* player = mGame.AddPlayer("Dead", 0);
    Creature* creature = mGame.CreatureOf(player);
    ASSERT_NE(creature, nullptr);
    const uint32_t id = creature->mWorldId.GetValue();
    // The destination before any order, to compare with after the refused one.
    const Vector3 start = creature->mDestination;

    // Only the state changes; the same creature and player are used throughout, so the refusals
    // below come from being dead.
    creature->SetState(STATE_DEAD);
    NetPacket move = MessageNaming(PACKET_SET_DESIRED_POSITION, id);
    mGame.Deliver(player, move);
    EXPECT_EQ(creature->mDestination.x, start.x);
    NetPacket queue = MessageNaming(PACKET_QUEUE_ACTION, id);
    mGame.Deliver(player, queue);
    EXPECT_EQ(creature->mOrderAction, nullptr);
    NetPacket say = MessageNaming(PACKET_SAY, id);
    mGame.Deliver(player, say);
    // The speaker hears the line too, so one copy coming back shows the chat was handled.
    EXPECT_EQ(mGame.MessagesTo(player, PACKET_SAY).size(), 1u);
    NetPacket weapons = MessageNaming(PACKET_CHANGE_WEAPON_SET, id);
    mGame.Deliver(player, weapons);
    // Switching the weapon set still works while dead, unlike moving and queueing.
    EXPECT_EQ(creature->mActiveWeaponSet, 1);

    creature->SetState(STATE_ALIVE);
    // The very packets refused before are sent again and now obeyed, which rules out a fault in
    // the messages themselves.
    mGame.Deliver(player, move);
    EXPECT_FLOAT_EQ(creature->mDestination.x, 5.0f);
    EXPECT_FLOAT_EQ(creature->mDestination.z, -5.0f);
    mGame.Deliver(player, queue);
    EXPECT_EQ(creature->mOrderAction, creature->GetActionByCrc(Crc32("Attack")));
    EXPECT_FALSE(mGame.WasDisconnected(player));
}

TEST_F(ClientMessages, DestinationsOutsideTheLevelOrNotFiniteAreRefused)
{
    NetPlayer* player = mGame.AddPlayer("Walker", 0);
    Creature* creature = mGame.CreatureOf(player);
    ASSERT_NE(creature, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    // Two kinds of refusal: a finite point outside the level is ignored and the player stays, but
    // a component that is not a number or infinite disconnects. The rows show the level lying at
    // positive x and negative z, and the infinity sits in y, so height is checked as well.
    const struct
    {
        Vector3 destination;
        bool accepted;
        bool disconnected;
    } cases[] = {
        {Vector3(10, 0, -20), true, false},           {Vector3(-50, 0, -20), false, false},
        {Vector3(10, 0, 20), false, false},           {Vector3(90000, 0, -20), false, false},
        {Vector3(std::nanf(""), 0, -1), false, true}, {Vector3(1, inf, -1), false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.destination.x);
        HostedGame game;
        NetPlayer* walker = game.AddPlayer("Walker", 0);
        Creature* own = game.CreatureOf(walker);
        const Vector3 before = own->mDestination;
        NetPacket packet;
        SetDesiredPositionMessage{own->mWorldId.GetValue(), c.destination, 1}.Write(packet);
        game.Deliver(walker, packet);
        // Height is left out of the comparison, since only x and z decide where the creature walks
        // to here.
        EXPECT_EQ(own->mDestination.x == c.destination.x && own->mDestination.z == c.destination.z, c.accepted);
        if (!c.accepted)
        {
            // Needed besides the check above: a stored not-a-number never equals itself, so that
            // comparison would call it refused, whereas this one fails.
            EXPECT_EQ(own->mDestination.x, before.x);
        }
        EXPECT_EQ(game.WasDisconnected(walker), c.disconnected);
    }
}

TEST_F(ClientMessages, TargetsResolveOnlyToTheObjectTypesTheirKindAllows)
{
    NetPlayer* player = mGame.AddPlayer("Archer", 0);
    NetPlayer* ally = mGame.AddPlayer("Ally", 0);
    NetPlayer* enemy = mGame.AddPlayer("Enemy", 1);
    Creature* creature = mGame.CreatureOf(player);
    PositionedSound* sound = new PositionedSound(mGame.mWorld);
    mGame.mWorld->AddObject(sound);
    sound->Release();
    CompoundObject* object = new CompoundObject(mGame.mWorld);
    mGame.mWorld->AddObject(object);
    object->Release();
    const uint32_t id = creature->mWorldId.GetValue();

    // What each message takes for a target: a creature for set target and
    // the creature kinds, also an object for set target and the object kind.
    const struct
    {
        const char* what;
        uint32_t target;
        WorldObject* resolved;
        // Whether set target, the enemy kind and the object kind accept the row's id. An ally or
        // the creature itself passes as an enemy target, so the kind limits the object's type and
        // not its team.
        bool setTarget, enemyKind, objectKind;
    } cases[] = {
        {"own creature", id, creature, true, true, false},
        {"ally's creature", mGame.IdOf(ally), mGame.CreatureOf(ally), true, true, false},
        {"enemy's creature", mGame.IdOf(enemy), mGame.CreatureOf(enemy), true, true, false},
        {"compound object", object->mWorldId.GetValue(), object, true, false, true},
        {"sound", sound->mWorldId.GetValue(), nullptr, false, false, false},
        {"unknown id", 0x43000999u, nullptr, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears what the previous row left, so an ignored message cannot pass for one that set
        // the same target.
        creature->SetTarget(nullptr, false);
        NetPacket target;
        SetTargetMessage{id, c.target, 1}.Write(target);
        mGame.Deliver(player, target);
        EXPECT_EQ(creature->mTarget.Get(), c.setTarget ? c.resolved : nullptr);

        // The position and directed-area kinds come without valid data of their own here, and 200
        // is simply a large value; all three must leave the order target empty, whatever the id.
        for (const uint8_t kind : {uint8_t(TARGET_ENEMY), uint8_t(TARGET_OBJECT), uint8_t(TARGET_POSITION),
                                   uint8_t(TARGET_AREA_DIRECTED), uint8_t(200)})
        {
            SCOPED_TRACE(int(kind));
            const bool taken = (kind == TARGET_ENEMY && c.enemyKind) || (kind == TARGET_OBJECT && c.objectKind);
            // A fresh order target has kind 0, which is what a refused message must leave behind.
            creature->mOrderTarget = ActionTarget();
            SetQueuedActionTargetMessage message;
            message.mId = id;
            message.mKind = kind;
            message.mTarget = c.target;
            NetPacket packet;
            message.Write(packet);
            mGame.Deliver(player, packet);
            EXPECT_EQ(creature->mOrderTarget.mKind, taken ? int(kind) : 0);
            // At most one of the two accessors may return the object, the one that fits the kind.
            EXPECT_EQ(creature->mOrderTarget.GetCreature(), taken && kind == TARGET_ENEMY ? c.resolved : nullptr);
            EXPECT_EQ(creature->mOrderTarget.GetObject(), taken && kind == TARGET_OBJECT ? c.resolved : nullptr);
        }
    }
    // A bad target for the sender's own creature is ignored, not punished.
    EXPECT_FALSE(mGame.WasDisconnected(player));
}

TEST_F(ClientMessages, EmotesAreLimitedToTheGesturesAndTeamChatReachesAlliesOnly)
{
    NetPlayer* speaker = mGame.AddPlayer("Speaker", 0);
    NetPlayer* ally = mGame.AddPlayer("Ally", 0);
    NetPlayer* enemy = mGame.AddPlayer("Enemy", 1);
    const uint32_t id = mGame.IdOf(speaker);

    // The creature has a death script; a client may not play it.
    ASSERT_NE(mGame.CreatureOf(speaker)->GetAnimationScript("Death", false), nullptr);
    // Counted first, as scripts may have been sent while the players joined; the refused emote
    // must not add one.
    const size_t scripts = mGame.MessagesTo(nullptr, PACKET_PLAY_ANIMATION_SCRIPT).size();
    NetPacket emote;
    IdTextMessage{id, "Death"}.Write(emote, PACKET_EMOTE);
    mGame.Deliver(speaker, emote);
    EXPECT_EQ(mGame.MessagesTo(nullptr, PACKET_PLAY_ANIMATION_SCRIPT).size(), scripts);

    NetPacket teamSay;
    IdTextMessage{id, "flank left"}.Write(teamSay, PACKET_TEAM_SAY);
    mGame.Deliver(speaker, teamSay);
    EXPECT_EQ(mGame.MessagesTo(ally, PACKET_TEAM_SAY).size(), 1u);
    // The speaker gets a copy of the team line along with the ally.
    EXPECT_EQ(mGame.MessagesTo(speaker, PACKET_TEAM_SAY).size(), 1u);
    EXPECT_TRUE(mGame.MessagesTo(enemy, PACKET_TEAM_SAY).empty());

    // Control characters and overlong texts do not reach the others as sent.
    NetPacket say;
    // 503 characters with a line break near the front, to test replacement and shortening in one
    // message.
    IdTextMessage{id, std::string("a\nb") + std::string(500, 'x')}.Write(say, PACKET_SAY);
    mGame.Deliver(speaker, say);
    const std::vector<std::vector<uint8_t>> says = mGame.MessagesTo(enemy, PACKET_SAY);
    // Exactly one must arrive: the message is cleaned up and passed on, not dropped.
    ASSERT_EQ(says.size(), 1u);
    // The text follows the type byte and a four-byte id, hence offset 5.
    const std::string text(reinterpret_cast<const char*>(says[0].data()) + 5);
    EXPECT_EQ(text.substr(0, 3), "a b");
    EXPECT_LE(text.size(), 200u);

    // Colour codes lose their bar: nobody's words look like the server's.
    IdTextMessage{id, "|cFFFF0000Server stops|r"}.Write(say, PACKET_SAY);
    mGame.Deliver(speaker, say);
    const std::vector<std::vector<uint8_t>> coloured = mGame.MessagesTo(enemy, PACKET_SAY);
    // The recorded messages were not cleared, so the earlier line is at index 0 and this one at
    // index 1.
    ASSERT_EQ(coloured.size(), 2u);
    // Both bars vanish and the rest stays, so the code is shown as plain letters and no longer
    // colours anything.
    EXPECT_STREQ(reinterpret_cast<const char*>(coloured[1].data()) + 5, "cFFFF0000Server stopsr");
}

TEST_F(ClientMessages, AWhisperReachesTheFirstPlayerWhoseNameBeginsTheText)
{
    NetPlayer* sender = mGame.AddPlayer("Sender", 0);
    // The order of joining matters: Bob has to come before Bobby for the second row below.
    NetPlayer* bob = mGame.AddPlayer("Bob", 1);
    NetPlayer* bobby = mGame.AddPlayer("Bobby", 1);
    const uint32_t id = mGame.IdOf(sender);
    // The name is not set off from the text by a separator: "Bobby hello" begins with "Bob", so
    // Bob gets it. "Bo hello" fails, because a player's whole name must begin the text and not the
    // other way round.
    const struct
    {
        const char* text;
        NetPlayer* recipient;
    } cases[] = {
        {"Bob hello", bob},    {"Bobby hello", bob},   // Bob comes first in the world and begins the text
        {"Bo hello", nullptr}, {"bob hello", nullptr}, // names match with their case
        {"", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        mGame.mNet.mSent.clear();
        NetPacket whisper;
        IdTextMessage{id, c.text}.Write(whisper, PACKET_WHISPER);
        mGame.Deliver(sender, whisper);
        const size_t toBob = mGame.MessagesTo(bob, PACKET_WHISPER).size();
        const size_t toBobby = mGame.MessagesTo(bobby, PACKET_WHISPER).size();
        EXPECT_EQ(toBob, c.recipient == bob ? 1u : 0u);
        EXPECT_EQ(toBobby, 0u);
        // A delivered whisper is also echoed to its sender; one that finds nobody is not.
        EXPECT_EQ(mGame.MessagesTo(sender, PACKET_WHISPER).size(), c.recipient != nullptr ? 1u : 0u);
        const std::vector<std::string> lines = mGame.SystemLinesTo(sender);
        // Works both ways: the notice must be the single system line when nobody was found, and
        // must not appear when somebody was.
        EXPECT_EQ(lines.size() == 1 && lines[0] == "%game.ui.recipientNotFound%", c.recipient == nullptr);
    }
}

TEST_F(ClientMessages, TeamChangesAreRefusedInTheirOrder)
{
    RecordingGameMode* mode = new RecordingGameMode(mGame.mWorld);
    mGame.mWorld->mGameMode = mode;
    NetPlayer* mover = mGame.AddPlayer("Mover", 0);
    mGame.AddPlayer("Other", 1);
    PlayerRecord* record = mServer.FindPlayerRecord(mover);
    ASSERT_NE(record->mCreature, nullptr);

    const auto refusal = [&]() -> std::string
    {
        mGame.mNet.mSent.clear();
        NetPacket change(PACKET_CHANGE_TEAM);
        mGame.Deliver(mover, change);
        const std::vector<std::string> lines = mGame.SystemLinesTo(mover);
        return lines.empty() ? "<none>" : lines.back();
    };

    // Every reason at once: the time is told first, then each in turn.
    mGame.mWorld->mTime = 100.0;
    // 100 - 70 is exactly 30 seconds, which is still too soon.
    record->mLastTeamChangeTime = 70.0f;
    mServer.mCoOp = true;
    // Dark is the team the mover would join, so it would be changing to the side that is ahead.
    mode->mAhead = "Dark";
    // While this list has its entry the plain denial applies; clearing it further down uncovers
    // the balance check.
    mServer.mLightTeamPlayers.Add(1);
    EXPECT_EQ(refusal(), "%game.teamChangeDeniedTime%");
    // From here on one reason is removed before each request, so the answer must move on to the
    // next in the order.
    record->mLastTeamChangeTime = 0.0f;
    EXPECT_EQ(refusal(), "%game.teamChangeDeniedCoOp%");
    mServer.mCoOp = false;
    EXPECT_EQ(refusal(), "%game.teamChangeDeniedWinning%");
    mode->mAhead = nullptr;
    EXPECT_EQ(refusal(), "%game.teamChangeDenied%");
    mServer.mLightTeamPlayers.Clear();
    // One against one: moving would unbalance the teams.
    EXPECT_EQ(refusal(), "%game.teamChangeDeniedUnbalanced%");
    // Five requests were refused and none of them moved the player.
    EXPECT_EQ(record->mTeam, 0);
}

TEST_F(ClientMessages, ATeamChangeWaitsThirtySecondsAndMayJoinATeamWithABot)
{
    const struct
    {
        const char* what;
        // Compared with a world time of 100: 70 gives a wait of exactly 30 seconds and is refused,
        // 69.99 gives 30.01 and passes, so the wait must be longer than 30.
        float lastChange;
        bool botInTarget;
        // Friends added to the mover's team. One makes it 2 against 1, so the move does not worsen
        // the balance; none leaves the mover alone.
        unsigned extraInOwn;
        bool moved;
    } cases[] = {
        {"30 s after the last change", 70.0f, false, 1, false},
        {"30.01 s after the last change", 69.99f, false, 1, true},
        {"never changed, own team larger", 0.0f, false, 1, true},
        {"into a larger team that has a bot", 0.0f, true, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostedGame game;
        NetPlayer* mover = game.AddPlayer("Mover", 0);
        game.AddPlayer("Other", 1);
        for (unsigned i = 0; i < c.extraInOwn; ++i)
        {
            game.AddPlayer("Friend", 0);
        }
        // Makes the target team larger, one player and a bot against the mover. Balance alone
        // would speak against the move, but a team with a bot still takes a player.
        if (c.botInTarget)
        {
            Creature* bot = new Creature(game.mWorld);
            bot->mIsBot = true;
            // The team is set before the creature enters the world, so the bot never stands there
            // without one.
            bot->SetTeam(game.mWorld->GetTeam("Dark"));
            game.mWorld->AddObject(bot);
            bot->Release();
        }
        PlayerRecord* record = game.mServer.FindPlayerRecord(mover);
        game.mWorld->mTime = 100.0;
        record->mLastTeamChangeTime = c.lastChange;
        // Kept for comparing addresses only; the old creature may no longer exist after the
        // change.
        Creature* before = record->mCreature;
        NetPacket change(PACKET_CHANGE_TEAM);
        game.Deliver(mover, change);
        EXPECT_EQ(record->mTeam, c.moved ? 1 : 0);
        if (c.moved)
        {
            ASSERT_NE(record->mCreature, nullptr);
            // The player gets a new creature in the new team instead of the old one switching
            // sides.
            EXPECT_NE(record->mCreature, before);
            EXPECT_STREQ(record->mCreature->mTeam->GetName(), "Dark");
            // The time of the change is stored, which starts the next wait.
            EXPECT_FLOAT_EQ(record->mLastTeamChangeTime, 100.0f);
        }
    }
}

TEST_F(ClientMessages, MalformedMessagesAndBatchesDisconnectTheirSender)
{
    // Splits the creature's id into four bytes, lowest first, as the packets carry it: 0x43000999
    // becomes 99, 09, 00, 43 in hexadecimal.
    const auto id = [](HostedGame& game, NetPlayer* player)
    {
        const uint32_t value = game.IdOf(player);
        return std::vector<uint8_t>{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    };
    const struct
    {
        const char* what;
        // A function and not finished bytes, because the id is known only once the row's game
        // exists. The lambdas capture nothing, so they convert to a plain function pointer.
        std::vector<uint8_t> (*bytes)(const std::vector<uint8_t>& id);
        bool disconnected;
        // Says carried out before the fault was met; entries of a batch take effect one by one,
        // and those already done are not undone.
        unsigned saysHandled;
        // The reader's reason, carried by the server's one line about it.
        const char* reason = nullptr;
    } cases[] = {
        {"id cut short",
         [](const std::vector<uint8_t>&) {
             // Two of the id's four bytes are there.
             return std::vector<uint8_t>{PACKET_SAY, 1, 2};
         },
         true, 0},
        {"text without its end",
         [](const std::vector<uint8_t>& i)
         { return std::vector<uint8_t>{PACKET_SAY, i[0], i[1], i[2], i[3], 'h', 'i'}; },
         true, 0},
        {"destination cut short",
         [](const std::vector<uint8_t>& i)
         { return std::vector<uint8_t>{PACKET_SET_DESIRED_POSITION, i[0], i[1], i[2], i[3], 0, 0}; },
         true, 0},
        {"game-mode message without its sub-type",
         [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{PACKET_GAME_MODE}; }, true, 0},
        {"batch of two says",
         [](const std::vector<uint8_t>& i)
         {
             // A batch is its type, four bytes of time, then entries that each start with a size
             // byte. This say is 7 bytes long, so the whole batch has 5 + 2 * (1 + 7) = 21.
             std::vector<uint8_t> say{PACKET_SAY, i[0], i[1], i[2], i[3], 'h', 0};
             std::vector<uint8_t> batch{PACKET_BATCH, 0, 0, 0, 0};
             for (int n = 0; n < 2; ++n)
             {
                 batch.push_back(uint8_t(say.size()));
                 batch.insert(batch.end(), say.begin(), say.end());
             }
             return batch;
         },
         false, 2},
        {"batch without its time",
         [](const std::vector<uint8_t>&) {
             return std::vector<uint8_t>{PACKET_BATCH, 0};
         },
         true, 0},
        {"batch entry of size 0",
         [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{PACKET_BATCH, 0, 0, 0, 0, 0}; }, true, 0},
        {"say, then an entry past the end",
         [](const std::vector<uint8_t>& i)
         {
             // The first entry is complete and is handled. The second claims 9 bytes with 2 left,
             // so reading stops there and one say counts.
             return std::vector<uint8_t>{PACKET_BATCH, 0,    0,    0,   0, 7, PACKET_SAY, i[0],
                                         i[1],         i[2], i[3], 'h', 0, 9, PACKET_SAY, 1};
         },
         true, 1},
        {"batch inside a batch",
         [](const std::vector<uint8_t>& i)
         {
             // The outer entry's 12 bytes are a batch of their own. It is refused for being
             // nested, before the say within it is looked at.
             return std::vector<uint8_t>{PACKET_BATCH, 0,    0,    0,    0,    12, PACKET_BATCH, 0, 0, 0, 0, 7,
                                         PACKET_SAY,   i[0], i[1], i[2], i[3], 'h'};
         },
         true, 0, "(batch inside a batch)"},
        {"malformed entry ends the batch",
         [](const std::vector<uint8_t>& i)
         {
             // The first entry has its proper 3 bytes, but the say in it lacks half its id. The
             // well-formed say behind it must then not be handled, hence 0.
             return std::vector<uint8_t>{PACKET_BATCH, 0,    0,    0,    0,    3,   PACKET_SAY, 1, 2, 7,
                                         PACKET_SAY,   i[0], i[1], i[2], i[3], 'h', 0};
         },
         true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostedGame game;
        NetPlayer* player = game.AddPlayer("Sender", 0);
        CapturedLog log;
        // Joining may have sent messages; clearing them leaves just what these bytes cause.
        game.mNet.mSent.clear();
        game.DeliverBytes(player, c.bytes(id(game, player)));
        EXPECT_EQ(game.WasDisconnected(player), c.disconnected);
        // A handled say comes back to its speaker, so the copies received give the number handled.
        EXPECT_EQ(game.MessagesTo(player, PACKET_SAY).size(), c.saysHandled);
        if (c.disconnected)
        {
            // The log line has to name the sender's address, so that a disconnection can be traced
            // to a connection.
            EXPECT_TRUE(log.Contains(game.mClients[0]->GetAddressText())) << log.All();
        }
        if (c.reason != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.reason)) << log.All();
            // No second line from the reader itself, which no limit would hold.
            EXPECT_FALSE(log.Contains("refused")) << log.All();
        }
    }
}

TEST_F(ClientMessages, MapPingsGoToTheSendersTeamAndOptionsToTheMode)
{
    RecordingGameMode* mode = new RecordingGameMode(mGame.mWorld);
    mGame.mWorld->mGameMode = mode;
    NetPlayer* pinger = mGame.AddPlayer("Pinger", 0);
    NetPlayer* ally = mGame.AddPlayer("Ally", 0);
    NetPlayer* enemy = mGame.AddPlayer("Enemy", 1);
    NetPacket ping;
    // Sent with 0 as its first value; who may see the ping follows from the sender's team, not
    // from anything in the message.
    MapPingMessage{0, Vector3(3, 0, -3), 2}.Write(ping);
    mGame.Deliver(pinger, ping);
    EXPECT_EQ(mGame.MessagesTo(pinger, PACKET_MAP_PING).size(), 1u);
    EXPECT_EQ(mGame.MessagesTo(ally, PACKET_MAP_PING).size(), 1u);
    EXPECT_TRUE(mGame.MessagesTo(enemy, PACKET_MAP_PING).empty());

    NetPacket option;
    TextMessage{"lobby.okToStart"}.Write(option, PACKET_OPTION_CHOSEN);
    mGame.Deliver(pinger, option);
    NetPacket modeMessage(PACKET_GAME_MODE);
    // A game-mode packet carries its own sub-type after the type byte, then the content.
    modeMessage.WriteUInt8(54);
    modeMessage.WriteString("sub");
    mGame.Deliver(pinger, modeMessage);
    // The mode is given the packet type for an option but the sub-type, 54, for a game-mode
    // packet. Both lists keep the order of delivery.
    EXPECT_EQ(mode->mTypes, (std::vector<int>{PACKET_OPTION_CHOSEN, 54}));
    EXPECT_EQ(mode->mTexts, (std::vector<std::string>{"lobby.okToStart", "sub"}));
}
} // namespace
