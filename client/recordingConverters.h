#pragma once

class NetPacket;

// Turns one recorded message of an older protocol into the next version's
// form. The recording's messages are outside bytes: a message too short for
// what its type carries is refused (false) and ends the playback.
class RecordingConverter
{
public:
    virtual ~RecordingConverter() = default;
    // Reads in from after its type byte; writes the converted message into out.
    virtual bool Convert(NetPacket& in, NetPacket& out) = 0;
};

// Version 3 to 4: only the version message changes.
class RecordingConverter3 : public RecordingConverter
{
public:
    bool Convert(NetPacket& in, NetPacket& out) override;
};

// Version 4 to 5: creatures arrive with packed coordinates and without a
// height.
class RecordingConverter4 : public RecordingConverter
{
public:
    bool Convert(NetPacket& in, NetPacket& out) override;
};

// Version 5 to 6: actions carry an instance id, creatures a lifetime (and
// players their experience).
class RecordingConverter5 : public RecordingConverter
{
public:
    bool Convert(NetPacket& in, NetPacket& out) override;
};

// The converter from version to version + 1; null for a version that none
// converts.
RecordingConverter* CreateRecordingConverter(unsigned version);
