// Unpacks outside bytes the way the client takes a squeezed message from the
// server: whatever the input, the unpacking stays within the message limit,
// and what it accepts is a message of the game that squeezes back to a frame
// unpacking to the same bytes. The input taken as a message must make the
// same round trip whenever it is squeezed.
#include "platform/net/messageFrame.h"
#include "fuzz/fuzzSupport.h"
#include "platform/compress/compressor.h"
#include "platform/compress/decompressor.h"
#include "platform/net/netLimits.h"

#include <cstdint>
#include <vector>

using FuzzSupport::Check;

namespace
{
// Squeezes a message and unpacks it again: it must come back as it was.
void RoundTrip(Compressor& compressor, Decompressor& decompressor, const std::vector<unsigned char>& message)
{
    std::vector<unsigned char> frame;
    if (!MessageFrame::Pack(compressor, message.data(), message.size(), frame))
    {
        return;
    }
    Check(frame.size() < message.size());
    Check(frame[0] == MessageFrame::kSqueezed);
    std::vector<unsigned char> back;
    const char* why = nullptr;
    Check(MessageFrame::Unpack(decompressor, frame.data(), frame.size(), back, why));
    Check(back == message);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Compressor compressor;
    static Decompressor decompressor;
    std::vector<unsigned char> message;
    const char* why = nullptr;
    if (MessageFrame::Unpack(decompressor, data, size, message, why))
    {
        Check(!message.empty() && message.size() <= kNetMaximumPacketSize);
        Check(message[0] < MessageFrame::kSqueezed);
        RoundTrip(compressor, decompressor, message);
    }
    else
    {
        Check(why != nullptr && message.empty());
    }
    if (size > 0 && size <= kNetMaximumPacketSize && data[0] < MessageFrame::kSqueezed)
    {
        RoundTrip(compressor, decompressor, std::vector<unsigned char>(data, data + size));
    }
    return 0;
}
