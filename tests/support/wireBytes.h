#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Expected wire bytes, written field by field as a message layout lists them:
// little-endian integers, floats by their bits, texts with their zero.
class Wire
{
public:
    Wire& U8(uint8_t value)
    {
        mBytes.push_back(value);
        return *this;
    }
    Wire& U16(uint16_t value) { return U8(uint8_t(value)).U8(uint8_t(value >> 8)); }
    Wire& U24(uint32_t value) { return U16(uint16_t(value)).U8(uint8_t(value >> 16)); }
    Wire& U32(uint32_t value) { return U16(uint16_t(value)).U16(uint16_t(value >> 16)); }
    Wire& F(uint32_t bits) { return U32(bits); }
    Wire& S(const char* text)
    {
        mBytes.insert(mBytes.end(), text, text + std::strlen(text) + 1);
        return *this;
    }
    operator std::vector<uint8_t>() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};
