#pragma once

// The program's random numbers. Every formula of the game expects 0..32767,
// whatever the C library's rand() gives, so game code never calls rand().
// Each thread has a generator of its own, which starts from seed 1 and
// repeats its sequence for a fixed seed.
int Rand15();
void SeedRand15(unsigned seed);

// An integer below n; 0 when n is not above 0.
int RandomInt(int n);
// A float in [0, max).
float RandomFloat(float max);
