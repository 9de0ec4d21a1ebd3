#pragma once

#include <cstdint>

// The 32-bit name under which the server tells its clients about an object:
// the number in the low 24 bits, the object's type letter in the high byte.
// It travels as this one little-endian value.
class WorldId
{
public:
    // The type letters: the ASCII code of the letter, 0xFF for none.
    enum Type : uint8_t
    {
        CREATURE = 'C',
        EFFECT_AREA = 'E',
        COMPOUND_OBJECT = 'O',
        PARTICLE_SYSTEM_OBJECT = 'P',
        POSITIONED_SOUND = 'S',
        CAMERA_SHAKE = 'K',
        PARTICLE_SYSTEM = 'A',
        RELIC = 'R',
        UNKNOWN = 0xFF,
    };

    static constexpr uint32_t kNumberMask = 0x00FFFFFF;

    WorldId() : mValue(0xFFFFFFFF) {}
    explicit WorldId(uint32_t value) : mValue(value) {}

    uint32_t GetValue() const { return mValue; }
    void SetValue(uint32_t value) { mValue = value; }

    uint8_t GetType() const { return uint8_t(mValue >> 24); }
    // Writes the letter and keeps the number.
    void SetType(uint8_t type) { mValue = (mValue & kNumberMask) | (uint32_t(type) << 24); }

    uint32_t GetNumber() const { return mValue & kNumberMask; }
    // Writes the low 24 bits and keeps the letter.
    void SetNumber(uint32_t number) { mValue = (mValue & ~kNumberMask) | (number & kNumberMask); }

    bool operator==(const WorldId& other) const { return mValue == other.mValue; }
    bool operator!=(const WorldId& other) const { return mValue != other.mValue; }

private:
    uint32_t mValue;
};
static_assert(sizeof(WorldId) == 4, "a WorldId is one 32-bit value");
