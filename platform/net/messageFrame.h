#pragma once

// How a message the server squeezed travels beneath the game's messages.
// Both ends agree on it when they connect (the client offers it with its
// connection request, the server confirms it in its acceptance); a peer that
// has not agreed only ever gets the messages as they are.
//
// A squeezed message is one transport message: kSqueezed, the size the
// message unpacks to (three bytes, low byte first), then the message's bytes
// squeezed by a Compressor. Its first byte is one the game never sends, so
// it cannot be taken for a message; what it unpacks to is a message like any
// other and is checked as one.

#include <cstddef>
#include <cstdint>
#include <vector>

class Compressor;
class Decompressor;

namespace MessageFrame
{
// The connection request's data that offers squeezed messages.
constexpr uint32_t kOffer = 0x4D4C5A31;
// The byte after the acceptance's type that confirms them.
constexpr unsigned char kAgreed = 1;

// The first byte of a squeezed message.
constexpr unsigned char kSqueezed = 253;
constexpr size_t kHeaderSize = 4;

// Messages smaller than this go as they are: a datagram's headers are
// larger than what squeezing saves on them.
constexpr unsigned kSmallestSqueezed = 128;

// The most one squeezed byte can stand for: deflate at its best stands
// 258 bytes for two bits. A frame that names more than this many bytes per
// squeezed byte is a bomb, refused before anything is unpacked.
constexpr size_t kMostBytesPerSqueezedByte = 1032;

// Builds the squeezed message of a message of at least kSmallestSqueezed
// bytes into frame; false when squeezing fails or does not make it smaller
// (the message then goes as it is).
bool Pack(Compressor& compressor, const unsigned char* bytes, size_t size, std::vector<unsigned char>& frame);

// Unpacks a squeezed message from a peer into message; false with why set
// when it is malformed, names a size above the message limit or out of
// proportion to its bytes, does not unpack to exactly the size it names, or
// unpacks to something that is not a message of the game.
bool Unpack(Decompressor& decompressor, const unsigned char* frame, size_t size, std::vector<unsigned char>& message,
            const char*& why);
} // namespace MessageFrame
