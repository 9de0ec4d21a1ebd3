#include "platform/compress/decompressor.h"

#include <zlib.h>

#include <climits>

namespace
{
constexpr int kWindowBits = -15;
} // namespace

struct Decompressor::State
{
    z_stream mStream{};
    bool mReady = false;
};

Decompressor::Decompressor() : mState(std::make_unique<State>())
{
    mState->mReady = inflateInit2(&mState->mStream, kWindowBits) == Z_OK;
}

Decompressor::~Decompressor()
{
    if (mState->mReady)
    {
        inflateEnd(&mState->mStream);
    }
}

bool Decompressor::Decompress(const unsigned char* bytes, size_t size, size_t expectedSize,
                              std::vector<unsigned char>& out)
{
    out.clear();
    if (!mState->mReady || size > UINT_MAX || expectedSize > UINT_MAX || inflateReset(&mState->mStream) != Z_OK)
    {
        return false;
    }
    z_stream& stream = mState->mStream;
    out.resize(expectedSize);
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(expectedSize);
    // One call with room for exactly the named size: a stream that needs
    // more room stops short of its end and is refused, one that ends early
    // leaves room over, and bytes after the end are left unread.
    const int result = inflate(&stream, Z_FINISH);
    if (result != Z_STREAM_END || stream.avail_out != 0 || stream.avail_in != 0)
    {
        out.clear();
        return false;
    }
    return true;
}
