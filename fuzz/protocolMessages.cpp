// Reads outside bytes as every message layout of the game protocol: whatever
// the bytes, no reader reads beyond the message, and a message a reader
// accepts writes back to bytes that read again to the same message.
#include "server/protocolMessages.h"
#include "platform/net/netPacket.h"
#include "server/packetType.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// Aborts rather than using assert, so a broken rule stops the run even in a build that defines
// NDEBUG.
void Check(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

// Copies the whole message, whatever has been read of it so far, so the result stays valid when
// the packet changes and two messages can be compared with ==.
std::vector<uint8_t> BytesOf(NetPacket& packet)
{
    const unsigned char* bytes = packet.GetMessageBytes();
    return std::vector<uint8_t>(bytes, bytes + packet.GetSize());
}

// Reads the message with M, and when it is accepted, checks that writing and
// reading once more is a fixed point. Each reader gets the message afresh.
struct Input
{
    // Borrowed, not owned: the bytes must outlive the Input, which holds here because each Input
    // is used up within the call that makes it.
    const uint8_t* mData;
    unsigned mSize;
    // Reads the first byte without looking at mSize, so an Input must hold at least one byte.
    unsigned char GetType() const { return mData[0]; }
};

// Runs read, write, read, write and compares the two written forms. The first written form is not
// compared with the input, because an accepted input may carry unread bytes at its end that the
// writer would not reproduce. The callables hide the differing Read and Write signatures of the
// layouts.
template <class M, class Write, class Read, class Echoes>
void Try(const Input& input, Write write, Read read, Echoes echoes)
{
    NetPacket packet;
    packet.SetBytes(input.mData, input.mSize);
    M message;
    if (!read(message, packet))
    {
        // A reader may not refuse silently: returning false without the packet's error flag set
        // counts as a failure.
        Check(packet.HasError());
        return;
    }
    // Bytes left over after an accepted read are allowed here, for example 10 read out of 12, but
    // the position may not pass the end.
    Check(!packet.HasError() && packet.GetReadPosition() <= packet.GetSize());
    // Asked only after the read, since the answer can depend on what the message turned out to
    // hold.
    if (!echoes(message))
    {
        return;
    }
    NetPacket first;
    write(message, first);
    const std::vector<uint8_t> bytes = BytesOf(first);
    NetPacket again;
    again.SetBytes(bytes.data(), unsigned(bytes.size()));
    M reread;
    // Stricter than the first read: the reader must take exactly what the writer wrote, so a field
    // written but never read shows up as bytes left over.
    Check(read(reread, again) && again.IsAtEnd());
    NetPacket second;
    write(reread, second);
    // Comparing bytes needs no equality operator on M, and a NaN float with unchanged bits still
    // matches, which == on the field would deny.
    Check(BytesOf(second) == bytes);
}

// For layouts whose Write takes only the packet; any accepted message must echo.
template <class M> void Plain(const Input& input)
{
    Try<M>(
        input, [](const M& m, NetPacket& p) { m.Write(p); }, [](M& m, NetPacket& p) { return m.Read(p); },
        [](const M&) { return true; });
}

// For layouts shared by several packet types: Write has to be told which one, so the input's own
// type is captured and used for both writes.
template <class M> void Typed(const Input& input, unsigned char type)
{
    Try<M>(
        input, [type](const M& m, NetPacket& p) { m.Write(p, type); }, [](M& m, NetPacket& p) { return m.Read(p); },
        [](const M&) { return true; });
}

// Without a world a creature or object target reads as nothing, and then
// writes in another form: only place targets echo.
bool PlaceTarget(const ActionTarget& target)
{
    return target.mKind == TARGET_POSITION || target.mKind == TARGET_AREA;
}

// Both directions get a null world. A message with another kind of target still goes through the
// checks on the first read, and only the echo is skipped.
template <class M> void WithWorld(const Input& input)
{
    Try<M>(
        input, [](const M& m, NetPacket& p) { m.Write(nullptr, p); },
        [](M& m, NetPacket& p) { return m.Read(nullptr, p); }, [](const M& m) { return PlaceTarget(m.mTarget); });
}

void ReadAs(const Input& packet)
{
    const unsigned char type = packet.GetType();
    switch (type)
    {
    case PACKET_LOAD_LEVEL:
    case PACKET_REMOVE_OPTION:
    case PACKET_OPTION_CHOSEN:
    case PACKET_CHAT_LINE:
        Typed<TextMessage>(packet, type);
        break;
    case PACKET_CREATE_CREATURE:
        Plain<CreateCreatureMessage>(packet);
        break;
    case PACKET_THIS_IS_YOU:
        Plain<ThisIsYouMessage>(packet);
        break;
    case PACKET_SET_DESIRED_POSITION:
        Plain<SetDesiredPositionMessage>(packet);
        break;
    case PACKET_SET_TARGET:
        Plain<SetTargetMessage>(packet);
        break;
    case PACKET_PLAY_ANIMATION_SCRIPT:
        // This type is read with two layouts. Each Try fills its own packet from the same bytes,
        // so the second starts at the beginning whatever the first did, and either may refuse.
        WithWorld<PlayAnimationScriptMessage>(packet);
        Plain<ObjectAnimationMessage>(packet);
        break;
    case PACKET_QUEUE_ACTION:
        Plain<QueueActionMessage>(packet);
        break;
    case PACKET_UNQUEUE_ACTION:
    case PACKET_DESTROY_CREATURE:
    case PACKET_DESTROY_OBJECT:
    case PACKET_STOP_CHARACTER:
        Typed<IdMessage>(packet, type);
        break;
    case PACKET_SET_QUEUED_ACTION_TARGET:
        Plain<SetQueuedActionTargetMessage>(packet);
        break;
    case PACKET_START_ACTION:
        Plain<StartActionMessage>(packet);
        break;
    case PACKET_TEAM_SAY:
    case PACKET_SAY:
    case PACKET_PLAYER_JOINED:
    case PACKET_REMOVE_TIMER:
    case PACKET_ADD_EFFECT:
    case PACKET_REMOVE_EFFECT:
    case PACKET_EMOTE:
    case PACKET_WHISPER:
        Typed<IdTextMessage>(packet, type);
        break;
    case PACKET_JOIN:
        Plain<JoinMessage>(packet);
        break;
    case PACKET_COMBAT_TEXT:
        Plain<CombatTextMessage>(packet);
        break;
    case PACKET_CREATURE_STATE:
        Plain<CreatureStateMessage>(packet);
        break;
    case PACKET_WORLD_SNAPSHOT:
        Plain<WorldSnapshotMessage>(packet);
        break;
    case PACKET_SPAWN_PROJECTILE:
        WithWorld<SpawnProjectileMessage>(packet);
        break;
    case PACKET_SET_EQUIPMENT:
        Plain<EquipmentMessage>(packet);
        break;
    case PACKET_ACTION_ENDED:
        Plain<TerminateActionMessage>(packet);
        Plain<ActionEndedMessage>(packet);
        break;
    case PACKET_STOP_ANIMATION_SCRIPT:
        Plain<StopAnimationMessage>(packet);
        break;
    case PACKET_CREATURE_POOLS:
        Plain<CreaturePoolsMessage>(packet);
        break;
    case PACKET_CREATE_OBJECT:
        Plain<CreateObjectMessage>(packet);
        break;
    case PACKET_SYSTEM_MESSAGE:
        Plain<SystemMessage>(packet);
        break;
    case PACKET_CHANGE_WEAPON_SET:
        Typed<IdMessage>(packet, type);
        Plain<WeaponSetMessage>(packet);
        break;
    case PACKET_ADD_OPTION:
    case PACKET_IGNORED:
        Typed<TwoTextMessage>(packet, type);
        break;
    case PACKET_ADD_TIMER:
        Plain<AddTimerMessage>(packet);
        break;
    case PACKET_DISCONNECT:
        Plain<DisconnectMessage>(packet);
        break;
    case PACKET_SET_COOLDOWN:
        Plain<SetCooldownMessage>(packet);
        break;
    case PACKET_ACTION_TIMER:
        Plain<ActionTimerMessage>(packet);
        break;
    case PACKET_SET_INTERACTIVITY:
        Plain<InteractivityMessage>(packet);
        break;
    case PACKET_MAP_PING:
        Plain<MapPingMessage>(packet);
        break;
    case PACKET_PROTOCOL_VERSION:
        Plain<ProtocolVersionMessage>(packet);
        break;
    case PACKET_RECORDED_CAMERA:
        Plain<RecordedCameraMessage>(packet);
        break;
    case PACKET_ASSIGN_OBJECT_ID:
        Plain<AssignObjectIdMessage>(packet);
        break;
    case PACKET_SET_ACTION_TIME:
        Plain<SetActionTimeMessage>(packet);
        break;
    case PACKET_SET_BASE_ANIMATION_SCRIPT:
        Plain<BaseAnimationScriptMessage>(packet);
        break;
    case PACKET_GAME_MODE:
        Plain<GameModeHeader>(packet);
        break;
    default:
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no type byte to read.
    if (size == 0 || size > 4096)
    {
        return 0;
    }
    NetPacket packet;
    packet.SetBytes(data, unsigned(size));
    if (packet.GetType() == PACKET_BATCH)
    {
        SplitBatch(packet,
                   [](NetPacket& entry)
                   {
                       // Entries are handed over one level deep: a batch inside a batch must never
                       // reach this callback.
                       Check(entry.GetType() != PACKET_BATCH);
                       ReadAs(Input{entry.GetMessageBytes(), entry.GetSize()});
                   });
        return 0;
    }
    ReadAs(Input{data, unsigned(size)});
    return 0;
}
