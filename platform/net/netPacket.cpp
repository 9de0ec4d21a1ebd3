/*
 * Builds and parses one message in a growable heap buffer. The numeric writers break values into
 * little-endian bytes and append them through WriteData; the numeric readers rebuild them from
 * ReadBytes, after CanRead has checked the bounds. Size and read position both start at 1, because
 * byte 0 belongs to the type, which lives in mType until GetMessageBytes stores it. A failed read
 * sets an error that lasts until the packet is reset, refilled or assigned over.
 */
#include "platform/net/netPacket.h"

#include "platform/net/netPlayer.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// Handed out by ReadString when there is no text to point at, so callers
// never get null.
const char kEmptyText[1] = {0};

// When realloc fails the old block is still valid and still owned by the caller, so throwing loses
// nothing. A null data makes this a plain allocation.
unsigned char* Reallocate(unsigned char* data, unsigned size)
{
    void* bytes = std::realloc(data, size);
    if (bytes == nullptr)
    {
        throw std::bad_alloc();
    }
    return static_cast<unsigned char*>(bytes);
}
} // namespace

NetPacket::NetPacket(unsigned char type)
    : mType(type), mData(nullptr), mReadPosition(1), mSize(1), mCapacity(0), mSender(nullptr), mNetWords{0, 0},
      mReceived(false), mError(false)
{
}

NetPacket::NetPacket(const NetPacket& other) : NetPacket(other.mType)
{
    // Delegating first gives CopyFrom a null buffer and sender to replace, and lets the destructor
    // run should the allocation throw.
    CopyFrom(other);
}

NetPacket::NetPacket(NetPacket&& other) noexcept
    : mType(other.mType), mData(other.mData), mReadPosition(other.mReadPosition), mSize(other.mSize),
      mCapacity(other.mCapacity), mSender(other.mSender), mNetWords{other.mNetWords[0], other.mNetWords[1]},
      mReceived(other.mReceived), mError(other.mError)
{
    // The buffer and the sender's reference have changed hands without AddRef. Reset touches
    // neither pointer, so both are cleared here, or two destructors would free and release the
    // same things.
    other.mData = nullptr;
    other.mCapacity = 0;
    other.mSender = nullptr;
    other.Reset(0);
}

NetPacket& NetPacket::operator=(const NetPacket& other)
{
    if (this != &other)
    {
        CopyFrom(other);
    }
    return *this;
}

NetPacket& NetPacket::operator=(NetPacket&& other) noexcept
{
    if (this != &other)
    {
        Free();
        mType = other.mType;
        mData = other.mData;
        mReadPosition = other.mReadPosition;
        mSize = other.mSize;
        mCapacity = other.mCapacity;
        mSender = other.mSender;
        mNetWords[0] = other.mNetWords[0];
        mNetWords[1] = other.mNetWords[1];
        mReceived = other.mReceived;
        mError = other.mError;
        other.mData = nullptr;
        other.mCapacity = 0;
        other.mSender = nullptr;
        other.Reset(0);
    }
    return *this;
}

NetPacket::~NetPacket()
{
    Free();
}

void NetPacket::Free()
{
    std::free(mData);
    mData = nullptr;
    mCapacity = 0;
    SetSender(nullptr);
}

void NetPacket::CopyFrom(const NetPacket& other)
{
    // A copy holds exactly the other's message; its own buffer is reused
    // when it is large enough.
    if (other.mData != nullptr)
    {
        if (mCapacity < other.mSize)
        {
            std::free(mData);
            mData = nullptr;
            mData = Reallocate(nullptr, other.mSize);
            mCapacity = other.mSize;
        }
        std::memcpy(mData, other.mData, other.mSize);
    }
    mType = other.mType;
    mSize = other.mData != nullptr ? other.mSize : 1;
    mReadPosition = other.mReadPosition;
    mNetWords[0] = other.mNetWords[0];
    mNetWords[1] = other.mNetWords[1];
    mReceived = other.mReceived;
    mError = other.mError;
    SetSender(other.mSender);
}

void NetPacket::Reset(unsigned char type)
{
    mType = type;
    mSize = 1;
    mReadPosition = 1;
    mReceived = false;
    mError = false;
}

unsigned NetPacket::WriteData(const void* bytes, unsigned n)
{
    if (n == 0)
    {
        return 0;
    }
    if (bytes == nullptr || n > UINT32_MAX - mSize)
    {
        assert(false && "NetPacket : Trying to write data that does not exist or does not fit");
        return 0;
    }
    // In a new packet a 2-byte write gives newSize 3, allocates 3 bytes and fills indexes 1 and 2.
    // The source must not lie in this packet's buffer, since growing may move it.
    const uint32_t newSize = mSize + n;
    if (mData == nullptr || mCapacity < newSize)
    {
        const bool fresh = mData == nullptr;
        mData = Reallocate(mData, newSize);
        mCapacity = newSize;
        if (fresh)
        {
            // The type's place is the sender's to fill, but it is never left
            // undefined in a buffer that may go on the wire.
            std::memset(mData, 0, mSize);
            mData[0] = mType;
        }
    }
    std::memcpy(mData + mSize, bytes, n);
    mSize = newSize;
    return n;
}

unsigned NetPacket::WriteString(const char* text)
{
    if (text == nullptr)
    {
        assert(false && "NetPacket : Trying to write a null text");
        text = kEmptyText;
    }
    return WriteData(text, static_cast<unsigned>(std::strlen(text)) + 1);
}

void NetPacket::WriteUInt16(uint16_t value)
{
    const unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    WriteData(bytes, 2);
}

void NetPacket::WriteUInt24(uint32_t value)
{
    // 0x12345678 goes out as 78 56 34; the top byte is dropped.
    const unsigned char bytes[3] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16)};
    WriteData(bytes, 3);
}

void NetPacket::WriteUInt32(uint32_t value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    WriteData(bytes, 4);
}

void NetPacket::WriteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteUInt32(bits);
}

unsigned NetPacket::GetRemaining() const
{
    // Without a buffer the read position can still be set to 0, below the size of 1, so the null
    // test is needed. The other test keeps the subtraction from wrapping.
    if (mData == nullptr || mReadPosition >= mSize)
    {
        return 0;
    }
    return mSize - mReadPosition;
}

// An earlier error refuses even a read of 0 bytes. Failure also moves the position to the end, so
// GetRemaining agrees that nothing is left.
bool NetPacket::CanRead(unsigned n)
{
    if (!mError && n <= GetRemaining())
    {
        return true;
    }
    if (!mReceived && !mError)
    {
        // A message built here is read by code that wrote it: a short read
        // is a programming error.
        assert(false && "NetPacket : Trying to read data from a packet which has no more");
    }
    mError = true;
    mReadPosition = mSize;
    return false;
}

bool NetPacket::ReadData(void* out, unsigned n)
{
    if (!CanRead(n))
    {
        if (out != nullptr && n != 0)
        {
            std::memset(out, 0, n);
        }
        return false;
    }
    if (n != 0)
    {
        std::memcpy(out, mData + mReadPosition, n);
        mReadPosition += n;
    }
    return true;
}

const unsigned char* NetPacket::ReadBytes(unsigned n)
{
    if (!CanRead(n))
    {
        return nullptr;
    }
    // Without a buffer only n = 0 gets here; a non-null pointer still tells the caller that the
    // read succeeded.
    const unsigned char* bytes =
        mData != nullptr ? mData + mReadPosition : reinterpret_cast<const unsigned char*>(kEmptyText);
    mReadPosition += n;
    return bytes;
}

uint8_t NetPacket::ReadUInt8()
{
    const unsigned char* bytes = ReadBytes(1);
    return bytes != nullptr ? bytes[0] : 0;
}

uint16_t NetPacket::ReadUInt16()
{
    const unsigned char* bytes = ReadBytes(2);
    if (bytes == nullptr)
    {
        return 0;
    }
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t NetPacket::ReadUInt24()
{
    const unsigned char* bytes = ReadBytes(3);
    if (bytes == nullptr)
    {
        return 0;
    }
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16);
}

uint32_t NetPacket::ReadUInt32()
{
    const unsigned char* bytes = ReadBytes(4);
    if (bytes == nullptr)
    {
        return 0;
    }
    // Widening before the shift matters: a byte of 0x80 or more shifted by 24 as a signed int
    // would run into the sign bit.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

float NetPacket::ReadFloat()
{
    const uint32_t bits = ReadUInt32();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

const char* NetPacket::ReadString()
{
    // SetError raises the flag without moving the read position, so the flag has to be tested
    // besides the remaining count.
    const unsigned remaining = mError ? 0 : GetRemaining();
    const void* zero = remaining != 0 ? std::memchr(mData + mReadPosition, 0, remaining) : nullptr;
    if (zero == nullptr)
    {
        if (!mReceived && !mError)
        {
            assert(false && "NetPacket : Trying to read a text from a packet which has no more");
        }
        mError = true;
        mReadPosition = mSize;
        return kEmptyText;
    }
    const char* text = reinterpret_cast<const char*>(mData + mReadPosition);
    // For bytes 07 41 42 00 09 read from position 1, the zero is at index 3, the text is "AB" and
    // the position becomes 4.
    mReadPosition = static_cast<uint32_t>(static_cast<const unsigned char*>(zero) - mData) + 1;
    return text;
}

void NetPacket::SetBytes(const void* bytes, unsigned n)
{
    mReceived = true;
    mReadPosition = 1;
    if (n == 0 || bytes == nullptr)
    {
        // Nothing to take the type from: an empty message nobody may read.
        mType = 0;
        mSize = 1;
        mError = true;
        return;
    }
    if (mCapacity < n)
    {
        std::free(mData);
        // Cleared before allocating, so that a throw from Reallocate leaves no freed pointer for
        // the destructor to free again.
        mData = nullptr;
        mCapacity = 0;
        mData = Reallocate(nullptr, n);
        mCapacity = n;
    }
    // memmove, because bytes may lie inside this packet's own buffer. Such a range is never longer
    // than the capacity, so the branch above has not freed it.
    std::memmove(mData, bytes, n);
    mSize = n;
    mType = mData[0];
    mError = false;
}

void NetPacket::SetReadPosition(unsigned position)
{
    // Stopping exactly at the end is allowed, and 0 rereads the type's place. A valid move does
    // not clear an earlier error.
    const unsigned end = mData != nullptr ? mSize : 1;
    if (position > end)
    {
        if (!mReceived)
        {
            assert(false && "NetPacket : Trying to move the read position beyond the end of a packet");
        }
        mError = true;
        mReadPosition = mSize;
        return;
    }
    mReadPosition = position;
}

// mType is authoritative: SetType changes only the member, so bytes taken straight from GetData
// can carry an old type.
const unsigned char* NetPacket::GetMessageBytes()
{
    if (mData == nullptr)
    {
        return &mType;
    }
    mData[0] = mType;
    return mData;
}

void NetPacket::SetSender(NetPlayer* sender)
{
    if (sender == mSender)
    {
        return;
    }
    // The new reference is taken before the old one is given back. A null sender leaves mReceived
    // as it was.
    if (sender != nullptr)
    {
        sender->AddRef();
        mReceived = true;
    }
    // mSender is replaced first, so it never points at a player whose last reference Release has
    // just given up.
    NetPlayer* old = mSender;
    mSender = sender;
    if (old != nullptr)
    {
        old->Release();
    }
}
