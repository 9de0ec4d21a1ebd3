#pragma once

#include "creatures/actionTarget.h"
#include "util/math/vector3.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class NetPacket;
class World;

// The payloads of the game protocol, one plain record per message layout,
// shared by the server's senders and by whoever reads the messages. Every
// Write starts the packet afresh (type byte set, size 1) and writes the
// whole payload; every Read takes the packet at its read position (just
// after the type byte) and answers false when the message is malformed.
// Messages come from peers, so readers never trust them: a message that
// ends before its layout does leaves the packet in its error state and the
// reader answers false; texts are copied out of the packet.
//
// Values are little-endian; ids are WorldId values; hashes are the CRC-32 of
// a name.

// Messages whose whole payload is one id: unqueue action (9), destroy
// creature (12), destroy object (25), the client's weapon-set toggle (28)
// and stop character (40).
struct IdMessage
{
    uint32_t mId = 0;
    void Write(NetPacket& packet, unsigned char type) const;
    bool Read(NetPacket& packet);
};

// An id and a text: say (13, 14), player joined (27), remove timer (35),
// effects (36, 37), emote (41) and whisper (56).
struct IdTextMessage
{
    uint32_t mId = 0;
    std::string mText;
    void Write(NetPacket& packet, unsigned char type) const;
    bool Read(NetPacket& packet);
};

// One text: load level (0), remove option (32), option chosen (33) and chat
// line (47).
struct TextMessage
{
    std::string mText;
    void Write(NetPacket& packet, unsigned char type) const;
    bool Read(NetPacket& packet);
};

// Two texts: add option (31: key, text) and the ignored message (54).
struct TwoTextMessage
{
    std::string mFirst;
    std::string mSecond;
    void Write(NetPacket& packet, unsigned char type) const;
    bool Read(NetPacket& packet);
};

// The id and name hash of a stopped animation script (22), or of an object's
// script id.
struct StopAnimationMessage
{
    uint32_t mId = 0;
    uint32_t mHash = 0;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// A creature's place in three integers: x and -z in thousandths in 24 bits,
// the rotation plus pi in thousandths in 16 bits. The height is not carried:
// the reader takes it from the terrain.
struct PackedPosition
{
    uint32_t mX = 0;
    uint32_t mZ = 0;
    uint16_t mRotation = 0;

    // Clamped at the ends of what the fields can hold.
    static PackedPosition From(const Vector3& position, float rotation);
    float GetX() const;
    float GetZ() const;
    float GetRotation() const;
    void Write(NetPacket& packet) const;
    void Read(NetPacket& packet);
};

// 1: a creature appears.
struct CreateCreatureMessage
{
    enum Kind : uint8_t
    {
        kOther = 0,
        kPlayer = 1,
        kBot = 2,
    };
    uint32_t mId = 0;
    std::string mFile;
    std::string mTeam;
    PackedPosition mPosition;
    uint8_t mWeaponSet = 0;
    // Seconds left; -1 for unlimited.
    float mLifetime = -1.0f;
    uint8_t mStatusFirst = 0;
    uint8_t mStatusSecond = 0;
    uint8_t mHealth = 0;
    uint8_t mMana = 0;
    uint8_t mStamina = 0;
    uint8_t mKind = kOther;
    // Carried for players and bots.
    std::string mName;
    // Carried for players only.
    uint32_t mExperience = 0;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 2: the joining player's own creature and character.
struct ThisIsYouMessage
{
    float mWorldTime = 0.0f;
    uint32_t mId = 0;
    std::string mCharacterXml;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 3: where the client wants its creature to go.
struct SetDesiredPositionMessage
{
    uint32_t mId = 0;
    Vector3 mDestination;
    uint8_t mFlag = 0;
    // Why Read refused a message that had its full layout; null otherwise.
    const char* mRefusal = nullptr;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 5: a creature's target (0 for none). A client may leave the flag out; it
// then reads as 1.
struct SetTargetMessage
{
    uint32_t mId = 0;
    uint32_t mTarget = 0;
    uint8_t mFlag = 1;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 6 for a creature: the script by name hash, how fast and how far it has
// run, where the creature stands, and the script's target when it has one.
struct PlayAnimationScriptMessage
{
    uint32_t mId = 0;
    uint32_t mHash = 0;
    float mSpeed = 1.0f;
    float mElapsed = 0.0f;
    Vector3 mPosition;
    bool mHasTarget = false;
    ActionTarget mTarget;
    void Write(World* world, NetPacket& packet) const;
    // The target, when the message goes on, is looked up in the world.
    bool Read(World* world, NetPacket& packet);
};

// 6 for a compound object: its script id hash and time offset.
struct ObjectAnimationMessage
{
    uint32_t mId = 0;
    uint32_t mHash = 0;
    float mTimeOffset = 0.0f;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 8: the client queues an action by name hash.
struct QueueActionMessage
{
    uint32_t mId = 0;
    uint32_t mHash = 0;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 10: the target of the queued action: an area's place and radius for kind
// 6, else a creature's or an object's id.
struct SetQueuedActionTargetMessage
{
    uint32_t mId = 0;
    uint8_t mKind = 0;
    Vector3 mPosition;
    float mRadius = 0.0f;
    uint32_t mTarget = 0;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 11: an action's clone starts. Creature targets (kinds 1 to 5) carry the
// creature's id, place and rotation; the others their place and radius.
struct StartActionMessage
{
    uint32_t mId = 0;
    uint32_t mHash = 0;
    uint32_t mInstance = 0;
    Vector3 mPosition;
    float mRotation = 0.0f;
    uint8_t mTargetKind = 0;
    uint32_t mTargetId = 0;
    Vector3 mTargetPosition;
    float mTargetRotation = 0.0f;
    float mTargetRadius = 0.0f;
    static bool IsCreatureKind(uint8_t kind) { return kind >= 1 && kind <= 5; }
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 15: a client asks to join with its player, character and session key.
struct JoinMessage
{
    uint32_t mPlayerId = 0;
    uint32_t mCharacterId = 0;
    std::string mSessionKey;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 16: a floating word over a creature.
struct CombatTextMessage
{
    uint32_t mId = 0;
    uint8_t mKind = 0;
    std::string mWord;
    uint8_t mFlag = 0;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 17: a creature's full state.
struct CreatureStateMessage
{
    uint32_t mId = 0;
    Vector3 mPosition;
    float mRotation = 0.0f;
    uint8_t mLifeState = 0;
    float mHealth = 0.0f;
    float mStamina = 0.0f;
    float mMana = 0.0f;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 18: the world time, then one entry per creature to the end.
struct WorldSnapshotMessage
{
    struct Entry
    {
        uint32_t mId = 0;
        PackedPosition mPosition;
        uint8_t mStatus = 0;
        uint8_t mHealth = 0;
        uint8_t mMana = 0;
        uint8_t mStamina = 0;
        void Write(NetPacket& packet) const;
    };
    float mWorldTime = 0.0f;
    std::vector<Entry> mEntries;
    void Write(NetPacket& packet) const;
    // A trailing part of an entry is an error.
    bool Read(NetPacket& packet);
};

// 19: a projectile from a creature to its target, landing at a world time.
struct SpawnProjectileMessage
{
    uint32_t mSource = 0;
    ActionTarget mTarget;
    float mArrivalTime = 0.0f;
    std::string mFile;
    void Write(World* world, NetPacket& packet) const;
    bool Read(World* world, NetPacket& packet);
};

// 20: a creature's id and the item ids of its nine equipment slots in the
// order of the message (spare slot, boots, bracers, head, torso, left and
// right weapon of set 0, left and right weapon of set 1); "" for empty.
struct EquipmentMessage
{
    uint32_t mId = 0;
    std::string mItems[9];
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 21 from a client: end the creature's playing clone of that action. The
// instance is carried but not used.
struct TerminateActionMessage
{
    uint32_t mId = 0;
    uint32_t mHash = 0;
    uint16_t mInstance = 0;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 21 from the server: an action's clone has ended.
struct ActionEndedMessage
{
    uint32_t mId = 0;
    uint32_t mHash = 0;
    uint32_t mInstance = 0;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 23: a creature's pool maxima, its mana cost multiplier and the fractions.
struct CreaturePoolsMessage
{
    uint32_t mId = 0;
    float mMaxHealth = 0.0f;
    float mMaxMana = 0.0f;
    float mMaxStamina = 0.0f;
    float mManaCostMultiplier = 1.0f;
    uint8_t mHealth = 0;
    uint8_t mMana = 0;
    uint8_t mStamina = 0;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 24: a compound object appears; the team byte is left out for 255 (none).
struct CreateObjectMessage
{
    uint32_t mId = 0;
    std::string mFile;
    Vector3 mPosition;
    float mRotation = 0.0f;
    uint8_t mTeam = 255;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 26: a system line in a colour (ARGB).
struct SystemMessage
{
    uint32_t mColour = 0xFFFFFFFF;
    std::string mText;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 28 from the server: a creature's weapon set.
struct WeaponSetMessage
{
    uint32_t mId = 0;
    uint32_t mWeaponSet = 0;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 34: a countdown over a creature, ending at a world time.
struct AddTimerMessage
{
    uint32_t mId = 0;
    std::string mTimerKey;
    std::string mTextKey;
    float mEndTime = 0.0f;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 38: the client is to leave; with reconnect 1 it joins again.
struct DisconnectMessage
{
    uint8_t mReconnect = 0;
    bool mHasReason = false;
    std::string mReason;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 43: cooldowns of a creature's actions by name hash, to the end.
struct SetCooldownMessage
{
    struct Pair
    {
        uint32_t mHash = 0;
        float mCooldown = 0.0f;
    };
    uint32_t mId = 0;
    std::vector<Pair> mPairs;
    void Write(NetPacket& packet) const;
    // A trailing part of a pair is an error.
    bool Read(NetPacket& packet);
};

// 45: what a skill button shows. Kind 0: the total time in thousandths in 24
// bits and how much of it remains, of 255; kind 1: two counts (charges).
struct ActionTimerMessage
{
    enum Kind : uint8_t
    {
        kCooldown = 0,
        kCharges = 1,
    };
    uint32_t mId = 0;
    uint32_t mHash = 0;
    uint8_t mKind = kCooldown;
    uint32_t mTotal = 0;
    uint8_t mRemaining = 0;
    uint16_t mFirst = 0;
    uint16_t mSecond = 0;
    // The kind 0 fields from seconds; a total that is not above 0 (or not a
    // number) gives zeros rather than a division by it.
    static ActionTimerMessage Cooldown(uint32_t id, uint32_t hash, float remaining, float total);
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 46: whether an object can be used.
struct InteractivityMessage
{
    uint32_t mId = 0;
    uint8_t mInteractive = 0;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 48: a ping on the map.
struct MapPingMessage
{
    uint32_t mId = 0;
    Vector3 mPosition;
    uint8_t mKind = 0;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 49: the protocol number the server speaks.
struct ProtocolVersionMessage
{
    uint32_t mVersion = 0;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 50: one camera frame of a recording.
struct RecordedCameraMessage
{
    float mTime = 0.0f;
    Vector3 mPosition;
    float mRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 51: the id of the client's own object of that file near that place.
struct AssignObjectIdMessage
{
    uint32_t mId = 0;
    std::string mFile;
    Vector3 mPosition;
    float mRotation = 0.0f;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 53: an action's casting time.
struct SetActionTimeMessage
{
    uint32_t mId = 0;
    uint32_t mHash = 0;
    float mCastingTime = 0.0f;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 55: one of a creature's base scripts ("Dead", "Idle" or "Move").
struct BaseAnimationScriptMessage
{
    uint32_t mId = 0;
    std::string mWhich;
    std::string mScript;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 128: a game mode's message. The reader leaves the read position after the
// sub-type.
struct GameModeHeader
{
    uint8_t mSubType = 0;
    void Write(NetPacket& packet) const;
    bool Read(NetPacket& packet);
};

// 57: hands each entry of a batch to the handler as a packet of its own,
// with the entry's first byte as its type, the batch's sender, and its read
// position after the type. An entry of size 0, an entry that runs past the
// end, or a batch inside a batch makes the whole rest of the batch refused:
// false, the batch in its error state, and the entries before it handled.
// A batch of the time alone is valid and hands on nothing. The reader logs
// nothing: a refusal's reason goes to *refusal (when given) for the caller
// to log as it logs what clients do.
bool SplitBatch(NetPacket& batch, const std::function<void(NetPacket& entry)>& handler, const char** refusal = nullptr);
