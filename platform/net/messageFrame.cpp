/*
 * Wraps a message in a four-byte header with its squeezed bytes, and unwraps it again, using a
 * compressor or decompressor the caller lends. Pack gives up with an empty frame whenever
 * squeezing gains nothing, and Unpack tests the size the header names before any decompression,
 * then the first byte of what came out. Nothing is kept between calls.
 */
#include "platform/net/messageFrame.h"

#include "platform/compress/compressor.h"
#include "platform/compress/decompressor.h"
#include "platform/net/enetSupport.h"
#include "platform/net/netLimits.h"

namespace MessageFrame
{
static_assert(kSqueezed >= NetTransport::kFirstEventType, "a squeezed message must not look like a game message");

bool Pack(Compressor& compressor, const unsigned char* bytes, size_t size, std::vector<unsigned char>& frame)
{
    frame.clear();
    if (size < kSmallestSqueezed || size > kNetMaximumPacketSize || !compressor.Compress(bytes, size, frame))
    {
        frame.clear();
        return false;
    }
    // The header counts against the gain: a 200-byte message squeezed to 196 bytes would travel as
    // 200 and is refused, while 195 passes.
    if (frame.size() + kHeaderSize >= size)
    {
        frame.clear();
        return false;
    }
    // Three bytes are enough because size is at most 262144 here; 300, for example, is written as
    // 0x2C, 0x01, 0x00.
    const unsigned char header[kHeaderSize] = {kSqueezed, static_cast<unsigned char>(size & 0xFF),
                                               static_cast<unsigned char>((size >> 8) & 0xFF),
                                               static_cast<unsigned char>((size >> 16) & 0xFF)};
    frame.insert(frame.begin(), header, header + kHeaderSize);
    return true;
}

bool Unpack(Decompressor& decompressor, const unsigned char* frame, size_t size, std::vector<unsigned char>& message,
            const char*& why)
{
    message.clear();
    if (size <= kHeaderSize || frame[0] != kSqueezed)
    {
        why = "too short to be squeezed";
        return false;
    }
    const size_t named = size_t(frame[1]) | (size_t(frame[2]) << 8) | (size_t(frame[3]) << 16);
    const size_t squeezed = size - kHeaderSize;
    if (named == 0 || named > kNetMaximumPacketSize)
    {
        why = "naming a size outside the message limit";
        return false;
    }
    // Ten squeezed bytes may name at most 10320.
    if (named > squeezed * kMostBytesPerSqueezedByte)
    {
        why = "naming more than its bytes can hold";
        return false;
    }
    if (!decompressor.Decompress(frame + kHeaderSize, squeezed, named, message))
    {
        why = "that does not unpack to the size it names";
        return false;
    }
    // Reading the first byte relies on named being at least 1 and on the message having been
    // filled to that size. A squeezed message inside another is refused here too.
    if (message[0] >= NetTransport::kFirstEventType)
    {
        message.clear();
        why = "holding a reserved type";
        return false;
    }
    return true;
}
} // namespace MessageFrame
