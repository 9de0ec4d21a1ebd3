#include "platform/compress/compressor.h"

#include <zlib.h>

#include <climits>

namespace
{
// Small blocks sent many times a second: on a snapshot of a crowd this level
// comes within a few bytes of the default one in about half its time, and
// takes a tenth off what the fastest level leaves.
constexpr int kLevel = 3;
// A raw stream (negative bits): the frame around it says what it is.
constexpr int kWindowBits = -15;
constexpr int kMemoryLevel = 8;
} // namespace

struct Compressor::State
{
    z_stream mStream{};
    bool mReady = false;
};

Compressor::Compressor() : mState(std::make_unique<State>())
{
    mState->mReady =
        deflateInit2(&mState->mStream, kLevel, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
}

Compressor::~Compressor()
{
    if (mState->mReady)
    {
        deflateEnd(&mState->mStream);
    }
}

bool Compressor::Compress(const unsigned char* bytes, size_t size, std::vector<unsigned char>& out)
{
    out.clear();
    if (!mState->mReady || size > UINT_MAX || deflateReset(&mState->mStream) != Z_OK)
    {
        return false;
    }
    z_stream& stream = mState->mStream;
    out.resize(deflateBound(&stream, static_cast<uLong>(size)));
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // The bound holds the whole stream, so one call finishes it.
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
    {
        out.clear();
        return false;
    }
    out.resize(stream.total_out);
    return true;
}
