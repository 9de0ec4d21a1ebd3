#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Restores blocks that a Compressor squeezed. The input is outside input:
// the caller names the size the block must unpack to, and the decompressor
// never writes more than that, so a block that would unpack to more (a
// decompression bomb), to less, or that is malformed or followed by stray
// bytes is refused without growing anything beyond the named size.
//
// A Decompressor belongs to one thread.
class Decompressor
{
public:
    Decompressor();
    ~Decompressor();
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // Replaces out with exactly expectedSize restored bytes; false when the
    // input does not unpack to exactly that (out is then empty).
    bool Decompress(const unsigned char* bytes, size_t size, size_t expectedSize, std::vector<unsigned char>& out);

private:
    struct State;
    std::unique_ptr<State> mState;
};
