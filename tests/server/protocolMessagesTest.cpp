/*
 * Pins the wire format of the server's messages by comparing them with byte sequences written out
 * by hand. GoldenCases builds one table of layouts, and two tests walk it: one writes, compares,
 * reads back and rewrites each message, the other cuts the messages short and expects a refusal
 * unless the cut is itself a whole message. The golden bytes catch a mistake made alike in Write
 * and Read, which a round trip alone would miss. The remaining tests cover what the table cannot
 * show: defaults of omitted fields, non-finite coordinates, clamping in packed values, and
 * splitting a batch into its entries.
 */
#include "server/protocolMessages.h"

#include "platform/net/netPacket.h"
#include "platform/net/netPlayer.h"
#include "server/packetType.h"
#include "support/wireBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// IEEE single bits of the floats the cases use.
constexpr uint32_t kOne = 0x3F800000;
constexpr uint32_t kTwo = 0x40000000;
constexpr uint32_t kMinusOne = 0xBF800000;
constexpr uint32_t kHalf = 0x3F000000;
constexpr uint32_t kOneAndHalf = 0x3FC00000;
constexpr uint32_t kThree = 0x40400000;
constexpr uint32_t kMinusFour = 0xC0800000;
constexpr uint32_t kQuarter = 0x3E800000;
constexpr uint32_t kTwoAndHalf = 0x40200000;
constexpr uint32_t kTen = 0x41200000;
constexpr uint32_t kTwelveAndHalf = 0x41480000;
constexpr uint32_t kTwenty = 0x41A00000;
constexpr uint32_t kFifty = 0x42480000;
constexpr uint32_t kHundred = 0x42C80000;
constexpr uint32_t kMinusThirty = 0xC1F00000;

// The two creature ids differ in one byte, so a layout that swaps source and target ids gives
// different bytes and fails.
constexpr uint32_t kId = 0x43000007;
constexpr uint32_t kOtherId = 0x43000009;
constexpr uint32_t kObjectId = 0x4F000002;
// Four different bytes, so a wrong byte order cannot go unnoticed.
constexpr uint32_t kHash = 0xDEADBEEF;

// One message layout: how to write it, the bytes it must give, how to read
// it back and write it again, and which shorter prefixes are themselves whole
// messages (a layout with optional fields at its end).
struct GoldenCase
{
    // Shown in the failure trace, the one clue to which row of the table failed.
    std::string mName;
    std::function<void(NetPacket&)> mWrite;
    // Returns what Read returned. The write to out happens even after a failed read, so Write has
    // to cope with a message that was filled only in part.
    std::function<bool(NetPacket& in, NetPacket& out)> mReadAndWrite;
    // The complete message, with the packet type as its first byte.
    std::vector<uint8_t> mBytes;
    // Sizes in bytes, type byte included. A set target message without its flag is 1 + 4 + 4 = 9
    // bytes, so its case lists 9. The full size is not listed, because the prefix test stops one
    // byte short of it.
    std::vector<unsigned> mWholePrefixes;
};

// Builds a case for a message class whose Write puts down its own type byte. M must be default
// constructible, since the reading side starts from a fresh object.
template <class M>
GoldenCase Layout(const char* name, const M& message, std::vector<uint8_t> bytes, std::vector<unsigned> whole = {})
{
    // The message is captured by value: callers pass temporaries, and the function is run long
    // after they are gone.
    return {name, [message](NetPacket& p) { message.Write(p); },
            [](NetPacket& in, NetPacket& out)
            {
                // A fresh object rather than the captured message, so a field that Read forgets
                // keeps its default and shows up as a difference in the rewritten bytes.
                M read;
                const bool ok = read.Read(in);
                read.Write(out);
                return ok;
            },
            std::move(bytes), std::move(whole)};
}

// For classes that several packet types share, such as IdMessage and IdTextMessage. The type is
// handed to Write on both sides, while Read is not told it. No case built here has an optional
// tail, so the list of whole prefixes stays empty.
template <class M> GoldenCase Typed(const char* name, unsigned char type, const M& message, std::vector<uint8_t> bytes)
{
    return {name,
            [message, type](NetPacket& p) { message.Write(p, type); },
            [type](NetPacket& in, NetPacket& out)
            {
                M read;
                const bool ok = read.Read(in);
                read.Write(out, type);
                return ok;
            },
            std::move(bytes),
            {}};
}

// Layouts with a target; the area targets used here need no world.
template <class M>
GoldenCase WithTarget(const char* name, const M& message, std::vector<uint8_t> bytes, std::vector<unsigned> whole = {})
{
    // The null first argument stands where a world would be passed. A case with a target that has
    // to be looked up in a world cannot be built with this helper.
    return {name, [message](NetPacket& p) { message.Write(nullptr, p); },
            [](NetPacket& in, NetPacket& out)
            {
                M read;
                const bool ok = read.Read(nullptr, in);
                read.Write(nullptr, out);
                return ok;
            },
            std::move(bytes), std::move(whole)};
}

// Copies the whole message, type byte included, even when the packet has already been read from.
std::vector<uint8_t> BytesOf(NetPacket& packet)
{
    const unsigned char* bytes = packet.GetMessageBytes();
    return std::vector<uint8_t>(bytes, bytes + packet.GetSize());
}

// The kind is TARGET_AREA for any direction. Write chooses the wire form: direction 0.5 goes out
// as TARGET_AREA_DIRECTED with the direction after the radius, direction 0 as plain TARGET_AREA
// with nothing after the radius.
ActionTarget Area(Vector3 position, float radius, float direction)
{
    ActionTarget target;
    target.mKind = TARGET_AREA;
    target.mPosition = position;
    target.mRadius = radius;
    target.mDirection = direction;
    return target;
}

// The table behind both layout tests. A new message needs a row here to get the golden byte check
// and the truncation check; an optional tail also needs its shorter sizes listed, or the prefix
// test fails.
std::vector<GoldenCase> GoldenCases()
{
    std::vector<GoldenCase> cases;

    CreateCreatureMessage player;
    player.mId = kId;
    player.mFile = "c.xml";
    player.mTeam = "Light";
    // The height 3.0 does not appear in the expected bytes: a packed position carries x, z and
    // rotation.
    player.mPosition = PackedPosition::From(Vector3(100.25f, 3.0f, -200.5f), 0.5f);
    player.mWeaponSet = 1;
    player.mLifetime = -1.0f;
    player.mStatusFirst = 0x17;
    player.mStatusSecond = 0x8D;
    player.mHealth = 255;
    player.mMana = 128;
    player.mStamina = 3;
    player.mKind = CreateCreatureMessage::kPlayer;
    player.mName = "Ann";
    player.mExperience = 1234;
    // x 100250, -z 200500, (0.5 + pi) x 1000 = 3641.59 truncated.
    const Wire creatureHead = Wire()
                                  .U8(PACKET_CREATE_CREATURE)
                                  .U8(0x07)
                                  .U8(0x00)
                                  .U8(0x00)
                                  .U8(0x43)
                                  .S("c.xml")
                                  .S("Light")
                                  .U8(0x9A)
                                  .U8(0x87)
                                  .U8(0x01)
                                  .U8(0x34)
                                  .U8(0x0F)
                                  .U8(0x03)
                                  .U8(0x39)
                                  .U8(0x0E)
                                  .U8(1)
                                  .F(kMinusOne)
                                  .U8(0x17)
                                  .U8(0x8D)
                                  .U8(255)
                                  .U8(128)
                                  .U8(3);
    // The shared head is copied before the tail is added, so the three creature cases do not
    // disturb each other. The byte after the head is the kind, and it decides what follows: 1
    // brings a name and the experience, 2 a name, 0 nothing.
    cases.push_back(Layout("create creature: player", player, Wire(creatureHead).U8(1).S("Ann").U32(1234)));
    CreateCreatureMessage bot = player;
    bot.mKind = CreateCreatureMessage::kBot;
    bot.mName = "Bot";
    cases.push_back(Layout("create creature: bot", bot, Wire(creatureHead).U8(2).S("Bot")));
    // The name and experience copied from the player stay set, which shows that Write goes by the
    // kind and not by which fields are filled.
    CreateCreatureMessage other = player;
    other.mKind = CreateCreatureMessage::kOther;
    cases.push_back(Layout("create creature: other", other, Wire(creatureHead).U8(0)));

    cases.push_back(Typed("load level", PACKET_LOAD_LEVEL, TextMessage{"arena"}, Wire().U8(0).S("arena")));
    cases.push_back(
        Layout("this is you", ThisIsYouMessage{12.5f, kId, "<c/>"}, Wire().U8(2).F(kTwelveAndHalf).U32(kId).S("<c/>")));
    cases.push_back(Layout("set desired position", SetDesiredPositionMessage{kId, Vector3(1.0f, 2.0f, -4.0f), 1},
                           Wire().U8(3).U32(kId).F(kOne).F(kTwo).F(kMinusFour).U8(1)));
    // The client may leave the flag out.
    cases.push_back(
        Layout("set target", SetTargetMessage{kId, kOtherId, 0}, Wire().U8(5).U32(kId).U32(kOtherId).U8(0), {9}));

    PlayAnimationScriptMessage play;
    play.mId = kId;
    play.mHash = kHash;
    play.mSpeed = 1.5f;
    play.mElapsed = 0.25f;
    play.mPosition = Vector3(1.0f, 2.0f, -4.0f);
    play.mHasTarget = true;
    play.mTarget = Area(Vector3(10.0f, 0.0f, -30.0f), 2.5f, 0.5f);
    // The target is optional: without it the message ends after the position.
    cases.push_back(WithTarget("play animation script with a directed area target", play,
                               Wire()
                                   .U8(6)
                                   .U32(kId)
                                   .U32(kHash)
                                   .F(kOneAndHalf)
                                   .F(kQuarter)
                                   .F(kOne)
                                   .F(kTwo)
                                   .F(kMinusFour)
                                   .U8(TARGET_AREA_DIRECTED)
                                   .F(kTen)
                                   .F(0)
                                   .F(kMinusThirty)
                                   .F(kTwoAndHalf)
                                   .F(kHalf),
                               {29}));
    // Shares type 6 with the animation script above but ends after the speed, at 13 bytes, where
    // the script needs at least 29. The type byte alone does not tell a reader which of the two
    // layouts it holds.
    cases.push_back(Layout("compound object animation", ObjectAnimationMessage{kObjectId, kHash, 3.0f},
                           Wire().U8(6).U32(kObjectId).U32(kHash).F(kThree)));
    cases.push_back(Layout("queue action", QueueActionMessage{kId, kHash}, Wire().U8(8).U32(kId).U32(kHash)));
    cases.push_back(Typed("unqueue action", PACKET_UNQUEUE_ACTION, IdMessage{kId}, Wire().U8(9).U32(kId)));

    // An area target sends its position and radius in place of a target id; the creature case
    // below sends the id and no position.
    SetQueuedActionTargetMessage areaTarget;
    areaTarget.mId = kId;
    areaTarget.mKind = TARGET_AREA;
    areaTarget.mPosition = Vector3(10.0f, 0.0f, -30.0f);
    areaTarget.mRadius = 2.5f;
    cases.push_back(Layout("queued action target: area", areaTarget,
                           Wire().U8(10).U32(kId).U8(6).F(kTen).F(0).F(kMinusThirty).F(kTwoAndHalf)));
    SetQueuedActionTargetMessage enemyTarget;
    enemyTarget.mId = kId;
    enemyTarget.mKind = TARGET_ENEMY;
    enemyTarget.mTarget = kOtherId;
    cases.push_back(Layout("queued action target: creature", enemyTarget, Wire().U8(10).U32(kId).U8(3).U32(kOtherId)));

    StartActionMessage startOnCreature;
    startOnCreature.mId = kId;
    startOnCreature.mHash = kHash;
    startOnCreature.mInstance = 7;
    startOnCreature.mPosition = Vector3(1.0f, 2.0f, -4.0f);
    startOnCreature.mRotation = 0.25f;
    startOnCreature.mTargetKind = TARGET_ENEMY;
    startOnCreature.mTargetId = kOtherId;
    startOnCreature.mTargetPosition = Vector3(10.0f, 0.0f, -30.0f);
    startOnCreature.mTargetRotation = -1.0f;
    // Common to both start action cases: type, id, hash, instance, position and rotation,
    // everything before the target kind.
    const Wire startHead = Wire().U8(11).U32(kId).U32(kHash).U32(7).F(kOne).F(kTwo).F(kMinusFour).F(kQuarter);
    cases.push_back(Layout("start action on a creature", startOnCreature,
                           Wire(startHead).U8(3).U32(kOtherId).F(kTen).F(0).F(kMinusThirty).F(kMinusOne)));
    // The target id and rotation are still set from the copy, yet neither is in the expected
    // bytes. For an area the radius follows the position instead of the rotation.
    StartActionMessage startOnArea = startOnCreature;
    startOnArea.mTargetKind = TARGET_AREA;
    startOnArea.mTargetRadius = 2.5f;
    cases.push_back(Layout("start action on an area", startOnArea,
                           Wire(startHead).U8(6).F(kTen).F(0).F(kMinusThirty).F(kTwoAndHalf)));

    cases.push_back(Typed("destroy creature", PACKET_DESTROY_CREATURE, IdMessage{kId}, Wire().U8(12).U32(kId)));
    cases.push_back(
        Typed("team say", PACKET_TEAM_SAY, IdTextMessage{kId, "go left"}, Wire().U8(13).U32(kId).S("go left")));
    cases.push_back(Typed("say", PACKET_SAY, IdTextMessage{kId, "hello"}, Wire().U8(14).U32(kId).S("hello")));
    // The first number is spelled out byte by byte, lowest first: 0x01020304 goes out as 4, 3, 2,
    // 1. This pins the byte order independently of the U32 helper.
    cases.push_back(
        Layout("join", JoinMessage{0x01020304, 77, "a1b2"}, Wire().U8(15).U8(4).U8(3).U8(2).U8(1).U32(77).S("a1b2")));
    cases.push_back(
        Layout("combat text", CombatTextMessage{kId, 2, "Miss", 1}, Wire().U8(16).U32(kId).U8(2).S("Miss").U8(1)));
    cases.push_back(
        Layout("creature state", CreatureStateMessage{kId, Vector3(1.0f, 2.0f, -4.0f), 0.5f, 1, 50.0f, 20.0f, 10.0f},
               Wire().U8(17).U32(kId).F(kOne).F(kTwo).F(kMinusFour).F(kHalf).U8(1).F(kFifty).F(kTwenty).F(kTen)));

    // Entries have no count in front; they run to the end of the message. Each takes 4 + 3 + 3 + 2
    // + 4 = 16 bytes, so after the type and time (5 bytes) a message may end at 5, 21 or 37.
    WorldSnapshotMessage snapshot;
    snapshot.mWorldTime = 12.5f;
    WorldSnapshotMessage::Entry first;
    first.mId = kId;
    first.mPosition.mX = 100250;
    first.mPosition.mZ = 200500;
    first.mPosition.mRotation = 3641;
    first.mStatus = 0x0D;
    first.mHealth = 255;
    first.mMana = 128;
    first.mStamina = 0;
    WorldSnapshotMessage::Entry second = first;
    second.mId = kOtherId;
    // The largest value 24 bits hold, to show that all three bytes of x are written and read.
    second.mPosition.mX = 0xFFFFFF;
    second.mStatus = 0x01;
    snapshot.mEntries = {first, second};
    // The time alone and whole entries are whole messages.
    cases.push_back(Layout("world snapshot", snapshot,
                           Wire()
                               .U8(18)
                               .F(kTwelveAndHalf)
                               .U32(kId)
                               .U24(100250)
                               .U24(200500)
                               .U16(3641)
                               .U8(0x0D)
                               .U8(255)
                               .U8(128)
                               .U8(0)
                               .U32(kOtherId)
                               .U8(0xFF)
                               .U8(0xFF)
                               .U8(0xFF)
                               .U24(200500)
                               .U16(3641)
                               .U8(0x01)
                               .U8(255)
                               .U8(128)
                               .U8(0),
                           {5, 21}));

    SpawnProjectileMessage projectile;
    projectile.mSource = kId;
    // With direction 0 the target is written in its undirected form, so the arrival time follows
    // the radius directly.
    projectile.mTarget = Area(Vector3(10.0f, 0.0f, -30.0f), 2.5f, 0.0f);
    projectile.mArrivalTime = 2.0f;
    projectile.mFile = "arrow.xml";
    cases.push_back(WithTarget(
        "spawn projectile at an area", projectile,
        Wire().U8(19).U32(kId).U8(TARGET_AREA).F(kTen).F(0).F(kMinusThirty).F(kTwoAndHalf).F(kTwo).S("arrow.xml")));

    EquipmentMessage equipment;
    equipment.mId = kId;
    // Empty places at the start, in the middle and near the end. An empty item still sends its
    // terminating zero, since the place in the sequence is what says which item it is; skipping
    // one would shift those behind it.
    const char* items[9] = {"", "boots1", "", "helm", "", "sword", "", "", "bow"};
    for (int i = 0; i < 9; ++i)
    {
        equipment.mItems[i] = items[i];
    }
    cases.push_back(
        Layout("equipment", equipment,
               Wire().U8(20).U32(kId).S("").S("boots1").S("").S("helm").S("").S("sword").S("").S("").S("bow")));
    // This case and the next share type 21 and differ in the width of the instance number: 2 bytes
    // here, 4 bytes there, so 11 bytes against 13. Widening one would make the two
    // indistinguishable by length.
    cases.push_back(
        Layout("terminate action", TerminateActionMessage{kId, kHash, 7}, Wire().U8(21).U32(kId).U32(kHash).U16(7)));
    cases.push_back(
        Layout("action ended", ActionEndedMessage{kId, kHash, 7}, Wire().U8(21).U32(kId).U32(kHash).U32(7)));
    cases.push_back(
        Layout("stop animation script", StopAnimationMessage{kId, kHash}, Wire().U8(22).U32(kId).U32(kHash)));
    cases.push_back(Layout("creature pools", CreaturePoolsMessage{kId, 100.0f, 50.0f, 0.0f, 1.0f, 255, 128, 0},
                           Wire().U8(23).U32(kId).F(kHundred).F(kFifty).F(0).F(kOne).U8(255).U8(128).U8(0)));
    // The team byte is left out for no team, so the message without it is
    // whole too.
    cases.push_back(Layout(
        "create object with a team", CreateObjectMessage{kObjectId, "gate.cmp", Vector3(10.0f, 2.0f, -30.0f), 0.5f, 1},
        Wire().U8(24).U32(kObjectId).S("gate.cmp").F(kTen).F(kTwo).F(kMinusThirty).F(kHalf).U8(1), {30}));
    // Team 255 stands for no team and is never written as a byte here, so this message is the
    // previous one without its last byte.
    cases.push_back(Layout("create object without a team",
                           CreateObjectMessage{kObjectId, "gate.cmp", Vector3(10.0f, 2.0f, -30.0f), 0.5f, 255},
                           Wire().U8(24).U32(kObjectId).S("gate.cmp").F(kTen).F(kTwo).F(kMinusThirty).F(kHalf)));
    cases.push_back(Typed("destroy object", PACKET_DESTROY_OBJECT, IdMessage{kObjectId}, Wire().U8(25).U32(kObjectId)));
    cases.push_back(Layout("system message", SystemMessage{0xFFFF0000, "%game.full%"},
                           Wire().U8(26).U8(0x00).U8(0x00).U8(0xFF).U8(0xFF).S("%game.full%")));
    cases.push_back(Typed("player joined", PACKET_PLAYER_JOINED, IdTextMessage{kId, "Ann joined"},
                          Wire().U8(27).U32(kId).S("Ann joined")));
    // Type 28 has two layouts: this one carries the id alone, the next adds a 32-bit set number.
    // Each needs its own message class.
    cases.push_back(
        Typed("weapon set toggle (client)", PACKET_CHANGE_WEAPON_SET, IdMessage{kId}, Wire().U8(28).U32(kId)));
    cases.push_back(Layout("weapon set (server)", WeaponSetMessage{kId, 1}, Wire().U8(28).U32(kId).U32(1)));
    cases.push_back(
        Typed("add option", PACKET_ADD_OPTION, TwoTextMessage{"leave", "Leave"}, Wire().U8(31).S("leave").S("Leave")));
    cases.push_back(Typed("remove option", PACKET_REMOVE_OPTION, TextMessage{"leave"}, Wire().U8(32).S("leave")));
    cases.push_back(Typed("option chosen", PACKET_OPTION_CHOSEN, TextMessage{"leave"}, Wire().U8(33).S("leave")));
    cases.push_back(Layout("add timer", AddTimerMessage{kId, "respawn", "%game.respawn%", 20.0f},
                           Wire().U8(34).U32(kId).S("respawn").S("%game.respawn%").F(kTwenty)));
    cases.push_back(
        Typed("remove timer", PACKET_REMOVE_TIMER, IdTextMessage{kId, "respawn"}, Wire().U8(35).U32(kId).S("respawn")));
    cases.push_back(
        Typed("add effect", PACKET_ADD_EFFECT, IdTextMessage{kId, "Stun"}, Wire().U8(36).U32(kId).S("Stun")));
    cases.push_back(
        Typed("remove effect", PACKET_REMOVE_EFFECT, IdTextMessage{kId, "Stun"}, Wire().U8(37).U32(kId).S("Stun")));
    // The reason is optional.
    cases.push_back(Layout("disconnect with a reason", DisconnectMessage{1, true, "command:returnToStartMenu"},
                           Wire().U8(38).U8(1).S("command:returnToStartMenu"), {2}));
    cases.push_back(Layout("disconnect without a reason", DisconnectMessage{0, false, ""}, Wire().U8(38).U8(0)));
    cases.push_back(Typed("stop character", PACKET_STOP_CHARACTER, IdMessage{kId}, Wire().U8(40).U32(kId)));
    cases.push_back(Typed("emote", PACKET_EMOTE, IdTextMessage{kId, "Wave"}, Wire().U8(41).U32(kId).S("Wave")));
    // Pairs run to the end: the id alone and whole pairs are whole messages.
    cases.push_back(Layout("set cooldown", SetCooldownMessage{kId, {{kHash, 2.5f}, {0x01020304, 0.0f}}},
                           Wire().U8(43).U32(kId).U32(kHash).F(kTwoAndHalf).U32(0x01020304).F(0), {5, 13}));
    // 10 s total, 5 s remaining: 10000 thousandths, 127 of 255.
    cases.push_back(Layout("action timer: cooldown", ActionTimerMessage::Cooldown(kId, kHash, 5.0f, 10.0f),
                           Wire().U8(45).U32(kId).U32(kHash).U8(0).U8(0x10).U8(0x27).U8(0x00).U8(127)));
    // Charges fill the same four bytes as a cooldown, but as two 16-bit numbers instead of a
    // 24-bit total and one byte remaining. The kind byte before them, 1 against 0, tells which way
    // to read them.
    ActionTimerMessage charges;
    charges.mId = kId;
    charges.mHash = kHash;
    charges.mKind = ActionTimerMessage::kCharges;
    charges.mFirst = 2;
    charges.mSecond = 3;
    cases.push_back(Layout("action timer: charges", charges, Wire().U8(45).U32(kId).U32(kHash).U8(1).U16(2).U16(3)));
    cases.push_back(Layout("interactivity", InteractivityMessage{kObjectId, 1}, Wire().U8(46).U32(kObjectId).U8(1)));
    cases.push_back(Typed("chat line", PACKET_CHAT_LINE, TextMessage{"/kick Bob"}, Wire().U8(47).S("/kick Bob")));
    cases.push_back(Layout("map ping", MapPingMessage{kId, Vector3(10.0f, 2.0f, -30.0f), 2},
                           Wire().U8(48).U32(kId).F(kTen).F(kTwo).F(kMinusThirty).U8(2)));
    // Written as plain bytes, so the 32-bit width and the low byte first are visible without the
    // Wire helper.
    cases.push_back(Layout("protocol version", ProtocolVersionMessage{6}, {49, 6, 0, 0, 0}));
    // The fields after the position are left alone, so the last four floats, 0, 0, 0 and 1, also
    // pin the defaults of the class.
    RecordedCameraMessage camera;
    camera.mTime = 1.0f;
    camera.mPosition = Vector3(10.0f, 2.0f, -30.0f);
    cases.push_back(Layout("recorded camera", camera,
                           Wire().U8(50).F(kOne).F(kTen).F(kTwo).F(kMinusThirty).F(0).F(0).F(0).F(kOne)));
    // Same fields as create object except for the team, which this layout lacks; here no shorter
    // form is accepted.
    cases.push_back(Layout("assign object id",
                           AssignObjectIdMessage{kObjectId, "gate.cmp", Vector3(10.0f, 2.0f, -30.0f), 0.5f},
                           Wire().U8(51).U32(kObjectId).S("gate.cmp").F(kTen).F(kTwo).F(kMinusThirty).F(kHalf)));
    cases.push_back(Layout("set action time", SetActionTimeMessage{kId, kHash, 1.5f},
                           Wire().U8(53).U32(kId).U32(kHash).F(kOneAndHalf)));
    cases.push_back(Typed("ignored", PACKET_IGNORED, TwoTextMessage{"a", "b"}, Wire().U8(54).S("a").S("b")));
    cases.push_back(Layout("base animation script", BaseAnimationScriptMessage{kId, "Idle", "IdleWounded"},
                           Wire().U8(55).U32(kId).S("Idle").S("IdleWounded")));
    cases.push_back(Typed("whisper", PACKET_WHISPER, IdTextMessage{kId, "Bob hi"}, Wire().U8(56).U32(kId).S("Bob hi")));
    cases.push_back(Layout("game mode header", GameModeHeader{30}, {128, 30}));
    return cases;
}

// The size is separate from the vector so that a case can be cut short. It must not exceed the
// number of bytes, as the pointer passed on carries no length of its own.
NetPacket Received(const std::vector<uint8_t>& bytes, unsigned size)
{
    NetPacket packet;
    packet.SetBytes(bytes.data(), size);
    return packet;
}
} // namespace

TEST(ProtocolMessages, EveryLayoutWritesItsGoldenBytesAndReadsThemBack)
{
    for (const GoldenCase& c : GoldenCases())
    {
        SCOPED_TRACE(c.mName);
        // The packet starts with another type and four bytes of old content. If Write appended
        // instead of starting over, these would stand in front of the message and the comparison
        // would fail.
        NetPacket written(99);
        written.WriteUInt32(0xFFFFFFFF);
        c.mWrite(written);
        EXPECT_EQ(BytesOf(written), c.mBytes) << "a writer starts the message afresh";

        // Reading starts from the golden bytes and not from the packet just written, so a fault in
        // Write does not hide or cause one in Read.
        NetPacket in = Received(c.mBytes, unsigned(c.mBytes.size()));
        NetPacket out;
        EXPECT_TRUE(c.mReadAndWrite(in, out));
        EXPECT_FALSE(in.HasError());
        EXPECT_TRUE(in.IsAtEnd()) << "the reader takes the whole message";
        EXPECT_EQ(BytesOf(out), c.mBytes) << "what was read writes the same bytes";
    }
}

TEST(ProtocolMessages, EveryPrefixOfAMessageIsRefusedUnlessItIsWholeItself)
{
    for (const GoldenCase& c : GoldenCases())
    {
        // Starts at 1 because a message has at least its type byte, and stops before the full
        // size, which the previous test covers.
        for (unsigned size = 1; size < c.mBytes.size(); ++size)
        {
            SCOPED_TRACE(c.mName + ", " + std::to_string(size) + " bytes");
            NetPacket in = Received(c.mBytes, size);
            NetPacket out;
            const bool whole =
                std::find(c.mWholePrefixes.begin(), c.mWholePrefixes.end(), size) != c.mWholePrefixes.end();
            // Checks acceptance in both directions: a cut inside a field must fail, and a listed
            // size must succeed. What is written to out is not compared here.
            EXPECT_EQ(c.mReadAndWrite(in, out), whole);
            // The packet's error flag must agree with the return value, so a caller may test
            // either one.
            EXPECT_EQ(in.HasError(), !whole);
        }
    }
}

// Each field is first set to the opposite of its default. If Read merely left an absent field
// alone, the old value would survive and the check would fail.
TEST(ProtocolMessages, ShortFormsReadTheirDefaults)
{
    // A client's target message without its flag means 1.
    const std::vector<uint8_t> target = Wire().U8(5).U32(kId).U32(0);
    NetPacket in = Received(target, unsigned(target.size()));
    SetTargetMessage message;
    message.mFlag = 0;
    // Stops the test on failure, since the fields of a refused message say nothing about defaults.
    ASSERT_TRUE(message.Read(in));
    EXPECT_EQ(message.mFlag, 1);

    const std::vector<uint8_t> object = Wire().U8(24).U32(kObjectId).S("a").F(0).F(0).F(0).F(0);
    NetPacket objectIn = Received(object, unsigned(object.size()));
    CreateObjectMessage created;
    created.mTeam = 3;
    ASSERT_TRUE(created.Read(objectIn));
    EXPECT_EQ(created.mTeam, 255) << "no team byte: no team";

    const std::vector<uint8_t> play = Wire().U8(6).U32(kId).U32(kHash).F(kOne).F(0).F(0).F(0).F(0);
    NetPacket playIn = Received(play, unsigned(play.size()));
    PlayAnimationScriptMessage played;
    played.mHasTarget = true;
    ASSERT_TRUE(played.Read(nullptr, playIn));
    EXPECT_FALSE(played.mHasTarget);
}

TEST(ProtocolMessages, ADestinationThatIsNotAFiniteNumberIsRefused)
{
    // Bit patterns of a quiet NaN, plus infinity and minus infinity.
    for (uint32_t bits : {0x7FC00000u, 0x7F800000u, 0xFF800000u})
    {
        // The message has its full length and the bad value sits in the middle coordinate, so the
        // refusal comes from the value and not from missing bytes.
        const std::vector<uint8_t> bytes = Wire().U8(3).U32(kId).F(kOne).F(bits).F(kOne).U8(1);
        NetPacket in = Received(bytes, unsigned(bytes.size()));
        SetDesiredPositionMessage message;
        EXPECT_FALSE(message.Read(in)) << std::hex << bits;
        EXPECT_TRUE(in.HasError());
        EXPECT_STREQ(message.mRefusal, "destination that is not a finite number");
    }
}

// From scales x, negated z and rotation plus pi by 1000, drops the fraction and clamps to 24, 24
// and 16 bits. Rotation 0 gives 3141.59, stored as 3141. The last case reaches 20000000 for x and
// z, above 16777215, and about 103141 for the rotation, above 65535, so all three stop at their
// maximum.
TEST(ProtocolMessages, PackedPositionsClampAndUnpackInThousandths)
{
    struct Case
    {
        Vector3 position;
        float rotation;
        uint32_t x;
        uint32_t z;
        uint16_t packedRotation;
    };
    const Case cases[] = {
        {Vector3(1.5f, 9.0f, -2.25f), 0.0f, 1500, 2250, 3141},
        // Outside what 24 bits hold x and z stop at their ends.
        {Vector3(-1.0f, 0.0f, 1.0f), -3.1415927f, 0, 0, 0},
        {Vector3(20000.0f, 0.0f, -20000.0f), 100.0f, 0xFFFFFF, 0xFFFFFF, 65535},
    };
    for (const Case& c : cases)
    {
        const PackedPosition packed = PackedPosition::From(c.position, c.rotation);
        EXPECT_EQ(packed.mX, c.x);
        EXPECT_EQ(packed.mZ, c.z);
        EXPECT_EQ(packed.mRotation, c.packedRotation);
    }
    // Unpacking undoes both the scale and the sign of z: 2250 comes back as -2.25.
    PackedPosition packed;
    packed.mX = 1500;
    packed.mZ = 2250;
    packed.mRotation = 3641;
    EXPECT_FLOAT_EQ(packed.GetX(), 1.5f);
    EXPECT_FLOAT_EQ(packed.GetZ(), -2.25f);
    // Dropping the fraction loses up to a thousandth, so the rotation is not exact: 3641 / 1000 -
    // pi is about 0.4994.
    EXPECT_NEAR(packed.GetRotation(), 0.5f, 0.001f);
}

// The remaining time is packed as a share of the total, from 0 to 255, so a total of zero must be
// caught before the division.
TEST(ProtocolMessages, ACooldownWithoutATotalGivesZeroBytes)
{
    struct Case
    {
        float remaining;
        float total;
        uint32_t packedTotal;
        uint8_t packedRemaining;
    };
    // A NaN total counts as zero and forces both numbers to 0, while a NaN remaining time spoils
    // only its own byte and leaves the total at 10000. More than the total stops at 255, less than
    // nothing at 0.
    const Case cases[] = {
        {0.0f, 0.0f, 0, 0},         {1.0f, 0.0f, 0, 0},       {NAN, 10.0f, 10000, 0},     {1.0f, NAN, 0, 0},
        {20.0f, 10.0f, 10000, 255}, {-1.0f, 10.0f, 10000, 0}, {10.0f, 10.0f, 10000, 255},
    };
    for (const Case& c : cases)
    {
        const ActionTimerMessage message = ActionTimerMessage::Cooldown(kId, kHash, c.remaining, c.total);
        EXPECT_EQ(message.mTotal, c.packedTotal) << c.remaining << " of " << c.total;
        EXPECT_EQ(message.mRemaining, c.packedRemaining) << c.remaining << " of " << c.total;
    }
}

// After the type and the time, a batch is a run of entries, each led by a size byte that counts
// the entry's own type byte. Here 5 covers type 12 plus a 4-byte id, and 3 covers type 47, the
// letter and its zero.
TEST(ProtocolMessages, ABatchHandsOnEachEntryWithTheBatchesSender)
{
    NetPlayer* sender = new NetPlayer();
    const std::vector<uint8_t> bytes = Wire().U8(57).F(kTwelveAndHalf).U8(5).U8(12).U32(kId).U8(3).U8(47).U8('h').U8(0);
    NetPacket batch = Received(bytes, unsigned(bytes.size()));
    batch.SetSender(sender);
    std::vector<std::vector<uint8_t>> entries;
    EXPECT_TRUE(SplitBatch(batch,
                           [&](NetPacket& entry)
                           {
                               EXPECT_EQ(entry.GetSender(), sender);
                               // The entry arrives with its type byte already passed, so a handler
                               // can go straight to the message's Read. BytesOf still returns the
                               // type byte.
                               EXPECT_EQ(entry.GetReadPosition(), 1u);
                               entries.push_back(BytesOf(entry));
                           }));
    // Both content and order are compared: entries are handed on in the order they stand in the
    // batch, without their size bytes.
    EXPECT_EQ(entries, (std::vector<std::vector<uint8_t>>{Wire().U8(12).U32(kId), {47, 'h', 0}}));

    // A batch of the time alone is valid and holds nothing.
    const std::vector<uint8_t> empty = Wire().U8(57).F(kOne);
    NetPacket emptyBatch = Received(empty, unsigned(empty.size()));
    EXPECT_TRUE(SplitBatch(emptyBatch, [](NetPacket&) { ADD_FAILURE() << "no entry"; }));
    // The player is given up with Release, not delete, and only after both batches have been
    // split.
    sender->Release();
}

// Splitting hands on entries as it goes, so those before the bad one have already been handled
// when the batch is refused; nothing takes them back. Entries after it are not looked at.
TEST(ProtocolMessages, AMalformedBatchIsRefusedFromTheBadEntryOn)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t handled;
        const char* refusal;
    };
    // The good entry is size 2 with bytes 9 and 1. In the third case the size claims 6 bytes where
    // 2 are left, in the fourth 1 where none is left. In the last case the nested batch comes
    // first, so the good entry behind it is not reached and the count stays 0.
    const Case cases[] = {
        {"no time", {57, 0, 0}, 0, "batch without its world time"},
        {"an entry of size 0", Wire().U8(57).F(kOne).U8(2).U8(9).U8(1).U8(0).U8(9), 1, "batch entry of size 0"},
        {"an entry past the end", Wire().U8(57).F(kOne).U8(2).U8(9).U8(1).U8(6).U8(9).U8(1), 1,
         "batch entry past the end of its batch"},
        {"a size without its entry", Wire().U8(57).F(kOne).U8(2).U8(9).U8(1).U8(1), 1,
         "batch entry past the end of its batch"},
        {"a batch inside the batch", Wire().U8(57).F(kOne).U8(5).U8(57).F(kOne).U8(2).U8(9).U8(1), 0,
         "batch inside a batch"},
    };
    for (const Case& c : cases)
    {
        NetPacket batch = Received(c.bytes, unsigned(c.bytes.size()));
        size_t handled = 0;
        // The reason is an optional output, left out in the test above. It starts as null so that
        // a refusal without a reason fails the comparison below.
        const char* refusal = nullptr;
        EXPECT_FALSE(SplitBatch(
            batch, [&](NetPacket&) { ++handled; }, &refusal))
            << c.name;
        EXPECT_TRUE(batch.HasError()) << c.name;
        EXPECT_EQ(handled, c.handled) << c.name;
        EXPECT_STREQ(refusal, c.refusal) << c.name;
    }
}
