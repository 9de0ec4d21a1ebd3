#pragma once

#include <cstdint>

// Fades the alpha byte of one widget's colour from one value to another over
// a window of time, so that a screen's buttons can appear one after another.
// Only the highest byte of the colour is ever written.
struct AlphaFade
{
    uint32_t* mColour = nullptr;
    float mElapsed = 0.0f;
    float mStart = 0.0f;
    float mEnd = 0.0f;
    float mFrom = 0.0f;
    float mTo = 1.0f;
    // The alpha last written; negative until the colour has been read.
    float mCurrent = -1.0f;
    bool mDone = false;

    // Advances the fade by one frame's time and writes the alpha.
    void Step(float frameTime);
};
