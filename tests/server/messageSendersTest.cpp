/*
 * Checks the exact messages that the server's senders hand to the network layer. Each test sets up
 * creatures through the fixture, calls senders on mServer and inspects mNet.mSent, where
 * CapturingNetServer records the receiver, flags and bytes of every message in call order. A null
 * receiver stands for everyone. Expected bytes are spelled out with Wire in most tests, so a
 * change of field order or width shows up; the last test instead feeds the bytes to the message
 * readers to prove that both sides agree on the layout. Entries pile up in mNet.mSent until a test
 * clears it.
 */
#include "support/actionTestSupport.h"

#include "creatures/effect.h"
#include "creatures/team.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "support/wireBytes.h"
#include "util/crc32.h"
#include "world/compoundObject.h"

namespace
{
using MessageSenders = ActionFixture;

// Bit patterns of the 32-bit floats -1.0 and 1.5. Floats are compared as raw bits, so the
// expectation does not depend on the conversion under test.
constexpr uint32_t kMinusOne = 0xBF800000;
constexpr uint32_t kOneAndHalf = 0x3FC00000;

TEST_F(MessageSenders, CreateCreatureCarriesBothStatusHalvesAndThePlayersNameAndExperience)
{
    mCreature->mFileName = StringDuplicate("data/creatures/Templar.xml");
    mCreature->SetTeam(mWorld.GetTeam("Light"));
    // The coordinates have fractions and different signs so that scaling and order show in the
    // bytes: x 100.25 goes out as 100250 thousandths and z -200.5 as 200500. The height of 3 does
    // not appear in the message.
    mCreature->mPosition = Vector3(100.25f, 3.0f, -200.5f);
    mCreature->mRotation = 0.5f;
    mCreature->mActiveWeaponSet = 1;
    mCreature->mBaseAnimationState = 0;
    mCreature->mSilenced = 1;
    mCreature->mPoisoned = 1;
    // Half of the maximum of 100 gives 127, because 127.5 is cut down and not rounded up. The
    // empty stamina and the full mana cover both ends of the byte, 0 and 255.
    mCreature->mHealth.current = 50.0f;
    mCreature->mStamina.current = 0.0f;
    mCreature->mName = StringDuplicate("Ann");
    mCreature->mExperience = 1234;
    MakePlayer(mCreature);

    mServer.SendCreateCreature(mPlayer, mCreature);
    ASSERT_EQ(mNet.mSent.size(), 1u);
    EXPECT_EQ(mNet.mSent[0].player, mPlayer);
    // First half: alive, visible, silenced. Second half: alive, visible,
    // the half bit, poisoned, targetable. Health 50 of 100, full mana, no
    // stamina.
    EXPECT_EQ(mNet.mSent[0].bytes, std::vector<uint8_t>(Wire()
                                                            .U8(PACKET_CREATE_CREATURE)
                                                            .U32(mCreature->mWorldId.GetValue())
                                                            .S("data/creatures/Templar.xml")
                                                            .S("Light")
                                                            .U24(100250)
                                                            .U24(200500)
                                                            .U16(3641)
                                                            .U8(1)
                                                            .U32(kMinusOne)
                                                            .U8(0x25)
                                                            .U8(0xAD)
                                                            .U8(127)
                                                            .U8(255)
                                                            .U8(0)
                                                            .U8(1)
                                                            .S("Ann")
                                                            .U32(1234)));

    // A bot carries its name only, any other creature neither.
    struct Case
    {
        bool player;
        bool bot;
        uint8_t kind;
        const char* name;
    };
    // Name and experience stay set on the creature in both rows, so what is missing from the
    // message was left out by the sender. A bot keeps "Ann" but loses the experience of 1234, and
    // the other kind loses both.
    const Case cases[] = {{false, true, CreateCreatureMessage::kBot, "Ann"},
                          {false, false, CreateCreatureMessage::kOther, ""}};
    for (const Case& c : cases)
    {
        mCreature->mIsPlayer = c.player;
        mCreature->mIsBot = c.bot;
        mNet.mSent.clear();
        mServer.SendCreateCreature(nullptr, mCreature);
        ASSERT_EQ(mNet.mSent.size(), 1u);
        EXPECT_EQ(mNet.mSent[0].player, nullptr) << "no player: everyone";
        NetPacket in;
        in.SetBytes(mNet.mSent[0].bytes.data(), unsigned(mNet.mSent[0].bytes.size()));
        CreateCreatureMessage message;
        ASSERT_TRUE(message.Read(in));
        // A message that reads well but leaves bytes over would mean that the sender wrote fields
        // the reader does not expect for this kind.
        EXPECT_TRUE(in.IsAtEnd());
        EXPECT_EQ(message.mKind, c.kind);
        EXPECT_EQ(message.mName, c.name);
        EXPECT_EQ(message.mExperience, 0u);
    }
}

TEST_F(MessageSenders, OwnerMessagesGoToThePlayerAndToNobodyWithoutOne)
{
    // The whisper needs a second creature as its source. It has no player in either round; what
    // counts is whether the receiving creature has one.
    Creature* speaker = AddCreature();
    struct Case
    {
        const char* name;
        uint8_t type;
        std::function<void()> send;
    };
    // The sends are stored as functions so that the same calls can run twice, first while
    // mCreature has no player and again after MakePlayer. Each row names the packet type expected
    // as the first byte; cooldown and charges share one type.
    const std::vector<Case> cases = {
        {"cooldown", PACKET_ACTION_TIMER, [&] { mServer.SendActionCooldown(mSkill, 1.0f, 2.0f); }},
        {"charges", PACKET_ACTION_TIMER, [&] { mServer.SendActionCharges(mSkill, 1, 3); }},
        {"casting time", PACKET_SET_ACTION_TIME, [&] { mServer.SendActionCastingTime(mSkill, 1.5f); }},
        {"creature message", PACKET_SYSTEM_MESSAGE,
         [&] { mServer.SendCreatureMessage(mCreature, 0xFFFF0000, "%game.noMana%"); }},
        {"whisper", PACKET_WHISPER, [&] { mServer.SendWhisper(mCreature, speaker, "Ann hi"); }},
    };
    for (const Case& c : cases)
    {
        c.send();
        EXPECT_TRUE(mNet.mSent.empty()) << c.name << ": a creature without a player hears nothing";
        // Clearing here keeps one wrongly sent message from failing all the rows after it.
        mNet.mSent.clear();
    }
    // From here on mCreature belongs to mPlayer, so the same calls must each produce one message
    // for that player. This has to come after the first loop, which relies on there being no
    // owner.
    MakePlayer(mCreature);
    for (const Case& c : cases)
    {
        c.send();
        ASSERT_EQ(mNet.mSent.size(), 1u) << c.name;
        EXPECT_EQ(mNet.mSent[0].player, mPlayer) << c.name;
        EXPECT_EQ(mNet.mSent[0].bytes.at(0), c.type) << c.name;
        mNet.mSent.clear();
    }
}

TEST_F(MessageSenders, SkillButtonMessagesByteForByte)
{
    MakePlayer(mCreature);
    // The messages name the creature by its world id and the skill by the checksum of its name,
    // "Fireball", so no text is sent for the skill.
    const uint32_t id = mCreature->mWorldId.GetValue();
    const uint32_t hash = Crc32("Fireball");

    // Clearing a button with (0, 0) sends zeros, not a division by zero.
    mServer.SendActionCooldown(mSkill, 0.0f, 0.0f);
    mServer.SendActionCooldown(mSkill, 3.0f, 4.0f);
    mServer.SendActionCharges(mSkill, 2, 5);
    mServer.SendActionCastingTime(mSkill, 1.5f);
    ASSERT_EQ(mNet.mSent.size(), 4u);
    // Types 45 and 53 are followed by the creature id and the skill hash. In type 45 the next byte
    // tells what follows: 0 for a cooldown, 1 for charges.
    EXPECT_EQ(mNet.mSent[0].bytes, std::vector<uint8_t>(Wire().U8(45).U32(id).U32(hash).U8(0).U24(0).U8(0)));
    // The cooldown of 3 out of 4 seconds is sent as the total in thousandths, 4000, and the share
    // as a byte: 3/4 of 255 is 191.25, cut to 191.
    EXPECT_EQ(mNet.mSent[1].bytes, std::vector<uint8_t>(Wire().U8(45).U32(id).U32(hash).U8(0).U24(4000).U8(191)));
    // Charges are two 16-bit numbers in the order of the call, 2 and then 5.
    EXPECT_EQ(mNet.mSent[2].bytes, std::vector<uint8_t>(Wire().U8(45).U32(id).U32(hash).U8(1).U16(2).U16(5)));
    EXPECT_EQ(mNet.mSent[3].bytes, std::vector<uint8_t>(Wire().U8(53).U32(id).U32(hash).U32(kOneAndHalf)));
    // Sending the casting time also stores it on the action, so this call is more than a
    // notification.
    EXPECT_EQ(mSkill->mCastingTime, 1.5f);

    // The action keeps the casting time even when nobody is told.
    Creature* monster = AddCreature();
    // This action belongs to a creature without a player, which separates the stored value from
    // the message: nothing is sent, yet the time must change.
    TestAction* slam = AddPrototype(monster, "Slam");
    mNet.mSent.clear();
    mServer.SendActionCastingTime(slam, 2.0f);
    EXPECT_TRUE(mNet.mSent.empty());
    EXPECT_EQ(slam->mCastingTime, 2.0f);
}

TEST_F(MessageSenders, BroadcastsReachEveryoneWithTheCreaturesFields)
{
    Creature* speaker = AddCreature();
    const uint32_t id = mCreature->mWorldId.GetValue();
    mCreature->mPosition = Vector3(1.0f, 2.0f, -4.0f);
    mCreature->mRotation = 0.5f;
    // The pools are given values after the state is set. A dead creature with 10 health is odd on
    // purpose: the message has to copy the fields as they stand and not derive one from the other.
    mCreature->SetState(STATE_DEAD);
    mCreature->mHealth.current = 10.0f;
    mCreature->mStamina.current = 20.0f;
    mCreature->mMana.current = 30.0f;
    // An area target is described by a point and a radius, without a creature. All five numbers of
    // the projectile message can be traced to this setup and to the 14 passed in the call.
    ActionTarget area;
    area.mKind = TARGET_AREA;
    area.mPosition = Vector3(5.0f, 0.0f, -5.0f);
    area.mRadius = 2.0f;

    // The order of these eight calls fixes the indexes used below; a call added in between shifts
    // every later expectation.
    mServer.BroadcastTeamSay(speaker, "left");
    mServer.BroadcastSay(speaker, "hi");
    mServer.BroadcastMessage(0xFFFFFFFF, "%game.start%");
    mServer.SendCreatureState(mCreature);
    mServer.SendWeaponSet(mCreature, 1);
    mServer.BroadcastAddTimer(mCreature, "respawn", "%game.respawn%", 20.0f);
    mServer.SendRemoveTimer(mCreature, "respawn");
    mServer.SendProjectile(mCreature, area, 14.0f, "arrow.xml");
    ASSERT_EQ(mNet.mSent.size(), 8u);
    // The receiver and flags are the same for all eight, so they are checked once here and the
    // comparisons below deal with bytes alone.
    for (const CapturingNetServer::Sent& sent : mNet.mSent)
    {
        EXPECT_EQ(sent.player, nullptr);
        EXPECT_EQ(sent.flags, 8u);
    }
    const uint32_t speakerId = speaker->mWorldId.GetValue();
    EXPECT_EQ(mNet.mSent[0].bytes, std::vector<uint8_t>(Wire().U8(13).U32(speakerId).S("left")));
    EXPECT_EQ(mNet.mSent[1].bytes, std::vector<uint8_t>(Wire().U8(14).U32(speakerId).S("hi")));
    EXPECT_EQ(mNet.mSent[2].bytes, std::vector<uint8_t>(Wire().U8(26).U32(0xFFFFFFFF).S("%game.start%")));
    // Position 1, 2, -4; rotation 0.5; dead; health 10, stamina 20, mana 30.
    EXPECT_EQ(mNet.mSent[3].bytes, std::vector<uint8_t>(Wire()
                                                            .U8(17)
                                                            .U32(id)
                                                            .U32(0x3F800000)
                                                            .U32(0x40000000)
                                                            .U32(0xC0800000)
                                                            .U32(0x3F000000)
                                                            .U8(1)
                                                            .U32(0x41200000)
                                                            .U32(0x41A00000)
                                                            .U32(0x41F00000)));
    // The weapon set takes four bytes here, whereas the timer message after it ends in a float:
    // 0x41A00000 is 20.0.
    EXPECT_EQ(mNet.mSent[4].bytes, std::vector<uint8_t>(Wire().U8(28).U32(id).U32(1)));
    EXPECT_EQ(mNet.mSent[5].bytes,
              std::vector<uint8_t>(Wire().U8(34).U32(id).S("respawn").S("%game.respawn%").U32(0x41A00000)));
    EXPECT_EQ(mNet.mSent[6].bytes, std::vector<uint8_t>(Wire().U8(35).U32(id).S("respawn")));
    // After the target kind come the point 5, 0, -5, the radius 2 and the 14 from the call, all as
    // raw floats, and then the file name.
    EXPECT_EQ(mNet.mSent[7].bytes, std::vector<uint8_t>(Wire()
                                                            .U8(19)
                                                            .U32(id)
                                                            .U8(TARGET_AREA)
                                                            .U32(0x40A00000)
                                                            .U32(0)
                                                            .U32(0xC0A00000)
                                                            .U32(0x40000000)
                                                            .U32(0x41600000)
                                                            .S("arrow.xml")));
}

TEST_F(MessageSenders, OnePlayerMessagesAndTheDisconnect)
{
    MakePlayer(mCreature);
    const uint32_t id = mCreature->mWorldId.GetValue();
    mServer.SendPlayerMessage(mPlayer, 0xFFFF0000, "%game.denied%");
    mServer.SendOpenPopup(mPlayer, "leave", "Leave");
    mServer.SendClosePopup(mPlayer, "leave");
    // The ping carries the creature's id, the position given in the call and the last argument as
    // a single byte. The position is passed separately and need not be where the creature stands.
    mServer.SendMapPing(mPlayer, mCreature, Vector3(1.0f, 2.0f, -4.0f), 2);
    mServer.Kick(mPlayer, "%game.kicked%");
    mServer.SendDisconnect(mPlayer, true, nullptr);
    // A kick is never sent to everyone.
    mServer.Kick(nullptr, "%game.kicked%");
    // Seven calls were made but six messages are expected. If a null player meant everyone here,
    // as it does for other senders, the last kick would be a seventh.
    ASSERT_EQ(mNet.mSent.size(), 6u);
    for (const CapturingNetServer::Sent& sent : mNet.mSent)
    {
        EXPECT_EQ(sent.player, mPlayer);
    }
    EXPECT_EQ(mNet.mSent[0].bytes, std::vector<uint8_t>(Wire().U8(26).U32(0xFFFF0000).S("%game.denied%")));
    EXPECT_EQ(mNet.mSent[1].bytes, std::vector<uint8_t>(Wire().U8(31).S("leave").S("Leave")));
    EXPECT_EQ(mNet.mSent[2].bytes, std::vector<uint8_t>(Wire().U8(32).S("leave")));
    EXPECT_EQ(mNet.mSent[3].bytes,
              std::vector<uint8_t>(Wire().U8(48).U32(id).U32(0x3F800000).U32(0x40000000).U32(0xC0800000).U8(2)));
    // Kick and SendDisconnect share type 38. The byte after it is 0 in the kick, followed by the
    // reason, and 1 in the disconnect with true and a null text, where the message ends without
    // even an empty string.
    EXPECT_EQ(mNet.mSent[4].bytes, std::vector<uint8_t>(Wire().U8(38).U8(0).S("%game.kicked%")));
    EXPECT_EQ(mNet.mSent[5].bytes, std::vector<uint8_t>(Wire().U8(38).U8(1)));
}
} // namespace

namespace
{
// Reads one sent message with a layout's reader; true when it takes the
// whole message.
template <class M> bool ReadsWhole(const std::vector<uint8_t>& bytes, M& message)
{
    NetPacket in;
    in.SetBytes(bytes.data(), unsigned(bytes.size()));
    // Reading may succeed on the first part of a longer message, so the end is checked too. The
    // reader is left filled in for the caller to compare fields.
    return message.Read(in) && in.IsAtEnd();
}

TEST_F(MessageSenders, EverySendersBytesReadBackWithItsLayout)
{
    // The gate stands in for every message about an object that is not a creature. Release gives
    // up the test's own reference after the world has taken the object; the pointer is used until
    // the end of the test and relies on the world keeping it alive.
    auto* gate = new CompoundObject(&mWorld);
    gate->mFileName = StringDuplicate("gate.cmp");
    gate->mColorIndex = 1;
    mWorld.AddObject(gate);
    gate->Release();
    Creature* other = AddCreature();
    // Private messages (combat texts) go to a connected owner only.
    MakePlayer(mCreature);
    const uint32_t id = mCreature->mWorldId.GetValue();
    const uint32_t gateId = gate->mWorldId.GetValue();
    // Two rows below capture this pointer, so the test holds its reference until all rows have run
    // and releases it on the last line.
    auto* effect = new KnockdownEffect(mCreature, nullptr);
    ActionTarget onOther;
    onOther.mKind = TARGET_ENEMY;
    onOther.mCreature = other;

    // A row pairs one sender with a check that reads its bytes through the matching message type
    // and compares the fields that identify it. The readers return a bool, so a failure is
    // reported under the row's name.
    struct Case
    {
        const char* name;
        std::function<void()> send;
        std::function<bool(const std::vector<uint8_t>&)> read;
    };
    const std::vector<Case> cases = {
        {"set target", [&] { mServer.SendSetTarget(mCreature, other, true); },
         [&](const std::vector<uint8_t>& b)
         {
             SetTargetMessage m;
             return ReadsWhole(b, m) && m.mId == id && m.mTarget == other->mWorldId.GetValue() && m.mFlag == 1;
         }},
        {"destroy creature", [&] { mServer.SendDestroyCreature(nullptr, mCreature); },
         [&](const std::vector<uint8_t>& b)
         {
             // The same plain id layout serves for destroying creatures and objects; this row does
             // not look at the type byte.
             IdMessage m;
             return ReadsWhole(b, m) && m.mId == id;
         }},
        {"object animation", [&] { mServer.SendCompoundObjectAnimation(nullptr, gate, 0xABCD, 2.0f); },
         [&](const std::vector<uint8_t>& b)
         {
             ObjectAnimationMessage m;
             return ReadsWhole(b, m) && m.mId == gateId && m.mHash == 0xABCD && m.mTimeOffset == 2.0f;
         }},
        {"stop animation script", [&] { mServer.SendStopAnimationScript(nullptr, mCreature, "Wave"); },
         [&](const std::vector<uint8_t>& b)
         {
             // The script is passed by name but travels as its checksum. The object version below
             // is given a hash directly and uses the same layout.
             StopAnimationMessage m;
             return ReadsWhole(b, m) && m.mId == id && m.mHash == Crc32("Wave");
         }},
        {"stop object animation", [&] { mServer.SendStopObjectAnimation(nullptr, gate, 0xABCD); },
         [&](const std::vector<uint8_t>& b)
         {
             StopAnimationMessage m;
             return ReadsWhole(b, m) && m.mId == gateId && m.mHash == 0xABCD;
         }},
        {"create object", [&] { mServer.SendCreateObject(nullptr, gate); },
         [&](const std::vector<uint8_t>& b)
         {
             CreateObjectMessage m;
             // The gate's mColorIndex of 1 comes back as mTeam.
             return ReadsWhole(b, m) && m.mId == gateId && m.mFile == "gate.cmp" && m.mTeam == 1;
         }},
        {"destroy object", [&] { mServer.SendDestroyObject(nullptr, gate); },
         [&](const std::vector<uint8_t>& b)
         {
             IdMessage m;
             return ReadsWhole(b, m) && m.mId == gateId;
         }},
        {"interactivity", [&] { mServer.SendInteractivity(nullptr, gate, true); },
         [&](const std::vector<uint8_t>& b)
         {
             InteractivityMessage m;
             return ReadsWhole(b, m) && m.mId == gateId && m.mInteractive == 1;
         }},
        {"assign object id", [&] { mServer.SendAssignObjectId(nullptr, gate); },
         [&](const std::vector<uint8_t>& b)
         {
             AssignObjectIdMessage m;
             return ReadsWhole(b, m) && m.mId == gateId && m.mFile == "gate.cmp";
         }},
        {"start action", [&] { mServer.SendStartAction(mCreature, mSkill, onOther); },
         [&](const std::vector<uint8_t>& b)
         {
             StartActionMessage m;
             return ReadsWhole(b, m) && m.mId == id && m.mHash == Crc32("Fireball") &&
                    m.mTargetId == other->mWorldId.GetValue();
         }},
        {"action ended", [&] { mServer.SendActionEnded(mCreature, mSkill); },
         [&](const std::vector<uint8_t>& b)
         {
             ActionEndedMessage m;
             return ReadsWhole(b, m) && m.mId == id && m.mHash == Crc32("Fireball");
         }},
        {"remaining cooldown", [&] { mServer.SendRemainingCooldown(mSkill, 4.0f); },
         [&](const std::vector<uint8_t>& b)
         {
             // A single cooldown still uses the layout for a list, so exactly one pair is
             // expected.
             SetCooldownMessage m;
             return ReadsWhole(b, m) && m.mId == id && m.mPairs.size() == 1 && m.mPairs[0].mHash == Crc32("Fireball") &&
                    m.mPairs[0].mCooldown == 4.0f;
         }},
        {"creature pools", [&] { mServer.SendCreaturePools(nullptr, mCreature); },
         [&](const std::vector<uint8_t>& b)
         {
             CreaturePoolsMessage m;
             return ReadsWhole(b, m) && m.mId == id && m.mMaxHealth == mCreature->mHealth.maximum;
         }},
        {"combat text", [&] { mServer.SendCombatText(mCreature, other, 1, "Blocked", false); },
         [&](const std::vector<uint8_t>& b)
         {
             // The id in the message is that of the second creature passed, while the message
             // itself needs the first one to have a player, which is why mCreature was given one
             // above.
             CombatTextMessage m;
             return ReadsWhole(b, m) && m.mId == other->mWorldId.GetValue() && m.mWord == "Blocked";
         }},
        {"add effect", [&] { mServer.SendAddEffect(mCreature, effect); },
         [&](const std::vector<uint8_t>& b)
         {
             // Adding and removing an effect share this layout, so reading alone could not tell
             // them apart; the first byte is compared as well.
             IdTextMessage m;
             return b[0] == PACKET_ADD_EFFECT && ReadsWhole(b, m) && m.mId == id && m.mText == "Knockdown";
         }},
        {"remove effect", [&] { mServer.SendRemoveEffect(mCreature, effect); },
         [&](const std::vector<uint8_t>& b)
         {
             IdTextMessage m;
             return b[0] == PACKET_REMOVE_EFFECT && ReadsWhole(b, m) && m.mId == id;
         }},
        {"base animation script", [&] { mServer.SendBaseAnimationScript(mCreature, "Move", "Run"); },
         [&](const std::vector<uint8_t>& b)
         {
             BaseAnimationScriptMessage m;
             return ReadsWhole(b, m) && m.mId == id && m.mWhich == "Move" && m.mScript == "Run";
         }},
        {"equipment", [&] { mServer.SendEquipment(mCreature); },
         [&](const std::vector<uint8_t>& b)
         {
             EquipmentMessage m;
             return ReadsWhole(b, m) && m.mId == id;
         }},
        {"world snapshot", [&] { mServer.SendWorldSnapshot(); },
         [&](const std::vector<uint8_t>& b)
         {
             // mCreature, the other creature and the gate have all been set up, yet two entries
             // are expected, with mCreature first. Another creature added to this test may change
             // that count.
             WorldSnapshotMessage m;
             return ReadsWhole(b, m) && m.mEntries.size() == 2 && m.mEntries[0].mId == id;
         }},
    };
    for (const Case& c : cases)
    {
        // Clearing before each row makes index 0 the message of this row, and the count of one
        // also rules out a sender that emits something extra.
        mNet.mSent.clear();
        c.send();
        ASSERT_EQ(mNet.mSent.size(), 1u) << c.name;
        EXPECT_TRUE(c.read(mNet.mSent[0].bytes)) << c.name;
    }
    effect->Release();
}
} // namespace
