#include "client/recordingConverters.h"

#include "platform/net/netPacket.h"
#include "server/packetType.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr float kPi = 3.1415927f;

// The message unchanged: the converter has nothing to do for its type.
void CopyMessage(NetPacket& in, NetPacket& out)
{
    out = in;
}

void WriteVersion(NetPacket& out, uint32_t version)
{
    out.Reset(PACKET_PROTOCOL_VERSION);
    out.WriteUInt32(version);
}

// Copies the text at the read position; false when its zero is not inside
// the message.
bool CopyText(NetPacket& in, NetPacket& out)
{
    const char* text = in.ReadString();
    if (in.HasError())
        return false;
    out.WriteString(text);
    return true;
}

void CopyRest(NetPacket& in, NetPacket& out)
{
    const unsigned rest = in.GetRemaining();
    if (rest == 0)
        return;
    const unsigned char* bytes = in.ReadBytes(rest);
    if (bytes != nullptr)
        out.WriteData(bytes, rest);
}

// A float of a recording as a packed coordinate: truncated toward zero and
// held within what the field can carry, so that an absurd value cannot
// overflow the conversion.
int32_t Packed(float value, float scale, float limit)
{
    const float scaled = value * scale;
    if (!std::isfinite(scaled))
        return 0;
    if (scaled > limit)
        return int32_t(limit);
    if (scaled < -limit)
        return int32_t(-limit);
    return int32_t(scaled);
}

// The two ids an action message starts with, then the instance id version 6
// carries.
bool WriteActionHeader(NetPacket& in, NetPacket& out)
{
    const uint32_t id = in.ReadUInt32();
    const uint32_t hash = in.ReadUInt32();
    if (in.HasError())
        return false;
    out.Reset(in.GetType());
    out.WriteUInt32(id);
    out.WriteUInt32(hash);
    out.WriteUInt32(0);
    return true;
}
} // namespace

bool RecordingConverter3::Convert(NetPacket& in, NetPacket& out)
{
    if (in.GetType() == PACKET_PROTOCOL_VERSION)
    {
        WriteVersion(out, 4);
        return true;
    }
    CopyMessage(in, out);
    return true;
}

bool RecordingConverter4::Convert(NetPacket& in, NetPacket& out)
{
    switch (in.GetType())
    {
    case PACKET_PROTOCOL_VERSION:
        WriteVersion(out, 5);
        return true;
    case PACKET_CREATE_CREATURE:
    {
        out.Reset(PACKET_CREATE_CREATURE);
        const uint32_t id = in.ReadUInt32();
        const std::string file = in.ReadString();
        const float x = in.ReadFloat();
        in.ReadFloat();
        const float z = in.ReadFloat();
        const float rotation = in.ReadFloat();
        const std::string team = in.ReadString();
        const uint8_t weaponSet = in.ReadUInt8();
        in.ReadBytes(4);
        if (in.HasError())
            return false;
        const bool hasName = !in.IsAtEnd();
        std::string name;
        if (hasName)
        {
            name = in.ReadString();
            if (in.HasError())
                return false;
        }
        out.WriteUInt32(id);
        out.WriteString(file.c_str());
        out.WriteString(team.c_str());
        out.WriteUInt24(uint32_t(Packed(x, 1000.0f, 8388607.0f)));
        out.WriteUInt24(uint32_t(Packed(z, -1000.0f, 8388607.0f)));
        const int32_t packedRotation = Packed(rotation + kPi, 1000.0f, 65535.0f);
        out.WriteUInt16(uint16_t(packedRotation < 0 ? 0 : packedRotation));
        out.WriteUInt8(weaponSet);
        for (uint8_t constant : {uint8_t(1), uint8_t(9), uint8_t(255), uint8_t(255), uint8_t(255)})
            out.WriteUInt8(constant);
        out.WriteUInt8(hasName ? 1 : 0);
        if (hasName)
            out.WriteString(name.c_str());
        return true;
    }
    default:
        CopyMessage(in, out);
        return true;
    }
}

bool RecordingConverter5::Convert(NetPacket& in, NetPacket& out)
{
    switch (in.GetType())
    {
    case PACKET_PROTOCOL_VERSION:
        WriteVersion(out, 6);
        return true;
    case PACKET_START_ACTION:
        if (!WriteActionHeader(in, out))
            return false;
        CopyRest(in, out);
        return true;
    case PACKET_ACTION_ENDED:
        return WriteActionHeader(in, out);
    case PACKET_CREATE_CREATURE:
    {
        // Version 6 reads a lifetime after the weapon set and, for a player,
        // the experience after the name; older creatures lived until removed
        // and had no experience to show.
        out.Reset(PACKET_CREATE_CREATURE);
        out.WriteUInt32(in.ReadUInt32());
        if (in.HasError() || !CopyText(in, out) || !CopyText(in, out))
            return false;
        // The packed position (x, z, rotation) and the weapon set.
        constexpr unsigned kPlaceAndWeaponSet = 3 + 3 + 2 + 1;
        const unsigned char* fixed = in.ReadBytes(kPlaceAndWeaponSet);
        if (fixed == nullptr)
            return false;
        out.WriteData(fixed, kPlaceAndWeaponSet);
        out.WriteFloat(-1.0f);
        const unsigned char* state = in.ReadBytes(6);
        if (state == nullptr)
            return false;
        out.WriteData(state, 6);
        const uint8_t kind = state[5];
        if (kind != 0 && !CopyText(in, out))
            return false;
        if (kind == 1)
            out.WriteUInt32(0);
        return true;
    }
    default:
        CopyMessage(in, out);
        return true;
    }
}

RecordingConverter* CreateRecordingConverter(unsigned version)
{
    switch (version)
    {
    case 3:
        return new RecordingConverter3();
    case 4:
        return new RecordingConverter4();
    case 5:
        return new RecordingConverter5();
    default:
        return nullptr;
    }
}
