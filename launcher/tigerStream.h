#pragma once

#include <cstddef>
#include <cstdint>

// The Tiger digest of util/tiger.h, taken over data handed in pieces: the same
// bytes give the same digest however they are split, so a file is hashed block
// by block without holding it whole.
class TigerStream
{
public:
    TigerStream();

    void Add(const void* data, size_t length);
    // Pads the last block and gives the digest; the stream starts over after.
    void Finish(uint64_t digest[3]);

private:
    void Restart();

    uint64_t mState[3];
    // The pending bytes of the current block, already at their placed index.
    unsigned char mBlock[64];
    unsigned mFill = 0;
    uint64_t mLength = 0;
};
