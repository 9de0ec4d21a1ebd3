#pragma once

// One of a creature's resources (health, mana, stamina): what is left, how
// much it can hold and how much comes back per second.
struct Pool
{
    float current = 0.0f;
    float maximum = 0.0f;
    float regeneration = 0.0f;

    // Adds (or, for a negative amount, takes) and keeps the value inside
    // [0, maximum]; the upper bound is applied first, so a pool whose maximum
    // fell below 0 still ends at 0.
    void Add(float amount)
    {
        current += amount;
        if (current > maximum)
        {
            current = maximum;
        }
        if (current < 0.0f)
        {
            current = 0.0f;
        }
    }
};
