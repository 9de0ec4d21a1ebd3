/*
 * Turns changes in the game world into protocol messages: each sender fills the one shared send
 * packet and hands it to Send or Broadcast before another message is started. Broadcast collects
 * small messages in a merge packet, and anything that goes out on its own flushes that packet
 * first, which keeps the reliable messages in order. World snapshots take a separate path straight
 * to the endpoint, with positions, rotations and pools packed into small integers and the status
 * conditions split over two alternating halves. Without an endpoint, messages are built and then
 * dropped.
 */
#include "server/server.h"

#include "app/settings.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "platform/net/netPlayer.h"
#include "platform/net/netServerInterface.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "util/crc32.h"
#include "util/log.h"
#include "util/mathHelpers.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/world.h"

#include <cmath>
#include <cstdlib>

namespace
{
constexpr float kPi = 3.1415927f;
} // namespace

// A value of 12.5 becomes 12500, and the field tops out at 16777.215. The limit 0x00FFFFFF is
// exact in a float, so the clamp cannot round up into a 25th bit.
int32_t PackPositionComponent(float value)
{
    return int32_t(ClampToUnsigned(value * 1000.0f, float(0x00FFFFFF)));
}

// Adding pi moves a rotation from -pi..pi to 0..2 pi, so a rotation of pi packs to about 6283.
// Rotations below -pi end at 0, so the caller has to keep them in range.
uint16_t PackRotation(float rotation)
{
    return uint16_t(ClampToUnsigned((rotation + kPi) * 1000.0f, 65535.0f));
}

uint8_t PackFraction(float current, float maximum)
{
    // Written as a negated comparison so that a NaN maximum is caught along with zero and negative
    // ones, before the division. With a valid maximum, 40 of 200 gives 51.
    if (!(maximum > 0.0f))
    {
        return 0;
    }
    return uint8_t(ClampToUnsigned(current / maximum * 255.0f, 255.0f));
}

std::atomic<bool> gServerRestartRequested{false};

bool SenderSet::Contains(const NetPlayer* player) const
{
    return player != nullptr && mSerials.Contains(player->GetSerial());
}

// A serial is stored at most once, however often the same connection is added; null is ignored.
void SenderSet::Add(const NetPlayer* player)
{
    if (player != nullptr && !Contains(player))
    {
        mSerials.Add(player->GetSerial());
    }
}

void SenderSet::Remove(const NetPlayer* player)
{
    if (player != nullptr)
    {
        mSerials.Remove(player->GetSerial());
    }
}

// Starts without world, endpoint or request queue. Broadcast and Send test for these, so a sender
// called this early does no harm beyond losing its message.
Server::Server()
    : mWorld(nullptr), mNet(nullptr), mMasterRequests(nullptr), mStarted(false), mNewGameRequested(false),
      mStopRequested(false), mServerId(0xFFFFFFFF), mMaxPlayers(32), mUseBotsUpTo(0), mMinExperience(0),
      mMaxExperience(0), mMinRating(0), mMaxRating(0), mSnapshotParity(0), mBotHandicap(0), mPort(3170),
      mPortOverride(-1), mGameId(0), mSendLog(false), mCoOp(false), mSnapshotAccumulator(0.0f),
      mLastUpdateSeconds(0.0f), mLastMasterUpdate(0.0), mFirstUpdate(true), mNextRecordSerial(0), mBotTimer(0.0f),
      mTickNumber(0), mClientLogSecond(-1), mClientLogCount(0)
{
    // The administrator password lives with the server's operator, never
    // in the program: without one, nobody gets administrator rights.
    SetAdminPassword(getenv("MIRELUNE_ADMIN_PASSWORD"));
}

Server::~Server()
{
    // A server dropped with a game still loaded must not leave creatures
    // pointing at deleted records. The world may be gone already (its owner
    // is not this server then), so only the creatures the records hold a
    // reference on are reached.
    for (PlayerRecord* record : mPlayers)
    {
        if (record->mCreature != nullptr)
        {
            // The back pointer is cleared before Release, because giving up this reference may be
            // what destroys the creature.
            record->mCreature->mPlayer = nullptr;
            record->mCreature->Release();
            record->mCreature = nullptr;
        }
        if (record->mPlayer != nullptr)
        {
            // The connection object is not deleted here and can outlive the record, so it must not
            // keep its user pointer, which SendInteractivity reads as a Creature.
            record->mPlayer->SetUserPointer(nullptr);
        }
        delete record;
    }
    mPlayers.Clear();
    // Only the pointers are dropped: records are deleted through mPlayers alone.
    mPendingCheckouts.Clear();
    for (Creature* bot : mBots)
    {
        bot->Release();
    }
    mBots.Clear();
}

// Discards whatever the shared packet held, so the previous message must already have been sent or
// copied into the batch.
void Server::StartPacket(unsigned char type)
{
    mSendPacket.Reset(type);
}

// A packet of size 1 holds its type byte and nothing else, which is how Broadcast and
// FlushMergePacket recognise an empty batch. The type 0 is a placeholder until Broadcast starts a
// real one.
void Server::ResetMergePacket()
{
    mMergePacket.Reset(0);
}

// The batch is emptied even when there is no endpoint to send it to, so it cannot pile up.
void Server::FlushMergePacket()
{
    if (mMergePacket.GetSize() > 1)
    {
        if (mNet != nullptr)
        {
            mNet->Send(nullptr, mMergePacket, kSendReliable, 0);
        }
    }
    ResetMergePacket();
}

void Server::Broadcast(NetPacket* packet)
{
    if (gSettings.mUsePacketMerging && packet->GetSize() <= kMaxMergedMessageSize && mWorld != nullptr)
    {
        // A batch stays one modest datagram's worth: a flood of small
        // messages then goes out in many batches, never in one that grows
        // without end.
        if (mMergePacket.GetSize() + 1 + packet->GetSize() > kMaxMergeBatchSize)
        {
            // The extra 1 in the test is the length byte. A batch of 4000 bytes still takes a
            // message of 95 (4096 in all), while one of 96 sends the batch first and opens the
            // next.
            FlushMergePacket();
        }
        // Only the first message of a batch writes the header, so the whole batch carries the
        // world time at which it was begun.
        if (mMergePacket.GetSize() == 1)
        {
            mMergePacket.Reset(PACKET_BATCH);
            mMergePacket.WriteFloat(float(mWorld->mTime));
        }
        const unsigned char* bytes = packet->GetMessageBytes();
        // The length goes out as one byte, so kMaxMergedMessageSize must not exceed 255, or the
        // reader would lose its place in the batch.
        mMergePacket.WriteUInt8(uint8_t(packet->GetSize()));
        mMergePacket.WriteData(bytes, packet->GetSize());
        return;
    }
    // Reached by large messages, with merging off or without a world. Earlier small messages may
    // still be waiting, also when the setting was just switched off, and have to leave first.
    FlushMergePacket();
    if (mNet != nullptr)
    {
        mNet->Send(nullptr, *packet, kSendReliable, 0);
    }
}

void Server::Send(NetPlayer* player, NetPacket* packet)
{
    if (player == nullptr)
    {
        Broadcast(packet);
        return;
    }
    FlushMergePacket();
    if (mNet != nullptr)
    {
        mNet->Send(player, *packet, kSendReliable, 0);
    }
}

// Bits are only added to the status, so the caller must initialise it, to 0x00 or 0x08. Bits 0 to
// 2 mean the same in both halves; bits 4 to 7 depend on bit 3. A living, visible, stunned creature
// whose base animation state is not 1 gives 0xF5 in the first half; a poisoned one, otherwise
// unaffected and not targetable, gives 0x2D in the second.
void Server::WriteCreatureStatus(Creature* creature, uint8_t* status, uint8_t* health, uint8_t* mana, uint8_t* stamina)
{
    *health = PackFraction(creature->mHealth.current, creature->mHealth.maximum);
    *mana = PackFraction(creature->mMana.current, creature->mMana.maximum);
    *stamina = PackFraction(creature->mStamina.current, creature->mStamina.maximum);

    // A removed time of -1 marks a creature still in the world. For a dead or removed one health
    // is forced to 0, whatever its pool still holds.
    if (creature->mState != STATE_DEAD && creature->mRemovedTime == -1.0f)
    {
        *status |= 0x01;
    }
    else
    {
        *health = 0;
    }
    if (creature->mBaseAnimationState == 1)
    {
        *status |= 0x02;
    }
    if (creature->mInvisible == 0)
    {
        *status |= 0x04;
    }
    const bool stunned = creature->mIncapacitated > 0;
    // Being incapacitated counts as all four conditions of this half at once; the second half does
    // not look at it.
    if ((*status & 0x08) == 0)
    {
        if (creature->mImmobilized > 0 || stunned)
            *status |= 0x10;
        if (creature->mSilenced > 0 || stunned)
            *status |= 0x20;
        if (creature->mExhausted > 0 || stunned)
            *status |= 0x40;
        if (creature->mDisarmed > 0 || stunned)
            *status |= 0x80;
    }
    else
    {
        if (creature->mBlinded > 0)
            *status |= 0x10;
        if (creature->mPoisoned > 0)
            *status |= 0x20;
        if (creature->mBleeding > 0)
            *status |= 0x40;
        if (creature->mTargetable)
            *status |= 0x80;
    }
}

void Server::SendSetTarget(Creature* creature, Creature* target, bool attack)
{
    StartPacket(PACKET_SET_TARGET);
    mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
    // World id 0 stands for having no target.
    mSendPacket.WriteUInt32(target != nullptr ? target->mWorldId.GetValue() : 0);
    mSendPacket.WriteUInt8(attack ? 1 : 0);
    Broadcast(&mSendPacket);
}

void Server::SendDestroyCreature(NetPlayer* player, Creature* creature)
{
    StartPacket(PACKET_DESTROY_CREATURE);
    mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
    Send(player, &mSendPacket);
}

void Server::SendCompoundObjectAnimation(NetPlayer* player, CompoundObject* object, unsigned scriptHash,
                                         float startTime)
{
    StartPacket(PACKET_PLAY_ANIMATION_SCRIPT);
    mSendPacket.WriteUInt32(object->mWorldId.GetValue());
    mSendPacket.WriteUInt32(scriptHash);
    mSendPacket.WriteFloat(startTime);
    Send(player, &mSendPacket);
}

// The script travels as the CRC-32 of its name; a null name is hashed as an empty text.
void Server::SendStopAnimationScript(NetPlayer* player, Creature* creature, const char* name)
{
    StartPacket(PACKET_STOP_ANIMATION_SCRIPT);
    mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
    mSendPacket.WriteUInt32(Crc32(name != nullptr ? name : ""));
    Send(player, &mSendPacket);
}

// Shares its message type and layout with the creature version, except that the caller supplies
// the hash.
void Server::SendStopObjectAnimation(NetPlayer* player, CompoundObject* object, unsigned scriptHash)
{
    StartPacket(PACKET_STOP_ANIMATION_SCRIPT);
    mSendPacket.WriteUInt32(object->mWorldId.GetValue());
    mSendPacket.WriteUInt32(scriptHash);
    Send(player, &mSendPacket);
}

void Server::SendCreateObject(NetPlayer* player, CompoundObject* object)
{
    StartPacket(PACKET_CREATE_OBJECT);
    mSendPacket.WriteUInt32(object->mWorldId.GetValue());
    mSendPacket.WriteString(object->mFileName != nullptr ? object->mFileName : "");
    mSendPacket.WriteVector3(object->mPosition);
    mSendPacket.WriteFloat(object->mRotation.y);
    // The colour byte is left out for index 255, so the message ends after the rotation and a
    // reader must tell the two forms apart by length.
    if (object->mColorIndex != 255)
    {
        mSendPacket.WriteUInt8(object->mColorIndex);
    }
    Send(player, &mSendPacket);
}

void Server::BroadcastCreateObject(CompoundObject* object)
{
    SendCreateObject(nullptr, object);
}

void Server::SendDestroyObject(NetPlayer* player, WorldObject* object)
{
    StartPacket(PACKET_DESTROY_OBJECT);
    mSendPacket.WriteUInt32(object->mWorldId.GetValue());
    Send(player, &mSendPacket);
}

void Server::BroadcastDestroyObject(WorldObject* object)
{
    SendDestroyObject(nullptr, object);
}

void Server::SendInteractivity(NetPlayer* player, CompoundObject* object, bool interactive)
{
    StartPacket(PACKET_SET_INTERACTIVITY);
    mSendPacket.WriteUInt32(object->mWorldId.GetValue());
    mSendPacket.WriteUInt8(interactive ? 1 : 0);
    Send(player, &mSendPacket);
    if (interactive)
    {
        return;
    }
    // A creature cannot keep aiming at an object it may no longer use.
    if (player != nullptr)
    {
        // The user pointer is a void pointer, so it has to be stored as a Creature for this cast
        // to hold; it is null while the connection has no creature.
        Creature* creature = static_cast<Creature*>(player->GetUserPointer());
        if (creature != nullptr && creature->mTarget.Get() == object)
        {
            creature->SetTarget(nullptr, true);
        }
    }
    else if (mWorld != nullptr)
    {
        // With everyone addressed, all creatures are checked, those without a player included.
        for (Creature* creature : mWorld->mCreatures)
        {
            if (creature->mTarget.Get() == object)
            {
                creature->SetTarget(nullptr, true);
            }
        }
    }
}

void Server::SendAssignObjectId(NetPlayer* player, CompoundObject* object)
{
    StartPacket(PACKET_ASSIGN_OBJECT_ID);
    mSendPacket.WriteUInt32(object->mWorldId.GetValue());
    mSendPacket.WriteString(object->mFileName != nullptr ? object->mFileName : "");
    mSendPacket.WriteVector3(object->mPosition);
    mSendPacket.WriteFloat(object->mRotation.y);
    Send(player, &mSendPacket);
}

// The creature takes precedence over the team name. One without a player record, such as a bot,
// does not count: the call then goes on to the team, or to everyone when no team is named.
void Server::SetInteractivity(CompoundObject* object, bool interactive, Creature* creature, const char* teamName)
{
    if (object == nullptr)
    {
        LogError("SetInteractivity called without a compoundObjcet");
        return;
    }
    // A record without its connection has nobody to tell; sending to a
    // null player would tell everyone.
    if (creature != nullptr && creature->mPlayer != nullptr)
    {
        if (creature->mPlayer->mPlayer != nullptr)
        {
            SendInteractivity(creature->mPlayer->mPlayer, object, interactive);
        }
        return;
    }
    if (teamName != nullptr)
    {
        if (mWorld == nullptr)
        {
            return;
        }
        for (Creature* member : mWorld->mCreatures)
        {
            if (member->mPlayer != nullptr && member->mPlayer->mPlayer != nullptr && member->mTeam != nullptr &&
                String::TextEqualsNoCase(member->mTeam->GetName(), teamName))
            {
                SendInteractivity(member->mPlayer->mPlayer, object, interactive);
            }
        }
        return;
    }
    SendInteractivity(nullptr, object, interactive);
}

void Server::SendWorldSnapshot()
{
    if (mWorld == nullptr)
    {
        return;
    }
    mSnapshotParity += 1;
    if (mSnapshotParity == 2)
    {
        mSnapshotParity = 0;
    }
    StartPacket(PACKET_WORLD_SNAPSHOT);
    mSendPacket.WriteFloat(float(mWorld->mTime));
    // The first snapshot carries half 1, the next half 0, so a client needs two in a row for all
    // conditions.
    const int half = mSnapshotParity != 0 ? 1 : 0;
    for (Creature* creature : mWorld->mCreatures)
    {
        if (creature->mRemovedTime != -1.0f)
        {
            continue;
        }
        int32_t x = PackPositionComponent(creature->mPosition.x);
        // The packed field is unsigned, so z is negated: -12.5 is sent as 12500, while a positive
        // z is clamped to 0.
        int32_t z = PackPositionComponent(-creature->mPosition.z);
        uint16_t rotation = PackRotation(creature->mRotation);
        uint8_t status = half != 0 ? 0x08 : 0x00;
        uint8_t pools[3];
        WriteCreatureStatus(creature, &status, &pools[0], &pools[1], &pools[2]);

        CreatureSnapshot& cache = creature->mSnapshotCache;
        // Only inanimate creatures are skipped when unchanged. The status is remembered per half
        // because bit 3 alone makes the two differ; an object at rest is therefore written once
        // for each half and then left out until something changes.
        if (creature->mInanimate && cache.mPackedX == x && cache.mPackedZ == z && cache.mPackedRotation == rotation &&
            cache.mStatus[half] == status && cache.mPools[0] == pools[0] && cache.mPools[1] == pools[1] &&
            cache.mPools[2] == pools[2])
        {
            continue;
        }
        // Each entry takes 16 bytes, so 100 creatures make 1600. The order and widths are the
        // protocol's and must match what the client reads.
        mSendPacket.WriteUInt32(creature->mWorldId.GetValue());
        mSendPacket.WriteUInt24(uint32_t(x));
        mSendPacket.WriteUInt24(uint32_t(z));
        mSendPacket.WriteUInt16(rotation);
        mSendPacket.WriteUInt8(status);
        mSendPacket.WriteUInt8(pools[0]);
        mSendPacket.WriteUInt8(pools[1]);
        mSendPacket.WriteUInt8(pools[2]);

        cache.mPackedX = x;
        cache.mPackedZ = z;
        cache.mPackedRotation = rotation;
        cache.mStatus[half] = status;
        cache.mPools[0] = pools[0];
        cache.mPools[1] = pools[1];
        cache.mPools[2] = pools[2];
        cache.mPosition = creature->mPosition;
        cache.mTime = float(mWorld->mTime);
    }
    if (mNet != nullptr)
    {
        // Bypasses Broadcast and does not flush the batch, so merged messages still waiting leave
        // after this snapshot.
        mNet->Send(nullptr, mSendPacket, kSendSnapshot, 0);
    }
}
