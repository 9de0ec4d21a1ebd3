#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Squeezes byte blocks with deflate (no header or checksum of its own: the
// caller frames the result). One compressor keeps its working state from one
// block to the next, so a block costs no allocation once the output has grown
// to its size.
//
// A Compressor belongs to one thread.
class Compressor
{
public:
    Compressor();
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // Replaces out with the squeezed form of the bytes; false when the
    // library could not start or failed (out is then empty).
    bool Compress(const unsigned char* bytes, size_t size, std::vector<unsigned char>& out);

private:
    struct State;
    std::unique_ptr<State> mState;
};
