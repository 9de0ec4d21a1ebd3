// Reads outside bytes the way message handlers do: the input is split into a
// list of read operations and the message itself, and every read must stay
// inside the message, give exactly the message's bytes while they last, and
// give zero once the packet is in its error state.
#include "platform/net/netPacket.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Ends the process on a mismatch, because the fuzzer reports a crash as a finding and a returned
// value would go unnoticed.
void Check(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

// What the packet must hold: the raw message, read sequentially.
struct Model
{
    const uint8_t* bytes;
    unsigned size;
    // Starts past byte 0, which is the message type and is read through GetType(). Stays at or
    // below size, so a failed read can park it at the end.
    unsigned position = 1;
    // Sticky: once set, no operation clears it, not even a later seek to a valid position.
    bool error = false;

    // The next n bytes, or null when they do not fit (and the model fails).
    const uint8_t* Take(unsigned n)
    {
        // Compares n with what is left rather than adding it to position, so a large n cannot wrap
        // around. Taking 0 bytes at the very end still succeeds, but fails after an error.
        if (error || n > (position < size ? size - position : 0))
        {
            error = true;
            position = size;
            return nullptr;
        }
        const uint8_t* at = bytes + position;
        position += n;
        return at;
    }
};

// Lowest byte first: 0x34 0x12 with n = 2 gives 0x1234. n must be at most 4, and the widening
// before the shift keeps a high fourth byte out of signed overflow.
uint32_t LittleEndian(const uint8_t* bytes, unsigned n)
{
    uint32_t value = 0;
    for (unsigned i = 0; i < n; ++i)
    {
        value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    return value;
}

// Applies each operation to the packet and to the model, then compares error state and position,
// so a divergence stops at the operation that caused it. Both must start at the same position.
void RunOperations(NetPacket& packet, Model& model, const uint8_t* operations, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
    {
        // One byte holds both the operation and its argument: 72 gives operation 6 with argument
        // 6, a ReadData of 42 bytes.
        const unsigned op = operations[i] % 11;
        const unsigned argument = operations[i] / 11;
        switch (op)
        {
        case 0:
        {
            const uint8_t* expected = model.Take(1);
            Check(packet.ReadUInt8() == (expected ? expected[0] : 0));
            break;
        }
        case 1:
        {
            const uint8_t* expected = model.Take(2);
            Check(packet.ReadUInt16() == (expected ? LittleEndian(expected, 2) : 0));
            break;
        }
        case 2:
        {
            const uint8_t* expected = model.Take(3);
            Check(packet.ReadUInt24() == (expected ? LittleEndian(expected, 3) : 0));
            break;
        }
        case 3:
        {
            const uint8_t* expected = model.Take(4);
            Check(packet.ReadUInt32() == (expected ? LittleEndian(expected, 4) : 0));
            break;
        }
        case 4:
        {
            const uint8_t* expected = model.Take(4);
            const float value = packet.ReadFloat();
            // Compared as bits, since a NaN never equals itself and a failed read must give plain
            // zero, not negative zero.
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            Check(bits == (expected ? LittleEndian(expected, 4) : 0));
            break;
        }
        case 5:
        {
            const char* text = packet.ReadString();
            // The model has not moved yet, so this is where the packet's string began.
            const unsigned start = model.position;
            const void* zero = nullptr;
            if (!model.error && start < model.size)
            {
                zero = std::memchr(model.bytes + start, 0, model.size - start);
            }
            if (zero == nullptr)
            {
                // Asks for more than the message can hold, which forces the model into its error
                // state: an unterminated string fails as a whole and reads as empty text.
                model.Take(model.size + 1);
                Check(text != nullptr && text[0] == 0);
            }
            else
            {
                const unsigned length =
                    static_cast<unsigned>(static_cast<const uint8_t*>(zero) - (model.bytes + start));
                // The terminator is consumed too: "ab" starting at 1 leaves the position at 4.
                model.Take(length + 1);
                // The text lies inside the packet's buffer and ends there.
                const unsigned char* data = packet.GetData();
                Check(reinterpret_cast<const unsigned char*>(text) == data + start);
                Check(std::strlen(text) == length);
            }
            break;
        }
        case 6:
        {
            const unsigned n = argument * 7;
            // The fill shows any byte left unwritten when a failed read should have zeroed it, and
            // the extra last byte shows a write past n.
            std::vector<uint8_t> out(n + 1, 0xEE);
            const uint8_t* expected = model.Take(n);
            const bool ok = packet.ReadData(out.data(), n);
            Check(ok == (expected != nullptr));
            for (unsigned k = 0; k < n; ++k)
            {
                Check(out[k] == (expected ? expected[k] : 0));
            }
            Check(out[n] == 0xEE);
            break;
        }
        case 7:
        {
            const unsigned n = argument * 13;
            const uint8_t* expected = model.Take(n);
            const unsigned char* bytes = packet.ReadBytes(n);
            Check((bytes != nullptr) == (expected != nullptr));
            if (bytes != nullptr && n != 0)
            {
                Check(std::memcmp(bytes, expected, n) == 0);
            }
            break;
        }
        case 8:
        {
            const unsigned position = argument * 5;
            packet.SetReadPosition(position);
            // A seek exactly to the end is valid, and so is 0, which makes the type byte readable
            // again.
            if (position > model.size)
            {
                model.error = true;
                model.position = model.size;
            }
            else
            {
                model.position = position;
            }
            break;
        }
        case 9:
        {
            // A copy reads on exactly where the original stands.
            NetPacket copy(packet);
            Check(copy.GetReadPosition() == packet.GetReadPosition());
            Check(copy.HasError() == packet.HasError());
            // Assigning back makes the following operations run on copied state, which tests
            // assignment as well as the copy constructor.
            packet = copy;
            break;
        }
        default:
        {
            float v[3];
            struct
            {
                float x, y, z;
            } point;
            // Each component is taken separately, so with 6 bytes left x is read while y and z are
            // zero.
            for (float& f : v)
            {
                const uint8_t* expected = model.Take(4);
                uint32_t bits = expected ? LittleEndian(expected, 4) : 0;
                std::memcpy(&f, &bits, 4);
            }
            packet.ReadVector3(point);
            Check(std::memcmp(&point.x, &v[0], 4) == 0 && std::memcmp(&point.y, &v[1], 4) == 0 &&
                  std::memcmp(&point.z, &v[2], 4) == 0);
            break;
        }
        }
        Check(packet.HasError() == model.error);
        Check(packet.GetReadPosition() <= packet.GetSize());
        Check(packet.GetReadPosition() == model.position);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
    {
        return 0;
    }
    // Byte 0 counts the operations that follow it; the rest is the message.
    const unsigned count = size > 0 ? data[0] : 0;
    const unsigned available = size > 0 ? static_cast<unsigned>(size - 1) : 0;
    // Clamped to the input: 10 bytes starting with 3 give 3 operations and a 6-byte message, while
    // a first byte of 200 gives 9 operations and an empty message.
    const unsigned operations = count < available ? count : available;
    const uint8_t* message = data + 1 + operations;
    const unsigned messageSize = size > 0 ? available - operations : 0;

    NetPacket packet(200);
    // Gives SetBytes old contents to replace, so that leftovers would show up as a wrong size or
    // wrong bytes.
    packet.WriteString("left over from the previous message");
    packet.SetBytes(message, messageSize);
    Model model{message, messageSize};
    if (messageSize == 0)
    {
        model.error = true;
        // An empty message is in error from the start with its position at 1. A size of 1 lets the
        // model agree, and the error flag keeps it from touching the bytes.
        model.size = 1;
        Check(packet.HasError());
    }
    else
    {
        Check(packet.GetType() == message[0]);
        Check(packet.GetSize() == messageSize);
    }
    RunOperations(packet, model, data + 1, operations);

    // The same message read again in a reused packet behaves the same.
    if (messageSize != 0)
    {
        packet.Reset(1);
        packet.SetBytes(message, messageSize);
        // A fresh model has no error, so the packet must also have dropped the error and position
        // left by the first run.
        Model again{message, messageSize};
        RunOperations(packet, again, data + 1, operations);
    }
    return 0;
}
