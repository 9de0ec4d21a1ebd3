#include "launcher/tigerStream.h"

#include "util/tiger.h"

namespace
{
constexpr uint64_t kInitialState[3] = {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0xF096A5B4C3B2E187ull};
}

TigerStream::TigerStream()
{
    Restart();
}

void TigerStream::Restart()
{
    mState[0] = kInitialState[0];
    mState[1] = kInitialState[1];
    mState[2] = kInitialState[2];
    mFill = 0;
    mLength = 0;
}

void TigerStream::Add(const void* data, size_t length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    mLength += length;
    for (size_t i = 0; i < length; ++i)
    {
        // Message bytes sit at their index XOR 7 within the block.
        mBlock[mFill ^ 7] = bytes[i];
        if (++mFill == 64)
        {
            TigerCompress(mBlock, mState);
            mFill = 0;
        }
    }
}

void TigerStream::Finish(uint64_t digest[3])
{
    // The pad byte and the zeros completing its 8-byte word are placed like
    // message bytes; the rest of the fill and the bit length are not.
    unsigned j = mFill;
    mBlock[j++ ^ 7] = 0x01;
    for (; (j & 7) != 0; ++j)
        mBlock[j ^ 7] = 0;
    if (j > 56)
    {
        for (; j < 64; ++j)
            mBlock[j] = 0;
        TigerCompress(mBlock, mState);
        j = 0;
    }
    for (; j < 56; ++j)
        mBlock[j] = 0;
    uint64_t bits = mLength << 3;
    for (int i = 0; i < 8; ++i)
        mBlock[56 + i] = static_cast<unsigned char>(bits >> (8 * i));
    TigerCompress(mBlock, mState);
    digest[0] = mState[0];
    digest[1] = mState[1];
    digest[2] = mState[2];
    Restart();
}
