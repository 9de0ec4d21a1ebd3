#pragma once

#include <cstdint>

class NetPlayer;

// One message of the game protocol: the type byte and the bytes after it.
// Every message the server or the client builds, receives, merges or records
// is one NetPacket; the Net layer sends and receives them by reference.
//
// Byte 0 of the buffer is the type's place in the byte stream, but writing
// never touches it: whoever hands the bytes on stores the type there first
// (GetMessageBytes). Values are little-endian, floats in their 4-byte IEEE
// form, texts with their terminating zero.
//
// Reading past the end of a packet built here is a programming error and
// asserts. A packet filled from outside bytes (SetBytes, a sender, or
// MarkReceived) never asserts and is never read beyond its size: a read that
// does not fit sets the packet's error state and yields zero or an empty
// text, and every later read does the same. Handlers check HasError and drop
// the message.
class NetPacket
{
public:
    explicit NetPacket(unsigned char type = 0);
    NetPacket(const NetPacket& other);
    NetPacket(NetPacket&& other) noexcept;
    NetPacket& operator=(const NetPacket& other);
    NetPacket& operator=(NetPacket&& other) noexcept;
    // Frees the buffer and releases the sender.
    ~NetPacket();

    // Starts a new message: type set, size 1, read position 1, no error. The
    // buffer stays for reuse; the sender stays too.
    void Reset(unsigned char type = 0);

    // Appends n bytes after the current size; when the buffer is too small it
    // is replaced by one of exactly size + n bytes holding the old contents.
    // Returns n.
    unsigned WriteData(const void* bytes, unsigned n);
    // The text and its terminating zero.
    unsigned WriteString(const char* text);
    void WriteUInt8(uint8_t value) { WriteData(&value, 1); }
    void WriteUInt16(uint16_t value);
    void WriteInt16(int16_t value) { WriteUInt16(static_cast<uint16_t>(value)); }
    // The low three bytes of the value.
    void WriteUInt24(uint32_t value);
    void WriteUInt32(uint32_t value);
    void WriteInt32(int32_t value) { WriteUInt32(static_cast<uint32_t>(value)); }
    void WriteFloat(float value);
    void WriteByte(uint8_t value) { WriteUInt8(value); }
    void WriteInt(int32_t value) { WriteInt32(value); }
    void WriteUInt(uint32_t value) { WriteUInt32(value); }
    // Three floats x, y, z of any vector type with those members.
    template <class V> void WriteVector3(const V& v)
    {
        WriteFloat(v.x);
        WriteFloat(v.y);
        WriteFloat(v.z);
    }

    // Copies n bytes from the read position and advances it. When fewer are
    // left nothing is read, out is zeroed and the result is false.
    bool ReadData(void* out, unsigned n);
    // The n bytes at the read position inside the buffer (not a copy), the
    // read position moved past them; null when fewer are left.
    const unsigned char* ReadBytes(unsigned n);
    uint8_t ReadUInt8();
    uint16_t ReadUInt16();
    int16_t ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
    // Three bytes into the low three bytes of a zeroed value (no sign).
    uint32_t ReadUInt24();
    uint32_t ReadUInt32();
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
    float ReadFloat();
    uint8_t ReadByte() { return ReadUInt8(); }
    int32_t ReadInt() { return ReadInt32(); }
    uint32_t ReadUInt() { return ReadUInt32(); }
    template <class V> void ReadVector3(V& out)
    {
        out.x = ReadFloat();
        out.y = ReadFloat();
        out.z = ReadFloat();
    }
    // The zero-terminated text at the read position (inside the buffer, not
    // a copy); the read position moves past its zero. A text whose zero is
    // not inside the message is an error: the result is "".
    const char* ReadString();

    // Replaces the whole message by n bytes whose first is the type: read
    // position 1, size n, no error. The buffer is replaced (without keeping
    // its contents) only when it is smaller than n. The packet counts as
    // filled from outside afterwards. n = 0 gives an empty message of type 0
    // in the error state.
    void SetBytes(const void* bytes, unsigned n);

    // Marks the contents as outside bytes: reads are checked from now on.
    // Reset clears the mark.
    void MarkReceived() { mReceived = true; }
    bool IsReceived() const { return mReceived; }
    // A read did not fit, or the message was empty.
    bool HasError() const { return mError; }
    // Lets a handler mark a message it found malformed in its own terms.
    void SetError() { mError = true; }

    unsigned char GetType() const { return mType; }
    void SetType(unsigned char type) { mType = type; }
    // The buffer (null until something is written); byte 0 is the type's place.
    unsigned char* GetData() { return mData; }
    const unsigned char* GetData() const { return mData; }
    // Number of bytes of the message, the type byte included.
    unsigned GetSize() const { return mSize; }
    unsigned GetCapacity() const { return mCapacity; }
    unsigned GetReadPosition() const { return mReadPosition; }
    // Moves the read position; a position beyond the size is a read past the end.
    void SetReadPosition(unsigned position);
    // Bytes between the read position and the end.
    unsigned GetRemaining() const;
    bool IsAtEnd() const { return GetRemaining() == 0; }

    // The message as it goes on: the type stored into byte 0 first, then the
    // GetSize() bytes. A packet without a buffer is its type byte alone.
    const unsigned char* GetMessageBytes();

    // The player a received message came from; null for messages built here.
    NetPlayer* GetSender() const { return mSender; }
    // Holds one reference to the new sender and gives back the old one's.
    // A packet with a sender came from outside: its reads are checked.
    void SetSender(NetPlayer* sender);

    // Two words for the Net layer's own use; 0 in a new packet.
    uint32_t GetNetWord(int index) const { return mNetWords[index & 1]; }
    void SetNetWord(int index, uint32_t value) { mNetWords[index & 1] = value; }

private:
    bool CanRead(unsigned n);
    void CopyFrom(const NetPacket& other);
    void Free();

    unsigned char mType;
    unsigned char* mData;
    uint32_t mReadPosition;
    uint32_t mSize;
    uint32_t mCapacity;
    NetPlayer* mSender;
    uint32_t mNetWords[2];
    bool mReceived;
    bool mError;
};
