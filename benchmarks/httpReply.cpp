// Decoding master-server and patch-server replies: a plain body and a body
// in many small chunks, as a reply that a server streams arrives.
#include "platform/socket/byteBuffer.h"
#include "platform/socket/decodeResponseBody.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// With no length and no chunked encoding in the headers, the body is simply all that follows the
// blank line.
std::string PlainReply(size_t bodySize)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n" + std::string(bodySize, 'x');
}

std::string ChunkedReply(size_t bodySize, size_t chunkSize)
{
    std::string reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    char sizeLine[32];
    for (size_t done = 0; done < bodySize; done += chunkSize)
    {
        // The last chunk takes what is left: 10 bytes in chunks of 4 give 4, 4 and 2. A chunk size
        // of 0 would never finish.
        const size_t n = std::min(chunkSize, bodySize - done);
        // Chunk sizes are written in hexadecimal, so 256 becomes "100".
        std::snprintf(sizeLine, sizeof(sizeLine), "%zx\r\n", n);
        reply += sizeLine;
        reply.append(n, 'x');
        reply += "\r\n";
    }
    // A chunk of size zero marks the end of the body.
    return reply + "0\r\n\r\n";
}

void Decode(benchmark::State& state, const std::string& reply)
{
    for (auto _ : state)
    {
        // Both buffers are new on each pass so that nothing accumulates; copying the reply in is
        // therefore timed too.
        ByteBuffer raw;
        raw.Append(reply.data(), static_cast<uint32_t>(reply.size()));
        ByteBuffer body;
        DecodeResponseBody(raw, body);
        benchmark::DoNotOptimize(body.GetLength());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.size()));
}

void BM_DecodePlainReply(benchmark::State& state)
{
    Decode(state, PlainReply(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_DecodePlainReply)->Arg(4 << 10)->Arg(1 << 20);

void BM_DecodeChunkedReply(benchmark::State& state)
{
    Decode(state, ChunkedReply(1 << 20, static_cast<size_t>(state.range(0))));
}
// The body stays at 1 MiB, split into 4096 chunks or 128, so the difference shows the cost per
// chunk.
BENCHMARK(BM_DecodeChunkedReply)->Arg(256)->Arg(8 << 10);
} // namespace
