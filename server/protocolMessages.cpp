/*
 * Turns messages of the game protocol into packet bytes and back. Write resets the packet to the
 * message's type and appends the fields; Read expects the packet to stand just past the type byte
 * and takes the fields in the same order. Nothing in the bytes names a field, so the two must
 * change together. Most reads run on unchecked and the packet's error state is tested at the end,
 * so a message's fields count only when Read returns true. SplitBatch cuts a batch into single
 * packets that such readers can take.
 */
#include "server/protocolMessages.h"

#include "platform/net/netPacket.h"
#include "server/packetType.h"
#include "server/server.h"
#include "util/mathHelpers.h"

#include <cmath>

namespace
{
constexpr float kPi = 3.1415927f;

// One test after the last field stands for all the reads before it, which relies on the packet
// keeping an error once it is set.
bool Done(NetPacket& packet)
{
    return !packet.HasError();
}

void ReadText(NetPacket& packet, std::string& out)
{
    // The text is assigned to a std::string, so the message keeps its own copy after the packet is
    // reused.
    out = packet.ReadString();
}
} // namespace

// The type is a parameter because several messages consist of an id alone, such as
// PACKET_DESTROY_CREATURE and PACKET_DESTROY_OBJECT. Read does not look at the type, so the caller
// has to choose the right message class by it.
void IdMessage::Write(NetPacket& packet, unsigned char type) const
{
    packet.Reset(type);
    packet.WriteUInt32(mId);
}

bool IdMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    return Done(packet);
}

void IdTextMessage::Write(NetPacket& packet, unsigned char type) const
{
    packet.Reset(type);
    packet.WriteUInt32(mId);
    // Passing c_str means that a text with a zero inside is sent only up to that zero.
    packet.WriteString(mText.c_str());
}

bool IdTextMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    ReadText(packet, mText);
    return Done(packet);
}

// Serves the types whose payload is one text, such as PACKET_LOAD_LEVEL and PACKET_CHAT_LINE.
void TextMessage::Write(NetPacket& packet, unsigned char type) const
{
    packet.Reset(type);
    packet.WriteString(mText.c_str());
}

bool TextMessage::Read(NetPacket& packet)
{
    ReadText(packet, mText);
    return Done(packet);
}

// Fits PACKET_ADD_OPTION, where the key comes first and the shown text second; swapping them would
// still read without an error.
void TwoTextMessage::Write(NetPacket& packet, unsigned char type) const
{
    packet.Reset(type);
    packet.WriteString(mFirst.c_str());
    packet.WriteString(mSecond.c_str());
}

bool TwoTextMessage::Read(NetPacket& packet)
{
    ReadText(packet, mFirst);
    ReadText(packet, mSecond);
    return Done(packet);
}

void StopAnimationMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_STOP_ANIMATION_SCRIPT);
    packet.WriteUInt32(mId);
    packet.WriteUInt32(mHash);
}

bool StopAnimationMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mHash = packet.ReadUInt32();
    return Done(packet);
}

// Keeps x, z and the rotation; y is dropped, so a receiver has to get the height elsewhere. z is
// negated before packing because the packed number is unsigned, and GetZ negates it back.
PackedPosition PackedPosition::From(const Vector3& position, float rotation)
{
    PackedPosition packed;
    packed.mX = uint32_t(PackPositionComponent(position.x));
    packed.mZ = uint32_t(PackPositionComponent(-position.z));
    packed.mRotation = PackRotation(rotation);
    return packed;
}

float PackedPosition::GetX() const
{
    // One step is a thousandth: 12345 gives 12.345. Write sends 24 bits, so the largest value that
    // survives the wire is 16777215, about 16777.2.
    return float(mX) * 0.001f;
}

float PackedPosition::GetZ() const
{
    // The conversion to float comes before the minus, since negating an unsigned number would wrap
    // round instead of going below zero. 7500 gives -7.5.
    return -float(mZ) * 0.001f;
}

float PackedPosition::GetRotation() const
{
    // The stored number counts thousandths of a radian up from -pi: 0 gives -pi, 3142 gives about
    // 0 and 6283 gives almost pi, so a full turn fits well inside 16 bits.
    return float(mRotation) * 0.001f - kPi;
}

void PackedPosition::Write(NetPacket& packet) const
{
    // Takes 3 + 3 + 2 = 8 bytes, where a full vector and a float rotation would take 16.
    packet.WriteUInt24(mX);
    packet.WriteUInt24(mZ);
    packet.WriteUInt16(mRotation);
}

void PackedPosition::Read(NetPacket& packet)
{
    mX = packet.ReadUInt24();
    mZ = packet.ReadUInt24();
    mRotation = packet.ReadUInt16();
}

void CreateCreatureMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_CREATE_CREATURE);
    packet.WriteUInt32(mId);
    packet.WriteString(mFile.c_str());
    packet.WriteString(mTeam.c_str());
    mPosition.Write(packet);
    packet.WriteUInt8(mWeaponSet);
    packet.WriteFloat(mLifetime);
    packet.WriteUInt8(mStatusFirst);
    packet.WriteUInt8(mStatusSecond);
    packet.WriteUInt8(mHealth);
    packet.WriteUInt8(mMana);
    packet.WriteUInt8(mStamina);
    packet.WriteUInt8(mKind);
    // The tail depends on the kind just written: a bot adds its name, a player its name and
    // experience, anything else nothing. The reader has only mKind to go by, so that byte must
    // stay ahead of the tail.
    if (mKind != kOther)
    {
        packet.WriteString(mName.c_str());
    }
    if (mKind == kPlayer)
    {
        packet.WriteUInt32(mExperience);
    }
}

bool CreateCreatureMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    ReadText(packet, mFile);
    ReadText(packet, mTeam);
    mPosition.Read(packet);
    mWeaponSet = packet.ReadUInt8();
    mLifetime = packet.ReadFloat();
    mStatusFirst = packet.ReadUInt8();
    mStatusSecond = packet.ReadUInt8();
    mHealth = packet.ReadUInt8();
    mMana = packet.ReadUInt8();
    mStamina = packet.ReadUInt8();
    mKind = packet.ReadUInt8();
    // Cleared first, so that a message object used again does not keep the name or experience of
    // the creature read before.
    mName.clear();
    mExperience = 0;
    if (mKind != kOther)
    {
        ReadText(packet, mName);
    }
    if (mKind == kPlayer)
    {
        mExperience = packet.ReadUInt32();
    }
    return Done(packet);
}

void ThisIsYouMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_THIS_IS_YOU);
    packet.WriteFloat(mWorldTime);
    packet.WriteUInt32(mId);
    packet.WriteString(mCharacterXml.c_str());
}

bool ThisIsYouMessage::Read(NetPacket& packet)
{
    mWorldTime = packet.ReadFloat();
    mId = packet.ReadUInt32();
    ReadText(packet, mCharacterXml);
    return Done(packet);
}

void SetDesiredPositionMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_SET_DESIRED_POSITION);
    packet.WriteUInt32(mId);
    packet.WriteVector3(mDestination);
    packet.WriteUInt8(mFlag);
}

bool SetDesiredPositionMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    packet.ReadVector3(mDestination);
    mFlag = packet.ReadUInt8();
    // Tested before the coordinates, so that a packet that is too short fails as an ordinary read
    // error and leaves mRefusal alone.
    if (!Done(packet))
    {
        return false;
    }
    // A destination that is not a number would poison every movement step.
    if (!std::isfinite(mDestination.x) || !std::isfinite(mDestination.y) || !std::isfinite(mDestination.z))
    {
        mRefusal = "destination that is not a finite number";
        // The bytes themselves were read without trouble, so the packet has to be marked by hand
        // for callers that look at its error state.
        packet.SetError();
        return false;
    }
    return true;
}

void SetTargetMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_SET_TARGET);
    packet.WriteUInt32(mId);
    packet.WriteUInt32(mTarget);
    packet.WriteUInt8(mFlag);
}

bool SetTargetMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mTarget = packet.ReadUInt32();
    // The flag may be missing: a payload that ends after the two ids, 8 bytes, counts as flag 1.
    // Write sends the flag in every case.
    mFlag = packet.IsAtEnd() ? 1 : packet.ReadUInt8();
    return Done(packet);
}

void PlayAnimationScriptMessage::Write(World* world, NetPacket& packet) const
{
    packet.Reset(PACKET_PLAY_ANIMATION_SCRIPT);
    packet.WriteUInt32(mId);
    packet.WriteUInt32(mHash);
    packet.WriteFloat(mSpeed);
    packet.WriteFloat(mElapsed);
    packet.WriteVector3(mPosition);
    // No byte announces the target. Read infers it from whatever is left in the packet, so it has
    // to stay the last field.
    if (mHasTarget)
    {
        mTarget.Write(world, packet);
    }
}

bool PlayAnimationScriptMessage::Read(World* world, NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mHash = packet.ReadUInt32();
    mSpeed = packet.ReadFloat();
    mElapsed = packet.ReadFloat();
    packet.ReadVector3(mPosition);
    // Has to come before the test for the end: after a failed read, what is left does not tell
    // whether a target was sent.
    if (!Done(packet))
    {
        return false;
    }
    mHasTarget = !packet.IsAtEnd();
    if (mHasTarget && !mTarget.Read(world, packet))
    {
        // mTarget.Read reports failure by its result; setting the error makes the packet show it
        // as well.
        packet.SetError();
        return false;
    }
    return true;
}

// Uses the same type as PlayAnimationScriptMessage but a shorter payload: 4 + 4 + 4 = 12 bytes
// against at least 28. Both start with the id, so the caller has to tell from what the id names
// which of the two to read.
void ObjectAnimationMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_PLAY_ANIMATION_SCRIPT);
    packet.WriteUInt32(mId);
    packet.WriteUInt32(mHash);
    packet.WriteFloat(mTimeOffset);
}

bool ObjectAnimationMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mHash = packet.ReadUInt32();
    mTimeOffset = packet.ReadFloat();
    return Done(packet);
}

void QueueActionMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_QUEUE_ACTION);
    packet.WriteUInt32(mId);
    packet.WriteUInt32(mHash);
}

bool QueueActionMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mHash = packet.ReadUInt32();
    return Done(packet);
}

void SetQueuedActionTargetMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_SET_QUEUED_ACTION_TARGET);
    packet.WriteUInt32(mId);
    packet.WriteUInt8(mKind);
    // An area sends 12 + 4 = 16 bytes and any other kind a 4-byte id, so mKind must be written
    // first and the reader must branch on the same value.
    if (mKind == TARGET_AREA)
    {
        packet.WriteVector3(mPosition);
        packet.WriteFloat(mRadius);
    }
    else
    {
        packet.WriteUInt32(mTarget);
    }
}

bool SetQueuedActionTargetMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mKind = packet.ReadUInt8();
    // Only the members of the branch taken are set; those of the other keep what they held, so
    // callers must look at mKind before using them.
    if (mKind == TARGET_AREA)
    {
        packet.ReadVector3(mPosition);
        mRadius = packet.ReadFloat();
    }
    else
    {
        mTarget = packet.ReadUInt32();
    }
    return Done(packet);
}

void StartActionMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_START_ACTION);
    packet.WriteUInt32(mId);
    packet.WriteUInt32(mHash);
    packet.WriteUInt32(mInstance);
    packet.WriteVector3(mPosition);
    packet.WriteFloat(mRotation);
    packet.WriteUInt8(mTargetKind);
    // A creature target sends id, position and rotation, 20 bytes; any other sends position and
    // radius, 16 bytes. Both ends must class a kind alike, or every field after it is read from
    // the wrong place.
    if (IsCreatureKind(mTargetKind))
    {
        packet.WriteUInt32(mTargetId);
        packet.WriteVector3(mTargetPosition);
        packet.WriteFloat(mTargetRotation);
    }
    else
    {
        packet.WriteVector3(mTargetPosition);
        packet.WriteFloat(mTargetRadius);
    }
}

bool StartActionMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mHash = packet.ReadUInt32();
    mInstance = packet.ReadUInt32();
    packet.ReadVector3(mPosition);
    mRotation = packet.ReadFloat();
    mTargetKind = packet.ReadUInt8();
    // As with the queued target, the members that belong only to the other branch are left
    // unchanged.
    if (IsCreatureKind(mTargetKind))
    {
        mTargetId = packet.ReadUInt32();
        packet.ReadVector3(mTargetPosition);
        mTargetRotation = packet.ReadFloat();
    }
    else
    {
        packet.ReadVector3(mTargetPosition);
        mTargetRadius = packet.ReadFloat();
    }
    return Done(packet);
}

void JoinMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_JOIN);
    packet.WriteUInt32(mPlayerId);
    packet.WriteUInt32(mCharacterId);
    packet.WriteString(mSessionKey.c_str());
}

bool JoinMessage::Read(NetPacket& packet)
{
    mPlayerId = packet.ReadUInt32();
    mCharacterId = packet.ReadUInt32();
    ReadText(packet, mSessionKey);
    return Done(packet);
}

void CombatTextMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_COMBAT_TEXT);
    packet.WriteUInt32(mId);
    packet.WriteUInt8(mKind);
    packet.WriteString(mWord.c_str());
    packet.WriteUInt8(mFlag);
}

bool CombatTextMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mKind = packet.ReadUInt8();
    ReadText(packet, mWord);
    mFlag = packet.ReadUInt8();
    return Done(packet);
}

void CreatureStateMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_CREATURE_STATE);
    packet.WriteUInt32(mId);
    packet.WriteVector3(mPosition);
    packet.WriteFloat(mRotation);
    packet.WriteUInt8(mLifeState);
    packet.WriteFloat(mHealth);
    // Stamina precedes mana here, while the creation, snapshot and pools messages put mana first.
    // Mixing up the order raises no error; it only exchanges the two values.
    packet.WriteFloat(mStamina);
    packet.WriteFloat(mMana);
}

bool CreatureStateMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    packet.ReadVector3(mPosition);
    mRotation = packet.ReadFloat();
    mLifeState = packet.ReadUInt8();
    mHealth = packet.ReadFloat();
    mStamina = packet.ReadFloat();
    mMana = packet.ReadFloat();
    return Done(packet);
}

// An entry is 4 + 8 + 1 + 3 = 16 bytes. Its status and pools are single bytes, unlike the floats
// of CreatureStateMessage, because a snapshot repeats them for every entry.
void WorldSnapshotMessage::Entry::Write(NetPacket& packet) const
{
    packet.WriteUInt32(mId);
    mPosition.Write(packet);
    packet.WriteUInt8(mStatus);
    packet.WriteUInt8(mHealth);
    packet.WriteUInt8(mMana);
    packet.WriteUInt8(mStamina);
}

void WorldSnapshotMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_WORLD_SNAPSHOT);
    packet.WriteFloat(mWorldTime);
    // No count is sent, so the entries must fill the rest of the packet. With 100 of them the
    // message is 1 + 4 + 100 * 16 = 1605 bytes.
    for (const Entry& entry : mEntries)
    {
        entry.Write(packet);
    }
}

bool WorldSnapshotMessage::Read(NetPacket& packet)
{
    mWorldTime = packet.ReadFloat();
    mEntries.clear();
    // Both tests are needed: the end stops a whole message, and the error stops one that breaks
    // off inside an entry.
    while (!packet.HasError() && !packet.IsAtEnd())
    {
        Entry entry;
        entry.mId = packet.ReadUInt32();
        entry.mPosition.Read(packet);
        entry.mStatus = packet.ReadUInt8();
        entry.mHealth = packet.ReadUInt8();
        entry.mMana = packet.ReadUInt8();
        entry.mStamina = packet.ReadUInt8();
        // An entry cut short is not stored. The whole ones before it stay in mEntries even though
        // Read then returns false.
        if (!packet.HasError())
        {
            mEntries.push_back(entry);
        }
    }
    return Done(packet);
}

void SpawnProjectileMessage::Write(World* world, NetPacket& packet) const
{
    packet.Reset(PACKET_SPAWN_PROJECTILE);
    packet.WriteUInt32(mSource);
    mTarget.Write(world, packet);
    packet.WriteFloat(mArrivalTime);
    packet.WriteString(mFile.c_str());
}

bool SpawnProjectileMessage::Read(World* world, NetPacket& packet)
{
    mSource = packet.ReadUInt32();
    if (!Done(packet))
    {
        return false;
    }
    // The target sits in the middle of the message, so after a refused one the start of the
    // arrival time is unknown and reading stops here.
    if (!mTarget.Read(world, packet))
    {
        packet.SetError();
        return false;
    }
    mArrivalTime = packet.ReadFloat();
    ReadText(packet, mFile);
    return Done(packet);
}

void EquipmentMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_SET_EQUIPMENT);
    packet.WriteUInt32(mId);
    // The number of texts is the size of mItems and is not sent, so changing that size changes the
    // protocol. An empty slot still sends its empty text, which keeps the later slots in place.
    for (const std::string& item : mItems)
    {
        packet.WriteString(item.c_str());
    }
}

bool EquipmentMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    for (std::string& item : mItems)
    {
        ReadText(packet, item);
    }
    return Done(packet);
}

// Shares its number, 21, with ActionEndedMessage; the direction decides which one applies. The
// client's form carries only 16 bits of the instance, so 65537 arrives as 1.
void TerminateActionMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_TERMINATE_ACTION);
    packet.WriteUInt32(mId);
    packet.WriteUInt32(mHash);
    packet.WriteUInt16(mInstance);
}

bool TerminateActionMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mHash = packet.ReadUInt32();
    mInstance = packet.ReadUInt16();
    return Done(packet);
}

// The server's form of type 21, with the full 32-bit instance: 12 payload bytes against the 10 of
// TerminateActionMessage, so reading a client's packet with this one runs out of bytes.
void ActionEndedMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_ACTION_ENDED);
    packet.WriteUInt32(mId);
    packet.WriteUInt32(mHash);
    packet.WriteUInt32(mInstance);
}

bool ActionEndedMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mHash = packet.ReadUInt32();
    mInstance = packet.ReadUInt32();
    return Done(packet);
}

// The maxima travel as floats and the current values as one-byte fractions, so a receiver needs
// both parts to work out an amount. Both groups run health, mana, stamina.
void CreaturePoolsMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_CREATURE_POOLS);
    packet.WriteUInt32(mId);
    packet.WriteFloat(mMaxHealth);
    packet.WriteFloat(mMaxMana);
    packet.WriteFloat(mMaxStamina);
    packet.WriteFloat(mManaCostMultiplier);
    packet.WriteUInt8(mHealth);
    packet.WriteUInt8(mMana);
    packet.WriteUInt8(mStamina);
}

bool CreaturePoolsMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mMaxHealth = packet.ReadFloat();
    mMaxMana = packet.ReadFloat();
    mMaxStamina = packet.ReadFloat();
    mManaCostMultiplier = packet.ReadFloat();
    mHealth = packet.ReadUInt8();
    mMana = packet.ReadUInt8();
    mStamina = packet.ReadUInt8();
    return Done(packet);
}

void CreateObjectMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_CREATE_OBJECT);
    packet.WriteUInt32(mId);
    packet.WriteString(mFile.c_str());
    packet.WriteVector3(mPosition);
    packet.WriteFloat(mRotation);
    // 255 stands for no colour and is expressed by leaving the byte out.
    if (mTeam != 255)
    {
        packet.WriteUInt8(mTeam);
    }
}

bool CreateObjectMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    ReadText(packet, mFile);
    packet.ReadVector3(mPosition);
    mRotation = packet.ReadFloat();
    // Set before the optional byte is looked for, so a message without it gives the same 255 that
    // made Write omit it.
    mTeam = 255;
    if (!packet.HasError() && !packet.IsAtEnd())
    {
        mTeam = packet.ReadUInt8();
    }
    return Done(packet);
}

void SystemMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_SYSTEM_MESSAGE);
    packet.WriteUInt32(mColour);
    packet.WriteString(mText.c_str());
}

bool SystemMessage::Read(NetPacket& packet)
{
    mColour = packet.ReadUInt32();
    ReadText(packet, mText);
    return Done(packet);
}

// The server's form of type 28. A client's request of that type holds the id alone and would fail
// in this Read. The set takes 32 bits here but a single byte in CreateCreatureMessage.
void WeaponSetMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_CHANGE_WEAPON_SET);
    packet.WriteUInt32(mId);
    packet.WriteUInt32(mWeaponSet);
}

bool WeaponSetMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mWeaponSet = packet.ReadUInt32();
    return Done(packet);
}

void AddTimerMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_ADD_TIMER);
    packet.WriteUInt32(mId);
    packet.WriteString(mTimerKey.c_str());
    packet.WriteString(mTextKey.c_str());
    // Sent as the moment the timer ends, so the receiver needs the world time to show what
    // remains.
    packet.WriteFloat(mEndTime);
}

bool AddTimerMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    ReadText(packet, mTimerKey);
    ReadText(packet, mTextKey);
    mEndTime = packet.ReadFloat();
    return Done(packet);
}

void DisconnectMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_DISCONNECT);
    packet.WriteUInt8(mReconnect);
    // An empty reason differs from none: it still sends its closing zero, so Read finds a byte
    // left and sets mHasReason.
    if (mHasReason)
    {
        packet.WriteString(mReason.c_str());
    }
}

bool DisconnectMessage::Read(NetPacket& packet)
{
    mReconnect = packet.ReadUInt8();
    mReason.clear();
    // The error is tested as well, so that a packet without even the reconnect byte is not taken
    // to hold a reason.
    mHasReason = !packet.HasError() && !packet.IsAtEnd();
    if (mHasReason)
    {
        ReadText(packet, mReason);
    }
    return Done(packet);
}

void SetCooldownMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_SET_COOLDOWN);
    packet.WriteUInt32(mId);
    // Each pair takes 8 bytes and no count is sent; an empty list leaves just the id, which Read
    // accepts.
    for (const Pair& pair : mPairs)
    {
        packet.WriteUInt32(pair.mHash);
        packet.WriteFloat(pair.mCooldown);
    }
}

bool SetCooldownMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mPairs.clear();
    while (!packet.HasError() && !packet.IsAtEnd())
    {
        Pair pair;
        pair.mHash = packet.ReadUInt32();
        pair.mCooldown = packet.ReadFloat();
        // Keeps a pair that breaks off, say after its hash, out of the list; the error then ends
        // the loop and Read returns false.
        if (!packet.HasError())
        {
            mPairs.push_back(pair);
        }
    }
    return Done(packet);
}

ActionTimerMessage ActionTimerMessage::Cooldown(uint32_t id, uint32_t hash, float remaining, float total)
{
    ActionTimerMessage message;
    message.mId = id;
    message.mHash = hash;
    message.mKind = kCooldown;
    // Guards the division: a total of zero or less leaves both numbers as a new message has them.
    if (total > 0.0f)
    {
        // The total is sent in thousandths and capped at what 24 bits hold, 16777215. The
        // remainder is sent as a share of 255: 2 of 10 gives a total of 10000 and 0.2 * 255 = 51.
        message.mTotal = ClampToUnsigned(total * 1000.0f, float(0x00FFFFFF));
        message.mRemaining = uint8_t(ClampToUnsigned(remaining / total * 255.0f, 255.0f));
    }
    return message;
}

void ActionTimerMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_ACTION_TIMER);
    packet.WriteUInt32(mId);
    packet.WriteUInt32(mHash);
    packet.WriteUInt8(mKind);
    // Both forms take four bytes, 3 + 1 or 2 + 2, so reading with the wrong kind raises no error
    // and only yields wrong numbers.
    if (mKind == kCooldown)
    {
        packet.WriteUInt24(mTotal);
        packet.WriteUInt8(mRemaining);
    }
    else
    {
        packet.WriteUInt16(mFirst);
        packet.WriteUInt16(mSecond);
    }
}

bool ActionTimerMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mHash = packet.ReadUInt32();
    mKind = packet.ReadUInt8();
    if (mKind == kCooldown)
    {
        mTotal = packet.ReadUInt24();
        mRemaining = packet.ReadUInt8();
    }
    else
    {
        mFirst = packet.ReadUInt16();
        mSecond = packet.ReadUInt16();
    }
    return Done(packet);
}

void InteractivityMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_SET_INTERACTIVITY);
    packet.WriteUInt32(mId);
    packet.WriteUInt8(mInteractive);
}

bool InteractivityMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mInteractive = packet.ReadUInt8();
    return Done(packet);
}

void MapPingMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_MAP_PING);
    packet.WriteUInt32(mId);
    packet.WriteVector3(mPosition);
    packet.WriteUInt8(mKind);
}

bool MapPingMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    packet.ReadVector3(mPosition);
    mKind = packet.ReadUInt8();
    return Done(packet);
}

// Read accepts whatever number arrives; comparing it with kProtocolVersion is left to the caller.
void ProtocolVersionMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_PROTOCOL_VERSION);
    packet.WriteUInt32(mVersion);
}

bool ProtocolVersionMessage::Read(NetPacket& packet)
{
    mVersion = packet.ReadUInt32();
    return Done(packet);
}

void RecordedCameraMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_RECORDED_CAMERA);
    packet.WriteFloat(mTime);
    packet.WriteVector3(mPosition);
    // The values go out in the order mRotation holds them, and Read fills the array in that same
    // order.
    for (float value : mRotation)
    {
        packet.WriteFloat(value);
    }
}

bool RecordedCameraMessage::Read(NetPacket& packet)
{
    mTime = packet.ReadFloat();
    packet.ReadVector3(mPosition);
    for (float& value : mRotation)
    {
        value = packet.ReadFloat();
    }
    return Done(packet);
}

// Has the layout of CreateObjectMessage without the optional colour byte at the end.
void AssignObjectIdMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_ASSIGN_OBJECT_ID);
    packet.WriteUInt32(mId);
    packet.WriteString(mFile.c_str());
    packet.WriteVector3(mPosition);
    packet.WriteFloat(mRotation);
}

bool AssignObjectIdMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    ReadText(packet, mFile);
    packet.ReadVector3(mPosition);
    mRotation = packet.ReadFloat();
    return Done(packet);
}

void SetActionTimeMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_SET_ACTION_TIME);
    packet.WriteUInt32(mId);
    packet.WriteUInt32(mHash);
    packet.WriteFloat(mCastingTime);
}

bool SetActionTimeMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    mHash = packet.ReadUInt32();
    mCastingTime = packet.ReadFloat();
    return Done(packet);
}

void BaseAnimationScriptMessage::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_SET_BASE_ANIMATION_SCRIPT);
    packet.WriteUInt32(mId);
    packet.WriteString(mWhich.c_str());
    packet.WriteString(mScript.c_str());
}

// mWhich is taken as it comes and is not compared with the known names here, so the caller has to
// cope with others.
bool BaseAnimationScriptMessage::Read(NetPacket& packet)
{
    mId = packet.ReadUInt32();
    ReadText(packet, mWhich);
    ReadText(packet, mScript);
    return Done(packet);
}

// Resets the packet, so it has to be written before the mode's payload, which is then appended
// behind it. Read likewise stops right after the sub-type and leaves the payload for the mode's
// own reader.
void GameModeHeader::Write(NetPacket& packet) const
{
    packet.Reset(PACKET_GAME_MODE);
    packet.WriteUInt8(mSubType);
}

bool GameModeHeader::Read(NetPacket& packet)
{
    mSubType = packet.ReadUInt8();
    return Done(packet);
}

// Hands the entries to the handler one at a time, in order. When it returns false, the entries
// before the bad one have already been handled and are not undone. The handler returns nothing, so
// an error within an entry does not stop the batch.
bool SplitBatch(NetPacket& batch, const std::function<void(NetPacket& entry)>& handler, const char** refusal)
{
    auto refuse = [&](const char* reason)
    {
        // The caller may pass null if it does not want the reason. The reasons are string
        // literals, so the pointer stays valid after the return.
        if (refusal != nullptr)
        {
            *refusal = reason;
        }
        batch.SetError();
        return false;
    };
    // The time is read only to step over its four bytes; a caller that needs it must read it
    // separately.
    batch.ReadFloat();
    if (batch.HasError())
    {
        return refuse("batch without its world time");
    }
    // One packet is reused for all the entries, so a handler must not keep a reference to it after
    // it returns.
    NetPacket entry;
    while (!batch.IsAtEnd())
    {
        // The size counts the type byte. A destroyed creature, for example, is the byte 5, the
        // type 12 and a 4-byte id, six bytes of the batch. One byte reaches 255, which is where
        // kMaxMergedMessageSize comes from.
        const uint8_t size = batch.ReadUInt8();
        // A size of 0 would leave no type byte to look at below, so it takes the same refusal path
        // as an entry that runs past the end.
        const unsigned char* bytes = size != 0 ? batch.ReadBytes(size) : nullptr;
        if (bytes == nullptr)
        {
            return refuse(size == 0 ? "batch entry of size 0" : "batch entry past the end of its batch");
        }
        // Without this, a handler that splits batches itself could be led into nested calls as
        // deep as the data asks for.
        if (bytes[0] == PACKET_BATCH)
        {
            return refuse("batch inside a batch");
        }
        entry.SetBytes(bytes, size);
        // The entry is a packet of its own, so the handler learns who sent it only if the batch's
        // sender is passed on.
        entry.SetSender(batch.GetSender());
        handler(entry);
    }
    // A batch that holds nothing but its time also gets here, without a single call of the
    // handler.
    return true;
}
