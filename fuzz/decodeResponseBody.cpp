// Raw HTTP replies from a master server or a patch server: decoding must stay
// inside the reply and never yield more bytes than arrived.
#include "platform/socket/decodeResponseBody.h"
#include "platform/socket/byteBuffer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    ByteBuffer reply;
    reply.Append(data, static_cast<uint32_t>(size));
    ByteBuffer body;
    DecodeResponseBody(reply, body);
    if (body.GetLength() > size)
        std::abort();
    return 0;
}
