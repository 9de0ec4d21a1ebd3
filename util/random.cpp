#include "util/random.h"

namespace
{
// A 32-bit linear congruential generator; its low bits are weak, so the
// result is taken from bits 16 to 30.
thread_local unsigned tRandomState = 1;
} // namespace

int Rand15()
{
    tRandomState = tRandomState * 1664525u + 1013904223u;
    return static_cast<int>((tRandomState >> 16) & 0x7FFF);
}

void SeedRand15(unsigned seed)
{
    tRandomState = seed;
}

int RandomInt(int n)
{
    // Picking from nothing gives the first index instead of dividing by 0.
    if (n <= 0)
    {
        return 0;
    }
    return Rand15() / (0x7FFF / n + 1);
}

float RandomFloat(float max)
{
    return static_cast<float>(Rand15()) * max / 32768.0f;
}
